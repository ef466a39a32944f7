#include "data/cp932.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "data/cp932_system.hpp"

namespace ridgemap::data {
namespace {

bool isLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Bytes one U+FFFD stands for. A lead byte swallows its partner unless the partner is ASCII,
// so a broken double-byte character costs one replacement and a following "-1", blank or line
// end is still seen.
std::size_t invalidLength(std::string_view in) {
    const auto lead = static_cast<unsigned char>(in[0]);
    if (in.size() >= 2 && isLeadByte(lead)) {
        const auto trail = static_cast<unsigned char>(in[1]);
        if (trail >= 0x80 && trail <= 0xFC) return 2;
    }
    return 1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Eight bytes at a time: most of a data file is ASCII, and this runs over all of it.
bool ascii(std::string_view text) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & kHighBits) != 0) return false;
    }
    for (; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    }
    return true;
}

}  // namespace

namespace {

// The converter's own way: convert, then read back, since a converter writes a few characters as
// others (glibc writes U+301C as 81 60, which reads back as U+FF5E) and may drop some silently
// (glibc drops U+E0001); what does not read back unchanged is not in the code page.
std::optional<std::string> encodeByConverter(std::string_view utf8) {
    std::optional<std::string> out = detail::converterEncode(utf8);
    if (!out || decodeCp932(*out) != utf8) return std::nullopt;
    return out;
}

// The next character of valid UTF-8, advancing at; nullopt for anything else (overlong forms,
// surrogates, a cut sequence), which the converter refuses too.
std::optional<char32_t> nextCharacter(std::string_view s, std::size_t& at) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(at);
    std::size_t length = 0;
    char32_t c = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return std::nullopt;
    }
    if (at + length > s.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char t = b(at + i);
        if (t < (i == 1 ? low : 0x80) || t > (i == 1 ? high : 0xBF)) return std::nullopt;
        c = (c << 6) | (t & 0x3Fu);
    }
    at += length;
    return c;
}

// The first line of rest without its LF, taken off rest.
std::string_view takeLine(std::string_view& rest) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    return line;
}

// UTF-8 lines to CP932 lines, a line the converter refuses coming out empty: all of them in one
// call when it takes all, else each half alone, so a refused line costs a few calls, not one a
// line. CP932 has no LF inside a character, so the lines stay apart.
void encodeLines(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to,
                 std::string& out) {
    std::string joined;
    for (std::size_t i = from; i < to; ++i) joined.append(lines[i]).append("\n");
    if (const auto written = detail::converterEncode(joined)) {
        out += *written;
    } else if (to - from == 1) {
        out += '\n';
    } else {
        const std::size_t middle = from + (to - from) / 2;
        encodeLines(lines, from, middle, out);
        encodeLines(lines, middle, to, out);
    }
}

// What the converter writes for each character of the code page's second half that reads back
// unchanged, asked of the converter once: 0 for none, a byte below 0x100, else lead and trail.
// Every byte and byte pair is decoded, each character that comes of one encoded and the result
// decoded again, each step in one call over all of them a line apart: no character of the code
// page has an LF in it.
class EncodeTable {
  public:
    EncodeTable() : bytes_(0x10000, 0) {
        if (!detail::cp932ConverterAvailable()) return;
        std::string sequences;
        for (int b = 0x80; b <= 0xFF; ++b) sequences.append(1, static_cast<char>(b)).append("\n");
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (lead > 0x9F && lead < 0xE0) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                sequences.append({static_cast<char>(lead), static_cast<char>(trail), '\n'});
            }
        }
        // Each character once, in UTF-8, a line each.
        std::vector<bool> seen(0x10000, false);
        std::vector<char32_t> characters;
        std::string texts;
        const std::string decoded = decodeCp932(sequences);
        for (std::string_view rest = decoded; !rest.empty();) {
            const std::string_view text = takeLine(rest);
            std::size_t at = 0;
            const auto c = nextCharacter(text, at);
            if (!c || at != text.size() || *c == 0xFFFD || *c < 0x80 || *c > 0xFFFF) continue;
            if (seen[*c]) continue;
            seen[*c] = true;
            characters.push_back(*c);
            texts.append(text).append("\n");
        }
        std::vector<std::string_view> lines;
        lines.reserve(characters.size());
        for (std::string_view rest = texts; !rest.empty();) lines.push_back(takeLine(rest));
        std::string written;
        written.reserve(texts.size());
        if (!lines.empty()) encodeLines(lines, 0, lines.size(), written);
        const std::string back = decodeCp932(written);
        // The three texts line by line: a character, what it was written as, what that reads as.
        std::string_view wantedRest = texts, writtenRest = written, backRest = back;
        for (const char32_t c : characters) {
            const std::string_view wanted = takeLine(wantedRest);
            const std::string_view bytes = takeLine(writtenRest);
            // glibc writes a few characters one way (U+301C as 81 60, which reads back as
            // U+FF5E): what does not read back unchanged is not in the code page.
            if (takeLine(backRest) != wanted || bytes.empty() || bytes.size() > 2) continue;
            const auto hi = static_cast<unsigned char>(bytes[0]);
            const auto lo = bytes.size() == 2 ? static_cast<unsigned char>(bytes[1]) : 0;
            bytes_[c] = static_cast<std::uint16_t>(bytes.size() == 2 ? hi << 8 | lo : hi);
            ++known_;
        }
    }
    // Without a converter nothing was learnt, and the converter's way says so itself.
    [[nodiscard]] bool usable() const { return known_ > 0; }
    [[nodiscard]] std::uint16_t operator[](char32_t c) const { return c < 0x10000 ? bytes_[c] : 0; }

  private:
    std::vector<std::uint16_t> bytes_;
    std::size_t known_ = 0;
};

const EncodeTable& encodeTable() {
    static const EncodeTable table;
    return table;
}

}  // namespace

std::optional<std::string> encodeCp932(std::string_view utf8) {
    std::string out;
    if (!appendCp932(out, utf8)) return std::nullopt;
    return out;
}

bool appendCp932(std::string& out, std::string_view utf8) {
    if (ascii(utf8)) {  // the code page's first half is ASCII
        out.append(utf8);
        return true;
    }
    // The converter's answers, kept: a record is laid out by encoding each field, and a list
    // or an import lays out thousands.
    const EncodeTable& table = encodeTable();
    if (!table.usable()) {
        const auto bytes = encodeByConverter(utf8);
        if (bytes) out.append(*bytes);
        return bytes.has_value();
    }
    const std::size_t start = out.size();
    out.reserve(start + utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        const auto c = nextCharacter(utf8, at);
        if (c && *c < 0x80) {
            out.push_back(static_cast<char>(*c));
            continue;
        }
        const std::uint16_t b = c ? table[*c] : 0;
        if (b == 0) {
            out.resize(start);
            return false;
        }
        if (b >= 0x100) out.push_back(static_cast<char>(b >> 8));
        out.push_back(static_cast<char>(b & 0xFF));
    }
    return true;
}

std::string decodeCp932(std::string_view bytes) {
    if (ascii(bytes)) return std::string(bytes);
    // Every byte becomes at most three UTF-8 bytes, a replacement included.
    std::string out(bytes.size() * 3 + 3, '\0');
    std::size_t used = 0;
    std::string_view in = bytes;
    while (!in.empty()) {
        if (detail::converterDecode(in, out, used)) break;
        if (!detail::cp932ConverterAvailable() && static_cast<unsigned char>(in[0]) < 0x80) {
            // Without the converter only ASCII can be read.
            out[used++] = in[0];
            in.remove_prefix(1);
            continue;
        }
        if (out.size() - used < kReplacement.size()) out.resize(out.size() * 2 + 16);
        out.replace(used, kReplacement.size(), kReplacement);
        used += kReplacement.size();
        in.remove_prefix(invalidLength(in));
    }
    out.resize(used);
    return out;
}

std::string foldJisForms(std::string_view utf8) {
    // UTF-8 of each JIS form and of the code page's form it becomes.
    static constexpr std::pair<std::string_view, std::string_view> kForms[] = {
        {"\u301C", "\uFF5E"},  // 〜 -> ～
        {"\u2016", "\u2225"},  // ‖ -> ∥
        {"\u2212", "\uFF0D"},  // − -> －
        {"\u00A2", "\uFFE0"},  // ¢ -> ￠
        {"\u00A3", "\uFFE1"},  // £ -> ￡
        {"\u00AC", "\uFFE2"},  // ¬ -> ￢
        {"\u2014", "\u2015"},  // — -> ―
    };
    std::string out(utf8);
    if (ascii(utf8)) return out;
    for (const auto& [typed, stored] : kForms) {
        for (std::size_t at = out.find(typed); at != std::string::npos;
             at = out.find(typed, at + stored.size())) {
            out.replace(at, typed.size(), stored);
        }
    }
    return out;
}

}  // namespace ridgemap::data
