// The sheet's scan in the session: the frame the sheet should have, the scan kept with the
// settings, and a click on it measured and computed, without a window.
#include "session/scan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/pointfile.hpp"
#include "scripted_asker.hpp"
#include "session/session.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::session {
namespace {

using Writes = std::vector<std::pair<Field, std::string>>;

// An upright scan of the sheet at 10 pixels to the millimetre: its frame 4520 x 3700 pixels,
// the frame of a paper sheet 452 mm wide and 370 mm tall.
const core::FrameCorners kUpright{{0, 0}, {4520, 0}, {0, 3700}, {4520, 3700}};

class ScanSession : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ridgemap-scan-" + std::to_string(testsystem::processId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        f.option = ScaleOption::Option1;
        f[Field::SheetName] = "白山";
        f[Field::South] = "35.4500";
        f[Field::West] = "136.3730";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void sides(const char* left, const char* right, const char* top, const char* bottom) {
        f[Field::LeftSide] = left;
        f[Field::RightSide] = right;
        f[Field::TopSide] = top;
        f[Field::BottomSide] = bottom;
    }
    // A scan on disk, shown and framed.
    std::string framedScan(const core::FrameCorners& frame = kUpright) {
        const std::string p = path("hakusan.png");
        write(p, "not read by the session");
        session.scanShown(p);
        session.setScanFrame(frame);
        return p;
    }

    std::filesystem::path dir;
    Session session;
    ScriptedAsker asker;
    FieldTexts f;
};

TEST_F(ScanSession, SideHintsShowTheSheetsFrameAndMarkSidesFarFromIt) {
    sides("370", "", "452.0", "x");
    const std::vector<SideHint> hints = sideHints(f);
    ASSERT_EQ(hints.size(), 4u);
    const char* expected[] = {"369.8", "369.8", "451.7", "452.2"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(hints[i].field, static_cast<Field>(static_cast<int>(Field::LeftSide) + i));
        EXPECT_EQ(hints[i].placeholder, expected[i]);
        EXPECT_FALSE(hints[i].off) << i;
        EXPECT_EQ(hints[i].toolTip,
                  "図郭の辺長の目安：" + std::string(expected[i]) + " mm（UTM 第53帯）");
    }

    // 1 % of 369.80 is 3.70 mm; of 452.19, 4.52.
    const struct {
        Field field;
        const char* typed;
        bool off;
    } cases[] = {
        {Field::LeftSide, "373.4", false},   {Field::LeftSide, "373.6", true},
        {Field::LeftSide, "366.2", false},   {Field::LeftSide, "366.0", true},
        {Field::BottomSide, "456.6", false}, {Field::BottomSide, "456.8", true},
        {Field::BottomSide, "37.0", true},  // centimetres
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        sides("", "", "", "");
        f[c.field] = c.typed;
        const std::vector<SideHint> h = sideHints(f);
        ASSERT_EQ(h.size(), 4u);
        const SideHint& hint =
            h[static_cast<std::size_t>(c.field) - static_cast<std::size_t>(Field::LeftSide)];
        EXPECT_EQ(hint.off, c.off);
        EXPECT_EQ(hint.toolTip.starts_with("入力された長さ " + std::string(c.typed) + " は目安の "),
                  c.off)
            << hint.toolTip;
    }
    sides("380", "", "", "");
    EXPECT_EQ(sideHints(f)[0].toolTip,
              "入力された長さ 380 は目安の 369.8 mm と 2.76 % 違います（1 % を超えています）");

    // A 1:50,000 sheet: twice the degrees at half the scale, so much the same size on paper;
    // this one's south side lies further south, and is longer.
    f.option = ScaleOption::Option2;
    f[Field::South] = "35.4000";
    f[Field::West] = "136.3000";
    EXPECT_EQ(sideHints(f)[3].placeholder, "452.6");
    EXPECT_NEAR(*expectedProportion(f), (369.7838 + 369.8141) / (451.7044 + 452.6477), 1e-6);

    f[Field::West].clear();
    EXPECT_TRUE(sideHints(f).empty());
    EXPECT_FALSE(expectedProportion(f));
    EXPECT_EQ(expectedFrame(f).error().kind, data::ErrorKind::NotANumber);
}

TEST_F(ScanSession, TheScanIsSavedWithTheSheetAndOnlyItsOwnFileGivesItBack) {
    sides("370", "370", "452", "452");
    const std::string scan = framedScan();
    asker.paths.push_back(path("s.CFG"));
    ASSERT_FALSE(session.saveSettings(f, asker).message);
    const std::string sheetLines = " 2.5 \r\n" + *data::encodeCp932("白山") +
                                   "\r\n35.4500\r\n136.3730\r\n370\r\n370\r\n452\r\n452\r\n";
    EXPECT_EQ(bytesOf(path("s.CFG")), sheetLines + scan + "\r\n0 0 4520 0 0 3700 4520 3700\r\n");

    Session other;
    asker.paths.push_back(path("s.CFG"));
    ASSERT_FALSE(other.openSettings(asker).message);
    EXPECT_EQ(other.scan(), (data::SheetScan{scan, kUpright}));
    EXPECT_EQ(other.rememberedName(Dialog::Scan), scan);
    EXPECT_TRUE(asker.asked.empty());

    // An eight-line file is a sheet without a scan, though the slots still hold the last one.
    write(path("old.CFG"), sheetLines);
    asker.paths.push_back(path("old.CFG"));
    ASSERT_FALSE(other.openSettings(asker).message);
    EXPECT_EQ(other.settings().slot[9], scan);
    EXPECT_EQ(other.scan(), std::nullopt);
    asker.paths.push_back(path("again.CFG"));
    ASSERT_FALSE(other.saveSettings(f, asker).message);
    EXPECT_EQ(bytesOf(path("again.CFG")), sheetLines);

    // A file that cannot be opened leaves the sheet's scan as it was.
    asker.paths.push_back(path("s.CFG"));
    ASSERT_FALSE(other.openSettings(asker).message);
    asker.paths.push_back(path("missing.CFG"));
    EXPECT_EQ(other.openSettings(asker).message, msg::kCannotOpenSettings);
    EXPECT_EQ(other.scan(), (data::SheetScan{scan, kUpright}));
}

TEST_F(ScanSession, AScanThatIsNotWhereTheSettingsSayIsAskedForAgain) {
    const std::string gone = path("gone/hakusan.png");
    const std::string moved = path("hakusan-600dpi.png");
    write(moved, "a scan");
    write(path("s.CFG"), " 2.5 \r\nA\r\n35.4500\r\n136.3730\r\n370\r\n370\r\n452\r\n452\r\n" +
                             gone + "\r\n0 0 4520 0 0 3700 4520 3700\r\n");
    const Message question{"スキャン画像が見つかりません：" + gone + "\nファイルを選び直しますか？",
                           MessageCode::YesNo, "スキャン画像"};

    // Found again: the frame clicked on it stays.
    asker.paths = {path("s.CFG"), moved};
    const Outcome opened = session.openSettings(asker);
    EXPECT_FALSE(opened.message);
    EXPECT_EQ(opened.selectScale, core::Scale::Scale25000);
    EXPECT_EQ(asker.asked, std::vector<Message>{question});
    ASSERT_EQ(asker.dialogs.size(), 2u);
    EXPECT_EQ(asker.dialogs[1], (std::pair<Dialog, std::string>{Dialog::Scan, gone}));
    EXPECT_EQ(session.scan(), (data::SheetScan{moved, kUpright}));

    // Declined or cancelled: the sheet keeps the name it had, and nothing else is asked.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "declined");
        asker.asked.clear();
        asker.dialogs.clear();
        asker.answers = {cancel ? Answer::Yes : Answer::No};
        asker.paths = {path("s.CFG"), ""};
        EXPECT_FALSE(session.openSettings(asker).message);
        EXPECT_EQ(asker.asked, std::vector<Message>{question});
        EXPECT_EQ(asker.dialogs.size(), cancel ? 2u : 1u);
        EXPECT_EQ(session.scan(), (data::SheetScan{gone, kUpright}));
    }
}

TEST_F(ScanSession, AShownScanIsTheSheetsAndKeepsItsFrameWhenItIsTheSame) {
    EXPECT_EQ(session.scan(), std::nullopt);
    session.setScanFrame(kUpright);  // no scan: nothing to frame
    EXPECT_EQ(session.scan(), std::nullopt);
    session.scanShown("/scan/a.png");
    EXPECT_EQ(session.scan(), (data::SheetScan{"/scan/a.png", std::nullopt}));
    session.setScanFrame(kUpright);
    session.scanShown("/scan/a.png");
    EXPECT_EQ(session.scan(), (data::SheetScan{"/scan/a.png", kUpright}));
    session.scanShown("/scan/b.png");
    EXPECT_EQ(session.scan(), (data::SheetScan{"/scan/b.png", std::nullopt}));
    EXPECT_EQ(session.rememberedName(Dialog::Scan), "/scan/b.png");
}

TEST_F(ScanSession, AClickWritesTheRulerDistancesAndComputes) {
    framedScan();
    sides("370", "370", "452", "452");
    f[Field::FromRight] = "10";
    f[Field::FromTop] = "20";
    // The middle of the frame is the middle of the sheet.
    const ScanClick middle = session.locateOnScan(f, {2260, 1850});
    // The status line says what the click measured, as the fields will hold it.
    EXPECT_EQ(middle.note, "緯度 35.4730　経度 136.4115（左辺から 226.00、下辺から 185.00）");
    EXPECT_EQ(middle.outcome.writes, (Writes{{Field::FromRight, ""},
                                             {Field::FromTop, ""},
                                             {Field::FromLeft, "226.00"},
                                             {Field::FromBottom, "185.00"},
                                             {Field::Latitude, "35.4730"},
                                             {Field::Longitude, "136.4115"}}));
    EXPECT_FALSE(middle.outcome.message);
    EXPECT_EQ(middle.outcome.focus, Field::Name);

    // Sides in another unit give distances in it.
    sides("37", "37", "45.2", "45.2");
    const Writes cm = session.locateOnScan(f, {1000, 2000}).outcome.writes;
    ASSERT_EQ(cm.size(), 6u);
    EXPECT_EQ(cm[2], (std::pair<Field, std::string>{Field::FromLeft, "10.00"}));
    EXPECT_EQ(cm[3], (std::pair<Field, std::string>{Field::FromBottom, "17.00"}));

    // No side typed: the sheet's frame as the series draws it, written into the side fields.
    sides("", "", "", "");
    const ScanClick expected = session.locateOnScan(f, {2260, 1850});
    const Writes& w = expected.outcome.writes;
    ASSERT_EQ(w.size(), 10u);
    EXPECT_EQ(Writes(w.begin(), w.begin() + 4), (Writes{{Field::LeftSide, "369.8"},
                                                        {Field::RightSide, "369.8"},
                                                        {Field::TopSide, "451.7"},
                                                        {Field::BottomSide, "452.2"}}));
    // Half of the width at mid-height, (451.7 + 452.2) / 4, and half the height there.
    EXPECT_EQ(w[6], (std::pair<Field, std::string>{Field::FromLeft, "225.98"}));
    EXPECT_EQ(w[7], (std::pair<Field, std::string>{Field::FromBottom, "184.90"}));
    EXPECT_EQ(Writes(w.begin() + 8, w.end()),
              (Writes{{Field::Latitude, "35.4730"}, {Field::Longitude, "136.4115"}}));
    EXPECT_EQ(expected.note, msg::scanLocated("35.4730", "136.4115", "225.98", "184.90"));
}

// A click that measures nothing empties the position of the point before, so that it is not
// registered with the next name; it writes nothing else.
const Writes kNoPosition{{Field::Latitude, ""}, {Field::Longitude, ""}};

TEST_F(ScanSession, ClicksThatMeasureNothing) {
    sides("370", "370", "452", "452");
    f[Field::Latitude] = "35.4600";
    f[Field::Longitude] = "136.3900";
    for (const bool shown : {false, true}) {
        if (shown) session.scanShown(path("a.png"));
        const ScanClick unframed = session.locateOnScan(f, {2260, 1850});
        EXPECT_EQ(unframed.note, msg::kScanNoFrame);
        EXPECT_EQ(unframed.outcome.writes, kNoPosition);
        EXPECT_FALSE(unframed.outcome.message);
    }
    framedScan();

    const struct {
        core::ImagePoint at;
        bool measured;
    } places[] = {
        {{-45, 1850}, true},    // on the west side's line, 1 % of the width out
        {{-46, 1850}, false},   // further
        {{4566, 3737}, false},  // beyond the south-east corner
        {{2260, -36}, true},   {{2260, -38}, false},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(testing::Message() << p.at.x << ", " << p.at.y);
        const ScanClick click = session.locateOnScan(f, p.at);
        if (p.measured) {
            const Writes& w = click.outcome.writes;
            ASSERT_EQ(w.size(), 6u);  // four distances and the position
            EXPECT_NE(w.back().second, "");
            EXPECT_EQ(click.note,
                      msg::scanLocated(w[4].second, w[5].second, w[2].second, w[3].second));
        } else {
            EXPECT_EQ(click.note, msg::kScanOutsideFrame);
            EXPECT_EQ(click.outcome.writes, kNoPosition);
        }
    }

    // What the compute command says when the sheet is not all there; the distances of a frame
    // that cannot be measured are not written, and no position stays.
    sides("370", "", "452", "452");
    const ScanClick partial = session.locateOnScan(f, {2260, 1850});
    EXPECT_EQ(partial.outcome.message, msg::kMissingInput);
    EXPECT_EQ(partial.outcome.writes, kNoPosition);
    EXPECT_EQ(partial.note, "");  // the message says it

    sides("", "", "", "");
    f[Field::South].clear();
    const ScanClick noCorner = session.locateOnScan(f, {2260, 1850});
    EXPECT_EQ(noCorner.outcome.message, msg::kMissingInput);
    EXPECT_EQ(noCorner.outcome.writes, kNoPosition);
    ASSERT_TRUE(noCorner.outcome.error);
    EXPECT_EQ(noCorner.outcome.error->kind, data::ErrorKind::NotANumber);

    f[Field::South] = "35.4500";
    sides("370", "370", "452", "0");
    const ScanClick flat = session.locateOnScan(f, {2260, 1850});
    EXPECT_EQ(flat.outcome.message, msg::kCannotCompute);
    EXPECT_EQ(flat.outcome.writes, kNoPosition);
    EXPECT_EQ(flat.note, "");
}

TEST_F(ScanSession, TheDataFilesPointsOnTheSheetAreMarkedOnTheScan) {
    const std::string file = path("KITA.MND");
    std::string bytes = "MeshSize=-1\r\n";
    for (const auto& [name, lat, lon] : {std::tuple{"中", "35.4730", "136.4115"},
                                         {"南西", "35.4500", "136.3730"},
                                         {"北", "35.5100", "136.4115"},  // off the sheet
                                         {"東", "35.4730", "136.4500"}}) {
        bytes += data::layoutRecord({name, lat, lon, "100", "", "", ""}).bytes;
    }
    write(file, bytes);
    asker.paths.push_back(file);
    ASSERT_FALSE(session.openDataFile(asker).message);

    EXPECT_TRUE(session.scanMarkers(f).empty());  // no scan yet
    // A frame turned a little and narrower at the top, as a photo gives it.
    const core::FrameCorners photo{{120, 95}, {4600, 160}, {60, 3800}, {4660, 3870}};
    framedScan(photo);
    const std::vector<core::ImagePoint> marked = session.scanMarkers(f);
    ASSERT_EQ(marked.size(), 3u);
    const core::ImagePoint expected[] = {core::framePixel(photo, {0.5, 0.5}), photo.bottomLeft,
                                         core::framePixel(photo, {1.0, 0.5})};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(marked[i].x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(marked[i].y, expected[i].y, 1e-6) << i;
    }
    const auto computed = session.scanPixel(f, "35.4730", "136.4115");
    ASSERT_TRUE(computed);
    EXPECT_NEAR(computed->x, expected[0].x, 1e-6);
    EXPECT_NEAR(computed->y, expected[0].y, 1e-6);
    EXPECT_FALSE(session.scanPixel(f, "35.5100", "136.4115"));
    EXPECT_FALSE(session.scanPixel(f, "", "136.4115"));

    // The points of another sheet are off this one.
    f[Field::South] = "35.3000";
    EXPECT_TRUE(session.scanMarkers(f).empty());
}

}  // namespace
}  // namespace ridgemap::session
