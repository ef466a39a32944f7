// Reading that never waits on a pipe or a device, and writing a file whole or not at all.
#include "data/fileio.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <set>
#include <string>

#include "data/document.hpp"
#include "data/filelock.hpp"
#include "data/pointfile.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::TempDir;

// Each special file a careless name can point at, refused at once: a read that waited on a FIFO
// would hang the command for good, and a device can hold no data file.
TEST(InputFile, RefusesWhatIsNoRegularFileWithoutWaiting) {
    TempDir dir;
    const testsystem::SpecialFiles special(testsystem::text(dir.dir()));
    struct Case {
        std::string path, what;
        ErrorKind kind;
    };
    std::vector<Case> cases = {
        {dir.path(""), "a folder", ErrorKind::IsFolder},
        {dir.path("missing.MND"), "nothing", ErrorKind::NotFound},
    };
    for (const auto& f : special.all()) cases.push_back({f.path, f.what, ErrorKind::NotAFile});
    ASSERT_GE(cases.size(), 4u) << "no special file to try";
    for (const auto& c : cases) {
        // In a thread of its own, so a read that blocks fails the test instead of hanging it.
        auto opened = std::async(std::launch::async, [&] { return readWholeFile(c.path); });
        const bool waited = opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
        if (waited) special.release();
        ASSERT_FALSE(waited) << c.what;
        const auto read = opened.get();
        ASSERT_FALSE(read) << c.what;
        EXPECT_EQ(read.error().kind, c.kind) << c.what;
    }
}

TEST(AppendToFile, RefusesASpecialFileWithoutWaitingForAPartner) {
    TempDir dir;
    const testsystem::SpecialFiles special(testsystem::text(dir.dir()));
    for (const auto& f : special.all()) {
        auto appended = std::async(std::launch::async,
                                   [&] { return detail::appendToFile(f.path, "x\r\n", "\r\n"); });
        const bool waited = appended.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
        if (waited) special.release();  // a reader lets it go on
        ASSERT_FALSE(waited) << f.what;
        const Status s = appended.get();
        ASSERT_FALSE(s) << f.what;
        EXPECT_EQ(s.error().kind, ErrorKind::NotAFile) << f.what;
    }
}

TEST(AtomicFile, WritesInPiecesAndReplacesOnlyAtCommit) {
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    testing::writeBytes(path, "old\r\n");
    auto file = AtomicFile::create(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->write("MeshSize=-1\r\n"));
    ASSERT_TRUE(file->write("new\r\n"));
    // Until the commit the target holds its old bytes, and the new ones wait under another name.
    EXPECT_EQ(testing::readBytes(path), "old\r\n");
    EXPECT_EQ(dir.listing().size(), 2u);
    ASSERT_TRUE(file->commit());
    EXPECT_EQ(testing::readBytes(path), "MeshSize=-1\r\nnew\r\n");
    EXPECT_EQ(dir.listing(), (std::set<std::string>{"KITA.MND"}));
    EXPECT_FALSE(file->write("more"));
    EXPECT_FALSE(file->commit());
}

TEST(AtomicFile, ForgottenBeforeCommitLeavesTheTargetAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    testing::writeBytes(path, "old\r\n");
    {
        auto file = AtomicFile::create(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->write("half a file"));
        AtomicFile moved = std::move(file).value();  // moving hands the temporary file on
        EXPECT_EQ(dir.listing().size(), 2u);
    }
    EXPECT_EQ(testing::readBytes(path), "old\r\n");
    EXPECT_EQ(dir.listing(), (std::set<std::string>{"KITA.MND"}));
}

// A temporary file left by a killed writer must never be taken for a data file, whatever the
// target is called, and must be recognised for what it is.
TEST(AtomicFile, TemporaryNamesAreOfNoDataFileKind) {
    TempDir dir;
    for (const char* name : {"KITA.MND", "kita.dat", "a.mnd.DAT", "x"}) {
        auto file = AtomicFile::create(dir.path(name));
        ASSERT_TRUE(file) << name;
        std::string temp;
        for (const std::string& n : dir.listing()) {
            if (n != name) temp = n;
        }
        ASSERT_FALSE(temp.empty()) << name;
        EXPECT_EQ(fileKind(temp), FileKind::None) << temp;
        EXPECT_TRUE(temp.starts_with(".")) << temp;
        EXPECT_TRUE(isTemporaryName(temp)) << temp;
    }
    for (const char* name : {"KITA.MND", ".KITA_MND.ridgemap-12.tmp", ".KITA_MND.ridgemap--1.tmp",
                             ".KITA_MND.ridgemap-1-x.tmp", "KITA_MND.ridgemap-1-2.txt"}) {
        EXPECT_FALSE(isTemporaryName(name)) << name;
    }
}

TEST(AtomicFile, StaleTemporariesOfTheTargetAloneAreRemoved) {
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    testing::writeBytes(path, "MeshSize=-1\r\n");
    for (const char* name : {".KITA_MND.ridgemap-99999-0.tmp", ".KITA_MND.ridgemap-4-17.tmp",
                             ".MINAMI_MND.ridgemap-4-1.tmp", ".KITA_MND.notes"}) {
        testing::writeBytes(dir.path(name), "x");
    }
    removeStaleTemporaries(path);
    EXPECT_EQ(dir.listing(), (std::set<std::string>{"KITA.MND", ".MINAMI_MND.ridgemap-4-1.tmp",
                                                    ".KITA_MND.notes"}));
}

TEST(AtomicFile, RefusesToReplaceASpecialFile) {
    TempDir dir;
    const testsystem::SpecialFiles special(testsystem::text(dir.dir()));
    for (const auto& f : special.all()) {
        const auto file = AtomicFile::create(f.path);
        ASSERT_FALSE(file) << f.what;
        EXPECT_EQ(file.error().kind, ErrorKind::NotAFile) << f.what;
        EXPECT_TRUE(testsystem::isSpecialFile(f.path)) << f.what;
    }
}

// A file this user may not write is refused before anything is made, and keeps its bytes.
TEST(AtomicFile, RefusesAFileTheUserMayNotWrite) {
    if (!testsystem::unwritableEvenForThisUser()) GTEST_SKIP() << "root writes any file";
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    testing::writeBytes(path, "old\r\n");
    testsystem::makeUnwritable(path);
    const auto file = AtomicFile::create(path);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, ErrorKind::Permission);
    EXPECT_EQ(checkWritable(path).error().kind, ErrorKind::Permission);
    EXPECT_EQ(testing::readBytes(path), "old\r\n");
    EXPECT_EQ(dir.listing(), std::set<std::string>{"KITA.MND"});
}

}  // namespace
}  // namespace ridgemap::data

namespace ridgemap::data {
namespace {

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(testsystem::pathOf(folder))) {
        names.insert(testsystem::text(e.path().filename()));
    }
    return names;
}

// Every file operation takes names beyond ASCII, as the program holds them (UTF-8; on Windows
// turned into the wide API's UTF-16, never the ANSI code page): a folder and files in Japanese.
TEST(FileNames, JapaneseNamesInEveryOperation) {
    TempDir dir;
    const std::string folder = dir.path("地形図");
    ASSERT_TRUE(std::filesystem::create_directory(testsystem::pathOf(folder)));
    const std::string file = folder + "/剣ヶ峰.MND";
    const std::string header = "MeshSize=-1\r\n";
    const std::string record = "A                 35.1000 136.1000 1 \r\n";

    ASSERT_TRUE(replaceFile(file, header));  // made whole where no file was
    EXPECT_EQ(readWholeFile(file).value(), header);
    EXPECT_TRUE(pathExists(file));
    EXPECT_TRUE(isRegularFile(file));
    EXPECT_FALSE(isRegularFile(folder));
    EXPECT_TRUE(checkWritable(file));
    EXPECT_TRUE(sameFile(file, dir.path("地形図/../地形図/剣ヶ峰.MND")));
    EXPECT_FALSE(sameFile(file, folder));

    ASSERT_TRUE(detail::appendToFile(file, record, "\r\n"));
    EXPECT_EQ(readWholeFile(file).value(), header + record);
    {
        const auto lock = FileLock::acquire(file);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(lock->heldOn(file));
    }
    // The list's save: under the lock, compared, and put in place of the old file whole.
    ASSERT_TRUE(replaceDataFile(file, header + record, header));
    EXPECT_EQ(readWholeFile(file).value(), header);

    EXPECT_EQ(createNewFile(folder + "/白山.DAT", "-1\r\n").value(), true);
    EXPECT_EQ(createNewFile(folder + "/白山.DAT", "other").value(), false);
    EXPECT_EQ(readWholeFile(folder + "/白山.DAT").value(), "-1\r\n");

    testing::writeBytes(folder + "/.剣ヶ峰_MND.ridgemap-99999-0.tmp", "half a file");
    removeStaleTemporaries(file);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"剣ヶ峰.MND", "白山.DAT"}));
    EXPECT_EQ(readWholeFile(folder + "/富士.MND").error().kind, ErrorKind::NotFound);
}

// A reader that has the file open keeps reading the bytes it opened while a save puts a new
// file in place, and stands in no save's way.
TEST(AtomicFile, ReplacesAFileOpenForReading) {
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    testing::writeBytes(path, "old bytes\r\n");
    {
        auto reader = InputFile::open(path);
        ASSERT_TRUE(reader);
        ASSERT_TRUE(replaceFile(path, "new\r\n"));
        ASSERT_TRUE(replaceFile(path, "newer\r\n"));
        char buffer[32] = {};
        const auto n = reader->read(buffer, sizeof buffer);
        ASSERT_TRUE(n);
        EXPECT_EQ(std::string(buffer, *n), "old bytes\r\n");
        EXPECT_EQ(readWholeFile(path).value(), "newer\r\n");
    }
    // Nothing is left once the reader is done (where the old file was put aside by ReplaceFileW,
    // Windows removes it as its last handle closes).
    EXPECT_EQ(dir.listing(), std::set<std::string>{"KITA.MND"});
}

}  // namespace
}  // namespace ridgemap::data
