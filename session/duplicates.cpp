/*
 * Finds, for each point of a list, the others at exactly its coordinates and those of its name
 * close by. findRepeats pulls places and names into arrays indexed like the input, and chainBy
 * links equal keys through a hash table. Place groups are then paired directly, while name groups
 * are sorted by latitude and swept, so that near is asked about few pairs. Points are passed
 * around as indices into the input, and nothing is kept between calls.
 */
#include "session/duplicates.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>

#include "data/geodesy.hpp"

namespace ridgemap::session {
namespace {

// Equality is exact, with no tolerance: places that differ in the last bit of a double are
// different keys.
struct PlaceKey {
    double latitude, longitude;
    friend bool operator==(const PlaceKey&, const PlaceKey&) = default;
};
struct PlaceHash {
    std::size_t operator()(const PlaceKey& k) const {
        const std::size_t a = std::hash<double>{}(k.latitude);
        // A plain XOR would give 0 whenever both hashes are equal and the same value for swapped
        // coordinates; the shifts and the constant make the order count.
        return a ^ (std::hash<double>{}(k.longitude) + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
    }
};

// A second of latitude is at least 30.7 m anywhere, a second of longitude that times the
// cosine of the latitude: points farther apart than this in seconds are farther than 100 m.
constexpr double kNearMetres = 100.0;
constexpr double kMetresPerSecond = 30.7;
// About 3.26 seconds of latitude.
constexpr double kLatitudeWindow = kNearMetres / kMetresPerSecond;

// Cheap bounds come first, since the geodesic is the costly step; they may let a far pair through
// but should not drop a close one.
bool near(const PointToMatch& a, const PointToMatch& b) {
    const double dLat = std::abs(a.latitudeSeconds - b.latitudeSeconds);
    if (dLat > kLatitudeWindow) return false;
    // The latitude farther from the equator has the smaller cosine, so the east-west distance is
    // not overestimated. The cap at 90 degrees keeps the cosine from turning negative.
    const double latitude = std::max(std::abs(a.latitudeSeconds), std::abs(b.latitudeSeconds));
    const double cosine = std::cos(std::min(latitude / 3600.0, 90.0) * std::numbers::pi / 180.0);
    const double dLon = std::abs(a.longitudeSeconds - b.longitudeSeconds);
    // At 60 degrees a second of longitude counts as 15.35 m, so pairs more than about 6.6 seconds
    // apart drop out. The extra 1% is slack for the approximation.
    if (dLon * kMetresPerSecond * cosine > kNearMetres * 1.01) return false;
    const auto metres =
        data::geodesicMetres({a.latitudeSeconds / 3600.0, a.longitudeSeconds / 3600.0},
                             {b.latitudeSeconds / 3600.0, b.longitudeSeconds / 3600.0});
    // A pair whose distance cannot be computed counts as not near.
    return metres && *metres <= kNearMetres;
}

// Marks both an empty slot and the end of a chain; no index reaches this value.
constexpr std::size_t kEnd = std::numeric_limits<std::size_t>::max();

// Points of one key, each kept as a chain through next in ascending order: heads are the first
// point of each key that has more than one. An open table in one block, since this runs after
// every edit.
template <class Key, class Hash = std::hash<Key>>
void chainBy(std::size_t count, const std::vector<std::optional<Key>>& keys,
             std::vector<std::size_t>& heads, std::vector<std::size_t>& next) {
    // A power of two lets a mask replace the modulo, and at least half the slots stay empty, so
    // probing always ends. 100 points get 256 slots.
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    std::vector<std::size_t> slots(capacity, kEnd);
    next.assign(count, kEnd);
    // Going backwards puts each point in front of the later ones: equal keys at 2, 5 and 9 end as
    // the chain 2, 5, 9 with 2 in the slot.
    for (std::size_t r = count; r-- > 0;) {
        if (!keys[r]) continue;
        std::size_t h = Hash{}(*keys[r]) & (capacity - 1);
        while (slots[h] != kEnd && *keys[slots[h]] != *keys[r]) h = (h + 1) & (capacity - 1);
        next[r] = slots[h];
        slots[h] = r;
    }
    heads.clear();
    for (const std::size_t head : slots) {
        if (head != kEnd && next[head] != kEnd) heads.push_back(head);
    }
}

}  // namespace

Repeats findRepeats(const std::vector<std::optional<PointToMatch>>& points, std::size_t most) {
    const std::size_t n = points.size();
    std::vector<std::optional<PlaceKey>> places(n);
    // These view the text behind the caller's names, which must stay alive during the call.
    std::vector<std::optional<std::string_view>> names(n);
    for (std::size_t r = 0; r < n; ++r) {
        if (!points[r]) continue;
        places[r] = PlaceKey{points[r]->latitudeSeconds, points[r]->longitudeSeconds};
        // Nameless points get no key, otherwise they would all form one group.
        if (!points[r]->name.empty()) names[r] = points[r]->name;
    }
    std::vector<std::size_t> placeHeads, nextAtPlace, nameHeads, nextOfName;
    chainBy<PlaceKey, PlaceHash>(n, places, placeHeads, nextAtPlace);
    chainBy(n, names, nameHeads, nextOfName);
    Repeats out;
    out.samePlace.resize(n);
    out.sameName.resize(n);
    std::vector<std::size_t> group;
    auto chain = [&](std::size_t head, const std::vector<std::size_t>& next) {
        group.clear();
        for (std::size_t r = head; r != kEnd; r = next[r]) group.push_back(r);
    };
    for (const std::size_t head : placeHeads) {
        chain(head, nextAtPlace);
        // The group is ascending, so each list is too and keeps the lowest indices. For 0, 4, 7
        // with most 1, point 0 gets 4, and 4 and 7 both get 0.
        for (const std::size_t a : group) {
            for (const std::size_t b : group) {
                if (out.samePlace[a].size() >= most) break;
                if (a != b) out.samePlace[a].push_back(b);
            }
        }
    }
    for (const std::size_t head : nameHeads) {
        chain(head, nextOfName);
        // Swept in order of latitude: only points a few seconds apart can be within 100 m.
        std::sort(group.begin(), group.end(), [&points](std::size_t a, std::size_t b) {
            return points[a]->latitudeSeconds < points[b]->latitudeSeconds;
        });
        for (std::size_t i = 0; i < group.size(); ++i) {
            const PointToMatch& a = *points[group[i]];
            for (std::size_t j = i + 1; j < group.size(); ++j) {
                const PointToMatch& b = *points[group[j]];
                // The sort makes this difference grow with j, so no later point can be in the
                // window either.
                if (b.latitudeSeconds - a.latitudeSeconds > kLatitudeWindow) break;
                const bool samePlaceToo = a.latitudeSeconds == b.latitudeSeconds &&
                                          a.longitudeSeconds == b.longitudeSeconds;
                // Pairs at one place are already in samePlace.
                if (samePlaceToo || !near(a, b)) continue;
                // A pair is met once but recorded both ways, each list with its own limit.
                for (const auto& [x, y] : {std::pair{group[i], group[j]}, {group[j], group[i]}}) {
                    if (out.sameName[x].size() < most) out.sameName[x].push_back(y);
                }
            }
        }
    }
    // The sweep added neighbours in order of latitude; the result promises ascending indices.
    for (std::vector<std::size_t>& others : out.sameName) std::sort(others.begin(), others.end());
    return out;
}

}  // namespace ridgemap::session
