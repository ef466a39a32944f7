#include "data/exchangetext.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ridgemap::data::detail {
namespace {

constexpr std::string_view kFullWidthBlank = "\xE3\x80\x80";  // U+3000

bool isAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<std::size_t> firstInvalidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t at = 0;
    while (at < n) {
        // Much of a file is ASCII: skip it eight bytes at a time.
        while (at + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + at, 8);
            if ((word & 0x8080808080808080ULL) != 0) break;
            at += 8;
        }
        if (at >= n) break;
        const unsigned char b = p[at];
        if (b < 0x80) {
            ++at;
            continue;
        }
        // The second byte's range carries the limits on overlong forms, surrogates and the top.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0) low = 0xA0;
            if (b == 0xED) high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0) low = 0x90;
            if (b == 0xF4) high = 0x8F;
        } else {
            return at;
        }
        if (at + length > n || p[at + 1] < low || p[at + 1] > high) return at;
        for (std::size_t k = 2; k < length; ++k) {
            if ((p[at + k] & 0xC0u) != 0x80u) return at;
        }
        at += length;
    }
    return std::nullopt;
}

std::optional<char32_t> firstNonXmlChar(std::string_view utf8) {
    // Byte by byte, without decoding: in UTF-8 the C0 controls are single bytes, and U+FFFE and
    // U+FFFF are EF BF BE and EF BF BF.
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return b;
        if (b == 0xEF && i + 2 < n && p[i + 1] == 0xBF && (p[i + 2] == 0xBE || p[i + 2] == 0xBF)) {
            return p[i + 2] == 0xBE ? 0xFFFE : 0xFFFF;
        }
    }
    return std::nullopt;
}

std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) return "「" + std::string(text) + "」";
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
    return "「" + std::string(text.substr(0, cut)) + "…」";
}

std::string pointLabel(std::size_t number, std::string_view name) {
    std::string label = number == 0 ? "地点" : std::to_string(number) + "番目の地点";
    if (!name.empty() && !firstInvalidUtf8(name)) label += quoted(name);
    return label;
}

namespace {

// A record's field as the writers' messages name it: the point's name is its 名前 there, as map
// programs call it; the others go by their labels.
std::string_view exchangeLabel(RecordField field) {
    return field == RecordField::Name ? "名前" : fieldInfo(field).label;
}

}  // namespace

std::vector<LabelledText> labelledTexts(const ExchangePoint& p) {
    std::vector<LabelledText> out{{&p.name, exchangeLabel(RecordField::Name)},
                                  {&p.index, exchangeLabel(RecordField::Index)},
                                  {&p.attribute, exchangeLabel(RecordField::Attribute)},
                                  {&p.comment, exchangeLabel(RecordField::Comment)}};
    if (p.exact) {
        for (const FieldInfo& f : kRecordFields) {
            out.push_back({&((*p.exact).*f.member), exchangeLabel(f.field)});
        }
    }
    return out;
}

std::optional<Error> checkPosition(std::size_t number, const ExchangePoint& p) {
    auto bad = [&](const char* what) {
        return Error{ErrorKind::BadFormat, 0, 0, pointLabel(number, p.name) + "の" + what};
    };
    if (!std::isfinite(p.latitude) || std::fabs(p.latitude) > 90.0) {
        return bad("緯度が -90〜90 の範囲にありません");
    }
    if (!std::isfinite(p.longitude) || std::fabs(p.longitude) > 180.0) {
        return bad("経度が -180〜180 の範囲にありません");
    }
    if (p.elevation && !std::isfinite(*p.elevation)) return bad("標高が数値ではありません");
    return std::nullopt;
}

std::string codePointName(char32_t c) {
    std::array<char, 16> out{};
    std::snprintf(out.data(), out.size(), "U+%04X", static_cast<unsigned>(c));
    return out.data();
}

std::string normalizeLineBreaks(std::string_view text) {
    if (text.find('\r') == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            out.push_back(text[i]);
            continue;
        }
        out.push_back('\n');
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
    return out;
}

std::string_view trimBlanks(std::string_view text) {
    while (true) {
        if (!text.empty() && isAsciiBlank(text.front())) {
            text.remove_prefix(1);
        } else if (text.starts_with(kFullWidthBlank)) {
            text.remove_prefix(kFullWidthBlank.size());
        } else {
            break;
        }
    }
    while (true) {
        if (!text.empty() && isAsciiBlank(text.back())) {
            text.remove_suffix(1);
        } else if (text.ends_with(kFullWidthBlank)) {
            text.remove_suffix(kFullWidthBlank.size());
        } else {
            break;
        }
    }
    return text;
}

std::string degreesText(double degrees, bool longitude) {
    std::string text;
    const double scaled = degrees * 1e7;
    const double fraction = std::fabs(scaled - std::trunc(scaled));
    // Away from a half, rounding the product gives the digits to_chars would, only faster (an
    // export formats two per point); the product's own error is far below 1e-6 up to 180.
    if (std::fabs(degrees) <= 360.0 && std::fabs(fraction - 0.5) > 1e-6) {
        const auto units = static_cast<long long>(std::llround(std::fabs(scaled)));
        std::array<char, 24> digits{};
        const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), units);
        const std::string_view all(digits.data(), static_cast<std::size_t>(r.ptr - digits.data()));
        if (degrees < 0 && units != 0) text.push_back('-');
        if (all.size() > 7) {
            text.append(all.substr(0, all.size() - 7))
                .append(1, '.')
                .append(all.substr(all.size() - 7));
        } else {
            text.append("0.").append(7 - all.size(), '0').append(all);
        }
    } else {
        std::array<char, 400> out{};
        const auto r = std::to_chars(out.data(), out.data() + out.size(), degrees,
                                     std::chars_format::fixed, 7);
        text.assign(out.data(), r.ptr);
        if (text.find_first_of("123456789") == std::string::npos && text.front() == '-') {
            text.erase(0, 1);
        }
    }
    if (longitude && text == "180.0000000") text = "-180.0000000";
    return text;
}

std::string shortestDecimal(double value) {
    // Fixed notation of the largest double takes 309 digits, of the smallest 1074 decimals.
    std::array<char, 1100> out{};
    const auto r =
        std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed);
    return std::string(out.data(), r.ptr);
}

Result<ChunkReader> ChunkReader::open(const ExchangeSource& source) {
    ChunkReader r;
    if (!source.isFile()) {
        r.memory_ = source.bytes();
        r.size_ = r.memory_.size();
        return r;
    }
    auto file = InputFile::open(source.path());
    if (!file) return file.error();
    r.size_ = file->size();
    r.file_.emplace(std::move(file).value());
    return r;
}

Result<std::string_view> ChunkReader::next(std::size_t max) {
    if (!file_) {
        const std::string_view piece = memory_.substr(0, max);
        memory_.remove_prefix(piece.size());
        return piece;
    }
    if (buffer_.size() < max) buffer_.resize(max);
    const auto n = file_->read(buffer_.data(), max);
    if (!n) return n.error();
    return std::string_view(buffer_.data(), *n);
}

namespace {

// The length a UTF-8 sequence with this first byte has; 1 for ASCII and for bytes that start
// none, which the check then finds wanting.
std::size_t sequenceLength(unsigned char lead) {
    return lead >= 0xC2 && lead <= 0xDF   ? 2
           : lead >= 0xE0 && lead <= 0xEF ? 3
           : lead >= 0xF0 && lead <= 0xF4 ? 4
                                          : 1;
}

// The multi-byte sequences in valid UTF-8: its bytes from C0 up, the first of each.
std::uint64_t leadBytes(std::string_view utf8) {
    std::uint64_t n = 0;
    std::size_t i = 0;
    for (; i + 8 <= utf8.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, utf8.data() + i, 8);
        // Each byte's top bit, where its two top bits are both set.
        n += static_cast<std::uint64_t>(std::popcount(word & (word << 1) & 0x8080808080808080ULL));
    }
    for (; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0u) == 0xC0u) ++n;
    }
    return n;
}

}  // namespace

void Utf8Scan::feed(std::string_view piece) {
    if (!carry_.empty()) {
        const std::size_t length = sequenceLength(static_cast<unsigned char>(carry_[0]));
        const std::size_t take = std::min(length - carry_.size(), piece.size());
        carry_.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (carry_.size() < length) return;
        const std::string whole = std::move(carry_);
        carry_.clear();
        scan(whole);
    }
    // A sequence the piece's end cuts off waits for the rest of it.
    std::size_t keep = 0;
    for (std::size_t k = 1; k <= std::min<std::size_t>(3, piece.size()); ++k) {
        const auto b = static_cast<unsigned char>(piece[piece.size() - k]);
        if ((b & 0xC0u) == 0x80u) continue;
        if (sequenceLength(b) > k) keep = k;
        break;
    }
    scan(piece.substr(0, piece.size() - keep));
    carry_.assign(piece.substr(piece.size() - keep));
}

void Utf8Scan::finish() {
    if (carry_.empty()) return;
    if (badBytes_ == 0) markBad(carry_, 0);
    badBytes_ += carry_.size();
    carry_.clear();
}

void Utf8Scan::scan(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto bad = firstInvalidUtf8(bytes);
        const std::size_t good = bad.value_or(bytes.size());
        sequences_ += leadBytes(bytes.substr(0, good));
        // Lines are counted only as far as the first bad byte, which is all they are for.
        if (!bad) {
            if (badBytes_ == 0) countLines(bytes);
            return;
        }
        if (badBytes_ == 0) markBad(bytes, good);
        ++badBytes_;
        bytes.remove_prefix(good + 1);
    }
}

void Utf8Scan::markBad(std::string_view bytes, std::size_t at) {
    countLines(bytes.substr(0, at));
    badLine_ = line_;
    badColumn_ = column_ + 1;
}

void Utf8Scan::countLines(std::string_view bytes) {
    if (bytes.empty()) return;
    std::size_t lastEnd = std::string_view::npos;
    if (std::memchr(bytes.data(), '\r', bytes.size()) == nullptr) {
        // LF alone, as most files end their lines: memchr finds them.
        const char* begin = bytes.data();
        const char* end = begin + bytes.size();
        for (const char* p = begin; (p = static_cast<const char*>(std::memchr(
                                         p, '\n', static_cast<std::size_t>(end - p)))) != nullptr;
             ++p) {
            if (!(lastCr_ && p == begin)) ++line_;  // else the LF of a CR LF cut in two
            lastEnd = static_cast<std::size_t>(p - begin);
        }
        lastCr_ = false;
    } else {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c == '\n') {
                if (!lastCr_) ++line_;
                lastEnd = i;
            } else if (c == '\r') {
                ++line_;
                lastEnd = i;
            }
            lastCr_ = c == '\r';
        }
    }
    column_ =
        lastEnd == std::string_view::npos ? column_ + bytes.size() : bytes.size() - lastEnd - 1;
}

std::size_t wholeCp932Characters(std::string_view piece) {
    // Walked from the piece's start, which is a character's. A lead byte goes with the byte after
    // it whatever that is: the decoder reads the two as one character, or each alone, and stops
    // after the second either way, so the pieces decode as the whole would.
    std::size_t i = 0;
    while (i < piece.size()) {
        const auto b = static_cast<unsigned char>(piece[i]);
        i += (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    }
    return i > piece.size() ? piece.size() - 1 : piece.size();
}

}  // namespace ridgemap::data::detail
