// GPX: the bytes written for a table of points, what other programs' files read as, and every
// kind of bad file with its message and place.
#include "data/gpx.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/exchangetext.hpp"
#include "exchange_samples.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::readAt;
using testing::readBytes;
using testing::samplePoints;
using testing::TempDir;
using testing::writeBytes;

// The bytes gpxBytes must give for samplePoints(), and the input that reads back to the same
// points. An empty text leaves out its element, while ridgemap:record still carries the field as
// an empty attribute, as the second point shows. The last point has no record at all. The first
// record keeps the blank at the end of its name, which the name element loses. Adding or removing
// a line here moves the numbers in kSampleLines.
const std::string kSampleGpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="RIDGEMAP" xmlns="http://www.topografix.com/GPX/1/1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd" xmlns:ridgemap="https://ridgemap.invalid/gpx/1">
  <wpt lat="35.3637667" lon="138.7240083">
    <ele>3776</ele>
    <name>剣ヶ峰</name>
    <cmt>日本最高地点</cmt>
    <desc>53383614</desc>
    <type>01</type>
    <extensions>
      <ridgemap:record lat="35.3637667" lon="138.7240083" name="剣ヶ峰 " latitude="35.2138" longitude="138.4338" elevation="3776" index="53383614" attribute="01" comment="日本最高地点" />
    </extensions>
  </wpt>
  <wpt lat="36.2913806" lon="137.6449917">
    <name>@</name>
    <extensions>
      <ridgemap:record lat="36.2913806" lon="137.6449917" name="@" latitude="36.1717" longitude="137.3853" elevation="" index="" attribute="" comment="" />
    </extensions>
  </wpt>
  <wpt lat="36.3437583" lon="137.6461139">
    <ele>3180</ele>
    <name>槍ヶ岳</name>
    <cmt>北鎌尾根, "大槍"の肩</cmt>
    <type>02</type>
    <extensions>
      <ridgemap:record lat="36.3437583" lon="137.6461139" name="槍ヶ岳" latitude="36.2026" longitude="137.3857" elevation="3180" index="" attribute="02" comment="北鎌尾根, &quot;大槍&quot;の肩" />
    </extensions>
  </wpt>
  <wpt lat="35.7565361" lon="136.6316917">
    <ele>1234.5</ele>
    <name>A&amp;B&lt;C&gt;岳</name>
    <extensions>
      <ridgemap:record lat="35.7565361" lon="136.6316917" name="A&amp;B&lt;C>岳" latitude="35.4512" longitude="136.3805" elevation="1234.5" index="" attribute="" comment="" />
    </extensions>
  </wpt>
  <wpt lat="-33.8567844" lon="151.2152967">
    <ele>1520.25</ele>
    <name>GPS 点</name>
    <cmt>from GPS</cmt>
  </wpt>
</gpx>
)";

// The wpt start tag's line for each point of the sample.
constexpr std::array<long, 5> kSampleLines{3, 13, 19, 28, 35};

// A GPX 1.1 file around the given body.
std::string gpx(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n" +
           body + "</gpx>\n";
}

// A point without elevation or exact record, so it is written without a ridgemap:record. Its item
// and line keep their defaults, and tests that compare read points set them afterwards.
ExchangePoint plain(std::string name, double lat, double lon) {
    ExchangePoint p;
    p.name = std::move(name);
    p.latitude = lat;
    p.longitude = lon;
    return p;
}

// Compares the whole text, so a change in indentation, attribute order, escaping or the choice of
// elements left out shows up here. Note that > is escaped in element text but stands as it is in
// an attribute value.
TEST(GpxWrite, SampleTableByteForByte) {
    const auto points = samplePoints();
    const Result<std::string> bytes = gpxBytes(points);
    ASSERT_TRUE(bytes.ok()) << bytes.error().description();
    EXPECT_EQ(*bytes, kSampleGpx);
}

TEST(GpxWrite, DegreesAtSevenDecimalsOnTheMeridiansGpxAllows) {
    struct Case {
        double lat, lon;
        const char* expected;  // the wpt's attributes
    };
    // Rounding has to come before the sign and the meridian are settled. -0.00000004 rounds to
    // zero and must not come out as -0.0000000. 179.99999996 is below 180 but rounds to
    // 180.0000000, so a test for 180 on the unrounded value would let through a longitude that GPX
    // does not allow.
    const std::vector<Case> cases = {
        {35.36055555, 138.72749995, R"(lat="35.3605556" lon="138.7275000")"},
        {-0.00000004, -0.00000004, R"(lat="0.0000000" lon="0.0000000")"},
        {90.0, -180.0, R"(lat="90.0000000" lon="-180.0000000")"},
        // 180 is the same meridian as -180, and GPX stops short of it.
        {-90.0, 180.0, R"(lat="-90.0000000" lon="-180.0000000")"},
        {1.0, 179.99999996, R"(lat="1.0000000" lon="-180.0000000")"},
    };
    for (const Case& c : cases) {
        // With no name and no other text the wpt is closed in its own tag, so the search below can
        // pin the attributes between the start of the tag and the end of the file.
        const std::vector<ExchangePoint> points{plain("", c.lat, c.lon)};
        const Result<std::string> bytes = gpxBytes(points);
        ASSERT_TRUE(bytes.ok());
        EXPECT_NE(bytes->find(std::string("\n  <wpt ") + c.expected + " />\n</gpx>\n"),
                  std::string::npos)
            << *bytes;
    }
}

// The caller shifts whole-second packed positions to WGS 84 and back; seven decimals must keep
// every packed second, with the rounding far inside half a second.
TEST(GpxWrite, SevenDecimalsKeepEveryPackedSecondThroughADatumShift) {
    // A fixed seed draws the same points in each run, so the index printed by a failing assertion
    // can be looked up again.
    std::mt19937 rng(4711);
    // Both ends of the range can be drawn. Whole seconds are the finest step a packed text with
    // four decimals can hold.
    std::uniform_int_distribution<int> latSeconds(24 * 3600, 46 * 3600);
    std::uniform_int_distribution<int> lonSeconds(122 * 3600, 154 * 3600);
    // Tokyo to WGS 84 across Japan moves a point some 10 to 12 seconds north and west; the shift
    // varies across the country, so it is drawn per point.
    std::uniform_real_distribution<double> shift(-0.0040, 0.0040);
    // Turns whole seconds into degrees.minutes-seconds. 127298 gives 127298 / 3600 = 35 degrees,
    // 127298 / 60 % 60 = 21 minutes and 127298 % 60 = 38 seconds, so 35 + 0.21 + 0.0038 is written
    // 35.2138. The divisions on integers drop the remainders and must stay integer divisions.
    auto packed = [](int seconds, const char* pattern) {
        return core::formatNumber(
            seconds / 3600 + (seconds / 60 % 60) / 100.0 + (seconds % 60) / 10000.0, pattern);
    };
    // points and shifts run in parallel: entry i of one belongs to entry i of the other, which the
    // comparison below needs to take the right shift off again.
    std::vector<ExchangePoint> points;
    std::vector<std::pair<double, double>> shifts;
    for (int i = 0; i < 20000; ++i) {
        const std::string lat = packed(latSeconds(rng), "00.0000");
        const std::string lon = packed(lonSeconds(rng), "000.0000");
        // Declarators are evaluated from left to right, so latitude takes its shift first. Drawn
        // inside the argument list of a call, the two could come in either order. The largest
        // shift, 0.0040 degrees, is 14.4 seconds.
        const double dLat = shift(rng), dLon = shift(rng);
        // The exact record keeps the packed texts as drawn, while the position handed to the
        // writer is those texts in decimal degrees plus the shift, as if a caller had changed the
        // datum.
        points.push_back(exchangePoint({"p", lat, lon, "", "", "", ""},
                                       core::DR(core::val(lat)) + dLat,
                                       core::DR(core::val(lon)) + dLon));
        shifts.emplace_back(dLat, dLon);
    }
    const Result<ExchangeRead> back = readGpxFromBytes(*gpxBytes(points));
    ASSERT_TRUE(back.ok());
    ASSERT_EQ(back->points.size(), points.size());
    double worstSeconds = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Taking the shift off leaves the original position plus the rounding of the written text.
        // The packed text is then built from this position and compared with the one drawn, not
        // with the record that came back in the file, so the seven decimals alone are put to the
        // test.
        const double lat = back->points[i].latitude - shifts[i].first;
        const double lon = back->points[i].longitude - shifts[i].second;
        ASSERT_EQ(core::packedForDisplay(lat, "00.0000"), points[i].exact->latitude) << i;
        ASSERT_EQ(core::packedForDisplay(lon, "000.0000"), points[i].exact->longitude) << i;
        worstSeconds =
            std::max({worstSeconds, std::fabs(lat - core::DR(core::val(points[i].exact->latitude))),
                      std::fabs(lon - core::DR(core::val(points[i].exact->longitude)))});
    }
    // Rounding to seven decimals moves a value by at most 0.00000005 degrees, which is 0.00018
    // seconds. The bound lies just above that, and far below the half second at which a packed
    // text would turn into its neighbour.
    EXPECT_LT(worstSeconds * 3600.0, 0.0002);
}

TEST(GpxWrite, RefusesPointsItCannotWrite) {
    struct Case {
        const char* label;
        ExchangePoint point;
        std::string description;
    };
    // Starts from a point that can be written and changes one thing, so each expected message can
    // have only one cause. The point has an exact record, which lets a case damage p.exact without
    // setting it first.
    auto with = [](auto change) {
        ExchangePoint p = exchangePoint({"岳", "35.4512", "136.3805", "", "", "", ""}, 35.0, 136.0);
        change(p);
        return p;
    };
    // Each message names the point by its place and name, and then the field. A NaN latitude gets
    // the message for a value out of range: NaN compares false with both bounds, so the check must
    // be one it cannot slip through. The bytes 8C 95 are not UTF-8, because 8C can only continue a
    // character. Texts holding a NUL are built with an explicit length, since a plain literal
    // would end at the NUL.
    const std::vector<Case> cases = {
        {"latitude past the pole", with([](ExchangePoint& p) { p.latitude = 90.5; }),
         "ファイルの形式が正しくありません（2番目の地点「岳」の緯度が -90〜90 "
         "の範囲にありません）"},
        {"latitude not a number", with([](ExchangePoint& p) { p.latitude = std::nan(""); }),
         "ファイルの形式が正しくありません（2番目の地点「岳」の緯度が -90〜90 "
         "の範囲にありません）"},
        {"longitude past 180", with([](ExchangePoint& p) { p.longitude = -180.5; }),
         "ファイルの形式が正しくありません（2番目の地点「岳」の経度が -180〜180 "
         "の範囲にありません）"},
        {"elevation infinite", with([](ExchangePoint& p) { p.elevation = INFINITY; }),
         "ファイルの形式が正しくありません（2番目の地点「岳」の標高が数値ではありません）"},
        {"control character in the name", with([](ExchangePoint& p) { p.name = "岳\x01"; }),
         "ファイルに書けない文字があります（2番目の地点「岳\x01」の名前に GPX "
         "に書けない文字（U+0001）"
         "があります）"},
        {"not UTF-8", with([](ExchangePoint& p) { p.comment = "\x8C\x95"; }),
         "ファイルに書けない文字があります（2番目の地点「岳」のコメントが UTF-8 ではありません）"},
        {"control character in an exact text",
         with([](ExchangePoint& p) { p.exact->index = "A\x1F"; }),
         "ファイルに書けない文字があります（2番目の地点「岳」のインデックスに GPX に書けない文字"
         "（U+001F）があります）"},
        // Never written cut short where the NUL stands.
        {"NUL in the name", with([](ExchangePoint& p) { p.name = std::string("北\0岳", 7); }),
         "ファイルに書けない文字があります（2番目の地点「北" + std::string(1, '\0') +
             "岳」の名前に GPX に書けない文字（U+0000）があります）"},
        {"NUL in an exact text",
         with([](ExchangePoint& p) { p.exact->comment = std::string("x\0y", 3); }),
         "ファイルに書けない文字があります（2番目の地点「岳」のコメントに GPX に書けない文字"
         "（U+0000）があります）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The good point goes first, so the bad one is number 2 in the message. That shows places
        // count from 1, and that one bad point refuses the whole table and not just itself.
        const std::vector<ExchangePoint> points{samplePoints()[0], c.point};
        const Result<std::string> bytes = gpxBytes(points);
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().description(), c.description);
    }
}

// A NUL is refused as every other control character is, in a plain text and an exact one alike,
// and never cut off with what follows it.
TEST(GpxWrite, RefusesANulInsteadOfCuttingTheText) {
    // The length counts three bytes for each kanji and one for the NUL. Without it the string
    // would hold 北 alone and the test would pass nothing forbidden to the writer.
    const std::string name("北\0岳", 7);
    for (const bool exact : {false, true}) {
        SCOPED_TRACE(exact);
        // Both branches of the conditional below are strings inside p, so the assignment goes into
        // the field chosen: the name of the exact record or the plain name. The other one stays
        // good, so the refusal can come only from the one changed.
        ExchangePoint p =
            exchangePoint({"北岳", "35.4023", "138.1452", "", "", "", ""}, 35.7, 138.2);
        (exact ? p.exact->name : p.name) = name;
        const Result<std::string> bytes = gpxBytes(std::vector<ExchangePoint>{p});
        ASSERT_FALSE(bytes.ok());
        EXPECT_EQ(bytes.error().kind, ErrorKind::NotEncodable);
        EXPECT_NE(bytes.error().description().find("名前に GPX に書けない文字（U+0000）"),
                  std::string::npos)
            << bytes.error().description();
    }
}

TEST(GpxWrite, ReplacesTheFileWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.path("points.gpx");
    // Old contents stand in the file first, so the test sees a file being replaced and not merely
    // created. The same contents are put back before the failing writes, which must leave them as
    // they are.
    writeBytes(path, "old");
    const auto points = samplePoints();
    ASSERT_TRUE(writeGpx(path, points).ok());
    EXPECT_EQ(readBytes(path), kSampleGpx);

    // A disk that fills up keeps the file as it was.
    writeBytes(path, "old");
    // The limit of 1000 bytes is less than the sample needs, so the write fails part way with
    // EFBIG, which is reported as a full disk. The limit object lives only inside this block.
    // Where no limit can be set, the checks after the block still hold, because nothing was
    // written.
    if (testing::FileSizeLimit::available()) {
        testing::FileSizeLimit limit(1000);
        const Status full = writeGpx(path, points);
        ASSERT_FALSE(full.ok());
        EXPECT_EQ(full.error().description(), "ディスクの空きがありません (EFBIG)");
    }
    EXPECT_EQ(readBytes(path), "old");
    // The folder must hold the target alone: a temporary file left behind after the failure would
    // appear in the listing.
    EXPECT_EQ(dir.listing(), std::set<std::string>{"points.gpx"});
    // So does a disk that fills up when many buffers of a large file are already written.
    std::vector<ExchangePoint> many;
    // Repeats the five sample points up to 3000, far more than the 307200 bytes that the second
    // limit lets through, so the failure comes late in the writing instead of at its start.
    for (int i = 0; i < 3000; ++i)
        many.push_back(points[static_cast<std::size_t>(i) % points.size()]);
    if (testing::FileSizeLimit::available()) {
        testing::FileSizeLimit limit(300 << 10);
        const Status full = writeGpx(path, many);
        ASSERT_FALSE(full.ok());
        EXPECT_EQ(full.error().kind, ErrorKind::DiskFull);
    }
    EXPECT_EQ(readBytes(path), "old");
    EXPECT_EQ(dir.listing(), std::set<std::string>{"points.gpx"});

    // A folder as the target and a parent folder that does not exist are both refused, each with
    // its own error. The writer does not create missing folders.
    const Status folder = writeGpx(dir.dir().string(), points);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().kind, ErrorKind::IsFolder);
    const Status missing = writeGpx(dir.path("no/such/points.gpx"), points);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description(), "ファイルが見つかりません (ENOENT)");
}

TEST(GpxRead, OurFileGivesEveryPointBackWithItsLine) {
    const Result<ExchangeRead> r = readGpxFromBytes(kSampleGpx);
    ASSERT_TRUE(r.ok()) << r.error().description();
    const auto points = samplePoints();
    ASSERT_EQ(r->points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Besides its contents, each point must carry its place in the file, counted from 1, and
        // the line its wpt starts on. Other messages build on these two numbers, as the warnings
        // about moved points do.
        EXPECT_EQ(r->points[i], readAt(points[i], static_cast<long>(i) + 1, kSampleLines[i])) << i;
    }
    EXPECT_TRUE(r->warnings.empty());
}

TEST(GpxRead, FilesOfOtherProgramsAndEncodings) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<ExchangePoint> points;  // line and item included
        std::vector<std::string> warnings;
    };
    // Takes the GPX names in the order ele, cmt, desc, type and puts them where the reader must:
    // desc becomes the index, type the attribute and cmt the comment.
    auto point = [](std::string name, double lat, double lon, std::optional<double> ele,
                    std::string cmt, std::string desc, std::string type, long item, long line) {
        ExchangePoint p = plain(std::move(name), lat, lon);
        p.elevation = ele;
        p.comment = std::move(cmt);
        p.index = std::move(desc);
        p.attribute = std::move(type);
        p.item = item;
        p.line = line;
        return p;
    };
    const std::string cp932Name = *encodeCp932("北岳");
    // In the route case the items are 1, 3 and 4: the route point passed over as a repeat still
    // uses up number 2, so a message counts points as they stand in the file. The three track
    // points are counted across both segments of the one track. In the prefixed case blanks around
    // a number are dropped, and an ele of blanks alone means no elevation instead of an error.
    const std::vector<Case> cases = {
        {"GPX 1.0 as gpsbabel writes it",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.0\" creator=\"GPSBabel\" "
         "xmlns=\"http://www.topografix.com/GPX/1/0\">\n<time>2024-01-01T00:00:00Z</time>\n"
         "<wpt lat=\"35.363333300\" lon=\"138.731666700\">\n  <ele>3776.200</ele>\n"
         "  <name>剣ヶ峰</name>\n  <cmt>d</cmt>\n  <desc>c, &quot;q&quot;</desc>\n</wpt>\n</gpx>\n",
         {point("剣ヶ峰", 35.3633333, 138.7316667, 3776.2, "d", "c, \"q\"", "", 1, 4)},
         {}},
        {"prefixed namespace, CDATA, blanks around texts, empty ele",
         "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"x\">"
         "<g:wpt lat=\" 1.5 \" lon=\"-2.25\"><g:ele> </g:ele><g:name>\n  <![CDATA[a<b>]]>\n"
         "</g:name><g:type> Summit </g:type></g:wpt></g:gpx>",
         {point("a<b>", 1.5, -2.25, std::nullopt, "", "", "Summit", 1, 1)},
         {}},
        {"route points, one repeating a waypoint; tracks passed over",
         gpx("<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt>\n<rte><name>r</name>\n"
             "<rtept lat=\"1\" lon=\"2\"><name>A</name></rtept>\n"
             "<rtept lat=\"1.0\" lon=\"2\"><name>A</name></rtept>\n"
             "<rtept lat=\"3\" lon=\"4\"><name>B</name></rtept>\n</rte>\n"
             "<trk><trkseg><trkpt lat=\"5\" lon=\"6\"/><trkpt lat=\"7\" lon=\"8\"/></trkseg>"
             "<trkseg><trkpt lat=\"9\" lon=\"9\"/></trkseg></trk>\n"),
         {point("A", 1, 2, std::nullopt, "", "", "", 1, 3),
          point("A", 1, 2, std::nullopt, "", "", "", 3, 6),
          point("B", 3, 4, std::nullopt, "", "", "", 4, 7)},
         {"ウェイポイントと同じルートの点 1点は一度だけ読み込みました",
          "トラック 1本（3点）は地点ではないので読み込みません"}},
        {"Shift_JIS declared",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<gpx version=\"1.1\" creator=\"x\">\r\n"
         "<wpt lat=\"35.6\" lon=\"138.2\"><name>" +
             cp932Name + "</name></wpt></gpx>",
         {point("北岳", 35.6, 138.2, std::nullopt, "", "", "", 1, 3)},
         {}},
        {"byte-order mark",
         "\xEF\xBB\xBF" + gpx("<wpt lat=\"1\" lon=\"1\"><name>x</name></wpt>\n"),
         {point("x", 1, 1, std::nullopt, "", "", "", 1, 3)},
         {}},
        {"a record of another namespace is not ours",
         gpx("<wpt lat=\"1\" lon=\"1\"><name>x</name><extensions><o:record "
             "xmlns:o=\"urn:other\"><o:name>y</o:name></o:record></extensions></wpt>\n"),
         {point("x", 1, 1, std::nullopt, "", "", "", 1, 3)},
         {}},
    };
    // Warnings are compared as a whole list, so a case with an empty list also requires that
    // nothing is said about the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<ExchangeRead> r = readGpxFromBytes(c.bytes);
        ASSERT_TRUE(r.ok()) << r.error().description();
        EXPECT_EQ(r->points, c.points);
        EXPECT_EQ(r->warnings, c.warnings);
    }
}

// gpsbabel passes our record through, but as a child of wpt instead of inside extensions, and
// rewrites lat and lon with nine decimals.
TEST(GpxRead, OurRecordWhereGpsbabelPutsIt) {
    const std::string bytes =
        "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:ridgemap=\"https://ridgemap.invalid/gpx/1\" version=\"1.1\" creator=\"GPSBabel\">\n"
        "  <wpt lat=\"36.291380600\" lon=\"137.644991700\">\n    <name>@</name>\n"
        "    <cmt>@</cmt>\n    <desc>@</desc>\n"
        "    <ridgemap:record lat=\"36.2913806\" lon=\"137.6449917\" name=\"@\" "
        "latitude=\"36.1717\" longitude=\"137.3853\" elevation=\"\" index=\"\" attribute=\"\" "
        "comment=\"\"/>\n  </wpt>\n</gpx>\n";
    // The record must be found as a direct child of wpt too. 36.291380600 and 36.2913806 are the
    // same position, so the nine decimals do not make the point count as moved, and the packed
    // texts stay.
    const Result<ExchangeRead> r = readGpxFromBytes(bytes);
    ASSERT_TRUE(r.ok()) << r.error().description();
    ASSERT_EQ(r->points.size(), 1u);
    EXPECT_EQ(r->points[0].exact, samplePoints()[1].exact);
    // The plain comment comes from the cmt element, which here repeats the name, while the comment
    // in our record is empty. The two are kept apart, so the text put in by the other program does
    // not get into the exact record.
    EXPECT_EQ(r->points[0].comment, "@");
    EXPECT_TRUE(r->warnings.empty());
}

// Attribute values keep what element texts may lose: blanks at the ends, tabs, line breaks
// (written as character references); in any order, and a field left out is empty.
TEST(GpxRead, RecordTextsKeepEveryCharacter) {
    // A parser turns a literal tab or line break in an attribute value into a blank, so only
    // character references bring them through. The record's lat and lon match the wpt, otherwise
    // the packed latitude 01.0000 would be dropped.
    const std::string bytes =
        gpx("<wpt lat=\"1\" lon=\"2\"><extensions><r:record "
            "xmlns:r=\"https://ridgemap.invalid/gpx/1\" comment=\" two&#10;lines&#9;tab \" "
            "lat=\"1\" lon=\"2\" name=\"　全角　\" latitude=\"01.0000\"/></extensions></wpt>\n");
    const Result<ExchangeRead> r = readGpxFromBytes(bytes);
    ASSERT_TRUE(r.ok()) << r.error().description();
    // The fields stand in the order name, latitude, longitude, elevation, index, attribute,
    // comment. Longitude is among those the file leaves out, and comes back empty although the wpt
    // has a position.
    EXPECT_EQ(r->points[0].exact,
              (Record{"　全角　", "01.0000", "", "", "", "", " two\nlines\ttab "}));

    // The round trip keeps tabs and blanks but unifies line ends: CR LF becomes one LF, not two,
    // and a single CR becomes an LF as well. A text with CR therefore does not come back byte for
    // byte.
    ExchangePoint p = plain("n", 1, 2);
    p.exact = Record{" a\tb ", "1", "2", "", "", "", "x\r\ny\rz"};
    const std::vector<ExchangePoint> points{p};
    const Result<std::string> written = gpxBytes(points);
    ASSERT_TRUE(written.ok());
    EXPECT_NE(written->find(R"(name=" a&#09;b ")"), std::string::npos) << *written;
    const Result<ExchangeRead> back = readGpxFromBytes(*written);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->points[0].exact, (Record{" a\tb ", "1", "2", "", "", "", "x\ny\nz"}));
}

TEST(GpxRead, PointMovedByAnotherProgramKeepsItsPositionAndDropsThePackedTexts) {
    struct Case {
        const char* label;
        const char* wpt;     // the wpt's lat and lon
        const char* record;  // our record's lat and lon attributes
        bool moved;
    };
    // The cases enclose the tolerance from both sides. Rounding to five decimals shifts the
    // latitude by 0.0000039 degrees, about 0.4 m, and must pass; 0.000012 degrees, in either
    // direction, must not. Longitudes are compared around the circle: 179.999999 and -180 are
    // 0.000001 degrees apart, not nearly 360. A record without its own position cannot be checked
    // and so counts as moved.
    const std::vector<Case> cases = {
        {"untouched", R"(lat="35.7565361" lon="136.6316917")",
         R"(lat="35.7565361" lon="136.6316917")", false},
        {"rounded to five decimals", R"(lat="35.75654" lon="136.63169")",
         R"(lat="35.7565361" lon="136.6316917")", false},
        {"moved 1.3 m north", R"(lat="35.7565481" lon="136.6316917")",
         R"(lat="35.7565361" lon="136.6316917")", true},
        {"moved 1.1 m east", R"(lat="35.7565361" lon="136.6317037")",
         R"(lat="35.7565361" lon="136.6316917")", true},
        {"across the date line", R"(lat="0" lon="179.999999")", R"(lat="0" lon="-180.0000000")",
         false},
        {"record without its position", R"(lat="35.7565361" lon="136.6316917")", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string bytes =
            gpx(std::string("<wpt ") + c.wpt +
                "><name>A&amp;B&lt;C&gt;岳</name><extensions>"
                "<ridgemap:record xmlns:ridgemap=\"https://ridgemap.invalid/gpx/1\" " +
                c.record +
                " name=\"A&amp;B&lt;C&gt;岳\" latitude=\"35.4512\" longitude=\"136.3805\" "
                "elevation=\"1234.5\"/></extensions></wpt>\n");
        const Result<ExchangeRead> r = readGpxFromBytes(bytes);
        ASSERT_TRUE(r.ok()) << r.error().description();
        ASSERT_EQ(r->points.size(), 1u);
        // The record must be present even for a moved point: name and elevation do not depend on
        // the position and are kept. Only the packed latitude and longitude are emptied, since
        // they would otherwise contradict the new position.
        const Record& exact = *r->points[0].exact;
        EXPECT_EQ(exact.name, "A&B<C>岳");
        EXPECT_EQ(exact.elevation, "1234.5");
        EXPECT_EQ(exact.latitude, c.moved ? "" : "35.4512");
        EXPECT_EQ(exact.longitude, c.moved ? "" : "136.3805");
        // For a moved point recordOf has to build the packed text from the position it is given:
        // 35.4522 degrees is 35 degrees and 27.132 minutes, and 0.132 minutes is 7.92 seconds,
        // which rounds to 8 and gives 35.2708.
        if (c.moved) {
            EXPECT_EQ(r->warnings, std::vector<std::string>{
                                       "1番目のウェイポイント（3行目）は別のプログラムで位置が"
                                       "変わっているため、緯度・経度は位置から作ります"});
            // The record then takes its position where the caller's datum puts it.
            EXPECT_EQ(recordOf(r->points[0], 35.4522, 136.3795).latitude, "35.2708");
        } else {
            EXPECT_TRUE(r->warnings.empty());
        }
    }
}

TEST(GpxRead, BadFilesNameTheLineAndTheWaypoint) {
    struct Case {
        const char* label;
        std::string bytes;
        ErrorKind kind;
        long line;
        std::string description;
    };
    const std::string two =
        "<wpt lat=\"1\" lon=\"1\"><name>ok</name></wpt>\n";  // line 3; the bad one is line 4
    const std::vector<Case> cases = {
        {"empty", "", ErrorKind::BadFormat, 0,
         "ファイルの形式が正しくありません（XML ではありません（要素がひとつもありません））"},
        {"plain text", "waypoints:\n剣ヶ峰 35.2138 138.4338\n", ErrorKind::BadFormat, 0,
         "ファイルの形式が正しくありません（XML ではありません（要素がひとつもありません））"},
        {"cut short",
         "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"x\">\n" + two +
             "<wpt lat=\"2\" lon=\"2\"><name>cu",
         ErrorKind::BadFormat, 4,
         "4行目: "
         "ファイルの形式が正しくありません（途中で切れています（閉じていない要素があります））"},
        {"tags that do not match", gpx(two + "<wpt lat=\"2\" lon=\"2\"></name></wpt>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（開始タグと終了タグが対応していません）"},
        {"broken attribute", gpx(two + "<wpt lat=2 lon=\"2\"/>\n"), ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（XML として読めない書き方があります）"},
        {"not GPX", "<?xml version=\"1.0\"?>\n<kml><Placemark/></kml>\n", ErrorKind::BadFormat, 2,
         "2行目: ファイルの形式が正しくありません（GPX "
         "ではありません（最上位の要素が「kml」です））"},
        {"not GPX, under a prefix",
         "<k:kml xmlns:k=\"http://www.opengis.net/kml/2.2\"><k:Placemark/></k:kml>\n",
         ErrorKind::BadFormat, 1,
         "1行目: ファイルの形式が正しくありません（GPX "
         "ではありません（最上位の要素が「k:kml」です））"},
        {"no waypoints", gpx("<metadata/>\n"), ErrorKind::BadFormat, 0,
         "ファイルの形式が正しくありません（ウェイポイントがありません）"},
        {"only a track", gpx("<trk><trkseg><trkpt lat=\"1\" lon=\"1\"/></trkseg></trk>\n"),
         ErrorKind::BadFormat, 0,
         "ファイルの形式が正しくありません（ウェイポイントがありません（トラックの点は地点として"
         "読み込みません））"},
        {"latitude missing", gpx(two + "<wpt lon=\"2\"/>\n"), ErrorKind::BadFormat, 4,
         "4行目: "
         "ファイルの形式が正しくありません（2番目のウェイポイントの緯度（lat）がありません）"},
        {"latitude not a number", gpx(two + "<wpt lat=\"35,5\" lon=\"2\"/>\n"),
         ErrorKind::NotANumber, 4,
         "4行目: 数値ではありません（2番目のウェイポイントの緯度（lat）「35,5」）"},
        {"latitude out of range", gpx(two + "<wpt lat=\"-90.5\" lon=\"2\"/>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（2番目のウェイポイントの緯度（lat）「-90.5」が "
         "-90〜90 の範囲にありません）"},
        {"longitude out of range", gpx(two + "<wpt lat=\"1\" lon=\"180.5\"/>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（2番目のウェイポイントの経度（lon）「180.5」が "
         "-180〜180 の範囲にありません）"},
        {"longitude empty", gpx(two + "<wpt lat=\"1\" lon=\"\"/>\n"), ErrorKind::NotANumber, 4,
         "4行目: 数値ではありません（2番目のウェイポイントの経度（lon）「」）"},
        {"elevation not a number", gpx(two + "<wpt lat=\"1\" lon=\"1\"><ele>high</ele></wpt>\n"),
         ErrorKind::NotANumber, 4,
         "4行目: 数値ではありません（2番目のウェイポイントの標高（ele）「high」）"},
        {"route point", gpx(two + "<rte>\n<rtept lat=\"x\" lon=\"1\"/></rte>\n"),
         ErrorKind::NotANumber, 5,
         "5行目: 数値ではありません（2番目のウェイポイント（ルートの点）の緯度（lat）「x」）"},
        {"control character by reference",
         gpx(two + "<wpt lat=\"1\" lon=\"1\"><name>a&#1;</name></wpt>\n"), ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（2番目のウェイポイントの名前（name）に XML で"
         "使えない文字（U+0001）があります）"},
        {"character reference past Unicode",
         gpx(two + "<wpt lat=\"1\" lon=\"1\"><name>a&#x110000;</name></wpt>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（2番目のウェイポイントの名前（name）に XML で"
         "使えない文字参照があります）"},
        {"surrogate by reference in our record",
         gpx(two + "<wpt lat=\"1\" lon=\"1\"><extensions><r:record "
                   "xmlns:r=\"https://ridgemap.invalid/gpx/1\" comment=\"&#xD800;\"/>"
                   "</extensions></wpt>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（2番目のウェイポイントのridgemap:record の "
         "comment に XML で使えない文字参照があります）"},
        // A text is refused whole, never cut where the character stands.
        {"NUL by reference", gpx(two + "<wpt lat=\"1\" lon=\"1\"><name>北&#0;岳</name></wpt>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（2番目のウェイポイントの名前（name）に XML で"
         "使えない文字（U+0000）があります）"},
        {"NUL by reference in our record",
         gpx(two + "<wpt lat=\"1\" lon=\"1\"><extensions><ridgemap:record "
                   "xmlns:ridgemap=\"https://ridgemap.invalid/gpx/1\" name=\"北\" "
                   "comment=\"北&#x0;岳\"/></extensions></wpt>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（2番目のウェイポイントのridgemap:record の "
         "comment に XML で使えない文字（U+0000）があります）"},
        {"NUL byte",
         gpx(two + "<wpt lat=\"1\" lon=\"1\"><name>北" + std::string(1, '\0') +
             "岳</name></wpt>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（2番目のウェイポイントの名前（name）に XML で"
         "使えない文字（U+0000）があります）"},
        {"control byte in a route point's comment",
         gpx(two + "<rte><rtept lat=\"1\" lon=\"1\">\n<cmt>a\x1B</cmt></rtept></rte>\n"),
         ErrorKind::BadFormat, 5,
         "5行目: ファイルの形式が正しくありません（2番目のウェイポイント（ルートの点）のコメント"
         "（cmt）に XML で使えない文字（U+001B）があります）"},
        {"reference in a waypoint's latitude", gpx(two + "<wpt lon=\"1\"\n lat=\"&#1;\"/>\n"),
         ErrorKind::BadFormat, 5,
         "5行目: ファイルの形式が正しくありません（2番目のウェイポイントの緯度（lat）に XML で"
         "使えない文字（U+0001）があります）"},
        {"a prefix nothing declares", gpx(two + "<g:wpt lat=\"1\" lon=\"1\"/>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（宣言されていない名前空間の接頭辞があります）"},
        {"text after the end", gpx(two) + "<wpt/>\n", ErrorKind::BadFormat, 5,
         "5行目: ファイルの形式が正しくありません（最上位の要素の後にも続きがあります）"},
        {"blanks alone", std::string(100000, ' ') + "\n\t\r\n", ErrorKind::BadFormat, 0,
         "ファイルの形式が正しくありません（XML ではありません（要素がひとつもありません））"},
        {"not UTF-8", gpx(two + "<wpt lat=\"1\" lon=\"1\"><name>\x96\x6B\x8A\x78</name></wpt>\n"),
         ErrorKind::BadFormat, 4,
         "4行目: ファイルの形式が正しくありません（UTF-8 として読めないバイトがあります（Shift_JIS "
         "なら XML 宣言に encoding=\"Shift_JIS\" が要ります））"},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n" + gpx(two).substr(39),
         ErrorKind::BadFormat, 1,
         "1行目: ファイルの形式が正しくありません（文字コード「EUC-JP」の GPX には対応していません"
         "（UTF-8 か Shift_JIS にしてください））"},
        {"UTF-16", std::string("\xFF\xFE<\0g\0", 6), ErrorKind::BadFormat, 1,
         "1行目: ファイルの形式が正しくありません（UTF-16 や UTF-32 の GPX には対応していません"
         "（UTF-8 にしてください））"},
        {"document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx SYSTEM \"gpx.dtd\">\n" + gpx(two),
         ErrorKind::BadFormat, 2,
         "2行目: ファイルの形式が正しくありません（文書型宣言（DOCTYPE）のある GPX は読みません"
         "（実体の展開を防ぐため））"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<ExchangeRead> r = readGpxFromBytes(c.bytes);
        ASSERT_FALSE(r.ok());
        // Kind and line are checked apart from the description, because a caller can use them
        // without taking the text apart.
        EXPECT_EQ(r.error().kind, c.kind);
        EXPECT_EQ(r.error().line, c.line);
        EXPECT_EQ(r.error().description(), c.description);
    }
}

// What a damaged or hostile file cannot do: make a text, a tag or the parser's memory as large as
// the file.
TEST(GpxRead, NoPartOfAFileTakesMemoryTheSizeOfTheFile) {
    // A case with a description must fail with it. An empty description stands for the one case
    // that must be read.
    struct Case {
        const char* label;
        std::string bytes;
        std::string description;  // empty: read, with a name of the longest length
    };
    // The limit itself is still allowed: a text of exactly kMaxPointTextBytes is read whole and
    // one byte more is refused, for element texts and record attributes alike.
    const std::string longest(kMaxPointTextBytes, 'a');
    const std::string record =
        "<extensions><ridgemap:record "
        "xmlns:ridgemap=\"https://ridgemap.invalid/gpx/1\" comment=\"";
    std::string nested;
    // Nothing closes these elements, but the expected error is the one about nesting and not the
    // one about tags that do not match. The reader must therefore give up on the depth before it
    // reaches the end of the body.
    for (int i = 0; i < 1000000; ++i) nested += "<a>";
    const std::vector<Case> cases = {
        {"a name of the longest length",
         gpx("<wpt lat=\"1\" lon=\"1\"><name>" + longest + "</name></wpt>\n"), ""},
        {"a name a byte longer",
         gpx("<wpt lat=\"1\" lon=\"1\">\n<name>" + longest + "a</name></wpt>\n"),
         "3行目: ファイルの形式が正しくありません（1番目のウェイポイントの名前（name）が長すぎ"
         "ます（1 MiB を超えています））"},
        {"a field of our record a byte longer",
         gpx("<wpt lat=\"1\" lon=\"1\">" + record + longest + "a\"/></extensions></wpt>\n"),
         "3行目: ファイルの形式が正しくありません（1番目のウェイポイントのridgemap:record の "
         "comment が長すぎます（1 MiB を超えています））"},
        {"a comment of 40 MiB", gpx("<!--" + std::string(40 << 20, 'x') + "-->\n"),
         "3行目: ファイルの形式が正しくありません（ひとつのタグや注釈が大きすぎるか、要素の入れ子"
         "が深すぎて読めません）"},
        {"elements nested a million deep", gpx(nested),
         "3行目: ファイルの形式が正しくありません（ひとつのタグや注釈が大きすぎるか、要素の入れ子"
         "が深すぎて読めません）"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Result<ExchangeRead> r = readGpxFromBytes(c.bytes);
        if (c.description.empty()) {
            ASSERT_TRUE(r.ok()) << r.error().description();
            EXPECT_EQ(r->points[0].name, longest);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error().description(), c.description);
        }
    }
}

// A file declared Shift_JIS is decoded a piece at a time; a character whose two bytes fall in
// two pieces is one character all the same, wherever the pieces end.
TEST(GpxRead, Cp932CharactersWhereverThePiecesEnd) {
    // The name mixes characters of two bytes with the half-width ｱ of one byte, 11 bytes in all,
    // so the loop below makes 12 passes: from a piece that ends just before the name to one that
    // ends just after it.
    const std::string name = *encodeCp932("北岳ヶ峰ｱ表");  // 表 ends in a backslash
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<gpx version=\"1.1\" creator=\"x\">\n";
    const std::string point = "<wpt lat=\"1\" lon=\"2\"><name>";
    constexpr std::size_t kPiece = detail::ChunkReader::kPiece;
    ASSERT_EQ(name.substr(0, 2), "\x96\x6B");  // 北, two bytes
    TempDir dir;
    // The blanks place the name at offset kPiece - into, so the first piece holds the first into
    // bytes of it. kPiece must be larger than the head, the tag and the name together, or the
    // unsigned subtraction for the blanks would wrap around.
    for (std::size_t into = 0; into <= name.size(); ++into) {
        // Blanks between the elements put the first piece's end into bytes of the name.
        const std::size_t blanks = kPiece - into - head.size() - point.size();
        const std::string bytes =
            head + std::string(blanks, '\n') + point + name + "</name></wpt></gpx>\n";
        // The first piece ends into bytes into the name: after 1, between 北's two bytes.
        ASSERT_EQ(bytes.substr(kPiece - into, name.size()), name);
        const std::string path = dir.path("sjis.gpx");
        writeBytes(path, bytes);
        // The same bytes are read from memory and from a file, since both ways must join a
        // character cut between two pieces.
        for (const Result<ExchangeRead>& r : {readGpxFromBytes(bytes), readGpx(path)}) {
            SCOPED_TRACE(into);
            ASSERT_TRUE(r.ok()) << r.error().description();
            EXPECT_EQ(r->points[0].name, "北岳ヶ峰ｱ表");
            EXPECT_EQ(r->points[0].line, static_cast<long>(blanks) + 3);
        }
    }
}

// Line numbers hold across the pieces the file is read in, whatever ends its lines: a tag begun
// in one piece and ended in the next, a CR LF cut apart, a tag longer than several pieces.
TEST(GpxRead, LinesAcrossThePieces) {
    constexpr std::size_t kPiece = detail::ChunkReader::kPiece;
    std::string body;
    std::vector<long> lines;
    long line = 3;
    for (int i = 0; i < 3000; ++i) {
        if (i == 1500) {
            // A start tag three pieces long, on a line of its own.
            body += "<wpt lat=\"1\" lon=\"1\" note=\"" + std::string(3 * kPiece, 'c') +
                    "\"><name>long</name></wpt>\n";
            lines.push_back(line++);
        }
        body += "<wpt lat=\"1\" lon=\"1\">\n<name>P" + std::to_string(i) + "</name>\n</wpt>\n";
        lines.push_back(line);
        line += 3;
    }
    const std::string lf = gpx(body);
    // Rebuilds the file with another line end in place of each LF. The contents and the expected
    // lines stay the same, so one list of lines serves for all the variants below, a lone CR
    // included.
    auto replaced = [&](const std::string& end) {
        std::string out;
        for (const char c : lf) out += c == '\n' ? end : std::string(1, c);
        return out;
    };
    // A CR LF cut between the first piece and the second: blanks where line 3 starts move one
    // onto the piece's last byte.
    std::string cut = replaced("\r\n");
    // rfind gives the last CR at or before the final byte of the first piece, and as many blanks
    // go in ahead of it as it has to move: a CR at kPiece - 8 needs 7 blanks. They go in front of
    // the first wpt on its own line, so no line number changes.
    const std::size_t line3 = cut.find("<wpt");
    cut.insert(line3, kPiece - 1 - cut.rfind('\r', kPiece - 1), ' ');
    ASSERT_EQ(cut.substr(kPiece - 1, 2), "\r\n");
    // The same cut CR LF the only one in a file of LF.
    std::string one = lf;
    // Here the LF is first moved to offset kPiece, and a CR put in front of it pushes it on to
    // kPiece + 1. Taking away the character ahead of the first wpt then draws everything after it
    // back by one byte, which leaves the CR as the last byte of one piece and the LF as the first
    // of the next. A reader that counted both would be one line too far from there on.
    const std::size_t end = one.rfind('\n', kPiece);
    one.insert(one.find("<wpt"), kPiece - end, ' ');
    ASSERT_EQ(one[kPiece], '\n');
    one.insert(kPiece, 1, '\r');
    ASSERT_EQ(one.substr(kPiece, 2), "\r\n");
    one.erase(one.find("<wpt") - 1, 1);  // the piece's end falls on the CR again
    ASSERT_EQ(one.substr(kPiece - 1, 2), "\r\n");
    for (const auto& [label, bytes] : {std::pair{"LF", lf}, std::pair{"CR LF", replaced("\r\n")},
                                       std::pair{"CR", replaced("\r")}, std::pair{"CR LF cut", cut},
                                       std::pair{"one CR LF, cut", one}}) {
        SCOPED_TRACE(label);
        const Result<ExchangeRead> r = readGpxFromBytes(bytes);
        ASSERT_TRUE(r.ok()) << r.error().description();
        ASSERT_EQ(r->points.size(), lines.size());
        // Stops at the first wrong line, because one miscounted line end would make each later
        // point fail as well.
        for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(r->points[i].line, lines[i]) << i;
    }
}

// The encoding the user names wins over what the file declares; a byte-order mark still says
// UTF-8.
TEST(GpxRead, TheEncodingTheUserNames) {
    const std::string sjis = *encodeCp932("北岳");
    // Leaves out the namespace and keeps the name's bytes as given, so declaration and actual
    // encoding can be made to disagree.
    auto file = [](const std::string& declaration, const std::string& name) {
        return declaration + "<gpx version=\"1.1\" creator=\"x\"><wpt lat=\"1\" lon=\"2\"><name>" +
               name + "</name></wpt></gpx>\n";
    };
    const std::string undeclared = file("", sjis);
    const std::string wronglyDeclared =
        file("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n", "北岳");
    // The name also decides the outcome: nullopt means that reading must fail. Under Guess a file
    // without a declaration is taken as UTF-8, so CP932 bytes are an error. UTF-8 bytes declared
    // as Shift_JIS are read without an error but as wrong characters, and the expected name is
    // what decodeCp932 makes of those bytes.
    const struct {
        const char* label;
        std::string bytes;
        TextEncoding encoding;
        std::optional<std::string> name;  // nullopt: not read
    } cases[] = {
        {"CP932 without a declaration", undeclared, TextEncoding::Guess, std::nullopt},
        {"... read as CP932", undeclared, TextEncoding::Cp932, "北岳"},
        {"UTF-8 declared Shift_JIS", wronglyDeclared, TextEncoding::Guess, decodeCp932("北岳")},
        {"... read as UTF-8", wronglyDeclared, TextEncoding::Utf8, "北岳"},
        {"a byte-order mark against the user's CP932", "\xEF\xBB\xBF" + file("", "北岳"),
         TextEncoding::Cp932, "北岳"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<ExchangePoint> points;
        // Goes through readGpxPoints because it takes the encoding as an argument. The receiver
        // returns an empty Status for each point, which lets the reading go on.
        const auto r = readGpxPoints(
            ExchangeSource::memory(c.bytes),
            [&](ExchangePoint&& p) {
                points.push_back(std::move(p));
                return Status{};
            },
            c.encoding);
        ASSERT_EQ(r.ok(), c.name.has_value());
        if (c.name) {
            ASSERT_EQ(points.size(), 1u);
            EXPECT_EQ(points[0].name, *c.name);
        }
    }
}

// Each point goes on as soon as its end tag is read; the receiver's error ends the reading there.
TEST(GpxRead, PointsAreHandedOnAsTheyAreRead) {
    std::string body;
    for (int i = 1; i <= 5; ++i) {
        body += "<wpt lat=\"1\" lon=\"1\"><name>P" + std::to_string(i) + "</name></wpt>\n";
    }
    std::vector<std::string> received;
    const auto r = readGpxPoints(ExchangeSource::memory(gpx(body)), [&](ExchangePoint&& p) {
        received.push_back(p.name);
        // The second point is refused while three more wait in the file. The first two stay with
        // the receiver, so a caller that wants the whole file or nothing has to discard them
        // itself.
        if (received.size() == 2) return Status(Error{ErrorKind::CannotConvert, 4});
        return Status{};
    });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), Error(ErrorKind::CannotConvert, 4));
    EXPECT_EQ(received, (std::vector<std::string>{"P1", "P2"}));
}

// Past the first kMovedWarnings moved points one warning counts the rest, so that a file of
// many does not give a warning each.
TEST(GpxRead, MovedPointsPastTheFirstAreCounted) {
    std::string body;
    // Five more than the limit. The record's lat is a whole degree away from the wpt's, so each
    // point counts as moved.
    for (int i = 0; i < kMovedWarnings + 5; ++i) {
        body +=
            "<wpt lat=\"1\" lon=\"1\"><extensions><r:record "
            "xmlns:r=\"https://ridgemap.invalid/gpx/1\" lat=\"2\" lon=\"1\" "
            "latitude=\"02.0000\"/></extensions></wpt>\n";
    }
    const Result<ExchangeRead> r = readGpxFromBytes(gpx(body));
    ASSERT_TRUE(r.ok()) << r.error().description();
    ASSERT_EQ(r->warnings.size(), static_cast<std::size_t>(kMovedWarnings) + 1);
    EXPECT_EQ(r->warnings[kMovedWarnings - 1],
              "20番目のウェイポイント（22行目）は別のプログラムで位置が変わっているため、"
              "緯度・経度は位置から作ります");
    EXPECT_EQ(r->warnings.back(),
              "ほかに 5点のウェイポイントも別のプログラムで位置が変わっているため、"
              "緯度・経度は位置から作ります");
    // Only the warnings are cut down: the last point, which has none of its own, loses its packed
    // latitude like the others.
    EXPECT_EQ(r->points.back().exact->latitude, "");
}

// Ten levels of ten: a billion "lol"s, 3 GB, if anything expanded them.
std::string billionLaughs(const std::string& use) {
    std::string doc = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n <!ENTITY lol \"lol\">\n";
    for (int level = 1; level <= 9; ++level) {
        const std::string below = level == 1 ? "lol" : "lol" + std::to_string(level - 1);
        doc += " <!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) doc += "&" + below + ";";
        doc += "\">\n";
    }
    return doc + "]>\n<gpx version=\"1.1\" creator=\"x\"><wpt lat=\"1\" lon=\"1\"><name>" + use +
           "</name></wpt></gpx>\n";
}

TEST(GpxRead, BillionLaughsNeverExpands) {
    const std::string bomb = billionLaughs("&lol9;");
    // The failure must come from the declaration itself, not from a limit on the expanded size, so
    // the line and the detail are those of the DOCTYPE.
    const Result<ExchangeRead> r = readGpxFromBytes(bomb);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().line, 2);
    EXPECT_EQ(r.error().detail,
              "文書型宣言（DOCTYPE）のある GPX は読みません（実体の展開を防ぐため）");

    // The parser stops where the DOCTYPE starts: nothing after it is read, not even a subset
    // that never ends, so no entity is ever declared.
    const Result<ExchangeRead> cut = readGpxFromBytes(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n <!ENTITY lol \"" + std::string(1 << 20, 'x'));
    ASSERT_FALSE(cut.ok());
    EXPECT_EQ(cut.error().line, 2);
    // The subset here is never closed, so a reader that went on past the DOCTYPE would report a
    // file cut short instead of this same detail.
    EXPECT_EQ(cut.error().detail, r.error().detail);
    // And without a declaration a reference to an entity is an error, never text.
    const Result<ExchangeRead> undeclared =
        readGpxFromBytes(billionLaughs("&lol9;").substr(bomb.find("]>\n") + 3));
    ASSERT_FALSE(undeclared.ok());
    EXPECT_EQ(undeclared.error().description(),
              "1行目: ファイルの形式が正しくありません（定義されていない実体参照があります）");
}

TEST(GpxRead, FilesOnDisk) {
    TempDir dir;
    const std::string path = dir.path("points.gpx");
    writeBytes(path, kSampleGpx);
    const Result<ExchangeRead> r = readGpx(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->points.size(), 5u);

    // Errors of the file system come back without a line and differ from those about the contents,
    // so a caller can tell a wrong path from a damaged file.
    const Result<ExchangeRead> missing = readGpx(dir.path("none.gpx"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().description(), "ファイルが見つかりません (ENOENT)");
    const Result<ExchangeRead> folder = readGpx(dir.dir().string());
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().description(), "ファイルではなくフォルダーです");
}

// No size is too large: past what a whole read once allowed (64 MiB), a file is read in pieces
// and judged on what it holds.
TEST(GpxRead, AFileOfAnySizeIsJudgedOnWhatItHolds) {
    TempDir dir;
    const std::string path = dir.path("huge.gpx");
    writeBytes(path, gpx(""));
    ASSERT_EQ(::truncate(path.c_str(), 100L << 20), 0);  // sparse: NUL bytes, and no disk used
    const Result<ExchangeRead> r = readGpx(path);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().description(),
              "4行目: ファイルの形式が正しくありません（XML で使えない文字（U+0000）があります）");
}

}  // namespace
}  // namespace ridgemap::data
