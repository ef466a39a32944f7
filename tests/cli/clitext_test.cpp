// Text for a terminal: widths by East Asian Width, wrapping, and what never reaches a terminal
// raw.
#include "app/clitext.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ridgemap::cli {
namespace {

// Besides plain narrow and wide cases, the table pins neighbours that a coarse range check would
// merge: U+3000 takes two columns but U+303F, in the same block, takes one, and the full-width
// forms are wide while the half-width katakana beside them are narrow.
TEST(CharWidth, WideAndFullWidthTakeTwoColumns) {
    const struct {
        char32_t c;
        int width;
        const char* what;
    } cases[] = {
        {U'a', 1, "ASCII"},
        {U'~', 1, "ASCII"},
        {U'é', 1, "Latin-1"},
        {U'○', 1, "ambiguous: narrow, as wcwidth counts it"},
        {U'×', 1, "ambiguous"},
        {U'…', 1, "ambiguous"},
        {U'あ', 2, "hiragana"},
        {U'ア', 2, "katakana"},
        {U'ー', 2, "prolonged sound mark"},
        {U'漢', 2, "kanji"},
        {U'峰', 2, "kanji"},
        {U'𠮷', 2, "kanji beyond the BMP"},
        {U'、', 2, "ideographic comma"},
        {U'「', 2, "corner bracket"},
        {U'〜', 2, "wave dash"},
        {U'\u3000', 2, "ideographic space"},
        {U'\u303F', 1, "half-width ideographic space"},
        {U'（', 2, "full-width parenthesis"},
        {U'０', 2, "full-width digit"},
        {U'～', 2, "full-width tilde"},
        {U'￥', 2, "full-width yen"},
        {U'ｱ', 1, "half-width katakana"},
        {U'ﾞ', 1, "half-width voiced mark"},
        {U'가', 2, "hangul"},
        {U'😀', 2, "emoji"},
        {U'\u0301', 0, "combining acute"},
        {U'\u3099', 0, "combining voiced mark"},
        {U'\u200B', 0, "zero-width space"},
        {U'\uFE0F', 0, "variation selector"},
    };
    for (const auto& c : cases) {
        // The cast to unsigned makes the stream print a number, which std::hex then shows as a
        // code point; a char32_t itself has no usable stream output.
        EXPECT_EQ(charWidth(c.c), c.width) << c.what << " U+" << std::hex << unsigned(c.c);
    }
}

// This width is what wrapping and the help's columns are measured with, so a wrong count here
// shows up later as misaligned text.
TEST(DisplayWidth, CountsColumnsNotBytes) {
    // Widths add up per character: the fourth row is 2 blanks + 8 for the option + 1 + 9 for the
    // value + 1 + 4 for the last word = 25. Malformed UTF-8 still counts, one column for each
    // byte, so such input cannot make the width come out as zero.
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"--corner", 8},
        {"緯度,経度", 9},
        {"  --corner 緯度,経度 必須", 25},
        {"ｶﾞ", 2},              // half-width katakana and its mark
        {"か\xE3\x82\x99", 2},  // with a combining mark
        {"\xFF\xFE", 2},        // bytes that are no UTF-8 count one each
        {"\xE6\xBC", 2},        // a character cut short
        {"\xC0\xAF", 2},        // an overlong form
        {"\xED\xA0\x80", 3},    // a surrogate
    };
    for (const auto& [text, width] : cases) EXPECT_EQ(displayWidth(text), width) << text;
}

// The line-breaking rules pull against each other here: fill the width, do not split a wide
// character, keep closing marks off a line's start and opening brackets off its end.
TEST(WrapText, BreaksAtTheWidthAndKeepsEveryCharacter) {
    // In "あいうえ。」お" at width 8, the first four characters fill the line, but "。" may not start the
    // next one, so "え" moves down with it and the second line is again 8 wide. At width 15, "x"
    // plus a blank plus the 14 columns of --skip-refused would be 16, so the option gets its own
    // line.
    const struct {
        const char* text;
        std::size_t width;
        std::vector<std::string> lines;
        const char* what;
    } cases[] = {
        {"", 10, {""}, "nothing"},
        {"short", 10, {"short"}, "fits"},
        {"one two three", 7, {"one two", "three"}, "at a blank, which goes"},
        {"あいうえおかきく", 6, {"あいう", "えおか", "きく"}, "between characters of Japanese"},
        {"あいうえ", 5, {"あい", "うえ"}, "a wide character never cut"},
        {"GPX のウェイポイント", 8, {"GPX の", "ウェイポ", "イント"}, "ASCII then Japanese"},
        {"ab CSV（BOM 付き）", 8, {"ab CSV", "（BOM 付", "き）"}, "opening bracket not at the end"},
        {"あいう、えお", 6, {"あい", "う、え", "お"}, "comma not at the start"},
        {"あいうえ。」お",
         8,
         {"あいう", "え。」お"},
         "a closing mark takes the character before it along"},
        {"35.4500,136.3730 です",
         10,
         {"35.4500,13", "6.3730 で", "す"},
         "a word wider than the line"},
        {"x --skip-refused y", 15, {"x", "--skip-refused", "y"}, "an option is never cut"},
        {"first\nsecond", 20, {"first", "second"}, "paragraphs"},
        {"a\n\nb", 5, {"a", "", "b"}, "an empty paragraph"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wrapText(c.text, c.width), c.lines) << c.what;
    }
}

// The help's longest descriptions: no line past the width, and nothing lost or cut on the way.
TEST(WrapText, LongJapaneseTextKeepsItsWidthAndItsCharacters) {
    const std::string text =
        "データファイルを調べます: 読めない行、登録で受け付けられないデータ、「-1」を含むため地形図"
        "に表示されない点を「ファイル:行: 理由」で（書き出しでも同じ点が除かれます）、重複する点を"
        "警告として表示します。GPX のウェイポイント（とルートポイント）または CSV "
        "の各行を追加します";
    // The widths run 10, 17, 24 and so on to exactly 80, so the breaks fall at different places in
    // the text each time.
    for (std::size_t width = 10; width <= 80; width += 7) {
        SCOPED_TRACE(width);
        std::string joined;
        for (const std::string& line : wrapText(text, width)) {
            EXPECT_LE(displayWidth(line), width) << line;
            // These are string prefixes, not single chars, because each mark is three bytes in
            // UTF-8.
            EXPECT_FALSE(line.starts_with("、") || line.starts_with("）") ||
                         line.starts_with("」") || line.starts_with("。"))
                << line;
            EXPECT_FALSE(line.ends_with("（") || line.ends_with("「")) << line;
            joined += line;
        }
        // Only the blanks where a line broke are gone.
        std::string expected;
        // Blanks are removed from both sides because wrapText drops the ones it breaks at and
        // keeps the others. Comparing bytes with ' ' is sound in UTF-8, where no byte of a
        // multibyte character equals a blank.
        for (const char c : text) {
            if (c != ' ') expected += c;
        }
        std::string got;
        for (const char c : joined) {
            if (c != ' ') got += c;
        }
        // Equality catches text that was lost, repeated or reordered, which the width checks above
        // would let pass.
        EXPECT_EQ(got, expected);
    }
}

TEST(SafeText, ControlsAndReorderingMarksAreShownEscaped) {
    // The row with a NUL gives its length, since a plain literal would end at the NUL. Some
    // literals are split in two so that a following letter such as "a" is not read as part of the
    // hex escape.
    const std::pair<std::string, std::string> cases[] = {
        {"剣ヶ峰", "剣ヶ峰"},
        {"A B-1", "A B-1"},
        {"A\x1B[31mB", "A<U+001B>[31mB"},
        {std::string("N\0M", 3), "N<U+0000>M"},
        {"a\tb\r\nc", "a<U+0009>b<U+000D><U+000A>c"},
        {"DEL\x7F", "DEL<U+007F>"},
        {"C1\xC2\x85", "C1<U+0085>"},  // NEL
        {"\xE2\x80\xAE"
         "abc",
         "<U+202E>abc"},  // right-to-left override
        {"\xEF\xBB\xBF"
         "x",
         "<U+FEFF>x"},                   // a byte-order mark
        {"\xFF\x1B", "<0xFF><U+001B>"},  // no UTF-8 at all
        {"\xE5\xB1", "<0xE5><0xB1>"},    // a character cut short
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(safeText(text), shown);
}

TEST(ShownBytes, TextAsTextAnythingElseEscapedAndCutAtItsColumns) {
    // Line ends appear here as \n and \r, unlike in safeText, which writes them as code points.
    const struct {
        std::string head;
        // The limit counts columns before the mark: at 7, "北アル" takes 6 and the next character
        // would reach 8, so the mark follows the third.
        std::size_t columns;
        std::string shown;
        const char* what;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<gpx>", 40, "<?xml version=\"1.0\"?>\\n<gpx>", "a GPX"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", 20, "<?xml version=\"1.0\" …",
         "cut with a mark"},
        {"Notes for Sunday\r\n", 40, "Notes for Sunday\\r\\n", "a text"},
        {"\x89PNG\r\n\x1A\n" + std::string(3, '\0') + "\rIHDR", 40,
         "\\x89PNG\\r\\n\\x1A\\n\\x00\\x00\\x00\\rIHDR", "an image, byte by byte"},
        {std::string("\xFF\xFEM\0e\0", 6), 40, "\\xFF\\xFEM\\x00e\\x00", "UTF-16"},
        {"山名,緯度,経度\r\n", 40, "山名,緯度,経度\\r\\n", "a UTF-8 CSV"},
        {"\x96\x6B\x83\x41\x83\x8B\x83\x76\x83\x58", 40, "北アルプス", "the data files' code page"},
        {"北アルプス", 7, "北アル…", "never half a character"},
        {"\x96\x6B\x83", 40, "北", "a code-page character cut off at the end of what was read"},
        {"\xE5\x8C\x97\xE3\x82", 40, "北", "a UTF-8 character cut off likewise"},
        {"A\x1B[31mB", 40, "A\\x1B[31mB", "ESC never raw"},
        {"a\xE2\x80\xAE"
         "b",
         40, "a<U+202E>b", "nor a reordering mark"},
        {"", 40, "", "an empty file"},
    };
    for (const auto& c : cases) {
        const std::string shown = shownBytes(c.head, c.columns);
        EXPECT_EQ(shown, c.shown) << c.what;
        // The mark is one column wide, hence the + 1: the XML row cut at 20 keeps 20 columns and
        // comes to 21 with it.
        EXPECT_LE(displayWidth(shown), c.columns + 1) << c.what;  // the mark after the columns
        EXPECT_EQ(shown.find('\x1B'), std::string::npos) << c.what;
    }
}

}  // namespace
}  // namespace ridgemap::cli
