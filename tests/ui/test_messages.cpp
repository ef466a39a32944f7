// Every way a command can end in its message, and what it leaves behind.
#include <QFile>
#include <QFileInfo>

#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

const QString kError = "エラーメッセージ";

// Shared steps for the message tests. The helpers fill fields and drive the real window, while the
// prompts object inherited from the fixture supplies file names and answers from queues and
// records the messages shown. Several tests need sheet() first, because show map refuses to run
// without the south and west corner.
class Messages : public WindowTest {
  protected:
    // Describes a 1:25,000 sheet with its corner at 35°45'00", 136°37'30". The place that point()
    // enters, 35°47'30" and 136°41'15", is then exactly the middle of the sheet, which is where
    // the tests look for its marker.
    void sheet() {
        QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
        field(kSouth)->setText("35.4500");
        field(kWest)->setText("136.3730");
        for (const char* side : {kLeftSide, kRightSide}) field(side)->setText("370");
        for (const char* side : {kTopSide, kBottomSide}) field(side)->setText("452");
    }
    void point(const QString& name = "剣ヶ峰") {
        field(kName)->setText(name);
        field(kLatitude)->setText("35.4730");
        field(kLongitude)->setText("136.4115");
        field(kElevation)->setText("1234");
    }
    // Writes the file before queueing its path and opening it by menu, then drops the messages so
    // that a later check sees just what follows. The name is the same on each call, so a second
    // call overwrites the first file.
    QString dataFile(const std::string& bytes = "MeshSize=-1\r\n") {
        const QString f = path("KITA.MND");
        writeBytes(f, bytes);
        prompts->paths.push_back(f);
        menu(kOpenDataFile);
        prompts->messages.clear();
        return f;
    }
    // Brings the count to n as a user would: show map of a file of n - 1 lines.
    QString countAt(long n) {
        // Show map leaves the count one past the lines it read. For n = 4 the header and two
        // records make three lines, hence the loop from 2 to n - 1. The sheet corner must be set
        // beforehand.
        std::string bytes = "MeshSize=-1\r\n";
        for (long k = 2; k < n; ++k) bytes += "P 10.0000 10.0000 0 \r\n";  // off the sheet
        const QString f = dataFile(bytes);
        click(kShowMap);
        EXPECT_EQ(labelText(kCount), QString::number(n));
        prompts->messages.clear();
        return f;
    }
    // An empty message stands in when none was shown, so a comparison fails normally instead of
    // reading the back of an empty vector.
    ShownMessage last() const {
        return prompts->messages.empty() ? ShownMessage{} : prompts->messages.back();
    }
};

// A compute that cannot compute empties the position with its message (test_trust.cpp follows
// it to register); the other fields stay.
TEST_F(Messages, ComputeWithMissingInputEmptiesThePositionOnly) {
    sheet();
    field(kName)->setText("剣ヶ峰");
    // Stale values, so that the empty texts asserted below prove that the command cleared them.
    field(kLatitude)->setText("11.1111");
    field(kLongitude)->setText("22.2222");
    type(field(kFromBottom), "185");  // Text1(13) and Text1(14) both empty
    click(kCompute);
    EXPECT_EQ(last(), (ShownMessage{"未入力の項目があります", 48, kError}));
    EXPECT_EQ(field(kLatitude)->text(), "");
    EXPECT_EQ(field(kLongitude)->text(), "");
    EXPECT_EQ(field(kName)->text(), "剣ヶ峰");
    EXPECT_EQ(field(kFromBottom)->text(), "185");
    EXPECT_EQ(focusedName(), kName);
}

TEST_F(Messages, ComputeOnAZeroBottomSideCannotCompute) {
    sheet();
    // A zero is still input, so it gets past the missing-field check and fails in the calculation,
    // with another message and another focus than an empty field gives.
    field(kBottomSide)->setText("0");
    field(kLatitude)->setText("11.1111");
    field(kLongitude)->setText("22.2222");
    type(field(kFromLeft), "10");
    type(field(kFromBottom), "10");
    click(kCompute);
    EXPECT_EQ(last(), (ShownMessage{"計算出来ませんでした", 48, kError}));
    EXPECT_EQ(field(kLatitude)->text(), "");
    EXPECT_EQ(field(kLongitude)->text(), "");
    EXPECT_EQ(field(kBottomSide)->text(), "0");
    EXPECT_EQ(focusedName(), kLeftSide);
}

TEST_F(Messages, RegisterNeedsEveryPointFieldAndADataFile) {
    for (const char* missing : {kName, kLatitude, kLongitude, kElevation}) {
        // Refilled in each round so that just one field is missing. No data file is open either,
        // yet the missing field is what gets reported: the fields are checked before the file.
        point();
        field(missing)->clear();
        click(kRegister);
        EXPECT_EQ(last(), (ShownMessage{"未入力の項目があります", 48, kError})) << missing;
        EXPECT_EQ(focusedName(), kName);
    }
    point();
    click(kRegister);
    EXPECT_EQ(last(), (ShownMessage{"データファイルが開かれていません", 48, kError}));
    EXPECT_EQ(labelText(kCount), "");
}

TEST_F(Messages, ShowMapNeedsADataFileAndTheSheetCorner) {
    // Neither a file nor a corner is there yet, and the file is complained of first.
    click(kShowMap);
    EXPECT_EQ(last(), (ShownMessage{"データファイルが開かれていません", 48, kError}));
    dataFile();
    // Half a corner is not enough: with the west edge given, the focus goes to the south field
    // that is still empty.
    field(kWest)->setText("136.3730");
    click(kShowMap);
    EXPECT_EQ(last(), (ShownMessage{"地形図の緯度、経度が未入力です", 48, kError}));
    EXPECT_EQ(focusedName(), kSouth);
}

TEST_F(Messages, ShowMapNamesTheLineItCannotRead) {
    sheet();
    const std::string record = "A 35.4730 136.4115 1234 \r\n";
    struct Case {
        std::string bytes;
        long line;
    } cases[] = {
        {"MeshSize=-1\r\n" + record + "\r\n" + record, 3},  // an empty line
        {"MeshSize=-1\r\nA\t35.4730\t136.4115\r\n", 2},     // tabs are no separators
        {"x\r\n", 1},
    };
    // Puts a known count on the label, so that the failing files below can be seen to leave it
    // alone.
    countAt(7);
    for (const Case& c : cases) {
        dataFile(c.bytes);
        click(kShowMap);
        EXPECT_EQ(
            last(),
            (ShownMessage{QStringLiteral("みねあるきデータが読み込めません：%1行目").arg(c.line), 0,
                          kError}));
        EXPECT_EQ(labelText(kCount), "7");            // the count stays as it was
        EXPECT_EQ(labelText(kSouthEdge), "35.4500");  // the edges are labelled all the same
    }
    prompts->paths.push_back(path("none.mnd"));
    menu(kOpenDataFile);
    click(kShowMap);
    EXPECT_EQ(last().text, "みねあるきデータが読み込めません：0行目");
}

TEST_F(Messages, ShowMapOfAFullFileFails) {
    sheet();
    std::string lines = "MeshSize=-1\r\n";
    for (int i = 2; i <= 3000; ++i) lines += "A 35.4730 136.4115 1234 \r\n";
    dataFile(lines);  // 3000 lines: the count 3001 passes the table
    click(kShowMap);
    EXPECT_EQ(last().text, "みねあるきデータが読み込めません：3001行目");
    dataFile(lines + "B 35.4730 136.4115 1 \r\n");  // line 3001 holds a record
    click(kShowMap);
    EXPECT_EQ(last().text, "みねあるきデータが読み込めません：3001行目");
    // One record is 26 bytes with its line end, so this cuts off exactly the last one. The 2999
    // lines left bring the count to 3000, the largest that fits.
    dataFile(lines.substr(0, lines.size() - 26));  // 2999 lines: shown
    click(kShowMap);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_EQ(labelText(kCount), "3000");
}

TEST_F(Messages, CancelledDialogsEndInTheirCommandsMessage) {
    // The number and the wording differ between commands, so each row carries its whole message
    // rather than sharing one.
    const struct {
        const char* action;
        ShownMessage message;
        const char* dialog;
        bool save;
    } cases[] = {
        {kNewDataFile, {"データファイルを作成出来ませんでした", 48, kError}, kDataFileDialog, true},
        {kOpenDataFile, {"ファイルを開けませんでした", 0, kError}, kDataFileDialog, false},
        {kOpenSettings, {"ファイルを開けませんでした", 48, kError}, kSettingsDialog, false},
        {kSaveSettings,
         {"条件設定ファイルを作成出来ませんでした", 0, kError},
         kSettingsDialog,
         true},
        {kSaveImage, {"画像を保存出来ませんでした", 48, kError}, kImageDialog, true},
    };
    for (const auto& c : cases) {
        // No path is queued in this test, which makes each dialog end as cancelled. Clearing both
        // records lets the sizes below show that a command asked once and complained once.
        prompts->messages.clear();
        prompts->dialogs.clear();
        menu(c.action);
        ASSERT_EQ(prompts->dialogs.size(), 1u) << c.action;
        EXPECT_EQ(prompts->dialogs[0].request.name, c.dialog);
        EXPECT_EQ(prompts->dialogs[0].save, c.save);
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(prompts->messages[0], c.message) << c.action;
    }
    EXPECT_TRUE(window->currentDataFile().isEmpty());
}

TEST_F(Messages, DialogsShowTheirFiltersAndRememberTheLastName) {
    const QString f = path("a.mnd");
    prompts->paths.push_back(f);
    menu(kOpenDataFile);
    menu(kNewDataFile);  // cancelled
    ASSERT_EQ(prompts->dialogs.size(), 2u);
    EXPECT_EQ(prompts->dialogs[0].request.filter, "みねあるき形式（*.MND,*.DAT）|*.MND;*.DAT");
    // The second dialog is offered the name chosen in the first, although it belongs to another
    // command.
    EXPECT_EQ(prompts->dialogs[1].request.fileName, f);
    EXPECT_EQ(window->currentDataFile(), f);  // a cancel leaves it
    // The part after the bar becomes a bracketed list parted by blanks, with lower-case copies
    // added so that a.mnd is also listed where file names are case-sensitive.
    EXPECT_EQ(ui::qtFilter("みねあるき形式（*.MND,*.DAT）|*.MND;*.DAT"),
              "みねあるき形式（*.MND,*.DAT） (*.MND *.DAT *.mnd *.dat)");
    menu(kOpenSettings);
    menu(kSaveImage);
    // The dialogs pile up through the test: 0 is the first open, 1 the cancelled new file, 2 the
    // settings and 3 the image.
    EXPECT_EQ(prompts->dialogs[2].request.filter, "条件設定ファイル（*.CFG）|*.CFG");
    EXPECT_EQ(prompts->dialogs[3].request.filter, "BMP形式（*.BMP）|*.BMP");
    // The extension a name typed without one gets.
    EXPECT_EQ(prompts->dialogs[0].request.defaultSuffix, "MND");
    EXPECT_EQ(prompts->dialogs[2].request.defaultSuffix, "CFG");
    EXPECT_EQ(prompts->dialogs[3].request.defaultSuffix, "BMP");
}

TEST_F(Messages, NewDataFileOfEachKind) {
    // The extension decides the header: MND files start with MeshSize=-1 and DAT files with a bare
    // -1. It may be all capitals or all small letters, but the mixed .Mnd is refused like .txt.
    // The refused names must come after MINAMI.DAT, since the check on the current file expects
    // that one to be the last made.
    const struct {
        const char* name;
        const char* bytes;  // nullptr: no file is made
    } cases[] = {
        // Each of its own name: Windows takes kita.mnd for KITA.MND.
        {"KITA.MND", "MeshSize=-1\r\n"}, {"minami.mnd", "MeshSize=-1\r\n"}, {"kita.dat", "-1\r\n"},
        {"MINAMI.DAT", "-1\r\n"},        {"higashi.txt", nullptr},          {"nishi.Mnd", nullptr},
    };
    for (const auto& c : cases) {
        prompts->messages.clear();
        const QString f = path(c.name);
        prompts->paths.push_back(f);
        menu(kNewDataFile);
        if (c.bytes) {
            EXPECT_TRUE(prompts->messages.empty()) << c.name;
            EXPECT_EQ(readBytes(f), c.bytes) << c.name;
        } else {
            EXPECT_EQ(last(), (ShownMessage{"データファイルを作成出来ませんでした", 48, kError}));
            EXPECT_FALSE(QFileInfo::exists(f)) << c.name;
            EXPECT_EQ(window->currentDataFile(), path("MINAMI.DAT"));  // the last one made
        }
    }
}

TEST_F(Messages, OverwriteNoLeavesEveryFileAsItWas) {
    const QString data = dataFile("MeshSize=-1\r\nA 35.4730 136.4115 1 \r\n");
    sheet();
    field(kSheetName)->setText("白山");
    const struct {
        const char* action;
        const char* name;
        const char* title;
    } cases[] = {
        {kNewDataFile, "OTHER.MND", "メッセージ"},
        {kSaveSettings, "a.CFG", "メッセージ"},
        {kSaveImage, "a.BMP", "メニュー"},
    };
    for (const auto& c : cases) {
        const QString f = path(c.name);
        writeBytes(f, "keep me");
        prompts->paths.push_back(f);
        // Answers the overwrite question; without it the question would not be declined.
        prompts->answers.push_back(ui::kAnswerNo);
        menu(c.action);
        EXPECT_EQ(last(), (ShownMessage{"同名のファイルが存在します。ファイルを上書しますか？", 260,
                                        c.title}))
            << c.action;
        EXPECT_EQ(readBytes(f), "keep me") << c.action;
    }
    // Declining the new file also keeps the earlier data file current, rather than switching to
    // OTHER.MND.
    EXPECT_EQ(window->currentDataFile(), data);
}

TEST_F(Messages, RegisterRefusesARecordThatWouldNotReadBack) {
    const QString f = dataFile();
    // The record has fixed columns, each of which must keep a blank at its end: 18 bytes for the
    // name, 8 for latitude and for elevation, 16 for the index and 2 for the attribute. Nine kanji
    // at two bytes each fill all 18, and 35.45123 fills all 8. Lengths count in the file's
    // encoding, not in characters.
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {kName, "北 岳", "山名に半角スペースは使えません"},
        {kName, "一二三四五六七八九", "山名が長すぎます"},  // 18 bytes leave no blank
        {kLatitude, "35.45123", "緯度が長すぎます"},
        {kElevation, "12345678", "標高が長すぎます"},
        {kIndex, "12345678901234567", "ｲﾝﾃﾞｯｸｽが長すぎます"},
        {kAttribute, "123", "属性が長すぎます"},
        {kComment, "😀", "コメントにファイルに書けない文字があります"},
        {kName, "峯😀", "山名にファイルに書けない文字があります"},
        {kLatitude, "\t 35.4730", "緯度に半角スペースは使えません"},  // pasted: a tab, then a blank
    };
    for (const auto& c : cases) {
        prompts->messages.clear();
        point();
        field(c.field)->setText(QString::fromUtf8(c.text));
        click(kRegister);
        // A single message means the refusal came instead of the question whether to register, not
        // after it.
        ASSERT_EQ(prompts->messages.size(), 1u) << c.text;
        EXPECT_EQ(prompts->messages[0], (ShownMessage{c.message, 48, kError}));
        EXPECT_EQ(focused(), field(c.field)) << c.text;
        // point() refills just the name, position and elevation. An index, attribute or comment
        // left here would spoil the next case.
        field(c.field)->clear();
    }
    EXPECT_EQ(readBytes(f), "MeshSize=-1\r\n");
    EXPECT_EQ(labelText(kCount), "");
}

// Records show map would pass over, or that name no place, are refused as well: they used to be
// written, and the point was then missing from the map without a word.
TEST_F(Messages, RegisterRefusesWhatShowMapWouldPassOver) {
    sheet();
    const QString f = dataFile();
    // The marker "-1" counts wherever it stands, so K-15 and an elevation of -12 are caught too.
    // 35.6000 reads as 60 minutes, one more than the form allows.
    const struct {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {kComment, "K-15", "「-1」を含むデータは読み込まれません"},
        {kIndex, "A-1", "「-1」を含むデータは読み込まれません"},
        {kElevation, "-12", "「-1」を含むデータは読み込まれません"},
        {kName, ";北岳", "山名が「;」か「[」で始まるデータは読み込まれません"},
        {kName, "[北岳", "山名が「;」か「[」で始まるデータは読み込まれません"},
        {kLatitude, "35.6000", "緯度の分と秒は60未満で入力してください"},
        {kLatitude, "95.0000", "緯度は-90〜90度の範囲で入力してください"},
        {kName, "北\t岳", "山名に制御文字（タブ）は使えません"},
    };
    for (const auto& c : cases) {
        prompts->messages.clear();
        point();
        field(c.field)->setText(QString::fromUtf8(c.text));
        ASSERT_EQ(field(c.field)->text(), QString::fromUtf8(c.text));  // the filter let it in
        click(kRegister);
        ASSERT_EQ(prompts->messages.size(), 1u) << c.text;
        EXPECT_EQ(prompts->messages[0], (ShownMessage{c.message, 48, kError}));
        EXPECT_EQ(focused(), field(c.field)) << c.text;
        field(c.field)->clear();
    }
    // Checked once after all the cases: a single record let through would show here.
    EXPECT_EQ(readBytes(f), "MeshSize=-1\r\n");
    EXPECT_EQ(labelText(kCount), "");
}

// Blanks typed at the ends of a field are dropped before the checks and the file.
TEST_F(Messages, BlanksAtTheEndsOfAFieldAreNotRefused) {
    sheet();
    const QString f = dataFile();
    type(field(kName), "剣ヶ峰 ");
    type(field(kLatitude), "35.4730 ");  // still a number to the field's filter
    type(field(kLongitude), " 136.4115");
    type(field(kElevation), "1234  ");
    click(kRegister);
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0].text, "データを登録しますか？");
    // The name takes 6 bytes and 12 blanks to fill its 18. The 22 blanks at the end are 4 left of
    // the elevation, 16 for the empty index and 2 for the empty attribute; the empty comment adds
    // nothing.
    EXPECT_EQ(readBytes(f), "MeshSize=-1\r\n\x8c\x95\x83\x96\x95\xf4" + std::string(12, ' ') +
                                "35.4730 136.4115 1234" + std::string(22, ' ') + "\r\n");
    prompts->messages.clear();
    field(kName)->setText("剣ヶ 峰 ");  // a blank inside stays refused
    click(kRegister);
    EXPECT_EQ(last(), (ShownMessage{"山名に半角スペースは使えません", 48, kError}));
}

TEST_F(Messages, JisFormsTypedAreWrittenAsTheFileGivesThemBack) {
    sheet();
    const QString f = dataFile();
    // The wave dash here and the fullwidth tilde expected from the map look alike but are
    // different characters. Making them the same would empty the test of its point.
    point("奥〜岳");                 // U+301C, as Linux input methods type it
    field(kComment)->setText("−5");  // U+2212
    click(kRegister);
    ASSERT_EQ(prompts->messages.size(), 1u);  // only the question
    const std::string bytes = readBytes(f);
    // The header line with its line end is 13 bytes, so the record starts there.
    EXPECT_EQ(bytes.substr(13, 6), "\x89\x9c\x81\x60\x8a\x78");  // 奥～岳
    // The comment starts at byte 61 of the record: 18 + 8 + 9 + 8 + 16 + 2 for the columns before
    // it.
    EXPECT_EQ(bytes.substr(13 + 61, 4),
              "\x81\x7c"
              "5\r");
    click(kShowMap);
    // The middle of the sheet in twips: 225 of 450 seconds across 6000, and 150 of 300 seconds
    // down 4000 from the north edge.
    rightClick(3000, 2000);
    EXPECT_EQ(field(kShownName)->text(), "奥～岳 ");
}

TEST_F(Messages, RegisterAnsweredNoStillMarksThePoint) {
    sheet();
    const QString f = dataFile();
    point();
    prompts->answers.push_back(ui::kAnswerNo);
    click(kRegister);
    EXPECT_EQ(readBytes(f), "MeshSize=-1\r\n");
    EXPECT_EQ(labelText(kCount), "1");
    // At 15 twips to the pixel the point (3000, 2000) falls on pixel (200, 133). The marker is a
    // ring of 30 twips, so its edge is 2 pixels to the right; blue marks a point registered but
    // not yet read back by show map.
    EXPECT_EQ(window->canvas()->picture().pixel(200 + 2, 133), qRgb(0, 0, 255));
    EXPECT_EQ(focusedName(), kName);
}

TEST_F(Messages, AFailedAppendStoresNothing) {
    sheet();
    // Gives the table and the label a known state before the file is switched to one that cannot
    // be written.
    countAt(4);
    prompts->paths.push_back(path("gone/KITA.MND"));  // a folder that is not there
    menu(kOpenDataFile);
    point();
    click(kRegister);
    EXPECT_EQ(last(), (ShownMessage{"データを登録出来ませんでした", 48, kError}));
    EXPECT_EQ(labelText(kCount), "4");
    // With the count at 4, a successful register would have filled entry 5 and drawn a ring.
    EXPECT_EQ(window->table().entry(5).name, "");
    EXPECT_EQ(window->canvas()->picture().pixel(200 + 2, 133), qRgb(255, 255, 255));
}

TEST_F(Messages, TheTableHoldsThreeThousandPoints) {
    sheet();
    const QString f = countAt(3000);
    const std::string before = readBytes(f);
    point();
    click(kRegister);
    EXPECT_EQ(last(), (ShownMessage{"地形図に表示出来る点は3000点までです", 48, "メッセージ"}));
    // The append comes before the table limit is met, so the point is in the file although the map
    // has no room for it.
    EXPECT_GT(readBytes(f).size(), before.size());  // the record itself is kept
    EXPECT_EQ(labelText(kCount), "3000");
}

TEST_F(Messages, RightClickAwayFromEveryPoint) {
    sheet();
    dataFile("MeshSize=-1\r\nA 35.4730 136.4115 1234 \r\n");
    click(kShowMap);
    // Set to a field the command does not choose itself, so that the check below shows a miss
    // leaves the focus alone.
    field(kLeftSide)->setFocus();
    // 60 twips are 4 pixels, twice the radius of the ring and too far to pick the point.
    rightClick(3000 + 60, 2000);
    EXPECT_EQ(last(), (ShownMessage{"もう一度やり直して下さい", 48, "メッセージ"}));
    EXPECT_EQ(focusedName(), kLeftSide);
    EXPECT_TRUE(field(kShownName)->text().isEmpty());
    // The empty entry of the header line sits at (0, 0) but is never picked.
    rightClick(0, 0);
    EXPECT_TRUE(field(kShownName)->text().isEmpty());
    prompts->messages.clear();
    // The left button, right on the point: it identifies nothing and shows no message, but it does
    // move the focus to the name.
    QTest::mouseClick(window->canvas(), Qt::LeftButton, {}, canvasPoint(3000, 2000));
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_TRUE(field(kShownName)->text().isEmpty());
    EXPECT_EQ(focusedName(), kName);
}

}  // namespace
}  // namespace ridgemap::test
