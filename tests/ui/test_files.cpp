// Settings files and the canvas image through the window's menus.
#include <QFile>
#include <QImage>

#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

// Drives saving and opening of settings files and the saving of the canvas picture through the
// menus, then checks the bytes on disk, the fields and the recorded messages. A test queues its
// answer in prompts->paths before it triggers the menu command, since the command asks for its
// path while it runs. Messages pile up in prompts->messages until a test clears them, so the
// checks look at the whole list, its size or its last entry. The failure tests also check that
// fields or files stay as they were.
class Files : public WindowTest {
  protected:
    void fillSheet() {
        QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
        field(kSheetName)->setText("白山");
        field(kSouth)->setText("36.0730");
        field(kWest)->setText("136.3730");
        // In field order: left, right, top, bottom, which are text1(2) to text1(5). The "450.0" is
        // there to show that saving writes the text as typed, while opening formats it anew as
        // "450.".
        const char* sides[] = {"370.2", "370.4", "450.3", "450.0"};
        for (int i = 0; i < 4; ++i) text1(2 + i)->setText(sides[i]);
    }
    void openSettings(const QString& f) {
        prompts->paths.push_back(f);
        menu(kOpenSettings);
    }
};

TEST_F(Files, SettingsSaveAndOpen) {
    fillSheet();
    const QString f = path("HAKUSAN.CFG");
    prompts->paths.push_back(f);
    menu(kSaveSettings);
    EXPECT_TRUE(prompts->messages.empty());
    // One value a line, each ended by CR LF: the scale, the sheet name in CP932 (two bytes a
    // character), south, west, then the four sides.
    EXPECT_EQ(readBytes(f),
              " 2.5 \r\n\x94\x92\x8e\x52\r\n36.0730\r\n136.3730\r\n370.2\r\n370.4\r\n450.3\r\n"
              "450.0\r\n");

    // Open into a fresh-looking window: the option and every field come back formatted.
    child<QRadioButton>(kScale50000)->setChecked(true);
    for (const char* n : {kSheetName, kSouth, kWest}) field(n)->clear();
    for (const char* side : {kLeftSide, kRightSide, kTopSide, kBottomSide}) field(side)->clear();
    openSettings(f);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_TRUE(child<QRadioButton>(kScale25000)->isChecked());
    EXPECT_EQ(field(kSheetName)->text(), "白山");
    EXPECT_EQ(field(kSouth)->text(), "36.0730");
    EXPECT_EQ(field(kWest)->text(), "136.3730");
    EXPECT_EQ(field(kLeftSide)->text(), "370.2");
    EXPECT_EQ(field(kRightSide)->text(), "370.4");
    EXPECT_EQ(field(kTopSide)->text(), "450.3");
    EXPECT_EQ(field(kBottomSide)->text(), "450.");  // a whole number keeps its point
    EXPECT_EQ(focusedName(), kFromLeft);
}

TEST_F(Files, SettingsOpenFormatsAndFilters) {
    const QString f = path("b.CFG");
    // Each value tests one rule: corners are padded to four decimals (35.4 to 35.4000), sides are
    // rounded to one (450.55 to 450.6), lose a leading zero (0.5 to .5) and keep the point of a
    // whole number (370 to 370.).
    writeBytes(f, "5\r\nX\r\n35.4\r\n136.3\r\n0.5\r\n450.55\r\nabc\r\n370\r\n");
    openSettings(f);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_TRUE(child<QRadioButton>(kScale50000)->isChecked());
    EXPECT_EQ(field(kSouth)->text(), "35.4000");
    EXPECT_EQ(field(kWest)->text(), "136.3000");
    EXPECT_EQ(field(kLeftSide)->text(), ".5");
    EXPECT_EQ(field(kRightSide)->text(), "450.6");
    EXPECT_EQ(field(kTopSide)->text(), "");  // not a number: the field's filter empties it
    EXPECT_EQ(field(kBottomSide)->text(), "370.");
    for (const char* first : {" 2.5 ", "2.5"}) {
        writeBytes(f, std::string(first) + "\r\n");
        openSettings(f);
        EXPECT_TRUE(child<QRadioButton>(kScale25000)->isChecked()) << first;
        // A short file leaves the later slots as the last load left them.
        EXPECT_EQ(field(kSheetName)->text(), "X");
        EXPECT_EQ(field(kBottomSide)->text(), "370.");
    }
    // The load before this one left 1:25000 selected, so the check sees a real change: 7 selects
    // 1:50000 just as 5 does.
    writeBytes(f, " 7 \r\n");
    openSettings(f);
    EXPECT_TRUE(child<QRadioButton>(kScale50000)->isChecked());
}

TEST_F(Files, SettingsThatCannotBeOpened) {
    const QString f = path("c.CFG");
    const ShownMessage failed{"ファイルを開けませんでした", 48, "エラーメッセージ"};
    std::string eleven;
    // Every line is a valid number, so only the count of lines can be the reason for the refusal.
    for (int i = 0; i < 11; ++i) eleven += "5\r\n";
    for (const std::string& bytes : {eleven, std::string("abc\r\nX\r\n"), std::string()}) {
        prompts->messages.clear();
        // A marker text: the "abc" file has X as its sheet name, which would show up here if
        // fields were filled before the first line was checked.
        field(kSheetName)->setText("unchanged");
        writeBytes(f, bytes);
        openSettings(f);
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(prompts->messages[0], failed);
        EXPECT_EQ(field(kSheetName)->text(), "unchanged");
    }
    prompts->messages.clear();
    openSettings(path("missing.CFG"));
    EXPECT_EQ(prompts->messages.at(0), failed);
}

TEST_F(Files, SettingsSaveNeedsEverySheetField) {
    fillSheet();
    field(kTopSide)->clear();
    const QString f = path("d.CFG");
    prompts->paths.push_back(f);
    menu(kSaveSettings);
    EXPECT_EQ(prompts->messages.at(0),
              (ShownMessage{"未入力の項目があります", 48, "エラーメッセージ"}));
    // The focus goes to the first sheet field, not to the empty one.
    EXPECT_EQ(focusedName(), kSheetName);
    EXPECT_EQ(readBytes(f), "<missing>");
}

TEST_F(Files, SettingsSaveThatFailsKeepsTheOldFile) {
    fillSheet();
    field(kSheetName)->setText("😀");  // CP932 has no such character
    const QString f = path("e.CFG");
    writeBytes(f, "old\r\n");
    prompts->paths.push_back(f);
    menu(kSaveSettings);  // the overwrite question is answered Yes
    // The overwrite question is recorded first, so the failure is the last message. The old bytes
    // must survive even after that Yes.
    EXPECT_EQ(prompts->messages.back(),
              (ShownMessage{"条件設定ファイルを作成出来ませんでした", 0, "エラーメッセージ"}));
    EXPECT_EQ(readBytes(f), "old\r\n");
}

TEST_F(Files, SavedImageIsTheCanvas) {
    QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
    field(kSouth)->setText("35.4500");
    field(kWest)->setText("136.3000");
    const QString data = path("p.dat");
    // The place lies 2'30" north and 3'45" east of the corner, half of a sheet 5' high and 7'30"
    // wide, so its marker falls in the middle of the canvas, near pixel (200, 133).
    writeBytes(data, "-1\r\nA 35.4730 136.3345 1 \r\n");
    prompts->paths.push_back(data);
    menu(kOpenDataFile);
    click(kShowMap);
    ASSERT_TRUE(prompts->messages.empty());

    const QString f = path("sheet.BMP");
    prompts->paths.push_back(f);
    menu(kSaveImage);
    EXPECT_TRUE(prompts->messages.empty());
    const std::string bytes = readBytes(f);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    // BMP header numbers are little-endian. The casts matter: 401 is 0x191, and its low byte 0x91
    // would turn negative as a signed char.
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                           << 8;
    };
    EXPECT_EQ(u16(18), 401);  // 6015 twips
    EXPECT_EQ(u16(22), 267);  // 4005 twips
    EXPECT_EQ(u16(28), 24);   // bits per pixel
    QImage saved(f, "BMP");
    ASSERT_FALSE(saved.isNull());
    // Grid at 800 twips on a west edge of whole minutes, the marker in light red.
    EXPECT_EQ(saved.pixel(53, 10), qRgb(128, 128, 128));
    EXPECT_EQ(saved.pixel(200 + 2, 133), qRgb(255, 0, 0));
    // Both pictures are brought to one format, so that the comparison is about pixels and not
    // about how each image stores them.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              window->canvas()->picture().convertToFormat(QImage::Format_RGB32));

    menu(kClearImage);
    prompts->paths.push_back(f);
    menu(kSaveImage);  // replaces the old picture after a Yes
    // The list was empty until here, so the one message is the overwrite question, and the save
    // itself reported nothing.
    EXPECT_EQ(prompts->messages.size(), 1u);
    QImage white(f, "BMP");
    ASSERT_EQ(white.size(), QSize(401, 267));
    for (int y = 0; y < white.height(); ++y) {
        for (int x = 0; x < white.width(); ++x) {
            ASSERT_EQ(white.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
        }
    }
    // Identification still works on the stored places.
    rightClick(3000, 2000);
    EXPECT_EQ(field(kShownName)->text(), "A ");
}

TEST_F(Files, ImageSaveThatFailsKeepsTheOldFile) {
    // A folder already has this name, so no file can take its place.
    const QString folder = path("folder.BMP");
    ASSERT_TRUE(QDir().mkpath(folder));
    prompts->paths.push_back(folder);
    menu(kSaveImage);
    EXPECT_EQ(prompts->messages.back(),
              (ShownMessage{"画像を保存出来ませんでした", 48, "エラーメッセージ"}));
    const QString notFolder = path("plain");
    writeBytes(notFolder, "x");
    prompts->messages.clear();
    // The parent of this path is a plain file, so nothing can be created below it, and that file
    // must keep its content.
    prompts->paths.push_back(notFolder + "/a.BMP");
    menu(kSaveImage);
    EXPECT_EQ(prompts->messages.back().text, "画像を保存出来ませんでした");
    EXPECT_EQ(readBytes(notFolder), "x");
}

}  // namespace
}  // namespace ridgemap::test
