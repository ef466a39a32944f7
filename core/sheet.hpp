#pragma once
// Map sheet scales and locating a point from measurements on the printed sheet.
#include <string>
#include <string_view>
#include <variant>

namespace ridgemap::core {

enum class Scale { Scale25000, Scale50000 };

// Sheet extent in arc seconds of latitude (south to north) and longitude (west to east).
[[nodiscard]] double latitudeSpanSeconds(Scale scale);
[[nodiscard]] double longitudeSpanSeconds(Scale scale);

// The spans in decimal degrees as the compute command uses them: each quotient taken in single
// precision (300/3600 -> 0.0833333358...), as the measurements were always computed.
[[nodiscard]] double latitudeSpanDegreesSingle(Scale scale);
[[nodiscard]] double longitudeSpanDegreesSingle(Scale scale);

// "2.5万" or "5万", the end of the sheet title.
[[nodiscard]] std::string_view titleSuffix(Scale scale);
// The first line of a settings file: " 2.5 " or " 5 ".
[[nodiscard]] std::string_view settingsLine(Scale scale);

// Where the first vertical grid line of the canvas falls, in twips from the west edge: a west
// edge written like 136.3730 (its seventh character a "3": 30 seconds past a minute) puts the
// first whole minute 400 twips in; any other text, 800. The lines follow every 800 twips.
[[nodiscard]] int firstGridLineTwips(std::string_view westText);

// Field texts the compute command reads, as typed.
struct LocateInput {
    std::string_view south;       // Text3, south-west corner latitude, packed
    std::string_view west;        // Text4, south-west corner longitude, packed
    std::string_view left;        // Text1(2), length of the west side of the frame
    std::string_view right;       // Text1(3)
    std::string_view top;         // Text1(4)
    std::string_view bottom;      // Text1(5)
    std::string_view fromLeft;    // Text1(13), the target's distance from the west side
    std::string_view fromRight;   // Text1(14)
    std::string_view fromTop;     // Text1(15)
    std::string_view fromBottom;  // Text1(16)
};

struct Located {
    std::string latitude;   // for Text1(7), "00.0000"
    std::string longitude;  // for Text1(8), "000.0000"
};
struct MissingInput {};
// A zero divisor (bottom side, or the frame's height or width at the target), or a result that
// is not a finite angle from 0 up to 1000 degrees.
struct CannotCompute {};

using LocateResult = std::variant<Located, MissingInput, CannotCompute>;

// Interpolates the target across the frame, which need not be rectangular. When both boxes of a
// pair hold numbers, the distance from the left and from the bottom wins.
[[nodiscard]] LocateResult locatePoint(const LocateInput& in, Scale scale);

}  // namespace ridgemap::core
