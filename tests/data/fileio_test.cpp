// Reading that never waits on a pipe or a device, and writing a file whole or not at all.
#include "data/fileio.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>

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
