// The codec against glibc's converter asked directly, on Linux, where that converter is: every
// character, and the table tests/data/files/cp932.txt that the codec is held to on every system.
#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <optional>
#include <string>

#include "cp932_table.hpp"
#include "data/cp932.hpp"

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

using testing::utf8Of;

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
    for (const std::string& bad :
         {std::string("\xC0\xAF"), std::string("\xED\xA0\x80"), std::string("\xE5\xB1"),
          std::string("\xFF"), std::string("\xF4\x90\x80\x80"), std::string("a\x80")}) {
        EXPECT_EQ(encodeCp932(bad), std::nullopt);
        EXPECT_EQ(byIconv(bad), std::nullopt);
    }
    const std::string mixed = "剣ヶ峰 Fuji ｱｲｳ ①髙～";
    EXPECT_EQ(encodeCp932(mixed), byIconv(mixed));
}

}  // namespace
}  // namespace ridgemap::data

namespace ridgemap::data {
namespace {

// The table as glibc gives it now. On a difference the table glibc gives is written beside the
// test (cp932.txt.new in the working folder) to replace tests/data/files/cp932.txt with, once the
// difference is understood: the codec would then write other bytes than before.
TEST(Cp932Table, IsWhatGlibcReadsAndWrites) {
    std::string made = testing::kCp932TableHeader;
    char line[32];
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        const bool pair = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
        for (int trail = 0; trail <= (pair ? 0xFF : 0); ++trail) {
            std::string bytes(1, static_cast<char>(lead));
            if (pair) bytes += static_cast<char>(trail);
            // Read as exactly one character by glibc's converter.
            iconv_t from = iconv_open("UTF-8", "CP932");
            std::string text(16, '\0');
            char* ip = bytes.data();
            std::size_t il = bytes.size();
            char* op = text.data();
            std::size_t ol = text.size();
            const bool read = iconv(from, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1);
            iconv_close(from);
            text.resize(text.size() - ol);
            if (!read || il != 0) continue;
            const char32_t c = testing::onlyCharacter(text);
            if (c == 0) continue;
            const bool written = byIconv(text) == bytes;
            std::snprintf(line, sizeof line, "%s %04X%s\n", testing::hex(bytes).c_str(),
                          static_cast<unsigned>(c), written ? " *" : "");
            made += line;
        }
    }
    const std::string kept = testing::cp932TableText();
    if (made != kept) std::ofstream("cp932.txt.new", std::ios::binary) << made;
    EXPECT_TRUE(made == kept) << "glibc's CP932 differs from tests/data/files/cp932.txt; its "
                                 "table is in cp932.txt.new in the test's working folder";
}

}  // namespace
}  // namespace ridgemap::data
