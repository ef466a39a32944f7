#include "core/angle.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/numtext.hpp"

namespace ridgemap::core {
namespace {

struct Split {
    double degrees;
    double minutes;
    double seconds;
};

// Splits |X| formatted with the pattern into whole degrees and the first two decimal pairs.
Split splitPacked(double X, std::string_view pattern) {
    const std::string t = formatNumber(std::fabs(X), pattern);
    const std::size_t point = t.find('.');
    double degrees = 0.0;
    std::from_chars(t.data(), t.data() + point, degrees);
    auto pair = [&](std::size_t at) {
        return static_cast<double>((t[point + at] - '0') * 10 + (t[point + at + 1] - '0'));
    };
    return {degrees, pair(1), pair(3)};
}

// The digits of |X| at four decimals without going through text, for the usual X that some
// decimal of at most four places reads as (35.4512 typed or read from a file). That decimal is
// then the shortest one of X, so formatting would show exactly its digits: nothing to round.
// Below a million, doubles lie far closer together than 0.0001, so no other such decimal
// reads as X. nullopt for any other X, which takes the formatting way.
std::optional<Split> splitFourPlaces(double X) {
    const double a = std::fabs(X);
    if (!(a < 1e6)) return std::nullopt;
    const double tenThousandths = std::nearbyint(a * 10000.0);
    if (tenThousandths / 10000.0 != a) return std::nullopt;
    const auto n = static_cast<long long>(tenThousandths);
    return Split{static_cast<double>(n / 10000), static_cast<double>(n / 100 % 100),
                 static_cast<double>(n % 100)};
}

double sign(double X) {
    return X < 0 ? -1.0 : 1.0;
}

std::string twoDigits(double v) {
    return formatNumber(v, kTwoDigitPattern);
}

}  // namespace

double DRR(double X) {
    if (!std::isfinite(X)) return X;
    // Show map converts every point of a file twice; the formatting way is the slow part.
    const std::optional<Split> exact = splitFourPlaces(X);
    const Split s = exact ? *exact : splitPacked(X, kLongitudePattern);
    return sign(X) * (3600.0 * s.degrees + 60.0 * s.minutes + s.seconds);
}

bool pairsBelowSixty(double X) {
    if (!std::isfinite(X)) return false;
    const std::optional<Split> exact = splitFourPlaces(X);
    const Split s = exact ? *exact : splitPacked(X, kLongitudePattern);
    return s.minutes < 60 && s.seconds < 60;
}

double DR(double X) {
    if (!std::isfinite(X)) return X;
    // At four decimals or fewer the fifth that DR drops is 0; importing a file converts every
    // point's two angles.
    const std::optional<Split> exact = splitFourPlaces(X);
    const Split s = exact ? *exact : splitPacked(X, kFiveDecimalPattern);
    return sign(X) * (3600.0 * s.degrees + 60.0 * s.minutes + s.seconds) / 3600.0;
}

std::string DMS1(double X) {
    if (!std::isfinite(X)) return formatNumber(X, kTwoDigitPattern);
    if (X < 0) return DMS1(-X).insert(0, 1, '-');  // not "-" + ...: GCC 12 -O3 warns falsely
    const double deg = std::floor(X);
    const double mf = 60.0 * (X - deg);
    const double mi = std::floor(mf);
    const double sf = 60.0 * (mf - mi);
    const double sec = std::nearbyint(sf);  // the default rounding mode: half to even
    if (sec < 60.0) return formatNumber(deg, "0") + "." + twoDigits(mi) + twoDigits(sec);
    if (mi < 59.0) return formatNumber(deg, "0") + "." + twoDigits(mi + 1.0) + "00";
    return formatNumber(deg + 1.0, "0") + ".0000";
}

namespace {

// How many integer digits a pattern of four "0" decimals always shows ("00.0000" -> 2,
// "##.0000" -> 0), or nullopt for a pattern of another form.
std::optional<std::size_t> wholeDigitsOfFourPlaces(std::string_view pattern) {
    const std::size_t point = pattern.find('.');
    if (point == std::string_view::npos || pattern.substr(point) != ".0000") return std::nullopt;
    std::size_t zeros = 0;
    for (const char c : pattern.substr(0, point)) {
        if (c == '0') {
            ++zeros;
        } else if (c != '#') {
            return std::nullopt;
        }
    }
    return zeros;
}

}  // namespace

std::string packedForDisplay(double degrees, std::string_view pattern) {
    // The text DMS1 makes, read back as a number and shown at four decimals, is DMS1's own
    // digits: the same steps, written straight to the digits, for the computed positions an
    // import or a list makes by the thousand.
    const auto whole = wholeDigitsOfFourPlaces(pattern);
    if (whole && std::isfinite(degrees) && degrees >= 0.0 && degrees < 1e6) {
        const double deg = std::floor(degrees);
        const double mf = 60.0 * (degrees - deg);
        const double mi = std::floor(mf);
        const double sec = std::nearbyint(60.0 * (mf - mi));
        auto d = static_cast<long>(deg);
        auto m = static_cast<int>(mi);
        auto s = static_cast<int>(sec);
        if (s >= 60) {
            s = 0;
            if (m < 59) {
                ++m;
            } else {
                m = 0;
                ++d;
            }
        }
        char text[32];
        std::size_t n = 0;
        if (d != 0 || *whole > 0) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, d).ptr;
            const auto count = static_cast<std::size_t>(end - digits);
            for (std::size_t i = count; i < *whole; ++i) text[n++] = '0';
            for (const char* c = digits; c != end; ++c) text[n++] = *c;
        }
        text[n++] = '.';
        text[n++] = static_cast<char>('0' + m / 10);
        text[n++] = static_cast<char>('0' + m % 10);
        text[n++] = static_cast<char>('0' + s / 10);
        text[n++] = static_cast<char>('0' + s % 10);
        return {text, n};
    }
    const std::string packed = DMS1(degrees);
    const auto number = strictNumber(packed);
    return number ? formatNumber(*number, pattern) : packed;
}

}  // namespace ridgemap::core
