#pragma once
// The frame a sheet should have on paper, as the series draws it, for the side fields' hints
// and the check of a frame clicked on the scan; and where a position on the sheet lies in its
// frame. The sheet's scan itself is the session's (Session::scan).
#include <optional>
#include <string>
#include <vector>

#include "core/frame.hpp"
#include "data/error.hpp"
#include "data/geodesy.hpp"
#include "session/fields.hpp"

namespace ridgemap::session {

// A typed side may be this far (a fraction) from the expected length before it is marked.
inline constexpr double kSideTolerance = 0.01;
// A click this far outside the frame (a fraction of it) still measures, for a summit printed
// on the frame's line; one further out is refused.
inline constexpr double kFrameMargin = 0.01;

// The frame of the sheet the fields describe: the scale's, at the corner in Text3 and Text4.
// NotANumber when the corner is not typed; PROJ's errors as they come.
[[nodiscard]] data::Result<data::FrameSides> expectedFrame(const FieldTexts& fields);

struct SideHint {
    Field field = Field::LeftSide;  // LeftSide, RightSide, TopSide or BottomSide
    std::string placeholder;        // the expected length as the field would show it: "369.8"
    std::string toolTip;
    bool off = false;  // the typed length is more than kSideTolerance from the expected one
    friend bool operator==(const SideHint&, const SideHint&) = default;
};
// One for each side field, or none when the sheet has no expected frame.
[[nodiscard]] std::vector<SideHint> sideHints(const FieldTexts& fields);

// The expected frame's height over its width, for the check of clicked frames.
[[nodiscard]] std::optional<double> expectedProportion(const FieldTexts& fields);

// Where a position in arc seconds lies in the frame of the sheet the fields describe: the
// share of the sheet's span of longitude and latitude, which is where the compute command puts
// the distances of a point at that position, whatever the frame's sides.
[[nodiscard]] core::FrameFraction sheetFraction(const FieldTexts& fields, double latitudeSeconds,
                                                double longitudeSeconds);

}  // namespace ridgemap::session
