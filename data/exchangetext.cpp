#include "data/exchangetext.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/numtext.hpp"

namespace ridgemap::data::detail {
namespace {

constexpr std::string_view kFullWidthBlank = "\xE3\x80\x80";  // U+3000

bool isAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Length of the UTF-8 sequence at the start of text and its code point, or 0 when it is none.
std::size_t decodeOne(std::string_view text, char32_t& c) {
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    std::size_t length = 0;
    char32_t min = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1Fu;
        min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0Fu;
        min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07u;
        min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0u) != 0x80u) return 0;
        c = (c << 6) | (b & 0x3Fu);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        // Most of a file is ASCII: skip it eight bytes at a time.
        while (at + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + at, 8);
            if ((word & 0x8080808080808080ULL) != 0) break;
            at += 8;
        }
        if (at >= text.size()) break;
        char32_t c = 0;
        const std::size_t n = decodeOne(text.substr(at), c);
        if (n == 0) return at;
        at += n;
    }
    return std::nullopt;
}

std::optional<char32_t> firstNonXmlChar(std::string_view utf8) {
    while (!utf8.empty()) {
        char32_t c = 0;
        std::size_t n = decodeOne(utf8, c);
        if (n == 0) n = 1;  // not for this check to judge
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF) {
            return c;
        }
        utf8.remove_prefix(n);
    }
    return std::nullopt;
}

std::string codePointName(char32_t c) {
    std::array<char, 16> out{};
    std::snprintf(out.data(), out.size(), "U+%04X", static_cast<unsigned>(c));
    return out.data();
}

std::string normalizeLineBreaks(std::string_view text) {
    if (text.find('\r') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    while (true) {
        if (!text.empty() && isAsciiBlank(text.front())) {
            text.remove_prefix(1);
        } else if (text.starts_with(kFullWidthBlank)) {
            text.remove_prefix(kFullWidthBlank.size());
        } else {
            break;
        }
    }
    while (true) {
        if (!text.empty() && isAsciiBlank(text.back())) {
            text.remove_suffix(1);
        } else if (text.ends_with(kFullWidthBlank)) {
            text.remove_suffix(kFullWidthBlank.size());
        } else {
            break;
        }
    }
    return text;
}

std::string degreesText(double degrees, bool longitude) {
    std::array<char, 400> out{};
    const auto r =
        std::to_chars(out.data(), out.data() + out.size(), degrees, std::chars_format::fixed, 7);
    std::string text(out.data(), r.ptr);
    if (text.find_first_of("123456789") == std::string::npos && text.front() == '-') {
        text.erase(0, 1);
    }
    if (longitude && text == "180.0000000") text = "-180.0000000";
    return text;
}

std::string shortestDecimal(double value) {
    // Fixed notation of the largest double takes 309 digits, of the smallest 1074 decimals.
    std::array<char, 1100> out{};
    const auto r =
        std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed);
    return std::string(out.data(), r.ptr);
}

bool packedPairsValid(double packed) {
    const std::string t = core::formatNumber(std::fabs(packed), core::kLongitudePattern);
    const std::size_t point = t.find('.');
    if (point == std::string::npos || t.size() < point + 5) return false;
    return t[point + 1] < '6' && t[point + 3] < '6';
}

long LineCounter::lineAt(std::size_t offset) {
    offset = std::min(offset, text_.size());
    if (offset < at_) {
        at_ = 0;
        line_ = 1;
    }
    const char* begin = text_.data() + at_;
    const char* end = text_.data() + offset;
    line_ += static_cast<long>(std::count(begin, end, '\n'));
    // A CR ends a line of its own only where no LF follows it; files with CR alone are rare.
    for (const char* p = begin; p < end;) {
        const auto* cr =
            static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (cr == nullptr) break;
        const std::size_t next = static_cast<std::size_t>(cr - text_.data()) + 1;
        if (next >= text_.size() || text_[next] != '\n') ++line_;
        p = cr + 1;
    }
    at_ = offset;
    return line_;
}

}  // namespace ridgemap::data::detail
