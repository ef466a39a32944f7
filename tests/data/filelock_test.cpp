// The data file's lock: writers wait for one another and give up with Busy, the lock follows the
// file a save renames into place, readers never wait, and every writer takes it.
#include "data/filelock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "data/document.hpp"
#include "data/fileio.hpp"
#include "data/pointfile.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using namespace std::chrono_literals;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// Hang guard for anything run in a thread of its own: generous, never a measure of speed.
constexpr auto kHang = 60s;

const std::string kOld =
    "MeshSize=-1\r\nA                 35.1000 136.1000 1                         \r\n";

std::uint64_t inodeOf(const std::string& path) {
    const std::uint64_t identity = testsystem::fileIdentity(path);
    EXPECT_NE(identity, 0u) << path;
    return identity;
}

// The wait of every writer while it lives. Tests of who goes first wait long, so a slow sync on
// a loaded machine is never taken for a busy file; tests of a busy file wait briefly.
class LockWaitFor {
  public:
    explicit LockWaitFor(std::chrono::milliseconds wait) { setLockWait(wait); }
    ~LockWaitFor() { setLockWait(kLockWait); }
    LockWaitFor(const LockWaitFor&) = delete;
    LockWaitFor& operator=(const LockWaitFor&) = delete;
};

// Until n descriptors (handles) of this process have the file open, or the writer in question is
// done already: a writer that waits for the lock keeps one, so the test knows it is waiting
// before it goes on.
template <class T>
void waitForOpenings(const std::string& path, int n, const std::future<T>& writer) {
    const auto until = std::chrono::steady_clock::now() + kHang;
    while (testsystem::openings(path) < n && writer.wait_for(0s) != std::future_status::ready) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the second writer never came";
        std::this_thread::sleep_for(1ms);
    }
}

template <class T>
T within(std::future<T>& f, const char* what) {
    if (f.wait_for(kHang) != std::future_status::ready) {
        ADD_FAILURE() << what << " hung";
        std::abort();  // the thread cannot be ended any other way
    }
    return f.get();
}

TEST(FileLock, ASecondWriterWaitsThenIsBusy) {
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    writeBytes(path, kOld);
    auto held = FileLock::acquire(path);
    ASSERT_TRUE(held);
    // Another thread is another writer: the lock belongs to an opening of the file, not to the
    // process.
    auto second = std::async(std::launch::async, [&] {
        const auto start = std::chrono::steady_clock::now();
        auto lock = FileLock::acquire(path, 300ms);
        return std::make_pair(lock ? std::optional<ErrorKind>() : lock.error().kind,
                              std::chrono::steady_clock::now() - start);
    });
    const auto [kind, waited] = within(second, "the second writer");
    EXPECT_EQ(kind, ErrorKind::Busy);
    EXPECT_GE(waited, 300ms);  // it tried for the whole wait before it gave up
    EXPECT_EQ(Error(ErrorKind::Busy).description(), "データファイルは他のプログラムが使用中です");
}

TEST(FileLock, AWaitingWriterGetsTheLockOnceItIsLetGo) {
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    writeBytes(path, kOld);
    std::optional<FileLock> held;
    held.emplace(std::move(FileLock::acquire(path)).value());
    auto second =
        std::async(std::launch::async, [&] { return FileLock::acquire(path, kHang).ok(); });
    waitForOpenings(path, 2, second);
    held.reset();
    EXPECT_TRUE(within(second, "the waiting writer"));
}

// A save puts a new file in place of the locked one; a writer that waited on the old file must
// end up holding the new one, or two writers would each hold a lock on a different file.
TEST(FileLock, FollowsTheFileARenamePutInPlace) {
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    writeBytes(path, kOld);
    std::optional<FileLock> held;
    held.emplace(std::move(FileLock::acquire(path)).value());
    const std::uint64_t before = inodeOf(path);
    auto second = std::async(std::launch::async, [&] { return FileLock::acquire(path, kHang); });
    waitForOpenings(path, 2, second);  // the second writer has the old file open and waits on it
    // A safe save by a program that takes no lock.
    ASSERT_TRUE(replaceFile(path, "MeshSize=-1\r\n"));
    held.reset();
    auto lock = within(second, "the waiting writer");
    ASSERT_TRUE(lock);
    EXPECT_NE(inodeOf(path), before);
    EXPECT_EQ(lock->inode(), inodeOf(path));
    EXPECT_TRUE(lock->heldOn(path));
    // And it does keep others off the file the name now stands for.
    const auto third = FileLock::acquire(path, 0ms);
    ASSERT_FALSE(third);
    EXPECT_EQ(third.error().kind, ErrorKind::Busy);
}

TEST(FileLock, ReadersDoNotWait) {
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    writeBytes(path, kOld);
    auto held = FileLock::acquire(path);
    ASSERT_TRUE(held);
    auto read = std::async(std::launch::async, [&] {
        const auto document = readDocument(path);
        const auto bytes = readWholeFile(path);
        return document && bytes && *bytes == kOld;
    });
    // A reader that waited for the lock would take the whole wait and more.
    ASSERT_EQ(read.wait_for(std::chrono::milliseconds(lockWait()) * 20), std::future_status::ready);
    EXPECT_TRUE(read.get());
}

TEST(FileLock, WhatCannotBeLockedIsSaidAtOnce) {
    TempDir dir;
    const testsystem::SpecialFiles special(testsystem::text(dir.dir()));
    struct Case {
        std::string path;
        ErrorKind kind;
    };
    std::vector<Case> cases = {
        {dir.path(""), ErrorKind::IsFolder},
        {dir.path("none.MND"), ErrorKind::NotFound},
    };
    for (const auto& f : special.all()) cases.push_back({f.path, ErrorKind::NotAFile});
    for (const auto& c : cases) {
        auto lock =
            std::async(std::launch::async, [&] { return FileLock::acquire(c.path, kHang); });
        const auto got = within(lock, c.path.c_str());
        ASSERT_FALSE(got) << c.path;
        EXPECT_EQ(got.error().kind, c.kind) << c.path;
    }
}

// Every writer of a data file, as the window and the command line call them.
struct Writer {
    const char* name;
    std::function<std::optional<Error>(const std::string&)> write;
};

std::optional<Error> errorOf(const Status& s) {
    return s ? std::nullopt : std::optional<Error>(s.error());
}

const Record kRecord{"B", "35.2000", "136.2000", "2", "", "", ""};

const Writer kWriters[] = {
    {"register's append", [](const std::string& p) { return appendRecord(p, kRecord).error; }},
    {"import's append",
     [](const std::string& p) {
         return appendRecords(p, {kRecord, kRecord}).error;
     }},
    {"the list's save",
     [](const std::string& p) { return errorOf(replaceDataFile(p, kOld, "MeshSize=-1\r\n")); }},
    {"new data file", [](const std::string& p) { return errorOf(createDataFile(p)); }},
};

TEST(FileLock, EveryWriterWaitsForItAndChangesNothingWhenBusy) {
    const LockWaitFor briefly(100ms);
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string path = dir.path("KITA.MND");
        writeBytes(path, kOld);
        auto held = FileLock::acquire(path);
        ASSERT_TRUE(held);
        auto written = std::async(std::launch::async, [&] { return w.write(path); });
        const auto error = within(written, w.name);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, ErrorKind::Busy);
        EXPECT_EQ(readBytes(path), kOld);
        EXPECT_EQ(dir.listing(), std::set<std::string>{"KITA.MND"});
    }
}

// A temporary file a killed writer left goes with the next write of that data file, whichever
// writer it is; another file's stays.
TEST(FileLock, EveryWriterRemovesTheLeftoversOfAKilledOne) {
    for (const Writer& w : kWriters) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const std::string path = dir.path("KITA.MND");
        writeBytes(path, kOld);
        writeBytes(dir.path(".KITA_MND.ridgemap-99999-3.tmp"), "half a file");
        writeBytes(dir.path(".MINAMI_MND.ridgemap-99999-4.tmp"), "another file's");
        EXPECT_EQ(w.write(path), std::nullopt);
        EXPECT_EQ(dir.listing(),
                  (std::set<std::string>{"KITA.MND", ".MINAMI_MND.ridgemap-99999-4.tmp"}));
    }
}

// Where no file is yet, the first writer makes it whole and any other finds it made: no record is
// lost to a file made twice, and no empty file is ever seen under the name.
TEST(FileLock, WritersThatMakeAMissingFileAtOnceKeepEveryRecord) {
    const Record a{"A", "35.1000", "136.1000", "1", "", "", ""};
    const Record b{"B", "35.2000", "136.2000", "2", "", "", ""};
    const std::string ab = layoutRecord(a).bytes + layoutRecord(b).bytes;
    const std::string ba = layoutRecord(b).bytes + layoutRecord(a).bytes;
    const LockWaitFor patiently(kHang);
    for (int round = 0; round < 50; ++round) {
        TempDir dir;
        const std::string path = dir.path("new.MND");
        testsystem::StartLine start(2);
        auto first = std::async(std::launch::async, [&] {
            start.arriveAndWait();
            return appendRecord(path, a).status;
        });
        auto second = std::async(std::launch::async, [&] {
            start.arriveAndWait();
            return appendRecords(path, {b}).status;
        });
        ASSERT_EQ(within(first, "register"), AppendStatus::Appended);
        ASSERT_EQ(within(second, "import"), AppendStatus::Appended);
        const std::string bytes = readBytes(path);
        ASSERT_TRUE(bytes == ab || bytes == ba) << round << ": " << bytes;
        ASSERT_EQ(dir.listing(), std::set<std::string>{"new.MND"}) << round;
    }
}

// Two appends at once follow each other whole, and the line end a file without one gets is
// written once, by the first: never an empty line between the blocks.
TEST(FileLock, TwoImportsAtOnceFollowEachOtherWhole) {
    const std::vector<Record> a(40, Record{"A", "35.1000", "136.1000", "1", "", "", ""});
    const std::vector<Record> b(40, Record{"B", "35.2000", "136.2000", "2", "", "", ""});
    auto block = [](const std::vector<Record>& rs) {
        std::string out;
        for (const Record& r : rs) out += layoutRecord(r).bytes;
        return out;
    };
    std::string big;
    for (int i = 0; i < 20000; ++i) big += layoutRecord(a[0]).bytes;
    // Large enough for the two writes to overlap, and its last line without a line end.
    const std::string before = "MeshSize=-1\r\n" + big + "old 35.0000 136.0000 0";
    const std::string ab = before + "\r\n" + block(a) + block(b);
    const std::string ba = before + "\r\n" + block(b) + block(a);
    const LockWaitFor patiently(kHang);
    for (int round = 0; round < 30; ++round) {
        TempDir dir;
        const std::string path = dir.path("KITA.MND");
        writeBytes(path, before);
        testsystem::StartLine start(2);
        auto first = std::async(std::launch::async, [&] {
            start.arriveAndWait();
            return appendRecords(path, a).status;
        });
        auto second = std::async(std::launch::async, [&] {
            start.arriveAndWait();
            return appendRecords(path, b).status;
        });
        ASSERT_EQ(within(first, "the first import"), AppendStatus::Appended);
        ASSERT_EQ(within(second, "the second import"), AppendStatus::Appended);
        const std::string bytes = readBytes(path);
        ASSERT_TRUE(bytes == ab || bytes == ba) << round;
        ASSERT_EQ(dir.listing(), std::set<std::string>{"KITA.MND"}) << round;
    }
}

}  // namespace
}  // namespace ridgemap::data
