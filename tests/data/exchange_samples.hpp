#pragma once
// The small table of points the GPX and CSV tests write byte for byte, and what they share to
// run the programs they meet (gpsbabel, xmllint).
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/exchange.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::data {

// What a failing comparison shows.
inline void PrintTo(const Record& r, std::ostream* os) {
    *os << "{\"" << r.name << "\", \"" << r.latitude << "\", \"" << r.longitude << "\", \""
        << r.elevation << "\", \"" << r.index << "\", \"" << r.attribute << "\", \"" << r.comment
        << "\"}";
}
inline void PrintTo(const ExchangePoint& p, std::ostream* os) {
    *os << "{name \"" << p.name << "\" at " << p.latitude << ", " << p.longitude << " ele ";
    if (p.elevation)
        *os << *p.elevation;
    else
        *os << "none";
    *os << " index \"" << p.index << "\" attribute \"" << p.attribute << "\" comment \""
        << p.comment << "\" exact ";
    if (p.exact)
        PrintTo(*p.exact, os);
    else
        *os << "none";
    *os << " line " << p.line << " item " << p.item << "}";
}

}  // namespace ridgemap::data

namespace ridgemap::data::testing {

// Records as a data file holds them (剣ヶ峰 with the blank the reader keeps after a name), at
// WGS 84 positions some seconds off their packed texts, as after a datum shift; and one point
// from a GPS, with no data-file texts at all.
inline std::vector<ExchangePoint> samplePoints() {
    std::vector<ExchangePoint> points{
        exchangePoint({"剣ヶ峰 ", "35.2138", "138.4338", "3776", "53383614", "01", "日本最高地点"},
                      35.3637667, 138.7240083),
        exchangePoint({"@", "36.1717", "137.3853", "", "", "", ""}, 36.2913806, 137.6449917),
        exchangePoint({"槍ヶ岳", "36.2026", "137.3857", "3180", "", "02", "北鎌尾根, \"大槍\"の肩"},
                      36.3437583, 137.6461139),
        exchangePoint({"A&B<C>岳", "35.4512", "136.3805", "1234.5", "", "", ""}, 35.7565361,
                      136.6316917),
    };
    ExchangePoint gps;
    gps.name = "GPS 点";
    gps.latitude = -33.8567844;
    gps.longitude = 151.2152967;
    gps.elevation = 1520.25;
    gps.comment = "from GPS";
    points.push_back(gps);
    return points;
}

// The point as a reader gives it back from the nth place (1-based) at the given line.
inline ExchangePoint readAt(ExchangePoint p, long item, long line) {
    p.item = item;
    p.line = line;
    return p;
}

// The full path of a program on PATH, or nullopt.
inline std::optional<std::string> program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    return std::nullopt;
}

// Runs a shell command line (the arguments are ours and quoted by the caller); its exit code.
inline int run(const std::string& command) {
    return testsystem::exitCode(std::system(command.c_str()));
}

inline std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace ridgemap::data::testing
