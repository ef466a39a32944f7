#pragma once
// Texts and numbers the GPX and CSV units share; internal to this library.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ridgemap::data::detail {

inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Byte offset of the first sequence that is not UTF-8 (overlong forms, surrogates and code
// points past U+10FFFF included), or nullopt when the whole text is UTF-8.
[[nodiscard]] std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

// The first character an XML 1.0 document cannot hold, even as a character reference: C0
// controls but tab, LF and CR; U+FFFE and U+FFFF. The text must be UTF-8.
[[nodiscard]] std::optional<char32_t> firstNonXmlChar(std::string_view utf8);

// A text as a message shows it: 「剣ヶ峰」, cut after some 40 bytes (at a character) with "…",
// since a damaged file can put megabytes in one attribute.
[[nodiscard]] std::string quoted(std::string_view text);

// "3番目の地点「剣ヶ峰」": how a writer's message names point i (0-based).
[[nodiscard]] std::string pointLabel(std::size_t i, std::string_view name);

// "U+0001": how a message names a character.
[[nodiscard]] std::string codePointName(char32_t c);

// CR LF and lone CR become LF: XML readers do the same to raw line ends, and a line break
// inside a CSV field reads back one way whatever wrote it.
[[nodiscard]] std::string normalizeLineBreaks(std::string_view text);

// Without blanks at either end: space, tab, CR, LF and the full-width blank U+3000.
[[nodiscard]] std::string_view trimBlanks(std::string_view text);

// Decimal degrees as both formats write them: seven decimals, about 1 cm. A whole second of
// arc is 0.000278 degrees, so the rounding (at most 0.00018") never moves a packed second, not
// even after a datum shift there and back. Never "-0.0000000"; a longitude that rounds to 180
// is written as -180, the same meridian, since GPX stops short of 180.
[[nodiscard]] std::string degreesText(double degrees, bool longitude);

// The shortest plain decimal that reads back as the same double: "3776", "3776.2", "-0.5".
[[nodiscard]] std::string shortestDecimal(double value);

// Whether the digit pairs of a packed angle are minutes and seconds below 60 (35.4512 yes,
// 35.7512 no), judged at the four decimals DRR reads.
[[nodiscard]] bool packedPairsValid(double packed);

// Line numbers of byte offsets in a text, counting CR LF, LF and lone CR as one line end each.
// The lines are found once, so the text may change afterwards (pugixml parses in place).
class LineCounter {
  public:
    explicit LineCounter(std::string_view text);
    [[nodiscard]] long lineAt(std::size_t offset) const;

  private:
    std::vector<std::size_t> starts_;  // where lines 2, 3, ... begin
};

}  // namespace ridgemap::data::detail
