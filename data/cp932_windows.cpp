// The CP932 converter on Windows: the system's code page 932. Writing asks for no best-fit
// substitutes and takes a default character as a refusal; reading takes nothing the system would
// have to replace.
#include <windows.h>

#include <array>
#include <vector>

#include "data/cp932_system.hpp"

namespace ridgemap::data::detail {
namespace {

constexpr UINT kCodePage = 932;

bool isLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The UTF-16 code unit each sequence of one or two bytes reads as, 0 where it reads as none.
// The system converts a text whole or refuses all of it, and a damaged file must still read up
// to its damage, so each sequence is asked of it once and kept.
class DecodeTable {
  public:
    DecodeTable() : pairs_(0x10000, 0) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte[] = {static_cast<char>(b)};
            if (!isLead(static_cast<unsigned char>(b)) && !unassigned(b)) {
                singles_[static_cast<std::size_t>(b)] = ask(std::string_view(byte, 1));
            }
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!isLead(static_cast<unsigned char>(lead))) continue;
            for (int trail = 0; trail <= 0xFF; ++trail) {
                const char bytes[] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs_[static_cast<std::size_t>(lead << 8 | trail)] =
                    ask(std::string_view(bytes, 2));
            }
        }
    }
    [[nodiscard]] char16_t single(unsigned char b) const { return singles_[b]; }
    [[nodiscard]] char16_t pair(unsigned char lead, unsigned char trail) const {
        return pairs_[static_cast<std::size_t>(lead << 8 | trail)];
    }

  private:
    // The single bytes the code page leaves without a character (Microsoft's own table of it
    // too), which Windows nevertheless reads as U+0080 and private-use characters: a file that
    // holds them is damaged there as it is on Linux, and such characters are never written.
    static bool unassigned(int b) { return b == 0x80 || b == 0xA0 || b >= 0xFD; }

    static char16_t ask(std::string_view bytes) {
        wchar_t w[2] = {};
        const int n = ::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(bytes.size()), w, 2);
        // A byte beyond ASCII that read as ASCII would hide a blank or a digit from the record
        // layout; half of a surrogate pair is no character.
        const char16_t c = n == 1 ? static_cast<char16_t>(w[0]) : char16_t{0};
        return c >= 0x80 && (c < 0xD800 || c > 0xDFFF) ? c : char16_t{0};
    }

    std::array<char16_t, 256> singles_{};
    std::vector<char16_t> pairs_;
};

const DecodeTable& decodeTable() {
    static const DecodeTable table;
    return table;
}

void appendUtf8(char16_t c, std::string& out, std::size_t& used) {
    if (c < 0x800) {
        out[used++] = static_cast<char>(0xC0 | (c >> 6));
    } else {
        out[used++] = static_cast<char>(0xE0 | (c >> 12));
        out[used++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out[used++] = static_cast<char>(0x80 | (c & 0x3F));
}

}  // namespace

bool cp932ConverterAvailable() {
    return ::IsValidCodePage(kCodePage) != 0;
}

std::optional<std::string> converterEncode(std::string_view utf8) {
    if (utf8.empty()) return std::string();
    const int length = static_cast<int>(utf8.size());
    const int units =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (units <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), units);
    std::string out(static_cast<std::size_t>(units) * 2, '\0');
    BOOL defaulted = FALSE;
    const int written =
        ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), units, out.data(),
                              static_cast<int>(out.size()), nullptr, &defaulted);
    if (written <= 0 || defaulted) return std::nullopt;
    out.resize(static_cast<std::size_t>(written));
    return out;
}

bool converterDecode(std::string_view& in, std::string& out, std::size_t& used) {
    const DecodeTable& table = decodeTable();
    std::size_t at = 0;
    bool whole = true;
    while (at < in.size()) {
        if (out.size() - used < 3) out.resize(out.size() * 2 + 16);
        const auto b = static_cast<unsigned char>(in[at]);
        if (b < 0x80) {
            out[used++] = static_cast<char>(b);
            ++at;
            continue;
        }
        char16_t c = 0;
        std::size_t length = 1;
        if (isLead(b)) {
            length = 2;
            if (at + 1 < in.size()) c = table.pair(b, static_cast<unsigned char>(in[at + 1]));
        } else {
            c = table.single(b);
        }
        if (c == 0) {
            whole = false;
            break;
        }
        appendUtf8(c, out, used);
        at += length;
    }
    in.remove_prefix(at);
    return whole;
}

}  // namespace ridgemap::data::detail
