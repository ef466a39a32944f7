#pragma once
// A sheet "photographed" for the scan tests: its frame turned by 0.7 degrees and drawn slightly
// trapezoidal, with red marks at places measured on paper, so that a click on a mark can be
// held against the position the typed ruler distances give.
#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>

#include "core/angle.hpp"
#include "core/frame.hpp"
#include "core/numtext.hpp"
#include "core/sheet.hpp"
#include "scan_files.hpp"

namespace ridgemap::test {

inline constexpr const char* kSheetSouth = "35.4500";
inline constexpr const char* kSheetWest = "136.3730";
inline constexpr core::FrameSides kSheetSides{369.9, 370.1, 451.8, 452.2};

struct Mm {
    double x, y;  // millimetres on paper, x east and y north from the south-west corner
};

// The paper frame with exactly these sides: the north side 0.2 mm in at each end.
struct Paper {
    Mm sw{0.0, 0.0};
    Mm se{kSheetSides.bottom, 0.0};
    Mm nw{0.2, std::sqrt(kSheetSides.left* kSheetSides.left - 0.04)};
    Mm ne{kSheetSides.bottom - 0.2, std::sqrt(kSheetSides.right* kSheetSides.right - 0.04)};

    // Where the ruler distances are on paper, as locatePoint reads them.
    [[nodiscard]] Mm at(core::SheetDistances d) const {
        const std::optional<core::FrameFraction> f = core::fractionOfDistances(kSheetSides, d);
        const double u = f->u, v = f->v;
        return {(1 - u) * (1 - v) * sw.x + u * (1 - v) * se.x + (1 - u) * v * nw.x + u * v * ne.x,
                (1 - u) * (1 - v) * sw.y + u * (1 - v) * se.y + (1 - u) * v * nw.y + u * v * ne.y};
    }
};

// The camera: 100 dots to the inch, turned 0.7 degrees, and a perspective that makes the
// south side 0.3 % shorter than the north one, as a photo taken from a little above the top.
struct Camera {
    double scale = 100.0 / 25.4;
    double angle = 0.7 * std::numbers::pi / 180.0;
    double margin = 80.0;
    double tilt = 0.003 / 1500.0;  // per pixel down the image

    [[nodiscard]] core::ImagePoint pixel(Mm p) const {
        // Upright pixels first, y down, then turned about the middle of the frame.
        const double x = p.x * scale;
        const double y = (375.0 - p.y) * scale;
        const double cx = 226.0 * scale, cy = 185.0 * scale;
        const double rx = cx + (x - cx) * std::cos(angle) - (y - cy) * std::sin(angle);
        const double ry = cy + (x - cx) * std::sin(angle) + (y - cy) * std::cos(angle);
        const double w = 1.0 + tilt * ry;
        return {margin + (rx - cx) / w + cx, margin + ry / w};
    }
};

struct Mark {
    const char* fromLeft;
    const char* fromBottom;
};

// Places typed as a user reads the ruler, all over the frame and near its corners.
inline constexpr Mark kMarks[] = {
    {"12.5", "20.0"},   {"200.0", "150.0"}, {"440.0", "360.0"}, {"226.1", "185.3"},
    {"5.0", "365.0"},   {"447.5", "3.5"},   {"100.0", "300.0"}, {"350.0", "80.0"},
    {"300.7", "250.2"}, {"451.0", "368.0"},
};

// The compute command on the typed distances, with the sheet's sides.
inline core::Located ruler(const std::string& fromLeft, const std::string& fromBottom) {
    const std::string left = core::plainNumber(kSheetSides.left);
    const std::string right = core::plainNumber(kSheetSides.right);
    const std::string top = core::plainNumber(kSheetSides.top);
    const std::string bottom = core::plainNumber(kSheetSides.bottom);
    const core::LocateInput in{kSheetSouth, kSheetWest, left, right, top,
                               bottom,      fromLeft,   "",   "",    fromBottom};
    const core::LocateResult r = core::locatePoint(in, core::Scale::Scale25000);
    if (const auto* at = std::get_if<core::Located>(&r)) return *at;
    return {"no result", "no result"};
}

inline double seconds(const std::string& packed) {
    return core::DRR(core::val(packed));
}

// The photo: white paper, the frame's sides in black, each mark a red dot.
inline bool photograph(const Paper& paper, const Camera& camera, const QString& file) {
    QImage image(1960, 1640, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const auto px = [&](Mm m) {
        const core::ImagePoint q = camera.pixel(m);
        return QPointF(q.x, q.y);
    };
    p.setPen(QPen(Qt::black, 2.0));
    p.drawLine(px(paper.nw), px(paper.ne));
    p.drawLine(px(paper.ne), px(paper.se));
    p.drawLine(px(paper.se), px(paper.sw));
    p.drawLine(px(paper.sw), px(paper.nw));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    for (const Mark& m : kMarks) {
        p.drawEllipse(px(paper.at({core::val(m.fromLeft), core::val(m.fromBottom)})), 3.0, 3.0);
    }
    p.end();
    return writeImage(image, file, "png");
}

// Where a mark is on the loaded scan: the centre of its red pixels, each weighted by how red
// it is, near where it was drawn.
inline QPointF markOnScan(const QImage& image, core::ImagePoint near) {
    double sx = 0, sy = 0, sw = 0;
    for (int y = static_cast<int>(near.y) - 8; y <= static_cast<int>(near.y) + 8; ++y) {
        for (int x = static_cast<int>(near.x) - 8; x <= static_cast<int>(near.x) + 8; ++x) {
            const QRgb c = image.pixel(x, y);
            const double w = qRed(c) > 128 ? 255.0 - qGreen(c) : 0.0;
            sx += w * (x + 0.5);
            sy += w * (y + 0.5);
            sw += w;
        }
    }
    return {sx / sw, sy / sw};
}

}  // namespace ridgemap::test
