// Two real `ridgemap import` processes on one data file at once, again and again: both blocks
// whole, one after the other, with no empty line between them; or one is told the file is busy
// and changes nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <string>

#include "../data/testfiles.hpp"
#include "process.hpp"

namespace ridgemap::cli {
namespace {

using data::testing::readBytes;
using data::testing::TempDir;
using data::testing::writeBytes;

std::string gpx(char prefix, int points) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    char wpt[160];
    for (int i = 0; i < points; ++i) {
        std::snprintf(wpt, sizeof wpt,
                      "<wpt lat=\"%.7f\" lon=\"%.7f\"><ele>%d</ele><name>%c%d</name></wpt>\n",
                      35.75 + i / 3600.0, 136.625 + i / 3600.0, 100 + i, prefix, i);
        out += wpt;
    }
    return out + "</gpx>\n";
}

TEST(ImportRace, TwoProcessesAtOnceFollowEachOtherWhole) {
    TempDir dir, scratch;
    // Large enough that the two writes overlap; its last line has no line end, which the first
    // import adds and the second must not add again.
    std::string old = "MeshSize=-1\r\n";
    char line[80];
    for (int i = 0; i < 50000; ++i) {
        std::snprintf(line, sizeof line, "Q%-16d 35.%04d 136.%04d 1234\r\n", i, 4500 + i % 59,
                      3730 + i % 29);
        old += line;
    }
    old += "last 35.4600 136.3800 1";
    writeBytes(dir.path("a.gpx"), gpx('A', 300));
    writeBytes(dir.path("b.gpx"), gpx('B', 300));
    const std::string target = dir.path("T.MND");

    // Each import alone, for the block it appends.
    std::string blocks[2];
    for (int i = 0; i < 2; ++i) {
        writeBytes(target, old);
        const std::string source = dir.path(i == 0 ? "a.gpx" : "b.gpx");
        const testing::Ran ran =
            testing::runBinary({"import", source, "--into", target}, scratch.dir().string());
        ASSERT_EQ(ran.status, std::optional<int>(0)) << ran.err;
        const std::string after = readBytes(target);
        ASSERT_EQ(after.compare(0, old.size() + 2, old + "\r\n"), 0);
        blocks[i] = after.substr(old.size() + 2);
    }
    const std::string busy = target + ": データファイルは他のプログラムが使用中です\n";

    int bothWhole = 0, oneBusy = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        writeBytes(target, old);
        testing::Child a({"import", dir.path("a.gpx"), "--into", target}, scratch.path("a.out"),
                         scratch.path("a.err"));
        testing::Child b({"import", dir.path("b.gpx"), "--into", target}, scratch.path("b.out"),
                         scratch.path("b.err"));
        const auto statusA = a.wait(), statusB = b.wait();
        ASSERT_TRUE(statusA && statusB) << "hung";
        const std::string errA = testing::fileText(scratch.path("a.err"));
        const std::string errB = testing::fileText(scratch.path("b.err"));
        const std::string now = readBytes(target);
        const std::string start = old + "\r\n";
        if (*statusA == 0 && *statusB == 0) {
            ++bothWhole;
            EXPECT_TRUE(now == start + blocks[0] + blocks[1] ||
                        now == start + blocks[1] + blocks[0])
                << now.size() << " bytes";
        } else {
            ++oneBusy;
            // The one kept out says so and has written nothing; the other wrote its block.
            const bool aOut = *statusA != 0;
            ASSERT_EQ(aOut ? *statusB : *statusA, 0) << errA << errB;
            EXPECT_EQ(aOut ? errA : errB, busy);
            EXPECT_TRUE(now == start + blocks[aOut ? 1 : 0]);
        }
        EXPECT_EQ(now.find("\r\n\r\n"), std::string::npos);
        EXPECT_EQ(dir.listing(), (std::set<std::string>{"T.MND", "a.gpx", "b.gpx"}));
    }
    std::cout << "[ race ] both whole " << bothWhole << ", one busy " << oneBusy << "\n";
}

}  // namespace
}  // namespace ridgemap::cli
