#include "core/angle.hpp"

#include <charconv>
#include <cmath>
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

double sign(double X) { return X < 0 ? -1.0 : 1.0; }

std::string twoDigits(double v) { return formatNumber(v, kTwoDigitPattern); }

}  // namespace

double DRR(double X) {
    if (!std::isfinite(X)) return X;
    const Split s = splitPacked(X, kLongitudePattern);
    return sign(X) * (3600.0 * s.degrees + 60.0 * s.minutes + s.seconds);
}

double DR(double X) {
    if (!std::isfinite(X)) return X;
    const Split s = splitPacked(X, kFiveDecimalPattern);
    return sign(X) * (3600.0 * s.degrees + 60.0 * s.minutes + s.seconds) / 3600.0;
}

std::string DMS1(double X) {
    if (!std::isfinite(X)) return formatNumber(X, kTwoDigitPattern);
    if (X < 0) return "-" + DMS1(-X);
    const double deg = std::floor(X);
    const double mf = 60.0 * (X - deg);
    const double mi = std::floor(mf);
    const double sf = 60.0 * (mf - mi);
    const double sec = std::nearbyint(sf);  // the default rounding mode: half to even
    if (sec < 60.0) return formatNumber(deg, "0") + "." + twoDigits(mi) + twoDigits(sec);
    if (mi < 59.0) return formatNumber(deg, "0") + "." + twoDigits(mi + 1.0) + "00";
    return formatNumber(deg + 1.0, "0") + ".0000";
}

}  // namespace ridgemap::core
