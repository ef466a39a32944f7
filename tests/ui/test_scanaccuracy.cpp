// A click on a scan computes what the ruler does. A sheet is "photographed": its frame turned
// by 0.7 degrees and drawn slightly trapezoidal, with marks at places measured on paper. The
// corners and the marks are clicked in the real view; each click goes through the frame map,
// the distances and locatePoint, and must land on the packed position the typed ruler
// distances give, within a second of arc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/angle.hpp"
#include "core/frame.hpp"
#include "core/numtext.hpp"
#include "core/sheet.hpp"
#include "scan_files.hpp"
#include "ui/scanloader.hpp"
#include "ui/scanview.hpp"

namespace ridgemap::test {
namespace {

constexpr const char* kSouth = "35.4500";
constexpr const char* kWest = "136.3730";
constexpr core::FrameSides kSides{369.9, 370.1, 451.8, 452.2};

struct Mm {
    double x, y;  // millimetres on paper, x east and y north from the south-west corner
};

// The paper frame with exactly these sides: the north side 0.2 mm in at each end.
struct Paper {
    Mm sw{0.0, 0.0};
    Mm se{kSides.bottom, 0.0};
    Mm nw{0.2, std::sqrt(kSides.left* kSides.left - 0.04)};
    Mm ne{kSides.bottom - 0.2, std::sqrt(kSides.right* kSides.right - 0.04)};

    // Where the ruler distances are on paper, as locatePoint reads them.
    [[nodiscard]] Mm at(core::SheetDistances d) const {
        const std::optional<core::FrameFraction> f = core::fractionOfDistances(kSides, d);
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
constexpr Mark kMarks[] = {
    {"12.5", "20.0"},   {"200.0", "150.0"}, {"440.0", "360.0"}, {"226.1", "185.3"},
    {"5.0", "365.0"},   {"447.5", "3.5"},   {"100.0", "300.0"}, {"350.0", "80.0"},
    {"300.7", "250.2"}, {"451.0", "368.0"},
};

core::Located ruler(const std::string& fromLeft, const std::string& fromBottom) {
    const std::string left = core::plainNumber(kSides.left);
    const std::string right = core::plainNumber(kSides.right);
    const std::string top = core::plainNumber(kSides.top);
    const std::string bottom = core::plainNumber(kSides.bottom);
    const core::LocateInput in{kSouth, kWest,    left, right, top,
                               bottom, fromLeft, "",   "",    fromBottom};
    const core::LocateResult r = core::locatePoint(in, core::Scale::Scale25000);
    if (const auto* at = std::get_if<core::Located>(&r)) return *at;
    return {"no result", "no result"};
}

double seconds(const std::string& packed) {
    return core::DRR(core::val(packed));
}

class ScanAccuracy : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.resize(640, 480);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QObject::connect(&view, &ui::ScanView::picked, [this](QPointF p) { picks.push_back(p); });
    }

    // The photo: white paper, the frame's sides in black, each mark a red dot.
    QString photograph() {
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
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        EXPECT_TRUE(writeImage(image, file, "png"));
        return file;
    }

    // Where a mark is on the loaded scan: the centre of its red pixels, each weighted by how
    // red it is, near where it was drawn.
    QPointF markOnScan(core::ImagePoint near) const {
        const QImage& image = view.scan()->levels.front().image;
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

    // A click at 4x on the screen pixel nearest to a place, as a careful user makes it.
    void clickAt(QPointF scanPoint) {
        view.setZoom(4.0);
        view.centreOn(scanPoint);
        const QPointF at = view.viewportAt(scanPoint);
        QTest::mouseClick(
            view.viewport(), Qt::LeftButton, {},
            QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))));
    }

    QTemporaryDir dir;
    Paper paper;
    Camera camera;
    ui::ScanView view;
    std::vector<QPointF> picks;
};

TEST_F(ScanAccuracy, AClickedMarkGivesTheRulersPositionWithinASecond) {
    const ui::ScanLoadResult loaded = ui::loadScan(photograph());
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const ui::ScanImage>>(loaded));
    view.setScan(std::get<std::shared_ptr<const ui::ScanImage>>(loaded));

    // The photo is what was asked for: turned and trapezoidal.
    const core::ImagePoint nw = camera.pixel(paper.nw), ne = camera.pixel(paper.ne);
    const core::ImagePoint sw = camera.pixel(paper.sw), se = camera.pixel(paper.se);
    EXPECT_NEAR(std::atan2(ne.y - nw.y, ne.x - nw.x) * 180 / std::numbers::pi, 0.7, 0.05);
    const double north = std::hypot(ne.x - nw.x, ne.y - nw.y);
    const double south = std::hypot(se.x - sw.x, se.y - sw.y);
    // 0.3 % of tilt, less the 0.4 mm the paper's south side is longer than its north one.
    EXPECT_NEAR(south / north, 0.9980, 0.0001);

    view.startCornerMode();
    for (const core::ImagePoint c : {nw, ne, sw, se}) clickAt(QPointF(c.x, c.y));
    const std::optional<core::FrameCorners> frame = view.corners();
    ASSERT_TRUE(frame);
    EXPECT_EQ(core::frameShape(*frame), core::FrameShape::Sane);
    EXPECT_TRUE(
        core::proportionAgrees(core::frameProportion(*frame),
                               (kSides.left + kSides.right) / (kSides.top + kSides.bottom)));
    EXPECT_TRUE(picks.empty());

    for (const Mark& m : kMarks) {
        SCOPED_TRACE(testing::Message() << m.fromLeft << " / " << m.fromBottom);
        const core::SheetDistances typed{core::val(m.fromLeft), core::val(m.fromBottom)};
        picks.clear();
        clickAt(markOnScan(camera.pixel(paper.at(typed))));
        ASSERT_EQ(picks.size(), 1u);

        const std::optional<core::FrameFraction> f =
            core::frameFraction(*frame, {picks[0].x(), picks[0].y()});
        ASSERT_TRUE(f);
        const core::SheetDistances d = core::sheetDistances(kSides, *f);
        // The frame's sides are straight lines, but a tilted photo squeezes the far half more
        // than the near one, which the map between the corners does not follow: 0.3 % of tilt
        // leaves 0.3 mm in the middle. Half a millimetre is 12.5 m, under half a second.
        EXPECT_NEAR(d.fromLeft, typed.fromLeft, 0.5);
        EXPECT_NEAR(d.fromBottom, typed.fromBottom, 0.5);

        const core::Located clicked =
            ruler(core::plainNumber(d.fromLeft), core::plainNumber(d.fromBottom));
        const core::Located measured = ruler(m.fromLeft, m.fromBottom);
        EXPECT_LE(std::abs(seconds(clicked.latitude) - seconds(measured.latitude)), 1.0)
            << clicked.latitude << " against " << measured.latitude;
        EXPECT_LE(std::abs(seconds(clicked.longitude) - seconds(measured.longitude)), 1.0)
            << clicked.longitude << " against " << measured.longitude;
    }
}

}  // namespace
}  // namespace ridgemap::test
