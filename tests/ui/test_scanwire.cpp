// The scan window from the main window: opened from the image menu, a click on a summit that
// fills the distances and computes as the ruler does, the sheet's points on the scan, the
// expected frame at the side fields, and the scan kept with the settings file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <cmath>
#include <string>

#include "data/pointfile.hpp"
#include "scan_sheet.hpp"
#include "session/messages.hpp"
#include "ui/listmodel.hpp"
#include "ui/listwindow.hpp"
#include "ui/scanview.hpp"
#include "ui/scanwindow.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

namespace msg = session::msg;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

class ScanWire : public WindowTest {
  protected:
    // The sheet of the photographed scan, its sides typed or left empty.
    void sheet(bool withSides = true) {
        QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
        field(kSheetName)->setText("白山");
        field(kSouth)->setText(kSheetSouth);
        field(kWest)->setText(kSheetWest);
        if (!withSides) return;
        const double sides[] = {kSheetSides.left, kSheetSides.right, kSheetSides.top,
                                kSheetSides.bottom};
        for (int i = 0; i < 4; ++i) text1(2 + i)->setText(qs(core::plainNumber(sides[i])));
    }
    QString photo(const QString& name = QStringLiteral("photo.png")) {
        const QString file = path(name);
        EXPECT_TRUE(photograph(paper, camera, file));
        return file;
    }
    QString plain(const QString& name, int width = 200, int height = 150) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QString file = path(name);
        EXPECT_TRUE(writeImage(image, file, name.endsWith("bmp") ? "bmp" : "png"));
        return file;
    }
    ui::ScanWindow* scanWindow() const { return window->scanWindow(); }
    ui::ScanView* view() const { return scanWindow()->view(); }
    bool waitForScan(const QString& file) {
        return QTest::qWaitFor(
            [&] {
                return scanWindow() && !scanWindow()->loading() &&
                       scanWindow()->shownPath() == file;
            },
            20000);
    }
    void openScan(const QString& file) {
        prompts->paths.push_back(file);
        menu(kOpenScan);
        ASSERT_TRUE(waitForScan(file)) << file.toStdString();
    }
    // A click at 4x on the screen pixel nearest to a place, as a careful user makes it.
    void clickAt(QPointF scanPoint) {
        view()->setZoom(4.0);
        view()->centreOn(scanPoint);
        const QPointF at = view()->viewportAt(scanPoint);
        QTest::mouseClick(
            view()->viewport(), Qt::LeftButton, {},
            QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y()))));
    }
    void clickAt(core::ImagePoint p) { clickAt(QPointF(p.x, p.y)); }
    // The frame's corners clicked in the order the window asks for them.
    void clickFrame() {
        view()->startCornerMode();
        for (const Mm c : {paper.nw, paper.ne, paper.sw, paper.se}) clickAt(camera.pixel(c));
    }
    QPointF markAt(const Mark& m) const {
        const Mm onPaper = paper.at({core::val(m.fromLeft), core::val(m.fromBottom)});
        return markOnScan(view()->scan()->levels.front().image, camera.pixel(onPaper));
    }
    void openSettings(const QString& file) {
        prompts->paths.push_back(file);
        menu(kOpenSettings);
    }

    Paper paper;
    Camera camera;
};

TEST_F(ScanWire, TheMenuOpensOneScanWindowAndBringsItUpAgain) {
    prompts->paths.push_back("");
    menu(kOpenScan);
    EXPECT_EQ(scanWindow(), nullptr);  // cancelled before any scan: no window
    ASSERT_EQ(prompts->dialogs.size(), 1u);
    const ShownDialog& shown = prompts->dialogs[0];
    EXPECT_FALSE(shown.save);
    EXPECT_EQ(shown.request.name, kScanDialog);
    EXPECT_EQ(shown.request.filter,
              "画像ファイル（*.PNG,*.JPG,*.TIF,*.BMP）|*.PNG;*.JPG;*.JPEG;*.TIF;*.TIFF;*.BMP");
    EXPECT_EQ(ui::qtFilter(shown.request.filter),
              "画像ファイル（*.PNG,*.JPG,*.TIF,*.BMP） (*.PNG *.JPG *.JPEG *.TIF *.TIFF *.BMP "
              "*.png *.jpg *.jpeg *.tif *.tiff *.bmp)");

    const QString a = plain("a.png");
    openScan(a);
    ui::ScanWindow* w = scanWindow();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_EQ(w->windowTitle(), "スキャン画像 - a.png");
    EXPECT_TRUE(window->isEnabled());

    // Closed, the menu brings it up again, with the scan it had, even when the dialog is
    // cancelled; the dialog starts at the scan last opened.
    w->close();
    prompts->paths.push_back("");
    menu(kOpenScan);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->shownPath(), a);
    EXPECT_EQ(prompts->dialogs.back().request.fileName, a);

    const QString b = plain("b.bmp", 300, 200);
    openScan(b);
    EXPECT_EQ(scanWindow(), w);
    EXPECT_EQ(window->findChildren<ui::ScanWindow*>().size(), 1);
    EXPECT_EQ(view()->scan()->size, QSize(300, 200));

    // A file that is no image: its message, and the scan shown stays.
    const QString bad = path("notes.png");
    writeBytes(bad, "not an image");
    prompts->paths.push_back(bad);
    menu(kOpenScan);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->loading(); }, 20000));
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(
        prompts->messages[0],
        (ShownMessage{qs(msg::scanUnknownFormat(QDir::toNativeSeparators(bad).toStdString()).text),
                      48, "スキャン画像"}));
    EXPECT_EQ(w->shownPath(), b);
}

// The end of the road: the frame clicked once, then each summit clicked gives the position the
// ruler distances give, within a second, with the distances in the fields as if typed.
TEST_F(ScanWire, AClickOnASummitFillsTheDistancesAndComputesAsTheRulerDoes) {
    sheet();
    const QString data = path("KITA.MND");
    writeBytes(data,
               "MeshSize=-1\r\n" +
                   data::layoutRecord({"中", "35.4730", "136.4115", "100", "", "", ""}).bytes +
                   data::layoutRecord({"隅", "35.4500", "136.3730", "10", "", "", ""}).bytes);
    prompts->paths.push_back(data);
    menu(kOpenDataFile);
    openScan(photo());
    clickFrame();
    EXPECT_EQ(scanWindow()->statusText(), "図郭の四隅を指定しました");
    EXPECT_EQ(view()->frameWarning(), "");

    // The data file's points, where the paper has them.
    ASSERT_EQ(view()->points().size(), 2u);
    const core::ImagePoint middle =
        camera.pixel(paper.at(core::sheetDistances(kSheetSides, core::FrameFraction{0.5, 0.5})));
    const core::ImagePoint corner = camera.pixel(paper.sw);
    EXPECT_NEAR(view()->points()[0].x(), middle.x, 1.5);
    EXPECT_NEAR(view()->points()[0].y(), middle.y, 1.5);
    EXPECT_NEAR(view()->points()[1].x(), corner.x, 1.0);
    EXPECT_NEAR(view()->points()[1].y(), corner.y, 1.0);

    int n = 0;
    for (const Mark& m : kMarks) {
        SCOPED_TRACE(testing::Message() << m.fromLeft << " / " << m.fromBottom);
        // Stale partners, which the click must clear.
        field(kFromLeft)->clear();
        field(kFromBottom)->clear();
        field(kFromRight)->setText("10");
        field(kFromTop)->setText("20");
        const QPointF at = markAt(m);
        if (++n % 2 == 0) {
            clickAt(at);
        } else {  // the keyboard: the cross-hair onto the mark, then Enter
            view()->setCrosshair(at);
            view()->setFocus();
            QTest::keyClick(view(), Qt::Key_Return);
        }
        EXPECT_EQ(field(kFromRight)->text(), "");
        EXPECT_EQ(field(kFromTop)->text(), "");
        EXPECT_NEAR(field(kFromLeft)->text().toDouble(), core::val(m.fromLeft), 0.5);
        EXPECT_NEAR(field(kFromBottom)->text().toDouble(), core::val(m.fromBottom), 0.5);
        const core::Located measured = ruler(m.fromLeft, m.fromBottom);
        const std::string latitude = field(kLatitude)->text().toStdString();
        const std::string longitude = field(kLongitude)->text().toStdString();
        EXPECT_LE(std::abs(seconds(latitude) - seconds(measured.latitude)), 1.0)
            << latitude << " against " << measured.latitude;
        EXPECT_LE(std::abs(seconds(longitude) - seconds(measured.longitude)), 1.0)
            << longitude << " against " << measured.longitude;
        // What the fields now hold is what the compute button gives.
        click(kCompute);
        EXPECT_EQ(field(kLatitude)->text().toStdString(), latitude);
        EXPECT_EQ(field(kLongitude)->text().toStdString(), longitude);

        EXPECT_EQ(scanWindow()->statusText(),
                  qs(msg::scanLocated(latitude, longitude, field(kFromLeft)->text().toStdString(),
                                      field(kFromBottom)->text().toStdString())));
        // The point just computed, on the scan where it was clicked: to the whole second,
        // which is about 5 pixels of latitude and 4 of longitude here.
        ASSERT_TRUE(view()->highlight());
        EXPECT_NEAR(view()->highlight()->x(), at.x(), 2.5);
        EXPECT_NEAR(view()->highlight()->y(), at.y(), 2.5);
    }
    EXPECT_TRUE(prompts->messages.empty());
}

TEST_F(ScanWire, WithoutSidesTheSheetsFrameIsWrittenIn) {
    sheet(false);
    openScan(photo());
    clickFrame();
    const Mark& m = kMarks[1];
    clickAt(markAt(m));
    EXPECT_EQ(field(kLeftSide)->text(), "369.8");
    EXPECT_EQ(field(kRightSide)->text(), "369.8");
    EXPECT_EQ(field(kTopSide)->text(), "451.7");
    EXPECT_EQ(field(kBottomSide)->text(), "452.2");
    // The place in the frame is the same, whatever sides it is measured with.
    const core::Located measured = ruler(m.fromLeft, m.fromBottom);
    EXPECT_LE(
        std::abs(seconds(field(kLatitude)->text().toStdString()) - seconds(measured.latitude)),
        1.0);
    EXPECT_LE(
        std::abs(seconds(field(kLongitude)->text().toStdString()) - seconds(measured.longitude)),
        1.0);
    EXPECT_TRUE(prompts->messages.empty());
    // The scan keeps the keyboard; back in the main window the user goes on with the name.
    EXPECT_EQ(QApplication::focusWidget(), view());
    EXPECT_EQ(window->focusWidget()->objectName(), kName);
}

TEST_F(ScanWire, ClicksThatMeasureNothingSaySoInTheStatusLine) {
    sheet();
    openScan(photo());
    clickAt(markAt(kMarks[0]));
    EXPECT_EQ(scanWindow()->statusText(), qs(msg::kScanNoFrame));
    EXPECT_EQ(field(kFromLeft)->text(), "");
    clickFrame();
    clickAt(QPointF(10, 10));
    EXPECT_EQ(scanWindow()->statusText(), qs(msg::kScanOutsideFrame));
    EXPECT_EQ(field(kFromLeft)->text(), "");
    EXPECT_EQ(field(kLatitude)->text(), "");

    // Corners that make no frame (two on one spot): no frame to measure on.
    view()->startCornerMode();
    for (const Mm c : {paper.nw, paper.nw, paper.sw, paper.se}) clickAt(camera.pixel(c));
    clickAt(markAt(kMarks[0]));
    EXPECT_EQ(scanWindow()->statusText(), qs(msg::kScanNoFrame));
    EXPECT_TRUE(prompts->messages.empty());
}

TEST_F(ScanWire, TheExpectedFrameIsAHintAtEachSideAndMarksTheOnesFarFromIt) {
    const char* expected[] = {"369.8", "369.8", "451.7", "452.2"};
    const char* const sides[] = {kLeftSide, kRightSide, kTopSide, kBottomSide};
    for (const char* side : sides) EXPECT_EQ(field(side)->placeholderText(), "");
    sheet(false);
    const QColor normal = QApplication::palette().color(QPalette::Base);
    for (int i = 2; i <= 5; ++i) {
        EXPECT_EQ(text1(i)->placeholderText(), expected[i - 2]);
        EXPECT_EQ(text1(i)->toolTip(),
                  QStringLiteral("図郭の辺長の目安：%1 mm（UTM 第53帯）").arg(expected[i - 2]));
        EXPECT_EQ(text1(i)->palette().color(QPalette::Base), normal);
    }

    type(field(kLeftSide), "380");
    EXPECT_EQ(field(kLeftSide)->toolTip(),
              "入力された長さ 380 は目安の 369.8 mm と 2.76 % 違います（1 % を超えています）");
    EXPECT_EQ(field(kLeftSide)->palette().color(QPalette::Base), QColor(255, 220, 220));
    EXPECT_EQ(field(kRightSide)->palette().color(QPalette::Base), normal);
    type(field(kRightSide), "370.1");
    EXPECT_EQ(field(kRightSide)->toolTip(), "図郭の辺長の目安：369.8 mm（UTM 第53帯）");
    EXPECT_EQ(field(kRightSide)->palette().color(QPalette::Base), normal);

    // A 1:50,000 sheet at a corner of its own, then no corner at all.
    QTest::mouseClick(child<QRadioButton>(kScale50000), Qt::LeftButton);
    field(kSouth)->setText("35.4000");
    field(kWest)->setText("136.3000");
    EXPECT_EQ(field(kBottomSide)->placeholderText(), "452.6");
    field(kWest)->clear();
    for (const char* side : sides) {
        EXPECT_EQ(field(side)->placeholderText(), "");
        EXPECT_EQ(field(side)->toolTip(), "");
        EXPECT_EQ(field(side)->palette().color(QPalette::Base), normal);
    }
    EXPECT_TRUE(prompts->messages.empty());
}

// A frame clicked wider than the sheet's is marked at the frame, and the clicks still compute.
TEST_F(ScanWire, AFrameOfAnotherProportionIsMarkedAndStillMeasures) {
    sheet();
    openScan(plain("wide.png", 600, 500));
    view()->startCornerMode();
    for (const QPointF c :
         {QPointF(50, 50), QPointF(550, 50), QPointF(50, 250), QPointF(550, 250)}) {
        clickAt(c);
    }
    const QString warning = view()->toolTip();
    EXPECT_TRUE(warning.startsWith("図郭の縦横比が地形図と合いません（0.40"))
        << warning.toStdString();
    // The sheet's frame as the series draws it: (369.80 + 369.82) / (451.71 + 452.19).
    EXPECT_TRUE(warning.endsWith("、地形図は 0.818）")) << warning.toStdString();
    EXPECT_EQ(scanWindow()->statusText(), warning);

    clickAt(QPointF(300, 150));
    EXPECT_EQ(field(kFromLeft)->text(), "226.00");
    EXPECT_EQ(field(kFromBottom)->text(), "185.00");
    EXPECT_EQ(field(kLatitude)->text(), "35.4730");
    EXPECT_EQ(field(kLongitude)->text(), "136.4115");
    EXPECT_TRUE(prompts->messages.empty());

    // Corners of the paper's proportion end the mark.
    scanWindow()->setFrame({{50, 50}, {550, 50}, {50, 459}, {550, 459}});
    EXPECT_EQ(view()->toolTip(), "");
    EXPECT_EQ(view()->frameWarning(), "");
    EXPECT_EQ(scanWindow()->statusText(), "図郭の四隅を指定しました");
}

TEST_F(ScanWire, TheScanAndItsFrameAreKeptWithTheSettings) {
    sheet();
    const QString scan = photo(QStringLiteral("白山.png"));
    openScan(scan);
    clickFrame();
    const core::FrameCorners frame = *view()->corners();

    const QString cfg = path("HAKUSAN.CFG");
    prompts->paths.push_back(cfg);
    menu(kSaveSettings);
    const std::string sheetLines =
        " 2.5 \r\n\x94\x92\x8e\x52\r\n35.4500\r\n136.3730\r\n369.9\r\n"
        "370.1\r\n451.8\r\n452.2\r\n";
    const std::string bytes = readBytes(cfg);
    // The path as the system writes it, Windows' backslashes included.
    const std::string pathLine =
        QDir::toNativeSeparators(dir.path() + "/").toStdString() + "\x94\x92\x8e\x52.png\r\n";
    ASSERT_EQ(bytes.substr(0, sheetLines.size() + pathLine.size()), sheetLines + pathLine);
    std::string frameLine = bytes.substr(sheetLines.size() + pathLine.size());
    ASSERT_TRUE(frameLine.ends_with("\r\n"));
    frameLine.resize(frameLine.size() - 2);
    EXPECT_EQ(data::frameOfLine(frameLine), frame) << frameLine;

    // An eight-line file is another sheet: the scan goes with the one it was for.
    const QString old = path("OLD.CFG");
    writeBytes(old, sheetLines);
    openSettings(old);
    EXPECT_FALSE(scanWindow()->isVisible());
    EXPECT_EQ(scanWindow()->shownPath(), "");

    // The sheet comes back with its scan, framed.
    openSettings(cfg);
    ASSERT_TRUE(waitForScan(scan));
    EXPECT_TRUE(scanWindow()->isVisible());
    EXPECT_EQ(view()->corners(), frame);
    clickAt(markAt(kMarks[3]));
    EXPECT_LE(std::abs(seconds(field(kLatitude)->text().toStdString()) -
                       seconds(ruler(kMarks[3].fromLeft, kMarks[3].fromBottom).latitude)),
              1.0);

    // Moved: asked for again, and found with the frame it had.
    ASSERT_TRUE(QDir(dir.path()).mkdir("moved"));
    const QString moved = path("moved/白山.png");
    ASSERT_TRUE(QFile::rename(scan, moved));
    openSettings(old);
    prompts->paths = {cfg, moved};
    menu(kOpenSettings);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0],
              (ShownMessage{"スキャン画像が見つかりません：" + QDir::toNativeSeparators(scan) +
                                "\nファイルを選び直しますか？",
                            4, "スキャン画像"}));
    EXPECT_EQ(prompts->dialogs.back().request.name, kScanDialog);
    EXPECT_EQ(prompts->dialogs.back().request.fileName, scan);
    ASSERT_TRUE(waitForScan(moved));
    EXPECT_EQ(view()->corners(), frame);

    // Declined: nothing is shown, and no message says anything went wrong.
    ASSERT_TRUE(QFile::remove(moved));
    prompts->answers.push_back(ui::kAnswerNo);
    openSettings(cfg);
    EXPECT_EQ(prompts->messages.size(), 2u);
    EXPECT_FALSE(scanWindow()->isVisible());
    EXPECT_EQ(scanWindow()->shownPath(), "");
}

// A load that finished while another sheet's settings came in is not taken for the new
// sheet's scan: it is not shown, and the settings saved for the new sheet name no scan.
TEST_F(ScanWire, ALoadDoneBeforeAnotherSheetCameInIsDropped) {
    sheet();
    openScan(plain("a.png"));
    const QString late = plain("late.png", 300, 200);
    prompts->paths.push_back(late);
    menu(kOpenScan);
    // Its result waits in the queue while the settings are read.
    scanWindow()->loader()->waitForWorker();
    const std::string sheetLines =
        " 2.5 \r\n\x94\x92\x8e\x52\r\n35.4500\r\n136.3730\r\n369.9\r\n"
        "370.1\r\n451.8\r\n452.2\r\n";
    const QString old = path("OLD.CFG");
    writeBytes(old, sheetLines);
    openSettings(old);
    QTest::qWait(50);
    EXPECT_EQ(scanWindow()->shownPath(), "");
    EXPECT_FALSE(scanWindow()->loading());
    EXPECT_FALSE(scanWindow()->isVisible());
    const QString saved = path("NEW.CFG");
    prompts->paths.push_back(saved);
    menu(kSaveSettings);
    EXPECT_EQ(readBytes(saved), sheetLines);
    EXPECT_TRUE(prompts->messages.empty());
}

// The list's save and its read again change the data file: the points on the scan follow.
TEST_F(ScanWire, TheListsSaveAndReloadMoveThePointsOnTheScan) {
    sheet();
    const QString data = path("KITA.MND");
    const std::string header = "MeshSize=-1\r\n";
    const std::string middle =
        data::layoutRecord({"中", "35.4730", "136.4115", "100", "", "", ""}).bytes;
    const std::string corner =
        data::layoutRecord({"隅", "35.4500", "136.3730", "10", "", "", ""}).bytes;
    writeBytes(data, header + middle + corner);
    prompts->paths.push_back(data);
    menu(kOpenDataFile);
    openScan(photo());
    clickFrame();
    ASSERT_EQ(view()->points().size(), 2u);
    const QPointF cornerOnScan = view()->points()[1];

    menu(kShowList);
    ui::ListWindow* list = window->listWindow();
    ASSERT_NE(list, nullptr);
    list->table()->selectRow(0);
    child<QAction>("ListDelete")->trigger();  // answered Yes
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(view()->points().size(), 2u);  // nothing written yet
    child<QAction>("ListSave")->trigger();
    ASSERT_EQ(readBytes(data), header + corner);
    ASSERT_EQ(view()->points().size(), 1u);
    EXPECT_EQ(view()->points()[0], cornerOnScan);

    writeBytes(data, header + corner + middle + middle);
    child<QAction>("ListReload")->trigger();
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(view()->points().size(), 3u);
    EXPECT_EQ(prompts->messages.size(), 1u);  // the delete question alone
}

}  // namespace
}  // namespace ridgemap::test
