// The list and the scan windows open within the screen's available area, frame and all.
#include <QScreen>

#include "list_fixture.hpp"
#include "scan_files.hpp"
#include "ui/listwindow.hpp"
#include "ui/onscreen.hpp"
#include "ui/scanwindow.hpp"

namespace ridgemap::test {
namespace {

TEST(FitWithin, MovesAsLittleAsItMustAndShrinksOnlyWhatIsTooLarge) {
    const QRect screen(0, 0, 1280, 1000);
    const struct {
        const char* what;
        QRect frame;
        QRect fitted;
    } cases[] = {
        {"inside already", {100, 100, 600, 400}, {100, 100, 600, 400}},
        {"below the bottom", {100, 700, 600, 400}, {100, 600, 600, 400}},
        {"past the right and above the top", {900, -50, 600, 400}, {680, 0, 600, 400}},
        {"taller than the screen", {100, 200, 600, 1300}, {100, 0, 600, 1000}},
        {"larger every way", {-10, -10, 2000, 1500}, {0, 0, 1280, 1000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::fitWithin(c.frame, screen), c.fitted) << c.what;
    }
    // An area that does not start at the origin: a panel on the left or at the top.
    EXPECT_EQ(ui::fitWithin({0, 0, 300, 200}, {64, 32, 1216, 968}), QRect(64, 32, 300, 200));
}

class OnScreenTest : public ListWindowTest {
  protected:
    QRect available() const { return window->screen()->availableGeometry(); }
    // The main window in the bottom right corner of the screen, where a window centred over it
    // would reach past two edges.
    void mainWindowInTheCorner() {
        const QRect a = available();
        window->move(a.right() - window->frameGeometry().width() + 1,
                     a.bottom() - window->frameGeometry().height() + 1);
        QCoreApplication::processEvents();
    }
};

TEST_F(OnScreenTest, TheListAndTheScanOpenWithinTheScreen) {
    mainWindowInTheCorner();
    useFile(sampleFile());
    ui::ListWindow* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(available().contains(list->frameGeometry()))
        << "list " << list->frameGeometry().x() << "," << list->frameGeometry().y() << " "
        << list->frameGeometry().width() << "x" << list->frameGeometry().height();

    // The scan window would be larger than this screen.
    const QString scan = path("scan.png");
    ASSERT_TRUE(writeImage(testPattern(300, 200), scan, "png"));
    prompts->paths.push_back(scan);
    menu(kOpenScan);
    ui::ScanWindow* w = window->scanWindow();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([w] { return !w->loading(); }, 20000));
    EXPECT_TRUE(available().contains(w->frameGeometry()))
        << "scan " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
        << w->frameGeometry().width() << "x" << w->frameGeometry().height();

    // Moved by the user and shown again, a window stays where it was put.
    list->close();
    settle();
    list->move(available().topLeft() + QPoint(5, 7));
    ASSERT_NE(openList(), nullptr);
    EXPECT_EQ(list->frameGeometry().topLeft(), available().topLeft() + QPoint(5, 7));
}

}  // namespace
}  // namespace ridgemap::test
