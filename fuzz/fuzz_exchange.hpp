#pragma once
// What the GPX and the CSV harnesses check alike: a reader's error names a line of the file, and
// the points of a file it accepts write back, read back the same and then stay the same bytes.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/error.hpp"
#include "data/exchange.hpp"
#include "fuzz_check.hpp"

namespace ridgemap::fuzz {

// Seven decimals round by at most half their last place; 180 is written as -180.
inline bool sameDegrees(double a, double b) {
    const double d = std::fabs(a - b);
    return std::fmin(d, 360.0 - d) <= 5.1e-8;
}

inline void requireSame(const data::ExchangePoint& back, const data::ExchangePoint& p, long item) {
    FUZZ_REQUIRE(back.item == item);
    FUZZ_REQUIRE(back.name == p.name);
    FUZZ_REQUIRE(sameDegrees(back.latitude, p.latitude));
    FUZZ_REQUIRE(sameDegrees(back.longitude, p.longitude));
    FUZZ_REQUIRE(back.elevation == p.elevation);
    FUZZ_REQUIRE(back.index == p.index);
    FUZZ_REQUIRE(back.attribute == p.attribute);
    FUZZ_REQUIRE(back.comment == p.comment);
    FUZZ_REQUIRE(back.exact == p.exact);
}

// The read's error, or its points through write and read again; the format's own checks of the
// points come in between (each point, then whether it is the first).
template <class Read, class Write, class EachPoint>
void requireRoundTrip(std::string_view bytes, Read read, Write write, EachPoint eachPoint) {
    const data::Result<data::ExchangeRead> got = read(bytes);
    if (!got) {
        const long lines = static_cast<long>(rawLines(bytes).size());
        FUZZ_REQUIRE(got.error().line >= 0 && got.error().line <= lines + 1);
        FUZZ_REQUIRE(!got.error().description().empty());
        return;
    }
    const auto& points = got->points;
    FUZZ_REQUIRE(!points.empty());
    for (std::size_t i = 0; i < points.size(); ++i) {
        FUZZ_REQUIRE(points[i].line >= 1);
        FUZZ_REQUIRE(std::fabs(points[i].latitude) <= 90 && std::fabs(points[i].longitude) <= 180);
        eachPoint(points, i);
    }
    const data::Result<std::string> written = write(points);
    FUZZ_REQUIRE(written.ok());
    const data::Result<data::ExchangeRead> back = read(*written);
    FUZZ_REQUIRE(back.ok());
    FUZZ_REQUIRE(back->points.size() == points.size());
    FUZZ_REQUIRE(back->warnings.empty());
    for (std::size_t i = 0; i < points.size(); ++i) {
        requireSame(back->points[i], points[i], static_cast<long>(i) + 1);
    }
    const data::Result<std::string> again = write(back->points);
    FUZZ_REQUIRE(again.ok() && *again == *written);
}

// The same bytes read in each encoding a user may name, as a stream: it never crashes, an error
// names a line of the file and every point one of its lines, in order.
template <class ReadPoints>
void requireEachEncoding(std::string_view bytes, ReadPoints readPoints) {
    const long lines = static_cast<long>(rawLines(bytes).size());
    for (const data::TextEncoding encoding :
         {data::TextEncoding::Utf8, data::TextEncoding::Cp932}) {
        std::vector<long> seen;
        const auto got = readPoints(
            data::ExchangeSource::memory(bytes),
            [&](data::ExchangePoint&& p) {
                seen.push_back(p.line);
                return data::Status{};
            },
            encoding);
        if (!got) {
            FUZZ_REQUIRE(got.error().line >= 0 && got.error().line <= lines + 1);
            FUZZ_REQUIRE(!got.error().description().empty());
        }
        for (std::size_t i = 0; i < seen.size(); ++i) {
            FUZZ_REQUIRE(seen[i] >= 1 && seen[i] <= lines);
            FUZZ_REQUIRE(i == 0 || seen[i] >= seen[i - 1]);
        }
    }
}

}  // namespace ridgemap::fuzz
