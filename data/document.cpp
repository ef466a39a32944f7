/*
 * Turns a file's bytes into an editable list of lines, writes that list back, and fills the point
 * table from it. One string holds the bytes and lines refer to it by offset, so it can grow
 * without disturbing them. A line is classified once, when it is made, and the cuts found then
 * serve the later table read. Both table readers build a document and hand it to storePoints,
 * which first finds where reading must stop, then stores the records before that point. Replacing
 * a file works on raw bytes alone, under a lock.
 */
#include "data/document.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/fileio.hpp"
#include "data/filelock.hpp"

namespace ridgemap::data {
namespace {

// Cuts the next line off text and says how it ended. False when text is used up.
bool nextLine(std::string_view& text, std::string_view& line, LineEnd& end) {
    if (text.empty()) return false;
    const std::string_view before = text;
    if (!detail::nextLine(text, line)) return false;
    // Whatever was taken from text beyond the line itself is its end: for "ab\r\ncd" that is 6 - 2
    // - 2 = 2 bytes, so CR LF.
    const std::size_t endBytes = before.size() - text.size() - line.size();
    if (endBytes == 0) {
        end = LineEnd::None;
    } else if (endBytes == 2) {
        end = LineEnd::CrLf;
    } else {
        // A length of one fits both LF and CR, so the byte right after the line decides.
        end = before[line.size()] == '\n' ? LineEnd::Lf : LineEnd::Cr;
    }
    return true;
}

}  // namespace

std::string_view lineEndBytes(LineEnd end) {
    switch (end) {
        case LineEnd::CrLf:
            return "\r\n";
        case LineEnd::Lf:
            return "\n";
        case LineEnd::Cr:
            return "\r";
        case LineEnd::None:
            break;
    }
    return {};
}

PointDocument::PointDocument(std::string bytes) : store_(std::move(bytes)) {
    // Room for every line at once: a line end or two per line, and maybe a last line without.
    std::size_t ends = 0;
    for (const char c : {'\n', '\r'}) {
        for (const char* at = store_.data();
             (at = static_cast<const char*>(std::memchr(
                  at, c, store_.size() - static_cast<std::size_t>(at - store_.data())))) != nullptr;
             ++at) {
            ++ends;
        }
    }
    lines_.reserve(ends + 1);
    std::string_view rest = store_;
    std::string_view text;
    LineEnd end = LineEnd::None;
    long number = 0;
    while (nextLine(rest, text, end)) {
        const auto begin = static_cast<std::size_t>(text.data() - store_.data());
        Line& line = lines_.emplace_back(Line{begin, text.size(), end, LineKind::Record, ++number});
        // The kind is filled in after the line is stored because classifyLine also writes the
        // cuts, straight into the stored line.
        line.kind = classifyLine(text, line.cuts);
    }
}

// The view points into store_, which makeLine may reallocate, so a view must not be kept across
// that call.
std::string_view PointDocument::bytes(const Line& line) const {
    return {store_.data() + line.begin, line.size};
}

RecordTokens PointDocument::tokens(std::size_t i) const {
    const Line& line = lines_[i];
    // The cuts mean something only for a record; a line of another kind gives empty tokens.
    if (line.kind != LineKind::Record) return {};
    return recordTokens(bytes(line), line.cuts);
}

PointDocument::Line PointDocument::makeLine(std::string_view bytes, LineEnd end) {
    const std::size_t begin = store_.size();
    store_.append(bytes);
    Line line{begin, bytes.size(), end, LineKind::Record, 0};
    line.kind = classifyLine(bytes, line.cuts);
    return line;
}

// An i equal to size() appends. Later lines move up one index but keep their number, and
// storePoints fills entries by index, so an insertion shifts the entries after it.
void PointDocument::insert(std::size_t i, const Line& line) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), line);
}

void PointDocument::erase(std::size_t i) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string PointDocument::write() const {
    std::size_t total = 0;
    // No line end is longer than two bytes, so this sum is an upper bound and the output never
    // reallocates.
    for (const Line& l : lines_) total += l.size + 2;
    std::string out;
    out.reserve(total);
    for (const Line& l : lines_) {
        out.append(store_.data() + l.begin, l.size);
        // A line of end None adds nothing here, so anywhere but last it would run into the line
        // after it.
        out.append(lineEndBytes(l.end));
    }
    return out;
}

Result<PointDocument> readDocument(const std::string& path) {
    auto bytes = readWholeFile(path);
    if (!bytes) return bytes.error();
    return PointDocument(std::move(bytes).value());
}

Result<std::string> readDataFile(const std::string& path) {
    return readWholeFile(path);
}

Status replaceDataFile(const std::string& path, std::string_view expected, std::string_view bytes) {
    return writeUnderLock(
        path,
        [&](const FileLock& lock) -> Status {
            if (const Status writable = checkWritable(path); !writable) return writable;
            const auto now = readWholeFile(path);
            if (!now) return now.error();
            // The whole contents are compared, so a change that leaves size and time alike is
            // still noticed.
            if (*now != expected) return Error{ErrorKind::Changed};
            auto file = AtomicFile::create(path);
            if (!file) return file.error();
            if (const Status s = file->write(bytes); !s) return s;
            // Asked last, right before the commit: if the lock no longer holds on this path, the
            // new file is not put in place.
            if (!lock.heldOn(path)) return Error{ErrorKind::Changed};
            return file->commit();
        },
        bytes);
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
            // Where a line is both unreadable and past the table, PastTable is reported.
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
        // This must pass over the same lines as the loop below, which matches names to records by
        // their order alone.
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
    // On a failure the records before the stop are already in the table, while ok stays false and
    // count 0.
    if (stop < document.size()) return report;
    const auto lines = static_cast<long>(document.size());
    report.ok = true;
    report.linesRead = lines;
    // Passed-over lines count too: a document of three lines gives linesRead 3 and count 4.
    report.count = lines == 0 ? 0 : lines + 1;
    return report;
}

}  // namespace ridgemap::data
