#include "data/pointfile.hpp"

#include <array>
#include <utility>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/document.hpp"
#include "data/fileio.hpp"
#include "data/filelock.hpp"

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

// The reader skips the blanks before a number and ends it at the next blank, so blanks around
// it are harmless and one inside it (after a tab, say) would cut it in two.
bool blankInside(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1).find(' ') != std::string_view::npos;
}

// A control character is one byte in UTF-8 and no byte of a longer sequence, so the bytes tell.
std::optional<char32_t> firstControl(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return b;
    }
    return std::nullopt;
}

// The old bytes, a line end where their last line has none, then bytes, as a whole new file in
// place of the old: the copy goes in pieces, so a large file costs no more memory than a piece.
Status appendWhole(const std::string& path, const FileLock& lock, std::string_view bytes) {
    auto in = InputFile::open(path);
    if (!in) return in.error();
    // Under the lock the path names the locked file, unless a program that takes no lock has
    // replaced it; its file is not to be copied blind.
    if (in->device() != lock.device() || in->inode() != lock.inode()) {
        return Error{ErrorKind::Changed};
    }
    auto out = AtomicFile::create(path);
    if (!out) return out.error();
    std::string piece(std::size_t{1} << 20, '\0');
    char last = '\n';
    while (true) {
        const auto n = in->read(piece.data(), piece.size());
        if (!n) return n.error();
        if (*n == 0) break;
        last = piece[*n - 1];
        if (const Status s = out->write(std::string_view(piece).substr(0, *n)); !s) return s;
    }
    if (last != '\n' && last != '\r') {
        if (const Status s = out->write(kLineEnd); !s) return s;
    }
    if (const Status s = out->write(bytes); !s) return s;
    if (!lock.heldOn(path)) return Error{ErrorKind::Changed};
    return out->commit();
}

}  // namespace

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
            break;
    }
    return r.comment;
}

std::string& fieldText(Record& r, RecordField f) {
    return const_cast<std::string&>(fieldText(std::as_const(r), f));
}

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

Status createDataFile(const std::string& path, ExistingFile existing) {
    const FileKind kind = fileKind(path);
    if (kind == FileKind::None) return Error{ErrorKind::NotADataFile};
    std::string bytes(headerLine(kind));
    bytes += kLineEnd;
    if (existing == ExistingFile::Refuse) {
        // Looked at first, so a file another writer holds is named as there, not as busy; the
        // write itself only ever makes a file where none is.
        if (nameTaken(path)) return Error{ErrorKind::AlreadyExists};
        return writeUnderLock(
            path, [](const FileLock&) -> Status { return Error{ErrorKind::AlreadyExists}; }, bytes);
    }
    return writeUnderLock(
        path,
        [&](const FileLock& lock) -> Status {
            auto file = AtomicFile::create(path);
            if (!file) return file.error();
            if (const Status s = file->write(bytes); !s) return s;
            if (!lock.heldOn(path)) return Error{ErrorKind::Changed};
            return file->commit();
        },
        bytes);
}

Layout layoutRecord(const Record& record) {
    Layout out;
    for (const FieldRoom& room : kRooms) {
        const std::string& text = fieldText(record, room.field);
        auto fail = [&](RecordProblem::Kind kind, char32_t character = 0) {
            out.bytes.clear();
            out.problem = RecordProblem{kind, room.field, character};
            return out;
        };
        if (room.field == RecordField::Name && text.find(' ') != std::string::npos) {
            return fail(RecordProblem::Kind::BlankInName);
        }
        const bool number = room.field == RecordField::Latitude ||
                            room.field == RecordField::Longitude ||
                            room.field == RecordField::Elevation;
        if (number && blankInside(text)) return fail(RecordProblem::Kind::BlankInNumber);
        if (const auto control = firstControl(text)) {
            return fail(RecordProblem::Kind::Control, *control);
        }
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
    if (layout.problem) return {AppendStatus::Refused, layout.problem, std::nullopt};
    const Status s = writeUnderLock(
        path, [&](const FileLock&) { return detail::appendToFile(path, layout.bytes, kLineEnd); },
        layout.bytes);
    if (!s) return {AppendStatus::WriteFailed, std::nullopt, s.error()};
    return {AppendStatus::Appended, std::nullopt, std::nullopt};
}

AppendManyResult appendRecords(const std::string& path, const std::vector<Record>& records,
                               MissingFile missing) {
    std::string bytes;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Layout layout = layoutRecord(records[i]);
        if (layout.problem) return {AppendStatus::Refused, i, layout.problem, std::nullopt};
        bytes += layout.bytes;
    }
    if (const Status s = appendLines(path, bytes, missing); !s) {
        return {AppendStatus::WriteFailed, 0, std::nullopt, s.error()};
    }
    return {AppendStatus::Appended, 0, std::nullopt, std::nullopt};
}

Status appendLines(const std::string& path, std::string_view lines, MissingFile missing) {
    if (lines.empty()) return {};
    return writeUnderLock(
        path, [&](const FileLock& lock) { return appendWhole(path, lock, lines); },
        missing == MissingFile::Create ? std::optional<std::string_view>(lines) : std::nullopt);
}

ReadReport readPoints(const std::string& path, PointTable& table) {
    auto bytes = readWholeFile(path);
    if (!bytes) return ReadReport{.error = bytes.error()};
    return storePoints(PointDocument(std::move(bytes).value()), table);
}

ReadReport readPointsFromBytes(std::string_view bytes, PointTable& table) {
    return storePoints(PointDocument(std::string(bytes)), table);
}

ReadReport storePoints(const PointDocument& document, PointTable& table) {
    ReadReport report;
    // Where the read stops: the first line that cannot be taken apart or is past the table.
    std::size_t stop = document.size();
    for (std::size_t i = 0; i < document.size(); ++i) {
        const LineKind kind = document.line(i).kind;
        if (kind != LineKind::Record && kind != LineKind::Unreadable) continue;
        const long k = static_cast<long>(i) + 1;
        if (kind == LineKind::Unreadable || k > kTableSize) {
            stop = i;
            report.failedLine = k;
            report.linesRead = k - 1;
            report.error = k > kTableSize
                               ? Error(ErrorKind::PastTable, k)
                               : Error(ErrorKind::UnreadableLine, k, 0, "空白が足りません");
            break;
        }
    }
    // The names are decoded in one go, a line end apart: a decoder without shift states gives
    // each the characters it would give it alone, and one call costs less than thousands.
    std::string names;
    for (std::size_t i = 0; i < stop; ++i) {
        if (document.line(i).kind != LineKind::Record) continue;
        names.append(document.tokens(i).name);
        names.push_back('\n');
    }
    const std::string decoded = decodeCp932(names);
    std::string_view rest = decoded;
    for (std::size_t i = 0; i < stop; ++i) {
        if (document.line(i).kind != LineKind::Record) continue;
        const std::size_t end = rest.find('\n');
        const RecordTokens t = document.tokens(i);
        table.store(static_cast<long>(i) + 1, std::string(rest.substr(0, end)),
                    core::val(t.latitude), core::val(t.longitude),
                    core::plainNumber(core::val(t.elevation)));
        rest.remove_prefix(end + 1);
    }
    if (stop < document.size()) return report;
    const auto lines = static_cast<long>(document.size());
    report.ok = true;
    report.linesRead = lines;
    report.count = lines == 0 ? 0 : lines + 1;
    return report;
}

}  // namespace ridgemap::data
