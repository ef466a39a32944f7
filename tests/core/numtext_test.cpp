// Number texts: the numeric test with the strict conversion, Val, and the display patterns.
#include "core/numtext.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace ridgemap::core {
namespace {

// When numeric is false the conversion must give nothing, so the 0 in those rows is a filler that
// is not compared.
struct NumericCase {
    std::string_view text;
    bool numeric;
    double value;  // what the strict conversion gives when numeric
};

// The numeric test and the strict conversion accept the same texts, and the conversion gives the
// number the text spells.
TEST(NumericText, AcceptsExactlyOneSignedDecimalNumber) {
    // Blanks and tabs around the number are accepted, but not inside it: " 12 " gives 12 while "1
    // 2" and "- 1" are refused. A digit is needed on at least one side of the point, so "12." and
    // ".5" pass and "." does not. The row with 1.7976931348623157e308 is the largest finite
    // double; 1.8e308 is past it and must be refused rather than become infinity.
    const NumericCase cases[] = {
        {"35.4512", true, 35.4512},
        {"0", true, 0},
        {"0012", true, 12},
        {"-3", true, -3},
        {"+0.25", true, 0.25},
        {".5", true, 0.5},
        {"-.5", true, -0.5},
        {"12.", true, 12},
        {"1e3", true, 1000},
        {"2.5E-2", true, 0.025},
        {"1e+2", true, 100},
        {"1.e2", true, 100},
        {" 12 ", true, 12},
        {"\t-7.25\t ", true, -7.25},
        {"1.7976931348623157e308", true, 1.7976931348623157e308},
        {"", false, 0},
        {" ", false, 0},
        {"\t", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"-.", false, 0},
        {"1.2.3", false, 0},
        {"1..2", false, 0},
        {"1,000", false, 0},
        {"1 2", false, 0},
        {"- 1", false, 0},
        {"++1", false, 0},
        {"1-", false, 0},
        {"12a", false, 0},
        {"abc", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"e5", false, 0},
        {".e1", false, 0},
        {"1e1.5", false, 0},
        {"1d2", false, 0},
        {"0x1A", false, 0},
        {"&H1A", false, 0},
        {"$5", false, 0},
        {"inf", false, 0},
        {"NaN", false, 0},
        {"\xef\xbc\x91\xef\xbc\x92", false, 0},  // full-width 12
        {"1e999", false, 0},                     // too large for a double
        {"-1e999", false, 0},
        {"1.8e308", false, 0},
    };
    for (const auto& c : cases) {
        // The rows share the same assertions, so the trace is what tells which text failed.
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        EXPECT_EQ(isNumeric(c.text), c.numeric);
        const auto number = strictNumber(c.text);
        // A mismatch here ends the whole test, and the rows after it are not run.
        ASSERT_EQ(number.has_value(), c.numeric);
        if (number) {
            // Compared exactly: the literal in the row is the nearest double, so the conversion
            // must round to that same double.
            EXPECT_EQ(*number, c.value);
        }
    }
}

// There is no flag for failure here, because a text without a leading number gives 0, the same as
// a text that spells zero.
struct ValCase {
    std::string_view text;
    double value;
};

TEST(Val, ReadsTheLongestLeadingNumberIgnoringBlanks) {
    // Blanks are dropped even inside the number, so " 1 2 3" is 123 and "1 e 3" is 1000, where the
    // strict conversion refuses both. Reading stops at the first character that cannot continue
    // the number: "1.2.3" gives 1.2 and "12e3e4" gives 12000. An exponent without digits is left
    // out, so "1e+" gives 1. A number too large for a double gives 0, not infinity.
    const ValCase cases[] = {
        {"35.4512", 35.4512},
        {"35.4512 ", 35.4512},
        {"35.45\r\n", 35.45},
        {" 1 2 3", 123},
        {"3 .5", 3.5},
        {"- 5", -5},
        {"1 e 3", 1000},
        {"\t7", 7},
        {"12.", 12},
        {"-.5", -0.5},
        {".5e1", 5},
        {"12abc", 12},
        {"1.2.3", 1.2},
        {"1,000", 1},
        {"1e", 1},
        {"1e+", 1},
        {"1e3x", 1000},
        {"12e3e4", 12000},
        {"0x1A", 0},
        {"--5", 0},
        {"abc", 0},
        {"inf", 0},
        {"", 0},
        {"  ", 0},
        {".", 0},
        {"+", 0},
        {"1e999", 0},
        // Sixteen digits are more than a double holds exactly: rounded once, to the nearest.
        {"993.9331237637937", 993.9331237637937},
        {".9424643949725899", 0.9424643949725899},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
        // Exact equality matters for the sixteen-digit rows: a comparison with a tolerance would
        // let a result that was rounded twice, and is off in the last bit, pass.
        EXPECT_EQ(val(c.text), c.value);
    }
}

// The shown text is compared character by character, including leading zeros and a trailing point.
struct FormatCase {
    double value;
    std::string_view pattern;
    std::string_view shown;
};

// Rounding is half away from zero on the shortest decimal form of the double, so 450.55,
// 2.675, 0.15 and 99.99995, whose binary forms lie just below the half, still round up.
TEST(DisplayPattern, FormatsEveryPatternInUse) {
    // A 0 in the pattern always yields a digit, while a # yields one only where it is needed: 5.5
    // is "05.5000" under 00.0000, and 0.25 is ".2500" under ##.0000. The point stays even with no
    // digit after it: 369.96 rounds to 370.0, the # drops the zero, and "370." remains. Whole
    // digits beyond the pattern are kept, as in 1234.5 under 000.0000, and a minus sign stands
    // before the padding.
    const FormatCase cases[] = {
        {5.5, "00.0000", "05.5000"},
        {35.4512, "00.0000", "35.4512"},
        {35.45125, "00.0000", "35.4513"},
        {35.45124, "00.0000", "35.4512"},
        {9.99995, "00.0000", "10.0000"},
        {0, "00.0000", "00.0000"},
        {1e-7, "00.0000", "00.0000"},
        {123.45, "00.0000", "123.4500"},
        {-5.5, "00.0000", "-05.5000"},

        {136.38, "000.0000", "136.3800"},
        {35, "000.0000", "035.0000"},
        {136.37305, "000.0000", "136.3731"},
        {0.00005, "000.0000", "000.0001"},
        {0.000015, "000.0000", "000.0000"},
        {1234.5, "000.0000", "1234.5000"},

        {35.4512, "000.00000", "035.45120"},
        {35.45595, "000.00000", "035.45595"},
        {35.455955, "000.00000", "035.45596"},
        {35.459995, "000.00000", "035.46000"},

        {35.5, "##.0000", "35.5000"},
        {5.5, "##.0000", "5.5000"},
        {0.25, "##.0000", ".2500"},
        {99.99995, "##.0000", "100.0000"},

        {370.2, "###.#", "370.2"},
        {450.55, "###.#", "450.6"},
        {0.5, "###.#", ".5"},
        {370, "###.#", "370."},
        {369.96, "###.#", "370."},
        {450.04, "###.#", "450."},
        {0.15, "###.#", ".2"},
        {1.45, "###.#", "1.5"},
        {1234.56, "###.#", "1234.6"},

        {7, "00", "07"},
        {0, "00", "00"},
        {7.4, "00", "07"},
        {0.5, "00", "01"},
        {59.5, "00", "60"},
        {123, "00", "123"},

        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {-2.675, "0.00", "-2.68"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with \"" << c.pattern << "\"");
        EXPECT_EQ(formatNumber(c.value, c.pattern), c.shown);
    }
}

// Here the value arrives as text, so a row can also hold something that is no number.
struct TextCase {
    std::string_view text;
    std::string_view pattern;
    std::string_view shown;
};

// The strict reading decides what gets formatted. " 35 x" comes back unchanged with its leading
// blank, although val would read 35 from it, and "1,000" is not cut to 1. A text that does pass
// loses its outer blanks: " 5.5 " becomes "05.5000".
TEST(DisplayPattern, FormatsNumericTextsAndLeavesOthersAlone) {
    const TextCase cases[] = {
        {"35.45", "00.0000", "35.4500"}, {" 5.5 ", "00.0000", "05.5000"},
        {"1e2", "000.0000", "100.0000"}, {"370", "###.#", "370."},
        {"450.55", "###.#", "450.6"},    {"", "###.#", ""},
        {"abc", "00.0000", "abc"},       {"12.3.4", "00.0000", "12.3.4"},
        {"1,000", "###.#", "1,000"},     {" 35 x", "00.0000", " 35 x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\" with \"" << c.pattern << "\"");
        EXPECT_EQ(formatText(c.text, c.pattern), c.shown);
    }
}

// The sum 0.1 + 0.2 is not the double nearest 0.3, so it needs seventeen digits to read back as
// itself. Negative zero is written without its sign.
TEST(PlainNumber, WritesTheShortestDecimalThatReadsBack) {
    const struct {
        double value;
        std::string_view text;
    } cases[] = {
        {1234, "1234"},
        {1234.5, "1234.5"},
        {0, "0"},
        {-0.0, "0"},
        {-3, "-3"},
        {35.4512, "35.4512"},
        {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value);
        EXPECT_EQ(plainNumber(c.value), c.text);
    }
}

}  // namespace
}  // namespace ridgemap::core
