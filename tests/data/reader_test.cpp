// Reading a data file back into the point table, line by line.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "data/document.hpp"
#include "data/pointfile.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::TempDir;
using testing::writeBytes;

// One table entry as it should be after the read. Latitude and longitude are numbers, while the
// elevation is kept as text, and the name includes the blank that ended it.
struct Expected {
    long k;
    std::string name;
    double latitude, longitude;
    std::string elevation;
};

struct ReadCase {
    const char* label;
    std::string bytes;
    ReadReport report;
    std::vector<Expected> entries;  // entries left empty are listed with an empty name
};

// The count is one more than the lines read, the number the next line would get, except that an
// empty file gives 0. ok(2) therefore expects linesRead 2 and count 3.
ReadReport ok(long lines) {
    return {true, 0, lines, lines == 0 ? 0 : lines + 1, std::nullopt};
}
// The failing line is not counted as read and the count stays 0: failsAt(2) expects failedLine 2
// and linesRead 1.
ReadReport failsAt(long line) {
    return {false, line, line - 1, 0,
            Error(ErrorKind::UnreadableLine, line, 0, "空白が足りません")};
}

// GoogleTest uses this to print the parameter, which keeps raw CP932 and NUL bytes out of its
// output.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

class ReadPoints : public ::testing::TestWithParam<ReadCase> {};

// Entries are compared after failed reads as well, since the lines before the failing one must
// already be in the table.
TEST_P(ReadPoints, FollowsTheLineRules) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.path("points.mnd");
    writeBytes(path, c.bytes);
    PointTable table;
    const ReadReport r = readPoints(path, table);
    EXPECT_EQ(r.ok, c.report.ok);
    EXPECT_EQ(r.failedLine, c.report.failedLine);
    EXPECT_EQ(r.error, c.report.error);
    EXPECT_EQ(r.linesRead, c.report.linesRead);
    EXPECT_EQ(r.count, c.report.count);
    for (const Expected& e : c.entries) {
        SCOPED_TRACE(e.k);
        EXPECT_EQ(table.entry(e.k).name, e.name);
        EXPECT_EQ(table.entry(e.k).latitude, e.latitude);
        EXPECT_EQ(table.entry(e.k).longitude, e.longitude);
        EXPECT_EQ(table.entry(e.k).elevation, e.elevation);
    }
}

// The name is padded to 18 bytes, as the record writer does it. The reader takes the name up to
// and including the first blank and passes over the rest of the run, so the entry's name ends in
// one blank.
const std::string kKengamineLine =
    "\x8C\x95\x83\x96\x95\xF4" + std::string(12, ' ') +
    "35.4512 136.3805 1234    A1              1 \x83\x65\x83\x58\x83\x67\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ReadPoints,
    ::testing::Values(
        ReadCase{"empty_file", "", ok(0), {}},
        ReadCase{"header_and_record",
                 "MeshSize=-1\r\n" + kKengamineLine,
                 ok(2),
                 {{1, "", 0, 0, ""}, {2, "剣ヶ峰 ", 35.4512, 136.3805, "1234"}}},
        ReadCase{"comments_and_sections",
                 ";memo 1 2 3\r\n[points]\r\nFuji 35.2139 138.4339 3776 \r\n",
                 ok(3),
                 {{1, "", 0, 0, ""}, {2, "", 0, 0, ""}, {3, "Fuji ", 35.2139, 138.4339, "3776"}}},
        ReadCase{"minus_one_anywhere_skips",
                 "A 35.1 136.1 100 B-1 1 note\r\nB 35.2 136.2 -12 \r\nC 35.3 136.3 300 \r\n",
                 ok(3),
                 {{1, "", 0, 0, ""}, {2, "", 0, 0, ""}, {3, "C ", 35.3, 136.3, "300"}}},
        ReadCase{"no_blank_after_elevation_reads_0",
                 "X 36.1230 139.3456 1870\r\nY 36.1230 139.3456 1870 \r\n",
                 ok(2),
                 {{1, "X ", 36.1230, 139.3456, "0"}, {2, "Y ", 36.1230, 139.3456, "1870"}}},
        // 北 岳: the name is cut at its blank.
        ReadCase{"blank_in_name_shifts_the_tokens",
                 "\x96\x6B \x8A\x78 35.4023 139.3456 3193 \r\n",
                 ok(1),
                 {{1, "北 ", 0, 35.4023, "139.3456"}}},
        ReadCase{"runs_of_blanks_and_leading_blank",
                 "A    35.4512     136.3805    1234   x y\r\n  35.45 136.38 100 \r\n",
                 ok(2),
                 {{1, "A ", 35.4512, 136.3805, "1234"}, {2, " ", 35.45, 136.38, "100"}}},
        ReadCase{"val_of_each_token",
                 "A 35.45abc 1e2x 1234.50 \r\nB x y z \r\nC 1 2 012 \r\n",
                 ok(3),
                 {{1, "A ", 35.45, 100, "1234.5"}, {2, "B ", 0, 0, "0"}, {3, "C ", 1, 2, "12"}}},
        ReadCase{"lf_only", "A 1 2 3 \nB 4 5 6 \n", ok(2), {{2, "B ", 4, 5, "6"}}},
        ReadCase{"cr_only", "A 1 2 3 \rB 4 5 6 \r", ok(2), {{2, "B ", 4, 5, "6"}}},
        ReadCase{"no_final_line_end", "A 1 2 3 \r\nB 4 5 6 ", ok(2), {{2, "B ", 4, 5, "6"}}},
        ReadCase{"nul_bytes_are_characters",
                 std::string("A\0B 1 2 3 \r\n", 12),
                 ok(1),
                 {{1, std::string("A\0B ", 4), 1, 2, "3"}}},
        ReadCase{"damaged_bytes_become_replacements",
                 "\x81 35.45 136.38 100 \r\n\x85\x80X 1 2 3 \r\n",
                 ok(2),
                 {{1, "\uFFFD ", 35.45, 136.38, "100"}, {2, "\uFFFDX ", 1, 2, "3"}}},
        // Failures: the line number, and what was read before it stays.
        ReadCase{"empty_line", "A 1 2 3 \r\n\r\nB 4 5 6 \r\n", failsAt(2), {{1, "A ", 1, 2, "3"}}},
        ReadCase{"cr_cr_lf_is_two_line_ends", "A 1 2 3 \r\r\nB 4 5 6 \r\n", failsAt(2), {}},
        ReadCase{"tabs_only", "A\t35.4512\t136.3805\t1234\r\n", failsAt(1), {}},
        ReadCase{"name_only", "-1\r\nA \r\n", failsAt(2), {}},
        ReadCase{"no_blank_after_latitude", "A 35.4512\r\n", failsAt(1), {}},
        ReadCase{"no_blank_after_longitude", "A 35.4512 136.3805", failsAt(1), {}},
        ReadCase{"utf8_bom_hides_a_comment", "\xEF\xBB\xBF;memo\r\nA 1 2 3 \r\n", failsAt(1), {}}),
    [](const auto& info) { return std::string(info.param.label); });

// The blank before the line end matters: without it the elevation would read as "0" and the checks
// on entry 3000 would fail.
std::string recordLine(long k) {
    return "P" + std::to_string(k) + " 35.4512 136.3805 " + std::to_string(k) + " \r\n";
}

// A file of n lines: the header, then records.
std::string fileOfLines(long n) {
    std::string bytes = "MeshSize=-1\r\n";
    for (long k = 2; k <= n; ++k) bytes += recordLine(k);
    return bytes;
}

TEST(ReadPointsLimit, FillsEntry3000) {
    TempDir dir;
    writeBytes(dir.path("a.mnd"), fileOfLines(3000));
    PointTable table;
    const ReadReport r = readPoints(dir.path("a.mnd"), table);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.linesRead, 3000);
    EXPECT_EQ(r.count, 3001);  // one past the table: the plotting pass is left to fail on it
    EXPECT_EQ(table.entry(3000).name, "P3000 ");
    EXPECT_EQ(table.entry(3000).elevation, "3000");
}

TEST(ReadPointsLimit, RecordPastEntry3000Fails) {
    TempDir dir;
    writeBytes(dir.path("a.mnd"), fileOfLines(3001));
    PointTable table;
    const ReadReport r = readPoints(dir.path("a.mnd"), table);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failedLine, 3001);
    EXPECT_EQ(r.error, Error(ErrorKind::PastTable, 3001));
    EXPECT_EQ(table.entry(3000).name, "P3000 ");
}

// A skipped line needs no entry, so it may stand past the end of the table: 3000 lines and these
// three give linesRead 3003 and count 3004.
TEST(ReadPointsLimit, SkippedLinesPastEntry3000AreCounted) {
    TempDir dir;
    writeBytes(dir.path("a.mnd"), fileOfLines(3000) + "; end\r\n[more]\r\n-1\r\n");
    PointTable table;
    const ReadReport r = readPoints(dir.path("a.mnd"), table);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.linesRead, 3003);
    EXPECT_EQ(r.count, 3004);
}

TEST(ReadPoints, FileThatCannotBeOpenedFailsAtLine0) {
    TempDir dir;
    PointTable table;
    const std::pair<std::string, Error> cases[] = {
        {dir.path("missing.mnd"), Error(ErrorKind::NotFound, 0, ENOENT)},
        {dir.path(""), Error(ErrorKind::IsFolder)},
    };
    for (const auto& [path, error] : cases) {
        const ReadReport r = readPoints(path, table);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_EQ(r.failedLine, 0) << path;
        EXPECT_EQ(r.error, error) << path;
    }
}

// Only entries whose lines hold records are overwritten. A caller that wants nothing but the
// file's points must reset the table before reading.
TEST(ReadPoints, DoesNotResetTheTable) {
    TempDir dir;
    writeBytes(dir.path("a.dat"), "-1\r\nB 4 5 6 \r\n");
    PointTable table;
    ASSERT_TRUE(table.store(1, "old ", 1, 2, "3"));
    ASSERT_TRUE(table.store(3, "kept ", 1, 2, "3"));
    ASSERT_TRUE(readPoints(dir.path("a.dat"), table).ok);
    EXPECT_EQ(table.entry(1).name, "old ");  // the header line leaves its entry alone
    EXPECT_EQ(table.entry(2).name, "B ");
    EXPECT_EQ(table.entry(3).name, "kept ");
}

// Files that are no data file at all still give a plain answer.
TEST(ReadPoints, ForeignFilesGiveADefinedResult) {
    TempDir dir;
    PointTable table;
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
    // Ten mebibytes without a blank, used once as a line that has to fail and once as a name that
    // has to be kept whole.
    const std::string tenMegabytes(10 << 20, 'A');
    const struct {
        const char* label;
        std::string bytes;
        ReadReport report;
    } cases[] = {
        {"every_byte", everyByte + everyByte, failsAt(1)},  // bytes 0..9 end at the LF
        {"nul_only", std::string(1 << 20, '\0'), failsAt(1)},
        {"long_line_without_blank", tenMegabytes, failsAt(1)},
        {"long_record", tenMegabytes + " 35.45 136.38 100 \r\n", ok(1)},
    };
    // One table serves all the cases, so the order counts: long_record comes last, and the checks
    // after the loop look at what it left in entry 1.
    for (const auto& c : cases) {
        writeBytes(dir.path(c.label), c.bytes);
        const ReadReport r = readPoints(dir.path(c.label), table);
        EXPECT_EQ(r.ok, c.report.ok) << c.label;
        EXPECT_EQ(r.failedLine, c.report.failedLine) << c.label;
    }
    // The extra character is the blank that ends the name.
    EXPECT_EQ(table.entry(1).name.size(), tenMegabytes.size() + 1);
    EXPECT_EQ(table.entry(1).elevation, "100");
}

}  // namespace
}  // namespace ridgemap::data
