#pragma once
// Datum conversion between the old Tokyo datum (日本測地系) and WGS 84, and the lengths a sheet's
// frame has on paper, both by PROJ and its database (proj.db).
//
// Angles are decimal degrees, latitude first, north and east positive: the order of the EPSG
// definitions and of the data file. Packed angles go in through core::DR and out through
// core::DMS1.
//
//     convertDatum({35.654865, 139.744584}, Datum::Tokyo, Datum::Jgd2000)
//         -> {35.658106, 139.741353}, about 11.7″ north and 11.6″ west of where it was
//     convertDatum(points, Datum::Jgd2000, Datum::Tokyo)   // 3000 points in one go
//
// JGD2000 and JGD2011 (世界測地系) are taken as WGS 84: at a sheet's scale they are the same.
// Tokyo <-> WGS 84 is EPSG:15484 "Tokyo to WGS 84 (108)", good to about 9 m, and the way back is
// that operation run backwards, so a point taken there and back lands on the second it left.
//
// PROJ is set up on first use in each thread (its context, then each operation, kept until the
// thread ends), so a command that never converts never pays for it. Failures come back as
// data::Error: PROJ's database missing (NoGeodesyData), or a point that is not a number or that
// PROJ cannot convert (CannotConvert).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/sheet.hpp"
#include "data/error.hpp"

namespace ridgemap::data {

enum class Datum { Jgd2000, Tokyo };

// "世界測地系", "日本測地系".
[[nodiscard]] std::string_view datumName(Datum datum);

struct LatLon {
    double latitude = 0;   // decimal degrees
    double longitude = 0;  // decimal degrees
    friend bool operator==(const LatLon&, const LatLon&) = default;
};

// One point; from a datum to itself it comes back as it went in. A NaN or infinite angle, or
// one PROJ refuses (a latitude beyond 90°), is a CannotConvert error.
[[nodiscard]] Result<LatLon> convertDatum(LatLon point, Datum from, Datum to);
// Many points, all or none: the error's line is the 1-based number of the first point that
// failed ("3行目: 座標を変換できません（緯度が数値ではありません）").
[[nodiscard]] Result<std::vector<LatLon>> convertDatum(std::span<const LatLon> points, Datum from,
                                                       Datum to);

// How far PROJ's database says a point may land from the truth, Tokyo <-> WGS 84: 9 (metres).
[[nodiscard]] Result<double> datumAccuracyMetres();
// One line for dialogs: "日本測地系から世界測地系への変換（EPSG:15484、精度 約9 m）";
// from a datum to itself "世界測地系のまま（変換なし）".
[[nodiscard]] Result<std::string> datumConversionText(Datum from, Datum to);

// The distance between two points along the GRS80 ellipsoid, in metres, by PROJ's geodesics:
// geodesicMetres({35.75, 136.5}, {35.75 + 1.0 / 3600, 136.5}) is 30.8. Which datum the points
// are in does not matter at the scale of one summit. Needs no proj.db.
[[nodiscard]] Result<double> geodesicMetres(LatLon a, LatLon b);

// The lengths of the four sides of a sheet's frame on paper, in millimetres.
struct FrameSides {
    double left = 0;    // west
    double right = 0;   // east
    double top = 0;     // north
    double bottom = 0;  // south
    int zone = 0;       // the UTM zone the sheet is drawn in
};

// The UTM zone of a longitude in decimal degrees, floor(longitude / 6) + 31: 53 for 136.625.
[[nodiscard]] int utmZone(double longitude);

// The frame of the sheet of this scale whose south-west corner is (south, west), in decimal
// degrees, as the series draws it: UTM on the GRS80 ellipsoid, in the zone of the sheet's centre.
//     frameSides(Scale::Scale25000, core::DR(35.4500), core::DR(136.3730))
//         -> left 369.80, right 369.82, top 451.71, bottom 452.19, zone 53
[[nodiscard]] Result<FrameSides> frameSides(core::Scale scale, double south, double west);

// Height over width, (left + right) / (top + bottom), of a frame whose sides are given in any
// one unit. The scan window measures the frame clicked on a scan in pixels and takes it for the
// sheet when the two ratios differ by at most 2 %:
//     std::abs(heightToWidth(l, r, t, b) / heightToWidth(*expected) - 1) <= 0.02
[[nodiscard]] double heightToWidth(double left, double right, double top, double bottom);
[[nodiscard]] double heightToWidth(const FrameSides& sides);

}  // namespace ridgemap::data
