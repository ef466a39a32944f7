// The record line and the file it is written to: layout by byte columns, refusals, the checked
// append and the creation of a new file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/pointfile.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::FileSizeLimit;
using testing::kindOf;
using testing::readBytes;
using testing::TempDir;
using testing::writeBytes;
using Kind = RecordProblem::Kind;

// These are the CP932 bytes, two for each character. Expected lines built from them do not depend
// on the encoder that the layout uses.
const std::string kKengamine = "\x8C\x95\x83\x96\x95\xF4";  // 剣ヶ峰
const std::string kTesuto = "\x83\x65\x83\x58\x83\x67";     // テスト

// The record most tests start from, in UTF-8. Each field is filled and fits its room, so a test
// that changes one field sees the effect of that field alone.
Record kengamine() {
    return {"剣ヶ峰", "35.4512", "136.3805", "1234", "A1", "1", "テスト"};
}

// The name's 6 bytes and 12 blanks fill columns 1 to 18. The latitude ends at 25 and the longitude
// at 34, each followed by one blank; the elevation has columns 36 to 43, the index 44 to 59, the
// attribute 60 and 61, and the comment runs from 62 to the line end.
TEST(RecordLayout, DoubleByteNameLandsEveryFieldOnItsColumn) {
    // Columns 1, 19, 27, 36, 44, 60 and 62, counted by hand.
    const std::string expected = kKengamine + std::string(12, ' ') + "35.4512" + " " + "136.3805" +
                                 " " + "1234" + std::string(4, ' ') + "A1" + std::string(14, ' ') +
                                 "1" + " " + kTesuto + "\r\n";
    const Layout layout = layoutRecord(kengamine());
    EXPECT_EQ(layout.problem, std::nullopt);
    EXPECT_EQ(layout.bytes, expected);
}

// Empty fields are still padded: 18 bytes of name, 21 for the three numbers with their blanks, and
// 22 blanks make 61. The padding also puts a blank after the elevation, without which the reader
// takes it as 0.
TEST(RecordLayout, EmptyFieldsEndTheLineInBlanks) {
    const Layout layout = layoutRecord({"@", "35.4512", "136.3805", "1234", "", "", ""});
    EXPECT_EQ(layout.bytes,
              "@" + std::string(17, ' ') + "35.4512 136.3805 1234" + std::string(22, ' ') + "\r\n");
    EXPECT_EQ(layout.bytes.size(), 61u + 2u);
}

// A name in UTF-8 beside the bytes it must become, so that the padding can be worked out from the
// encoded length.
struct NameCase {
    const char* label;
    std::string name;
    std::string bytes;  // the name in CP932
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.label;
}

class RecordColumns : public ::testing::TestWithParam<NameCase> {};

// Whatever the name is written in, the rest of the line is the same bytes at the same place.
TEST_P(RecordColumns, FieldsStartAtTheirByteColumns) {
    Record r = kengamine();
    r.name = GetParam().name;
    const Layout layout = layoutRecord(r);
    ASSERT_EQ(layout.problem, std::nullopt);
    const std::string tail = "35.4512 136.3805 1234    A1              1 " + kTesuto + "\r\n";
    const std::string& n = GetParam().bytes;
    // The padding counts CP932 bytes, neither characters nor UTF-8 bytes. ﾌｼﾞ takes 9 bytes in
    // UTF-8 but 3 here, so 15 blanks follow it; eight kanji take 16 and leave 2.
    EXPECT_EQ(layout.bytes, n + std::string(18 - n.size(), ' ') + tail);
}

// Seventeen bytes is the longest name, since the reader needs a blank in column 18 to end it. The
// full-width blank is a character of its own, 0x81 0x40, and does not end a name as the ASCII
// blank does. In "mixed" the literal is split before the 2, because a hex escape runs on over
// every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    Names, RecordColumns,
    ::testing::Values(NameCase{"single_byte", "Fuji", "Fuji"},
                      NameCase{"half_width_kana", "ﾌｼﾞ", "\xCC\xBC\xDE"},
                      NameCase{"mixed", "槍ヶ岳2",
                               "\x91\x84\x83\x96\x8A\x78"
                               "2"},
                      NameCase{"empty", "", ""},
                      NameCase{"full_width_blank", "北　岳", "\x96\x6B\x81\x40\x8A\x78"},
                      NameCase{"seventeen_bytes", "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQ"},
                      NameCase{"eight_kanji", "一二三四五六七八",
                               "\x88\xEA\x93\xF1\x8E\x4F\x8E\x6C\x8C\xDC\x98\x5A\x8E\xB5\x94\xAA"}),
    [](const auto& info) { return std::string(info.param.label); });

// No blank is kept free between these fields: an index of 16 bytes runs straight into the
// attribute, and a two-byte attribute into the comment. Only the columns tell them apart.
TEST(RecordLayout, IndexAndAttributeMayFillTheirRoom) {
    Record r = kengamine();
    r.index = "0123456789ABCDEF";
    r.attribute = "山";
    const Layout layout = layoutRecord(r);
    ASSERT_EQ(layout.problem, std::nullopt);
    // Column 44 is offset 43. The 24 bytes are the index's 16, the attribute's 2 and the comment's
    // 6.
    EXPECT_EQ(layout.bytes.substr(43, 16 + 2 + 6), "0123456789ABCDEF\x8E\x52" + kTesuto);
}

// U+0020 and U+007E stand next to the controls refused below, and are written as they are.
TEST(RecordLayout, TheCharactersBesideTheControlsAreWritten) {
    Record r = kengamine();
    r.comment = " ~ x~";
    const Layout layout = layoutRecord(r);
    ASSERT_EQ(layout.problem, std::nullopt);
    // The comment starts at offset 61, column 62, and its leading blank is kept rather than
    // trimmed.
    EXPECT_EQ(layout.bytes.substr(61), " ~ x~\r\n");
}

// A record that cannot be laid out, with the one problem to be reported: its kind, the field, and
// for a control character its code.
struct Refusal {
    const char* label;
    Record record;
    RecordProblem problem;
};

// Returns a copy of r with one field replaced. Calls can be nested to spoil two fields:
// with(F::Latitude, "35.45120", with(F::Name, "a b")) has a bad name and a bad latitude.
Record with(RecordField field, std::string text, Record r = kengamine()) {
    switch (field) {
        case RecordField::Name:
            r.name = std::move(text);
            break;
        case RecordField::Latitude:
            r.latitude = std::move(text);
            break;
        case RecordField::Longitude:
            r.longitude = std::move(text);
            break;
        case RecordField::Elevation:
            r.elevation = std::move(text);
            break;
        case RecordField::Index:
            r.index = std::move(text);
            break;
        case RecordField::Attribute:
            r.attribute = std::move(text);
            break;
        case RecordField::Comment:
            r.comment = std::move(text);
            break;
    }
    return r;
}

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.label;
}

class RecordRefusals : public ::testing::TestWithParam<Refusal> {};

// A refused record gives no bytes at all, so a caller cannot write a partly laid out line by
// mistake.
TEST_P(RecordRefusals, ReportTheFirstProblemAndNoBytes) {
    const Layout layout = layoutRecord(GetParam().record);
    EXPECT_EQ(layout.problem, GetParam().problem);
    EXPECT_EQ(layout.bytes, "");
}

using F = RecordField;
// Fields are checked in the order of the line, and the first bad one is reported. Within a number
// a blank is reported before a control character, so "\t 35.45" counts as BlankInNumber, while
// "\t35.45" is a Control. The limits are in CP932 bytes: 17 for the name, 7 for the latitude, 8
// for the longitude, 7 for the elevation, 16 for the index and 2 for the attribute. 山1 has two
// characters but three bytes and is too long. The NUL case passes its length, 3 + 1 + 3 = 7,
// because the literal would otherwise end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordRefusals,
    ::testing::Values(
        Refusal{"blank_in_name", with(F::Name, "北 岳"), {Kind::BlankInName, F::Name}},
        // The reader would take "\t" alone as the number and the rest as the next field.
        Refusal{"blank_after_tab_in_longitude",
                with(F::Longitude, "\t 1"),
                {Kind::BlankInNumber, F::Longitude}},
        Refusal{"tab_after_blank_in_latitude",
                with(F::Latitude, "35.45 \t"),
                {Kind::BlankInNumber, F::Latitude}},
        Refusal{"blank_inside_elevation",
                with(F::Elevation, "12 34"),
                {Kind::BlankInNumber, F::Elevation}},
        Refusal{"name_18_bytes", with(F::Name, "ABCDEFGHIJKLMNOPQR"), {Kind::TooLong, F::Name}},
        Refusal{"name_nine_kanji", with(F::Name, "一二三四五六七八九"), {Kind::TooLong, F::Name}},
        Refusal{"latitude_8_bytes", with(F::Latitude, "35.45120"), {Kind::TooLong, F::Latitude}},
        Refusal{
            "longitude_9_bytes", with(F::Longitude, "136.38050"), {Kind::TooLong, F::Longitude}},
        Refusal{"elevation_8_bytes", with(F::Elevation, "12345678"), {Kind::TooLong, F::Elevation}},
        Refusal{"index_17_bytes", with(F::Index, "0123456789ABCDEFG"), {Kind::TooLong, F::Index}},
        Refusal{"attribute_3_bytes", with(F::Attribute, "山1"), {Kind::TooLong, F::Attribute}},
        Refusal{"wave_dash_in_name", with(F::Name, "〜"), {Kind::NotEncodable, F::Name}},
        Refusal{"emoji_in_comment", with(F::Comment, "晴れ😀"), {Kind::NotEncodable, F::Comment}},
        Refusal{"invalid_utf8_index", with(F::Index, "\xFF"), {Kind::NotEncodable, F::Index}},
        // Every control character, named with the field: no writer can put one in the file.
        Refusal{"cr_in_name", with(F::Name, "A\r"), {Kind::Control, F::Name, U'\r'}},
        Refusal{
            "lf_in_elevation", with(F::Elevation, "12\n"), {Kind::Control, F::Elevation, U'\n'}},
        Refusal{"crlf_in_comment", with(F::Comment, "a\r\nb"), {Kind::Control, F::Comment, U'\r'}},
        Refusal{
            "nul_in_name", with(F::Name, std::string("北\0岳", 7)), {Kind::Control, F::Name, 0}},
        Refusal{"tab_in_name", with(F::Name, "北\t岳"), {Kind::Control, F::Name, U'\t'}},
        Refusal{
            "tab_before_latitude", with(F::Latitude, "\t35.45"), {Kind::Control, F::Latitude, 9}},
        Refusal{"u0001_in_index", with(F::Index, "A\x01"), {Kind::Control, F::Index, 1}},
        Refusal{
            "esc_in_attribute", with(F::Attribute, "\x1b"), {Kind::Control, F::Attribute, 0x1B}},
        Refusal{"u001f_in_comment", with(F::Comment, "\x1f"), {Kind::Control, F::Comment, 0x1F}},
        Refusal{"del_in_comment", with(F::Comment, "x\x7f"), {Kind::Control, F::Comment, 0x7F}},
        // Past U+007F: no control this layout knows of, but no character of the code page either.
        Refusal{"u0080_in_comment", with(F::Comment, "\u0080"), {Kind::NotEncodable, F::Comment}},
        // A blank after a tab is refused for the blank, as it was before tabs were.
        Refusal{"blank_before_tab_wins",
                with(F::Latitude, "\t 35.45"),
                {Kind::BlankInNumber, F::Latitude}},
        // The earliest field in the record is reported.
        Refusal{"name_before_latitude",
                with(F::Latitude, "35.45120", with(F::Name, "a b")),
                {Kind::BlankInName, F::Name}},
        Refusal{"latitude_before_comment",
                with(F::Comment, "😀", with(F::Latitude, "35.45120")),
                {Kind::TooLong, F::Latitude}}),
    [](const auto& info) { return std::string(info.param.label); });

// --- appending ---

TEST(AppendRecord, CreatesAMissingFileWithoutHeader) {
    TempDir dir;
    const std::string path = dir.path("new.mnd");
    const AppendResult result = appendRecord(path, kengamine());
    EXPECT_EQ(result.status, AppendStatus::Appended);
    // The file holds the record alone. The header is written by createDataFile, and appending does
    // not add it.
    EXPECT_EQ(readBytes(path), layoutRecord(kengamine()).bytes);
}

TEST(AppendRecord, AddsOneLineAfterTheHeader) {
    TempDir dir;
    const std::string path = dir.path("KITA.MND");
    // The header has to be made first, as an append would create the file without it.
    ASSERT_TRUE(createDataFile(path));
    ASSERT_EQ(appendRecord(path, kengamine()).status, AppendStatus::Appended);
    ASSERT_EQ(appendRecord(path, {"@", "35.4512", "136.3805", "1234", "", "", ""}).status,
              AppendStatus::Appended);
    EXPECT_EQ(readBytes(path), "MeshSize=-1\r\n" + layoutRecord(kengamine()).bytes + "@" +
                                   std::string(17, ' ') + "35.4512 136.3805 1234" +
                                   std::string(22, ' ') + "\r\n");
}

// A file last saved by an editor that leaves off the final line end must not swallow the record.
TEST(AppendRecord, StartsANewLineWhenTheFileDoesNotEndInOne) {
    // Joined to the header, the record would share a line with "-1", and the reader would skip it.
    // One line end is put in before the record.
    TempDir dir;
    const std::string path = dir.path("kita.dat");
    writeBytes(path, "-1");
    ASSERT_EQ(appendRecord(path, kengamine()).status, AppendStatus::Appended);
    EXPECT_EQ(readBytes(path), "-1\r\n" + layoutRecord(kengamine()).bytes);
}

// The record is laid out before the file is touched: an existing file keeps its bytes, and a
// missing one is not created.
TEST(AppendRecord, RefusedRecordWritesNothing) {
    TempDir dir;
    const std::string existing = dir.path("kita.dat");
    writeBytes(existing, "-1\r\n");
    const AppendResult result = appendRecord(existing, with(F::Name, "北 岳"));
    EXPECT_EQ(result.status, AppendStatus::Refused);
    EXPECT_EQ(result.problem, (RecordProblem{Kind::BlankInName, F::Name}));
    EXPECT_EQ(readBytes(existing), "-1\r\n");

    const std::string missing = dir.path("missing.dat");
    EXPECT_EQ(appendRecord(missing, with(F::Latitude, "35.45120")).status, AppendStatus::Refused);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The record itself is good, so the problem stays empty. Refused means that the record must be
// changed, WriteFailed that the file could not take it.
TEST(AppendRecord, ReportsAFullDevice) {
    const auto full = testsystem::fullDevice();
    if (!full) GTEST_SKIP() << testsystem::kNoFullDevice;
    const AppendResult result = appendRecord(*full, kengamine());
    EXPECT_EQ(result.status, AppendStatus::WriteFailed);
    EXPECT_EQ(result.problem, std::nullopt);
}

// The three paths are a folder, a path that goes through a plain file, and one whose folders do
// not exist. Appending creates a missing file but no missing folders.
TEST(AppendRecord, ReportsPathsThatCannotBeWritten) {
    TempDir dir;
    writeBytes(dir.path("plain"), "x");
    for (const std::string& path :
         {dir.path(""), dir.path("plain/kita.dat"), dir.path("no/such/folder/kita.dat")}) {
        EXPECT_EQ(appendRecord(path, kengamine()).status, AppendStatus::WriteFailed) << path;
    }
    EXPECT_EQ(readBytes(dir.path("plain")), "x");
}

// The disk fills up in the middle of the record: the part written is taken back.
TEST(AppendRecord, HalfWrittenRecordIsCutBack) {
    if (!FileSizeLimit::available()) GTEST_SKIP() << testsystem::kNoFileSizeLimit;
    TempDir dir;
    const std::string path = dir.path("kita.mnd");
    const std::string old = "MeshSize=-1\r\n" + layoutRecord(kengamine()).bytes;
    writeBytes(path, old);
    {
        // The record takes 69 bytes (61 up to the comment, 6 of comment, 2 of line end), so a
        // limit 20 bytes past the old size stops the write partway through. The limit lives only
        // in this block, and the file is read back after it.
        FileSizeLimit limit(old.size() + 20);
        EXPECT_EQ(appendRecord(path, kengamine()).status, AppendStatus::WriteFailed);
    }
    EXPECT_EQ(readBytes(path), old);
}

// Cutting back to the old length would leave an empty file here. Since the append made the file,
// it has to take the file away again.
TEST(AppendRecord, FileCreatedForAFailedAppendIsRemoved) {
    if (!FileSizeLimit::available()) GTEST_SKIP() << testsystem::kNoFileSizeLimit;
    TempDir dir;
    const std::string path = dir.path("kita.mnd");
    {
        FileSizeLimit limit(10);
        EXPECT_EQ(appendRecord(path, kengamine()).status, AppendStatus::WriteFailed);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

// --- the file's kind and a new file ---

TEST(FileKind, ToldByTheExactExtensionTextAnywhereInThePath) {
    const std::pair<const char*, FileKind> cases[] = {
        {"KITA.MND", FileKind::Mnd},     {"kita.mnd", FileKind::Mnd},
        {"KITA.DAT", FileKind::Dat},     {"kita.dat", FileKind::Dat},
        {"kita.Mnd", FileKind::None},    {"kita.Dat", FileKind::None},
        {"kita.txt", FileKind::None},    {"kitamnd", FileKind::None},
        {"/a.mnd/b.dat", FileKind::Mnd}, {"/a.dat/b.MND", FileKind::Mnd},
        {"/a.dat/b.txt", FileKind::Dat}, {"kita.DATA", FileKind::Dat},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(fileKind(path), kind) << path;
}

TEST(CreateDataFile, WritesTheHeaderOfItsKind) {
    TempDir dir;
    // The null content marks the names for which no file may appear.
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"KITA.MND", true, "MeshSize=-1\r\n"},
        {"kita.dat", true, "-1\r\n"},
        {"kita.txt", false, nullptr},   // neither kind: no file is made
        {"other.Mnd", false, nullptr},  // a stem of its own: Windows takes kita.Mnd for KITA.MND
    };
    for (const auto& [name, ok, content] : cases) {
        const std::string path = dir.path(name);
        EXPECT_EQ(createDataFile(path).ok(), ok) << name;
        EXPECT_EQ(std::filesystem::exists(path), content != nullptr) << name;
        if (content) {
            EXPECT_EQ(readBytes(path), content) << name;
        }
    }
    // Just the two data files: the refused names left nothing behind, and the successful ones left
    // no temporary file.
    EXPECT_EQ(dir.listing().size(), 2u);
}

// The old file is longer than the header, so writing over its start alone would leave part of the
// old record after the new header.
TEST(CreateDataFile, ReplacesAnExistingFileWhole) {
    TempDir dir;
    const std::string path = dir.path("kita.mnd");
    writeBytes(path, "MeshSize=-1\r\n" + layoutRecord(kengamine()).bytes);
    EXPECT_TRUE(createDataFile(path));
    EXPECT_EQ(readBytes(path), "MeshSize=-1\r\n");
}

// The new content must not touch the old file until it has been written in full; otherwise a
// failure partway would lose the old records.
TEST(CreateDataFile, FailureLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.path("kita.mnd");
    const std::string old = "MeshSize=-1\r\n" + layoutRecord(kengamine()).bytes;
    writeBytes(path, old);
    if (FileSizeLimit::available()) {
        // The header is 13 bytes long, so a limit of 4 makes the write fail after it has begun.
        FileSizeLimit limit(4);
        EXPECT_FALSE(createDataFile(path));
    }
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(dir.listing(), std::set<std::string>{"kita.mnd"});

    // These failures need no size limit and are checked on every system: a folder stands under the
    // name, or the path leads through a plain file.
    std::filesystem::create_directory(dir.path("folder.mnd"));
    EXPECT_FALSE(createDataFile(dir.path("folder.mnd")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path("folder.mnd")));
    EXPECT_FALSE(createDataFile(dir.path("kita.mnd/inner.mnd")));
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(dir.listing(), (std::set<std::string>{"folder.mnd", "kita.mnd"}));
}

// Anything already under the name stays as it was: a data file, some other file, a folder, a
// link to a file and a link that leads nowhere (made, it would put a file where the link points).
TEST(CreateDataFile, RefusingLeavesWhateverIsThere) {
    TempDir dir;
    const std::string old = "MeshSize=-1\r\n" + layoutRecord(kengamine()).bytes;
    writeBytes(dir.path("kita.mnd"), old);
    writeBytes(dir.path("other.dat"), "notes\r\n");
    std::filesystem::create_directory(dir.path("folder.mnd"));
    std::vector<std::string> names{"kita.mnd", "other.dat", "folder.mnd"};
    // Links where the system makes them (Linux always here; Windows only for some users).
    if (testsystem::makeSymlink("kita.mnd", dir.path("link.mnd")) &&
        testsystem::makeSymlink("nowhere.mnd", dir.path("dangling.mnd"))) {
        names.insert(names.end(), {"link.mnd", "dangling.mnd"});
    } else {
        EXPECT_TRUE(testsystem::isWindows()) << testsystem::kNoSymlinks;
    }
    // Taken after all the names are in place, so that the comparison below shows anything added or
    // removed by the refused calls.
    const auto before = dir.listing();
    for (const std::string& name : names) {
        // A dangling link has to count as existing although its target does not. A check that
        // follows links would report the name as free.
        EXPECT_EQ(kindOf(createDataFile(dir.path(name), ExistingFile::Refuse)),
                  ErrorKind::AlreadyExists)
            << name;
    }
    EXPECT_EQ(readBytes(dir.path("kita.mnd")), old);
    EXPECT_EQ(readBytes(dir.path("other.dat")), "notes\r\n");
    EXPECT_EQ(dir.listing(), before);

    // Refuse only guards names already in use; under a free name the file is made as usual.
    EXPECT_TRUE(createDataFile(dir.path("new.dat"), ExistingFile::Refuse));
    EXPECT_EQ(readBytes(dir.path("new.dat")), "-1\r\n");
    // The kind of the name is still checked in this mode, and a wrong one has its own error, not
    // AlreadyExists.
    EXPECT_EQ(kindOf(createDataFile(dir.path("new.txt"), ExistingFile::Refuse)),
              ErrorKind::NotADataFile);
    EXPECT_FALSE(std::filesystem::exists(dir.path("new.txt")));
}

// The link has to be followed before the file is replaced. Renaming a new file onto the link's own
// name would turn the link into a plain file and leave real.dat with its old content.
TEST(CreateDataFile, ReplacesTheFileALinkPointsTo) {
    TempDir dir;
    writeBytes(dir.path("real.dat"), "old\r\n");
    if (!testsystem::makeSymlink("real.dat", dir.path("link.dat"))) {
        GTEST_SKIP() << testsystem::kNoSymlinks;
    }
    EXPECT_TRUE(createDataFile(dir.path("link.dat")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.dat")));
    EXPECT_EQ(readBytes(dir.path("real.dat")), "-1\r\n");
}

// A new file put in place of the old one has permissions of its own, so the old ones must be
// carried over.
TEST(CreateDataFile, KeepsThePermissionsOfTheFileItReplaces) {
    TempDir dir;
    const std::string path = dir.path("kita.dat");
    writeBytes(path, "old\r\n");
    testsystem::markPermissions(path);
    // Makes sure the mark took hold, since the last check would otherwise tell nothing about the
    // replacement.
    ASSERT_TRUE(testsystem::hasMarkedPermissions(path));
    ASSERT_TRUE(createDataFile(path));
    EXPECT_EQ(readBytes(path), "-1\r\n");
    EXPECT_TRUE(testsystem::hasMarkedPermissions(path));
}

// Root may write any file, so root may replace one marked read-only, as any write of root's
// would; what root replaces stays read-only and stays its owner's. (Users who may not write a
// file are refused: tests/session runs that as an unprivileged user.)
TEST(CreateDataFile, RootKeepsTheModeAndOwnerOfWhatItReplaces) {
    if (!testsystem::isRoot()) GTEST_SKIP() << "needs root to make a file of another user";
    TempDir dir;
    const std::string path = dir.path("kita.dat");
    writeBytes(path, "old\r\n");
    // The file is given to another user and made read-only before the call. The new file is
    // written by root, so both the owner and the mode have to be restored for the check on
    // 65534:65534 and 0444 to hold.
    ASSERT_TRUE(testsystem::setOwner(path, testsystem::kNobody, testsystem::kNobody));
    ASSERT_TRUE(testsystem::setMode(path, 0444));
    ASSERT_TRUE(createDataFile(path));
    EXPECT_EQ(readBytes(path), "-1\r\n");
    EXPECT_EQ(testsystem::ownerAndMode(path), "65534:65534 0444");
    EXPECT_EQ(dir.listing(), std::set<std::string>{"kita.dat"});
}

}  // namespace
}  // namespace ridgemap::data

namespace ridgemap::data {
namespace {

// Several records go in one write: all of them, or none when one is refused or the disk fills.
TEST(AppendRecords, AllOrNone) {
    testing::TempDir dir;
    const std::string path = dir.path("kita.mnd");
    testing::writeBytes(path, "MeshSize=-1\r\nold 1 2 3");  // an editor left no line end
    const Record a{"A", "35.1", "136.1", "1", "", "", ""};
    const Record b{"B", "35.2", "136.2", "2", "", "", "x"};
    Record bad = b;
    bad.name = "B C";

    const AppendManyResult refused = appendRecords(path, {a, bad, b});
    EXPECT_EQ(refused.status, AppendStatus::Refused);
    // The position in the list counted from 0: a is fine and bad, the second, is refused. Although
    // a could be written, it is held back too.
    EXPECT_EQ(refused.refused, 1u);
    EXPECT_EQ(refused.problem,
              (RecordProblem{RecordProblem::Kind::BlankInName, RecordField::Name}));
    EXPECT_EQ(testing::readBytes(path), "MeshSize=-1\r\nold 1 2 3");

    if (testing::FileSizeLimit::available()) {
        testing::FileSizeLimit limit(40);  // room for the first record only
        const AppendManyResult full = appendRecords(path, {a, b});
        EXPECT_EQ(full.status, AppendStatus::WriteFailed);
        ASSERT_TRUE(full.error);
        // Running into the file size limit is reported under the same kind as a full disk.
        EXPECT_EQ(full.error->kind, ErrorKind::DiskFull);
    }
    EXPECT_EQ(testing::readBytes(path), "MeshSize=-1\r\nold 1 2 3");

    EXPECT_EQ(appendRecords(path, {a, b}).status, AppendStatus::Appended);
    // The missing line end is added once, before the first record; the records bring their own.
    EXPECT_EQ(testing::readBytes(path),
              "MeshSize=-1\r\nold 1 2 3\r\n" + layoutRecord(a).bytes + layoutRecord(b).bytes);
    // An empty list is a success, not an error.
    EXPECT_EQ(appendRecords(path, {}).status, AppendStatus::Appended);
}

// A missing file is made as register makes one, holding the records alone, or, for the command
// line, which only appends to a data file that is there, refused; a failed write leaves no file.
TEST(AppendRecords, AMissingFileIsMadeWholeOrNotAtAll) {
    testing::TempDir dir;
    const Record a{"A", "35.1", "136.1", "1", "", "", ""};
    const std::string made = dir.path("made.MND");
    EXPECT_EQ(appendRecords(made, {a, a}).status, AppendStatus::Appended);
    // As with a single record, the new file gets no header, even though its name is that of an Mnd
    // file.
    EXPECT_EQ(testing::readBytes(made), layoutRecord(a).bytes + layoutRecord(a).bytes);

    const std::string refused = dir.path("refused.MND");
    const AppendManyResult r = appendRecords(refused, {a}, MissingFile::Refuse);
    // Refused is kept for bad records. A missing file that may not be created gives WriteFailed,
    // and only the error's kind tells it from a write that failed.
    EXPECT_EQ(r.status, AppendStatus::WriteFailed);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->kind, ErrorKind::NotFound);
    if (testing::FileSizeLimit::available()) {
        // Each of these records is 63 bytes, so 40 bytes end inside the first one, after the file
        // has been created.
        testing::FileSizeLimit limit(40);
        EXPECT_EQ(appendRecords(dir.path("full.MND"), {a, a}).status, AppendStatus::WriteFailed);
    }
    // Neither refused.MND nor full.MND may be in the folder, not even as an empty file.
    EXPECT_EQ(dir.listing(), std::set<std::string>{"made.MND"});
}

}  // namespace
}  // namespace ridgemap::data
