/*
 * Turns ruler measurements on a printed sheet into a latitude and longitude, and supplies the
 * constants that depend on the sheet's scale. locatePoint unpacks the south-west corner, adds the
 * single-precision spans to get the opposite edges, then interpolates the target between them. The
 * height at the target must be found first, because the width is divided by it.
 */
#include "core/sheet.hpp"

#include <cmath>

#include "core/angle.hpp"
#include "core/numtext.hpp"

namespace ridgemap::core {

double latitudeSpanSeconds(Scale scale) {
    return scale == Scale::Scale25000 ? 300.0 : 600.0;
}

double longitudeSpanSeconds(Scale scale) {
    return scale == Scale::Scale25000 ? 450.0 : 900.0;
}

double latitudeSpanDegreesSingle(Scale scale) {
    return static_cast<double>(static_cast<float>(latitudeSpanSeconds(scale)) / 3600.0f);
}

double longitudeSpanDegreesSingle(Scale scale) {
    // 450/3600 = 0.125 and 900/3600 = 0.25 are exact in single precision, so only the latitude
    // spans carry a rounding.
    return static_cast<double>(static_cast<float>(longitudeSpanSeconds(scale)) / 3600.0f);
}

std::string_view titleSuffix(Scale scale) {
    return scale == Scale::Scale25000 ? "2.5万" : "5万";
}

std::string_view settingsLine(Scale scale) {
    return scale == Scale::Scale25000 ? " 2.5 " : " 5 ";
}

int firstGridLineTwips(std::string_view westText) {
    // Characters, not bytes: the seventh of the text as the user sees it.
    std::size_t chars = 0;
    for (const char c : westText) {
        // UTF-8 continuation bytes have the form 10xxxxxx; counting them would shift the seventh
        // place after a full-width character.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;  // inside a character
        if (++chars == 7) return c == '3' ? 400 : 800;
    }
    return 800;
}

namespace {

bool usable(double degrees) {
    return std::isfinite(degrees) && degrees >= 0.0 && degrees < 1000.0;
}

}  // namespace

LocateResult locatePoint(const LocateInput& in, Scale scale) {
    // val reads a missing text as 0, so completeness is settled here, before a blank could pass
    // for a length.
    const bool complete = isNumeric(in.south) && isNumeric(in.west) && isNumeric(in.left) &&
                          isNumeric(in.right) && isNumeric(in.top) && isNumeric(in.bottom) &&
                          (isNumeric(in.fromTop) || isNumeric(in.fromBottom)) &&
                          (isNumeric(in.fromLeft) || isNumeric(in.fromRight));
    if (!complete) return MissingInput{};

    const double phi0 = DR(val(in.south));
    const double phi1 = phi0 + latitudeSpanDegreesSingle(scale);
    const double lambda0 = DR(val(in.west));
    const double lambda1 = lambda0 + longitudeSpanDegreesSingle(scale);

    const double L = val(in.left);
    const double R = val(in.right);
    const double T = val(in.top);
    const double B = val(in.bottom);
    const double dL = val(in.fromLeft);
    const double dR = val(in.fromRight);
    const double dT = val(in.fromTop);
    const double dB = val(in.fromBottom);
    const bool useLeft = isNumeric(in.fromLeft);
    const bool useBottom = isNumeric(in.fromBottom);

    if (B == 0.0) return CannotCompute{};
    // The height varies linearly from L to R along the bottom side: L 370, R 372, B 452 and dL 226
    // give 371.
    const double H = useLeft ? L - dL * (L - R) / B : R + dR * (L - R) / B;
    if (H == 0.0 || !std::isfinite(H)) return CannotCompute{};
    const double W = useBottom ? B - dB * (B - T) / H : T + dT * (B - T) / H;
    if (W == 0.0 || !std::isfinite(W)) return CannotCompute{};

    // Distances from the bottom or left add to the south-west corner; those from the top or right
    // subtract from the opposite edge.
    const double phi = useBottom ? phi0 + dB * (phi1 - phi0) / H : phi1 - dT * (phi1 - phi0) / H;
    const double lambda =
        useLeft ? lambda0 + dL * (lambda1 - lambda0) / W : lambda1 - dR * (lambda1 - lambda0) / W;
    if (!usable(phi) || !usable(lambda)) return CannotCompute{};

    return Located{packedForDisplay(phi, kLatitudePattern),
                   packedForDisplay(lambda, kLongitudePattern)};
}

}  // namespace ridgemap::core
