// The scan view and window on the offscreen platform: what is drawn where, what a click or a
// key gives, the corner mode and the frame's checks.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "scan_files.hpp"
#include "session/messages.hpp"
#include "ui/scanloader.hpp"
#include "ui/scanview.hpp"
#include "ui/scanwindow.hpp"

namespace ridgemap::test {
namespace {

// Both coordinates are odd, so the pixel is the last one of its 2 x 2 block, which starts at (36,
// 22). Rounding down to the block is thereby told apart from hitting the pixel itself.
constexpr QPoint kRed{37, 23};
constexpr QPoint kBlue{150, 100};

// A white 200 x 150 scan with one red and one blue pixel.
QImage markedScan() {
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(kRed, qRgb(255, 0, 0));
    image.setPixel(kBlue, qRgb(0, 0, 255));
    return image;
}

// A channel may fall a little short of 255, so the test allows for slight blending but not for a
// drawn line.
bool white(QRgb c) {
    return qRed(c) > 230 && qGreen(c) > 230 && qBlue(c) > 230;
}

// Shows a real view with the marked scan in a viewport of exactly 420 x 320 and records what it
// emits. The zooms, scroll ranges and click positions in the tests are worked out from that size.
class ScanViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("marked.png"));
        ASSERT_TRUE(writeImage(markedScan(), file, "png"));
        const ui::ScanLoadResult result = ui::loadScan(file);
        // Settled first, since std::get throws when the variant holds a failure.
        ASSERT_TRUE(std::holds_alternative<std::shared_ptr<const ui::ScanImage>>(result));
        scan = std::get<std::shared_ptr<const ui::ScanImage>>(result);
        // Scroll bars always there keep the viewport one size at every zoom.
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Sets the outer size by the difference, so the scroll bars and the frame cancel out and
        // the viewport itself becomes 420 x 320, whatever the style's widths are.
        view.resize(view.size() + QSize(420, 320) - view.viewport()->size());
        QCoreApplication::processEvents();
        // Set after the resize, because a new scan is fitted to the viewport as it is then: the
        // smaller of 420 / 200 = 2.1 and 320 / 150 = 2.13.
        view.setScan(scan);
        view.activateWindow();
        view.setFocus();
        // Key events depend on the focus, which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ASSERT_EQ(view.viewport()->size(), QSize(420, 320));
        // Connected after the scan is set, so the lists start empty and hold what the test itself
        // causes.
        QObject::connect(&view, &ui::ScanView::picked, [this](QPointF p) { picks.push_back(p); });
        QObject::connect(&view, &ui::ScanView::cornersChanged,
                         [this](const core::FrameCorners& c) { frames.push_back(c); });
        QObject::connect(&view, &ui::ScanView::promptChanged,
                         [this](const QString& p) { prompts.push_back(p); });
    }

    // Renders the viewport anew at every call, so take it again after changing anything.
    QImage screen() { return view.viewport()->grab().toImage(); }
    QWidget* viewport() { return view.viewport(); }
    // The screen pixels a scan pixel is drawn on, found on the screen.
    QRect drawnAt(QRgb colour) {
        const QImage s = screen();
        QRect found;
        for (int y = 0; y < s.height(); ++y) {
            for (int x = 0; x < s.width(); ++x) {
                const QRgb c = s.pixel(x, y);
                if (std::abs(qRed(c) - qRed(colour)) + std::abs(qGreen(c) - qGreen(colour)) +
                        std::abs(qBlue(c) - qBlue(colour)) <
                    30) {
                    // Uniting with a null rectangle gives the other one, so the first match needs
                    // no special case.
                    found |= QRect(x, y, 1, 1);
                }
            }
        }
        return found;
    }
    void click(QPoint at) { QTest::mouseClick(viewport(), Qt::LeftButton, {}, at); }
    // Sends one event with both button states spelled out: the button that caused it, and those
    // held after it. A move therefore has no button but the left one held, and a release has
    // nothing held.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), viewport()->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
        // sendEvent delivers before it returns, so the event can live on the stack.
        QApplication::sendEvent(viewport(), &e);
    }
    // Moves by way of the midpoint, so the view sees a drag in steps and not one jump. With equal
    // ends the moves cover no distance and the whole counts as a click.
    void drag(QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        const QPoint mid = (from + to) / 2;
        mouse(QEvent::MouseMove, mid, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // Keys go to the view and mouse events to its viewport, the widget that receives them in a
    // scroll area.
    void key(int k, Qt::KeyboardModifiers m = {}) {
        QTest::keyClick(&view, static_cast<Qt::Key>(k), m);
    }
    QPoint onScreen(QPointF scanPoint) const { return view.viewportAt(scanPoint).toPoint(); }

    QTemporaryDir dir;
    std::shared_ptr<const ui::ScanImage> scan;
    ui::ScanView view;
    std::vector<QPointF> picks;
    std::vector<core::FrameCorners> frames;
    std::vector<QString> prompts;
};

// Finds the red pixel on the rendered screen and clicks there, so drawing and picking are checked
// against each other and not against one shared formula.
TEST_F(ScanViewTest, AClickGivesTheScanPixelDrawnUnderIt) {
    // Fitted, 200 x 150 takes 2.1 screen pixels a scan pixel; 0.5 draws the half level, where
    // the red pixel is a pink one standing for a two by two block.
    EXPECT_DOUBLE_EQ(view.zoom(), 2.1);
    view.setMagnifierVisible(false);
    for (const double zoom : {2.1, 1.0, 4.0, 8.0, 0.5}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        view.setZoom(zoom);
        view.centreOn(QPointF(kRed) + QPointF(0.5, 0.5));
        // In the half level the block has one red and three white pixels, so green and blue are 3
        // * 255 / 4 = 191 while red stays 255.
        const QRect red = drawnAt(zoom < 1 ? qRgb(255, 191, 191) : qRgb(255, 0, 0));
        ASSERT_FALSE(red.isEmpty());
        // Scan pixels covered by one drawn pixel, a side. At 0.5 the drawn block should be 0.5 * 2
        // = 1 screen pixel wide.
        const int unit = zoom < 1 ? 2 : 1;
        EXPECT_NEAR(red.width(), zoom * unit, 1.0);
        // The outermost screen pixels of the block are where a rounding slip would pick the
        // neighbour.
        for (const QPoint at : {red.topLeft(), red.bottomRight(), red.center()}) {
            picks.clear();
            click(at);
            ASSERT_EQ(picks.size(), 1u);
            const QPointF p = picks.front();
            // Integer division rounds down to the block: with unit 2, 37 / 2 * 2 = 36, so x must
            // lie in [36, 38); with unit 1, in [37, 38).
            EXPECT_GE(p.x(), kRed.x() / unit * unit);
            EXPECT_LT(p.x(), kRed.x() / unit * unit + unit);
            EXPECT_GE(p.y(), kRed.y() / unit * unit);
            EXPECT_LT(p.y(), kRed.y() / unit * unit + unit);
        }
    }
    // At 4x each screen pixel is a quarter of a scan pixel: its centre is 1/8 in from its edges.
    view.setZoom(4.0);
    view.centreOn(QPointF(kRed));
    const QRect red = drawnAt(qRgb(255, 0, 0));
    ASSERT_EQ(red.size(), QSize(4, 4));
    // Goes up the other diagonal, so x rises while y falls and swapped axes would show. For i = 0
    // the click is at x = 37 + 0.5 / 4 = 37.125 and y = 23 + 3.5 / 4 = 23.875.
    for (int i = 0; i < 4; ++i) {
        picks.clear();
        click(red.topLeft() + QPoint(i, 3 - i));
        ASSERT_EQ(picks.size(), 1u);
        EXPECT_DOUBLE_EQ(picks[0].x(), 37.125 + 0.25 * i);
        EXPECT_DOUBLE_EQ(picks[0].y(), 23.875 - 0.25 * i);
    }
}

// The steps are held to fixed powers of the square root of two, so zooming in and out again comes
// back to the same values. The fitted zoom lies off that ladder.
TEST_F(ScanViewTest, KeysZoomFitAndPan) {
    const double fit = view.zoom();
    key(Qt::Key_1);
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    key(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view.zoom(), std::sqrt(2.0));
    // The equals key zooms in like plus, which on many keyboards is the same key with Shift.
    key(Qt::Key_Equal);
    EXPECT_DOUBLE_EQ(view.zoom(), 2.0);
    key(Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(view.zoom(), std::sqrt(2.0));
    key(Qt::Key_F);
    EXPECT_DOUBLE_EQ(view.zoom(), fit);
    // From a fitted zoom the steps go to the next powers of the square root of two.
    key(Qt::Key_Minus);
    // The fitted zoom is 2.1, so the next step down is 2.0 and the next one up, below, is 2.83.
    // Multiplying 2.1 by the step would give neither.
    EXPECT_DOUBLE_EQ(view.zoom(), 2.0);
    key(Qt::Key_F);
    key(Qt::Key_Plus);
    EXPECT_DOUBLE_EQ(view.zoom(), 2.0 * std::sqrt(2.0));

    // At 4x the scan is 800 x 600 on a 420 x 320 viewport: Ctrl and the arrows pan by an
    // eighth of it, the scroll bars go as far as the scan does.
    view.setZoom(4.0);
    QScrollBar* h = view.horizontalScrollBar();
    QScrollBar* v = view.verticalScrollBar();
    EXPECT_EQ(h->maximum(), 800 - 420);
    EXPECT_EQ(v->maximum(), 600 - 320);
    h->setValue(100);
    v->setValue(50);
    key(Qt::Key_Right, Qt::ControlModifier);
    // Integer eighths: 420 / 8 = 52 and 320 / 8 = 40, so the bars go to 152 and 90. The steps back
    // undo them exactly.
    EXPECT_EQ(h->value(), 100 + 420 / 8);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(v->value(), 50 + 320 / 8);
    key(Qt::Key_Left, Qt::ControlModifier);
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(h->value(), 100);
    EXPECT_EQ(v->value(), 50);
    view.setMagnifierVisible(false);
    // Panned, the scan moves on screen: the red pixel's place follows the scroll bars.
    const QRect before = drawnAt(qRgb(255, 0, 0));
    h->setValue(h->value() + 7);
    const QRect after = drawnAt(qRgb(255, 0, 0));
    // Scrolling right by 7 moves the drawing left by 7, one screen pixel for each unit of the
    // scroll bar.
    EXPECT_EQ(after.topLeft(), before.topLeft() - QPoint(7, 0));
}

TEST_F(ScanViewTest, TheWheelZoomsAboutThePointer) {
    view.setZoom(4.0);
    // Away from the viewport's middle at (210, 160), so a zoom about the centre would not pass.
    const QPoint at(300, 200);
    const QPointF under = view.scanAt(at);
    // An angle delta of 120 is one notch of an ordinary wheel. Each notch multiplies the zoom by
    // the fourth root of two.
    QWheelEvent notch(QPointF(at), viewport()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &notch);
    EXPECT_DOUBLE_EQ(view.zoom(), 4.0 * std::pow(2.0, 0.25));
    const QPointF still = view.scanAt(at);
    // One screen pixel of slack, as the scroll bars hold whole pixels and cannot keep the point
    // exactly.
    EXPECT_NEAR(still.x(), under.x(), 1.0 / view.zoom());
    EXPECT_NEAR(still.y(), under.y(), 1.0 / view.zoom());
    // With the first one this makes four notches, a factor of two in all: from 4 to 8.
    for (int i = 0; i < 3; ++i) QApplication::sendEvent(viewport(), &notch);
    EXPECT_DOUBLE_EQ(view.zoom(), 8.0);
}

TEST_F(ScanViewTest, DraggingPansAndPicksNothing) {
    view.setZoom(4.0);
    view.horizontalScrollBar()->setValue(200);
    view.verticalScrollBar()->setValue(150);
    drag(QPoint(200, 150), QPoint(150, 120));
    // The scan follows the pointer, so a drag by (-50, -30) raises the bars by 50 and 30, from 200
    // and 150.
    EXPECT_EQ(view.horizontalScrollBar()->value(), 250);
    EXPECT_EQ(view.verticalScrollBar()->value(), 180);
    EXPECT_TRUE(picks.empty());
    // A press and release on one spot is a click.
    drag(QPoint(200, 150), QPoint(200, 150));
    EXPECT_EQ(picks.size(), 1u);
}

// Any order of the clicks gives the same frame: test_scanorder.cpp.
TEST_F(ScanViewTest, CornerModeAsksForTheFourCornersInOrder) {
    key(Qt::Key_C);
    ASSERT_TRUE(view.inCornerMode());
    EXPECT_EQ(view.prompt(),
              QStringLiteral("図郭の四隅をクリックしてください（1/4、どの隅からでも）"));
    // Listed as top left, top right, bottom left, bottom right, the order of the fields in
    // FrameCorners, so the expected frame below can be filled by index.
    const QPoint clicks[4] = {{20, 20}, {400, 25}, {22, 300}, {398, 296}};
    const QString after[4] = {
        QStringLiteral("図郭の四隅をクリックしてください（2/4、どの隅からでも）"),
        QStringLiteral("図郭の四隅をクリックしてください（3/4、どの隅からでも）"),
        QStringLiteral("図郭の四隅をクリックしてください（4/4、どの隅からでも）"),
        QStringLiteral("図郭の四隅を指定しました"),
    };
    std::vector<QPointF> at;
    for (int i = 0; i < 4; ++i) {
        // Taken before the click, which then has to give this very point.
        at.push_back(view.scanAt(clicks[i]));
        click(clicks[i]);
        EXPECT_EQ(view.prompt(), after[i]);
        // The frame is reported once, with the fourth corner; the first three clicks emit nothing
        // here.
        EXPECT_EQ(frames.size(), i == 3 ? 1u : 0u);
    }
    EXPECT_FALSE(view.inCornerMode());
    // In corner mode a click places a corner and is not also a pick.
    EXPECT_TRUE(picks.empty());
    ASSERT_EQ(frames.size(), 1u);
    const core::FrameCorners want{{at[0].x(), at[0].y()},
                                  {at[1].x(), at[1].y()},
                                  {at[2].x(), at[2].y()},
                                  {at[3].x(), at[3].y()}};
    EXPECT_EQ(frames[0], want);
    EXPECT_EQ(view.corners(), want);
    // One prompt on entering the mode and one for each of the four clicks.
    EXPECT_EQ(prompts.size(), 5u);

    // Asked again and left half-way with Escape, the frame stays as it was.
    key(Qt::Key_C);
    click({100, 100});
    click({200, 100});
    key(Qt::Key_Escape);
    EXPECT_FALSE(view.inCornerMode());
    EXPECT_EQ(view.prompt(), QString());
    EXPECT_EQ(view.corners(), want);
    EXPECT_EQ(frames.size(), 1u);

    // After the corners, clicks pick again.
    click({210, 160});
    EXPECT_EQ(picks.size(), 1u);
}

TEST_F(ScanViewTest, TheKeyboardPlacesCornersAndPicks) {
    // At 2x an arrow key moves the cross-hair one screen pixel, which is half a scan pixel. All
    // the offsets below follow from this.
    view.setZoom(2.0);
    const QPointF start = view.crosshair();
    EXPECT_EQ(start, QPointF(100, 75));  // the middle of the scan
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Down, Qt::ShiftModifier);  // ten screen pixels
    // Two steps right are 2 / 2 = 1 scan pixel, and ten screen pixels down are 10 / 2 = 5.
    EXPECT_EQ(view.crosshair(), start + QPointF(1.0, 5.0));
    key(Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], start + QPointF(1.0, 5.0));

    key(Qt::Key_C);
    // Screen pixels from one corner to the next, walked with Shift in tens: 80 is eight key
    // presses and 0 is none. At 2x the path starts 20 left and 15 up from the cross-hair and ends
    // 20 right and 15 down.
    const QPointF steps[4] = {{-40, -30}, {80, 0}, {-80, 60}, {80, 0}};
    for (const QPointF step : steps) {
        for (int i = 0; i < std::abs(static_cast<int>(step.x())) / 10; ++i) {
            key(step.x() < 0 ? Qt::Key_Left : Qt::Key_Right, Qt::ShiftModifier);
        }
        for (int i = 0; i < std::abs(static_cast<int>(step.y())) / 10; ++i) {
            key(step.y() < 0 ? Qt::Key_Up : Qt::Key_Down, Qt::ShiftModifier);
        }
        key(Qt::Key_Space);
    }
    ASSERT_EQ(frames.size(), 1u);
    const QPointF c = start + QPointF(1.0, 5.0);
    const core::FrameCorners want{{c.x() - 20, c.y() - 15},
                                  {c.x() + 20, c.y() - 15},
                                  {c.x() - 20, c.y() + 15},
                                  {c.x() + 20, c.y() + 15}};
    EXPECT_EQ(frames[0], want);
    // Still the one pick from Return above: the corners set with Space are not picks.
    EXPECT_EQ(picks.size(), 1u);

    // Ctrl+2 asks for the top-right corner again, from where it is.
    key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(view.prompt(), QStringLiteral("図郭の右上の隅の位置を決めてください"));
    EXPECT_EQ(view.crosshair(), QPointF(want.topRight.x, want.topRight.y));
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Up);
    key(Qt::Key_Enter);
    ASSERT_EQ(frames.size(), 2u);
    core::FrameCorners moved = want;
    // Two steps right and one up at half a scan pixel each. The other three corners must stay as
    // they were.
    moved.topRight = {want.topRight.x + 1.0, want.topRight.y - 0.5};
    EXPECT_EQ(frames[1], moved);
}

TEST_F(ScanViewTest, CornersCanBeDraggedAfterwards) {
    view.setZoom(4.0);
    view.centreOn({100, 75});
    const core::FrameCorners set{{60.5, 40.5}, {140.5, 40.5}, {60.5, 110.5}, {140.5, 110.5}};
    view.setCorners(set);
    EXPECT_EQ(view.corners(), set);
    // Setting the corners from code emits nothing; cornersChanged is for what the user does.
    EXPECT_TRUE(frames.empty());

    // A press a few pixels off the handle takes it; the corner goes where the pointer ends.
    const QPoint handle = onScreen({140.5, 110.5}) + QPoint(3, -2);
    const QPoint to = handle + QPoint(21, 9);
    const int before = view.horizontalScrollBar()->value();
    drag(handle, to);
    ASSERT_EQ(frames.size(), 1u);
    core::FrameCorners want = set;
    // The corner lands where the pointer is let go; the offset of the grab is not carried along.
    const QPointF dropped = view.scanAt(to);
    want.bottomRight = {dropped.x(), dropped.y()};
    EXPECT_EQ(frames[0], want);
    EXPECT_TRUE(picks.empty());
    // Taking a handle must keep the drag from panning as well.
    EXPECT_EQ(view.horizontalScrollBar()->value(), before);

    // Away from the handles the same drag pans.
    const int scrolled = view.horizontalScrollBar()->value();
    drag(onScreen({100, 75}), onScreen({100, 75}) + QPoint(-21, 0));
    EXPECT_EQ(view.horizontalScrollBar()->value(), scrolled + 21);
    EXPECT_EQ(frames.size(), 1u);

    // The frame is drawn through its corners.
    view.setMagnifierVisible(false);
    // Moves the cross-hair away from the spots sampled below, where its lines could pass for the
    // frame or hide the white.
    view.setCrosshair({130, 100});
    const QImage s = screen();
    const QPoint top = (onScreen({60.5, 40.5}) + onScreen({140.5, 40.5})) / 2;
    EXPECT_FALSE(white(s.pixel(top)));
    // Twelve screen pixels are three scan pixels at 4x, just inside the frame, which is drawn as
    // an outline and not filled.
    EXPECT_TRUE(white(s.pixel(top + QPoint(0, 12))));
}

TEST_F(ScanViewTest, MarkersHighlightAndMagnifier) {
    view.setZoom(1.0);
    view.centreOn({100, 75});
    view.setMagnifierVisible(false);
    // The cross-hair far from the markers.
    view.setCrosshair({5, 5});
    view.setPoints({{60, 40}, {120, 90}});
    view.setHighlight(QPointF(150, 60));
    const QImage s = screen();
    for (const QPointF p : {QPointF(60, 40), QPointF(120, 90)}) {
        // Four pixels right of the centre lies on the ring, whose reddish colour is tested by
        // range, so smoothed edges do not matter.
        const QRgb ring = s.pixel(onScreen(p) + QPoint(4, 0));
        EXPECT_GT(qRed(ring), 200);
        EXPECT_LT(qGreen(ring), 150);
        EXPECT_TRUE(white(s.pixel(onScreen(p) + QPoint(1, 1))));  // open rings
    }
    // The highlight is a bluish ring of a larger size, met eight pixels from its centre.
    const QRgb highlight = s.pixel(onScreen({150, 60}) + QPoint(8, 0));
    EXPECT_GT(qBlue(highlight), 200);
    EXPECT_LT(qRed(highlight), 150);

    // The magnifier, beside the cross-hair, shows the pixel under it enlarged eight times.
    view.setPoints({});
    view.setHighlight(std::nullopt);
    view.setMagnifierVisible(true);
    view.setCrosshair(QPointF(kRed) + QPointF(0.5, 0.5));
    const QPoint c = onScreen(QPointF(kRed) + QPointF(0.5, 0.5));
    // The magnifier starts 24 pixels right of and below the cross-hair, and its middle is 80
    // further on. A change to its gap or size has to be made here too.
    const QPoint middle = QPoint(c.x() + 24 + 80, c.y() + 24 + 80);
    QImage m = screen();
    // One scan pixel is drawn 8 wide, about four each way from the middle, so these offsets stay
    // inside the red one and the sample nine down falls outside it.
    for (const QPoint d : {QPoint(0, 0), QPoint(-3, -3), QPoint(2, 2)}) {
        const QRgb p = m.pixel(middle + d);
        EXPECT_EQ(p, qRgb(255, 0, 0)) << d.x() << ", " << d.y();
    }
    EXPECT_TRUE(white(m.pixel(middle + QPoint(0, 9))));  // the next pixel down
    // The cross-hair one pixel to the left: the red pixel moves right by eight.
    view.setCrosshair(QPointF(kRed) + QPointF(-0.5, 0.5));
    m = screen();
    EXPECT_TRUE(white(m.pixel(middle - QPoint(4, 0))));
    EXPECT_EQ(m.pixel(middle + QPoint(8, 2)), qRgb(255, 0, 0));
    // M hides it.
    key(Qt::Key_M);
    EXPECT_FALSE(view.magnifierVisible());
    // The same spot that was red a moment ago now shows the white scan beneath.
    EXPECT_TRUE(white(screen().pixel(middle + QPoint(8, 2))));
}

// Hands over the very scan that is already shown, so the reset must not depend on the pointer
// being a different one.
TEST_F(ScanViewTest, ANewScanDropsTheOldFrameAndFits) {
    view.setCorners({{1, 1}, {9, 1}, {1, 9}, {9, 9}});
    view.setPoints({{5, 5}});
    view.setZoom(8.0);
    view.setScan(scan);
    EXPECT_FALSE(view.corners());
    EXPECT_DOUBLE_EQ(view.zoom(), view.fitZoom());
}

// Drives the whole window and records its three signals, so a test can tell a load that succeeded
// from one that failed or was cancelled.
class ScanWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QObject::connect(&window, &ui::ScanWindow::loaded,
                         [this](const QString& p) { loaded.push_back(p); });
        QObject::connect(&window, &ui::ScanWindow::loadFailed, [this](const session::Message& m) {
            failures.push_back(QString::fromStdString(m.text));
        });
        QObject::connect(&window, &ui::ScanWindow::frameChanged,
                         [this](const core::FrameCorners& c) { frames.push_back(c); });
    }
    QString file(const QString& name, const QImage& image) {
        const QString p = dir.filePath(name);
        // An EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(writeImage(image, p, "png"));
        return p;
    }
    bool openAndWait(const QString& path) {
        // Counts both outcomes from before the open, so true means that the load ended, well or
        // badly, and the caller checks which. A cancelled load raises neither count and would time
        // out here.
        const std::size_t before = loaded.size() + failures.size();
        window.open(path);
        return QTest::qWaitFor([&] { return loaded.size() + failures.size() > before; }, 20000);
    }
    // Taking a reference to an array of four makes the compiler refuse any other number of clicks.
    void clickCorners(const QPoint (&at)[4]) {
        window.view()->startCornerMode();
        for (const QPoint p : at) {
            QTest::mouseClick(window.view()->viewport(), Qt::LeftButton, {}, p);
        }
    }

    QTemporaryDir dir;
    ui::ScanWindow window;
    std::vector<QString> loaded;
    std::vector<QString> failures;
    std::vector<core::FrameCorners> frames;
};

TEST_F(ScanWindowTest, TitleAndToolbar) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("スキャン画像"));
    auto* tools = window.findChild<QToolBar*>(QStringLiteral("ScanTools"));
    ASSERT_NE(tools, nullptr);
    QStringList texts;
    for (QAction* a : tools->actions()) {
        if (!a->isSeparator()) texts << a->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("全体表示"), QStringLiteral("拡大"),
                                  QStringLiteral("縮小"), QStringLiteral("実寸表示"),
                                  QStringLiteral("四隅を指定"), QStringLiteral("拡大鏡")}));
    // Every button needs a key, so an action added to the toolbar without a shortcut fails here.
    for (QAction* a : tools->actions()) {
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->shortcut().isEmpty()) << a->text().toStdString();
        }
    }
}

TEST_F(ScanWindowTest, ABadFileLeavesTheScanShownAndReportsWhy) {
    const QString good = file(QStringLiteral("good.png"), markedScan());
    ASSERT_TRUE(openAndWait(good));
    ASSERT_EQ(loaded, std::vector<QString>{good});
    // Kept to compare by address later: the same object must still be shown, not an equal one
    // loaded again.
    const ui::ScanImage* shown = window.view()->scan();
    ASSERT_NE(shown, nullptr);
    window.view()->setCorners({{10, 10}, {190, 10}, {10, 140}, {190, 140}});

    const QString bad = dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first 100 bytes keep the PNG signature and header, so the file is recognised and then
    // found cut short.
    f.write(encodeImage(markedScan(), "png").left(100));
    f.close();
    ASSERT_TRUE(openAndWait(bad));
    const QString text = QStringLiteral("画像ファイルが壊れているか、途中で切れています：") +
                         QDir::toNativeSeparators(bad);
    EXPECT_EQ(failures, std::vector<QString>{text});
    EXPECT_EQ(window.statusText(), text);
    EXPECT_EQ(window.view()->scan(), shown);
    // The frame set above survives too, since a failed load never reaches the step that replaces
    // the scan and drops its corners.
    EXPECT_TRUE(window.view()->corners());
}

TEST_F(ScanWindowTest, EscapeCancelsALoadWithoutAMessage) {
    const QString big = file(QStringLiteral("noise.png"), noisePattern(3000, 2000));
    window.open(big);
    // open() returns with the load still running, and the noise image is big enough for Escape to
    // arrive in time.
    ASSERT_TRUE(window.loading());
    EXPECT_EQ(window.statusText(), QStringLiteral("画像を読み込んでいます…"));
    QTest::keyClick(&window, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.loading(); }, 20000));
    // A cancel is the user's own doing, so it is told in the status line and does not go out
    // through loadFailed.
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(window.view()->scan(), nullptr);
    EXPECT_EQ(window.statusText(),
              QStringLiteral("画像の読み込みを中止しました：") + QDir::toNativeSeparators(big));
}

// First the frames that are refused, then one that is doubtful but accepted, then the same frame
// again once the expected proportion fits it.
TEST_F(ScanWindowTest, ClickedFramesAreChecked) {
    ASSERT_TRUE(openAndWait(file(QStringLiteral("frame.png"), markedScan())));
    ui::ScanView* view = window.view();
    // Rounded to whole viewport pixels, as clicks are, so the corners come out slightly off the
    // round scan values.
    const QPoint tl = view->viewportAt({20, 20}).toPoint();
    const QPoint tr = view->viewportAt({180, 20}).toPoint();
    const QPoint bl = view->viewportAt({20, 130}).toPoint();
    const QPoint br = view->viewportAt({180, 130}).toPoint();

    int cleared = 0;
    QObject::connect(&window, &ui::ScanWindow::frameCleared, [&] { ++cleared; });
    // Frames that cannot be measured on: told in the status and at the frame, and no frame.
    // Clicked corners are named by where they lie, so only a frame given whole (as the
    // settings give it) can cross or be mirrored.
    const struct {
        bool clicked;
        QPoint corners[4];  // 左上, 右上, 左下, 右下, or the order clicked
        const char* problem;
    } bad[] = {
        {false, {tl, tr, br, bl}, "図郭の辺が交差しています。四隅を指定し直してください"},
        {false, {tr, tl, br, bl}, "図郭の四隅の順が違います（左上、右上、左下、右下の順です）"},
        {true,
         {tl, tl, bl, br},
         "図郭の四隅が近すぎるか一直線に並んでいます。四隅を指定し直してください"},
    };
    for (const auto& b : bad) {
        if (b.clicked) {
            clickCorners(b.corners);
        } else {
            // Goes through scanAt, so a frame given whole has the same coordinates that clicks on
            // these spots would give.
            auto at = [view](QPoint p) {
                const QPointF s = view->scanAt(p);
                return core::ImagePoint{s.x(), s.y()};
            };
            window.setFrame(
                {at(b.corners[0]), at(b.corners[1]), at(b.corners[2]), at(b.corners[3])});
        }
        EXPECT_EQ(window.statusText(), QString::fromUtf8(b.problem));
        EXPECT_EQ(view->toolTip(), QString::fromUtf8(b.problem));
    }
    EXPECT_TRUE(frames.empty());
    // One for each refused frame, even though no valid frame had been set before them.
    EXPECT_EQ(cleared, 3);

    // 110 / 160 = 0.6875 against a paper frame of 370 / 452 = 0.8186: marked, and measured on.
    window.setExpectedProportion(370.0 / 452.0);
    // The proportion is height over width, 110 / 160. The check below reads only its first digit,
    // since the rounded clicks shift the later ones.
    clickCorners({tl, tr, bl, br});
    EXPECT_TRUE(
        window.statusText().startsWith(QStringLiteral("図郭の縦横比が地形図と合いません（0.6")))
        << window.statusText().toStdString();
    EXPECT_TRUE(window.statusText().endsWith(QStringLiteral("、地形図は 0.819）")));
    EXPECT_EQ(view->toolTip(), window.statusText());
    EXPECT_EQ(view->frameWarning(), window.statusText());
    // A doubtful proportion warns but does not hold the frame back: it is still reported.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], view->corners());

    // The sheet's proportion changes: the frame shown is checked again, and no longer marked.
    window.setExpectedProportion(0.69);
    EXPECT_EQ(window.statusText(), QStringLiteral("図郭の四隅を指定しました"));
    EXPECT_EQ(view->toolTip(), QString());
    clickCorners({tl, tr, bl, br});
    EXPECT_EQ(window.statusText(), QStringLiteral("図郭の四隅を指定しました"));
    // One more than before, from the new clicks. Checking the shown frame again after the change
    // of proportion reported no frame of its own.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], view->corners());
    EXPECT_EQ(view->frameWarning(), QString());
}

}  // namespace
}  // namespace ridgemap::test
