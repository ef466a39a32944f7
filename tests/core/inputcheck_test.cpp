// The warnings on the sheet and target texts: what is a slip and what is not.
#include "core/inputcheck.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace ridgemap::core {
namespace {

using P = InputProblem;
using T = LocateText;

// A 1:25,000 sheet with the centre point, which has no warning; each case changes one text.
LocateInput centre() {
    return {"35.4500", "136.3730", "369.9", "370.1", "451.8", "452.2", "226", "", "", "185"};
}

std::string_view& textOf(LocateInput& in, T t) {
    std::string_view* texts[] = {&in.south,   &in.west,      &in.left,     &in.right,
                                 &in.top,     &in.bottom,    &in.fromLeft, &in.fromRight,
                                 &in.fromTop, &in.fromBottom};
    return *texts[static_cast<int>(t)];
}

struct Case {
    T text;
    std::string_view typed;
    std::vector<InputWarning> warnings;
};

TEST(InputCheck, WarnsOfEachSlipAtItsText) {
    EXPECT_TRUE(checkLocateInput(centre()).empty());
    const Case cases[] = {
        // Corners: pairs as DRR splits them, the fifth decimal rounded in.
        {T::South, "35.4570", {{T::South, P::PairsOverSixty, "35.4570"}}},
        {T::South, "35.6000", {{T::South, P::PairsOverSixty, "35.6000"}}},
        {T::South, "35.45595", {{T::South, P::PairsOverSixty, "35.45595"}}},
        {T::South, "35.4559", {}},
        {T::West, "136.3760", {{T::West, P::PairsOverSixty, "136.3760"}}},
        // The bounds of the series: from 20 up to 46 north, from 122 up to 154 east.
        {T::South, "20", {}},
        {T::South, "19.5959", {{T::South, P::OutsideJapan, "19.5959"}}},
        {T::South, "45.5500", {}},
        {T::South, "46", {{T::South, P::OutsideJapan, "46"}}},
        {T::South, "-35.45", {{T::South, P::OutsideJapan, "-35.45"}}},
        {T::West, "122", {}},
        {T::West, "121.5230", {{T::West, P::OutsideJapan, "121.5230"}}},
        {T::West, "153.5230", {}},
        {T::West, "154", {{T::West, P::OutsideJapan, "154"}}},
        {T::West, "35.4500", {{T::West, P::OutsideJapan, "35.4500"}}},  // latitude and longitude
        // Both at once: 45 deg 99 min is past 46 deg.
        {T::South,
         "45.9900",
         {{T::South, P::PairsOverSixty, "45.9900"}, {T::South, P::OutsideJapan, "45.9900"}}},
        // Sides.
        {T::Left, "0", {{T::Left, P::SideNotPositive, "0"}}},
        {T::Bottom, "-452", {{T::Bottom, P::SideNotPositive, "-452"}}},
        {T::Top, "0.1", {}},
        // Distances across the frame against its top and bottom sides, the longer one.
        {T::FromLeft, "452.2", {}},  // on the frame's line
        {T::FromLeft, "452.3", {{T::FromLeft, P::DistanceTooLong, "452.3", "452.2"}}},
        {T::FromLeft, "999", {{T::FromLeft, P::DistanceTooLong, "999", "452.2"}}},
        {T::FromLeft, "-1", {{T::FromLeft, P::DistanceNegative, "-1"}}},
        {T::FromLeft, "0", {}},
        // Upwards against the left and right sides.
        {T::FromBottom, "370.1", {}},
        {T::FromBottom, "371", {{T::FromBottom, P::DistanceTooLong, "371", "370.1"}}},
        {T::FromBottom, "452", {{T::FromBottom, P::DistanceTooLong, "452", "370.1"}}},
        {T::FromBottom, "-0.5", {{T::FromBottom, P::DistanceNegative, "-0.5"}}},
        // Texts that are no number are the compute command's to refuse.
        {T::South, "", {}},
        {T::FromLeft, "abc", {}},
        {T::Left, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.text) << " " << c.typed);
        LocateInput in = centre();
        textOf(in, c.text) = c.typed;
        EXPECT_EQ(checkLocateInput(in), c.warnings);
    }
}

// Every distance box is checked, the one compute passes over too, against the sides it runs
// along; a side that measures nothing is no limit.
TEST(InputCheck, DistancesAgainstTheSidesTheyRunAlong) {
    LocateInput in = centre();
    in.fromLeft = "500";
    in.fromRight = "460";
    in.fromTop = "380";
    in.fromBottom = "400";
    EXPECT_EQ(checkLocateInput(in), (std::vector<InputWarning>{
                                        {T::FromLeft, P::DistanceTooLong, "500", "452.2"},
                                        {T::FromRight, P::DistanceTooLong, "460", "452.2"},
                                        {T::FromTop, P::DistanceTooLong, "380", "370.1"},
                                        {T::FromBottom, P::DistanceTooLong, "400", "370.1"},
                                    }));

    // Only the top side typed: it alone is the limit across; no side upwards, no limit.
    in = centre();
    in.bottom = "";
    in.left = in.right = "";
    in.fromLeft = "451.9";
    in.fromBottom = "999";
    EXPECT_EQ(checkLocateInput(in),
              (std::vector<InputWarning>{{T::FromLeft, P::DistanceTooLong, "451.9", "451.8"}}));

    // Sides of 0 or less are warned about themselves, and limit nothing.
    in = centre();
    in.top = "0";
    in.bottom = "-1";
    in.fromLeft = "999";
    EXPECT_EQ(checkLocateInput(in),
              (std::vector<InputWarning>{{T::Top, P::SideNotPositive, "0"},
                                         {T::Bottom, P::SideNotPositive, "-1"}}));
}

}  // namespace
}  // namespace ridgemap::core
