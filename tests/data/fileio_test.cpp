// Reading that never waits on a pipe or a device, and writing a file whole or not at all.
#include "data/fileio.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <string>

#include "data/pointfile.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::TempDir;

// Opens the FIFO's other end, so a reader stuck on it goes on and the test can end.
void releaseReader(const std::string& fifo) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
}

// Each special file a careless name can point at, refused at once: a read that waited on a FIFO
// would hang the command for good, and a device can hold no data file.
TEST(InputFile, RefusesWhatIsNoRegularFileWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.path("f.MND");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.path("s.MND");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    const struct {
        std::string path;
        ErrorKind kind;
    } cases[] = {
        {fifo, ErrorKind::NotAFile},
        {"/dev/null", ErrorKind::NotAFile},
        {"/dev/zero", ErrorKind::NotAFile},
        {dir.path(""), ErrorKind::IsFolder},
        {dir.path("missing.MND"), ErrorKind::NotFound},
    };
    for (const auto& c : cases) {
        // In a thread of its own, so a read that blocks fails the test instead of hanging it.
        auto opened = std::async(std::launch::async, [&] { return readWholeFile(c.path); });
        const bool waited = opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
        if (waited) releaseReader(fifo);
        ASSERT_FALSE(waited) << c.path;
        const auto read = opened.get();
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().kind, c.kind) << c.path;
    }
    ::close(sock);
}

TEST(AppendToFile, RefusesAFifoWithoutWaitingForAReader) {
    TempDir dir;
    const std::string fifo = dir.path("f.MND");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto appended =
        std::async(std::launch::async, [&] { return detail::appendToFile(fifo, "x\r\n", "\r\n"); });
    const bool waited = appended.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    if (waited) {
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a reader lets it go on
        ASSERT_FALSE(waited);
        ::close(fd);
    }
    const Status s = appended.get();
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().kind, ErrorKind::NotAFile);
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
    const std::string fifo = dir.path("f.MND");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto file = AtomicFile::create(fifo);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, ErrorKind::NotAFile);
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace ridgemap::data
