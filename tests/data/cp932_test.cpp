#include "data/cp932.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>

#include <string>

namespace ridgemap::data {
namespace {

struct Coded {
    std::string text;   // UTF-8
    std::string bytes;  // CP932
};

void PrintTo(const Coded& c, std::ostream* os) {
    *os << c.text;
}

class Cp932Pairs : public ::testing::TestWithParam<Coded> {};

TEST_P(Cp932Pairs, EncodeAndDecodeAreInverse) {
    EXPECT_EQ(encodeCp932(GetParam().text), GetParam().bytes);
    EXPECT_EQ(decodeCp932(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    HandChecked, Cp932Pairs,
    ::testing::Values(Coded{"", ""}, Coded{"Fuji @;[-1", "Fuji @;[-1"},
                      Coded{"剣ヶ峰", "\x8C\x95\x83\x96\x95\xF4"},
                      Coded{"ｶﾀｶﾅ", "\xB6\xC0\xB6\xC5"},            // half-width: one byte each
                      Coded{"表ソ能", "\x95\x5C\x83\x5C\x94\x5C"},  // second byte is a backslash
                      Coded{"～", "\x81\x60"},                      // Windows' reading of 81 60
                      Coded{"①", "\x87\x40"},                       // NEC extension
                      Coded{"髙", "\xFB\xFC"},                      // IBM extension
                      Coded{"北　岳", "\x96\x6B\x81\x40\x8A\x78"},  // full-width blank
                      Coded{std::string("a\0b", 3), std::string("a\0b", 3)}));

// Each of these would be written as something that reads back as another text, or as nothing.
TEST(Cp932Encode, RefusesWhatTheCodePageCannotHold) {
    for (const std::string text : {
             "〜",                 // U+301C: written as 81 60 it would read back as U+FF5E
             "−",                  // U+2212
             "¥",                  // U+00A5: 5C reads back as a backslash
             "‖",                  // U+2016
             "😀",                  // outside the code page altogether
             "a\xF3\xA0\x80\x81",  // U+E0001, which the converter drops without a word
             "\xFF",               // not UTF-8
             "\xE5\x89",           // a UTF-8 sequence cut short
             "\xC0\xAF",           // an overlong form of '/'
         }) {
        EXPECT_EQ(encodeCp932(text), std::nullopt) << text;
    }
}

// Anything read from a file can be written again, including characters the code page holds
// twice (NEC-selected IBM extensions), which come back under one of their codes.
TEST(Cp932Encode, EveryDecodedCharacterIsWritable) {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string text = decodeCp932(bytes);
            if (text.find("\xEF\xBF\xBD") != std::string::npos) continue;
            ++characters;
            const auto again = encodeCp932(text);
            ASSERT_TRUE(again.has_value()) << std::hex << lead << ' ' << trail;
            EXPECT_EQ(decodeCp932(*again), text);
        }
    }
    EXPECT_GT(characters, 7000);  // JIS X 0208, the extensions and the user-defined area
}

struct Damaged {
    const char* label;
    std::string bytes;
    std::string text;
};

void PrintTo(const Damaged& c, std::ostream* os) {
    *os << c.label;
}

class Cp932Damaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(Cp932Damaged, DecodesWithReplacements) {
    EXPECT_EQ(decodeCp932(GetParam().bytes), GetParam().text);
}

// One U+FFFD per broken character; an ASCII byte after a lead byte is kept, so a blank, "-1"
// or line end next to damage is still seen.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp932Damaged,
    ::testing::Values(Damaged{"unassigned_single",
                              "a\x80\xA0\xFD\xFE\xFF"
                              "b",
                              "a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDb"},
                      Damaged{"lead_at_end", "ab\x81", "ab\uFFFD"},
                      Damaged{"lead_before_blank", "\x81 35", "\uFFFD 35"},
                      Damaged{"lead_before_line_end", "\x81\r\n", "\uFFFD\r\n"},
                      Damaged{"unassigned_pair", "\x85\x80X", "\uFFFDX"},
                      Damaged{"unassigned_pair_ascii_trail", "\x85\x40X", "\uFFFD@X"},
                      Damaged{"utf8_bom", "\xEF\xBB\xBF;", "\uFFFD\uFF7F;"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace ridgemap::data

namespace ridgemap::data {
namespace {

// glibc's converter asked directly, the way the codec was first written: convert, then read
// back, and what does not come back the same is not in the code page.
std::optional<std::string> byIconv(const std::string& utf8) {
    iconv_t to = iconv_open("CP932", "UTF-8");
    iconv_t from = iconv_open("UTF-8", "CP932");
    auto run = [](iconv_t cd, const std::string& in) -> std::optional<std::string> {
        std::string out(in.size() * 4 + 8, '\0');
        char* ip = const_cast<char*>(in.data());
        std::size_t il = in.size();
        char* op = out.data();
        std::size_t ol = out.size();
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return std::nullopt;
        out.resize(out.size() - ol);
        return out;
    };
    auto out = run(to, utf8);
    if (out && run(from, *out) != utf8) out.reset();
    iconv_close(to);
    iconv_close(from);
    return out;
}

std::string utf8Of(char32_t c) {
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

// Every character the codec writes, and every one it refuses, as the converter itself would.
TEST(EncodeCp932, AgreesWithTheConverterOnEveryCharacter) {
    std::size_t encodable = 0;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string text = utf8Of(c);
        const auto expected = byIconv(text);
        ASSERT_EQ(encodeCp932(text), expected) << "U+" << std::hex << static_cast<unsigned>(c);
        if (expected) ++encodable;
    }
    EXPECT_GT(encodable, 7000u);
    for (const char32_t c : {char32_t{0x1F600}, char32_t{0xE0001}, char32_t{0x10FFFF}}) {
        EXPECT_EQ(encodeCp932(utf8Of(c)), std::nullopt);
    }
    // Text that is not UTF-8 is refused, as the converter refuses it.
    for (const std::string& bad : {std::string("\xC0\xAF"), std::string("\xED\xA0\x80"),
                                  std::string("\xE5\xB1"), std::string("\xFF"),
                                  std::string("\xF4\x90\x80\x80"), std::string("a\x80")}) {
        EXPECT_EQ(encodeCp932(bad), std::nullopt);
        EXPECT_EQ(byIconv(bad), std::nullopt);
    }
    const std::string mixed = "剣ヶ峰 Fuji ｱｲｳ ①髙～";
    EXPECT_EQ(encodeCp932(mixed), byIconv(mixed));
}

}  // namespace
}  // namespace ridgemap::data
