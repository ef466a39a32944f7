#include "data/pointfile.hpp"

#include <array>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/fileio.hpp"

namespace ridgemap::data {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

struct FieldRoom {
    RecordField field;
    std::size_t column;    // 1-based byte column the field starts at
    std::size_t maxBytes;  // the most the field may take
};

// Name, latitude, longitude and elevation keep one blank before the next column, since the
// reader splits at blanks; index and attribute are never read and may fill their room.
constexpr std::array<FieldRoom, 7> kRooms{{
    {RecordField::Name, 1, 17},
    {RecordField::Latitude, 19, 7},
    {RecordField::Longitude, 27, 8},
    {RecordField::Elevation, 36, 7},
    {RecordField::Index, 44, 16},
    {RecordField::Attribute, 60, 2},
    {RecordField::Comment, 62, std::string::npos},
}};

const std::string& fieldText(const Record& r, RecordField f) {
    switch (f) {
        case RecordField::Name:
            return r.name;
        case RecordField::Latitude:
            return r.latitude;
        case RecordField::Longitude:
            return r.longitude;
        case RecordField::Elevation:
            return r.elevation;
        case RecordField::Index:
            return r.index;
        case RecordField::Attribute:
            return r.attribute;
        case RecordField::Comment:
            return r.comment;
    }
    return r.comment;
}

// The reader skips the blanks before a number and ends it at the next blank, so blanks around
// it are harmless and one inside it (after a tab, say) would cut it in two.
bool blankInside(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1).find(' ') != std::string_view::npos;
}

void skipBlanks(std::string_view& s) {
    const std::size_t first = s.find_first_not_of(' ');
    s.remove_prefix(first == std::string_view::npos ? s.size() : first);
}

// Cuts the text up to and including the first blank off s; nullopt when s holds no blank.
std::optional<std::string_view> takeToken(std::string_view& s) {
    const std::size_t blank = s.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view token = s.substr(0, blank + 1);
    s.remove_prefix(blank);
    return token;
}

struct Point {
    std::string_view name, latitude, longitude, elevation;
};

std::optional<Point> splitRecord(std::string_view line) {
    Point p;
    const auto name = takeToken(line);
    if (!name) return std::nullopt;
    p.name = *name;
    skipBlanks(line);
    const auto latitude = takeToken(line);
    if (!latitude) return std::nullopt;
    p.latitude = *latitude;
    skipBlanks(line);
    const auto longitude = takeToken(line);
    if (!longitude) return std::nullopt;
    p.longitude = *longitude;
    skipBlanks(line);
    p.elevation = takeToken(line).value_or(std::string_view{});
    return p;
}

}  // namespace

FileKind fileKind(std::string_view path) {
    constexpr auto npos = std::string_view::npos;
    if (path.find(".MND") != npos || path.find(".mnd") != npos) return FileKind::Mnd;
    if (path.find(".DAT") != npos || path.find(".dat") != npos) return FileKind::Dat;
    return FileKind::None;
}

std::string_view headerLine(FileKind kind) {
    switch (kind) {
        case FileKind::Mnd:
            return "MeshSize=-1";
        case FileKind::Dat:
            return "-1";
        case FileKind::None:
            break;
    }
    return {};
}

bool createDataFile(const std::string& path) {
    const FileKind kind = fileKind(path);
    if (kind == FileKind::None) return false;  // a file without its header is no data file
    std::string bytes(headerLine(kind));
    bytes += kLineEnd;
    return detail::replaceFile(path, bytes);
}

Layout layoutRecord(const Record& record) {
    Layout out;
    for (const FieldRoom& room : kRooms) {
        const std::string& text = fieldText(record, room.field);
        auto fail = [&](RecordProblem::Kind kind) {
            out.bytes.clear();
            out.problem = RecordProblem{kind, room.field};
            return out;
        };
        if (text.find_first_of("\r\n") != std::string::npos) {
            return fail(RecordProblem::Kind::LineBreak);
        }
        if (room.field == RecordField::Name && text.find(' ') != std::string::npos) {
            return fail(RecordProblem::Kind::BlankInName);
        }
        const bool number = room.field == RecordField::Latitude ||
                            room.field == RecordField::Longitude ||
                            room.field == RecordField::Elevation;
        if (number && blankInside(text)) return fail(RecordProblem::Kind::BlankInNumber);
        const auto bytes = encodeCp932(text);
        if (!bytes) return fail(RecordProblem::Kind::NotEncodable);
        if (bytes->size() > room.maxBytes) return fail(RecordProblem::Kind::TooLong);
        if (out.bytes.size() < room.column - 1) out.bytes.resize(room.column - 1, ' ');
        out.bytes += *bytes;
    }
    out.bytes += kLineEnd;
    return out;
}

AppendResult appendRecord(const std::string& path, const Record& record) {
    const Layout layout = layoutRecord(record);
    if (layout.problem) return {AppendStatus::Refused, layout.problem};
    if (!detail::appendToFile(path, layout.bytes, kLineEnd)) {
        return {AppendStatus::WriteFailed, std::nullopt};
    }
    return {AppendStatus::Appended, std::nullopt};
}

ReadReport readPoints(const std::string& path, PointTable& table) {
    const auto bytes = detail::readWholeFile(path);
    if (!bytes) return ReadReport{.why = ReadFailure::CannotOpen};
    return readPointsFromBytes(*bytes, table);
}

ReadReport readPointsFromBytes(std::string_view bytes, PointTable& table) {
    ReadReport report;
    // Decoded in one go with one converter. Decoding keeps every ASCII byte that is not part of
    // a double-byte character, so lines, blanks and "-1" are where they were in the bytes.
    const std::string text = decodeCp932(bytes);
    std::string_view rest = text;
    std::string_view line;
    long k = 0;
    while (detail::nextLine(rest, line)) {
        ++k;
        if (!line.empty() && (line.front() == ';' || line.front() == '[')) continue;
        if (line.find("-1") != std::string_view::npos) continue;
        const auto point = k <= kTableSize ? splitRecord(line) : std::nullopt;
        if (!point) {
            report.failedLine = k;
            report.linesRead = k - 1;
            report.why = k <= kTableSize ? ReadFailure::TooFewBlanks : ReadFailure::PastTable;
            return report;
        }
        table.store(k, std::string(point->name), core::val(point->latitude),
                    core::val(point->longitude), core::plainNumber(core::val(point->elevation)));
    }
    report.ok = true;
    report.linesRead = k;
    report.count = k == 0 ? 0 : k + 1;
    return report;
}

}  // namespace ridgemap::data
