#include "app/clitext.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

#include "data/cp932.hpp"

namespace ridgemap::cli {
namespace {

struct Range {
    char32_t first, last;
};

// The wide (W) and full-width (F) blocks of EastAsianWidth.txt that Japanese text and its
// neighbours use. U+303F (the half-width ideographic space) and the half-width katakana
// U+FF61..U+FF9F stand between them and stay narrow.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F202}, {0x1F210, 0x1F23B},
    {0x1F240, 0x1F248}, {0x1F250, 0x1F251}, {0x1F260, 0x1F265}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Combining marks and characters of no width: they join the character before them.
constexpr Range kZero[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489},   {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},
    {0x20D0, 0x20FF}, {0x302A, 0x302D},   {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
};

bool within(char32_t c, const auto& ranges) {
    const auto it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                     [](char32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(ranges) && c <= std::prev(it)->last;
}

// One character of UTF-8, or one byte that starts none (valid false, length 1).
struct Decoded {
    char32_t c = 0;
    std::size_t length = 1;
    bool valid = false;
};

Decoded decodeAt(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t n = 0;
    char32_t c = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        n = 2;
        c = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        c = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        c = b0 & 0x07u;
    } else {
        return {b0, 1, false};
    }
    if (i + n > s.size()) return {b0, 1, false};
    for (std::size_t k = 1; k < n; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0u) != 0x80u) return {b0, 1, false};
        c = (c << 6) | (b & 0x3Fu);
    }
    const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {b0, 1, false};
    return {c, n, true};
}

// Characters that act on a terminal or on the order text is shown in, instead of showing.
bool actsOnTerminal(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

std::string hex(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Japanese line-breaking rules: what may not start a line, and what may not end one.
constexpr std::u32string_view kNoStart =
    U"、。，．・：；？！ー）」』】〕〉》’”ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々〜～)]},.:;"
    U"!?";
constexpr std::u32string_view kNoEnd = U"（「『【〔〈《‘“([{";

// A piece a line is made of: an ASCII word, or one other character.
struct Unit {
    std::string text;
    std::size_t width = 0;
    bool blankBefore = false;
    char32_t first = 0, last = 0;
};

std::vector<Unit> unitsOf(std::string_view paragraph) {
    std::vector<Unit> units;
    bool blank = false;
    bool inWord = false;
    for (std::size_t i = 0; i < paragraph.size();) {
        const Decoded d = decodeAt(paragraph, i);
        const std::string_view bytes = paragraph.substr(i, d.length);
        i += d.length;
        if (d.valid && (d.c == ' ' || d.c == '\t')) {
            blank = true;
            inWord = false;
            continue;
        }
        const bool ascii = d.valid && d.c < 0x80;
        const int w = d.valid ? charWidth(d.c) : 1;
        if (ascii && inWord) {
            Unit& u = units.back();
            u.text += bytes;
            u.width += static_cast<std::size_t>(w);
            u.last = d.c;
        } else if (w == 0 && !units.empty()) {
            units.back().text += bytes;  // a combining mark stays with its character
        } else {
            units.push_back(Unit{std::string(bytes), static_cast<std::size_t>(w), blank,
                                 d.valid ? d.c : 0, d.valid ? d.c : 0});
        }
        inWord = ascii;
        blank = false;
    }
    return units;
}

bool among(char32_t c, std::u32string_view set) {
    return set.find(c) != std::u32string_view::npos;
}

std::string joined(const std::vector<Unit>& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (i > 0 && line[i].blankBefore) out += ' ';
        out += line[i].text;
    }
    return out;
}

std::size_t widthOf(const std::vector<Unit>& line) {
    std::size_t w = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        w += line[i].width + (i > 0 && line[i].blankBefore ? 1 : 0);
    }
    return w;
}

void wrapParagraph(std::string_view paragraph, std::size_t width, std::vector<std::string>& out) {
    std::vector<Unit> line;
    for (Unit& u : unitsOf(paragraph)) {
        if (!line.empty()) {
            const std::size_t need = u.width + (u.blankBefore ? 1 : 0);
            if (widthOf(line) + need <= width) {
                line.push_back(std::move(u));
                continue;
            }
            // Characters that may not stand at the break go over to the next line, as long as
            // that line still has room; two at most, so a run of them cannot empty this one.
            std::vector<Unit> carried;
            for (int moved = 0; moved < 2 && line.size() > 1; ++moved) {
                const char32_t starts = carried.empty() ? u.first : carried.front().first;
                if (!among(starts, kNoStart) && !among(line.back().last, kNoEnd)) break;
                carried.insert(carried.begin(), std::move(line.back()));
                line.pop_back();
            }
            if (!carried.empty()) {
                carried.push_back(u);
                if (widthOf(carried) > width) {
                    carried.pop_back();
                    for (Unit& c : carried) line.push_back(std::move(c));
                    carried.clear();
                }
            }
            out.push_back(joined(line));
            line = std::move(carried);
            if (!line.empty()) continue;
        }
        // A word of ASCII wider than the line is cut between its characters, of one column each.
        if (u.width > width && u.text.size() == u.width) {
            std::string_view rest = u.text;
            while (rest.size() > width) {
                out.emplace_back(rest.substr(0, width));
                rest.remove_prefix(width);
            }
            u.text = std::string(rest);
            u.width = rest.size();
        }
        line.push_back(std::move(u));
    }
    if (!line.empty()) out.push_back(joined(line));
}

}  // namespace

int charWidth(char32_t c) {
    if (within(c, kZero)) return 0;
    return within(c, kWide) ? 2 : 1;
}

std::size_t displayWidth(std::string_view utf8) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const Decoded d = decodeAt(utf8, i);
        width += d.valid ? static_cast<std::size_t>(charWidth(d.c)) : 1;
        i += d.length;
    }
    return width;
}

std::vector<std::string> wrapText(std::string_view utf8, std::size_t width) {
    std::vector<std::string> lines;
    if (width == 0) width = 1;
    while (true) {
        const std::size_t end = utf8.find('\n');
        const std::string_view paragraph = utf8.substr(0, end);
        const std::size_t before = lines.size();
        wrapParagraph(paragraph, width, lines);
        if (lines.size() == before) lines.emplace_back();  // an empty paragraph is a line
        if (end == std::string_view::npos) break;
        utf8.remove_prefix(end + 1);
    }
    return lines;
}

std::string safeText(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const Decoded d = decodeAt(utf8, i);
        if (!d.valid) {
            out += hex("<0x%02X>", static_cast<unsigned char>(utf8[i]));
        } else if (actsOnTerminal(d.c)) {
            out += hex("<U+%04X>", static_cast<unsigned>(d.c));
        } else {
            out += utf8.substr(i, d.length);
        }
        i += d.length;
    }
    return out;
}

namespace {

std::string escapedControl(char32_t c) {
    switch (c) {
        case '\r':
            return "\\r";
        case '\n':
            return "\\n";
        case '\t':
            return "\\t";
        default:
            return hex("\\x%02X", static_cast<unsigned>(c));
    }
}

// The head as UTF-8 text, when it is that (a character cut off at its end aside).
std::optional<std::string> asUtf8(std::string_view head) {
    for (std::size_t i = 0; i < head.size();) {
        const Decoded d = decodeAt(head, i);
        if (!d.valid) {
            if (head.size() - i < 4 && static_cast<unsigned char>(head[i]) >= 0xC2) {
                return std::string(head.substr(0, i));
            }
            return std::nullopt;
        }
        i += d.length;
    }
    return std::string(head);
}

// The head as text in the data files' code page, when it reads as that cleanly: no control
// bytes beyond line ends and tabs, and nothing that is no character of it.
std::optional<std::string> asCp932(std::string_view head) {
    for (const char ch : head) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b < 0x20 && b != '\r' && b != '\n' && b != '\t') || b == 0x7F) return std::nullopt;
    }
    std::string text = data::decodeCp932(head);
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    if (text.ends_with(kReplacement)) text.resize(text.size() - kReplacement.size());
    if (text.find(kReplacement) != std::string::npos) return std::nullopt;
    return text;
}

}  // namespace

std::string shownBytes(std::string_view head, std::size_t columns) {
    std::string out;
    std::size_t used = 0;
    auto put = [&](const std::string& piece) {
        const std::size_t w = displayWidth(piece);
        if (used + w > columns) return false;
        out += piece;
        used += w;
        return true;
    };
    std::optional<std::string> text = asUtf8(head);
    if (!text) text = asCp932(head);
    if (text) {
        for (std::size_t i = 0; i < text->size();) {
            const Decoded d = decodeAt(*text, i);
            std::string piece;
            if (d.c < 0x20 || d.c == 0x7F) {
                piece = escapedControl(d.c);
            } else if (actsOnTerminal(d.c)) {
                piece = hex("<U+%04X>", static_cast<unsigned>(d.c));
            } else {
                piece = text->substr(i, d.length);
            }
            if (!put(piece)) return out + "…";
            i += d.length;
        }
        return out;
    }
    for (const char ch : head) {
        const auto b = static_cast<unsigned char>(ch);
        const std::string piece = b >= 0x20 && b < 0x7F ? std::string(1, ch) : escapedControl(b);
        if (!put(piece)) return out + "…";
    }
    return out;
}

}  // namespace ridgemap::cli
