// Points out of a data file to GPX and CSV and back in, on either datum.
#include "session/exchange.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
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

class ImportIntoFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ridgemap-import-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
