// Export and import as the window and the command line both run them: a target either refuses
// is refused by the other in the same words, and the import's options decide what is written.
#include "session/exchangecommand.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "scripted_asker.hpp"
#include "session/session.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::session {
namespace {

const std::string kData =
    "MeshSize=-1\r\nFuji              35.2139 138.4339 3776                      \r\n";
const std::string kGpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"></gpx>\n";
// Two points register takes and, between them, one without an elevation.
const std::string kCsv =
    "name,lat_dms,lon_dms,ele\r\nA,35.4730,136.4115,1\r\nB,35.4730,136.4115,\r\n"
    "C,35.4600,136.3900,3\r\n";

class ExchangeCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ridgemap-exchangecommand-" + std::to_string(testsystem::processId()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        write(path("KITA.MND"), kData);
        write(path("in.csv"), kCsv);
        f.option = ScaleOption::Option1;
        f[Field::South] = "35.4500";
        f[Field::West] = "136.3730";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void open(const std::string& p) {
        asker.paths.push_back(p);
        ASSERT_FALSE(session.openDataFile(asker).message);
        ASSERT_EQ(session.currentDataFile(), p);
    }

    std::filesystem::path dir;
    Session session;
    ScriptedAsker asker;
    FieldTexts f;
};

// The data file opened in the window has become something else, or the source is the data file
// under a second name: the window's check and the command line's import refuse it alike, before
// the source is read, and nothing is written.
TEST_F(ExchangeCommands, ATargetIsRefusedAlikeByBothCallers) {
    const std::string data = path("KITA.MND");
    const struct {
        const char* label;
        bool (*change)(const std::string& data);  // false: this system cannot make it
        const char* source;
        data::ErrorKind kind;
    } cases[] = {
        {"now a GPX",
         [](const std::string& d) {
             write(d, kGpx);
             return true;
         },
         "in.csv", data::ErrorKind::NotDataContent},
        {"now a folder",
         [](const std::string& d) {
             std::filesystem::remove(d);
             return std::filesystem::create_directory(d);
         },
         "in.csv", data::ErrorKind::IsFolder},
        {"now a FIFO",
         [](const std::string& d) {
             std::filesystem::remove(d);
             const std::filesystem::path p(d);
             return testsystem::makeSpecialFile(p.parent_path().string(), p.filename().string())
                 .has_value();
         },
         "in.csv", data::ErrorKind::NotAFile},
        {"its own source",
         [](const std::string& d) {
             std::filesystem::create_hard_link(d,
                                               std::filesystem::path(d).parent_path() / "same.csv");
             return true;
         },
         "same.csv", data::ErrorKind::SameFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(data);
        write(data, kData);
        open(data);
        if (!c.change(data)) {
            EXPECT_TRUE(testsystem::isWindows()) << "Linux makes every one of them";
            continue;
        }
        const std::string source = path(c.source);

        const auto window = session.importRefusal(source);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->message, msg::kCannotImport);
        ASSERT_TRUE(window->error);
        EXPECT_EQ(window->error->kind, c.kind);

        for (const bool dryRun : {false, true}) {
            const ImportCommand line =
                importCommand(source, data, data::Datum::Jgd2000, data::TextEncoding::Guess,
                              {data::MissingFile::Refuse, false, dryRun});
            EXPECT_TRUE(line.failed);
            EXPECT_FALSE(line.plan);  // refused before the source was read
            EXPECT_EQ(line.file, data);
            EXPECT_EQ(line.outcome.message, window->message);
            EXPECT_EQ(line.outcome.error, window->error);
            EXPECT_EQ(line.outcome.errorFile, window->errorFile);
        }
        if (c.kind == data::ErrorKind::NotDataContent || c.kind == data::ErrorKind::SameFile) {
            EXPECT_EQ(bytesOf(data), c.kind == data::ErrorKind::SameFile ? kData : kGpx);
        }
    }
}

TEST_F(ExchangeCommands, AnExportOverTheDataFileIsRefusedAlike) {
    const std::string data = path("KITA.MND");
    open(data);
    // The data file under another name: a symbolic link where this system makes one, a hard link
    // everywhere.
    std::filesystem::create_hard_link(data, path("hard.gpx"));
    std::vector<std::string> others{path("hard.gpx")};
    if (testsystem::makeSymlink(data, path("link.gpx"))) {
        others.push_back(path("link.gpx"));
    } else {
        EXPECT_TRUE(testsystem::isWindows()) << testsystem::kNoSymlinks;
    }
    for (const std::string& other : others) {
        SCOPED_TRACE(other);
        const auto window = session.exportRefusal(other);
        ASSERT_TRUE(window);
        const ExportOutcome line =
            exportCommand(data, ExchangeFormat::Gpx, data::Datum::Jgd2000, other);
        EXPECT_TRUE(line.failed);
        EXPECT_EQ(line.file, other);
        EXPECT_EQ(line.outcome.message, window->message);
        EXPECT_EQ(line.outcome.error, data::Error(data::ErrorKind::SameFile));
        EXPECT_EQ(line.outcome.error, window->error);
        EXPECT_EQ(bytesOf(data), kData);
    }
    if (others.size() == 2) {
        EXPECT_TRUE(std::filesystem::is_symlink(path("link.gpx")));
    }
}

// A failure names the file it is about: the data file that cannot be read, the output that
// cannot be made; standard output that takes nothing is told by the command line itself.
TEST_F(ExchangeCommands, AnExportFailureNamesItsFile) {
    class Refusing final : public data::ByteSink {
      public:
        data::Status write(std::string_view) override {
            return data::Error(data::ErrorKind::WriteFailed);
        }
    };
    Refusing closed;
    const struct {
        const char* label;
        std::string dataFile, output;
        data::ErrorKind kind;
        std::string named;
    } cases[] = {
        {"no data file", path("none.MND"), path("out.gpx"), data::ErrorKind::NotFound,
         path("none.MND")},
        {"no folder for the output", path("KITA.MND"), path("none/out.gpx"),
         data::ErrorKind::NotFound, path("none/out.gpx")},
        {"standard output closed", path("KITA.MND"), "", data::ErrorKind::WriteFailed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ExportOutcome out =
            c.output.empty()
                ? exportCommand(c.dataFile, ExchangeFormat::Csv, data::Datum::Jgd2000, closed)
                : exportCommand(c.dataFile, ExchangeFormat::Csv, data::Datum::Jgd2000, c.output);
        EXPECT_TRUE(out.failed);
        EXPECT_EQ(out.outcome.message, msg::kCannotExport);
        ASSERT_TRUE(out.outcome.error);
        EXPECT_EQ(out.outcome.error->kind, c.kind);
        EXPECT_EQ(out.file, c.named);
    }
    EXPECT_FALSE(std::filesystem::exists(path("out.gpx")));
}

// All or none unless refused points may be left out; a dry run writes nothing and fails where
// the import would.
TEST_F(ExchangeCommands, TheOptionsDecideWhatIsWritten) {
    const std::string data = path("KITA.MND");
    const struct {
        bool skipRefused, dryRun;
        bool failed, keptOut, written;
    } cases[] = {
        {false, false, true, true, false},
        {true, false, false, false, true},
        {false, true, true, false, false},
        {true, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "skip " << c.skipRefused << " dry " << c.dryRun);
        write(data, kData);
        const ImportCommand out =
            importCommand(path("in.csv"), data, data::Datum::Jgd2000, data::TextEncoding::Guess,
                          {data::MissingFile::Refuse, c.skipRefused, c.dryRun});
        ASSERT_TRUE(out.plan);
        // Of the three points only the refused one is kept whole, the others' lines instead.
        ASSERT_EQ(out.plan->points.size(), 1u);
        EXPECT_TRUE(out.plan->points[0].refusal);
        EXPECT_EQ(out.plan->points[0].source.item, 2);
        EXPECT_EQ(out.taken, 2u);
        EXPECT_EQ(std::count(out.lines.begin(), out.lines.end(), '\n'), 2);
        EXPECT_EQ(out.failed, c.failed);
        EXPECT_EQ(out.keptOut, c.keptOut);
        EXPECT_FALSE(out.outcome.error);
        EXPECT_EQ(bytesOf(data) != kData, c.written);
        if (c.written) {
            EXPECT_EQ(out.outcome.message, msg::imported(2));
        }
    }
    // What the dry run lists is what the import writes.
    write(data, kData);
    ASSERT_FALSE(importCommand(path("in.csv"), data, data::Datum::Jgd2000,
                               data::TextEncoding::Guess, {data::MissingFile::Refuse, true, false})
                     .failed);
    const ImportCommand dry =
        importCommand(path("in.csv"), data, data::Datum::Jgd2000, data::TextEncoding::Guess,
                      {data::MissingFile::Refuse, true, true});
    ASSERT_TRUE(dry.plan);
    EXPECT_EQ(kData + dry.lines, bytesOf(data));
}

// The window appends what the command line appends, and then takes the points into the table.
TEST_F(ExchangeCommands, TheWindowAppendsWhatTheCommandLineAppends) {
    write(path("LINE.MND"), kData);
    const ImportCommand line =
        importCommand(path("in.csv"), path("LINE.MND"), data::Datum::Jgd2000,
                      data::TextEncoding::Guess, {data::MissingFile::Refuse, true, false});
    ASSERT_FALSE(line.failed);

    open(path("KITA.MND"));
    const PlannedImport planned = planImportCommand(
        path("in.csv"), session.currentDataFile(), data::Datum::Jgd2000, data::TextEncoding::Guess);
    ASSERT_TRUE(planned.plan);
    const Outcome window = session.importPoints(f, *planned.plan);
    EXPECT_EQ(window.message, line.outcome.message);
    EXPECT_EQ(bytesOf(path("KITA.MND")), bytesOf(path("LINE.MND")));
    EXPECT_NE(bytesOf(path("KITA.MND")), kData);
    EXPECT_EQ(session.count(), 2);
    EXPECT_EQ(window.markers.size(), 2u);
}

// The command line appends into a data file that is there only; the window's import, like
// register, makes a missing one.
TEST_F(ExchangeCommands, AMissingDataFileIsMadeOnlyWhenAsked) {
    const std::string missing = path("NEW.MND");
    const ImportCommand refused =
        importCommand(path("in.csv"), missing, data::Datum::Jgd2000, data::TextEncoding::Guess,
                      {data::MissingFile::Refuse, true, false});
    EXPECT_TRUE(refused.failed);
    ASSERT_TRUE(refused.outcome.error);
    EXPECT_EQ(refused.outcome.error->kind, data::ErrorKind::NotFound);
    EXPECT_EQ(refused.file, missing);
    EXPECT_FALSE(std::filesystem::exists(missing));

    const ImportCommand made =
        importCommand(path("in.csv"), missing, data::Datum::Jgd2000, data::TextEncoding::Guess,
                      {data::MissingFile::Create, true, false});
    EXPECT_FALSE(made.failed);
    EXPECT_TRUE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace ridgemap::session
