#pragma once
// Texts, numbers and file reading the GPX and CSV units share; internal to this library.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/error.hpp"
#include "data/exchange.hpp"
#include "data/fileio.hpp"
#include "data/record.hpp"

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

// "3番目の地点「剣ヶ峰」": how a writer's message names a point by its number (1-based), or
// "地点「剣ヶ峰」" for number 0.
[[nodiscard]] std::string pointLabel(std::size_t number, std::string_view name);

// A point's texts a writer looks at when it cannot write them, in the order it blames them: the
// plain name, index, attribute and comment, then the seven of the record it carries, each with
// its label.
struct LabelledText {
    const std::string* text;
    std::string_view label;
};
[[nodiscard]] std::vector<LabelledText> labelledTexts(const ExchangePoint& point);

// Why a point cannot be written for where it stands: a latitude or longitude out of range or not
// finite, an elevation not finite. "3番目の地点「岳」の緯度が -90〜90 の範囲にありません".
[[nodiscard]] std::optional<Error> checkPosition(std::size_t number, const ExchangePoint& point);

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

// The bytes of a source a piece at a time: read from the file, or viewed in memory.
class ChunkReader {
  public:
    // Pieces are at most this long, and a reader that asks for more gets more.
    static constexpr std::size_t kPiece = std::size_t{64} << 10;

    [[nodiscard]] static Result<ChunkReader> open(const ExchangeSource& source);
    // The next bytes, at most max of them, valid until the next call; empty at the end.
    [[nodiscard]] Result<std::string_view> next(std::size_t max = kPiece);
    // How many bytes the source held when it was opened (a file may grow while it is read).
    [[nodiscard]] std::uint64_t size() const { return size_; }

  private:
    ChunkReader() = default;
    std::optional<InputFile> file_;
    std::string buffer_;
    std::string_view memory_;
    std::uint64_t size_ = 0;
};

// UTF-8 checked a piece at a time, a sequence cut between two pieces included: where the first
// byte that is not UTF-8 stands (line, and byte within the line, both 1-based), how many bytes
// are not UTF-8, and how many valid multi-byte sequences stand among the rest.
class Utf8Scan {
  public:
    void feed(std::string_view piece);
    // At the end of the bytes: a sequence the end cut short is not UTF-8.
    void finish();

    [[nodiscard]] bool valid() const { return badBytes_ == 0; }
    [[nodiscard]] std::uint64_t badBytes() const { return badBytes_; }
    [[nodiscard]] std::uint64_t sequences() const { return sequences_; }
    [[nodiscard]] long badLine() const { return badLine_; }
    [[nodiscard]] std::uint64_t badColumn() const { return badColumn_; }

  private:
    void scan(std::string_view bytes);
    void markBad(std::string_view bytes, std::size_t at);
    void countLines(std::string_view bytes);

    std::string carry_;  // the start of a sequence the last piece cut off
    long line_ = 1;
    std::uint64_t column_ = 0;  // bytes of the current line before the bytes in hand
    bool lastCr_ = false;
    std::uint64_t badBytes_ = 0, sequences_ = 0;
    long badLine_ = 0;
    std::uint64_t badColumn_ = 0;
};

// How much of a CP932 piece can be decoded on its own: all of it but a lead byte at its end,
// whose partner is in the next piece. The piece must start at a character.
[[nodiscard]] std::size_t wholeCp932Characters(std::string_view piece);

}  // namespace ridgemap::data::detail
