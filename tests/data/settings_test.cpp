// The settings file: eight CP932 lines written whole or not at all, and loaded into the ten
// slots that outlive each load.
#include "data/settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

SheetSettings hakusan() {
    return {Scale::Scale25000, "白山", "36.0730", "136.3730", "370.2", "370.4", "450.3", "450.0"};
}
const std::string kHakusanBytes =
    " 2.5 \r\n\x94\x92\x8E\x52\r\n36.0730\r\n136.3730\r\n370.2\r\n370.4\r\n450.3\r\n450.0\r\n";

TEST(SaveSettings, WritesEightLines) {
    TempDir dir;
    const std::string path = dir.path("hakusan.CFG");
    EXPECT_EQ(kindOf(saveSettings(path, hakusan())), kOk);
    EXPECT_EQ(readBytes(path), kHakusanBytes);

    SheetSettings s = hakusan();
    s.scale = Scale::Scale50000;
    s.name = "";
    s.south = " 35.4 ";  // as typed, blanks and all
    EXPECT_EQ(kindOf(saveSettings(path, s)), kOk);
    EXPECT_EQ(readBytes(path),
              " 5 \r\n\r\n 35.4 \r\n136.3730\r\n370.2\r\n370.4\r\n450.3\r\n450.0\r\n");
    EXPECT_EQ(dir.listing(), std::set<std::string>{"hakusan.CFG"});
}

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
    const std::string old = kHakusanBytes + "a longer old file than the new one\r\n";
    writeBytes(path, old);
    {
        FileSizeLimit limit(10);  // the disk fills up halfway through the new file
        EXPECT_EQ(kindOf(saveSettings(path, hakusan())), ErrorKind::DiskFull);
    }
    EXPECT_EQ(readBytes(path), old);

    std::filesystem::create_directory(dir.path("folder.CFG"));
    EXPECT_EQ(kindOf(saveSettings(dir.path("folder.CFG"), hakusan())), ErrorKind::IsFolder);
    EXPECT_EQ(kindOf(saveSettings(dir.path("old.CFG/x.CFG"), hakusan())), ErrorKind::NotFound);
    EXPECT_EQ(kindOf(saveSettings(dir.path("none/x.CFG"), hakusan())), ErrorKind::NotFound);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(dir.listing(), (std::set<std::string>{"folder.CFG", "old.CFG"}));
}

class LoadSettings : public ::testing::Test {
  protected:
    std::optional<ErrorKind> load(const std::string& bytes) {
        const std::string path = dir.path("s" + std::to_string(files++) + ".CFG");
        writeBytes(path, bytes);
        return kindOf(loadSettings(path, slots));
    }
    TempDir dir;
    SettingsSlots slots;
    int files = 0;
};

TEST_F(LoadSettings, SavedFileComesBackLineByLine) {
    ASSERT_EQ(kindOf(saveSettings(dir.path("h.CFG"), hakusan())), kOk);
    ASSERT_EQ(kindOf(loadSettings(dir.path("h.CFG"), slots)), kOk);
    const std::string expected[] = {"",      " 2.5 ", "白山",  "36.0730", "136.3730", "370.2",
                                    "370.4", "450.3", "450.0", "",        ""};
    for (std::size_t i = 0; i < slots.slot.size(); ++i) EXPECT_EQ(slots.slot[i], expected[i]) << i;
    EXPECT_EQ(scaleOfSlot(slots), Scale::Scale25000);
}

TEST_F(LoadSettings, EveryLineEndIsALineEnd) {
    for (const std::string bytes : {" 5 \nA\nB", " 5 \rA\rB\r", " 5 \r\nA\r\nB\r\n"}) {
        SCOPED_TRACE(bytes);
        slots = {};
        ASSERT_EQ(load(bytes), kOk);
        EXPECT_EQ(slots.slot[1], " 5 ");
        EXPECT_EQ(slots.slot[2], "A");
        EXPECT_EQ(slots.slot[3], "B");
        EXPECT_EQ(slots.slot[4], "");
    }
}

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
    std::string eleven;
    for (int i = 1; i <= 11; ++i) eleven += " 5 \r\n";
    EXPECT_EQ(load(eleven), ErrorKind::TooManyLines);
    EXPECT_EQ(load("2.5x\r\nname\r\n"), ErrorKind::NotANumber);
    EXPECT_EQ(load("\r\nname\r\n"), ErrorKind::NotANumber);
    EXPECT_EQ(kindOf(loadSettings(dir.path("missing.CFG"), slots)), ErrorKind::NotFound);
    EXPECT_EQ(kindOf(loadSettings(dir.path(""), slots)), ErrorKind::IsFolder);
    EXPECT_EQ(slots.slot, before.slot);
}

TEST_F(LoadSettings, TenLinesFillEverySlot) {
    std::string ten = " 2.5 \r\n";
    for (int i = 2; i <= 10; ++i) ten += std::to_string(i) + "\r\n";
    ASSERT_EQ(load(ten), kOk);
    EXPECT_EQ(slots.slot[10], "10");
    EXPECT_EQ(slots.slot[0], "");
}

// An empty file reads no line: slot 1 is what the last load left there.
TEST_F(LoadSettings, EmptyFileKeepsTheLastLoad) {
    EXPECT_EQ(load(""), ErrorKind::NotANumber);
    ASSERT_EQ(load(kHakusanBytes), kOk);
    const SettingsSlots before = slots;
    EXPECT_EQ(load(""), kOk);
    EXPECT_EQ(slots.slot, before.slot);
}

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

}  // namespace
}  // namespace ridgemap::data
