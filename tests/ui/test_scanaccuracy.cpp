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
#include "scan_sheet.hpp"
#include "ui/scanloader.hpp"
#include "ui/scanview.hpp"

namespace ridgemap::test {
namespace {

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

    QString photograph() {
        const QString file = dir.filePath(QStringLiteral("photo.png"));
        EXPECT_TRUE(test::photograph(paper, camera, file));
        return file;
    }
    QPointF markOnScan(core::ImagePoint near) const {
        return test::markOnScan(view.scan()->levels.front().image, near);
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
    EXPECT_TRUE(core::proportionAgrees(
        core::frameProportion(*frame),
        (kSheetSides.left + kSheetSides.right) / (kSheetSides.top + kSheetSides.bottom)));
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
        const core::SheetDistances d = core::sheetDistances(kSheetSides, *f);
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
