// Points out of a data file to GPX and CSV and back in, on either datum.
#include "session/exchange.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../data/testfiles.hpp"
#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/csv.hpp"
#include "data/gpx.hpp"
#include "data/pointfile.hpp"
#include "session/session.hpp"

namespace ridgemap::session {
namespace {

using data::Datum;
using data::Record;

std::string line(const Record& r) {
    const data::Layout l = data::layoutRecord(r);
    EXPECT_FALSE(l.problem) << r.name;
    return l.bytes;
}

const std::vector<Record> kRecords = {
    {"剣ヶ峰", "35.2126", "138.4339", "3776", "A1", "1", "最高点, \"富士\""},
    {"@", "35.4730", "136.4115", "1234", "", "", ""},
    {"白山", "36.0915", "136.4617", "2702.2", "53", "01", "御前峰"},
};

// A data file as users have them: a header, a comment, records, a line the reader cannot take
// apart and a record whose latitude is no number.
data::PointDocument sampleFile() {
    std::string bytes = "MeshSize=-1\r\n;memo\r\n";
    for (const Record& r : kRecords) bytes += line(r);
    bytes += "broken\r\n";
    bytes += *data::encodeCp932("北 岳 35.4023 139.3456 3193 ") + "\r\n";
    return data::PointDocument(bytes);
}

TEST(Export, EveryRecordAndTheLinesPassedOver) {
    for (const ExchangeFormat format : {ExchangeFormat::Gpx, ExchangeFormat::Csv}) {
        const auto out = exportPoints(sampleFile(), format, Datum::Jgd2000);
        ASSERT_TRUE(out.ok()) << out.error().description();
        EXPECT_EQ(out->points, 3u);
        ASSERT_EQ(out->passed.size(), 2u);
        EXPECT_EQ(out->passed[0].line, 6);
        EXPECT_EQ(out->passed[0].why, "読めない行です（空白が足りません）");
        EXPECT_EQ(out->passed[1].line, 7);
        EXPECT_EQ(out->passed[1].why, "緯度は数値で入力してください");  // as check says it
        // Header and comment are no points: only the three records went out.
        EXPECT_EQ(out->bytes.find("MeshSize"), std::string::npos);
    }
}

// A record check refuses is passed over for check's reason in either format, the rest go out:
// the writers are never asked to carry one. (Before, each format passed over what its own writer
// refused, in its own words, and a CSV carried a control character out.)
TEST(Export, ARecordCheckRefusesIsPassedOverInEitherFormat) {
    std::string control = line({"B", "35.2126", "138.4339", "2", "", "", "xZy"});
    control[control.find('Z')] = '\x01';
    std::string bytes = "MeshSize=-1\r\n";
    bytes += line({"A", "95.0000", "138.4339", "1", "", "", ""});  // no latitude on Earth
    bytes += control;
    bytes += line(kRecords[0]);
    for (const ExchangeFormat format : {ExchangeFormat::Gpx, ExchangeFormat::Csv}) {
        const auto out = exportPoints(data::PointDocument(bytes), format, Datum::Jgd2000);
        ASSERT_TRUE(out.ok()) << out.error().description();
        ASSERT_EQ(out->passed.size(), 2u);
        EXPECT_EQ(out->passed[0].line, 2);
        EXPECT_EQ(out->passed[0].why, "緯度は-90〜90度の範囲で入力してください");
        EXPECT_EQ(out->passed[1].line, 3);
        EXPECT_EQ(out->passed[1].why, "コメントに制御文字（U+0001）は使えません");
        EXPECT_EQ(out->points, 1u);
        EXPECT_NE(out->bytes.find("剣ヶ峰"), std::string::npos);
        EXPECT_EQ(out->bytes.find('\x01'), std::string::npos);
    }
}

// Data file to GPX or CSV and back gives the same records, on either datum; and the Tokyo
// datum's points are where WGS 84 puts them, about 12 seconds north-west.
TEST(Export, RoundTripsGiveTheSameRecords) {
    for (const Datum datum : {Datum::Jgd2000, Datum::Tokyo}) {
        for (const ExchangeFormat format : {ExchangeFormat::Gpx, ExchangeFormat::Csv}) {
            SCOPED_TRACE(static_cast<int>(format) * 10 + static_cast<int>(datum));
            const auto out = exportPoints(sampleFile(), format, datum);
            ASSERT_TRUE(out.ok());
            const auto plan = planImportFromBytes(out->bytes, format, datum);
            ASSERT_TRUE(plan.ok()) << plan.error().description();
            ASSERT_EQ(plan->points.size(), kRecords.size());
            for (std::size_t i = 0; i < kRecords.size(); ++i) {
                const IncomingPoint& p = plan->points[i];
                EXPECT_EQ(line(p.record), line(kRecords[i]));
                EXPECT_FALSE(p.refusal);
                EXPECT_TRUE(p.chosen);
                const double lat = core::DR(core::val(kRecords[i].latitude));
                if (datum == Datum::Jgd2000) {
                    EXPECT_NEAR(p.source.latitude, lat, 1e-7);
                } else {
                    EXPECT_NEAR(p.source.latitude - lat, 11.6 / 3600, 1.0 / 3600);
                }
            }
        }
    }
}

// Records numbered through, as many as batches of export and import take several of, with a
// line the reader cannot take apart after every 700th.
std::string manyRecords(int count) {
    std::string bytes = "MeshSize=-1\r\n";
    for (int i = 1; i <= count; ++i) {
        const int seconds = i % 3600;
        bytes +=
            line({"P" + std::to_string(i),
                  core::formatNumber(35 + seconds / 60 / 100.0 + seconds % 60 / 10000.0, "00.0000"),
                  "138.4339", std::to_string(i % 4000), "", "", i % 3 == 0 ? "峰" : ""});
        if (i % 700 == 0) bytes += "broken\r\n";
    }
    return bytes;
}

// Export and import go some hundreds of points at a time: the file is the one a single pass
// writes, the passed lines come in order, and every point comes back in its place.
TEST(Export, ManyRecordsGoOutAsOnePassWouldWriteThem) {
    const data::PointDocument document(manyRecords(2000));
    std::vector<data::ExchangePoint> all;
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (document.line(i).kind != data::LineKind::Record) continue;
        const Record r = document.record(i);
        all.push_back(data::exchangePoint(r, core::DR(core::val(r.latitude)),
                                          core::DR(core::val(r.longitude))));
    }
    ASSERT_EQ(all.size(), 2000u);
    for (const ExchangeFormat format : {ExchangeFormat::Gpx, ExchangeFormat::Csv}) {
        SCOPED_TRACE(static_cast<int>(format));
        const auto out = exportPoints(document, format, Datum::Jgd2000);
        ASSERT_TRUE(out.ok()) << out.error().description();
        EXPECT_EQ(out->bytes,
                  format == ExchangeFormat::Gpx ? *data::gpxBytes(all) : *data::csvBytes(all));
        EXPECT_EQ(out->points, 2000u);
        ASSERT_EQ(out->passed.size(), 2u);
        EXPECT_EQ(out->passed[0].line, 702);
        EXPECT_EQ(out->passed[1].line, 1403);

        const auto plan = planImportFromBytes(out->bytes, format, Datum::Jgd2000);
        ASSERT_TRUE(plan.ok()) << plan.error().description();
        ASSERT_EQ(plan->points.size(), 2000u);
        for (std::size_t i = 0; i < all.size(); ++i) {
            ASSERT_EQ(plan->points[i].record, *all[i].exact) << i;
            ASSERT_EQ(plan->points[i].source.item, static_cast<long>(i) + 1);
        }
    }
}

// Whatever batch a record falls in, export passes over exactly the records the record check
// refuses, in its words, with the "-1" lines the reader passes over among them in the file's
// order, and carries every other one.
TEST(Export, EveryBatchPassesOverWhatTheCheckRefuses) {
    std::string bytes = "MeshSize=-1\r\n";
    std::vector<data::ExchangePoint> carried;
    for (int i = 1; i <= 1600; ++i) {
        Record r{"P" + std::to_string(i), "35.1000", "138.4339", "1", "", "", ""};
        if (i % 500 == 0) r.latitude = "95.0000";
        if (i % 530 == 0) r.comment = "K-15";
        if (i % 610 == 0) r.longitude = "138.6000";
        bytes += line(r);
        if (i % 500 != 0 && i % 530 != 0 && i % 610 != 0) {
            carried.push_back(data::exchangePoint(r, core::DR(core::val(r.latitude)),
                                                  core::DR(core::val(r.longitude))));
        }
    }
    const std::string range = "緯度は-90〜90度の範囲で入力してください";
    const std::string minusOne = "「-1」を含むデータは読み込まれません";
    const std::string sixty = "経度の分と秒は60未満で入力してください";
    const std::vector<std::pair<long, std::string>> expected = {
        {501, range},     {531, minusOne}, {611, sixty},  {1001, range},
        {1061, minusOne}, {1221, sixty},   {1501, range}, {1591, minusOne},
    };
    const data::PointDocument document(bytes);
    for (const ExchangeFormat format : {ExchangeFormat::Gpx, ExchangeFormat::Csv}) {
        SCOPED_TRACE(static_cast<int>(format));
        const auto out = exportPoints(document, format, Datum::Jgd2000);
        ASSERT_TRUE(out.ok()) << out.error().description();
        std::vector<std::pair<long, std::string>> passed;
        for (const PassedLine& p : out->passed) passed.emplace_back(p.line, p.why);
        EXPECT_EQ(passed, expected);
        EXPECT_EQ(out->points, carried.size());
        EXPECT_EQ(out->bytes, format == ExchangeFormat::Gpx ? *data::gpxBytes(carried)
                                                            : *data::csvBytes(carried));
    }
}

// A write that fails on the way ends the export with it; into a file, the old one stays as it
// was, with no temporary file left beside it.
TEST(Export, AFailedWriteOnTheWayLeavesTheOldFile) {
    class FailingSink final : public data::ByteSink {
      public:
        data::Status write(std::string_view) override {
            ++writes;
            return data::Error{data::ErrorKind::WriteFailed, 0, 5};
        }
        int writes = 0;
    };
    const data::PointDocument document(manyRecords(3000));
    FailingSink sink;
    const auto failed = exportPoints(document, ExchangeFormat::Gpx, Datum::Jgd2000, sink);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), data::Error(data::ErrorKind::WriteFailed, 0, 5));
    EXPECT_EQ(sink.writes, 1);  // nothing more was made once the first write failed

    data::testing::TempDir dir;
    const std::string out = dir.path("out.gpx");
    data::testing::writeBytes(out, "old");
    if (data::testing::FileSizeLimit::available()) {
        data::testing::FileSizeLimit limit(400 << 10);  // a few buffers, not the whole file
        const auto full = exportToFile(document, ExchangeFormat::Gpx, Datum::Jgd2000, out);
        ASSERT_FALSE(full.ok());
        EXPECT_EQ(full.error().kind, data::ErrorKind::DiskFull);
    }
    EXPECT_EQ(data::testing::readBytes(out), "old");
    EXPECT_EQ(dir.listing(), std::set<std::string>{"out.gpx"});
    const auto written = exportToFile(document, ExchangeFormat::Gpx, Datum::Jgd2000, out);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(data::testing::readBytes(out),
              exportPoints(document, ExchangeFormat::Gpx, Datum::Jgd2000)->bytes);
}

// Points that come in without our texts: made from the WGS 84 position on the chosen datum, and
// our own texts dropped when the file is read on the other datum than it was written on.
TEST(Import, PositionsOnTheDataFilesDatum) {
    const std::string gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "<wpt lat=\"35.658106\" lon=\"139.741353\"><ele>25.04</ele><name>原点</name></wpt>\n"
        "</gpx>\n";
    const auto wgs = planImportFromBytes(gpx, ExchangeFormat::Gpx, Datum::Jgd2000);
    ASSERT_TRUE(wgs.ok());
    EXPECT_EQ(wgs->points[0].record.latitude, "35.3929");
    EXPECT_EQ(wgs->points[0].record.longitude, "139.4429");
    EXPECT_EQ(wgs->points[0].record.elevation, "25");
    // Japan's datum origin, 35°39′17.5148″N 139°44′40.5020″E on the Tokyo datum.
    const auto tokyo = planImportFromBytes(gpx, ExchangeFormat::Gpx, Datum::Tokyo);
    ASSERT_TRUE(tokyo.ok());
    EXPECT_EQ(tokyo->points[0].record.latitude, "35.3918");
    EXPECT_EQ(tokyo->points[0].record.longitude, "139.4441");

    const auto out = exportPoints(sampleFile(), ExchangeFormat::Gpx, Datum::Tokyo);
    ASSERT_TRUE(out.ok());
    const auto elsewhere = planImportFromBytes(out->bytes, ExchangeFormat::Gpx, Datum::Jgd2000);
    ASSERT_TRUE(elsewhere.ok());
    const Record& r = elsewhere->points[0].record;
    EXPECT_EQ(r.name, "剣ヶ峰");
    EXPECT_EQ(r.comment, kRecords[0].comment);  // the other texts stay
    EXPECT_NE(r.latitude, kRecords[0].latitude);
    EXPECT_EQ(r.latitude, "35.2138");  // where the Tokyo point lies on the world datum
}

TEST(Import, RegistersRefusalsAndAnEditedName) {
    const std::string csv =
        "name,lat,lon,ele\r\n"
        "峰,35.5,136.5,100\r\n"
        "標高なし,35.5,136.5,\r\n"
        "とても長い長い名前の山です,35.5,136.5,100\r\n"
        "北 岳,35.5,136.5,3193\r\n"
        "絵文字😀,35.5,136.5,1\r\n";
    auto plan = planImportFromBytes(csv, ExchangeFormat::Csv, Datum::Jgd2000);
    ASSERT_TRUE(plan.ok()) << plan.error().description();
    ASSERT_EQ(plan->points.size(), 5u);
    const char* refusals[] = {nullptr, "未入力の項目があります", "山名が長すぎます",
                              "山名に半角スペースは使えません",
                              "山名にファイルに書けない文字があります"};
    for (std::size_t i = 0; i < 5; ++i) {
        const IncomingPoint& p = plan->points[i];
        EXPECT_EQ(p.chosen, refusals[i] == nullptr) << i;
        if (refusals[i]) {
            ASSERT_TRUE(p.refusal) << i;
            EXPECT_EQ(p.refusal->text, refusals[i]);
        }
    }
    EXPECT_EQ(chosenRecords(*plan).size(), 1u);
    IncomingPoint& edited = plan->points[3];
    edited.record.name = "北岳";
    recheck(edited);
    EXPECT_FALSE(edited.refusal);
    EXPECT_TRUE(edited.chosen);
    // A JIS form typed in another program becomes the one the file gives back.
    IncomingPoint& wave = plan->points[4];
    wave.record.name = "A\u301CB";
    recheck(wave);
    EXPECT_EQ(wave.record.name, "A\uFF5EB");
    EXPECT_TRUE(wave.chosen);
    EXPECT_EQ(chosenRecords(*plan).size(), 3u);
}

// A file whose name says no format is told by its first character; the encoding the user names
// reaches the reader.
TEST(Import, FormatByTheFirstCharacterAndTheUsersEncoding) {
    data::testing::TempDir dir;
    const std::string gpx =
        "<gpx version=\"1.1\" creator=\"t\"><wpt lat=\"35.5\" lon=\"136.5\"><name>G</name>"
        "<ele>1</ele></wpt></gpx>\n";
    // ﾃｽ in CP932 is C3 BD, which UTF-8 reads as ý.
    const std::string kana = *data::encodeCp932("name,lat,lon,ele\r\nﾃｽ,35.5,136.5,1\r\n");
    const struct {
        std::string bytes;
        data::TextEncoding encoding;
        const char* name;
    } cases[] = {
        {gpx, data::TextEncoding::Guess, "G"},
        {"\xEF\xBB\xBF \r\n" + gpx, data::TextEncoding::Guess, "G"},
        {"name,lat,lon,ele\r\nC,35.5,136.5,1\r\n", data::TextEncoding::Guess, "C"},
        {kana, data::TextEncoding::Guess, "ý"},
        {kana, data::TextEncoding::Cp932, "ﾃｽ"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.path("points");
        data::testing::writeBytes(path, c.bytes);
        const auto plan = planImport(path, Datum::Jgd2000, c.encoding);
        ASSERT_TRUE(plan.ok()) << plan.error().description();
        ASSERT_EQ(plan->points.size(), 1u);
        EXPECT_EQ(plan->points[0].record.name, c.name);
    }
}

// A plan that fails on its way (here the datum conversion, with no proj.db to be found) ends the
// import with its error, and the reading, far from done, stops with it.
TEST(Import, APlanThatFailsStopsTheReading) {
    std::string gpx = "<gpx version=\"1.1\" creator=\"t\">\n";
    for (int i = 0; i < 20000; ++i) {
        gpx += "<wpt lat=\"35.5\" lon=\"136.5\"><name>P</name><ele>1</ele></wpt>\n";
    }
    gpx += "</gpx>\n";
    data::testing::TempDir empty;
    const char* old = std::getenv("PROJ_DATA");
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    testsystem::setEnvironment("PROJ_DATA", testsystem::text(empty.dir()));
    // PROJ is set up once a thread: this one has not used it yet.
    std::thread([&] {
        const auto plan = planImportFromBytes(gpx, ExchangeFormat::Gpx, Datum::Tokyo);
        ASSERT_FALSE(plan.ok());
        EXPECT_EQ(plan.error().kind, data::ErrorKind::NoGeodesyData);
    }).join();
    testsystem::setEnvironment("PROJ_DATA", kept);
}

class ImportIntoFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ridgemap-import-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    static std::string bytesOf(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path dir;
};

class PathAsker final : public Asker {
  public:
    explicit PathAsker(std::string path) : path_(std::move(path)) {}
    Answer ask(const Message&) override { return Answer::Yes; }
    std::optional<std::string> openPath(Dialog, const std::string&) override { return path_; }
    std::optional<std::string> savePath(Dialog, const std::string&) override { return path_; }

  private:
    std::string path_;
};

// The chosen points go in one write and then onto the sheet, as register puts them.
TEST_F(ImportIntoFile, AppendsTheChosenAndMarksThemAsRegisterDoes) {
    const std::string file = (dir / "KITA.MND").string();
    Session session;
    PathAsker asker(file);
    ASSERT_FALSE(session.newDataFile(asker).message);

    auto plan = planImportFromBytes(
        "name,lat_dms,lon_dms,ele\r\nA,35.4730,136.4115,1\r\nB,35.4730,136.4115,\r\nC,35.4600,136."
        "3900,3\r\n",
        ExchangeFormat::Csv, Datum::Jgd2000);
    ASSERT_TRUE(plan.ok());
    FieldTexts f;
    f.option = ScaleOption::Option1;
    f[Field::South] = "35.4500";
    f[Field::West] = "136.3730";
    plan->points[1].record.name = "B";  // still no elevation: left out
    const Outcome out = session.importPoints(f, *plan);
    EXPECT_EQ(out.message, msg::imported(2));
    EXPECT_EQ(bytesOf(file), "MeshSize=-1\r\n" +
                                 line({"A", "35.4730", "136.4115", "1", "", "", ""}) +
                                 line({"C", "35.4600", "136.3900", "3", "", "", ""}));
    EXPECT_EQ(session.count(), 2);
    ASSERT_EQ(out.markers.size(), 2u);
    EXPECT_EQ(out.markerColour, kColourRegistered);
    EXPECT_DOUBLE_EQ(out.markers[1].x, 1200);
    EXPECT_DOUBLE_EQ(out.markers[1].y, 3200);

    // A write that fails leaves the file as it was.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    const Outcome failed = session.importPoints(f, *plan);
    EXPECT_EQ(failed.message, msg::kCannotImport);
    EXPECT_EQ(session.count(), 2);
}

}  // namespace
}  // namespace ridgemap::session
