// The commands without a window: what each returns, and what it leaves in the files and the
// session's state.
#include "session/session.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/cp932.hpp"
#include "scripted_asker.hpp"

namespace ridgemap::session {
namespace {

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ridgemap-session-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        f.option = ScaleOption::Option1;
        f[Field::SheetName] = "白山";
        f[Field::South] = "35.4500";
        f[Field::West] = "136.3730";
        f[Field::LeftSide] = f[Field::RightSide] = "370";
        f[Field::TopSide] = f[Field::BottomSide] = "452";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return dir / name; }
    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    void open(const std::string& p) {
        asker.paths.push_back(p);
        ASSERT_FALSE(session.openDataFile(asker).message);
    }
    void point() {
        f[Field::Name] = "剣ヶ峰";
        f[Field::Latitude] = "35.4730";
        f[Field::Longitude] = "136.4115";
        f[Field::Elevation] = "1234";
    }

    std::filesystem::path dir;
    Session session;
    ScriptedAsker asker;
    FieldTexts f;
};

TEST_F(SessionTest, RoadOfOnePoint) {
    f[Field::FromLeft] = "226";
    f[Field::FromBottom] = "185";
    const Outcome located = session.compute(f);
    EXPECT_EQ(located.writes, (std::vector<std::pair<Field, std::string>>{
                                  {Field::Latitude, "35.4730"}, {Field::Longitude, "136.4115"}}));
    EXPECT_EQ(located.focus, Field::Name);
    EXPECT_FALSE(located.message);

    asker.paths.push_back(path("KITA.MND"));
    EXPECT_FALSE(session.newDataFile(asker).message);
    EXPECT_EQ(session.currentDataFile(), path("KITA.MND"));

    point();
    f[Field::Index] = "A1";
    const Outcome registered = session.registerPoint(f, asker);
    ASSERT_EQ(asker.asked.size(), 1u);
    EXPECT_EQ(asker.asked[0], msg::kConfirmRegister);
    EXPECT_FALSE(registered.message);
    ASSERT_EQ(registered.markers.size(), 1u);
    EXPECT_DOUBLE_EQ(registered.markers[0].x, 3000);
    EXPECT_DOUBLE_EQ(registered.markers[0].y, 2000);
    EXPECT_EQ(registered.markerColour, kColourRegistered);
    EXPECT_EQ(session.count(), 1);
    EXPECT_EQ(bytesOf(path("KITA.MND")),
              "MeshSize=-1\r\n" + *data::encodeCp932("剣ヶ峰") + std::string(12, ' ') +
                  "35.4730 136.4115 1234    A1" + std::string(16, ' ') + "\r\n");

    const Outcome shown = session.showMap(f);
    EXPECT_FALSE(shown.message);
    EXPECT_EQ(shown.grid, 400);
    EXPECT_EQ(shown.labels, (std::vector<std::pair<Label, std::string>>{
                                {Label::Title, "白山  2.5万"},
                                {Label::South, "35.4500"},
                                {Label::North, "35.5000"},
                                {Label::West, "136.3730"},
                                {Label::East, "136.4500"}}));
    ASSERT_EQ(shown.markers.size(), 1u);
    EXPECT_EQ(shown.markerColour, kColourRead);
    EXPECT_EQ(session.count(), 3);
    EXPECT_EQ(shown.focus, Field::FromLeft);

    const Outcome picked = session.identify(MouseButton::Right, 3020, 2010);
    EXPECT_EQ(picked.writes, (std::vector<std::pair<Field, std::string>>{
                                 {Field::ShownName, "剣ヶ峰 "},
                                 {Field::ShownLatitude, "35.4730"},
                                 {Field::ShownLongitude, "136.4115"},
                                 {Field::ShownElevation, "1234"}}));
    EXPECT_EQ(session.identify(MouseButton::Right, 3100, 2000).message, msg::kRetry);
    EXPECT_TRUE(session.identify(MouseButton::Left, 3020, 2010).writes.empty());
}

TEST_F(SessionTest, ShowMapVerdicts) {
    const struct {
        data::ReadReport report;
        std::optional<long> failure;
    } cases[] = {
        {{true, 0, 2, 3, std::nullopt}, std::nullopt},
        {{true, 0, 2999, 3000, std::nullopt}, std::nullopt},
        {{true, 0, 3000, 3001, std::nullopt}, 3001},  // the count itself is past the table
        {{false, 7, 6, 0, data::Error(data::ErrorKind::UnreadableLine, 7)}, 7},
        {{false, 0, 0, 0, data::Error(data::ErrorKind::NotFound)}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(showMapFailure(c.report), c.failure);
}

TEST_F(SessionTest, FailuresCarryTheirDetail) {
    open(path("missing.mnd"));
    const Outcome shown = session.showMap(f);
    EXPECT_EQ(shown.message, msg::cannotRead(0));
    ASSERT_TRUE(shown.error);
    EXPECT_EQ(shown.error->kind, data::ErrorKind::NotFound);
    EXPECT_FALSE(session.count());

    open(path("gone/KITA.MND"));
    point();
    const Outcome registered = session.registerPoint(f, asker);
    EXPECT_EQ(registered.message, msg::kCannotRegister);
    ASSERT_TRUE(registered.error);
    EXPECT_EQ(registered.error->kind, data::ErrorKind::NotFound);
    EXPECT_FALSE(session.count());  // nothing stored

    asker.paths.push_back(path("notes.txt"));
    const Outcome made = session.newDataFile(asker);
    EXPECT_EQ(made.message, msg::kCannotCreateData);
    EXPECT_EQ(made.error->kind, data::ErrorKind::NotADataFile);
    EXPECT_EQ(session.currentDataFile(), path("gone/KITA.MND"));
}

TEST_F(SessionTest, RegisterRefusesBeforeAsking) {
    open(path("KITA.MND"));
    const struct {
        Field field;
        const char* text;
        const char* message;
    } cases[] = {
        {Field::Name, "北 岳", "山名に半角スペースは使えません"},
        {Field::Latitude, "35.45123", "緯度が長すぎます"},
        {Field::Index, "12345678901234567", "ｲﾝﾃﾞｯｸｽが長すぎます"},
        {Field::Comment, "😀", "コメントにファイルに書けない文字があります"},
    };
    for (const auto& c : cases) {
        point();
        f[c.field] = c.text;
        const Outcome out = session.registerPoint(f, asker);
        ASSERT_TRUE(out.message) << c.text;
        EXPECT_EQ(out.message->text, c.message);
        EXPECT_EQ(out.focus, c.field);
        f[c.field].clear();
    }
    EXPECT_TRUE(asker.asked.empty());
    EXPECT_FALSE(std::filesystem::exists(path("KITA.MND")));
}

// A JIS form the input method types is written in the form the file gives back.
TEST_F(SessionTest, RegisterWritesTheCodePagesForms) {
    open(path("KITA.MND"));
    point();
    f[Field::Comment] = "A\u301CB\u2212C";
    EXPECT_FALSE(session.registerPoint(f, asker).message);
    const std::string bytes = bytesOf(path("KITA.MND"));
    EXPECT_EQ(data::decodeCp932(bytes.substr(61, bytes.size() - 63)), "A\uFF5EB\uFF0DC");
}

TEST_F(SessionTest, SettingsComeBackAsTheSheetFields) {
    data::SettingsSlots slots;
    const std::string lines[] = {"", " 2.5 ", "白山", "36.073", "136.373",
                                 "370.2", "450.55", "0.5", "370"};
    for (std::size_t i = 0; i < std::size(lines); ++i) slots.slot[i] = lines[i];
    EXPECT_EQ(sheetFieldsOf(slots), (std::vector<std::pair<Field, std::string>>{
                                        {Field::SheetName, "白山"},
                                        {Field::South, "36.0730"},
                                        {Field::West, "136.3730"},
                                        {Field::LeftSide, "370.2"},
                                        {Field::RightSide, "450.6"},
                                        {Field::TopSide, ".5"},
                                        {Field::BottomSide, "370."}}));

    asker.paths.push_back(path("s.CFG"));
    EXPECT_FALSE(session.saveSettings(f, asker).message);
    asker.paths.push_back(path("s.CFG"));
    const Outcome opened = session.openSettings(asker);
    EXPECT_EQ(opened.selectScale, core::Scale::Scale25000);
    EXPECT_EQ(opened.focus, Field::FromLeft);
    EXPECT_EQ(session.rememberedName(Dialog::Settings), path("s.CFG"));
    ASSERT_EQ(asker.dialogs.size(), 2u);
    EXPECT_EQ(asker.dialogs[1], (std::pair<Dialog, std::string>{Dialog::Settings, path("s.CFG")}));
}

}  // namespace
}  // namespace ridgemap::session
