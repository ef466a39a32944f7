// The number-text rules and the packed-angle conversions on arbitrary text, checked against the
// C library's own number reader and against each other.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "fuzz_check.hpp"

namespace {

using namespace ridgemap;

constexpr std::string_view kNumberChars = "0123456789+-.eE";
constexpr std::string_view kPatterns[] = {core::kLatitudePattern,    core::kLongitudePattern,
                                          core::kFiveDecimalPattern, core::kNorthLabelPattern,
                                          core::kSidePattern,        core::kTwoDigitPattern};

bool sameDouble(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// strtod with nothing it reads beyond the number grammar: no hexadecimal, "inf" or "nan" can
// form from these characters. Returns the value and how many characters it took.
std::pair<double, std::size_t> cRead(std::string_view chars) {
    const std::string s(chars);
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    return {v, static_cast<std::size_t>(end - s.c_str())};
}

// The numeric test and strict conversion: a text, less leading and trailing blanks, made only of
// number characters is numeric exactly when strtod takes all of it to a finite value, and then
// the values agree. Any other character makes it not numeric.
void checkStrict(std::string_view text, const std::optional<double>& strict) {
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (t.empty() || t.find_first_not_of(kNumberChars) != std::string_view::npos) {
        FUZZ_REQUIRE(!strict);
        return;
    }
    const auto [v, taken] = cRead(t);
    const bool numeric = taken == t.size() && std::isfinite(v);
    FUZZ_REQUIRE(strict.has_value() == numeric);
    if (numeric) FUZZ_REQUIRE(sameDouble(*strict, v));
}

// Val: blanks out, then the longest leading number; none, or one no double holds, gives 0.
void checkVal(std::string_view text, double value) {
    std::string packed;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') packed.push_back(c);
    }
    packed.resize(std::min(packed.size(), packed.find_first_not_of(kNumberChars)));
    const auto [v, taken] = cRead(packed);
    FUZZ_REQUIRE(sameDouble(value, taken == 0 || !std::isfinite(v) ? 0.0 : v));
}

struct Shape {
    std::size_t minInt = 0, minFrac = 0, maxFrac = 0;
    bool point = false;
};

Shape shapeOf(std::string_view pattern) {
    Shape s;
    const std::size_t dot = pattern.find('.');
    s.point = dot != std::string_view::npos;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '0') continue;
        ++(s.point && i > dot ? s.minFrac : s.minInt);
    }
    s.maxFrac = s.point ? pattern.size() - dot - 1 : 0;
    return s;
}

// A formatted finite value: [-] digits [. digits], with the pattern's "0" digits always there and
// a "#" digit only where it says something (no leading or trailing zero of its own), within half
// a unit of the last decimal of the value.
void checkFormatted(double v, std::string_view pattern, std::string_view out) {
    const Shape shape = shapeOf(pattern);
    std::string_view body = out;
    const bool minus = !body.empty() && body.front() == '-';
    if (minus) body.remove_prefix(1);
    std::size_t intLen = 0;
    while (intLen < body.size() && isDigit(body[intLen])) ++intLen;
    FUZZ_REQUIRE(intLen >= shape.minInt);
    FUZZ_REQUIRE(intLen == shape.minInt || body.front() != '0');
    std::string_view frac = body.substr(intLen);
    if (shape.point) {
        FUZZ_REQUIRE(!frac.empty() && frac.front() == '.');
        frac.remove_prefix(1);
        FUZZ_REQUIRE(frac.size() >= shape.minFrac && frac.size() <= shape.maxFrac);
        for (char c : frac) FUZZ_REQUIRE(isDigit(c));
        FUZZ_REQUIRE(frac.size() == shape.minFrac || frac.back() != '0');
    } else {
        FUZZ_REQUIRE(frac.empty());
    }

    const double half = 0.5 * std::pow(10.0, -static_cast<double>(shape.maxFrac));
    const auto shown = core::strictNumber(out);
    if (!shown) {  // "." alone: nothing to show, not even a zero
        FUZZ_REQUIRE(intLen == 0 && frac.empty() && !minus);
        FUZZ_REQUIRE(std::fabs(v) <= half * (1 + 1e-12));
        return;
    }
    FUZZ_REQUIRE(!minus || v < 0);
    const double slack = 4 * (std::nextafter(std::fabs(v), INFINITY) - std::fabs(v));
    FUZZ_REQUIRE(std::fabs(*shown - v) <= half * (1 + 1e-12) + slack);
}

void checkPatterns(double v) {
    for (const std::string_view pattern : kPatterns) {
        const std::string out = core::formatNumber(v, pattern);
        if (std::isfinite(v)) checkFormatted(v, pattern, out);
    }
}

// The packed-angle conversions on one value. DMS1 and DRR undo each other to the nearest second
// on the range the conversions are made for.
void checkAngles(double X) {
    const double seconds = core::DRR(X);
    const double degrees = core::DR(X);
    const std::string packed = core::DMS1(X);
    if (!std::isfinite(X) || std::fabs(X) >= 1e15) return;
    FUZZ_REQUIRE(seconds == std::floor(seconds));
    FUZZ_REQUIRE(sameDouble(core::DRR(-X), -seconds) || X == 0);
    FUZZ_REQUIRE(sameDouble(core::DR(-X), -degrees) || X == 0);
    if (X < 0 || X >= 1000) return;

    const auto p = core::strictNumber(packed);
    FUZZ_REQUIRE(p.has_value());
    const std::size_t dot = packed.find('.');
    FUZZ_REQUIRE(dot != std::string::npos && dot >= 1 && packed.size() == dot + 5);
    FUZZ_REQUIRE(packed[dot + 1] <= '5' && packed[dot + 3] <= '5');  // minutes, seconds < 60
    FUZZ_REQUIRE(std::fabs(core::DRR(*p) - 3600 * X) <= 0.5 + 1e-6);
    FUZZ_REQUIRE(std::fabs(core::DR(*p) - X) <= (0.5 + 1e-6) / 3600);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::asText(data, size);

    const auto strict = core::strictNumber(text);
    FUZZ_REQUIRE(core::isNumeric(text) == strict.has_value());
    checkStrict(text, strict);
    FUZZ_REQUIRE(core::isNumeric(" \t" + std::string(text) + "\t ") == strict.has_value());
    const double value = core::val(text);
    checkVal(text, value);
    if (strict) {
        FUZZ_REQUIRE(std::isfinite(*strict));
        FUZZ_REQUIRE(sameDouble(value, *strict));
    }

    for (const std::string_view pattern : kPatterns) {
        const std::string out = core::formatText(text, pattern);
        if (strict) {
            checkFormatted(*strict, pattern, out);
        } else {
            FUZZ_REQUIRE(out == text);
        }
    }

    checkAngles(value);
    checkPatterns(value);
    // The first eight bytes as a double reach values no text of this length spells: NaN,
    // infinities, subnormals, the extremes.
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        checkAngles(raw);
        checkPatterns(raw);
    }
    return 0;
}
