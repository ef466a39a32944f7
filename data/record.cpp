#include "data/record.hpp"

#include <algorithm>

#include "data/cp932.hpp"

namespace ridgemap::data {
namespace {

// The table is read by the field's number, and each column follows the room before it: one
// blank after the four fields the reader cuts at a blank, none after index and attribute.
constexpr bool tableInOrder() {
    for (std::size_t i = 0; i < kRecordFields.size(); ++i) {
        const FieldInfo& f = kRecordFields[i];
        if (static_cast<std::size_t>(f.field) != i) return false;
        if (i + 1 == kRecordFields.size()) return f.room == kToLineEnd;
        const std::size_t gap = f.field <= RecordField::Elevation ? 1 : 0;
        if (kRecordFields[i + 1].start != f.start + f.room + gap) return false;
    }
    return kRecordFields.front().start == 0;
}
static_assert(tableInOrder());

// Column of each field after the name, 0-based, in the layout's own units.
constexpr std::array<std::size_t, kRecordFieldCount - 1> kColumns = [] {
    std::array<std::size_t, kRecordFieldCount - 1> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = kRecordFields[i + 1].start;
    return out;
}();

constexpr std::string_view kLineEnd = "\r\n";

void skipBlanks(std::string_view& s) {
    const std::size_t first = s.find_first_not_of(' ');
    s.remove_prefix(first == std::string_view::npos ? s.size() : first);
}

std::string_view rtrim(std::string_view s) {
    const std::size_t last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : s.substr(0, last + 1);
}

// The reader skips the blanks before a number and ends it at the next blank, so blanks around
// it are harmless and one inside it (after a tab, say) would cut it in two.
bool blankInside(std::string_view s) {
    s = rtrim(s);
    skipBlanks(s);
    return s.find(' ') != std::string_view::npos;
}

// A control character is one byte in UTF-8 and no byte of a longer sequence, so the bytes tell.
std::optional<char32_t> firstControl(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return b;
    }
    return std::nullopt;
}

// Cuts the text up to and including the first blank off s; nullopt when s holds no blank.
std::optional<std::string_view> takeToken(std::string_view& s) {
    const std::size_t blank = s.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view token = s.substr(0, blank + 1);
    s.remove_prefix(blank);
    return token;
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

// Cuts a line at the columns of a layout, whose units are bytes (the layout of this program) or
// characters (the older layout, which counted characters and so shifted every field by the
// name's length). at(k) is the byte where unit k starts, for k up to the comment's column;
// units is how many the line has, up to that column. nullopt when the line is not in that
// layout.
template <class UnitStart>
std::optional<std::array<std::string_view, kRecordFieldCount>> cutAtColumns(std::string_view line,
                                                                            std::size_t units,
                                                                            UnitStart at,
                                                                            std::size_t shift) {
    std::array<std::size_t, kColumns.size()> column{};
    for (std::size_t i = 0; i < column.size(); ++i) {
        if (kColumns[i] <= shift) return std::nullopt;
        column[i] = kColumns[i] - shift;
    }
    if (units < column.back()) return std::nullopt;  // the layout pads up to the comment
    auto text = [&](std::size_t from, std::size_t to) {
        return line.substr(at(from), at(to) - at(from));
    };
    std::array<std::string_view, kRecordFieldCount> f;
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
std::array<std::string_view, kRecordFieldCount> cutAtBlanks(std::string_view line) {
    std::array<std::string_view, kRecordFieldCount> f;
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

Layout layoutRecord(const Record& record) {
    Layout out;
    out.bytes.reserve(kColumns.back() + record.comment.size() + kLineEnd.size());
    for (const FieldInfo& room : kRecordFields) {
        const std::string& text = record.*room.member;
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
        if (out.bytes.size() < room.start) out.bytes.resize(room.start, ' ');
        const std::size_t start = out.bytes.size();
        if (!appendCp932(out.bytes, text)) return fail(RecordProblem::Kind::NotEncodable);
        if (out.bytes.size() - start > room.room) return fail(RecordProblem::Kind::TooLong);
    }
    out.bytes += kLineEnd;
    return out;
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

LineKind classifyLine(std::string_view bytes, TokenCuts& cuts) {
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

LineKind classifyLine(std::string_view bytes) {
    TokenCuts cuts{};
    return classifyLine(bytes, cuts);
}

RecordTokens recordTokens(std::string_view b, const TokenCuts& c) {
    if (c[0] == 0) return splitRecordLine(b).value_or(RecordTokens{});
    auto token = [&](std::uint32_t from, std::uint32_t to) { return b.substr(from, to - from); };
    return {token(0, c[0]), token(c[1], c[2]), token(c[3], c[4]), token(c[5], c[6])};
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

std::array<std::string_view, kRecordFieldCount> recordFieldBytes(std::string_view line) {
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
    const auto bytes = recordFieldBytes(line);
    Record r;
    for (const FieldInfo& f : kRecordFields) {
        r.*f.member = decodeCp932(bytes[static_cast<std::size_t>(f.field)]);
    }
    return r;
}

std::vector<Record> recordFieldsOf(const std::vector<std::string_view>& lines) {
    std::vector<Record> out(lines.size());
    std::vector<std::string*> pending;
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto fields = recordFieldBytes(lines[i]);
        Record& r = out[i];
        for (std::size_t f = 0; f < fields.size(); ++f) {
            std::string& text = r.*kRecordFields[f].member;
            const std::string_view bytes = fields[f];
            const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            });
            if (ascii) {
                text.assign(bytes);
                continue;
            }
            pending.push_back(&text);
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

}  // namespace ridgemap::data
