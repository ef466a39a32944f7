// The CSV reader on arbitrary bytes: it never crashes, an error names a line of the file, and the
// points of a file it accepts write back and read back the same, then stay the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/csv.hpp"
#include "data/exchange.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace ridgemap;

// Seven decimals round by at most half their last place; 180 is written as -180.
bool sameDegrees(double a, double b) {
    const double d = std::fabs(a - b);
    return std::fmin(d, 360.0 - d) <= 5.1e-8;
}

void requireSame(const data::ExchangePoint& back, const data::ExchangePoint& p, long item) {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const data::Result<data::ExchangeRead> read = data::readCsvFromBytes(bytes);
    if (!read) {
        const long lines = static_cast<long>(fuzz::rawLines(bytes).size());
        FUZZ_REQUIRE(read.error().line >= 0 && read.error().line <= lines + 1);
        FUZZ_REQUIRE(!read.error().description().empty());
        return 0;
    }
    const auto& points = read->points;
    FUZZ_REQUIRE(!points.empty());
    for (std::size_t i = 0; i < points.size(); ++i) {
        FUZZ_REQUIRE(points[i].line >= 1);
        FUZZ_REQUIRE(points[i].item == static_cast<long>(i) + 1);
        FUZZ_REQUIRE(i == 0 || points[i].line > points[i - 1].line);
        // Exact texts come only with both packed cells filled.
        FUZZ_REQUIRE(!points[i].exact ||
                     (!points[i].exact->latitude.empty() && !points[i].exact->longitude.empty()));
        FUZZ_REQUIRE(std::fabs(points[i].latitude) <= 90 && std::fabs(points[i].longitude) <= 180);
    }

    const data::Result<std::string> written = data::csvBytes(points);
    FUZZ_REQUIRE(written.ok());
    const data::Result<data::ExchangeRead> back = data::readCsvFromBytes(*written);
    FUZZ_REQUIRE(back.ok());
    FUZZ_REQUIRE(back->points.size() == points.size());
    FUZZ_REQUIRE(back->warnings.empty());
    for (std::size_t i = 0; i < points.size(); ++i) {
        requireSame(back->points[i], points[i], static_cast<long>(i) + 1);
    }
    const data::Result<std::string> again = data::csvBytes(back->points);
    FUZZ_REQUIRE(again.ok() && *again == *written);
    return 0;
}
