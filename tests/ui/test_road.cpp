// One point from the typed sheet to the identified marker, through the real window.
#include "window_fixture.hpp"

namespace ridgemap::test {
namespace {

QRgb pixel(const ui::MainWindow& w, double xTwips, double yTwips) {
    return w.canvas()->picture().pixel(ui::twipsToPixels(xTwips), ui::twipsToPixels(yTwips));
}

const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);

TEST_F(WindowTest, RoadOfOnePoint) {
    QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
    typeInto(kSheetName, "白山");
    typeInto(kSouth, "35.4500");
    typeInto(kWest, "136.3730");
    type(field(kLeftSide), "370");
    type(field(kRightSide), "370");
    type(field(kTopSide), "452");
    type(field(kBottomSide), "452");
    type(field(kFromLeft), "226");
    type(field(kFromBottom), "185");
    click(kCompute);
    EXPECT_EQ(field(kLatitude)->text(), "35.4730");
    EXPECT_EQ(field(kLongitude)->text(), "136.4115");
    EXPECT_EQ(focusedName(), kName);

    const QString file = path("KITA.MND");
    prompts->paths.push_back(file);
    menu(kNewDataFile);
    EXPECT_EQ(readBytes(file), "MeshSize=-1\r\n");
    EXPECT_EQ(window->currentDataFile(), file);

    type(field(kName), "剣ヶ峰");
    type(field(kElevation), "1234");
    type(field(kIndex), "A1");
    type(field(kAttribute), "1");
    type(field(kComment), "テスト");
    prompts->answers.push_back(ui::kAnswerYes);
    click(kRegister);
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
    EXPECT_EQ(labelText(kCount), "1");
    EXPECT_EQ(pixel(*window, 3000 + 30, 2000), kBlue);

    click(kShowMap);
    EXPECT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(labelText(kSheetTitle), "白山  2.5万");
    EXPECT_EQ(labelText(kSouthEdge), "35.4500");
    EXPECT_EQ(labelText(kNorthEdge), "35.5000");
    EXPECT_EQ(labelText(kWestEdge), "136.3730");
    EXPECT_EQ(labelText(kEastEdge), "136.4500");
    EXPECT_EQ(labelText(kCount), "3");
    EXPECT_EQ(focusedName(), kFromLeft);
    // The west edge 136.3730 lies 30 seconds past a minute: verticals from 400 twips on.
    for (int x : {400, 1200, 2000, 2800, 3600, 4400, 5200}) {
        EXPECT_EQ(pixel(*window, x, 100), kGrey) << x;
    }
    EXPECT_EQ(pixel(*window, 800, 100), kWhite);
    for (int y : {800, 1600, 2400, 3200}) EXPECT_EQ(pixel(*window, 100, y), kGrey) << y;
    EXPECT_EQ(pixel(*window, 3000 + 30, 2000), kRed);  // the registered point, now read back
    EXPECT_EQ(pixel(*window, 3000, 2000), kWhite);     // a ring, not a disc

    rightClick(3000, 2000);
    EXPECT_EQ(field(kShownName)->text(), "剣ヶ峰 ");
    EXPECT_EQ(field(kShownLatitude)->text(), "35.4730");
    EXPECT_EQ(field(kShownLongitude)->text(), "136.4115");
    EXPECT_EQ(field(kShownElevation)->text(), "1234");
    EXPECT_EQ(focusedName(), kName);
    EXPECT_EQ(prompts->messages.size(), 1u);
}

// The 1:50,000 scale end to end: Option2 selected, or neither (the window as it opens), both
// mean 1:50,000: the spans of 10 and 15 minutes in compute, the edge labels and the places.
class FiftyThousand : public WindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FiftyThousand, RoadOfOnePoint) {
    if (GetParam()) QTest::mouseClick(child<QRadioButton>(kScale50000), Qt::LeftButton);
    EXPECT_FALSE(child<QRadioButton>(kScale25000)->isChecked());
    typeInto(kSheetName, "白山");
    typeInto(kSouth, "35.4000");
    typeInto(kWest, "136.3000");
    const char* sides[] = {"369.8", "369.9", "451.8", "452.7"};
    for (int i = 0; i < 4; ++i) type(text1(2 + i), sides[i]);
    type(field(kFromLeft), "300.0");
    type(field(kFromBottom), "100.0");
    click(kCompute);
    EXPECT_EQ(field(kLatitude)->text(), "35.4242");
    EXPECT_EQ(field(kLongitude)->text(), "136.3957");

    const QString file = path("GOJU.MND");
    prompts->paths.push_back(file);
    menu(kNewDataFile);
    type(field(kName), "剣ヶ峰");
    type(field(kElevation), "1234");
    click(kRegister);
    ASSERT_EQ(prompts->messages.size(), 1u);  // the question alone
    // 35°42'42" and 136°39'57" on a sheet of 600" by 900": 400 twips to the minute.
    const double x = 6000.0 / 900 * (491997 - 491400);
    const double y = 4000.0 / 600 * (129000 - 128562);
    EXPECT_EQ(pixel(*window, x + 30, y), kBlue);
    EXPECT_EQ(pixel(*window, x, y), kWhite);
    EXPECT_EQ(labelText(kCount), "1");

    click(kShowMap);
    EXPECT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(labelText(kSheetTitle), "白山  5万");
    EXPECT_EQ(labelText(kSouthEdge), "35.4000");
    EXPECT_EQ(labelText(kNorthEdge), "35.5000");
    EXPECT_EQ(labelText(kWestEdge), "136.3000");
    EXPECT_EQ(labelText(kEastEdge), "136.4500");
    EXPECT_EQ(labelText(kCount), "3");
    for (int gx : {800, 1600, 5600}) EXPECT_EQ(pixel(*window, gx, 100), kGrey) << gx;  // 2 minutes
    EXPECT_EQ(pixel(*window, x + 30, y), kRed);
    EXPECT_EQ(window->table().entry(2).plotX, x);
    EXPECT_EQ(window->table().entry(2).plotY, y);

    rightClick(x, y);
    EXPECT_EQ(field(kShownName)->text(), "剣ヶ峰 ");
    EXPECT_EQ(field(kShownLatitude)->text(), "35.4242");
    // The same point on a 1:25,000 sheet of the same corner lies off it.
    QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
    click(kShowMap);
    EXPECT_EQ(labelText(kSheetTitle), "白山  2.5万");
    EXPECT_EQ(labelText(kNorthEdge), "35.4500");
    EXPECT_EQ(pixel(*window, x, y + 30), kWhite);
}

INSTANTIATE_TEST_SUITE_P(Options, FiftyThousand, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? kScale50000 : "Neither"; });

class Road : public WindowTest {
  protected:
    // A sheet of 1:25,000 with the given west edge, and a data file of the given lines.
    void sheet(const QString& west, const std::string& lines = "MeshSize=-1\r\n") {
        QTest::mouseClick(child<QRadioButton>(kScale25000), Qt::LeftButton);
        field(kSheetName)->setText("白山");
        field(kSouth)->setText("35.4500");
        field(kWest)->setText(west);
        writeBytes(path("KITA.MND"), lines);
        prompts->paths.push_back(path("KITA.MND"));
        menu(kOpenDataFile);
    }
};

// The grid's verticals follow the seventh character of the west edge as typed: a 3 there (30
// seconds past a minute) starts them 400 twips in.
TEST_F(Road, GridFollowsTheSeventhCharacterOfTheWestEdge) {
    const struct {
        const char* west;
        int first;
    } cases[] = {{"136.373", 400}, {"136.37", 800}, {"136.3730", 400}, {"136.4500", 800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.west);
        sheet(c.west);
        click(kShowMap);
        ASSERT_TRUE(prompts->messages.empty());
        const int other = c.first == 400 ? 800 : 400;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(pixel(*window, c.first + 800 * i, 100), kGrey) << i;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(pixel(*window, other + 800 * i, 100), kWhite) << i;
    }
}

TEST_F(Road, OpeningADataFileMovesTheFocusToTheFirstDistance) {
    field(kSheetName)->setFocus();
    prompts->paths.push_back(path("none.mnd"));  // need not exist
    menu(kOpenDataFile);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_EQ(focusedName(), kFromLeft);
}

// A register after show map stores the point as the entry after the count, and the file holds
// it as the line after the last.
TEST_F(Road, RegisterAfterShowMapStoresTheEntryAfterTheCount) {
    const std::string records = "A 35.4730 136.4115 1 \r\nB 35.4600 136.3900 2 \r\n";
    sheet("136.3730", "MeshSize=-1\r\n" + records);
    click(kShowMap);
    ASSERT_EQ(labelText(kCount), "4");
    field(kName)->setText("剣ヶ峰");
    field(kLatitude)->setText("35.4800");
    field(kLongitude)->setText("136.4000");
    field(kElevation)->setText("1234");
    click(kRegister);
    EXPECT_EQ(labelText(kCount), "5");
    EXPECT_EQ(window->table().entry(5).name, "剣ヶ峰");
    EXPECT_DOUBLE_EQ(window->table().entry(5).latitude, 35.48);
    EXPECT_EQ(window->table().entry(4).name, "");  // the file's last line end leaves it empty
    EXPECT_EQ(window->table().entry(2).name, "A ");
    click(kShowMap);
    EXPECT_EQ(labelText(kCount), "5");  // four lines read back
    rightClick(2000, 1600);  // 35°48' and 136°40' on the sheet from 35°45', 136°37'30"
    EXPECT_EQ(field(kShownName)->text(), "剣ヶ峰 ");
}

}  // namespace
}  // namespace ridgemap::test
