// One point from the typed sheet to the identified marker, through the real window.
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

QRgb pixel(const ui::Form1& w, double xTwips, double yTwips) {
    return w.canvas()->picture().pixel(ui::twipsToPixels(xTwips), ui::twipsToPixels(yTwips));
}

const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

TEST_F(WindowTest, RoadOfOnePoint) {
    QTest::mouseClick(child<QRadioButton>("Option1"), Qt::LeftButton);
    typeInto("Text2", "白山");
    typeInto("Text3", "35.4500");
    typeInto("Text4", "136.3730");
    type(text1(2), "370");
    type(text1(3), "370");
    type(text1(4), "452");
    type(text1(5), "452");
    type(text1(13), "226");
    type(text1(16), "185");
    click("Command2");
    EXPECT_EQ(text1(7)->text(), "35.4730");
    EXPECT_EQ(text1(8)->text(), "136.4115");
    EXPECT_EQ(focusedName(), "Text1(6)");

    const QString file = path("KITA.MND");
    prompts->paths.push_back(file);
    menu("MNUDS");
    EXPECT_EQ(readBytes(file), "MeshSize=-1\r\n");
    EXPECT_EQ(window->currentDataFile(), file);

    type(text1(6), "剣ヶ峰");
    type(text1(9), "1234");
    type(text1(10), "A1");
    type(text1(11), "1");
    type(text1(12), "テスト");
    prompts->answers.push_back(ui::kAnswerYes);
    click("Command3");
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0], (ShownMessage{"データを登録しますか？", 4, "データ登録"}));
    const std::string record =
        "\x8c\x95\x83\x96\x95\xf4"  // 剣ヶ峰, bytes 1-6
        "            "              // to column 19
        "35.4730 "
        "136.4115 "
        "1234    "
        "A1              "
        "1 "
        "\x83\x65\x83\x58\x83\x67"  // テスト
        "\r\n";
    EXPECT_EQ(readBytes(file), "MeshSize=-1\r\n" + record);
    EXPECT_EQ(labelText(30), "1");
    EXPECT_EQ(pixel(*window, 3000 + 30, 2000), kBlue);

    click("Command4");
    EXPECT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(labelText(23), "白山  2.5万");
    EXPECT_EQ(labelText(15), "35.4500");
    EXPECT_EQ(labelText(16), "35.5000");
    EXPECT_EQ(labelText(17), "136.3730");
    EXPECT_EQ(labelText(18), "136.4500");
    EXPECT_EQ(labelText(30), "3");
    EXPECT_EQ(focusedName(), "Text1(13)");
    // The west edge 136.3730 lies 30 seconds past a minute: verticals from 400 twips on.
    for (int x : {400, 1200, 2000, 2800, 3600, 4400, 5200}) {
        EXPECT_EQ(pixel(*window, x, 100), kGrey) << x;
    }
    EXPECT_EQ(pixel(*window, 800, 100), kWhite);
    for (int y : {800, 1600, 2400, 3200}) EXPECT_EQ(pixel(*window, 100, y), kGrey) << y;
    EXPECT_EQ(pixel(*window, 3000 + 30, 2000), kRed);  // the registered point, now read back
    EXPECT_EQ(pixel(*window, 3000, 2000), kWhite);     // a ring, not a disc

    rightClick(3000, 2000);
    EXPECT_EQ(text1(17)->text(), "剣ヶ峰 ");
    EXPECT_EQ(text1(18)->text(), "35.4730");
    EXPECT_EQ(text1(19)->text(), "136.4115");
    EXPECT_EQ(text1(20)->text(), "1234");
    EXPECT_EQ(focusedName(), "Text1(6)");
    EXPECT_EQ(prompts->messages.size(), 1u);
}

}  // namespace
}  // namespace ridgemap::test
