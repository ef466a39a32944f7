#pragma once
// Points as GPX and CSV files carry them: a WGS 84 position in decimal degrees for map programs,
// plus the seven texts of the data-file record where the file carried them, so a point read back
// writes the very bytes it was made from. Datums are the callers' business: they convert to
// WGS 84 before writing and from it after reading.
//
//   Record r{"剣ヶ峰", "35.2126", "138.4339", "3776", "", "", "最高点"};   // as the data file
//   holds it ExchangePoint p = exchangePoint(r, 35.3605556, 138.7275);            // position after
//   the shift
//   // ... writeGpx / readGpx ...
//   Record back = recordOf(p, 35.3594, 138.7306);  // r again: the texts win over the position
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "data/pointfile.hpp"

namespace ridgemap::data {

struct ExchangePoint {
    std::string name;                    // as a map program shows it: no blanks at either end
    double latitude = 0, longitude = 0;  // decimal degrees, WGS 84
    std::optional<double> elevation;     // metres
    std::string index, attribute, comment;
    // The seven fields as the data file holds them, when the source carried them (our GPX
    // extension; a CSV with both packed columns). What the writers put in the exact places,
    // while the plain fields above are what other programs and a preview show. An empty latitude
    // and longitude here means the texts were dropped because another program moved the point:
    // recordOf then makes them from the position.
    std::optional<Record> exact;
    long line = 0;  // 1-based line of the source where the point starts; 0 when not read
    long item = 0;  // 1-based waypoint or row number in the source; 0 when not read

    friend bool operator==(const ExchangePoint&, const ExchangePoint&) = default;
};

// What a reader gives: the points in file order, and warnings (Japanese, one line each) about
// what it passed over, for a preview to show: columns it does not know, tracks, moved points.
struct ExchangeRead {
    std::vector<ExchangePoint> points;
    std::vector<std::string> warnings;
};

// Files of both kinds are read whole; a GPS's waypoints and routes take a few megabytes at most,
// and even a season of track logs stays below this, while the parsed document costs a few times
// its size in memory.
inline constexpr std::size_t kMaxExchangeBytes = std::size_t{64} << 20;

// A data-file record at the given WGS 84 position: the plain fields from its texts (the name and
// the others without blanks at either end, the elevation's value when it is a number), exact
// the record itself.
[[nodiscard]] ExchangePoint exchangePoint(const Record& record, double latitude, double longitude);

// The record a point becomes in a data file where it lies at the given position (decimal degrees
// in that file's datum). Its exact texts where it has them; a latitude or longitude missing from
// them is made from the position as the window shows computed angles ("35.2126", "138.4339").
// A point without exact texts takes the plain fields, its elevation rounded to the decimetre a
// data file keeps ("3776.24" -> "3776.2", "1500" stays "1500").
[[nodiscard]] Record recordOf(const ExchangePoint& point, double latitude, double longitude);

}  // namespace ridgemap::data
