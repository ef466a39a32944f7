// Sheet scales and locating a point on the printed sheet.
#include "core/sheet.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>
#include <variant>

namespace ridgemap::core {
namespace {

constexpr Scale k25 = Scale::Scale25000;
constexpr Scale k50 = Scale::Scale50000;

TEST(SheetScale, SpansAndNames) {
    EXPECT_EQ(latitudeSpanSeconds(k25), 300.0);
    EXPECT_EQ(longitudeSpanSeconds(k25), 450.0);
    EXPECT_EQ(latitudeSpanSeconds(k50), 600.0);
    EXPECT_EQ(longitudeSpanSeconds(k50), 900.0);
    // 300/3600 and 600/3600 as single-precision quotients; 450/3600 and 900/3600 are exact.
    EXPECT_EQ(latitudeSpanDegreesSingle(k25), 0.0833333358168602);
    EXPECT_EQ(latitudeSpanDegreesSingle(k50), 0.1666666716337204);
    EXPECT_EQ(longitudeSpanDegreesSingle(k25), 0.125);
    EXPECT_EQ(longitudeSpanDegreesSingle(k50), 0.25);
    EXPECT_EQ(titleSuffix(k25), "2.5万");
    EXPECT_EQ(titleSuffix(k50), "5万");
    EXPECT_EQ(settingsLine(k25), " 2.5 ");
    EXPECT_EQ(settingsLine(k50), " 5 ");
}

struct Sheet {
    Scale scale;
    std::string_view south, west, left, right, top, bottom;
};

// A 1:25,000 sheet whose frame is not quite rectangular, and a 1:50,000 one.
constexpr Sheet kSheet25{k25, "35.4500", "136.3730", "369.9", "370.1", "451.8", "452.2"};
constexpr Sheet kSheet50{k50, "35.4000", "136.3000", "369.8", "369.9", "451.8", "452.7"};

// H = 364.348 from the left at 100, 364.783 from the right at 350.
constexpr Sheet kSkewed{k25, "36.0730", "137.3730", "360.0", "380.0", "440.0", "460.0"};

struct Target {
    std::string_view fromLeft, fromRight, fromTop, fromBottom;
};

LocateInput input(const Sheet& s, const Target& t) {
    return {s.south,  s.west,     s.left,      s.right,   s.top,
            s.bottom, t.fromLeft, t.fromRight, t.fromTop, t.fromBottom};
}

struct LocateCase {
    const char* what;
    Sheet sheet;
    Target target;
    std::string_view latitude, longitude;
};

TEST(LocatePoint, InterpolatesAcrossTheFrame) {
    const LocateCase cases[] = {
        {"centre of a rectangular frame",
         {k25, "35.4500", "136.3730", "370", "370", "452", "452"},
         {"226", "", "", "185"},
         "35.4730",
         "136.4115"},
        // The same point measured from either side of each pair.
        {"left, bottom", kSheet25, {"200.0", "", "", "150.0"}, "35.4702", "136.4049"},
        {"right, bottom", kSheet25, {"", "252.0", "", "150.0"}, "35.4702", "136.4049"},
        {"left, top", kSheet25, {"200.0", "", "220.0", ""}, "35.4702", "136.4049"},
        {"right, top", kSheet25, {"", "252.0", "220.0", ""}, "35.4702", "136.4049"},
        {"south-west corner", kSheet25, {"0", "", "", "0"}, "35.4500", "136.3730"},
        {"north-east corner", kSheet25, {"", "0", "0", ""}, "35.5000", "136.4500"},
        {"1:50,000 left, bottom", kSheet50, {"300.0", "", "", "100.0"}, "35.4242", "136.3957"},
        {"1:50,000 right, bottom", kSheet50, {"", "152.5", "", "100.0"}, "35.4242", "136.3957"},
        {"1:50,000 left, top", kSheet50, {"300.0", "", "269.9", ""}, "35.4242", "136.3957"},
        {"1:50,000 right, top", kSheet50, {"", "152.5", "269.9", ""}, "35.4242", "136.3957"},
        {"1:50,000 south-west corner", kSheet50, {"0", "", "", "0"}, "35.4000", "136.3000"},
        {"1:50,000 north-east corner", kSheet50, {"", "0", "0", ""}, "35.5000", "136.4500"},
        // A quarter of the way in on both axes: 150 and 225 seconds from the corner.
        {"1:50,000 quarter, left and bottom",
         {k50, "43.2000", "142.4500", "400", "400", "600", "600"},
         {"150", "", "", "100"},
         "43.2230",
         "142.4845"},
        {"1:50,000 quarter, right and top",
         {k50, "43.2000", "142.4500", "400", "400", "600", "600"},
         {"", "450", "300", ""},
         "43.2230",
         "142.4845"},
        // A strongly skewed frame, where each side of a pair interpolates differently.
        {"skewed, left and bottom", kSkewed, {"100.0", "", "", "300.0"}, "36.1137", "137.3911"},
        {"skewed, right and bottom", kSkewed, {"", "350.0", "", "300.0"}, "36.1137", "137.3905"},
        {"skewed, left and top", kSkewed, {"100.0", "", "70.0", ""}, "36.1132", "137.3911"},
        {"skewed, right and top", kSkewed, {"", "350.0", "70.0", ""}, "36.1132", "137.3905"},
        // With both boxes of a pair filled the left and the bottom distance win; the right and
        // top ones here would give the north-east corner.
        {"both boxes filled", kSheet25, {"200.0", "0", "0", "150.0"}, "35.4702", "136.4049"},
        // A box that is not numeric counts as empty.
        {"left box not numeric", kSheet25, {"abc", "252.0", "", "150.0"}, "35.4702", "136.4049"},
        {"bottom box not numeric", kSheet25, {"200.0", "", "220.0", "1,5"}, "35.4702", "136.4049"},
        {"blanks around the texts",
         {k50, " 35.4000 ", "136.3000 ", " 369.8", "369.9 ", " 451.8 ", "452.7"},
         {" 300.0 ", "", "", "100.0 "},
         "35.4242",
         "136.3957"},
        // The single-precision span puts this point at 0.5000000149 seconds, which rounds up;
        // the exact span would give 0.5 and round to the even 0.
        {"half a second north of the equator",
         {k25, "0", "0", "600", "600", "600", "600"},
         {"0", "", "", "1"},
         "00.0001",
         "000.0000"},
        {"corner at 0 degrees",
         {k25, "0", "0", "370", "370", "452", "452"},
         {"0", "", "", "0"},
         "00.0000",
         "000.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LocateResult result = locatePoint(input(c.sheet, c.target), c.sheet.scale);
        const auto* located = std::get_if<Located>(&result);
        ASSERT_NE(located, nullptr) << "result index " << result.index();
        EXPECT_EQ(located->latitude, c.latitude);
        EXPECT_EQ(located->longitude, c.longitude);
    }
}

TEST(LocatePoint, ReportsMissingInput) {
    const Target target{"200.0", "", "", "150.0"};
    std::string_view Sheet::*const required[] = {&Sheet::south, &Sheet::west, &Sheet::left,
                                                 &Sheet::right, &Sheet::top,  &Sheet::bottom};
    for (const std::string_view bad : {"", " ", "abc", "1,5"}) {
        for (std::size_t i = 0; i < std::size(required); ++i) {
            SCOPED_TRACE(testing::Message() << "sheet field " << i << " = \"" << bad << "\"");
            Sheet sheet = kSheet25;
            sheet.*required[i] = bad;
            EXPECT_TRUE(
                std::holds_alternative<MissingInput>(locatePoint(input(sheet, target), k25)));
        }
    }
    const struct {
        const char* what;
        Target target;
    } targets[] = {
        {"no horizontal distance", {"", "", "220.0", "150.0"}},
        {"no vertical distance", {"200.0", "252.0", "", ""}},
        {"horizontal distances not numeric", {"x", "-", "", "150.0"}},
        {"nothing", {"", "", "", ""}},
    };
    for (const auto& t : targets) {
        SCOPED_TRACE(t.what);
        EXPECT_TRUE(
            std::holds_alternative<MissingInput>(locatePoint(input(kSheet25, t.target), k25)));
    }
    // Input is checked before anything is computed: a zero bottom side does not matter yet.
    Sheet zeroBottom = kSheet25;
    zeroBottom.bottom = "0";
    EXPECT_TRUE(std::holds_alternative<MissingInput>(
        locatePoint(input(zeroBottom, {"", "", "", "150.0"}), k25)));
}

TEST(LocatePoint, ReportsWhatCannotBeComputed) {
    const struct {
        const char* what;
        Sheet sheet;
        Target target;
    } cases[] = {
        {"bottom side 0",
         {k25, "35.4500", "136.3730", "370", "370", "452", "0"},
         {"226", "", "", "185"}},
        // H = L - dL (L - R) / B
        {"left and right sides 0",
         {k25, "35.4500", "136.3730", "0", "0", "452", "452"},
         {"226", "", "", "185"}},
        {"height 0 from the left",
         {k25, "35.4500", "136.3730", "370", "0", "452", "452"},
         {"452", "", "", "185"}},
        {"height 0 from the right",
         {k25, "35.4500", "136.3730", "370", "0", "452", "452"},
         {"", "0", "", "185"}},
        // W = B - dB (B - T) / H, or T + dT (B - T) / H
        {"width 0 from the bottom",
         {k25, "35.4500", "136.3730", "370", "370", "0", "452"},
         {"100", "", "", "370"}},
        {"width 0 from the top",
         {k25, "35.4500", "136.3730", "370", "370", "0", "452"},
         {"100", "", "0", ""}},
        // Results that are no angle from 0 to 1000 degrees.
        {"south of 0 degrees",
         {k25, "0", "136.3730", "370", "370", "452", "452"},
         {"226", "", "", "-10"}},
        {"west of 0 degrees",
         {k25, "35.4500", "0", "370", "370", "452", "452"},
         {"-1", "", "", "185"}},
        {"south-west corner negative",
         {k25, "-35.4500", "136.3730", "370", "370", "452", "452"},
         {"0", "", "", "0"}},
        {"east of 1000 degrees",
         {k25, "35.4500", "999.5500", "370", "370", "452", "452"},
         {"", "0", "", "0"}},
        {"infinite latitude",
         {k25, "35.4500", "136.3730", "1e-300", "1e-300", "452", "452"},
         {"0", "", "", "1e300"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LocateResult result = locatePoint(input(c.sheet, c.target), c.sheet.scale);
        EXPECT_TRUE(std::holds_alternative<CannotCompute>(result))
            << "result index " << result.index();
    }
    // Just inside the limit: the east edge of a sheet at 999 deg 50 min is 999 deg 57 min 30 sec.
    const LocateResult inside = locatePoint(
        input({k25, "35.4500", "999.5000", "370", "370", "452", "452"}, {"", "0", "", "0"}), k25);
    ASSERT_TRUE(std::holds_alternative<Located>(inside));
    EXPECT_EQ(std::get<Located>(inside).longitude, "999.5730");
}

}  // namespace
}  // namespace ridgemap::core

namespace ridgemap::core {
namespace {

TEST(FirstGridLine, FollowsTheSeventhCharacterOfTheWestEdge) {
    const std::pair<const char*, int> cases[] = {
        {"136.3730", 400},    {"136.373", 400},  {"136.3000", 800}, {"136.4500", 800},
        {"136.37", 800},      {"", 800},         {"36.37300", 800}, {"036.3730", 400},
        {"１３６.3730", 400},  // characters, not bytes, are counted
        {"136.3830", 400},    {"136.3731", 400},
    };
    for (const auto& [west, x] : cases) EXPECT_EQ(firstGridLineTwips(west), x) << west;
}

}  // namespace
}  // namespace ridgemap::core
