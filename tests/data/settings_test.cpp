// The settings file: eight CP932 lines written whole or not at all, and loaded into the ten
// slots that outlive each load.
#include "data/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/cp932.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using core::Scale;
using testing::FileSizeLimit;
using testing::kindOf;
using testing::kOk;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;

// The sheet the tests save, changing a member where a case needs it. It has no scan, so the file
// ends after the sheet's own lines.
SheetSettings hakusan() {
    return {Scale::Scale25000, "白山",  "36.0730", "136.3730",  "370.2",
            "370.4",           "450.3", "450.0",   std::nullopt};
}
// The exact file a save of hakusan() must give: the scale as " 2.5 " with a blank on either side,
// the name in CP932 (94 92 is 白, 8E 52 is 山), and CR LF after each line, the last one included.
const std::string kHakusanBytes =
    " 2.5 \r\n\x94\x92\x8E\x52\r\n36.0730\r\n136.3730\r\n370.2\r\n370.4\r\n450.3\r\n450.0\r\n";

TEST(SaveSettings, WritesEightLines) {
    TempDir dir;
    const std::string path = dir.path("hakusan.CFG");
    EXPECT_EQ(kindOf(saveSettings(path, hakusan())), kOk);
    EXPECT_EQ(readBytes(path), kHakusanBytes);

    SheetSettings s = hakusan();
    s.scale = Scale::Scale50000;
    // An empty name still takes its line, so the values after it keep their line numbers.
    s.name = "";
    s.south = " 35.4 ";  // as typed, blanks and all
    EXPECT_EQ(kindOf(saveSettings(path, s)), kOk);
    EXPECT_EQ(readBytes(path),
              " 5 \r\n\r\n 35.4 \r\n136.3730\r\n370.2\r\n370.4\r\n450.3\r\n450.0\r\n");
    // The second save replaced the first under the same name and left no other file beside it.
    EXPECT_EQ(dir.listing(), std::set<std::string>{"hakusan.CFG"});
}

// 白山 saves in the test above, so the character after it is what gets refused. Neither an existing
// file nor a new path may be touched by that refusal.
TEST(SaveSettings, TextTheCodePageCannotHoldWritesNothing) {
    TempDir dir;
    const std::string path = dir.path("old.CFG");
    writeBytes(path, kHakusanBytes);
    SheetSettings s = hakusan();
    s.name = "白山〜";
    EXPECT_EQ(kindOf(saveSettings(path, s)), ErrorKind::NotEncodable);
    EXPECT_EQ(readBytes(path), kHakusanBytes);
    EXPECT_EQ(kindOf(saveSettings(dir.path("new.CFG"), s)), ErrorKind::NotEncodable);
    EXPECT_EQ(dir.listing(), std::set<std::string>{"old.CFG"});
}

TEST(SaveSettings, FailedSaveLeavesTheOldFileWholeAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.path("old.CFG");
    // Longer than the new content, so a save that wrote over the file in place would show, either
    // as a cut or as a leftover tail.
    const std::string old = kHakusanBytes + "a longer old file than the new one\r\n";
    writeBytes(path, old);
    // Where no limit can be set, the block is skipped and the check after it holds because nothing
    // was written.
    if (FileSizeLimit::available()) {
        FileSizeLimit limit(10);  // the disk fills up halfway through the new file
        EXPECT_EQ(kindOf(saveSettings(path, hakusan())), ErrorKind::DiskFull);
    }
    EXPECT_EQ(readBytes(path), old);

    std::filesystem::create_directory(dir.path("folder.CFG"));
    EXPECT_EQ(kindOf(saveSettings(dir.path("folder.CFG"), hakusan())), ErrorKind::IsFolder);
    // A path that runs through a plain file counts as not found, just like one through a missing
    // folder.
    EXPECT_EQ(kindOf(saveSettings(dir.path("old.CFG/x.CFG"), hakusan())), ErrorKind::NotFound);
    EXPECT_EQ(kindOf(saveSettings(dir.path("none/x.CFG"), hakusan())), ErrorKind::NotFound);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(dir.listing(), (std::set<std::string>{"folder.CFG", "old.CFG"}));
}

// Both members live for one test: gtest builds a new fixture for each, so slots start empty there,
// while loads within a test build on one another.
class LoadSettings : public ::testing::Test {
  protected:
    // Writes the bytes to a file of their own and loads that into the shared slots. The result is
    // the kind of error, or kOk.
    std::optional<ErrorKind> load(const std::string& bytes) {
        const std::string path = dir.path("s" + std::to_string(files++) + ".CFG");
        writeBytes(path, bytes);
        return kindOf(loadSettings(path, slots));
    }
    TempDir dir;
    SettingsSlots slots;
    // Numbers the files load() writes: s0.CFG, s1.CFG and so on.
    int files = 0;
};

TEST_F(LoadSettings, SavedFileComesBackLineByLine) {
    ASSERT_EQ(kindOf(saveSettings(dir.path("h.CFG"), hakusan())), kOk);
    ASSERT_EQ(kindOf(loadSettings(dir.path("h.CFG"), slots)), kOk);
    // The slot index is the line number, so index 0 stays empty and the scale in slot 1 keeps its
    // blanks. The loop runs over the slots, so this array needs an entry for each of them.
    const std::string expected[] = {"",      " 2.5 ", "白山",  "36.0730", "136.3730", "370.2",
                                    "370.4", "450.3", "450.0", "",        ""};
    for (std::size_t i = 0; i < slots.slot.size(); ++i) EXPECT_EQ(slots.slot[i], expected[i]) << i;
    EXPECT_EQ(scaleOfSlot(slots), Scale::Scale25000);
}

TEST_F(LoadSettings, EveryLineEndIsALineEnd) {
    // The first text has no line end after B, which still counts as a line. Were CR LF taken as
    // two ends, slot 2 would be empty and A would land in slot 3.
    for (const std::string bytes : {" 5 \nA\nB", " 5 \rA\rB\r", " 5 \r\nA\r\nB\r\n"}) {
        SCOPED_TRACE(bytes);
        // Without this, values left by the previous pass could satisfy the checks below.
        slots = {};
        ASSERT_EQ(load(bytes), kOk);
        EXPECT_EQ(slots.slot[1], " 5 ");
        EXPECT_EQ(slots.slot[2], "A");
        EXPECT_EQ(slots.slot[3], "B");
        EXPECT_EQ(slots.slot[4], "");
    }
}

// The second file has three lines, so slots 1 to 3 change and slots 4 to 10 keep the first load's
// values. The scale follows the new slot 1.
TEST_F(LoadSettings, ShortFileLeavesLaterSlotsFromTheLoadBefore) {
    ASSERT_EQ(load(kHakusanBytes + "nine\r\nten\r\n"), kOk);
    ASSERT_EQ(load(" 5 \r\n\x96\x6B\x8A\x78\r\n35.4000\r\n"), kOk);
    EXPECT_EQ(slots.slot[1], " 5 ");
    EXPECT_EQ(slots.slot[2], "北岳");
    EXPECT_EQ(slots.slot[3], "35.4000");
    EXPECT_EQ(slots.slot[4], "136.3730");
    EXPECT_EQ(slots.slot[8], "450.0");
    EXPECT_EQ(slots.slot[10], "ten");
    EXPECT_EQ(scaleOfSlot(slots), Scale::Scale50000);
}

// A failed load changes nothing, whatever it had read before it failed.
TEST_F(LoadSettings, FailuresLeaveTheSlotsAsTheyWere) {
    ASSERT_EQ(load(kHakusanBytes), kOk);
    const SettingsSlots before = slots;
    // Each line is a valid scale, so the number of lines is the one thing that can fail.
    std::string eleven;
    for (int i = 1; i <= 11; ++i) eleven += " 5 \r\n";
    EXPECT_EQ(load(eleven), ErrorKind::TooManyLines);
    EXPECT_EQ(load("2.5x\r\nname\r\n"), ErrorKind::NotANumber);
    // An empty first line is not a number either.
    EXPECT_EQ(load("\r\nname\r\n"), ErrorKind::NotANumber);
    EXPECT_EQ(kindOf(loadSettings(dir.path("missing.CFG"), slots)), ErrorKind::NotFound);
    EXPECT_EQ(kindOf(loadSettings(dir.path(""), slots)), ErrorKind::IsFolder);
    EXPECT_EQ(slots.slot, before.slot);
}

// The accepted side of the limit: ten lines load, and the eleven of the test above do not.
TEST_F(LoadSettings, TenLinesFillEverySlot) {
    std::string ten = " 2.5 \r\n";
    for (int i = 2; i <= 10; ++i) ten += std::to_string(i) + "\r\n";
    ASSERT_EQ(load(ten), kOk);
    EXPECT_EQ(slots.slot[10], "10");
    EXPECT_EQ(slots.slot[0], "");
}

// An empty file reads no line: slot 1 is what the last load left there.
TEST_F(LoadSettings, EmptyFileKeepsTheLastLoad) {
    // Nothing has been loaded yet, so slot 1 is empty and fails as a number. After the good load
    // below it holds " 2.5 ", and the same empty file passes.
    EXPECT_EQ(load(""), ErrorKind::NotANumber);
    ASSERT_EQ(load(kHakusanBytes), kOk);
    const SettingsSlots before = slots;
    EXPECT_EQ(load(""), kOk);
    EXPECT_EQ(slots.slot, before.slot);
}

// The text is compared as a number, so "2.50" and a leading tab still match. Other values, and an
// empty slot, fall to 1:50000.
TEST(ScaleOfSlot, OnlyTwoPointFiveIsTheLargeScale) {
    const std::pair<const char*, Scale> cases[] = {
        {" 2.5 ", Scale::Scale25000}, {"2.5", Scale::Scale25000}, {"2.50", Scale::Scale25000},
        {"\t2.5", Scale::Scale25000}, {" 5 ", Scale::Scale50000}, {"5", Scale::Scale50000},
        {"7", Scale::Scale50000},     {"25", Scale::Scale50000},  {"", Scale::Scale50000},
    };
    for (const auto& [text, scale] : cases) {
        SettingsSlots s;
        s.slot[1] = text;
        EXPECT_EQ(scaleOfSlot(s), scale) << text;
    }
}

// Lines 9 and 10: the sheet's scan and its frame, after the eight lines of the sheet.
const SheetScan kHakusanScan{
    "/home/yama/scan/白山.png",
    core::FrameCorners{{112.5, 80.5}, {4410, 95.25}, {98, 3590.5}, {4402.5, 3604}}};
// The bytes kHakusanScan must give: the path in CP932, then x and y of each corner in turn, whole
// numbers without a decimal point.
const std::string kHakusanScanLines =
    "/home/yama/scan/\x94\x92\x8E\x52.png\r\n112.5 80.5 4410 95.25 98 3590.5 4402.5 3604\r\n";

TEST_F(LoadSettings, TheScanComesBackWithTheSheet) {
    SheetSettings s = hakusan();
    s.scan = kHakusanScan;
    ASSERT_EQ(kindOf(saveSettings(dir.path("h.CFG"), s)), kOk);
    EXPECT_EQ(readBytes(dir.path("h.CFG")), kHakusanBytes + kHakusanScanLines);
    ASSERT_EQ(kindOf(loadSettings(dir.path("h.CFG"), slots)), kOk);
    EXPECT_EQ(slots.lines, 10u);
    EXPECT_EQ(slots.slot[8], "450.0");  // the sheet's lines are where they always were
    EXPECT_EQ(scanOfSlots(slots), kHakusanScan);

    // A scan whose frame is not set yet keeps its place with an empty tenth line.
    s.scan->frame.reset();
    ASSERT_EQ(kindOf(saveSettings(dir.path("h.CFG"), s)), kOk);
    EXPECT_EQ(readBytes(dir.path("h.CFG")),
              kHakusanBytes + "/home/yama/scan/\x94\x92\x8E\x52.png\r\n\r\n");
    ASSERT_EQ(kindOf(loadSettings(dir.path("h.CFG"), slots)), kOk);
    EXPECT_EQ(scanOfSlots(slots), s.scan);

    // Frames of any sub-pixel place read back as the same doubles.
    const core::FrameCorners odd{
        {1.0 / 3, 2.0 / 3}, {10000.0 / 7, 0.1}, {-0.5, 1e-7}, {8999.99, 12345.678}};
    // Thirds and sevenths have no exact decimal form, so the equality below holds only if enough
    // digits are written. The negative and the very small value must survive too.
    s.scan->frame = odd;
    ASSERT_EQ(kindOf(saveSettings(dir.path("h.CFG"), s)), kOk);
    ASSERT_EQ(kindOf(loadSettings(dir.path("h.CFG"), slots)), kOk);
    EXPECT_EQ(scanOfSlots(slots)->frame, odd);
}

// Slots outlive a load, but the scan is the file's own: a short file has none.
TEST_F(LoadSettings, AFileWithoutScanLinesHasNoScanWhateverTheSlotsHold) {
    ASSERT_EQ(load(kHakusanBytes + kHakusanScanLines), kOk);
    ASSERT_EQ(scanOfSlots(slots), kHakusanScan);

    ASSERT_EQ(load(kHakusanBytes), kOk);
    // The count belongs to the last load, and scanOfSlots goes by it: at 8, the path still in slot
    // 9 is ignored.
    EXPECT_EQ(slots.lines, 8u);
    EXPECT_EQ(slots.slot[9], "/home/yama/scan/白山.png");  // left by the load before
    EXPECT_EQ(scanOfSlots(slots), std::nullopt);

    ASSERT_EQ(load(kHakusanBytes + kHakusanScanLines), kOk);
    // Nine lines give a path without a frame. Slot 10 still holds the earlier file's corners,
    // which must not be paired with the new path.
    ASSERT_EQ(load(kHakusanBytes + "/elsewhere/kita.png\r\n"), kOk);
    EXPECT_EQ(scanOfSlots(slots), (SheetScan{"/elsewhere/kita.png", std::nullopt}));

    for (const char* nothing : {"\r\n\r\n", "file://\r\n0 0 1 0 0 1 1 1\r\n"}) {
        ASSERT_EQ(load(kHakusanBytes + nothing), kOk);
        EXPECT_EQ(scanOfSlots(slots), std::nullopt);
    }

    // A failed load leaves the last file's scan as it was.
    ASSERT_EQ(load(kHakusanBytes + kHakusanScanLines), kOk);
    EXPECT_EQ(load(kHakusanBytes + kHakusanScanLines + "eleven\r\n"), ErrorKind::TooManyLines);
    EXPECT_EQ(scanOfSlots(slots), kHakusanScan);
}

// A path that CP932 gives back unchanged is written as it is, percent signs included. Others
// become a URL with their UTF-8 bytes escaped: 한 is ED 95 9C, so %ED%95%9C. A path that itself
// starts with "file:" is escaped too, or it could be mistaken for a URL when read.
TEST(ScanPathLine, PathsTheCodePageCannotGiveBackBecomeFileUrls) {
    const struct {
        const char* path;
        const char* line;
    } cases[] = {
        {"/home/yama/hakusan.png", "/home/yama/hakusan.png"},
        {"/home/yama/白山 2 ～.png", "/home/yama/白山 2 ～.png"},
        {"/home/yama/100%.png", "/home/yama/100%.png"},
        {"/home/yama/한라산.png", "file:///home/yama/%ED%95%9C%EB%9D%BC%EC%82%B0.png"},
        // The JIS wave dash would come back as the full-width tilde: another name.
        {"/scan/\u301C.png", "file:///scan/%E3%80%9C.png"},
        {"/scan/\xFF\xFE.png", "file:///scan/%FF%FE.png"},  // bytes that are no UTF-8
        {"/scan/a\r\nb.png", "file:///scan/a%0D%0Ab.png"},
        {"file:/scan/a b.png", "file://file%3A/scan/a%20b.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string line = scanPathLine(c.path);
        EXPECT_EQ(line, c.line);
        // The line must fit the code page of the settings file, and the line below needs the path
        // back byte for byte.
        EXPECT_TRUE(encodeCp932(line));
        EXPECT_EQ(pathOfScanLine(line), c.path);
    }
    // Broken escapes are a name as it stands.
    for (const char* line : {"file:///scan/a%2", "file:///scan/a%zz.png", "file:///scan/%"}) {
        EXPECT_EQ(pathOfScanLine(line), line);
    }
    // Lower-case escapes are read as well, though the expected lines above use upper case.
    EXPECT_EQ(pathOfScanLine("file:///scan/a%2fb"), "/scan/a/b");
}

TEST(FrameLine, EightNumbersOrNoFrame) {
    EXPECT_EQ(frameLine(std::nullopt), "");
    const core::FrameCorners frame{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
    EXPECT_EQ(frameLine(frame), "1 2 3 4 5 6 7 8");
    // Reading is looser than writing: extra blanks, tabs, a trailing ".0" and exponents give the
    // same frame.
    for (const char* line :
         {"1 2 3 4 5 6 7 8", "  1\t2 3   4 5 6 7 8 ", "1 2 3 4 5 6 7 8.0", "1e0 2 3 4 5 6 7 8"}) {
        EXPECT_EQ(frameOfLine(line), frame) << line;
    }
    // Too few or too many numbers are refused, as is a number too large for a double (1e999) or
    // one with text behind it. The line with the comma has eight blank-separated fields, so it
    // fails on "1,2" and not on the count.
    for (const char* line : {"", "1 2 3 4 5 6 7", "1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 x",
                             "1,2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 1e999", "1 2 3 4 5 6 7 8x"}) {
        EXPECT_EQ(frameOfLine(line), std::nullopt) << line;
    }
}

}  // namespace
}  // namespace ridgemap::data
