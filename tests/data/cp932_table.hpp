/*
 * Reads the kept CP932 table and converts between its hex and code point notation and real bytes
 * and UTF-8. The codec tests load it into two maps and look up what each byte sequence or
 * character should give, while the glibc test rebuilds the text with the same helpers and compares
 * it with the file.
 */
#pragma once
// The table of tests/data/files/cp932.txt: CP932 as glibc's converter reads and writes it.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "testsystem/system.hpp"

namespace ridgemap::data::testing {

// The rebuilt table starts with this text and is compared whole with the file, so a change of
// wording here must be made in the file too.
inline constexpr const char* kCp932TableHeader =
    "# CP932 as glibc's iconv (\"CP932\") reads and writes it: every sequence of one or two\n"
    "# bytes that reads as one character, the character, and \"*\" where that character is\n"
    "# written as these bytes and read back unchanged (the codec writes no other). Made and\n"
    "# checked by tests/data/cp932_glibc_posix_test.cpp; the codec is held to it everywhere.\n";

// Several byte sequences may read as one character, but only the marked one is in writes.
struct Cp932Table {
    std::map<std::string, char32_t> reads;   // bytes -> the character they read as
    std::map<char32_t, std::string> writes;  // character -> the bytes it is written as
};

inline std::string cp932TableText() {
    // Binary mode keeps line ends as stored, which the whole-text comparison needs. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(testsystem::pathOf(std::string(RIDGEMAP_DATA_TEST_FILES) + "/cp932.txt"),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string hex(const std::string& bytes) {
    std::string out;
    char two[3];
    for (const char b : bytes) {
        // Without the cast a byte from 80 up could be sign-extended and print as FFFFFF8C instead
        // of 8C.
        std::snprintf(two, sizeof two, "%02X", static_cast<unsigned char>(b));
        out += two;
    }
    return out;
}

// A line "8140 3000 *" maps the bytes 81 40 to U+3000 and back; without the star only reads gets
// it.
inline Cp932Table loadCp932Table() {
    Cp932Table table;
    std::istringstream lines(cp932TableText());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string bytesHex, code, mark;
        fields >> bytesHex >> code >> mark;
        std::string bytes;
        for (std::size_t i = 0; i + 1 < bytesHex.size(); i += 2) {
            bytes += static_cast<char>(std::stoi(bytesHex.substr(i, 2), nullptr, 16));
        }
        const auto c = static_cast<char32_t>(std::stoul(code, nullptr, 16));
        table.reads[bytes] = c;
        if (mark == "*") table.writes[c] = bytes;
    }
    return table;
}

// U+5263 becomes E5 89 A3. Surrogates are not refused here, so callers skip them.
inline std::string utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// The one character (beyond ASCII, in the basic plane) UTF-8 text holds, or 0 when it holds none
// or more than one.
inline char32_t onlyCharacter(const std::string& text) {
    if (text.size() < 2 || text.size() > 3) return 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    char32_t c = text.size() == 2 ? b(0) & 0x1Fu : b(0) & 0x0Fu;
    for (std::size_t i = 1; i < text.size(); ++i) c = c << 6 | (b(i) & 0x3Fu);
    // Encoding again catches what the masks hide: "ab" would decode to U+0062, which is written as
    // "b", so the result is 0.
    return utf8Of(c) == text ? c : 0;
}

}  // namespace ridgemap::data::testing
