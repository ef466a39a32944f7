// The window's commands handed what is no data file, or a data file another writer holds: what
// each says, that the current data file stays, and that no file changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "data/filelock.hpp"
#include "scripted_asker.hpp"
#include "session/exchange.hpp"
#include "session/session.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::session {
namespace {

const std::string kData =
    "MeshSize=-1\r\nFuji              35.2139 138.4339 3776                      \r\n";
const std::string kGpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"></gpx>\n";

class CommandTargets : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ridgemap-targets-" + std::to_string(testsystem::processId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        write(path("KITA.MND"), kData);
        f.option = ScaleOption::Option1;
        f[Field::South] = "35.4500";
        f[Field::West] = "136.3730";
    }
    void TearDown() override {
        data::setLockWait(data::kLockWait);
        std::filesystem::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    Outcome open(const std::string& p) {
        asker.paths.push_back(p);
        return session.openDataFile(asker);
    }

    std::filesystem::path dir;
    Session session;
    ScriptedAsker asker;
    FieldTexts f;
};

// The open command keeps its one message for a file it refuses, says why in the outcome's
// error, and leaves the data file it had; a name where no file is yet is taken, as before.
TEST_F(CommandTargets, OpenDataFileRefusesWhatIsNoDataFile) {
    write(path("GPX.MND"), kGpx);
    write(path("notes.txt"), "MeshSize=-1\r\n");
    std::filesystem::create_directory(path("folder.MND"));
    const std::string special = testsystem::specialName(".MND");
    ASSERT_TRUE(testsystem::makeSpecialFile(dir.string(), special));
    const struct {
        std::string name;
        std::optional<data::ErrorKind> refused;
    } cases[] = {
        {"GPX.MND", data::ErrorKind::NotDataContent},
        {"notes.txt", data::ErrorKind::NotADataFile},
        {"folder.MND", data::ErrorKind::IsFolder},
        {special, data::ErrorKind::NotAFile},
        {"none.MND", std::nullopt},
        {"KITA.MND", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(open(path("KITA.MND")).message);
        const Outcome out = open(path(c.name));
        if (!c.refused) {
            EXPECT_FALSE(out.message);
            EXPECT_EQ(out.focus, Field::FromLeft);
            EXPECT_EQ(session.currentDataFile(), path(c.name));
            continue;
        }
        EXPECT_EQ(out.message, msg::kCannotOpenData);
        EXPECT_EQ(out.message->code, MessageCode::Ok);
        ASSERT_TRUE(out.error);
        EXPECT_EQ(out.error->kind, *c.refused);
        EXPECT_EQ(session.currentDataFile(), path("KITA.MND"));
    }
    EXPECT_EQ(bytesOf(path("GPX.MND")), kGpx);
    EXPECT_FALSE(std::filesystem::exists(path("none.MND")));
}

// The window's import names its target's faults before the source is read, and refuses to write
// into a data file that has become something else since it was opened.
TEST_F(CommandTargets, ImportRefusesItsOwnSourceAndWhatIsNoLongerADataFile) {
    ASSERT_FALSE(open(path("KITA.MND")).message);
    std::filesystem::create_hard_link(path("KITA.MND"), path("same.csv"));
    write(path("in.csv"), "name,lat,lon,ele\r\nA,35.76,136.63,1\r\n");

    const auto itself = session.importRefusal(path("same.csv"));
    ASSERT_TRUE(itself);
    EXPECT_EQ(itself->message, msg::kCannotImport);
    EXPECT_EQ(itself->error, data::Error(data::ErrorKind::SameFile));
    EXPECT_FALSE(session.importRefusal(path("in.csv")));

    const auto plan = planImport(path("in.csv"), data::Datum::Jgd2000);
    ASSERT_TRUE(plan);
    write(path("KITA.MND"), kGpx);  // another program wrote a GPX over it
    const auto refused = session.importRefusal(path("in.csv"));
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->kind, data::ErrorKind::NotDataContent);
    const Outcome out = session.importPoints(f, *plan);
    EXPECT_EQ(out.message, msg::kCannotImport);
    EXPECT_EQ(bytesOf(path("KITA.MND")), kGpx);
    EXPECT_FALSE(session.count());
}

TEST_F(CommandTargets, ExportNeverGoesOverTheDataFile) {
    ASSERT_FALSE(open(path("KITA.MND")).message);
    if (!testsystem::makeSymlink(path("KITA.MND"), path("link.gpx"))) {
        GTEST_SKIP() << testsystem::kNoSymlinks;
    }
    const auto refused = session.exportRefusal(path("link.gpx"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, msg::kCannotExport);
    EXPECT_EQ(refused->error, data::Error(data::ErrorKind::SameFile));
    EXPECT_FALSE(session.exportRefusal(path("out.gpx")));
}

// Another writer holds the data file: each command that writes says so with its own message,
// and neither the file nor the table changes.
TEST_F(CommandTargets, EveryWriterSaysTheFileIsBusy) {
    data::setLockWait(std::chrono::milliseconds(100));
    ASSERT_FALSE(open(path("KITA.MND")).message);
    write(path("in.csv"), "name,lat,lon,ele\r\nA,35.76,136.63,1\r\n");
    const auto plan = planImport(path("in.csv"), data::Datum::Jgd2000);
    ASSERT_TRUE(plan);
    auto held = data::FileLock::acquire(path("KITA.MND"));
    ASSERT_TRUE(held);

    f[Field::Name] = "剣ヶ峰";
    f[Field::Latitude] = "35.4730";
    f[Field::Longitude] = "136.4115";
    f[Field::Elevation] = "1234";
    const Outcome registered = session.registerPoint(f, asker);
    EXPECT_EQ(registered.message, msg::kDataFileBusy);
    EXPECT_EQ(registered.message->code, MessageCode::OkWarning);
    EXPECT_EQ(registered.message->title, "エラーメッセージ");
    EXPECT_TRUE(registered.markers.empty());

    const Outcome imported = session.importPoints(f, *plan);
    EXPECT_EQ(imported.message, msg::kDataFileBusy);
    EXPECT_TRUE(imported.markers.empty());

    asker.paths.push_back(path("KITA.MND"));
    const Outcome made = session.newDataFile(asker);  // the overwrite question answered Yes
    EXPECT_EQ(made.message, msg::kDataFileBusy);

    EXPECT_FALSE(session.count());
    EXPECT_EQ(bytesOf(path("KITA.MND")), kData);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                            std::filesystem::directory_iterator()),
              2);  // KITA.MND and in.csv: no temporary file
}

}  // namespace
}  // namespace ridgemap::session
