#pragma once
// The frame of a scanned sheet: its four corners as clicked on the image, the map between places
// on the image and places in the frame, and the ruler distances a place in the frame stands for,
// so that a click on the scan computes exactly what measuring the paper would.
#include <array>
#include <optional>

namespace ridgemap::core {

// A place on the image in pixels, x to the right and y downwards, with fractions of a pixel.
// Pixel (i, j) covers i..i+1 and j..j+1, so its centre is (i + 0.5, j + 0.5).
struct ImagePoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const ImagePoint&, const ImagePoint&) = default;
};

// The frame's corners on the image, named after the sheet, not the image: a scan rotated on the
// glass or a photo taken at a slant puts them anywhere.
struct FrameCorners {
    ImagePoint topLeft;
    ImagePoint topRight;
    ImagePoint bottomLeft;
    ImagePoint bottomRight;
    friend bool operator==(const FrameCorners&, const FrameCorners&) = default;
};

// A place in the frame: u across from the west side (0) to the east side (1), v up from the
// south side (0) to the north side (1). Places outside the frame run past 0 and 1.
struct FrameFraction {
    double u = 0.0;
    double v = 0.0;
};

// The bilinear map: each side is a straight line between its corners, and a place at u, v lies
// at u of the way along the line between the points at v on the west and east sides.
[[nodiscard]] ImagePoint framePixel(const FrameCorners& frame, FrameFraction at);

// The inverse of framePixel: where in the frame a pixel lies. nullopt where no place maps onto
// it (far outside a frame whose sides converge) or the frame has no inside.
[[nodiscard]] std::optional<FrameFraction> frameFraction(const FrameCorners& frame, ImagePoint at);

// Four corners clicked in any order, named by where they lie: taken round their centre in the
// order the image shows them, the one that lies most towards the image's upper left is 左上, and
// the others follow clockwise. A sheet turned on the glass by up to 45 degrees is still named
// after its own sides; three corners in a row or two on one spot are named all the same, and
// frameShape tells what is wrong with them.
[[nodiscard]] FrameCorners cornersByPosition(const std::array<ImagePoint, 4>& clicked);

enum class FrameShape {
    Sane,
    Degenerate,  // two corners on one spot, or three nearly in one line
    NotConvex,   // the sides cross or one corner lies inside the others' triangle
    Mirrored,    // convex but left and right swapped: the corners were given out of order
};
[[nodiscard]] FrameShape frameShape(const FrameCorners& frame);

// The clicked frame's height over its width: the mean of the west and east side lengths over
// the mean of the south and north ones, in pixels.
[[nodiscard]] double frameProportion(const FrameCorners& frame);

// Whether a clicked frame's proportion is within tolerance (a fraction: 0.02 is 2 %) of the
// one the paper frame should have.
inline constexpr double kProportionTolerance = 0.02;
[[nodiscard]] bool proportionAgrees(double clicked, double expected,
                                    double tolerance = kProportionTolerance);

// The frame's side lengths on paper as the compute command reads them (Text1(2) to Text1(5)).
struct FrameSides {
    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};

// Distances on paper from the west and from the south side (Text1(13), Text1(16)).
struct SheetDistances {
    double fromLeft = 0.0;
    double fromBottom = 0.0;
};

// The distances that locatePoint turns back into exactly these fractions: it takes the height
// at the target from the west distance and the width from the south one, so the width comes
// first (it depends on v alone), then the west distance, the height and the south distance.
[[nodiscard]] SheetDistances sheetDistances(const FrameSides& sides, FrameFraction at);

// The fractions locatePoint puts measured distances at; nullopt where it cannot compute.
[[nodiscard]] std::optional<FrameFraction> fractionOfDistances(const FrameSides& sides,
                                                               SheetDistances at);

}  // namespace ridgemap::core
