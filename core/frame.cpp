#include "core/frame.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace ridgemap::core {

namespace {

struct Vec {
    double x, y;
};

Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator*(double s, Vec a) {
    return {s * a.x, s * a.y};
}
double cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
double length(Vec a) {
    return std::hypot(a.x, a.y);
}
Vec vec(ImagePoint p) {
    return {p.x, p.y};
}

// The frame as P(u, v) = origin + u*e + v*f + u*v*g, origin at the south-west corner, for
// solving; points are made from the corners' weights, which gives each corner back exactly.
struct Bilinear {
    Vec sw, se, nw, ne;
    Vec origin, e, f, g;

    explicit Bilinear(const FrameCorners& c)
        : sw(vec(c.bottomLeft)),
          se(vec(c.bottomRight)),
          nw(vec(c.topLeft)),
          ne(vec(c.topRight)),
          origin(sw),
          e(se - sw),
          f(nw - sw),
          g(sw - se - nw + ne) {}

    [[nodiscard]] Vec at(double u, double v) const {
        return ((1.0 - u) * (1.0 - v)) * sw + (u * (1.0 - v)) * se + ((1.0 - u) * v) * nw +
               (u * v) * ne;
    }
};

// How far a place lies outside the frame, in fractions; 0 inside.
double outside(FrameFraction p) {
    return std::max({0.0, -p.u, p.u - 1.0}) + std::max({0.0, -p.v, p.v - 1.0});
}

// A smaller sine at a corner is a frame folded flat: 0.05 is about 3 degrees.
constexpr double kMinCornerSine = 0.05;
// Corners closer than this are one click, not two.
constexpr double kMinSidePixels = 1.0;

}  // namespace

ImagePoint framePixel(const FrameCorners& frame, FrameFraction at) {
    const Vec p = Bilinear(frame).at(at.u, at.v);
    return {p.x, p.y};
}

// Closed form rather than Newton from a guess: crossing h = u*(e + v*g) + v*f with e + v*g
// removes u and leaves a quadratic in v, which needs no starting point, cannot wander off or
// stall near a strongly trapezoidal frame, and shows at once whether there is no answer. Its
// roots are taken in the form that avoids cancellation, and two Newton steps from the root then
// clear the rounding the quadratic leaves, so a round trip is good to a few ulps.
std::optional<FrameFraction> frameFraction(const FrameCorners& frame, ImagePoint at) {
    const Bilinear b(frame);
    const Vec h = vec(at) - b.origin;
    const double qa = cross(b.f, b.g);
    const double qb = cross(b.f, b.e) - cross(h, b.g);
    const double qc = -cross(h, b.e);

    std::array<double, 2> roots{};
    std::size_t count = 0;
    if (qa == 0.0) {
        if (qb == 0.0) return std::nullopt;
        roots[count++] = -qc / qb;
    } else {
        double disc = qb * qb - 4.0 * qa * qc;
        // A point on the fold of the map gives a discriminant that rounding can push below 0.
        if (disc < 0.0 && disc > -1e-12 * qb * qb) disc = 0.0;
        if (disc < 0.0) return std::nullopt;
        const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
        if (q != 0.0) {
            roots[count++] = qc / q;
            roots[count++] = q / qa;
        } else {
            roots[count++] = 0.0;  // qb and qc are both 0
        }
    }

    std::optional<FrameFraction> best;
    for (std::size_t i = 0; i < count; ++i) {
        const double v = roots[i];
        const Vec across = b.e + v * b.g;
        const double n = dot(across, across);
        if (!std::isfinite(v) || n == 0.0) continue;
        const FrameFraction p{dot(h - v * b.f, across) / n, v};
        if (!best || outside(p) < outside(*best)) best = p;
    }
    if (!best) return std::nullopt;

    FrameFraction p = *best;
    for (int step = 0; step < 2; ++step) {
        const Vec r = b.at(p.u, p.v) - vec(at);
        const Vec du = b.e + p.v * b.g;
        const Vec dv = b.f + p.u * b.g;
        const double det = cross(du, dv);
        if (det == 0.0) break;
        p.u -= cross(r, dv) / det;
        p.v -= cross(du, r) / det;
    }
    if (!std::isfinite(p.u) || !std::isfinite(p.v)) return std::nullopt;
    return p;
}

FrameCorners cornersByPosition(const std::array<ImagePoint, 4>& clicked) {
    Vec centre{0.0, 0.0};
    for (const ImagePoint& p : clicked) centre = centre + 0.25 * vec(p);
    // On a y-down image the angle grows clockwise; the upper left lies at -135 degrees.
    std::array<std::pair<double, ImagePoint>, 4> around{};
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec d = vec(clicked[i]) - centre;
        around[i] = {std::atan2(d.y, d.x), clicked[i]};
    }
    std::stable_sort(around.begin(), around.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    constexpr double kUpperLeft = -0.75 * std::numbers::pi;
    auto awayFromUpperLeft = [](double angle) {
        const double d = std::remainder(angle - kUpperLeft, 2.0 * std::numbers::pi);
        return std::abs(d);
    };
    std::size_t first = 0;
    for (std::size_t i = 1; i < 4; ++i) {
        if (awayFromUpperLeft(around[i].first) < awayFromUpperLeft(around[first].first)) first = i;
    }
    auto at = [&](std::size_t k) { return around[(first + k) % 4].second; };
    return {at(0), at(1), at(3), at(2)};
}

FrameShape frameShape(const FrameCorners& frame) {
    // Around the frame the way the image shows an upright sheet: clockwise on a y-down image.
    const std::array<Vec, 4> ring = {vec(frame.topLeft), vec(frame.topRight),
                                     vec(frame.bottomRight), vec(frame.bottomLeft)};
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = i + 1; j < 4; ++j) {
            if (length(ring[i] - ring[j]) < kMinSidePixels) return FrameShape::Degenerate;
        }
    }
    int positive = 0;
    int negative = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec in = ring[i] - ring[(i + 3) % 4];
        const Vec out = ring[(i + 1) % 4] - ring[i];
        const double sine = cross(in, out) / (length(in) * length(out));
        if (std::abs(sine) < kMinCornerSine) return FrameShape::Degenerate;
        (sine > 0.0 ? positive : negative) += 1;
    }
    // Four turns of one sign make a convex ring: a ring that winds twice needs five corners.
    if (positive != 4 && negative != 4) return FrameShape::NotConvex;
    return positive == 4 ? FrameShape::Sane : FrameShape::Mirrored;
}

double frameProportion(const FrameCorners& frame) {
    const double west = length(vec(frame.topLeft) - vec(frame.bottomLeft));
    const double east = length(vec(frame.topRight) - vec(frame.bottomRight));
    const double north = length(vec(frame.topRight) - vec(frame.topLeft));
    const double south = length(vec(frame.bottomRight) - vec(frame.bottomLeft));
    return (west + east) / (north + south);
}

bool proportionAgrees(double clicked, double expected, double tolerance) {
    if (!std::isfinite(clicked) || !std::isfinite(expected) || expected <= 0.0) return false;
    return std::abs(clicked - expected) <= tolerance * expected;
}

SheetDistances sheetDistances(const FrameSides& s, FrameFraction at) {
    const double width = s.bottom - at.v * (s.bottom - s.top);
    const double fromLeft = at.u * width;
    const double height = s.left - fromLeft * (s.left - s.right) / s.bottom;
    return {fromLeft, at.v * height};
}

std::optional<FrameFraction> fractionOfDistances(const FrameSides& s, SheetDistances at) {
    if (s.bottom == 0.0) return std::nullopt;
    const double height = s.left - at.fromLeft * (s.left - s.right) / s.bottom;
    if (height == 0.0 || !std::isfinite(height)) return std::nullopt;
    const double width = s.bottom - at.fromBottom * (s.bottom - s.top) / height;
    if (width == 0.0 || !std::isfinite(width)) return std::nullopt;
    return FrameFraction{at.fromLeft / width, at.fromBottom / height};
}

}  // namespace ridgemap::core
