#include "core/numtext.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

namespace ridgemap::core {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The parts of one number found at the start of a text.
struct Scan {
    std::size_t length = 0;  // characters taken; 0 when no number starts here
    bool negative = false;
    std::size_t mantissaBegin = 0;  // after the sign
    std::size_t mantissaEnd = 0;    // before the exponent
};

// Reads the longest number at the start of text: [+-] digits [. digits] [e [+-] digits],
// with at least one mantissa digit. An exponent without digits is not taken.
Scan scanNumber(std::string_view text) {
    Scan s;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        s.negative = text[i] == '-';
        ++i;
    }
    s.mantissaBegin = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) return Scan{};
    s.mantissaEnd = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t expDigits = j;
        while (j < text.size() && isDigit(text[j])) ++j;
        if (j > expDigits) i = j;
    }
    s.length = i;
    return s;
}

// Power of ten of the leading digit of a scanned number, saturated; tells an overflow from an
// underflow when the conversion reports a value out of range.
long long decimalMagnitude(std::string_view text, const Scan& s) {
    long long exponent = 0;
    std::size_t i = s.mantissaEnd;
    if (i < s.length) {
        ++i;  // the e
        bool negative = false;
        if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
        for (; i < s.length; ++i) {
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    long long position = 0;  // digits before the point, counted from the first non-zero digit
    bool seenNonZero = false;
    bool afterPoint = false;
    for (std::size_t k = s.mantissaBegin; k < s.mantissaEnd; ++k) {
        const char c = text[k];
        if (c == '.') {
            afterPoint = true;
        } else if (!seenNonZero && c == '0') {
            if (afterPoint) --position;
        } else {
            seenNonZero = true;
            if (!afterPoint) ++position;
        }
    }
    return exponent + position;
}

// A plain decimal of at most 15 digits and no exponent, such as every number of a data file.
// Its digits and the power of ten are both exact doubles, and a division rounds correctly, so
// this is the value from_chars gives, found faster. False for any other number.
bool plainDecimal(std::string_view text, const Scan& s, double& value) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // A longer mantissa has too many digits even with a point in it, and could overflow.
    if (s.mantissaEnd != s.length || s.mantissaEnd - s.mantissaBegin > 16) return false;
    std::int64_t digits = 0;
    std::size_t count = 0;
    std::size_t point = s.mantissaEnd;
    for (std::size_t i = s.mantissaBegin; i < s.mantissaEnd; ++i) {
        if (text[i] == '.') {
            point = i + 1;
        } else {
            digits = digits * 10 + (text[i] - '0');
            ++count;
        }
    }
    if (count > 15) return false;
    value = static_cast<double>(digits) / kPowers[s.mantissaEnd - point];
    if (s.negative) value = -value;
    return true;
}

// The value of a scanned number; nullopt when no double can hold it (a tiny value becomes 0).
std::optional<double> convert(std::string_view text, const Scan& s) {
    double value = 0.0;
    if (plainDecimal(text, s, value)) return value;
    const char* first = text.data() + s.mantissaBegin;
    const char* last = text.data() + s.length;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        if (decimalMagnitude(text, s) > 0) return std::nullopt;
        value = 0.0;
    } else if (ec != std::errc{} || ptr != last) {
        return std::nullopt;
    }
    return s.negative ? -value : value;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isIgnoredByVal(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool isNumeric(std::string_view text) {
    return strictNumber(text).has_value();
}

std::optional<double> strictNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    const Scan s = scanNumber(text);
    if (s.length == 0 || s.length != text.size()) return std::nullopt;
    return convert(text, s);
}

double val(std::string_view text) {
    // A field cut from a record is a plain number and the blank that ends it: it is read where
    // it stands, as the reader does this for every number of a data file.
    std::string_view field = text;
    while (!field.empty() && isIgnoredByVal(field.back())) field.remove_suffix(1);
    const Scan plain = scanNumber(field);
    double value = 0.0;
    if (plain.length != 0 && plain.length == field.size() && plainDecimal(field, plain, value)) {
        return value;
    }
    // Anything else is read with its blanks taken out, on the stack where it fits (a field
    // does). Not in a thread_local buffer: on Windows (mingw) a thread's storage can be freed
    // before such a buffer's destructor runs, which then frees it again.
    std::array<char, 128> small;
    std::string large;
    char* out = small.data();
    if (text.size() > small.size()) {
        large.resize(text.size());
        out = large.data();
    }
    std::size_t kept = 0;
    for (char c : text) {
        if (!isIgnoredByVal(c)) out[kept++] = c;
    }
    const std::string_view packed(out, kept);
    const Scan s = scanNumber(packed);
    if (s.length == 0) return 0.0;
    return convert(packed, s).value_or(0.0);
}

std::string formatNumber(double value, std::string_view pattern) {
    if (!std::isfinite(value)) {
        return std::isnan(value) ? "NaN" : (value < 0 ? "-Infinity" : "Infinity");
    }
    const std::size_t point = pattern.find('.');
    const bool hasPoint = point != std::string_view::npos;
    const std::string_view intPattern = pattern.substr(0, point);
    const std::string_view fracPattern = hasPoint ? pattern.substr(point + 1) : std::string_view{};
    std::size_t minInt = 0;
    for (char c : intPattern) minInt += c == '0' ? 1 : 0;
    std::size_t minFrac = 0;
    for (char c : fracPattern) minFrac += c == '0' ? 1 : 0;
    const std::size_t maxFrac = fracPattern.size();

    // Shortest round-trip digits d1 d2 ... dn and exponent e: |value| = d1.d2...dn x 10^e.
    char buf[64];
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos)) {
        if (c != '.') digits.push_back(c);
    }
    int exponent = 0;
    std::from_chars(sci.data() + ePos + 1 + (sci[ePos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                    exponent);

    // Lay the digits out as integer part and fraction, padded with zeros.
    std::string intDigits;
    std::string fracDigits;
    const long long before = static_cast<long long>(exponent) + 1;  // digits before the point
    if (before <= 0) {
        intDigits = "0";
        fracDigits.assign(static_cast<std::size_t>(-before), '0');
        fracDigits += digits;
    } else if (static_cast<std::size_t>(before) >= digits.size()) {
        intDigits = digits;
        intDigits.append(static_cast<std::size_t>(before) - digits.size(), '0');
    } else {
        intDigits = digits.substr(0, static_cast<std::size_t>(before));
        fracDigits = digits.substr(static_cast<std::size_t>(before));
    }
    if (fracDigits.size() <= maxFrac) {
        fracDigits.append(maxFrac - fracDigits.size(), '0');
    } else {
        const bool roundUp = fracDigits[maxFrac] >= '5';
        fracDigits.resize(maxFrac);
        if (roundUp) {
            std::string all = intDigits + fracDigits;
            std::size_t i = all.size();
            while (i > 0 && all[i - 1] == '9') all[--i] = '0';
            if (i == 0) {
                all.insert(all.begin(), '1');
            } else {
                ++all[i - 1];
            }
            intDigits = all.substr(0, all.size() - maxFrac);
            fracDigits = all.substr(all.size() - maxFrac);
        }
    }

    const std::size_t firstNonZero = intDigits.find_first_not_of('0');
    intDigits = firstNonZero == std::string::npos ? "" : intDigits.substr(firstNonZero);
    if (intDigits.size() < minInt) intDigits.insert(0, minInt - intDigits.size(), '0');
    while (fracDigits.size() > minFrac && fracDigits.back() == '0') fracDigits.pop_back();

    const bool zero = intDigits.find_first_not_of('0') == std::string::npos &&
                      fracDigits.find_first_not_of('0') == std::string::npos;
    std::string out;
    if (value < 0 && !zero) out.push_back('-');
    out += intDigits;
    if (hasPoint) {
        out.push_back('.');
        out += fracDigits;
    }
    return out;
}

std::string formatText(std::string_view text, std::string_view pattern) {
    const auto number = strictNumber(text);
    return number ? formatNumber(*number, pattern) : std::string(text);
}

std::string plainNumber(double value) {
    if (value == 0.0) return "0";  // no "-0"
    char buf[64];
    // Whole numbers of up to five digits, as most elevations are, print their digits whichever
    // form is the shortest; the integer conversion is much the quicker one.
    if (std::fabs(value) < 1e5 && value == std::trunc(value)) {
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<int>(value));
        return std::string(buf, static_cast<std::size_t>(res.ptr - buf));
    }
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, static_cast<std::size_t>(res.ptr - buf));
}

}  // namespace ridgemap::core
