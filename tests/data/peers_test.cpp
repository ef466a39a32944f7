// Our GPX against the programs users meet: the GPX 1.1 schema (xmllint) and gpsbabel, which
// reads our files, writes files we read, and passes our records through.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/csv.hpp"
#include "data/gpx.hpp"
#include "exchange_samples.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::program;
using testing::readBytes;
using testing::run;
using testing::samplePoints;
using testing::shellQuoted;
using testing::TempDir;
using testing::writeBytes;

const std::string kSchema = std::string(RIDGEMAP_DATA_TEST_FILES) + "/gpx11.xsd";

// The sample and the points at the edges of what GPX allows.
std::vector<ExchangePoint> pointsToValidate() {
    std::vector<ExchangePoint> points = samplePoints();
    for (const auto& [lat, lon] :
         {std::pair{90.0, 180.0}, std::pair{-90.0, -180.0}, std::pair{0.0, 179.99999999}}) {
        ExchangePoint p;
        p.latitude = lat;
        p.longitude = lon;
        p.elevation = -0.5;
        points.push_back(p);
    }
    return points;
}

class Xmllint : public ::testing::Test {
  protected:
    void SetUp() override {
        xmllint_ = program("xmllint");
        if (!xmllint_) GTEST_SKIP() << "xmllint is not installed (Debian: libxml2-utils)";
    }

    // xmllint's exit code and what it said.
    int validate(const std::string& gpx, std::string& said) {
        const std::string file = dir_.path("points.gpx");
        const std::string out = dir_.path("xmllint.txt");
        writeBytes(file, gpx);
        const int code =
            run(shellQuoted(*xmllint_) + " --noout --nonet --schema " + shellQuoted(kSchema) + " " +
                shellQuoted(file) + " >" + shellQuoted(out) + " 2>&1");
        said = readBytes(out);
        return code;
    }

    TempDir dir_;
    std::optional<std::string> xmllint_;
};

TEST_F(Xmllint, OurGpxIsValidGpx11) {
    const auto points = pointsToValidate();
    const Result<std::string> bytes = gpxBytes(points);
    ASSERT_TRUE(bytes.ok());
    std::string said;
    EXPECT_EQ(validate(*bytes, said), 0) << said;
    EXPECT_NE(said.find("validates"), std::string::npos) << said;

    // The schema is strict enough to catch a writer that puts ele after name.
    std::string swapped = *bytes;
    const std::size_t ele = swapped.find("    <ele>3776</ele>\n");
    swapped.erase(ele, 20);
    swapped.insert(swapped.find("    <cmt>日本最高地点</cmt>\n"), "    <ele>3776</ele>\n");
    EXPECT_NE(validate(swapped, said), 0);
    EXPECT_NE(said.find("fails to validate"), std::string::npos) << said;
}

class Gpsbabel : public ::testing::Test {
  protected:
    void SetUp() override {
        gpsbabel_ = program("gpsbabel");
        if (!gpsbabel_) GTEST_SKIP() << "gpsbabel is not installed (Debian: gpsbabel)";
    }

    // Converts a file with gpsbabel; false (and a failure) when it fails.
    bool convert(const std::string& inFormat, const std::string& in, const std::string& outFormat,
                 const std::string& out) {
        const std::string log = dir_.path("gpsbabel.txt");
        const int code =
            run(shellQuoted(*gpsbabel_) + " -i " + inFormat + " -f " + shellQuoted(in) + " -o " +
                outFormat + " -F " + shellQuoted(out) + " >" + shellQuoted(log) + " 2>&1");
        EXPECT_EQ(code, 0) << readBytes(log);
        return code == 0;
    }

    TempDir dir_;
    std::optional<std::string> gpsbabel_;
};

TEST_F(Gpsbabel, ReadsEveryWaypointOfOurs) {
    const auto points = samplePoints();
    const std::string ours = dir_.path("ours.gpx");
    ASSERT_TRUE(writeGpx(ours, points).ok());
    const std::string theirs = dir_.path("theirs.csv");
    ASSERT_TRUE(convert("gpx", ours, "unicsv", theirs));

    // gpsbabel's unicsv: No,Latitude,Longitude,Name,Altitude,Description,Notes, six decimals
    // and altitudes to the decimetre.
    const Result<ExchangeRead> r = readCsv(theirs);
    ASSERT_TRUE(r.ok()) << r.error().description() << "\n" << readBytes(theirs);
    ASSERT_EQ(r->points.size(), points.size()) << readBytes(theirs);
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(points[i].name);
        EXPECT_EQ(r->points[i].name, points[i].name);
        EXPECT_NEAR(r->points[i].latitude, points[i].latitude, 5.1e-7);
        EXPECT_NEAR(r->points[i].longitude, points[i].longitude, 5.1e-7);
        ASSERT_EQ(r->points[i].elevation.has_value(), points[i].elevation.has_value());
        if (points[i].elevation) {
            EXPECT_NEAR(*r->points[i].elevation, *points[i].elevation, 0.051);
        }
    }
}

TEST_F(Gpsbabel, WritesGpxFromACsvThatWeRead) {
    const std::string in = dir_.path("in.csv");
    writeBytes(in,
               "name,lat,lon,alt,desc\r\n"
               "北岳,35.6745,138.2386,3193,\"二番目, \"\"白峰\"\"\"\r\n"
               "A&B<C>,-33.8567844,151.2152967,12.5,\r\n"
               "間ノ岳,35.6461,138.2284,,\r\n");
    const std::string out = dir_.path("out.gpx");
    ASSERT_TRUE(convert("unicsv", in, "gpx", out));

    const Result<ExchangeRead> r = readGpx(out);
    ASSERT_TRUE(r.ok()) << r.error().description() << "\n" << readBytes(out);
    struct Expected {
        std::string name;
        double lat, lon;
        std::optional<double> ele;
        std::string comment;
    };
    const std::vector<Expected> expected = {
        {"北岳", 35.6745, 138.2386, 3193, "二番目, \"白峰\""},
        {"A&B<C>", -33.8567844, 151.2152967, 12.5, ""},
        {"間ノ岳", 35.6461, 138.2284, std::nullopt, ""},
    };
    ASSERT_EQ(r->points.size(), expected.size()) << readBytes(out);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const ExchangePoint& p = r->points[i];
        EXPECT_EQ(p.name, expected[i].name);
        EXPECT_NEAR(p.latitude, expected[i].lat, 1e-9);
        EXPECT_NEAR(p.longitude, expected[i].lon, 1e-9);
        EXPECT_EQ(p.elevation, expected[i].ele);
        // gpsbabel fills an empty comment with the name.
        EXPECT_EQ(p.comment, expected[i].comment.empty() ? expected[i].name : expected[i].comment);
        EXPECT_EQ(p.exact, std::nullopt);
    }
}

// gpsbabel, as GPS units do, writes the name into cmt and desc of a point that has neither; a
// copy becomes no インデックス or コメント of the record, while a text of the point's own stays.
TEST_F(Gpsbabel, ItsCopiesOfTheNameBecomeNoIndexOrComment) {
    const std::string in = dir_.path("in.csv");
    writeBytes(in,
               "name,lat,lon,alt,desc\r\n"
               "間ノ岳,35.6461,138.2284,3190,\r\n"
               "北岳,35.6745,138.2386,3193,二番目\r\n");
    const std::string out = dir_.path("out.gpx");
    ASSERT_TRUE(convert("unicsv", in, "gpx", out));
    const std::string gpx = readBytes(out);
    ASSERT_NE(gpx.find("<cmt>間ノ岳</cmt>"), std::string::npos) << gpx;
    ASSERT_NE(gpx.find("<desc>間ノ岳</desc>"), std::string::npos) << gpx;

    const Result<ExchangeRead> r = readGpx(out);
    ASSERT_TRUE(r.ok()) << r.error().description() << "\n" << gpx;
    ASSERT_EQ(r->points.size(), 2u) << gpx;
    const Record copied = recordOf(r->points[0], 35.6461, 138.2284);
    EXPECT_EQ(copied.name, "間ノ岳");
    EXPECT_EQ(copied.elevation, "3190");
    EXPECT_EQ(copied.index, "");
    EXPECT_EQ(copied.comment, "");
    // gpsbabel writes a description into both too: that is the point's own text, kept.
    const Record own = recordOf(r->points[1], 35.6745, 138.2386);
    EXPECT_EQ(own.index, "二番目");
    EXPECT_EQ(own.comment, "二番目");
}

// gpsbabel keeps our record, though it moves it out of extensions and writes lat and lon with
// nine decimals: the records come back whole, and no point counts as moved.
TEST_F(Gpsbabel, PassesOurRecordsThrough) {
    const auto points = samplePoints();
    const std::string ours = dir_.path("ours.gpx");
    ASSERT_TRUE(writeGpx(ours, points).ok());
    const std::string theirs = dir_.path("theirs.gpx");
    ASSERT_TRUE(convert("gpx", ours, "gpx", theirs));

    const Result<ExchangeRead> r = readGpx(theirs);
    ASSERT_TRUE(r.ok()) << r.error().description();
    ASSERT_EQ(r->points.size(), points.size());
    EXPECT_TRUE(r->warnings.empty());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(points[i].name);
        EXPECT_EQ(r->points[i].exact, points[i].exact);
        EXPECT_NEAR(r->points[i].latitude, points[i].latitude, 1e-9);
        EXPECT_NEAR(r->points[i].longitude, points[i].longitude, 1e-9);
    }
}

}  // namespace
}  // namespace ridgemap::data
