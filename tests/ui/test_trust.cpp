// What the window shows can be trusted: no position stays after a compute or a scan click that
// measured nothing, slips are marked where they are typed, and the canvas follows the data file.
#include <QClipboard>
#include <QImage>
#include <QPointF>
#include <string>

#include "data/cp932.hpp"
#include "scan_files.hpp"
#include "ui/scanview.hpp"
#include "ui/scanwindow.hpp"
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

const QString kError = QStringLiteral("エラーメッセージ");
const ShownMessage kMissingInput{"未入力の項目があります", 48, kError};
const QColor kWarned(255, 220, 220);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(128, 128, 128);

std::string cp932(const char* text) {
    return *data::encodeCp932(text);
}

// Points of the 1:25,000 sheet at 35.4500 / 136.3730, and where they are on the canvas.
const std::string kCentreRecord = cp932("北岳 35.4730 136.4115 3193 \r\n");     // (3000, 2000)
const std::string kSouthWestRecord = cp932("南峰 35.4615 136.3909 1200 \r\n");  // (1320, 3000)
const std::string kWestRecord = cp932("西峰 35.4700 136.3800 900 \r\n");

class Trust : public WindowTest {
  protected:
    // The sheet of 1:25,000 with a rectangular frame, typed.
    void sheet() {
        QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
        type(field(kSheetName), "白山");
        type(field(kSouth), "35.4500");
        type(field(kWest), "136.3730");
        type(field(kLeftSide), "370");
        type(field(kRightSide), "370");
        type(field(kTopSide), "452");
        type(field(kBottomSide), "452");
    }
    QString dataFile(const QString& name, const std::string& bytes) {
        const QString f = path(name);
        writeBytes(f, bytes);
        return f;
    }
    void open(const QString& file) {
        prompts->paths.push_back(file);
        menu(kOpenDataFile);
    }
    QRgb pixel(double xTwips, double yTwips) const {
        return window->canvas()->picture().pixel(ui::twipsToPixels(xTwips),
                                                 ui::twipsToPixels(yTwips));
    }
    // A marker's ring passes 30 twips east of its point.
    QRgb ringAt(double xTwips, double yTwips) const { return pixel(xTwips + 30, yTwips); }
    QString text(const QString& name) const { return field(name)->text(); }
    bool warned(const QString& name) const {
        return field(name)->palette().color(QPalette::Base) == kWarned;
    }
};

// A compute that cannot compute empties the position the point before left, so register
// refuses for the missing field instead of writing the new name with the other summit's place.
TEST_F(Trust, AFailedComputeLeavesNoPositionToRegister) {
    const struct {
        const char* what;
        QString clearedField;  // emptied, or set to "0" for the side
        const char* set;
        ShownMessage message;
        QString focus;
    } cases[] = {
        {"a distance across missing", kFromLeft, "", kMissingInput, kName},
        {"a bottom side of 0", kBottomSide, "0", {"計算出来ませんでした", 48, kError}, kLeftSide},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (QLineEdit* e : window->findChildren<QLineEdit*>()) e->clear();
        prompts->messages.clear();
        sheet();
        const QString file = path("KITA.MND");
        prompts->paths.push_back(file);
        prompts->answers.push_back(ui::kAnswerYes);  // replacing the file of the case before
        menu(kNewDataFile);

        // The first summit, computed and registered.
        type(field(kFromLeft), "226");
        type(field(kFromBottom), "185");
        click(kCompute);
        ASSERT_EQ(text(kLatitude), "35.4730");
        ASSERT_EQ(text(kLongitude), "136.4115");
        type(field(kName), "北岳");
        type(field(kElevation), "3193");
        click(kRegister);
        const std::string registered = readBytes(file);
        ASSERT_NE(registered, "MeshSize=-1\r\n");

        // The next one: its name and elevation typed, its distances not all there.
        field(kName)->clear();
        type(field(kName), "間ノ岳");
        field(kElevation)->clear();
        type(field(kElevation), "3190");
        field(c.clearedField)->clear();
        if (*c.set) type(field(c.clearedField), c.set);
        prompts->messages.clear();
        click(kCompute);
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(prompts->messages[0], c.message);
        EXPECT_EQ(text(kLatitude), "");
        EXPECT_EQ(text(kLongitude), "");
        EXPECT_EQ(focusedName(), c.focus);

        click(kRegister);
        ASSERT_EQ(prompts->messages.size(), 2u);  // nothing asked
        EXPECT_EQ(prompts->messages[1], kMissingInput);
        EXPECT_EQ(focusedName(), kName);
        EXPECT_TRUE(readBytes(file) == registered);
    }
}

// The same for a click on the scan that measures nothing: before the frame is set, and
// outside it.
TEST_F(Trust, AScanClickThatMeasuresNothingLeavesNoPosition) {
    sheet();
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString scan = path("hakusan.png");
    ASSERT_TRUE(writeImage(image, scan, "png"));
    prompts->paths.push_back(scan);
    menu(kOpenScan);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const ui::ScanWindow* w = window->scanWindow();
            return w && !w->loading() && w->shownPath() == scan;
        },
        20000));
    ui::ScanView* view = window->scanWindow()->view();
    const auto pick = [&](QPointF at) {
        view->setCrosshair(at);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Return);
    };
    const auto computed = [&] {
        type(field(kFromLeft), "226");
        type(field(kFromBottom), "185");
        click(kCompute);
        ASSERT_EQ(text(kLatitude), "35.4730");
    };

    computed();
    pick({100, 75});
    EXPECT_EQ(window->scanWindow()->statusText(),
              "地点をクリックする前に図郭の四隅を指定してください（四隅を指定：C キー）");
    EXPECT_EQ(text(kLatitude), "");
    EXPECT_EQ(text(kLongitude), "");

    window->scanWindow()->setFrame({{10, 10}, {190, 10}, {10, 140}, {190, 140}});
    click(kClear);
    computed();
    pick({199, 149});
    EXPECT_EQ(window->scanWindow()->statusText(),
              "図郭の外です。図郭の中の地点をクリックしてください");
    EXPECT_EQ(text(kLatitude), "");
    EXPECT_EQ(text(kLongitude), "");

    // A click inside measures, and the position is there again.
    pick({100, 75});
    EXPECT_EQ(text(kLatitude), "35.4730");
    EXPECT_EQ(text(kLongitude), "136.4115");
    EXPECT_TRUE(prompts->messages.empty());
}

// A slip where it is typed: the light-red background and why, in the tooltip; compute still
// computes as it always did.
TEST_F(Trust, SlipsAreMarkedWhereTheyAreTypedAndComputeStillRuns) {
    const struct {
        QString field;
        const char* typed;  // typed key by key; pasted when it starts with a minus
        const char* toolTip;
        const char* latitude;
        const char* longitude;
    } cases[] = {
        {kSouth, "35.4570", "地形図の緯度 35.4570 の分か秒が60以上です（度.分分秒秒で入力します）",
         "35.4840", "136.4115"},
        {kSouth, "12.0000",
         "地形図の緯度 12.0000 は日本の地形図の範囲（南西隅が北緯20〜46度）の外です", "12.0230",
         "136.4115"},
        {kWest, "100.3730",
         "地形図の経度 100.3730 は日本の地形図の範囲（南西隅が東経122〜154度）の外です", "35.4730",
         "100.4115"},
        {kLeftSide, "0",
         "左辺 0 は辺の長さになりません（0より大きい長さを入力します）\n入力された長さ 0 は目安の "
         "369.8 mm と 100.00 % 違います（1 % を超えています）",
         "35.5000", "136.4115"},
        {kFromLeft, "999",
         "左辺からの距離 999 が図郭の幅（上辺・下辺の長い方 452）を超えています（地点が図郭の外に"
         "なります）",
         "35.4730", "136.5405"},
        {kFromBottom, "-5", "下辺からの距離 -5 が負の値です（地点が図郭の外になります）", "35.4456",
         "136.4115"},
    };
    const QColor normal = QApplication::palette().color(QPalette::Base);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sheet();
        type(field(kFromLeft), "226");
        type(field(kFromBottom), "185");
        for (const char* name : {kSouth, kWest, kFromLeft, kFromRight, kFromTop, kFromBottom}) {
            ASSERT_FALSE(warned(name)) << name;
            ASSERT_EQ(field(name)->toolTip(), "") << name;
        }

        QLineEdit* e = field(c.field);
        const QString before = e->text();
        e->clear();
        if (c.typed[0] == '-') {
            QApplication::clipboard()->setText(QString::fromUtf8(c.typed));
            e->setFocus();
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else {
            type(e, QString::fromUtf8(c.typed));
        }
        ASSERT_EQ(e->text(), c.typed);
        EXPECT_TRUE(warned(c.field));
        EXPECT_EQ(e->toolTip(), QString::fromUtf8(c.toolTip));
        click(kCompute);
        EXPECT_TRUE(prompts->messages.empty());
        EXPECT_EQ(text(kLatitude), c.latitude);
        EXPECT_EQ(text(kLongitude), c.longitude);

        // Mended, the mark goes.
        e->setText(before);
        EXPECT_FALSE(warned(c.field));
        EXPECT_EQ(e->palette().color(QPalette::Base), normal);
        for (QLineEdit* each : window->findChildren<QLineEdit*>()) each->clear();
    }
}

// A distance is judged against the sides it runs along: changing a side marks or clears it.
TEST_F(Trust, ADistanceIsMarkedAgainstTheSidesAsTheyChange) {
    sheet();
    type(field(kFromTop), "371");
    EXPECT_TRUE(warned(kFromTop));
    EXPECT_FALSE(warned(kFromRight));
    field(kRightSide)->setText("371.5");  // the longer side now holds it
    EXPECT_FALSE(warned(kFromTop));
    EXPECT_EQ(field(kFromTop)->toolTip(), "");
    field(kRightSide)->clear();
    field(kLeftSide)->clear();  // no side to judge by
    EXPECT_FALSE(warned(kFromTop));
    type(field(kLeftSide), "300");
    EXPECT_TRUE(warned(kFromTop));
    EXPECT_EQ(field(kFromTop)->toolTip(),
              "上辺からの距離 371 が図郭の高さ（左辺・右辺の長い方 300）を超えています（地点が図郭"
              "の外になります）");
}

class FollowTheFile : public Trust {
  protected:
    void SetUp() override {
        Trust::SetUp();
        sheet();
        first = dataFile("KITA.MND", "MeshSize=-1\r\n" + kCentreRecord);
        second = dataFile("MINAMI.MND",
                          "MeshSize=-1\r\n" + kSouthWestRecord + kCentreRecord + kWestRecord);
        open(first);
        click(kShowMap);
        ASSERT_TRUE(prompts->messages.empty());
        ASSERT_EQ(labelText(kCount), "3");
        ASSERT_EQ(ringAt(3000, 2000), kRed);
        ASSERT_EQ(ringAt(1320, 3000), kWhite);
    }
    // What a right-click at a place finds: the name, or the retry message.
    QString identified(double xTwips, double yTwips) {
        field(kShownName)->clear();
        prompts->messages.clear();
        rightClick(xTwips, yTwips);
        if (!prompts->messages.empty()) return prompts->messages.back().text;
        return text(kShownName);
    }

    QString first, second;
};

// Opening or making a data file while a sheet is shown draws the new file on it, as show map
// does: its markers, its points under the right-click, its count.
TEST_F(FollowTheFile, OpeningOrMakingADataFileRedrawsTheSheet) {
    open(second);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_EQ(focusedName(), kFromLeft);  // where opening puts it
    EXPECT_EQ(labelText(kCount), "5");
    EXPECT_EQ(ringAt(1320, 3000), kRed);
    EXPECT_EQ(ringAt(3000, 2000), kRed);
    EXPECT_EQ(identified(1320, 3000), "南峰 ");
    EXPECT_EQ(labelText(kSheetTitle), "白山  2.5万");
    EXPECT_EQ(pixel(400, 100), kGrey);

    // Back to the first: the second's points are gone from the canvas and the right-click.
    open(first);
    EXPECT_EQ(labelText(kCount), "3");
    EXPECT_EQ(ringAt(1320, 3000), kWhite);
    EXPECT_EQ(identified(1320, 3000), "もう一度やり直して下さい");
    EXPECT_EQ(identified(3000, 2000), "北岳 ");

    // A new file: the sheet with its grid and nothing on it; its header alone is read.
    field(kName)->setFocus();
    prompts->paths.push_back(path("NEW.MND"));
    menu(kNewDataFile);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_EQ(focusedName(), kName);  // the new-file command moves no focus
    EXPECT_EQ(readBytes(path("NEW.MND")), "MeshSize=-1\r\n");
    EXPECT_EQ(labelText(kCount), "2");
    EXPECT_EQ(ringAt(3000, 2000), kWhite);
    EXPECT_EQ(pixel(400, 100), kGrey);
    EXPECT_EQ(identified(3000, 2000), "もう一度やり直して下さい");
}

// A file that cannot be read ends as show map ends: its message, the sheet drawn without
// markers, the count as it was, and only the entries read before the failure.
TEST_F(FollowTheFile, AFileThatCannotBeReadEndsInShowMapsMessage) {
    open(second);
    ASSERT_EQ(labelText(kCount), "5");
    prompts->messages.clear();
    open(dataFile("BAD.MND", "MeshSize=-1\r\n" + kSouthWestRecord + "\r\n" + kCentreRecord));
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0],
              (ShownMessage{"みねあるきデータが読み込めません：3行目", 0, kError}));
    EXPECT_EQ(labelText(kCount), "5");
    EXPECT_EQ(ringAt(1320, 3000), kWhite);
    EXPECT_EQ(ringAt(3000, 2000), kWhite);
    EXPECT_EQ(pixel(400, 100), kGrey);
    EXPECT_EQ(identified(3000, 2000), "もう一度やり直して下さい");

    // A name that is not there yet, as register would make it: show map's message for it.
    prompts->messages.clear();
    open(path("NONE.MND"));
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0],
              (ShownMessage{"みねあるきデータが読み込めません：0行目", 0, kError}));
    EXPECT_EQ(window->currentDataFile(), path("NONE.MND"));
}

// No sheet shown, no drawing: a cancelled dialog, a corner no longer typed, no map yet.
TEST_F(FollowTheFile, WithoutASheetShownTheCanvasIsLeftAlone) {
    prompts->paths.push_back("");
    menu(kOpenDataFile);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0], (ShownMessage{"ファイルを開けませんでした", 0, kError}));
    EXPECT_EQ(labelText(kCount), "3");

    // The corner gone, show map would refuse; opening asks nothing of it.
    field(kSouth)->clear();
    prompts->messages.clear();
    open(second);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_EQ(labelText(kCount), "3");
    EXPECT_EQ(ringAt(1320, 3000), kWhite);
}

TEST_F(Trust, BeforeAnyMapOpeningDrawsNothing) {
    sheet();
    open(dataFile("KITA.MND", "MeshSize=-1\r\n" + kCentreRecord));
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_EQ(labelText(kCount), "");
    EXPECT_EQ(pixel(400, 100), kWhite);
    EXPECT_EQ(ringAt(3000, 2000), kWhite);
}

}  // namespace
}  // namespace ridgemap::test
