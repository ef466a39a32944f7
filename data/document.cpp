#include "data/document.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/fileio.hpp"
#include "data/filelock.hpp"

namespace ridgemap::data {
namespace {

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

// Cuts the next line off text and says how it ended. False when text is used up.
bool nextLine(std::string_view& text, std::string_view& line, LineEnd& end) {
    if (text.empty()) return false;
    const std::string_view before = text;
    if (!detail::nextLine(text, line)) return false;
    const std::size_t endBytes = before.size() - text.size() - line.size();
    if (endBytes == 0) {
        end = LineEnd::None;
    } else if (endBytes == 2) {
        end = LineEnd::CrLf;
    } else {
        end = before[line.size()] == '\n' ? LineEnd::Lf : LineEnd::Cr;
    }
    return true;
}

// A double-byte character is a lead byte and a byte of the second half's range; anything
// else is one byte, as the decoder counts them.
std::size_t charLength(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    const bool isLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    if (!isLead || at + 1 >= s.size()) return 1;
    const auto trail = static_cast<unsigned char>(s[at + 1]);
    return trail >= 0x40 && trail <= 0xFC && trail != 0x7F ? 2 : 1;
}

std::string_view rtrim(std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

bool blankInside(std::string_view s) {
    s = rtrim(s);
    skipBlanks(s);
    return s.find(' ') != std::string_view::npos;
}

// Column of each field after the name, 0-based, in the layout's own units.
constexpr std::array<std::size_t, 6> kColumns{18, 26, 35, 43, 59, 61};

// Cuts a line at the columns of a layout, whose units are bytes (the layout of this program) or
// characters (the older layout, which counted characters and so shifted every field by the
// name's length). at(k) is the byte where unit k starts, for k up to the comment's column;
// units is how many the line has, up to that column. nullopt when the line is not in that
// layout.
template <class UnitStart>
std::optional<std::array<std::string_view, 7>> cutAtColumns(std::string_view line,
                                                            std::size_t units, UnitStart at,
                                                            std::size_t shift) {
    std::array<std::size_t, 6> column{};
    for (std::size_t i = 0; i < column.size(); ++i) {
        if (kColumns[i] <= shift) return std::nullopt;
        column[i] = kColumns[i] - shift;
    }
    if (units < column.back()) return std::nullopt;  // the layout pads up to the comment
    auto text = [&](std::size_t from, std::size_t to) {
        return line.substr(at(from), at(to) - at(from));
    };
    std::array<std::string_view, 7> f;
    // The name, the latitude, the longitude and the elevation each end in a blank before the
    // next field, and hold no blank the reader would cut them at.
    const std::string_view nameRegion = text(0, column[0]);
    if (nameRegion.empty() || nameRegion.back() != ' ') return std::nullopt;
    f[0] = nameRegion.substr(0, nameRegion.find(' '));
    if (rtrim(nameRegion) != f[0]) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view region = text(column[i], column[i + 1]);
        if (region.back() != ' ' || blankInside(region)) return std::nullopt;
        f[i + 1] = rtrim(region);
    }
    f[4] = rtrim(text(column[3], column[4]));
    f[5] = rtrim(text(column[4], column[5]));
    f[6] = line.substr(at(column[5]));
    return f;
}

// A line in neither layout: the first four fields as the reader cuts them, the elevation to its
// blank or the end of the line. The last three stand at the layout's columns moved as far as the
// latitude stands from its own column, if nothing but blanks lies between the elevation and
// them; otherwise all that follows the elevation is the comment, so no character is lost.
std::array<std::string_view, 7> cutAtBlanks(std::string_view line) {
    std::array<std::string_view, 7> f;
    std::string_view rest = line;
    auto word = [&rest] {
        skipBlanks(rest);
        const std::size_t blank = std::min(rest.find(' '), rest.size());
        const std::string_view w = rest.substr(0, blank);
        rest.remove_prefix(blank);
        return w;
    };
    const std::size_t nameEnd = std::min(line.find(' '), line.size());
    f[0] = line.substr(0, nameEnd);
    rest.remove_prefix(nameEnd);
    f[1] = word();
    const auto latitudeAt = static_cast<long>(f[1].data() - line.data());
    f[2] = word();
    f[3] = word();
    const auto elevationEnd = static_cast<std::size_t>(rest.data() - line.data());
    const long shift = latitudeAt - static_cast<long>(kColumns[0]);
    // A column moved by the shift, kept on a character's first byte.
    auto place = [&](std::size_t column, std::size_t notBefore) {
        const long moved = static_cast<long>(column) + shift;
        const std::size_t at = std::min(
            std::max(notBefore, moved < 0 ? 0 : static_cast<std::size_t>(moved)), line.size());
        std::size_t start = 0;
        while (start < at) start += charLength(line, start);
        return std::min(start, line.size());
    };
    const std::size_t index = place(kColumns[3], std::min(elevationEnd + 1, line.size()));
    const std::string_view gap = line.substr(elevationEnd, index - elevationEnd);
    if (gap.find_first_not_of(' ') != std::string_view::npos) {
        skipBlanks(rest);
        f[6] = rest;
        return f;
    }
    const std::size_t attribute = place(kColumns[4], index);
    const std::size_t comment = place(kColumns[5], attribute);
    f[4] = rtrim(line.substr(index, attribute - index));
    f[5] = rtrim(line.substr(attribute, comment - attribute));
    f[6] = line.substr(comment);
    return f;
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

std::optional<RecordTokens> splitRecordLine(std::string_view line) {
    RecordTokens t;
    const auto name = takeToken(line);
    if (!name) return std::nullopt;
    t.name = *name;
    skipBlanks(line);
    const auto latitude = takeToken(line);
    if (!latitude) return std::nullopt;
    t.latitude = *latitude;
    skipBlanks(line);
    const auto longitude = takeToken(line);
    if (!longitude) return std::nullopt;
    t.longitude = *longitude;
    skipBlanks(line);
    t.elevation = takeToken(line).value_or(std::string_view{});
    return t;
}

namespace {

// The verdict, and for a record where its tokens stand.
LineKind classify(std::string_view bytes, std::array<std::uint32_t, 7>& cuts) {
    // None of these characters can be the second byte of a double-byte character, so the
    // bytes decide as the decoded text would.
    if (!bytes.empty() && bytes.front() == ';') return LineKind::Comment;
    if (!bytes.empty() && bytes.front() == '[') return LineKind::Section;
    if (bytes.find("-1") != std::string_view::npos) return LineKind::Marked;
    const auto t = splitRecordLine(bytes);
    if (!t) return LineKind::Unreadable;
    // Lines past 4 GiB keep no cuts and are cut again when asked.
    if (bytes.size() <= UINT32_MAX) {
        auto offset = [&](std::string_view token, std::size_t more) {
            if (token.empty()) return std::uint32_t{0};  // an elevation without its blank
            return static_cast<std::uint32_t>(
                static_cast<std::size_t>(token.data() - bytes.data()) + more);
        };
        cuts = {offset(t->name, t->name.size()),           offset(t->latitude, 0),
                offset(t->latitude, t->latitude.size()),   offset(t->longitude, 0),
                offset(t->longitude, t->longitude.size()), offset(t->elevation, 0),
                offset(t->elevation, t->elevation.size())};
    }
    return LineKind::Record;
}

}  // namespace

LineKind classifyLine(std::string_view bytes) {
    std::array<std::uint32_t, 7> cuts{};
    return classify(bytes, cuts);
}

namespace {

// Whether the index, attribute and comment columns of the byte layout each start a character.
// Past the last byte of the second half, before the comment's column, every byte starts one, so
// the walk from the start of the line ends there: in most lines, inside the name.
bool columnsStartCharacters(std::string_view line) {
    const std::size_t reach = std::min(line.size(), kColumns.back());
    std::size_t last = reach;
    while (last > 0 && static_cast<unsigned char>(line[last - 1]) < 0x80) --last;
    for (std::size_t at = 0; at < last;) {
        const std::size_t next = at + charLength(line, at);
        for (const std::size_t column : {kColumns[3], kColumns[4], kColumns[5]}) {
            if (at < column && column < next) return false;
        }
        at = next;
    }
    return true;
}

}  // namespace

std::array<std::string_view, 7> recordFieldBytes(std::string_view line) {
    auto cut = cutAtColumns(
        line, line.size(), [](std::size_t k) { return k; }, 0);
    if (cut && !columnsStartCharacters(line)) cut.reset();
    if (cut) return *cut;

    // Where each character starts, as far as the comment's column of either layout reaches.
    std::array<std::size_t, kColumns.back() + 1> chars{};
    std::size_t count = 0;
    for (std::size_t at = 0; at < line.size() && count < chars.size(); at += charLength(line, at)) {
        chars[count++] = at;
    }
    auto charStart = [&](std::size_t k) { return k < count ? chars[k] : line.size(); };
    const std::size_t nameEnd = std::min(line.find(' '), line.size());
    const auto nameChars = static_cast<std::size_t>(
        std::lower_bound(chars.begin(), chars.begin() + count, nameEnd) - chars.begin());
    // The older layout counted the name "@" as no characters at all.
    const std::size_t shift = line.substr(0, nameEnd) == "@" ? 0 : nameChars;
    const std::size_t units = count < chars.size() ? count : chars.size();
    cut = cutAtColumns(line, units, charStart, shift);
    return cut ? *cut : cutAtBlanks(line);
}

Record recordFields(std::string_view line) {
    const std::array<std::string_view, 7> f = recordFieldBytes(line);
    return Record{decodeCp932(f[0]), decodeCp932(f[1]), decodeCp932(f[2]), decodeCp932(f[3]),
                  decodeCp932(f[4]), decodeCp932(f[5]), decodeCp932(f[6])};
}

std::vector<Record> recordFieldsOf(const std::vector<std::string_view>& lines) {
    std::vector<Record> out(lines.size());
    std::vector<std::string*> pending;
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto fields = recordFieldBytes(lines[i]);
        Record& r = out[i];
        std::string* texts[7] = {&r.name,  &r.latitude,  &r.longitude, &r.elevation,
                                 &r.index, &r.attribute, &r.comment};
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const std::string_view bytes = fields[f];
            const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            });
            if (ascii) {
                texts[f]->assign(bytes);
                continue;
            }
            pending.push_back(texts[f]);
            joined.append(bytes);
            joined.push_back('\n');
        }
    }
    const std::string decoded = decodeCp932(joined);
    std::string_view rest = decoded;
    for (std::string* text : pending) {
        const std::size_t end = rest.find('\n');
        text->assign(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return out;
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
        line.kind = classify(text, line.cuts);
    }
}

std::string_view PointDocument::bytes(const Line& line) const {
    return {store_.data() + line.begin, line.size};
}

RecordTokens PointDocument::tokens(std::size_t i) const {
    const Line& line = lines_[i];
    const std::string_view b = bytes(line);
    const auto& c = line.cuts;
    if (line.kind != LineKind::Record) return {};
    if (c[0] == 0) return splitRecordLine(b).value_or(RecordTokens{});
    auto token = [&](std::uint32_t from, std::uint32_t to) { return b.substr(from, to - from); };
    return {token(0, c[0]), token(c[1], c[2]), token(c[3], c[4]), token(c[5], c[6])};
}

PointDocument::Line PointDocument::makeLine(std::string_view bytes, LineEnd end) {
    const std::size_t begin = store_.size();
    store_.append(bytes);
    Line line{begin, bytes.size(), end, LineKind::Record, 0};
    line.kind = classify(bytes, line.cuts);
    return line;
}

void PointDocument::insert(std::size_t i, const Line& line) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), line);
}

void PointDocument::erase(std::size_t i) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string PointDocument::write() const {
    std::size_t total = 0;
    for (const Line& l : lines_) total += l.size + 2;
    std::string out;
    out.reserve(total);
    for (const Line& l : lines_) {
        out.append(store_.data() + l.begin, l.size);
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
            if (*now != expected) return Error{ErrorKind::Changed};
            auto file = AtomicFile::create(path);
            if (!file) return file.error();
            if (const Status s = file->write(bytes); !s) return s;
            if (!lock.heldOn(path)) return Error{ErrorKind::Changed};
            return file->commit();
        },
        bytes);
}

namespace {

bool onlyBlanks(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool isHeader(std::string_view line) {
    const std::size_t end = line.find_last_not_of(' ');
    const std::string_view text = line.substr(0, end == std::string_view::npos ? 0 : end + 1);
    return text == headerLine(FileKind::Mnd) || text == headerLine(FileKind::Dat);
}

}  // namespace

std::optional<Error> notADataFile(std::string_view head) {
    head = head.substr(0, kDataFileHead);
    std::string_view rest = head;
    std::string_view line;
    long number = 0;
    if (const std::size_t nul = head.find('\0'); nul != std::string_view::npos) {
        std::string_view before = head.substr(0, nul);
        while (detail::nextLine(before, line)) ++number;
        // A NUL just after a line end stands on the next line.
        if (nul == 0 || head[nul - 1] == '\n' || head[nul - 1] == '\r') ++number;
        return Error{ErrorKind::NotDataContent, number, 0, "NUL バイトがあります"};
    }
    // An editor's byte-order mark before the first line hides no header from the reading rules.
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    number = 0;
    while (detail::nextLine(rest, line)) {
        ++number;
        if (onlyBlanks(line)) continue;
        if (isHeader(line) || line.front() == ';' || line.front() == '[') return std::nullopt;
        const auto tokens = splitRecordLine(line);
        if (tokens && core::isNumeric(tokens->latitude) && core::isNumeric(tokens->longitude)) {
            return std::nullopt;
        }
        return Error{ErrorKind::NotDataContent, number, 0,
                     "見出し、コメント、セクション、緯度と経度が数値のデータのどれでもありません"};
    }
    return std::nullopt;
}

Status checkDataFile(const std::string& path) {
    if (fileKind(path) == FileKind::None) return Error{ErrorKind::NotADataFile};
    auto file = InputFile::open(path);
    if (!file) {
        if (file.error().kind == ErrorKind::NotFound) return {};
        return file.error();
    }
    std::string head(kDataFileHead, '\0');
    std::size_t used = 0;
    while (used < head.size()) {
        const auto n = file->read(head.data() + used, head.size() - used);
        if (!n) return n.error();
        if (*n == 0) break;
        used += *n;
    }
    head.resize(used);
    if (auto why = notADataFile(head)) return *why;
    return {};
}

}  // namespace ridgemap::data
