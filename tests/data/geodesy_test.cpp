// Datum conversion Tokyo <-> WGS 84 and the expected frame sides of a sheet, both through PROJ
// and the proj.db installed on the machine.
#include "data/geodesy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/angle.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using core::Scale;
using testing::TempDir;
using testing::writeBytes;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double degrees(int d, int m, double s) {
    return d + m / 60.0 + s / 3600.0;
}

// The datum origin in Azabu, Tokyo, in both datums as published.
const LatLon kOriginTokyo{degrees(35, 39, 17.5148), degrees(139, 44, 40.5020)};
const LatLon kOriginJgd2000{degrees(35, 39, 29.1572), degrees(139, 44, 28.8759)};

TEST(DatumConversion, DatumOriginLandsWithinAThirdOfASecondOfItsPublishedValues) {
    struct Case {
        LatLon from;
        Datum fromDatum, toDatum;
        LatLon expected;
    };
    for (const Case& c : {Case{kOriginTokyo, Datum::Tokyo, Datum::Jgd2000, kOriginJgd2000},
                          Case{kOriginJgd2000, Datum::Jgd2000, Datum::Tokyo, kOriginTokyo}}) {
        SCOPED_TRACE(datumName(c.fromDatum));
        const Result<LatLon> r = convertDatum(c.from, c.fromDatum, c.toDatum);
        ASSERT_TRUE(r.ok()) << r.error().description();
        EXPECT_NEAR(r->latitude * 3600, c.expected.latitude * 3600, 1.0 / 3);
        EXPECT_NEAR(r->longitude * 3600, c.expected.longitude * 3600, 1.0 / 3);
    }
}

// Packed texts at whole seconds on a grid over 24-46 N, 123-146 E, steps chosen so that the
// minutes and seconds take many different values.
std::vector<std::string> packedGrid(int firstDegree, int lastDegree, int stepSeconds) {
    std::vector<std::string> out;
    for (int s = firstDegree * 3600; s <= lastDegree * 3600; s += stepSeconds) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%02d%02d", s / 3600, s / 60 % 60, s % 60);
        out.emplace_back(text);
    }
    return out;
}

TEST(DatumConversion, TokyoToWgs84AndBackGivesTheSamePackedSecondsAllOverJapan) {
    const std::vector<std::string> lats = packedGrid(24, 46, 1213);
    const std::vector<std::string> lons = packedGrid(123, 146, 1327);
    std::vector<LatLon> tokyo;
    for (const std::string& lat : lats) {
        for (const std::string& lon : lons) {
            tokyo.push_back({core::DR(std::stod(lat)), core::DR(std::stod(lon))});
        }
    }
    ASSERT_GT(tokyo.size(), 3000u);

    const auto wgs84 = convertDatum(tokyo, Datum::Tokyo, Datum::Jgd2000);
    ASSERT_TRUE(wgs84.ok()) << wgs84.error().description();
    const auto back = convertDatum(*wgs84, Datum::Jgd2000, Datum::Tokyo);
    ASSERT_TRUE(back.ok()) << back.error().description();
    ASSERT_EQ(back->size(), tokyo.size());

    for (std::size_t i = 0; i < tokyo.size(); ++i) {
        const std::string& lat = lats[i / lons.size()];
        const std::string& lon = lons[i % lons.size()];
        SCOPED_TRACE(lat + " " + lon);
        EXPECT_EQ(core::DMS1((*back)[i].latitude), lat);
        EXPECT_EQ(core::DMS1((*back)[i].longitude), lon);
        // Within a centimetre: the way back is the way there inverted, not an operation of its
        // own, which would land metres away.
        EXPECT_NEAR((*back)[i].latitude, tokyo[i].latitude, 1e-7);
        EXPECT_NEAR((*back)[i].longitude, tokyo[i].longitude, 1e-7);
        // And the points did move: over this box WGS 84 puts them 6-16″ further north and 5-16″
        // further west.
        EXPECT_GT(((*wgs84)[i].latitude - tokyo[i].latitude) * 3600, 5);
        EXPECT_LT(((*wgs84)[i].longitude - tokyo[i].longitude) * 3600, -5);
    }
    // One point at a time gives the very same numbers as many at once.
    for (std::size_t i = 0; i < tokyo.size(); i += 997) {
        const Result<LatLon> one = convertDatum(tokyo[i], Datum::Tokyo, Datum::Jgd2000);
        ASSERT_TRUE(one.ok());
        EXPECT_EQ(*one, (*wgs84)[i]);
    }
}

TEST(DatumConversion, SameDatumGivesThePointsBackUntouched) {
    const std::vector<LatLon> points{kOriginTokyo, {24.0, 123.0}, {-33.5, -70.25}};
    for (Datum d : {Datum::Jgd2000, Datum::Tokyo}) {
        SCOPED_TRACE(datumName(d));
        const auto many = convertDatum(points, d, d);
        ASSERT_TRUE(many.ok());
        EXPECT_EQ(*many, points);
        const auto one = convertDatum(kOriginTokyo, d, d);
        ASSERT_TRUE(one.ok());
        EXPECT_EQ(*one, kOriginTokyo);
    }
    const auto none = convertDatum(std::vector<LatLon>{}, Datum::Tokyo, Datum::Jgd2000);
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->empty());
}

TEST(DatumConversion, BadPointIsAnErrorNamingItAndNothingIsConverted) {
    struct Case {
        const char* label;
        LatLon point;
        Datum from, to;
        std::string detail;
    };
    const Case cases[] = {
        {"nan_latitude", {kNaN, 139.0}, Datum::Tokyo, Datum::Jgd2000, "緯度が数値ではありません"},
        {"infinite_longitude",
         {35.0, -kInf},
         Datum::Jgd2000,
         Datum::Tokyo,
         "経度が数値ではありません"},
        // Not a number is refused even when nothing is to be converted.
        {"nan_same_datum", {35.0, kNaN}, Datum::Tokyo, Datum::Tokyo, "経度が数値ではありません"},
        {"beyond_the_pole",
         {91.0, 140.0},
         Datum::Tokyo,
         Datum::Jgd2000,
         "緯度 91.0000、経度 140.0000 の点は変換できる範囲の外です"},
        {"beyond_the_south_pole_backwards",
         {-95.5, 140.25},
         Datum::Jgd2000,
         Datum::Tokyo,
         "緯度 -95.3000、経度 140.1500 の点は変換できる範囲の外です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<LatLon> one = convertDatum(c.point, c.from, c.to);
        ASSERT_FALSE(one.ok());
        EXPECT_EQ(one.error(), (Error{ErrorKind::CannotConvert, 0, 0, c.detail}));
        EXPECT_EQ(one.error().description(), "座標を変換できません（" + c.detail + "）");

        // Among good points, and ahead of a second bad one: the first bad point is named.
        const std::vector<LatLon> points{kOriginTokyo, kOriginJgd2000, c.point, {kNaN, kNaN}};
        const auto many = convertDatum(points, c.from, c.to);
        ASSERT_FALSE(many.ok());
        EXPECT_EQ(many.error(), (Error{ErrorKind::CannotConvert, 3, 0, c.detail}));
        EXPECT_EQ(many.error().description(), "3行目: 座標を変換できません（" + c.detail + "）");
    }
}

TEST(DatumConversion, AccuracyAndDialogLineComeFromTheDatabase) {
    const Result<double> accuracy = datumAccuracyMetres();
    ASSERT_TRUE(accuracy.ok()) << accuracy.error().description();
    EXPECT_EQ(*accuracy, 9.0);

    struct Case {
        Datum from, to;
        std::string text;
    };
    for (const Case& c : {
             Case{Datum::Tokyo, Datum::Jgd2000,
                  "日本測地系から世界測地系への変換（EPSG:15484、精度 約9 m）"},
             Case{Datum::Jgd2000, Datum::Tokyo,
                  "世界測地系から日本測地系への変換（EPSG:15484、精度 約9 m）"},
             Case{Datum::Jgd2000, Datum::Jgd2000, "世界測地系のまま（変換なし）"},
             Case{Datum::Tokyo, Datum::Tokyo, "日本測地系のまま（変換なし）"},
         }) {
        const Result<std::string> text = datumConversionText(c.from, c.to);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(*text, c.text);
    }
}

// PROJ_DATA pointing at a folder of our own, for threads started while it lives: each thread
// sets up PROJ afresh and looks for proj.db there alone.
class ProjData : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* old = std::getenv("PROJ_DATA")) old_ = old;
        testsystem::setEnvironment("PROJ_DATA", testsystem::text(dir_.dir()));
    }
    void TearDown() override { testsystem::setEnvironment("PROJ_DATA", old_); }
    // Runs f in a thread of its own, as a thread that has not used PROJ before.
    template <class F>
    static void inFreshThread(F f) {
        std::thread t(f);
        t.join();
    }

    TempDir dir_;
    std::optional<std::string> old_;
};

TEST_F(ProjData, MissingOrBrokenDatabaseIsAnErrorAndPrintsNothing) {
    const Error expected{ErrorKind::NoGeodesyData, 0, 0, "proj.db が見つからないか、読めません"};
    for (const char* label : {"missing", "empty_file"}) {
        SCOPED_TRACE(label);
        if (std::string(label) == "empty_file") writeBytes(dir_.path("proj.db"), "");
        ::testing::internal::CaptureStderr();
        inFreshThread([&] {
            const Result<LatLon> one = convertDatum(kOriginTokyo, Datum::Tokyo, Datum::Jgd2000);
            ASSERT_FALSE(one.ok());
            EXPECT_EQ(one.error(), expected);
            EXPECT_EQ(one.error().description(),
                      "座標変換のデータ（PROJ の proj.db）が使えません（proj.db "
                      "が見つからないか、読めません）");
            const auto many = convertDatum(std::vector<LatLon>{kOriginTokyo, kOriginJgd2000},
                                           Datum::Jgd2000, Datum::Tokyo);
            ASSERT_FALSE(many.ok());
            EXPECT_EQ(many.error(), expected);
            const Result<double> accuracy = datumAccuracyMetres();
            ASSERT_FALSE(accuracy.ok());
            EXPECT_EQ(accuracy.error(), expected);
            const Result<std::string> text = datumConversionText(Datum::Tokyo, Datum::Jgd2000);
            ASSERT_FALSE(text.ok());
            EXPECT_EQ(text.error(), expected);
            // UTM is defined in full by its PROJ text: the frame needs no database, though
            // PROJ looks for one, and would say so on stderr, while making it.
            EXPECT_TRUE(frameSides(Scale::Scale25000, 35.75, 136.625).ok());
            // So is the ellipsoid the distances are measured on.
            EXPECT_TRUE(geodesicMetres({35.75, 136.5}, {35.76, 136.5}).ok());
        });
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

struct SheetCase {
    const char* label;
    Scale scale;
    double south, west;  // packed
    FrameSides sides;
};

void PrintTo(const SheetCase& c, std::ostream* os) {
    *os << c.label;
}

class SheetFrame : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetFrame, SidesInMillimetresAndZone) {
    const SheetCase& c = GetParam();
    const Result<FrameSides> f = frameSides(c.scale, core::DR(c.south), core::DR(c.west));
    ASSERT_TRUE(f.ok()) << f.error().description();
    EXPECT_NEAR(f->left, c.sides.left, 5e-4);
    EXPECT_NEAR(f->right, c.sides.right, 5e-4);
    EXPECT_NEAR(f->top, c.sides.top, 5e-4);
    EXPECT_NEAR(f->bottom, c.sides.bottom, 5e-4);
    EXPECT_EQ(f->zone, c.sides.zone);
}

// Figures from PROJ 9.1; a sheet's sides on paper are about 370 mm high whatever the scale,
// and narrower the further north.
INSTANTIATE_TEST_SUITE_P(Sheets, SheetFrame,
                         ::testing::Values(SheetCase{"hakusan_25000",
                                                     Scale::Scale25000,
                                                     35.4500,
                                                     136.3730,
                                                     {369.8008, 369.8165, 451.7138, 452.1859, 53}},
                                           SheetCase{"gifu_50000",
                                                     Scale::Scale50000,
                                                     35.4000,
                                                     136.3000,
                                                     {369.7838, 369.8141, 451.7044, 452.6477, 53}},
                                           SheetCase{"hokkaido_25000",
                                                     Scale::Scale25000,
                                                     44.0000,
                                                     142.0000,
                                                     {370.2579, 370.2657, 400.3447, 400.9063, 54}},
                                           SheetCase{"wakkanai_25000",
                                                     Scale::Scale25000,
                                                     45.2500,
                                                     141.3730,
                                                     {370.3318, 370.3366, 390.6479, 391.2238, 54}},
                                           SheetCase{"yaeyama_50000",
                                                     Scale::Scale50000,
                                                     24.2000,
                                                     123.4500,
                                                     {369.0929, 369.1134, 506.6207, 507.2865, 51}},
                                           // East edge on 138 E: zone 53, whose central meridian is
                                           // to the west, so the east side is the longer one.
                                           SheetCase{"west_of_138",
                                                     Scale::Scale25000,
                                                     35.3000,
                                                     137.5230,
                                                     {369.9968, 370.0243, 453.3924, 453.8625, 53}},
                                           SheetCase{"east_of_138",
                                                     Scale::Scale25000,
                                                     35.3000,
                                                     138.0000,
                                                     {370.0243, 369.9968, 453.3924, 453.8625, 54}},
                                           // Astride 138 E with most of it east: zone 54, by its
                                           // centre and not its west edge.
                                           SheetCase{"astride_138",
                                                     Scale::Scale25000,
                                                     35.3000,
                                                     137.5800,
                                                     {370.0319, 370.0040, 453.4014, 453.8715, 54}}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ExpectedFrame, SheetsEitherSideOfAZoneEdgeAreMirrorImages) {
    const auto west = frameSides(Scale::Scale25000, core::DR(35.3000), core::DR(137.5230));
    const auto east = frameSides(Scale::Scale25000, core::DR(35.3000), core::DR(138.0000));
    ASSERT_TRUE(west.ok() && east.ok());
    EXPECT_NEAR(west->left, east->right, 1e-6);
    EXPECT_NEAR(west->right, east->left, 1e-6);
    EXPECT_NEAR(west->top, east->top, 1e-6);
    EXPECT_NEAR(west->bottom, east->bottom, 1e-6);
}

TEST(ExpectedFrame, ZoneOfALongitude) {
    EXPECT_EQ(utmZone(136.625), 53);
    EXPECT_EQ(utmZone(138.0), 54);
    EXPECT_EQ(utmZone(137.999999), 53);
    EXPECT_EQ(utmZone(-180.0), 1);
    EXPECT_EQ(utmZone(179.99), 60);
    EXPECT_EQ(utmZone(180.0), 0);
    EXPECT_EQ(utmZone(kNaN), 0);
}

TEST(ExpectedFrame, CornerThatCannotBeProjectedIsAnError) {
    struct Case {
        const char* label;
        double south, west;  // decimal degrees
        std::string detail;
    };
    const Case cases[] = {
        {"nan_south", kNaN, 136.625, "緯度が数値ではありません"},
        {"infinite_west", 35.75, kInf, "経度が数値ではありません"},
        {"past_180", 35.75, 179.95, "経度 179.5700 の図郭は UTM の帯の外です"},
        {"over_the_pole", 89.95, 136.625,
         "緯度 90.0200、経度 136.3730 の図郭の隅を UTM 第53帯に投影できません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<FrameSides> f = frameSides(Scale::Scale25000, c.south, c.west);
        ASSERT_FALSE(f.ok());
        EXPECT_EQ(f.error(), (Error{ErrorKind::CannotConvert, 0, 0, c.detail}));
    }
}

TEST(FrameProportions, HeightOverWidthOfTheMeanSides) {
    EXPECT_EQ(heightToWidth(2, 4, 5, 7), 0.5);
    const auto expected = frameSides(Scale::Scale25000, core::DR(35.4500), core::DR(136.3730));
    ASSERT_TRUE(expected.ok());
    EXPECT_NEAR(heightToWidth(*expected), 0.81825, 5e-6);
    // The same frame clicked on a 600 dpi scan, in pixels, has the same proportions.
    const double px = 600 / 25.4;
    EXPECT_NEAR(heightToWidth(expected->left * px, expected->right * px, expected->top * px,
                              expected->bottom * px),
                heightToWidth(*expected), 1e-12);
    // A sheet of Hokkaido is a different shape from one of Honshu, far beyond 2 %.
    const auto north = frameSides(Scale::Scale25000, core::DR(44.0000), core::DR(142.0000));
    ASSERT_TRUE(north.ok());
    EXPECT_GT(heightToWidth(*north) / heightToWidth(*expected) - 1, 0.12);
}

// A second of latitude and four of longitude at 36 degrees, which bound the list's "within
// 100 m" from either side.
TEST(Geodesic, MetresBetweenTwoPoints) {
    const struct {
        LatLon a, b;
        double metres;
    } cases[] = {
        {{35.75, 136.5}, {35.75 + 1.0 / 3600, 136.5}, 30.82},
        {{36.0, 136.5}, {36.0, 136.5 + 4.0 / 3600}, 100.18},
        {{36.0, 136.5}, {36.0, 136.5}, 0.0},
    };
    for (const auto& c : cases) {
        const Result<double> m = geodesicMetres(c.a, c.b);
        ASSERT_TRUE(m.ok());
        EXPECT_NEAR(*m, c.metres, 0.01) << c.a.latitude << " " << c.b.longitude;
    }
    const Result<double> nan = geodesicMetres({std::nan(""), 136.0}, {36.0, 136.0});
    ASSERT_FALSE(nan.ok());
    EXPECT_EQ(nan.error().kind, ErrorKind::CannotConvert);
}

}  // namespace
}  // namespace ridgemap::data
