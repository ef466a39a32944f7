// The scan window as a new user meets it: the status line says what to do from the moment the
// scan is shown, the four corners go in any order, the title names the scan and the toolbar's
// tooltips give the keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <array>
#include <vector>

#include "core/frame.hpp"
#include "scan_files.hpp"
#include "ui/scanview.hpp"
#include "ui/scanwindow.hpp"

namespace ridgemap::test {
namespace {

const QString kStart =
    QStringLiteral("四隅を指定するには C キーを押して、図郭の四隅をどの順でもクリックしてください");
const QString kSet = QStringLiteral("図郭の四隅を指定しました");

class ScanOrderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QObject::connect(&window, &ui::ScanWindow::frameChanged,
                         [this](const core::FrameCorners& c) { frames.push_back(c); });
    }
    bool load(const QString& name) {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString path = dir.filePath(name);
        if (!writeImage(image, path, "png")) return false;
        window.open(path);
        return QTest::qWaitFor([&] { return !window.loading() && window.shownPath() == path; },
                               20000);
    }
    ui::ScanView* view() const { return window.view(); }

    QTemporaryDir dir;
    ui::ScanWindow window;
    std::vector<core::FrameCorners> frames;
};

TEST_F(ScanOrderTest, TheStatusSaysWhatToDoFromTheStart) {
    EXPECT_EQ(window.statusText(), "");
    ASSERT_TRUE(load("hakusan.png"));
    EXPECT_EQ(window.statusText(), kStart);
    EXPECT_EQ(window.windowTitle(), "スキャン画像 - hakusan.png");

    // Asked for the corners and left with Esc, it says so again.
    QTest::keyClick(view(), Qt::Key_C);
    EXPECT_EQ(window.statusText(), "図郭の四隅をクリックしてください（1/4、どの隅からでも）");
    QTest::keyClick(view(), Qt::Key_Escape);
    EXPECT_EQ(window.statusText(), kStart);

    // With a frame it says the frame is set; without one again, what to do.
    window.setFrame({{50, 40}, {350, 40}, {50, 260}, {350, 260}});
    EXPECT_EQ(window.statusText(), kSet);
    window.clearFrame();
    EXPECT_EQ(window.statusText(), kStart);

    window.clear();
    EXPECT_EQ(window.windowTitle(), "スキャン画像");
}

// Clicked in every order, the corners of a sheet lying a little askew give one frame.
TEST_F(ScanOrderTest, TheCornersMayBeClickedInAnyOrder) {
    ASSERT_TRUE(load("askew.png"));
    const std::array<QPoint, 4> clicks = {
        view()->viewportAt({62.3, 41.8}).toPoint(),    // 左上
        view()->viewportAt({352.6, 58.1}).toPoint(),   // 右上
        view()->viewportAt({47.2, 246.9}).toPoint(),   // 左下
        view()->viewportAt({338.4, 263.5}).toPoint(),  // 右下
    };
    auto at = [&](int i) {
        const QPointF p = view()->scanAt(clicks[static_cast<std::size_t>(i)]);
        return core::ImagePoint{p.x(), p.y()};
    };
    const core::FrameCorners want{at(0), at(1), at(2), at(3)};
    ASSERT_EQ(core::frameShape(want), core::FrameShape::Sane);
    std::array<int, 4> order{0, 1, 2, 3};
    int orders = 0;
    do {
        SCOPED_TRACE(testing::Message() << order[0] << order[1] << order[2] << order[3]);
        view()->startCornerMode();
        for (const int i : order) {
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                              clicks[static_cast<std::size_t>(i)]);
        }
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(orders + 1));
        EXPECT_EQ(frames.back(), want);
        EXPECT_EQ(window.statusText(), kSet);
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 24);
}

// A toolbar button shows no shortcut of its own: its tooltip names the keys.
TEST_F(ScanOrderTest, TooltipsShowTheKeys) {
    auto* tools = window.findChild<QToolBar*>(QStringLiteral("ScanTools"));
    ASSERT_NE(tools, nullptr);
    int buttons = 0;
    for (QAction* a : tools->actions()) {
        if (a->isSeparator()) continue;
        SCOPED_TRACE(a->text().toStdString());
        ASSERT_FALSE(a->shortcuts().isEmpty());
        EXPECT_TRUE(a->toolTip().startsWith(a->text() + "（")) << a->toolTip().toStdString();
        EXPECT_TRUE(a->toolTip().endsWith("）"));
        for (const QKeySequence& k : a->shortcuts()) {
            EXPECT_TRUE(a->toolTip().contains(k.toString(QKeySequence::NativeText)))
                << a->toolTip().toStdString();
        }
        ++buttons;
    }
    EXPECT_EQ(buttons, 6);
    EXPECT_EQ(view()->cornerModeAction()->toolTip(), "四隅を指定（C）");
    EXPECT_EQ(view()->fitAction()->toolTip(), "全体表示（F、Ctrl+0）");
    auto* cancel = window.findChild<QAction*>(QStringLiteral("ScanCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->toolTip(), "中止（Esc）");
}

}  // namespace
}  // namespace ridgemap::test
