// The CP932 codec on arbitrary bytes: decoding never fails and gives valid UTF-8 that keeps the
// bytes the readers split on; all of it but the replacements writes back and reads the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/cp932.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace ridgemap;

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Well-formed UTF-8: shortest forms only, no surrogates, nothing past U+10FFFF.
bool validUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        std::size_t len = 0;
        char32_t c = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            c = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            c = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            c = b & 0x07u;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (std::size_t k = 1; k < len; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0u) != 0x80u) return false;
            c = (c << 6) | (t & 0x3Fu);
        }
        if ((len == 3 && c < 0x800) || (len == 4 && c < 0x10000) || c > 0x10FFFF ||
            (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

// Bytes below 0x40 are never half of a double-byte character: line ends, blanks, digits, "-",
// ";". They must come out as they went in, in order, or the readers would split wrongly.
std::string lowBytes(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (static_cast<unsigned char>(c) < 0x40) out.push_back(c);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);

    const std::string decoded = data::decodeCp932(bytes);
    FUZZ_REQUIRE(validUtf8(decoded));
    FUZZ_REQUIRE(lowBytes(decoded) == lowBytes(bytes));
    FUZZ_REQUIRE(decoded.size() <= 3 * bytes.size());

    // Everything read can be written again, bar the replacement characters, and writes as bytes
    // that read back as the same text. Without the replacements the pieces between them join;
    // that changes nothing for a code page without shift states.
    std::string readable;
    for (std::string_view rest = decoded; !rest.empty();) {
        const std::size_t cut = rest.find(kReplacement);
        readable.append(rest.substr(0, cut));
        rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + kReplacement.size());
    }
    const auto written = data::encodeCp932(readable);
    FUZZ_REQUIRE(written.has_value());
    FUZZ_REQUIRE(data::decodeCp932(*written) == readable);
    FUZZ_REQUIRE(written->size() <= bytes.size());

    // The same bytes taken as UTF-8 text to be written.
    if (const auto asBytes = data::encodeCp932(bytes)) {
        FUZZ_REQUIRE(validUtf8(bytes));
        FUZZ_REQUIRE(data::decodeCp932(*asBytes) == bytes);
        FUZZ_REQUIRE(asBytes->size() <= bytes.size());
    }
    return 0;
}
