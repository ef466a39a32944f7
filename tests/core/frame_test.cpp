// The frame of a scanned sheet: the map between the image and the frame, the shapes a clicked
// frame can take, and the ruler distances a place in the frame stands for.
#include "core/frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

#include "core/numtext.hpp"
#include "core/sheet.hpp"

namespace ridgemap::core {
namespace {

// A 1000 x 800 pixel frame standing upright with its south-west corner at (100, 850).
constexpr FrameCorners kUpright{{100, 50}, {1100, 50}, {100, 850}, {1100, 850}};

// Image y grows downwards, so a positive angle turns the point clockwise as seen on the image: at
// 90 degrees a point one pixel to the right of the centre, dx 1 and dy 0, lands at dx 0, dy 1, one
// pixel below it.
ImagePoint rotated(ImagePoint p, double degrees, ImagePoint about) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double dx = p.x - about.x;
    const double dy = p.y - about.y;
    return {about.x + dx * std::cos(a) - dy * std::sin(a),
            about.y + dx * std::sin(a) + dy * std::cos(a)};
}

// The corners keep their names as they turn. At 180 degrees topLeft (100, 50) lands at (1100,
// 850), so it names the sheet's own corner and not a place on the image. The fixed point (600,
// 450) is the centre of kUpright; another frame would also be shifted by the turn.
FrameCorners rotated(const FrameCorners& f, double degrees) {
    const ImagePoint about{600, 450};
    return {rotated(f.topLeft, degrees, about), rotated(f.topRight, degrees, about),
            rotated(f.bottomLeft, degrees, about), rotated(f.bottomRight, degrees, about)};
}

struct FrameCase {
    const char* what;
    FrameCorners frame;
};

// Frames a scan or a photo can give. The trapezoids are photos taken at a slant: the far side
// comes out shorter.
const FrameCase kFrames[] = {
    {"upright", kUpright},
    {"rotated 0.7 degrees", rotated(kUpright, 0.7)},
    {"rotated -30 degrees", rotated(kUpright, -30.0)},
    {"upside down", rotated(kUpright, 180.0)},
    {"skewed (a parallelogram)", {{160, 50}, {1160, 50}, {100, 850}, {1100, 850}}},
    {"slightly trapezoidal", {{103, 52}, {1097, 51}, {100, 850}, {1100, 849}}},
    {"strongly trapezoidal", {{300, 50}, {900, 80}, {100, 850}, {1100, 830}}},
    {"tiny", {{0, 0}, {3, 0}, {0, 2}, {3, 2}}},
};

// The tolerance holds for x and y separately, not for the distance between the points, and both
// are reported when both are off.
void expectNear(ImagePoint got, ImagePoint want, double tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

TEST(FrameMap, CornersAndSideMidpointsLieWhereTheFrameIs) {
    for (const auto& c : kFrames) {
        SCOPED_TRACE(c.what);
        const FrameCorners& f = c.frame;
        const auto mid = [](ImagePoint a, ImagePoint b) {
            return ImagePoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
        };
        // The fraction u runs from the left side to the right and v from the bottom side up,
        // against the direction of image y. The corners are compared exactly, so framePixel may
        // not leave even a rounding error at 0 and 1.
        EXPECT_EQ(framePixel(f, {0, 0}), f.bottomLeft);
        EXPECT_EQ(framePixel(f, {1, 0}), f.bottomRight);
        EXPECT_EQ(framePixel(f, {0, 1}), f.topLeft);
        EXPECT_EQ(framePixel(f, {1, 1}), f.topRight);
        expectNear(framePixel(f, {0, 0.5}), mid(f.bottomLeft, f.topLeft), 1e-9);
        expectNear(framePixel(f, {1, 0.5}), mid(f.bottomRight, f.topRight), 1e-9);
        expectNear(framePixel(f, {0.5, 1}), mid(f.topLeft, f.topRight), 1e-9);
        expectNear(framePixel(f, {0.5, 0}), mid(f.bottomLeft, f.bottomRight), 1e-9);
        // The centre is the mean of the four corners, which sets this map apart from a perspective
        // one. For the strongly trapezoidal frame that is (600, 452.5), while its diagonals cross
        // near (613.5, 355.7), where a perspective map would put it.
        expectNear(framePixel(f, {0.5, 0.5}),
                   mid(mid(f.bottomLeft, f.topRight), mid(f.topLeft, f.bottomRight)), 1e-9);
    }
}

// On the upright frame x is 100 + 1000 u and y is 850 - 800 v, so (0.25, 0.75) gives (350, 250),
// and (-0.1, 1.25) gives (0, -150), left of and above the image.
TEST(FrameMap, FollowsTheSheetOnAnUprightAndARotatedScan) {
    const struct {
        FrameFraction at;
        ImagePoint upright;
    } cases[] = {
        {{0.25, 0.75}, {350, 250}},
        {{0.9, 0.1}, {1000, 770}},
        {{0.5, 0.5}, {600, 450}},
        // Outside the frame the map runs on.
        {{-0.1, 1.25}, {0, -150}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "u " << c.at.u << ", v " << c.at.v);
        expectNear(framePixel(kUpright, c.at), c.upright, 1e-9);
        for (const double degrees : {0.7, -30.0, 180.0}) {
            SCOPED_TRACE(testing::Message() << degrees << " degrees");
            const FrameCorners f = rotated(kUpright, degrees);
            // A rotation keeps fractions along straight lines, so turning the upright answer gives
            // the answer for the turned frame. It must turn about the same point as the frame did
            // in rotated, or every expected pixel would be shifted.
            const ImagePoint want = rotated(c.upright, degrees, {600, 450});
            expectNear(framePixel(f, c.at), want, 1e-9);
            const std::optional<FrameFraction> back = frameFraction(f, want);
            // This must be an ASSERT: it leaves the test when there is no value, before the next
            // lines read through back.
            ASSERT_TRUE(back);
            EXPECT_NEAR(back->u, c.at.u, 1e-12);
            EXPECT_NEAR(back->v, c.at.v, 1e-12);
        }
    }
}

TEST(FrameMap, InverseTakesEveryPlaceBackInAndAroundTheFrame) {
    for (const auto& c : kFrames) {
        SCOPED_TRACE(c.what);
        // The step of 1/16 is an exact binary fraction, so the sums carry no rounding and the loop
        // does reach 1.25. That makes 25 values each way, 625 places for each frame, up to a
        // quarter of a side outside it.
        for (double u = -0.25; u <= 1.25; u += 0.0625) {
            for (double v = -0.25; v <= 1.25; v += 0.0625) {
                SCOPED_TRACE(testing::Message() << "u " << u << ", v " << v);
                const ImagePoint pixel = framePixel(c.frame, {u, v});
                // In a frame whose opposite sides are not parallel, two fractions can map to one
                // pixel. Comparing with the u and v that made the pixel checks that the inverse
                // picks the one in or near the frame.
                const std::optional<FrameFraction> back = frameFraction(c.frame, pixel);
                ASSERT_TRUE(back);
                EXPECT_NEAR(back->u, u, 1e-12);
                EXPECT_NEAR(back->v, v, 1e-12);
                // An error of 1e-12 in a fraction moves the pixel by about 1e-9 along a side of
                // 1000 pixels, so the two tolerances ask for much the same precision.
                const ImagePoint again = framePixel(c.frame, *back);
                expectNear(again, pixel, 1e-9);
            }
        }
    }
}

TEST(FrameMap, InverseFindsPixelCentresOfAnUprightFrame) {
    // Pixel (349, 249) has its centre at (349.5, 249.5).
    const std::optional<FrameFraction> at = frameFraction(kUpright, {349.5, 249.5});
    ASSERT_TRUE(at);
    // u is (349.5 - 100) / 1000 and v is (850 - 249.5) / 800, measured up from the bottom side.
    // Whole pixel numbers in place of centres would be off by half a pixel both ways.
    EXPECT_DOUBLE_EQ(at->u, 249.5 / 1000);
    EXPECT_DOUBLE_EQ(at->v, 600.5 / 800);
}

TEST(FrameMap, NoPlaceForAFrameWithoutInsideOrBeyondTheFold) {
    const ImagePoint p{5, 5};
    EXPECT_FALSE(frameFraction({p, p, p, p}, {6, 6}));
    // All four corners on one line: nothing off the line has a place.
    EXPECT_FALSE(frameFraction({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {5, 5}));
    // Right of a strongly trapezoidal frame the map folds over, and past the fold no place
    // maps onto the pixel.
    const FrameCorners trapezoid{{300, 50}, {900, 80}, {100, 850}, {1100, 830}};
    // The same frame does give a place for a pixel inside it, so the failure below comes from the
    // pixel and not from the frame.
    EXPECT_TRUE(frameFraction(trapezoid, {600, 450}));
    // Setting framePixel equal to (4000, 0) and eliminating u leaves 310 v^2 - 941 v + 772 = 0.
    // Its discriminant, 885481 - 957280, is negative, so no real v exists.
    EXPECT_FALSE(frameFraction(trapezoid, {4000, 0}));
}

// Turning a frame keeps its corners in the same order around it, so upside down is still Sane.
// Swapping left with right or top with bottom reverses that order and gives Mirrored, while
// swapping only one pair makes two sides cross and gives NotConvex.
TEST(FrameShape, TellsASaneFrameFromClicksThatMakeNone) {
    const struct {
        const char* what;
        FrameCorners frame;
        FrameShape shape;
    } cases[] = {
        {"upright", kUpright, FrameShape::Sane},
        {"rotated 0.7 degrees", rotated(kUpright, 0.7), FrameShape::Sane},
        {"upside down", rotated(kUpright, 180.0), FrameShape::Sane},
        {"strongly trapezoidal", {{300, 50}, {900, 80}, {100, 850}, {1100, 830}}, FrameShape::Sane},
        {"a thin frame", {{0, 0}, {1000, 0}, {0, 10}, {1000, 80}}, FrameShape::Sane},
        // The top-right corner 4 and 2 degrees off the line through its neighbours.
        {"a corner of 176 degrees",
         {{0, 0}, {518, 482}, {0, 1000}, {1000, 1000}},
         FrameShape::Sane},
        {"a corner of 178 degrees",
         {{0, 0}, {508, 492}, {0, 1000}, {1000, 1000}},
         FrameShape::Degenerate},
        {"one corner clicked twice",
         {{100, 50}, {100, 50}, {100, 850}, {1100, 850}},
         FrameShape::Degenerate},
        {"two corners half a pixel apart",
         {{100, 50}, {1100, 50}, {100, 850}, {100.3, 850.4}},
         FrameShape::Degenerate},
        {"east side half as long",
         {{100, 50}, {1100, 50}, {100, 850}, {1100, 450}},
         FrameShape::Sane},
        {"top-right on the diagonal",
         {{100, 50}, {600, 450}, {100, 850}, {1100, 850}},
         FrameShape::Degenerate},
        {"all in one line", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, FrameShape::Degenerate},
        {"top corners swapped (sides cross)",
         {{1100, 50}, {100, 50}, {100, 850}, {1100, 850}},
         FrameShape::NotConvex},
        {"bottom-right pushed inside",
         {{100, 50}, {1100, 50}, {100, 850}, {500, 400}},
         FrameShape::NotConvex},
        {"left and right swapped",
         {{1100, 50}, {100, 50}, {1100, 850}, {100, 850}},
         FrameShape::Mirrored},
        {"top and bottom swapped",
         {{100, 850}, {1100, 850}, {100, 50}, {1100, 50}},
         FrameShape::Mirrored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frameShape(c.frame), c.shape);
    }
}

TEST(FrameShape, ProportionIsHeightOverWidthWhateverTheRotation) {
    EXPECT_DOUBLE_EQ(frameProportion(kUpright), 0.8);
    // The sides are found by corner name, so 90 degrees still gives 0.8. Taking height and width
    // from the extent on the image would give 1000 / 800 = 1.25 there.
    for (const double degrees : {0.7, -30.0, 90.0, 180.0}) {
        EXPECT_NEAR(frameProportion(rotated(kUpright, degrees)), 0.8, 1e-12) << degrees;
    }
    // West 800, east 780, north 600.75, south 1000.2: 1580 / 1600.95.
    const FrameCorners trapezoid{{300, 50}, {900, 80}, {100, 850}, {1100, 830}};
    EXPECT_NEAR(frameProportion(trapezoid),
                (std::hypot(200, 800) + std::hypot(200, 750)) /
                    (std::hypot(600, 30) + std::hypot(1000, 20)),
                1e-12);

    // The paper frame of a 1:25,000 sheet: 370.0 / 452.0 = 0.8186. At 2 % it takes 0.8022 to
    // 0.8349.
    const double paper = 370.0 / 452.0;
    EXPECT_TRUE(proportionAgrees(paper, paper));
    EXPECT_TRUE(proportionAgrees(0.8023, paper));
    EXPECT_FALSE(proportionAgrees(0.8021, paper));
    EXPECT_TRUE(proportionAgrees(0.8348, paper));
    EXPECT_FALSE(proportionAgrees(0.8351, paper));
    // 0.83 is about 1.4 % above the paper proportion, so it passes at 2 % and fails at 1 %.
    EXPECT_TRUE(proportionAgrees(0.83, paper, 0.02));
    EXPECT_FALSE(proportionAgrees(0.83, paper, 0.01));
    // A reference of zero leaves nothing to compare with, and a NaN must count as disagreement,
    // not slip through a comparison.
    EXPECT_FALSE(proportionAgrees(paper, 0.0));
    EXPECT_FALSE(proportionAgrees(std::nan(""), paper));
}

// The strongly skewed sheet of the locate tests, where a distance taken against the wrong side
// length is off by many seconds.
constexpr FrameSides kSkewed{360.0, 380.0, 440.0, 460.0};

// LocateInput holds string views, so the number texts are kept in named strings that outlive the
// call; passing the result of plainNumber straight into it would leave views of destroyed
// temporaries.
std::pair<std::string, std::string> located(const FrameSides& s, SheetDistances d) {
    const std::string left = plainNumber(s.left), right = plainNumber(s.right);
    const std::string top = plainNumber(s.top), bottom = plainNumber(s.bottom);
    const std::string fromLeft = plainNumber(d.fromLeft);
    const std::string fromBottom = plainNumber(d.fromBottom);
    const LocateInput in{"36.0730", "137.3730", left, right, top,
                         bottom,    fromLeft,   "",   "",    fromBottom};
    const LocateResult result = locatePoint(in, Scale::Scale25000);
    const auto* at = std::get_if<Located>(&result);
    // This text matches no expected latitude, so a refused input shows up as a failed comparison
    // instead of a null dereference.
    if (!at) return {"no result", ""};
    return {at->latitude, at->longitude};
}

// For example, 100.3 seconds north of 36 07 30 is 36 09 10.3, packed as 36.0910, while 100.7 gives
// 10.7 seconds and rounds to 36.0911. An error of a few tenths of a second in the distances would
// therefore change the text.
TEST(SheetDistances, LocatePointPutsThemAtTheFractions) {
    // 300 seconds of latitude and 450 of longitude across the frame from 36 07 30 / 137 37 30.
    // Fractions 0.3 second short of or past a whole second: the packed text tells which.
    const struct {
        double southSeconds, westSeconds;
        std::string_view latitude, longitude;
    } cases[] = {
        {0, 0, "36.0730", "137.3730"},         {300, 450, "36.1230", "137.4500"},
        {0, 450, "36.0730", "137.4500"},       {300, 0, "36.1230", "137.3730"},
        {100.3, 200.3, "36.0910", "137.4050"}, {100.7, 200.7, "36.0911", "137.4051"},
        {299.7, 0.3, "36.1230", "137.3730"},   {0.4, 449.6, "36.0730", "137.4500"},
        {150.0, 225.0, "36.1000", "137.4115"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.southSeconds << " s, " << c.westSeconds << " s");
        // The table lists the southern offset first, but u is the fraction across, so the western
        // seconds come first here, over 450, and the southern ones second, over 300.
        const FrameFraction at{c.westSeconds / 450.0, c.southSeconds / 300.0};
        const auto [latitude, longitude] = located(kSkewed, sheetDistances(kSkewed, at));
        EXPECT_EQ(latitude, c.latitude);
        EXPECT_EQ(longitude, c.longitude);
    }
}

TEST(SheetDistances, MeasuredDistancesGoBackToTheirFractions) {
    const FrameSides sides[] = {kSkewed, {369.9, 370.1, 451.8, 452.2}, {370, 370, 452, 452}};
    for (const FrameSides& s : sides) {
        // Eighths are exact in binary, so the loop takes 13 values each way including 1.25, and
        // the tight 1e-14 tolerance measures only the two conversions.
        for (double u = -0.25; u <= 1.25; u += 0.125) {
            for (double v = -0.25; v <= 1.25; v += 0.125) {
                SCOPED_TRACE(testing::Message() << "left " << s.left << ", u " << u << ", v " << v);
                const SheetDistances d = sheetDistances(s, {u, v});
                const std::optional<FrameFraction> back = fractionOfDistances(s, d);
                ASSERT_TRUE(back);
                EXPECT_NEAR(back->u, u, 1e-14);
                EXPECT_NEAR(back->v, v, 1e-14);
            }
        }
    }
    // A rectangular frame measures plain fractions of its sides.
    const SheetDistances d = sheetDistances({370, 370, 452, 452}, {0.25, 0.5});
    // A quarter of 452 is 113 and half of 370 is 185; with opposite sides equal, the place along
    // one direction does not affect the distance in the other.
    EXPECT_DOUBLE_EQ(d.fromLeft, 113.0);
    EXPECT_DOUBLE_EQ(d.fromBottom, 185.0);
    // Where locatePoint cannot compute, neither can this.
    EXPECT_FALSE(fractionOfDistances({370, 370, 452, 0}, {10, 10}));
    // Each of these three sheets has one side of zero length, and the answer must be empty even
    // though the other three sides are usable.
    EXPECT_FALSE(fractionOfDistances({370, 0, 452, 452}, {452, 10}));
    EXPECT_FALSE(fractionOfDistances({370, 370, 0, 452}, {10, 370}));
}

}  // namespace
}  // namespace ridgemap::core
