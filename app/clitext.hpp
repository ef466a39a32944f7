#pragma once
// Text for a terminal: how many columns it takes, lines wrapped to a width, and what comes from
// a file or a user shown so that it cannot drive the terminal.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ridgemap::cli {

// The columns a character takes in a terminal, by its East Asian Width: 2 for wide and
// full-width ones (kanji, kana, full-width forms such as （ and ０, hangul), 0 for combining marks
// and zero-width characters, 1 for everything else, ambiguous ones (○, ×) included, as glibc's
// wcwidth and terminals set to their defaults count them.
[[nodiscard]] int charWidth(char32_t c);

// The columns UTF-8 text takes; a byte that is not UTF-8 counts 1.
[[nodiscard]] std::size_t displayWidth(std::string_view utf8);

// The text's lines, each at most width columns where a break can be found: a paragraph at every
// '\n', a break at a blank or between two characters of Japanese, never inside a word of ASCII
// (unless it alone is wider than the line) nor inside a character. A line does not start with
// closing punctuation (、。）」…) nor end with an opening one (（「…): a character moves to the
// next line with it instead. Blanks where a line breaks are left out.
[[nodiscard]] std::vector<std::string> wrapText(std::string_view utf8, std::size_t width);

// The text with every character that would act on a terminal instead of showing (C0 and C1
// controls, DEL, the marks that reorder text) written as <U+001B>, and every byte that is not
// UTF-8 as <0x9F>.
[[nodiscard]] std::string safeText(std::string_view utf8);

// The first bytes of a file as a message may show them: text as text (UTF-8, else the code page
// of data files when that reads it cleanly), anything else byte by byte with escapes
// ("\x89PNG\r\n\x1A\n\x00…"); line ends and other control bytes always as escapes. Cut at
// columns (with "…" when more follows).
[[nodiscard]] std::string shownBytes(std::string_view head, std::size_t columns);

}  // namespace ridgemap::cli
