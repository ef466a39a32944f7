// Settings files and the canvas image through the window's menus.
#include <QFile>
#include <QImage>

#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

class Files : public WindowTest {
  protected:
    void fillSheet() {
        QTest::mouseClick(child<QRadioButton>("Option1"), Qt::LeftButton);
        field("Text2")->setText("白山");
        field("Text3")->setText("36.0730");
        field("Text4")->setText("136.3730");
        const char* sides[] = {"370.2", "370.4", "450.3", "450.0"};
        for (int i = 0; i < 4; ++i) text1(2 + i)->setText(sides[i]);
    }
    void openSettings(const QString& f) {
        prompts->paths.push_back(f);
        menu("MNUJO");
    }
};

TEST_F(Files, SettingsSaveAndOpen) {
    fillSheet();
    const QString f = path("HAKUSAN.CFG");
    prompts->paths.push_back(f);
    menu("MNUJS");
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_EQ(readBytes(f),
              " 2.5 \r\n\x94\x92\x8e\x52\r\n36.0730\r\n136.3730\r\n370.2\r\n370.4\r\n450.3\r\n"
              "450.0\r\n");

    // Open into a fresh-looking window: the option and every field come back formatted.
    child<QRadioButton>("Option2")->setChecked(true);
    for (const char* n : {"Text2", "Text3", "Text4"}) field(n)->clear();
    for (int i = 2; i <= 5; ++i) text1(i)->clear();
    openSettings(f);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked());
    EXPECT_EQ(field("Text2")->text(), "白山");
    EXPECT_EQ(field("Text3")->text(), "36.0730");
    EXPECT_EQ(field("Text4")->text(), "136.3730");
    EXPECT_EQ(text1(2)->text(), "370.2");
    EXPECT_EQ(text1(3)->text(), "370.4");
    EXPECT_EQ(text1(4)->text(), "450.3");
    EXPECT_EQ(text1(5)->text(), "450.");  // a whole number keeps its point
    EXPECT_EQ(focusedName(), "Text1(13)");
}

TEST_F(Files, SettingsOpenFormatsAndFilters) {
    const QString f = path("b.CFG");
    writeBytes(f, "5\r\nX\r\n35.4\r\n136.3\r\n0.5\r\n450.55\r\nabc\r\n370\r\n");
    openSettings(f);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_TRUE(child<QRadioButton>("Option2")->isChecked());
    EXPECT_EQ(field("Text3")->text(), "35.4000");
    EXPECT_EQ(field("Text4")->text(), "136.3000");
    EXPECT_EQ(text1(2)->text(), ".5");
    EXPECT_EQ(text1(3)->text(), "450.6");
    EXPECT_EQ(text1(4)->text(), "");  // not a number: the field's filter empties it
    EXPECT_EQ(text1(5)->text(), "370.");
    for (const char* first : {" 2.5 ", "2.5"}) {
        writeBytes(f, std::string(first) + "\r\n");
        openSettings(f);
        EXPECT_TRUE(child<QRadioButton>("Option1")->isChecked()) << first;
        // A short file leaves the later slots as the last load left them.
        EXPECT_EQ(field("Text2")->text(), "X");
        EXPECT_EQ(text1(5)->text(), "370.");
    }
    writeBytes(f, " 7 \r\n");
    openSettings(f);
    EXPECT_TRUE(child<QRadioButton>("Option2")->isChecked());
}

TEST_F(Files, SettingsThatCannotBeOpened) {
    const QString f = path("c.CFG");
    const ShownMessage failed{"ファイルを開けませんでした", 48, "エラーメッセージ"};
    std::string eleven;
    for (int i = 0; i < 11; ++i) eleven += "5\r\n";
    for (const std::string& bytes : {eleven, std::string("abc\r\nX\r\n"), std::string()}) {
        prompts->messages.clear();
        field("Text2")->setText("unchanged");
        writeBytes(f, bytes);
        openSettings(f);
        ASSERT_EQ(prompts->messages.size(), 1u);
        EXPECT_EQ(prompts->messages[0], failed);
        EXPECT_EQ(field("Text2")->text(), "unchanged");
    }
    prompts->messages.clear();
    openSettings(path("missing.CFG"));
    EXPECT_EQ(prompts->messages.at(0), failed);
}

TEST_F(Files, SettingsSaveNeedsEverySheetField) {
    fillSheet();
    text1(4)->clear();
    const QString f = path("d.CFG");
    prompts->paths.push_back(f);
    menu("MNUJS");
    EXPECT_EQ(prompts->messages.at(0),
              (ShownMessage{"未入力の項目があります", 48, "エラーメッセージ"}));
    EXPECT_EQ(focusedName(), "Text2");
    EXPECT_EQ(readBytes(f), "<missing>");
}

TEST_F(Files, SettingsSaveThatFailsKeepsTheOldFile) {
    fillSheet();
    field("Text2")->setText("😀");  // CP932 has no such character
    const QString f = path("e.CFG");
    writeBytes(f, "old\r\n");
    prompts->paths.push_back(f);
    menu("MNUJS");  // the overwrite question is answered Yes
    EXPECT_EQ(prompts->messages.back(),
              (ShownMessage{"条件設定ファイルを作成出来ませんでした", 0, "エラーメッセージ"}));
    EXPECT_EQ(readBytes(f), "old\r\n");
}

TEST_F(Files, SavedImageIsTheCanvas) {
    QTest::mouseClick(child<QRadioButton>("Option1"), Qt::LeftButton);
    field("Text3")->setText("35.4500");
    field("Text4")->setText("136.3000");
    const QString data = path("p.dat");
    writeBytes(data, "-1\r\nA 35.4730 136.3345 1 \r\n");
    prompts->paths.push_back(data);
    menu("MNUDO");
    click("Command4");
    ASSERT_TRUE(prompts->messages.empty());

    const QString f = path("sheet.BMP");
    prompts->paths.push_back(f);
    menu("MNUGS");
    EXPECT_TRUE(prompts->messages.empty());
    const std::string bytes = readBytes(f);
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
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
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              window->canvas()->picture().convertToFormat(QImage::Format_RGB32));

    menu("MNUGC");
    prompts->paths.push_back(f);
    menu("MNUGS");  // replaces the old picture after a Yes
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
    EXPECT_EQ(text1(17)->text(), "A ");
}

TEST_F(Files, ImageSaveThatFailsKeepsTheOldFile) {
    const QString folder = path("folder.BMP");
    ASSERT_TRUE(QDir().mkpath(folder));
    prompts->paths.push_back(folder);
    menu("MNUGS");
    EXPECT_EQ(prompts->messages.back(),
              (ShownMessage{"画像を保存出来ませんでした", 48, "エラーメッセージ"}));
    const QString notFolder = path("plain");
    writeBytes(notFolder, "x");
    prompts->messages.clear();
    prompts->paths.push_back(notFolder + "/a.BMP");
    menu("MNUGS");
    EXPECT_EQ(prompts->messages.back().text, "画像を保存出来ませんでした");
    EXPECT_EQ(readBytes(notFolder), "x");
}

}  // namespace
}  // namespace ridgemap::test
