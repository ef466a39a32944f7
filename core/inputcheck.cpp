#include "core/inputcheck.hpp"

#include <optional>
#include <string_view>

#include "core/angle.hpp"
#include "core/numtext.hpp"

namespace ridgemap::core {
namespace {

struct Checked {
    LocateText text;
    std::string_view typed;
    double length = 0.0;  // a side's, once longerSide has read it
};

// The longer of two sides that hold a positive length, or none: a side of 0 or less is warned
// about itself and measures nothing.
std::optional<Checked> longerSide(Checked a, Checked b) {
    std::optional<Checked> longer;
    double length = 0.0;
    for (const Checked& s : {a, b}) {
        const auto v = strictNumber(s.typed);
        if (v && *v > length) {
            length = *v;
            longer = s;
            longer->length = length;
        }
    }
    return longer;
}

}  // namespace

std::vector<InputWarning> checkLocateInput(const LocateInput& in) {
    std::vector<InputWarning> out;
    const auto warn = [&out](Checked c, InputProblem problem, std::string_view side = {}) {
        out.push_back({c.text, problem, std::string(c.typed), std::string(side)});
    };

    const struct {
        Checked corner;
        double from, to;
    } corners[] = {
        {{LocateText::South, in.south}, kSheetSouthFrom, kSheetSouthTo},
        {{LocateText::West, in.west}, kSheetWestFrom, kSheetWestTo},
    };
    for (const auto& [corner, from, to] : corners) {
        const auto v = strictNumber(corner.typed);
        if (!v) continue;
        if (!pairsBelowSixty(*v)) warn(corner, InputProblem::PairsOverSixty);
        // In degrees as the compute command reads the corner.
        const double degrees = DR(val(corner.typed));
        if (!(degrees >= from && degrees < to)) warn(corner, InputProblem::OutsideJapan);
    }

    const Checked left{LocateText::Left, in.left}, right{LocateText::Right, in.right},
        top{LocateText::Top, in.top}, bottom{LocateText::Bottom, in.bottom};
    for (const Checked& side : {left, right, top, bottom}) {
        const auto v = strictNumber(side.typed);
        if (v && *v <= 0.0) warn(side, InputProblem::SideNotPositive);
    }

    // A distance from the left or right side runs across the frame, along the top and bottom
    // sides; the frame is nowhere wider than the longer of them. Likewise upwards.
    const std::optional<Checked> across = longerSide(top, bottom);
    const std::optional<Checked> upwards = longerSide(left, right);
    const struct {
        Checked distance;
        const std::optional<Checked>& along;
    } distances[] = {
        {{LocateText::FromLeft, in.fromLeft}, across},
        {{LocateText::FromRight, in.fromRight}, across},
        {{LocateText::FromTop, in.fromTop}, upwards},
        {{LocateText::FromBottom, in.fromBottom}, upwards},
    };
    for (const auto& [distance, along] : distances) {
        const auto v = strictNumber(distance.typed);
        if (!v) continue;
        if (*v < 0.0) {
            warn(distance, InputProblem::DistanceNegative);
        } else if (along && *v > along->length) {
            warn(distance, InputProblem::DistanceTooLong, along->typed);
        }
    }
    return out;
}

}  // namespace ridgemap::core
