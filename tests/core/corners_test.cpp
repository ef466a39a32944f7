// Corners clicked in any order, named by where they lie on the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/frame.hpp"

namespace ridgemap::core {
namespace {

ImagePoint turned(ImagePoint p, double degrees, ImagePoint about) {
    const double a = degrees * std::numbers::pi / 180.0;
    const double dx = p.x - about.x;
    const double dy = p.y - about.y;
    return {about.x + dx * std::cos(a) - dy * std::sin(a),
            about.y + dx * std::sin(a) + dy * std::cos(a)};
}

FrameCorners turned(const FrameCorners& f, double degrees) {
    const ImagePoint about{(f.topLeft.x + f.bottomRight.x) / 2,
                           (f.topLeft.y + f.bottomRight.y) / 2};
    return {turned(f.topLeft, degrees, about), turned(f.topRight, degrees, about),
            turned(f.bottomLeft, degrees, about), turned(f.bottomRight, degrees, about)};
}

struct Case {
    const char* what;
    FrameCorners frame;
};

const FrameCorners kUpright{{100, 50}, {1100, 50}, {100, 850}, {1100, 850}};

const Case kFrames[] = {
    {"upright", kUpright},
    {"turned 10 degrees clockwise", turned(kUpright, 10)},
    {"turned 40 degrees anticlockwise", turned(kUpright, -40)},
    {"a long strip", {{0, 0}, {5000, 0}, {0, 400}, {5000, 400}}},
    {"a tall strip", {{0, 0}, {400, 0}, {0, 5000}, {400, 5000}}},
    // A photo taken at a slant: the top side shorter than the bottom one.
    {"a trapezoid", {{300, 100}, {900, 120}, {80, 900}, {1150, 880}}},
};

// Every order of clicking gives the frame, sane, with its corners where they were.
TEST(CornersByPosition, AnyOrderOfClicksNamesTheCornersAlike) {
    for (const Case& c : kFrames) {
        SCOPED_TRACE(c.what);
        std::array<int, 4> order{0, 1, 2, 3};
        const std::array<ImagePoint, 4> named{c.frame.topLeft, c.frame.topRight, c.frame.bottomLeft,
                                              c.frame.bottomRight};
        int orders = 0;
        do {
            const FrameCorners got = cornersByPosition(
                {named[order[0]], named[order[1]], named[order[2]], named[order[3]]});
            EXPECT_EQ(got, c.frame) << order[0] << order[1] << order[2] << order[3];
            ++orders;
        } while (std::next_permutation(order.begin(), order.end()));
        EXPECT_EQ(orders, 24);
        EXPECT_EQ(frameShape(c.frame), FrameShape::Sane);
    }
}

// Corners that make no frame keep no particular names, but frameShape still sees why.
TEST(CornersByPosition, CornersThatMakeNoFrameAreToldByTheShape) {
    const ImagePoint a{100, 100}, b{500, 100}, c{100, 400}, d{500, 400};
    EXPECT_EQ(frameShape(cornersByPosition({a, a, c, d})), FrameShape::Degenerate);
    EXPECT_EQ(frameShape(cornersByPosition({a, {300, 100}, b, d})), FrameShape::Degenerate);
    // One corner inside the triangle of the other three.
    EXPECT_EQ(frameShape(cornersByPosition({a, b, {300, 200}, d})), FrameShape::NotConvex);
}

}  // namespace
}  // namespace ridgemap::core
