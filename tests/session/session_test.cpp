// The commands without a window: what each returns, and what it leaves in the files and the
// session's state.
#include "session/session.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/cp932.hpp"
#include "scripted_asker.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::session {
namespace {

// Runs the session's commands in a fresh temporary folder and checks the returned Outcome, the
// bytes left on disk and the state kept for the next command. A test fills the field texts, queues
// paths and answers in the scripted asker, then calls a command; the queue must be filled first,
// because a dialog that finds no path counts as cancelled. The session lives through the whole
// test, so a data file chosen by one command is the one that later registrations and map drawings
// use. The sheet set up here is complete, and tests spoil single fields to reach the refusals.
class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = std::filesystem::temp_directory_path() /
              ("ridgemap-session-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run that was given the same process id would upset the
        // checks that a file does not exist.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        f.option = ScaleOption::Option1;
        f[Field::SheetName] = "白山";
        // Degrees stand before the point, minutes and seconds after it: 35.4500 is 35°45'00" and
        // 136.3730 is 136°37'30".
        f[Field::South] = "35.4500";
        f[Field::West] = "136.3730";
        f[Field::LeftSide] = f[Field::RightSide] = "370";
        f[Field::TopSide] = f[Field::BottomSide] = "452";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Binary mode keeps each CR LF as it is on disk. A file that cannot be opened reads as an
    // empty string, so a test that cares about existence checks it separately.
    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
    // before the next command looks at it. Old content is replaced.
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Choosing a file does not read it, so this also succeeds for a path that does not exist;
    // tests use that to reach failures in later commands. The ASSERT ends this helper only, not
    // the test that called it.
    void open(const std::string& p) {
        asker.paths.push_back(p);
        ASSERT_FALSE(session.openDataFile(asker).message);
    }
    // A complete point in the middle of the sheet. Index and Comment are left as they were, so a
    // test that sets either one in a loop has to reset it itself.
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

// Follows one point through compute, a new data file, registration, the map and a click on its
// marker. The steps depend on each other: the map can show the point only because registration
// wrote it to the file.
TEST_F(SessionTest, RoadOfOnePoint) {
    f[Field::FromLeft] = "226";
    f[Field::FromBottom] = "185";
    const Outcome located = session.compute(f);
    // 226 is half of 452 and 185 half of 370, so the result is the middle of the sheet: 35°45'00"
    // plus 2'30" is 35.4730, and 136°37'30" plus 3'45" is 136.4115.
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
    // The name takes 18 bytes: three characters of two bytes each in CP932, then 12 blanks.
    // Padding counts bytes, not characters.
    EXPECT_EQ(bytesOf(path("KITA.MND")), "MeshSize=-1\r\n" + *data::encodeCp932("剣ヶ峰") +
                                             std::string(12, ' ') + "35.4730 136.4115 1234    A1" +
                                             std::string(16, ' ') + "\r\n");

    const Outcome shown = session.showMap(f);
    EXPECT_FALSE(shown.message);
    EXPECT_EQ(shown.grid, 400);
    // The far sides are the corner plus 5' and 7'30". The sum carries in sixties: 37'30" and 7'30"
    // make 45'00", hence 136.4500.
    EXPECT_EQ(shown.labels,
              (std::vector<std::pair<Label, std::string>>{{Label::Title, "白山  2.5万"},
                                                          {Label::South, "35.4500"},
                                                          {Label::North, "35.5000"},
                                                          {Label::West, "136.3730"},
                                                          {Label::East, "136.4500"}}));
    ASSERT_EQ(shown.markers.size(), 1u);
    EXPECT_EQ(shown.markerColour, kColourRead);
    // The count is not the number of points: it was 1 after the registration, and reading back a
    // file with a header line and one record makes it 3.
    EXPECT_EQ(session.count(), 3);
    EXPECT_EQ(shown.focus, Field::FromLeft);

    // This click is 20 and 10 units off the marker at 3000, 2000 and still finds it; the one
    // below, 100 units off, gets the retry message. The left button identifies nothing, even at
    // the place that was a hit.
    const Outcome picked = session.identify(MouseButton::Right, 3020, 2010);
    EXPECT_EQ(picked.writes,
              (std::vector<std::pair<Field, std::string>>{{Field::ShownName, "剣ヶ峰 "},
                                                          {Field::ShownLatitude, "35.4730"},
                                                          {Field::ShownLongitude, "136.4115"},
                                                          {Field::ShownElevation, "1234"}}));
    EXPECT_EQ(session.identify(MouseButton::Right, 3100, 2000).message, msg::kRetry);
    EXPECT_TRUE(session.identify(MouseButton::Left, 3020, 2010).writes.empty());
}

// A compute that cannot compute leaves no position to be registered with the next name.
TEST_F(SessionTest, ComputeThatCannotComputeEmptiesThePosition) {
    // The fields are written with empty texts rather than left out of the writes; without a write,
    // the old position would stay in them.
    const std::vector<std::pair<Field, std::string>> noPosition{{Field::Latitude, ""},
                                                                {Field::Longitude, ""}};
    f[Field::FromBottom] = "185";  // no distance across
    const Outcome missing = session.compute(f);
    EXPECT_EQ(missing.message, msg::kMissingInput);
    EXPECT_EQ(missing.writes, noPosition);
    EXPECT_EQ(missing.focus, Field::Name);

    f[Field::FromLeft] = "226";
    // No field is missing now, so the command gets as far as the geometry and fails there. The
    // message and the focus differ from the missing case: the focus goes to the sides, not on to
    // the name.
    f[Field::BottomSide] = "0";
    const Outcome flat = session.compute(f);
    EXPECT_EQ(flat.message, msg::kCannotCompute);
    EXPECT_EQ(flat.writes, noPosition);
    EXPECT_EQ(flat.focus, Field::LeftSide);
}

// The window redraws the canvas for a new data file only while it shows a sheet: show map has
// drawn one, a failed read included, and the corner still describes one.
TEST_F(SessionTest, ASheetIsShownOnceShowMapHasDrawnOne) {
    EXPECT_FALSE(session.showsSheet(f));
    asker.paths.push_back(path("KITA.MND"));
    const Outcome made = session.newDataFile(asker);
    EXPECT_TRUE(made.dataFileChosen);
    f[Field::South].clear();
    EXPECT_EQ(session.showMap(f).message, msg::kNoSheetCorner);
    f[Field::South] = "35.4500";
    EXPECT_FALSE(session.showsSheet(f));  // refused before it drew anything

    open(path("missing.mnd"));
    // The 0 says that no line had been reached when the read failed.
    EXPECT_EQ(session.showMap(f).message, msg::cannotRead(0));
    EXPECT_TRUE(session.showsSheet(f));
    // The answer depends on the fields as they are now, not just on a map having been drawn: a
    // corner that is not a number turns it off, and restoring the text would turn it on again.
    f[Field::West] = "136.37x";
    EXPECT_FALSE(session.showsSheet(f));
    f[Field::West] = "136.3730";

    // Only a command that chose a file says so; a cancelled one and a kept file do not.
    asker.paths.push_back("");
    EXPECT_FALSE(session.openDataFile(asker).dataFileChosen);
    asker.paths.push_back(path("KITA.MND"));
    // KITA.MND exists since the first command of this test, so the overwrite question is asked and
    // takes this answer. With nothing queued the asker would say Yes and the file would be
    // replaced.
    asker.answers.push_back(Answer::No);  // not replaced
    EXPECT_FALSE(session.newDataFile(asker).dataFileChosen);
    asker.paths.push_back(path("KITA.MND"));
    EXPECT_TRUE(session.openDataFile(asker).dataFileChosen);
}

// An empty result means the map can be shown, while 0 is a failure before the first line, so the
// two must not be confused. A read that finished can still fail: a count of 3000 passes, 3001 is
// returned as the failure.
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

    // The folder does not exist, so registration cannot create the file in it. Opening still
    // succeeds, since the file is first touched when the point is registered.
    open(path("gone/KITA.MND"));
    point();
    const Outcome registered = session.registerPoint(f, asker);
    EXPECT_EQ(registered.message, msg::kCannotRegister);
    ASSERT_TRUE(registered.error);
    EXPECT_EQ(registered.error->kind, data::ErrorKind::NotFound);
    EXPECT_FALSE(session.count());  // nothing stored

    // There is no such file on disk, so the refusal comes from the name. The last check shows that
    // a refused new file leaves the earlier choice current.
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
    // Each round starts from a good point and spoils one field, so the message and the focus can
    // be traced to that field.
    for (const auto& c : cases) {
        point();
        f[c.field] = c.text;
        const Outcome out = session.registerPoint(f, asker);
        ASSERT_TRUE(out.message) << c.text;
        EXPECT_EQ(out.message->text, c.message);
        EXPECT_EQ(out.focus, c.field);
        // point() does not set Index or Comment, so without this a bad text there would still be
        // in place in the next round.
        f[c.field].clear();
    }
    // The checks run before the confirmation and before the file is touched: nothing was asked,
    // and the chosen file was never created.
    EXPECT_TRUE(asker.asked.empty());
    EXPECT_FALSE(std::filesystem::exists(path("KITA.MND")));
}

// A JIS form the input method types is written in the form the file gives back.
TEST_F(SessionTest, RegisterWritesTheCodePagesForms) {
    open(path("KITA.MND"));
    point();
    // U+301C and U+2212 are the JIS wave dash and minus sign; CP932 gives back U+FF5E and U+FF0D
    // in their place.
    f[Field::Comment] = "A\u301CB\u2212C";
    EXPECT_FALSE(session.registerPoint(f, asker).message);
    const std::string bytes = bytesOf(path("KITA.MND"));
    // The comment starts after 61 bytes: name 18, latitude 8, longitude 9, elevation 8 and index
    // 18, blanks included. Subtracting 63 also takes off the CR LF. Here the comment is 1+2+1+2+1
    // = 7 bytes, so the file has 70. There is no header line, because the registration itself
    // created the file.
    EXPECT_EQ(data::decodeCp932(bytes.substr(61, bytes.size() - 63)), "A\uFF5EB\uFF0DC");
}

TEST_F(SessionTest, SettingsComeBackAsTheSheetFields) {
    data::SettingsSlots slots;
    const std::string lines[] = {"",      " 2.5 ",  "白山", "36.073", "136.373",
                                 "370.2", "450.55", "0.5",  "370"};
    // Slot 0 stays empty; the sheet's lines start at slot 1 with the scale, which is not among the
    // fields written back.
    for (std::size_t i = 0; i < std::size(lines); ++i) slots.slot[i] = lines[i];
    // Coordinates come back with four decimals, so 36.073 becomes 36.0730. Sides are rounded to
    // one decimal, 450.55 to 450.6, and lose a leading or trailing zero but not the point: 0.5
    // becomes .5 and 370 becomes "370.".
    EXPECT_EQ(sheetFieldsOf(slots),
              (std::vector<std::pair<Field, std::string>>{{Field::SheetName, "白山"},
                                                          {Field::South, "36.0730"},
                                                          {Field::West, "136.3730"},
                                                          {Field::LeftSide, "370.2"},
                                                          {Field::RightSide, "450.6"},
                                                          {Field::TopSide, ".5"},
                                                          {Field::BottomSide, "370."}}));

    asker.paths.push_back(path("s.CFG"));
    EXPECT_FALSE(session.saveSettings(f, asker).message);
    // Each dialog uses up one queued path, so the same name is queued again. The second dialog is
    // also offered the name that the save remembered.
    asker.paths.push_back(path("s.CFG"));
    const Outcome opened = session.openSettings(asker);
    EXPECT_EQ(opened.selectScale, core::Scale::Scale25000);
    EXPECT_EQ(opened.focus, Field::FromLeft);
    EXPECT_EQ(session.rememberedName(Dialog::Settings), path("s.CFG"));
    ASSERT_EQ(asker.dialogs.size(), 2u);
    EXPECT_EQ(asker.dialogs[1], (std::pair<Dialog, std::string>{Dialog::Settings, path("s.CFG")}));
}

// Blanks at the ends of a field are dropped before the checks and the file; blanks inside are
// still refused, and a field of blanks alone is missing.
TEST_F(SessionTest, BlanksAtTheEndsOfAFieldAreDropped) {
    open(path("KITA.MND"));
    const std::string clean = *data::encodeCp932("剣ヶ峰") + std::string(12, ' ') +
                              "35.4730 136.4115 1234    A1" + std::string(16, ' ') + "\r\n";
    const struct {
        Field field;
        const char* text;
        const char* message;  // nullptr: registered as the clean record
    } cases[] = {
        {Field::Latitude, "35.4730 ", nullptr},
        {Field::Latitude, "  35.4730", nullptr},
        {Field::Name, "剣ヶ峰 ", nullptr},
        {Field::Name, " 剣ヶ峰  ", nullptr},
        {Field::Elevation, "1234 ", nullptr},
        {Field::Index, " A1 ", nullptr},
        {Field::Name, "剣ヶ 峰 ", "山名に半角スペースは使えません"},
        {Field::Latitude, " 35.47 3 ", "緯度に半角スペースは使えません"},
        {Field::Name, "   ", "未入力の項目があります"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The comparison is with a file holding this one record, and a refused case must find no
        // file at all, so nothing may remain from the round before.
        std::filesystem::remove(path("KITA.MND"));
        point();
        f[Field::Index] = "A1";
        f[c.field] = c.text;
        const Outcome out = session.registerPoint(f, asker);
        if (c.message) {
            ASSERT_TRUE(out.message);
            EXPECT_EQ(out.message->text, c.message);
            EXPECT_FALSE(std::filesystem::exists(path("KITA.MND")));
        } else {
            EXPECT_FALSE(out.message);
            EXPECT_EQ(bytesOf(path("KITA.MND")), clean);
        }
    }
    // The point stored in the table is the clean one too.
    EXPECT_EQ(session.table().entry(*session.count()).name, "剣ヶ峰");

    f[Field::SheetName] = "白山 ";
    f[Field::South] = " 35.4500";
    f[Field::LeftSide] = "370 ";
    asker.paths.push_back(path("s.CFG"));
    EXPECT_FALSE(session.saveSettings(f, asker).message);
    // Eight lines, with the blanks gone from the ends of the name, the corner and the left side.
    // No scan was shown, so no lines for one follow.
    EXPECT_EQ(bytesOf(path("s.CFG")),
              " 2.5 \r\n" + *data::encodeCp932("白山") +
                  "\r\n35.4500\r\n136.3730\r\n370\r\n370\r\n452\r\n452\r\n");
    f[Field::SheetName] = "  ";
    asker.paths.push_back(path("t.CFG"));
    EXPECT_EQ(session.saveSettings(f, asker).message, msg::kMissingInput);
}

// Saving settings and making a data file onto a file the user may not write: the command's own
// message, Permission behind it, and the file as it was. A file the user may write is still
// replaced whole.
TEST_F(SessionTest, SavesRefuseFilesTheUserMayNotWrite) {
    if (!testsystem::hasUsers()) {
        GTEST_SKIP() << "no users and modes here; the read-only attribute has a test of its own";
    }
    // The user the refusals are tried as when the tests run as root: for root the kernel lets
    // every write through, so only a child process that has dropped to another user sees them.
    const bool root = testsystem::isRoot();
    const unsigned user = root ? testsystem::kNobody : testsystem::userId();
    const unsigned group = root ? testsystem::kNobody : testsystem::groupId();
    // The folder is the user's: a rename in it would succeed.
    ASSERT_TRUE(testsystem::setOwner(dir.string(), user, group));
    // mine.MND has to stay last. A refused file leaves the current data file unchanged, and the
    // expected text has an empty name on every line but that of a data file that was made; any
    // case after it would still report mine.MND.
    const struct Case {
        const char* name;
        unsigned owner;
        unsigned mode;
        bool refused;
    } all[] = {
        {"ro.CFG", user, 0444, true},    {"theirs.CFG", 0, 0644, true},
        {"mine.CFG", user, 0644, false}, {"ro.MND", user, 0444, true},
        {"theirs.MND", 0, 0644, true},   {"mine.MND", user, 0644, false},
    };
    std::vector<Case> cases;
    for (const Case& c : all) {
        if (c.owner == 0 && !root) continue;  // another user's file needs root to make
        cases.push_back(c);
        // The content goes in before the owner and the mode are changed: once the file is 0444, an
        // ordinary user could no longer write it.
        write(path(c.name), "old\r\n");
        ASSERT_TRUE(testsystem::setOwner(path(c.name), c.owner, c.owner == 0 ? 0 : group));
        ASSERT_TRUE(testsystem::setMode(path(c.name), c.mode));
    }

    // One line per case: the message, the error kind and errno, the current data file.
    const std::optional<std::string> report = testsystem::inUnprivilegedChild([&] {
        std::ostringstream out;
        for (const Case& c : cases) {
            asker.paths.push_back(path(c.name));  // the overwrite question is answered Yes
            const bool data = std::string(c.name).ends_with(".MND");
            const Outcome o = data ? session.newDataFile(asker) : session.saveSettings(f, asker);
            out << c.name << ": " << (o.message ? o.message->text : "-") << " / "
                << (o.error ? static_cast<int>(o.error->kind) : -1) << " "
                << (o.error ? o.error->errnum : 0) << " / " << session.currentDataFile() << "\n";
        }
        return out.str();
    });

    std::ostringstream expected;
    for (const Case& c : cases) {
        const bool data = std::string(c.name).ends_with(".MND");
        expected << c.name << ": ";
        if (c.refused) {
            expected << (data ? msg::kCannotCreateData : msg::kCannotCreateSettings).text << " / "
                     << static_cast<int>(data::ErrorKind::Permission) << " " << EACCES;
        } else {
            expected << "- / -1 0";
        }
        // Only a data file that was made becomes the current one.
        expected << " / " << (data && !c.refused ? path(c.name) : "") << "\n";
    }
    EXPECT_EQ(report, expected.str());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = bytesOf(path(c.name));
        if (c.refused) {
            EXPECT_EQ(bytes, "old\r\n");
        } else {
            const bool data = std::string(c.name).ends_with(".MND");
            // Both prefixes are seven bytes long; in the settings file that is the whole scale
            // line, two blanks and CR LF included.
            EXPECT_EQ(bytes.substr(0, 7), data ? "MeshSiz" : " 2.5 \r\n");
        }
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", c.mode);
        // Owner and mode are compared for replaced files as well as refused ones, so a replacement
        // must keep both. The text is cut at the colon after the owner and at the blank before the
        // mode, which has four octal digits, such as 0644.
        const std::string owner = testsystem::ownerAndMode(path(c.name));
        EXPECT_EQ(owner.substr(0, owner.find(':')), std::to_string(c.owner));
        EXPECT_EQ(owner.substr(owner.find(' ') + 1), mode);
    }
    // No temporary file is left behind by a refusal.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    // The folder began empty and got one file per case, so one extra entry would be a leftover.
    EXPECT_EQ(entries, cases.size());
}

}  // namespace
}  // namespace ridgemap::session
