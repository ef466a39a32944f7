#pragma once
// A point's record: its seven fields, the one table of what each is called and where it stands
// in a data-file line, the line's layout and its reverse, and what the reading rules make of a
// line.
//
//   byte column  1     19        27         36        44               60  62
//                name  latitude  longitude  elevation index            attr comment
//
// Fields are padded with blanks by CP932 bytes, so every field of every record starts at its
// column whatever the name is written in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ridgemap::data {

// One record as the user typed it (UTF-8).
struct Record {
    std::string name, latitude, longitude, elevation, index, attribute, comment;
    friend bool operator==(const Record&, const Record&) = default;
};

enum class RecordField { Name, Latitude, Longitude, Elevation, Index, Attribute, Comment };
inline constexpr std::size_t kRecordFieldCount = 7;

// The room of a field that runs to the end of the line.
inline constexpr std::size_t kToLineEnd = std::string_view::npos;

// A field: its member, what it is called, where it stands in a record line and what the
// exchange files call it.
struct FieldInfo {
    RecordField field;
    std::string Record::*member;
    std::string_view label;  // over a list's column and in the exchange files: "インデックス"
    std::string_view caption;  // the window's caption without its spacing, as messages name
                               // the field: "ｲﾝﾃﾞｯｸｽ"
    std::size_t start;         // the byte its column starts at, 0 for the name's
    // The most bytes it may take. Name, latitude, longitude and elevation keep one blank before
    // the next column, since the reader splits at blanks; index and attribute are never read and
    // may fill their room; the comment runs to the end of the line.
    std::size_t room;
    const char* gpxName;       // its attribute in our GPX extension (a C string, as XML takes it)
    std::string_view csvName;  // its column in the CSV files we write
};

inline constexpr std::array<FieldInfo, kRecordFieldCount> kRecordFields{{
    {RecordField::Name, &Record::name, "山名", "山名", 0, 17, "name", "山名"},
    {RecordField::Latitude, &Record::latitude, "緯度", "緯度", 18, 7, "latitude", "緯度(度分秒)"},
    {RecordField::Longitude, &Record::longitude, "経度", "経度", 26, 8, "longitude",
     "経度(度分秒)"},
    {RecordField::Elevation, &Record::elevation, "標高", "標高", 35, 7, "elevation", "標高"},
    {RecordField::Index, &Record::index, "インデックス", "ｲﾝﾃﾞｯｸｽ", 43, 16, "index",
     "インデックス"},
    {RecordField::Attribute, &Record::attribute, "属性", "属性", 59, 2, "attribute", "属性"},
    {RecordField::Comment, &Record::comment, "コメント", "コメント", 61, kToLineEnd, "comment",
     "コメント"},
}};

[[nodiscard]] constexpr const FieldInfo& fieldInfo(RecordField field) {
    return kRecordFields[static_cast<std::size_t>(field)];
}

// One field of a record by its name.
[[nodiscard]] inline const std::string& fieldText(const Record& record, RecordField field) {
    return record.*fieldInfo(field).member;
}
[[nodiscard]] inline std::string& fieldText(Record& record, RecordField field) {
    return record.*fieldInfo(field).member;
}

// ---- the layout

// Why a record cannot be written so that it reads back.
struct RecordProblem {
    enum class Kind {
        BlankInName,    // the reader would cut the name at a half-width blank
        BlankInNumber,  // a half-width blank between characters of a latitude, longitude or
                        // elevation, where the reader would cut it
        TooLong,        // the field does not fit its room (see layoutRecord)
        NotEncodable,   // a character CP932 cannot hold
        Control,        // a control character (below U+0020, or U+007F): tab, CR, LF, NUL, ESC…,
                        // which the file could not show and the reader would not give back
    };
    Kind kind;
    RecordField field;
    char32_t character = 0;  // for Control: the first one in the field
    friend bool operator==(const RecordProblem&, const RecordProblem&) = default;
};

// The record's CP932 bytes including CR LF, or the first problem found (fields in record
// order). The name, latitude, longitude and elevation must leave at least one blank before the
// next column (at most 17, 7, 8 and 7 bytes); index and attribute may fill their room (16 and 2
// bytes); the comment runs to the end of the line.
struct Layout {
    std::string bytes;
    std::optional<RecordProblem> problem;
};
[[nodiscard]] Layout layoutRecord(const Record& record);

// ---- reading a line

enum class LineKind : std::uint8_t {
    Record,      // a point
    Comment,     // begins with ";"
    Section,     // begins with "["
    Marked,      // holds "-1", as the header lines "MeshSize=-1" and "-1" do
    Unreadable,  // a record line without the blanks after its name, latitude and longitude
};

// What the reading rules cut out of a record line (CP932 bytes): the name up to and including
// its first blank; then latitude, longitude and elevation, each past the blanks before it and
// up to and including the blank after it. The elevation is empty when no blank follows it.
struct RecordTokens {
    std::string_view name, latitude, longitude, elevation;
};

// Where a record line's tokens stand, so that a line kept is not cut a second time: the name's
// end (after its blank), then the first and one-past-the-last byte of the latitude, longitude
// and elevation. All 0 for a line past 4 GiB, which is cut again when asked.
using TokenCuts = std::array<std::uint32_t, 7>;

// The reading rules' verdict on one line (without its line end).
[[nodiscard]] LineKind classifyLine(std::string_view bytes);
// The same, and for a record where its tokens stand.
[[nodiscard]] LineKind classifyLine(std::string_view bytes, TokenCuts& cuts);
// The tokens of a line the rules take as a record; nullopt when it has too few blanks.
[[nodiscard]] std::optional<RecordTokens> splitRecordLine(std::string_view bytes);
// The tokens of a record line from the cuts classifyLine gave for it.
[[nodiscard]] RecordTokens recordTokens(std::string_view bytes, const TokenCuts& cuts);

// ---- the reverse of the layout

// The seven fields of a record line as written, in UTF-8: the name without the blank the
// layout adds, the latitude, longitude and elevation texts, the index, attribute and comment.
// Laying out the fields read from a line the layout made gives that line back. A line the
// layout made is cut at its byte columns; a line of the older layout, which counted characters
// instead of bytes, at its character columns; any other line at its blanks, with the last three
// fields placed as the latitude's place suggests.
[[nodiscard]] Record recordFields(std::string_view bytes);
// The same seven fields as CP932 bytes, views into the line, for callers that decode many lines
// in one go.
[[nodiscard]] std::array<std::string_view, kRecordFieldCount> recordFieldBytes(
    std::string_view bytes);
// recordFields of many lines at once: what needs decoding goes to the decoder in one call, a line
// end apart, since a call costs more than a field; ASCII fields need none.
[[nodiscard]] std::vector<Record> recordFieldsOf(const std::vector<std::string_view>& lines);

}  // namespace ridgemap::data
