/*
 * Keeps up to 3000 numbered points and works out where each falls on the sheet's 6000 x 4000-twip
 * canvas. An entry is first stored with its packed coordinates, then projected, which turns them
 * into arc seconds and sets its place and on-sheet mark; the nearest-point search reads only
 * those. After an entry is stored again or the sheet changes, it must be projected again, or the
 * search still answers from the old place.
 */
#include "data/pointtable.hpp"

#include <cmath>
#include <cstddef>
#include <utility>

#include "core/angle.hpp"
#include "core/numtext.hpp"

namespace ridgemap::data {
namespace {

bool inTable(long k) {
    return k >= 1 && k <= kTableSize;
}

std::size_t slot(long k) {
    return static_cast<std::size_t>(k);
}

constexpr double kSearchStart = 5000.0;
constexpr double kSearchRadius = 50.0;

}  // namespace

SheetExtent sheetExtent(std::string_view south, std::string_view west, core::Scale scale) {
    SheetExtent e;
    e.south = core::DRR(core::val(south));
    e.north = e.south + core::latitudeSpanSeconds(scale);
    e.west = core::DRR(core::val(west));
    e.east = e.west + core::longitudeSpanSeconds(scale);
    return e;
}

void PointTable::reset() {
    for (long k = 1; k <= highest_; ++k) {
        Entry& e = entries_[slot(k)];
        // The seconds of the last projection stay; they are rewritten before they are used.
        e.name.clear();
        // Zero is also a real coordinate, so the cleared stored_ flag, not these values, marks the
        // entry as empty.
        e.latitude = 0;
        e.longitude = 0;
        e.elevation.assign(1, '0');  // not = "0": GCC 12 warns falsely (-Wrestrict)
        e.plotX = 0;
        e.plotY = 0;
        e.onSheet = false;
        stored_[slot(k)] = false;
    }
    highest_ = 0;
}

bool PointTable::store(long k, std::string name, double latitude, double longitude,
                       std::string elevation) {
    if (!inTable(k)) return false;
    Entry& e = entries_[slot(k)];
    e.name = std::move(name);
    e.latitude = latitude;
    e.longitude = longitude;
    e.elevation = std::move(elevation);
    stored_[slot(k)] = true;
    if (k > highest_) highest_ = k;
    return true;
}

std::optional<SheetPlace> placeOnSheet(const SheetExtent& extent, double latitudeSeconds,
                                       double longitudeSeconds) {
    const double height = extent.north - extent.south;
    const double width = extent.east - extent.west;
    // Testing both spans first also keeps the divisions below from dividing by zero.
    const bool inside = height > 0 && width > 0 && extent.south <= latitudeSeconds &&
                        latitudeSeconds <= extent.north && extent.west <= longitudeSeconds &&
                        longitudeSeconds <= extent.east;
    if (!inside) return std::nullopt;
    // On a sheet 450 seconds wide and 300 high, a point 225 east of the west edge and 75 south of
    // the north edge lands at (3000, 1000).
    SheetPlace at{kSheetWidthTwips / width * (longitudeSeconds - extent.west),
                  kSheetHeightTwips / height * (extent.north - latitudeSeconds)};
    // Keeps a point on the north-west corner off the (0, 0) where empty entries used to sit.
    if (at.y < 1 && at.x < 1) {
        // Both coordinates must be under 1: (0.5, 0.2) becomes (1.5, 1.2), while (300, 0) stays on
        // the edge.
        at.y += 1;
        at.x += 1;
    }
    return at;
}

bool PointTable::project(long k, const SheetExtent& extent) {
    if (!inTable(k)) return false;
    Entry& e = entries_[slot(k)];
    e.latitudeSeconds = core::DRR(e.latitude);
    e.longitudeSeconds = core::DRR(e.longitude);
    // An empty entry is no point, whatever sheet happens to cover latitude 0, longitude 0.
    const auto at = stored_[slot(k)] ? placeOnSheet(extent, e.latitudeSeconds, e.longitudeSeconds)
                                     : std::nullopt;
    e.onSheet = at.has_value();
    if (!at) return false;
    e.plotX = at->x;
    e.plotY = at->y;
    return true;
}

std::optional<long> PointTable::nearest(double x, double y) const {
    double best = kSearchStart;
    std::optional<long> found;
    for (long k = 1; k <= kTableSize; ++k) {
        const Entry& e = entries_[slot(k)];
        if (!e.onSheet) continue;
        const double dx = x - e.plotX;
        const double dy = y - e.plotY;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {  // an equal distance keeps the lower number
            best = distance;
            found = k;
        }
    }
    // With no candidate, best is still 5000 and ends here too. A point 30 across and 40 down is
    // exactly 50 away and still counts.
    if (best > kSearchRadius) return std::nullopt;
    return found;
}

const Entry& PointTable::entry(long k) const {
    // Any other number gets slot 0, which stays blank because storing, projecting and resetting
    // all pass it by.
    return entries_[inTable(k) ? slot(k) : 0];
}

}  // namespace ridgemap::data
