// The CSV reader on arbitrary bytes: it never crashes, an error names a line of the file, and the
// points of a file it accepts write back and read back the same, then stay the same bytes; read
// again in each encoding a user may name, it never crashes and names lines of the file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/csv.hpp"
#include "fuzz_exchange.hpp"

using namespace ridgemap;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::requireRoundTrip(
        fuzz::asText(data, size), [](std::string_view b) { return data::readCsvFromBytes(b); },
        [](std::span<const data::ExchangePoint> p) { return data::csvBytes(p); },
        [](const auto& points, std::size_t i) {
            FUZZ_REQUIRE(points[i].item == static_cast<long>(i) + 1);
            FUZZ_REQUIRE(i == 0 || points[i].line > points[i - 1].line);
            // Exact texts come only with both packed cells filled.
            FUZZ_REQUIRE(!points[i].exact || (!points[i].exact->latitude.empty() &&
                                              !points[i].exact->longitude.empty()));
        });
    fuzz::requireEachEncoding(fuzz::asText(data, size),
                              [](const auto&... args) { return data::readCsvPoints(args...); });
    return 0;
}
