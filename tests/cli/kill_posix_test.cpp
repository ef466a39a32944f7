// The real `ridgemap import` killed at every moment of its work on a large data file: before it
// writes, while the new file is being written and synced, and after it is in place. The data
// file always holds its old bytes or the old bytes and the whole append, and the temporary file
// a kill leaves is gone once the next import is at work on the file.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../data/testfiles.hpp"
#include "data/fileio.hpp"
#include "process.hpp"

namespace ridgemap::cli {
namespace {

using Clock = std::chrono::steady_clock;
using data::testing::TempDir;
using data::testing::writeBytes;

// Large enough that writing the new file takes a while the kills can land in; the GPX, read
// before anything is written, as large as a run's reading allows on this machine (a sanitized
// build reads it many times slower).
constexpr int kDataLines = 300000;
constexpr int kGpxPoints = 40000;
constexpr auto kReading = std::chrono::milliseconds(400);
constexpr int kKills = 60;
constexpr int kMidWrite = 30;  // kills that must land while the new file is being written
constexpr int kMostRuns = 200;
constexpr auto kBudget = std::chrono::seconds(100);

// The whole file in one read: tens of megabytes, read after every kill, also in a sanitized
// build where a byte at a time would take the test's whole time.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string out(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    return out;
}

std::string dataFile() {
    std::string out = "MeshSize=-1\r\n";
    out.reserve(static_cast<std::size_t>(kDataLines) * 72);
    char line[96];
    for (int i = 1; i < kDataLines; ++i) {
        std::snprintf(line, sizeof line,
                      "Q%-16d 35.%02d%02d 136.%02d%02d %-7d 5336%04d        01%s\r\n", i,
                      45 + i % 5, i % 60, 37 + i % 7, (i / 7) % 60, 300 + i % 1400, i % 10000,
                      i % 3 == 0 ? "一等三角点" : "");
        out += line;
    }
    return out;
}

std::string gpxFile(int points) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    char wpt[160];
    for (int i = 0; i < points; ++i) {
        std::snprintf(wpt, sizeof wpt,
                      "<wpt lat=\"%.7f\" lon=\"%.7f\"><ele>%d</ele><name>K%d</name></wpt>\n",
                      35.75 + (i % 300) / 3600.0, 136.625 + (i % 450) / 3600.0, 300 + i % 2000, i);
        out += wpt;
    }
    return out + "</gpx>\n";
}

// Tells when an import begins to write: a temporary file appears beside the data file, or the
// data file itself grows (as an append in place would make it).
class WriteWatch {
  public:
    WriteWatch(const std::string& dir, std::string target)
        : path_(dir + "/" + target), target_(std::move(target)) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_FROM);
    }
    ~WriteWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] bool ok() const { return fd_ >= 0; }
    void drain() {
        while (began(std::chrono::milliseconds(0))) {
        }
    }
    // Whether the import wrote within the time: made, grew or renamed its temporary file, or grew
    // the data file.
    bool began(std::chrono::milliseconds limit) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        bool writing = false;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->len > 0) {
                const std::string name = e->name;
                writing = writing || data::isTemporaryName(name) ||
                          ((e->mask & IN_MODIFY) && name == target_);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        return writing;
    }
    // Waits until writing begins or the child ends, whichever is first: true for writing. The
    // data file's size is looked at too: one large write in place is seen by its event only
    // once it is over.
    bool beganOrEnded(testing::Child& child) {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(path_, ignored);
        const auto until = Clock::now() + testing::kHangGuard;
        while (Clock::now() < until) {
            if (began(std::chrono::milliseconds(0))) return true;
            if (std::filesystem::file_size(path_, ignored) != size) return true;
            if (child.poll()) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

  private:
    int fd_ = -1;
    std::string path_, target_;
};

std::vector<std::string> temporaries(const TempDir& dir) {
    std::vector<std::string> out;
    for (const std::string& name : dir.listing()) {
        if (data::isTemporaryName(name)) out.push_back(name);
    }
    return out;
}

// The process a temporary file's name says made it: ".T_MND.ridgemap-<pid>-<n>.tmp".
bool madeBy(const std::string& temporary, pid_t pid) {
    return temporary.find(".ridgemap-" + std::to_string(pid) + "-") != std::string::npos;
}

TEST(Kill, ImportLeavesTheOldBytesOrTheWholeAppend) {
    TempDir dir, scratch, reference;
    const std::string old = dataFile();
    const std::string gpx = dir.path("points.gpx");
    const std::string target = dir.path("T.MND");
    writeBytes(target, old);
    const std::string out = scratch.path("out"), err = scratch.path("err");

    // One import to its end, elsewhere: what a complete append gives, and how long reading and
    // writing take. A GPX that takes too long to read is made smaller and the import run again.
    const std::string referenceTarget = reference.path("T.MND");
    int points = kGpxPoints;
    std::string appended;
    std::chrono::microseconds reading{}, writing{};
    for (int attempt = 0; attempt < 3; ++attempt) {
        writeBytes(gpx, gpxFile(points));
        writeBytes(referenceTarget, old);
        WriteWatch referenceWatch(reference.dir().string(), "T.MND");
        ASSERT_TRUE(referenceWatch.ok());
        const auto start = Clock::now();
        testing::Child whole({"import", gpx, "--into", referenceTarget}, out, err);
        ASSERT_TRUE(referenceWatch.beganOrEnded(whole)) << "it never wrote";
        const auto began = Clock::now();
        auto ended = began;  // its last write: the rename, or the last piece of an append in place
        while (!whole.poll()) {
            if (referenceWatch.began(std::chrono::milliseconds(1))) ended = Clock::now();
        }
        while (referenceWatch.began(std::chrono::milliseconds(0))) ended = Clock::now();
        ASSERT_EQ(whole.wait(), std::optional<int>(0)) << testing::fileText(err);
        appended = readBytes(referenceTarget);
        ASSERT_GT(appended.size(), old.size());
        ASSERT_EQ(appended.compare(0, old.size(), old), 0);
        ASSERT_EQ(std::count(appended.begin() + static_cast<std::ptrdiff_t>(old.size()),
                             appended.end(), '\n'),
                  points);
        reading = std::chrono::duration_cast<std::chrono::microseconds>(began - start);
        writing = std::chrono::duration_cast<std::chrono::microseconds>(ended - began);
        if (reading <= kReading || points <= 1000) break;
        points = std::max<int>(1000, static_cast<int>(points * (kReading / 2) / reading));
    }

    WriteWatch watch(dir.dir().string(), "T.MND");
    ASSERT_TRUE(watch.ok());
    std::mt19937 random(20150);
    int runs = 0, kills = 0, midWrite = 0, before = 0, after = 0;
    const auto deadline = Clock::now() + kBudget;
    while ((kills < kKills || midWrite < kMidWrite) && runs < kMostRuns &&
           Clock::now() < deadline) {
        ++runs;
        watch.drain();
        testing::Child child({"import", gpx, "--into", target}, out, err);
        ASSERT_TRUE(child.started());
        bool sawWriting = false;
        if (runs % 8 == 0) {
            // Now and then while the GPX is read and the lock taken, before any writing.
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, reading.count())(random)));
        } else {
            ASSERT_TRUE(watch.beganOrEnded(child)) << "it never wrote: " << testing::fileText(err);
            sawWriting = true;
            // Anywhere in the writing and a little past it.
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, writing.count() * 5 / 4)(random)));
        }
        const int status = child.kill();
        ASSERT_TRUE(status == 137 || status == 0) << status << ": " << testing::fileText(err);
        if (status == 137) ++kills;

        const std::string now = readBytes(target);
        const bool isOld = now == old;
        ASSERT_TRUE(isOld || now == appended)
            << "run " << runs << ": " << now.size() << " bytes, neither " << old.size() << " nor "
            << appended.size();
        const std::vector<std::string> left = temporaries(dir);
        ASSERT_LE(left.size(), 1u) << "run " << runs;
        if (sawWriting) {
            // This import's writing began: the leftover of any earlier kill was gone by then.
            for (const std::string& t : left) EXPECT_TRUE(madeBy(t, child.pid())) << t;
        }
        if (!left.empty() && madeBy(left.front(), child.pid())) {
            ASSERT_TRUE(isOld);  // killed between making the new file and renaming it
            ++midWrite;
        } else if (isOld) {
            ++before;
        } else {
            ++after;
        }
        if (!isOld) writeBytes(target, old);
    }
    std::cout << "[ kills ] " << points << " points into " << kDataLines << " lines, " << runs
              << " runs, " << kills << " killed: " << midWrite
              << " while the new file was written, " << before << " before, " << after
              << " after it was in place (write phase " << writing.count() / 1000 << " ms)\n";
    RecordProperty("kills", kills);
    RecordProperty("midWrite", midWrite);
    EXPECT_GE(kills, 50);
    // Kills that land only before or after the writing prove nothing about it.
    EXPECT_GE(midWrite, kMidWrite) << "the kills did not land while the file was written";

    // The next import that runs to its end leaves the append and no temporary file at all.
    testing::Child last({"import", gpx, "--into", target}, out, err);
    ASSERT_EQ(last.wait(), std::optional<int>(0)) << testing::fileText(err);
    EXPECT_TRUE(readBytes(target) == appended);
    EXPECT_EQ(dir.listing(), (std::set<std::string>{"T.MND", "points.gpx"}));
}

}  // namespace
}  // namespace ridgemap::cli
