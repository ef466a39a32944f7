#pragma once
// What the compute command takes as it stands but is most likely a slip: a sheet corner no sheet
// has, a side that is no length, a distance that puts the point off the sheet. These are
// warnings, shown where the texts are typed and by the command line; the command still runs.
//
// Only numeric texts are looked at; an empty or other text is the compute command's to refuse.
//     corner "35.4570"      minute or second pair of 60 or more (as DRR splits it: 70 seconds)
//     corner "12.0000"      outside the sheets of Japan, below
//     side "0", "-370"      a side of 0 or less
//     distance "-5"         before the side it is measured from
//     distance "460"        longer than the longer of the two sides it runs along (a distance from
//                           the left or right side against the top and bottom sides, 452 here)
//     no warning:           "35.4500", "136.3730", "370", distance "452" (on the frame's line)
#include <cstdint>
#include <string>
#include <vector>

#include "core/sheet.hpp"

namespace ridgemap::core {

// Where the south-west corner of a sheet of the 1:25,000 or the 1:50,000 series can lie, in
// degrees: every sheet, Okinotorishima's, Yonaguni's and Minamitorishima's too, has its corner
// from 20 up to 46 degrees north and from 122 up to 154 degrees east.
inline constexpr double kSheetSouthFrom = 20.0;
inline constexpr double kSheetSouthTo = 46.0;
inline constexpr double kSheetWestFrom = 122.0;
inline constexpr double kSheetWestTo = 154.0;

// The texts of LocateInput, in its order.
enum class LocateText : std::uint8_t {
    South,
    West,
    Left,
    Right,
    Top,
    Bottom,
    FromLeft,
    FromRight,
    FromTop,
    FromBottom,
};

enum class InputProblem : std::uint8_t {
    PairsOverSixty,    // a corner's minute or second pair is 60 or more
    OutsideJapan,      // a corner outside the bounds above
    SideNotPositive,   // a side of 0 or less
    DistanceNegative,  // a distance below 0
    DistanceTooLong,   // a distance longer than the sides it runs along
};

struct InputWarning {
    LocateText text = LocateText::South;
    InputProblem problem = InputProblem::PairsOverSixty;
    std::string typed;  // the text as typed
    // DistanceTooLong: the longer of the two sides it runs along, as typed.
    std::string side = {};
    friend bool operator==(const InputWarning&, const InputWarning&) = default;
};

// Every warning for the texts, in the order of LocateText; a corner may have two.
[[nodiscard]] std::vector<InputWarning> checkLocateInput(const LocateInput& in);

}  // namespace ridgemap::core
