// The data file as a document of lines: nothing lost, and the fields of each record as written.
#include "data/document.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/pointfile.hpp"
#include "generator.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::Generator;
using testing::TempDir;
using testing::writeBytes;

// Data files hold CP932, so lines are built from raw bytes like these, while the fields expected
// from them are ordinary UTF-8 literals. Both names have three characters in six bytes, a
// difference that matters to the column cases below.
const std::string kKengamine = "\x8C\x95\x83\x96\x95\xF4";  // 剣ヶ峰
const std::string kTesuto = "\x83\x65\x83\x58\x83\x67";     // テスト

// ends and kinds run in parallel, one entry for each line the bytes should split into, so both
// must have the same length.
struct LineCase {
    const char* label;
    std::string bytes;
    std::vector<LineEnd> ends;
    std::vector<LineKind> kinds;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of LineCase. It
// prints the label in place of the raw bytes, which may hold NULs and broken characters.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.label;
}

class DocumentLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(DocumentLines, KeepEveryByteAndLineEnd) {
    const LineCase& c = GetParam();
    const PointDocument doc(c.bytes);
    // Has to be an ASSERT: the loop indexes ends and kinds by the document's own line count and
    // would run past them if the split gave too many lines.
    ASSERT_EQ(doc.size(), c.ends.size());
    for (std::size_t i = 0; i < doc.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc.line(i).end, c.ends[i]);
        EXPECT_EQ(doc.line(i).kind, c.kinds[i]);
        // Lines are reached by an index from 0 but carry a number from 1, the one a message to the
        // user would show.
        EXPECT_EQ(doc.line(i).number, static_cast<long>(i) + 1);
    }
    // Text and line ends together must give the input again, including a last line without an end
    // and bytes that are no valid CP932.
    EXPECT_EQ(doc.write(), c.bytes);
}

using E = LineEnd;
using K = LineKind;
// CR LF is one end, yet CR CR LF is two, with an empty line between them. An end at the very end
// of the file opens no further line, and an empty file has none at all. A line that holds -1 is
// Marked even when it would otherwise read as a record. The case with a NUL passes its length, 12,
// because the string would stop at the first byte without it.
INSTANTIATE_TEST_SUITE_P(
    Files, DocumentLines,
    ::testing::Values(
        LineCase{"empty", "", {}, {}},
        LineCase{"header_record_comment_section",
                 "MeshSize=-1\r\nFuji 35.2139 138.4339 3776 \r\n;memo\r\n[points]\r\n",
                 {E::CrLf, E::CrLf, E::CrLf, E::CrLf},
                 {K::Marked, K::Record, K::Comment, K::Section}},
        LineCase{"mixed_line_ends_and_no_last_end",
                 "-1\nA 1 2 3 \rB 1 2 \r\r\nC 1",
                 {E::Lf, E::Cr, E::Cr, E::CrLf, E::None},
                 {K::Marked, K::Record, K::Record, K::Unreadable, K::Unreadable}},
        LineCase{"lone_cr_at_the_end", "A 1 2 \r", {E::Cr}, {K::Record}},
        LineCase{"blank_lines",
                 "\r\n\n\r",
                 {E::CrLf, E::Lf, E::Cr},
                 {K::Unreadable, K::Unreadable, K::Unreadable}},
        LineCase{"nul_bytes_and_broken_cp932",
                 std::string("\0\x81 1 2 \r\n\x82\xA0\xFF", 12),
                 {E::CrLf, E::None},
                 {K::Record, K::Unreadable}},
        LineCase{"utf8_byte_order_mark", "\xEF\xBB\xBF-1\r\n", {E::CrLf}, {K::Marked}},
        LineCase{"minus_one_in_a_comment", "A 1 2 3 x-1\r\n", {E::CrLf}, {K::Marked}}));

TEST(Document, AnyBytesWriteBackAsTheyWere) {
    // The fixed seed gives the same inputs on each run with the same standard library, so a
    // failure can be repeated; the round number printed with it tells which input it was.
    std::mt19937 rng(7u);
    // Mostly the bytes that matter to lines and fields, so lines are short and varied.
    const std::string alphabet = std::string("\r\n -1;[A.5\x81\x40\x8C\x95\xFF", 15) + '\0';
    // Lengths start at 0, so empty input is covered too. No kinds or line counts are checked here,
    // just that splitting and joining lose nothing.
    for (int n = 0; n < 3000; ++n) {
        std::string bytes;
        const int length = std::uniform_int_distribution<int>(0, 60)(rng);
        for (int i = 0; i < length; ++i) {
            bytes.push_back(
                alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)]);
        }
        ASSERT_EQ(PointDocument(bytes).write(), bytes) << n;
    }
}

// A line of texts at 0-based byte columns, blanks between.
std::string columns(std::initializer_list<std::pair<std::size_t, std::string>> texts) {
    std::string line;
    // The texts must come in rising order of column. A text that reaches beyond the next column is
    // not cut: what follows is appended straight after it and sits further right than asked. An
    // empty text still pads the line to its column, as {61, ""} does below.
    for (const auto& [column, text] : texts) {
        if (line.size() < column) line.resize(column, ' ');
        line += text;
    }
    return line;
}

// line is in CP932 without a line end, as recordFields takes it, and fields is the UTF-8 it should
// give.
struct FieldCase {
    const char* label;
    std::string line;
    Record fields;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.label;
}

class RecordFields : public ::testing::TestWithParam<FieldCase> {};

// Compares field by field, so a failure names the field that was cut wrongly. Leading blanks count
// as part of a field: " 35.45" must come back with its blank.
TEST_P(RecordFields, AreCutAsWritten) {
    const FieldCase& c = GetParam();
    const Record r = recordFields(c.line);
    EXPECT_EQ(r.name, c.fields.name);
    EXPECT_EQ(r.latitude, c.fields.latitude);
    EXPECT_EQ(r.longitude, c.fields.longitude);
    EXPECT_EQ(r.elevation, c.fields.elevation);
    EXPECT_EQ(r.index, c.fields.index);
    EXPECT_EQ(r.attribute, c.fields.attribute);
    EXPECT_EQ(r.comment, c.fields.comment);
}

// This layout puts the fields at bytes 0, 18, 26, 35, 43, 59 and 61, which leaves the index 16
// bytes and the attribute 2. In the older one the four single-byte characters of Fuji move
// everything left by 4, so the latitude starts at 14 and the attribute at 55; an index of three
// double-byte characters then pushes the attribute back by 3, to 58. In the case that fits both
// layouts, bytes 59 and 60 are blank, so the attribute is empty and the comment starts at byte 61
// with a blank.
INSTANTIATE_TEST_SUITE_P(
    Lines, RecordFields,
    ::testing::Values(
        FieldCase{"this_layout",
                  columns({{0, kKengamine},
                           {18, "35.4512"},
                           {26, "136.3805"},
                           {35, "1234"},
                           {43, "A1"},
                           {59, "1"},
                           {61, kTesuto}}),
                  {"剣ヶ峰", "35.4512", "136.3805", "1234", "A1", "1", "テスト"}},
        FieldCase{"this_layout_single_byte_name",
                  columns({{0, "Fuji"},
                           {18, "35.2139"},
                           {26, "138.4339"},
                           {35, "3776"},
                           {61, "  comment, with blanks "}}),
                  {"Fuji", "35.2139", "138.4339", "3776", "", "", "  comment, with blanks "}},
        FieldCase{"this_layout_fields_filling_their_room",
                  columns({{0, "@"},
                           {18, " 35.45"},
                           {26, "136.375"},
                           {35, "1.5e3"},
                           {43, "0123456789abcdef"},
                           {59, "ab"},
                           {61, "x"}}),
                  {"@", " 35.45", "136.375", "1.5e3", "0123456789abcdef", "ab", "x"}},
        FieldCase{"this_layout_index_with_blanks_and_kanji",
                  columns({{0, "P"},
                           {18, "35.4512"},
                           {26, "136.3805"},
                           {35, "0"},
                           {43, " A " + kTesuto},
                           {61, ""}}),
                  {"P", "35.4512", "136.3805", "0", " A テスト", "", ""}},
        // The older layout counted characters, so a single-byte name moved every field left
        // by its length, and a double-byte index moved what follows it to the right.
        FieldCase{"older_layout_single_byte_name",
                  columns({{0, "Fuji"},
                           {14, "35.2139"},
                           {22, "138.4339"},
                           {31, "3776"},
                           {39, "A1"},
                           {55, "1"},
                           {57, kTesuto}}),
                  {"Fuji", "35.2139", "138.4339", "3776", "A1", "1", "テスト"}},
        FieldCase{"older_layout_double_byte_index",
                  columns({{0, "Fuji"},
                           {14, "35.2139"},
                           {22, "138.4339"},
                           {31, "3776"},
                           {39, kTesuto},
                           {58, "12"},
                           {60, "memo"}}),
                  {"Fuji", "35.2139", "138.4339", "3776", "テスト", "12", "memo"}},
        FieldCase{"older_layout_at_sign_counts_no_character",
                  columns({{0, "@"},
                           {18, "35.2139"},
                           {26, "138.4339"},
                           {35, "3776"},
                           {43, "A1"},
                           {59, "1"},
                           {61, "x"}}),
                  {"@", "35.2139", "138.4339", "3776", "A1", "1", "x"}},
        // With a name wholly of double-byte characters the two layouts agree up to the index;
        // a double-byte index then moved the older layout's attribute right, which reads the
        // same as this layout's empty attribute and a comment starting in blanks. This layout
        // wins, so every line it makes reads back as it was made.
        FieldCase{"older_or_this_layout_reads_as_this_layout",
                  columns({{0, kKengamine},
                           {18, "35.4512"},
                           {26, "136.3805"},
                           {35, "1234"},
                           {43, kTesuto},
                           {62, "1"},
                           {64, "memo"}}),
                  {"剣ヶ峰", "35.4512", "136.3805", "1234", "テスト", "", " 1 memo"}},
        // Lines written by hand: the reader's words, and what follows the elevation kept whole.
        FieldCase{"by_hand_without_trailing_blank",
                  "Fuji 36.1230 139.3456 1870",
                  {"Fuji", "36.1230", "139.3456", "1870", "", "", ""}},
        FieldCase{"by_hand_short_columns",
                  "\x8E\x52 35.1 136.2 100 A2 3 note",  // 山
                  {"山", "35.1", "136.2", "100", "", "", "A2 3 note"}},
        FieldCase{"by_hand_name_cut_at_its_blank",
                  "\x96\x6B \x8A\x78 35.4023 139.3456 3193 ",  // 北 岳
                  {"北", "岳", "35.4023", "139.3456", "", "", "3193 "}},
        FieldCase{"by_hand_old_columns_after_a_long_elevation",
                  columns({{0, "Fuji"},
                           {14, "35.2139"},
                           {22, "138.4339"},
                           {31, "3776.12345"},
                           {42, "A1"},
                           {55, "2"}}),
                  {"Fuji", "35.2139", "138.4339", "3776.12345", "A1", "2", ""}}));

// Laying out the fields read from a line the layout made gives the line back, for every record
// the layout takes; and the fields are the record's own, less blanks the layout could not keep.
TEST(RecordFields, AreTheTrueReverseOfTheLayout) {
    Generator gen(20261220u);
    int checked = 0;
    for (int n = 0; n < 5000; ++n) {
        const Record r = gen.record();
        const Layout made = layoutRecord(r);
        // Generated records that the layout refuses have no line to read back, so they are passed
        // over and not counted.
        if (made.problem) continue;
        ++checked;
        // layoutRecord ends its line with CR LF, while recordFields expects the line without an
        // end, so the last two bytes come off.
        const std::string line = made.bytes.substr(0, made.bytes.size() - 2);
        const Record back = recordFields(line);
        SCOPED_TRACE(line);
        // The stronger of the checks: all seven fields must be good enough to rebuild the same
        // bytes, even where a field itself has lost blanks. It is an ASSERT, so the first bad
        // record ends the test.
        ASSERT_EQ(layoutRecord(back).bytes, made.bytes);
        // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the
        // whole text is erased, as wanted.
        auto trimmed = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
        EXPECT_EQ(back.name, r.name);
        // Trailing blanks of the latitude and index cannot be told from the padding up to the next
        // column, so they are trimmed before comparing. Name and comment have to match without
        // that help.
        EXPECT_EQ(back.latitude, trimmed(r.latitude));
        EXPECT_EQ(back.index, trimmed(r.index));
        EXPECT_EQ(back.comment, r.comment);
    }
    // Keeps the test from passing on nothing should the generator or the layout change so that
    // most records are refused.
    EXPECT_GT(checked, 1000);
}

TEST(Document, EditsAreLinesTakenOutAndPutBack) {
    const std::string bytes = "-1\r\nA 1 2 3 \nB 4 5 6 ";
    PointDocument doc(bytes);
    // Copied before the erase, since the document no longer holds the line afterwards and the copy
    // is what puts it back later.
    const PointDocument::Line b = doc.line(2);
    doc.erase(2);
    EXPECT_EQ(doc.write(), "-1\r\nA 1 2 3 \n");
    // Makes a line without adding it to the document, which is why its number is 0. It gets its
    // own CR LF, as the write after the replace shows: the LF of the line it replaces goes with
    // that line.
    const PointDocument::Line c = doc.makeLine("C 7 8 9 ");
    EXPECT_EQ(c.number, 0);
    EXPECT_EQ(c.kind, LineKind::Record);
    const PointDocument::Line a = doc.line(1);
    doc.replace(1, c);
    EXPECT_EQ(doc.write(), "-1\r\nC 7 8 9 \r\n");
    doc.replace(1, a);
    // Index 2 equals the number of lines at this point, so insert also serves to append. With both
    // copies back, the LF and the missing last line end return and the bytes match the start.
    doc.insert(2, b);
    EXPECT_EQ(doc.write(), bytes);
    EXPECT_EQ(doc.line(2).number, 3);
}

TEST(Document, ReadFromDiskSaysWhyNot) {
    TempDir dir;
    writeBytes(dir.path("a.mnd"), "MeshSize=-1\r\nA 1 2 3 \r\n");
    const auto doc = readDocument(dir.path("a.mnd"));
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc->size(), 2u);
    EXPECT_EQ(doc->record(1).name, "A");
    const auto missing = readDocument(dir.path("none.mnd"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

// What reads as a data file, by its first bytes: the kinds of file a slip of the hand gives as
// the target, and the data files this program and the reading rules meet.
TEST(NotADataFile, ToldByTheFirstLineWithSomethingInIt) {
    // Kept in a variable of its own because the cases below hold pointers into it through c_str();
    // it must outlive them and stay unchanged.
    const std::string why =
        "見出し、コメント、セクション、緯度と経度が数値のデータのどれでもありません";
    const struct {
        const char* what;
        std::string head;
        long line;  // 0: a data file
        const char* detail;
    } cases[] = {
        {"empty", "", 0, nullptr},
        {"blank lines only", "\r\n  \r\n\t\r\n", 0, nullptr},
        {"header of .MND", "MeshSize=-1\r\n", 0, nullptr},
        {"header of .DAT", "-1\r\n", 0, nullptr},
        {"header with blanks after it", "MeshSize=-1   \r\nA 1 2 3 \r\n", 0, nullptr},
        {"header behind a byte-order mark", "\xEF\xBB\xBFMeshSize=-1\r\n", 0, nullptr},
        {"header after blank lines", "\r\n\r\nMeshSize=-1\r\n", 0, nullptr},
        {"comment", ";memo\r\n<gpx>", 0, nullptr},
        {"section", "[points]\r\n", 0, nullptr},
        {"record as register writes it",
         kKengamine + "            35.2126 138.4339 3776                      \r\n", 0, nullptr},
        {"record without header, LF", "Fuji 35.2139 138.4339 3776\n", 0, nullptr},
        {"record cut at the head's end", "A 35.1 136.1 " + std::string(5000, 'x'), 0, nullptr},
        {"GPX", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx>", 1, why.c_str()},
        {"GPX declaring ISO-8859-1 (holds -1)", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
         1, why.c_str()},
        {"CSV with a header", "山名,緯度,経度\r\nA,35.1,136.1\r\n", 1, why.c_str()},
        {"CSV without one", "A,35.1,136.1\r\n", 1, why.c_str()},
        {"CSV with blanks after its commas", "A, 35.1, 136.1\r\n", 1, why.c_str()},
        {"text", "Notes for Sunday\r\n", 1, why.c_str()},
        {"record of words", "Fuji north east 3776\r\n", 1, why.c_str()},
        {"text after a blank line", "\r\nNotes\r\n", 2, why.c_str()},
        {"other header", "MeshSize=2\r\n", 1, why.c_str()},
        {"UTF-16", std::string("\xFF\xFEM\0e\0", 6), 1, "NUL バイトがあります"},
        {"NUL on the third line", std::string("-1\r\nA 1 2 3 \r\n\0", 15), 3,
         "NUL バイトがあります"},
        {"NUL past the head", "-1\r\n" + std::string(kDataFileHead, ' ') + std::string(1, '\0'), 0,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto error = notADataFile(c.head);
        if (c.line == 0) {
            EXPECT_EQ(error, std::nullopt);
            // Leaves before detail is used, since it is nullptr in the cases that expect no error.
            continue;
        }
        // An ASSERT, as the next line dereferences the optional.
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, (Error{ErrorKind::NotDataContent, c.line, 0, c.detail}));
    }
}

TEST(CheckDataFile, NameKindAndBytesOfWhatIsThere) {
    TempDir dir;
    // notes.txt gets the content of a proper data file and GPX.MND a proper name, so each can be
    // refused for one reason alone.
    writeBytes(dir.path("KITA.MND"), "MeshSize=-1\r\n");
    writeBytes(dir.path("EMPTY.DAT"), "");
    writeBytes(dir.path("GPX.MND"), "<?xml version=\"1.0\"?>\n<gpx/>\n");
    writeBytes(dir.path("notes.txt"), "MeshSize=-1\r\n");
    std::filesystem::create_directory(dir.path("folder.MND"));
    struct Case {
        std::string name;
        std::optional<ErrorKind> kind;
    };
    // No kind means the path is accepted, which includes a file that does not exist yet. So
    // kita.Mnd is refused for the mixed case of its ending and not for being absent. The list is
    // not const because two entries are added below, depending on what the system can make.
    std::vector<Case> cases = {
        {"KITA.MND", std::nullopt},
        {"EMPTY.DAT", std::nullopt},
        {"none.MND", std::nullopt},  // register makes it
        {"GPX.MND", ErrorKind::NotDataContent},
        {"notes.txt", ErrorKind::NotADataFile},  // the name decides first
        {"kita.Mnd", ErrorKind::NotADataFile},
        {"folder.MND", ErrorKind::IsFolder},
    };
    const std::string special = testsystem::specialName(".MND");
    // At once: the test would hang otherwise.
    if (testsystem::makeSpecialFile(testsystem::text(dir.dir()), special)) {
        cases.push_back({special, ErrorKind::NotAFile});
    } else {
        // Reports the missing special file as a failure yet lets the remaining cases run. A
        // symlink that cannot be made is simply left out, with no failure.
        ADD_FAILURE() << "no special file made";
    }
    if (testsystem::makeSymlink(dir.path("KITA.MND"), dir.path("link.MND"))) {
        cases.push_back({"link.MND", std::nullopt});
    }
    // The cases go through the directory made above, and a failed one prints its name while the
    // others are still checked.
    for (const auto& c : cases) {
        EXPECT_EQ(testing::kindOf(checkDataFile(dir.path(c.name))), c.kind) << c.name;
    }
}

}  // namespace
}  // namespace ridgemap::data
