// The one record check, and every path that judges a record by it giving the same verdict:
// register, the list's edit, import's plan and export (check's output is in tests/cli).
#include "session/recordcheck.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "refusal_cases.hpp"
#include "scripted_asker.hpp"
#include "session/exchange.hpp"
#include "session/pointlist.hpp"
#include "session/session.hpp"
#include "testsystem/system.hpp"

namespace ridgemap::session {
namespace {

using data::Record;
using data::RecordField;
using testing::lineOf;
using testing::RefusalCase;
using testing::refusalCases;
using namespace std::string_literals;

const std::string kHeader = "MeshSize=-1\r\n";

class EveryPath : public ::testing::TestWithParam<RefusalCase> {
  protected:
    void SetUp() override { dir = testsystem::makeScratchFolder("ridgemap-check"); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    static std::string bytesOf(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path dir;
};

TEST_P(EveryPath, TheCheckItself) {
    const RefusalCase& c = GetParam();
    const auto refusal = checkRecord(c.record());
    if (!c.reason) {
        EXPECT_EQ(refusal, std::nullopt);
        EXPECT_TRUE(everyRefusal(c.record()).empty());
        return;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->field, c.field);
    // The text, code and title the box shows; a detail may follow below them.
    EXPECT_EQ(refusal->reason.text, c.reason);
    EXPECT_EQ(refusal->reason.code, MessageCode::OkWarning);
    EXPECT_EQ(refusal->reason.title, "エラーメッセージ");
    const std::vector<RecordRefusal> all = everyRefusal(c.record());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], *refusal);
    // Whether a line of a data file can hold it, for the file paths.
    EXPECT_EQ(lineOf(c.record()).has_value(), c.inFile);
}

// Through the session, with "データを登録しますか？" answered Yes: refused before anything is asked
// or written, the focus in the field named; or written as laid out.
TEST_P(EveryPath, Register) {
    const RefusalCase& c = GetParam();
    const std::string file = (dir / "KITA.MND").string();
    std::ofstream(file, std::ios::binary) << kHeader;
    Session session;
    ScriptedAsker asker;
    asker.paths.push_back(file);
    ASSERT_FALSE(session.openDataFile(asker).message);
    FieldTexts f;
    f.option = ScaleOption::Option1;
    f[Field::South] = "35.4500";
    f[Field::West] = "136.3730";
    const Record r = c.record();
    for (int i = 0; i < 7; ++i) {
        f[static_cast<Field>(static_cast<int>(Field::Name) + i)] =
            data::fieldText(r, static_cast<RecordField>(i));
    }
    const Outcome out = session.registerPoint(f, asker);
    if (!c.reason) {
        EXPECT_FALSE(out.message) << out.message->text;
        EXPECT_EQ(asker.asked.size(), 1u);
        EXPECT_EQ(bytesOf(file), kHeader + data::layoutRecord(r).bytes);
        return;
    }
    ASSERT_TRUE(out.message);
    EXPECT_EQ(out.message->text, c.reason);
    // The window's first check names no field: its focus goes to the name, as it always did.
    const int named = c.reason == testing::kMissing ? 0 : static_cast<int>(c.field);
    EXPECT_EQ(out.focus, static_cast<Field>(static_cast<int>(Field::Name) + named));
    EXPECT_TRUE(asker.asked.empty());
    EXPECT_EQ(bytesOf(file), kHeader);
    EXPECT_FALSE(session.count());
}

TEST_P(EveryPath, TheListsEdit) {
    const RefusalCase& c = GetParam();
    const auto base = lineOf(c.base);
    ASSERT_TRUE(base);
    PointList list = PointList::fromBytes("KITA.MND", kHeader + *base + "\r\n", std::nullopt);
    ASSERT_EQ(list.fields(0), c.base);
    const auto column =
        static_cast<ListColumn>(static_cast<int>(ListColumn::Name) + static_cast<int>(c.field));
    const EditProposal p = list.proposeEdit(0, column, c.text);
    if (!c.reason) {
        ASSERT_TRUE(p.edit);
        list.apply(*p.edit);
        EXPECT_EQ(list.fields(0), c.record());
        return;
    }
    ASSERT_TRUE(p.refusal);
    EXPECT_EQ(p.refusal->text, c.reason);
    EXPECT_FALSE(p.edit);
}

// The check every incoming point gets, on reading and after the preview's edits.
TEST_P(EveryPath, ImportsPlan) {
    const RefusalCase& c = GetParam();
    IncomingPoint p;
    p.record = c.record();
    recheck(p);
    EXPECT_EQ(p.chosen, c.reason == nullptr);
    if (c.reason) {
        ASSERT_TRUE(p.refusal);
        EXPECT_EQ(p.refusal->text, c.reason);
    } else {
        EXPECT_FALSE(p.refusal);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EveryPath, ::testing::ValuesIn(refusalCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// One data file holding every record a line can hold: export passes over exactly those check
// refuses, naming the line and the reason, and carries the rest. Lines beginning with ";" or "["
// are comments and sections to the reader, no records: neither passed over nor carried.
TEST(ExportPassesOver, ExactlyWhatTheCheckRefuses) {
    std::string bytes = kHeader;
    std::vector<PassedLine> expected;
    std::size_t carried = 0;
    long line = 1;
    for (const RefusalCase& c : refusalCases()) {
        const auto text = lineOf(c.record());
        if (!text) continue;
        bytes += *text + "\r\n";
        ++line;
        const data::LineKind kind = data::classifyLine(*text);
        if (kind == data::LineKind::Comment || kind == data::LineKind::Section) continue;
        if (c.reason) {
            expected.push_back({line, c.reason});
        } else {
            ++carried;
        }
    }
    ASSERT_GT(expected.size(), 25u);
    ASSERT_GT(carried, 10u);
    for (const ExchangeFormat format : {ExchangeFormat::Gpx, ExchangeFormat::Csv}) {
        const auto out = exportPoints(data::PointDocument(bytes), format, data::Datum::Jgd2000);
        ASSERT_TRUE(out.ok()) << out.error().description();
        std::string passed;
        for (const PassedLine& p : out->passed)
            passed += std::to_string(p.line) + ": " + p.why + "\n";
        ASSERT_EQ(out->passed.size(), expected.size()) << passed;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(out->passed[i].line, expected[i].line);
            EXPECT_EQ(out->passed[i].why, expected[i].why) << expected[i].line;
        }
        EXPECT_EQ(out->points, carried);
    }
}

// Fields of every kind wrong at once: each named once, in the order checkRecord finds them.
TEST(EveryRefusal, NamesEachFieldOnce) {
    const Record r{"北\t岳", "", "136.6015", "1234", "A\x1f", "123", "K-15"};
    const std::vector<RecordRefusal> all = everyRefusal(r);
    std::vector<std::pair<RecordField, std::string>> got;
    for (const RecordRefusal& x : all) got.emplace_back(x.field, x.reason.text);
    EXPECT_EQ(got, (std::vector<std::pair<RecordField, std::string>>{
                       {RecordField::Latitude, "未入力の項目があります"},
                       {RecordField::Longitude, "経度の分と秒は60未満で入力してください"},
                       {RecordField::Name, "山名に制御文字（タブ）は使えません"},
                       {RecordField::Index, "ｲﾝﾃﾞｯｸｽに制御文字（U+001F）は使えません"},
                       {RecordField::Attribute, "属性が長すぎます"},
                       {RecordField::Comment, "「-1」を含むデータは読み込まれません"},
                   }));
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0], checkRecord(r));
}

// A line the reader cannot take apart is a row of the list with every field in its name. It is
// mended a field at a time, each edit taken although the row is still refused for the others;
// an edit is refused only for its own field, or for what it breaks in another.
TEST(TheListsEdit, MendsARowOneFieldAtATime) {
    const std::string broken = *data::encodeCp932("北岳") + "\t35.4023\t138.1452\t3193";
    PointList list = PointList::fromBytes("KITA.MND", kHeader + broken + "\r\n", std::nullopt);
    ASSERT_EQ(list.rowCount(), 1u);
    ASSERT_FALSE(list.row(0).readable);
    EXPECT_EQ(list.proposeEdit(0, ListColumn::Latitude, "35.4023").refusal->text,
              "山名に制御文字（タブ）は使えません");  // the line cannot hold its name yet
    const struct {
        ListColumn column;
        const char* text;
        const char* refusal;
    } steps[] = {
        {ListColumn::Name, "北 岳", "山名に半角スペースは使えません"},
        {ListColumn::Name, "北岳", nullptr},
        {ListColumn::Latitude, "35.6023", "緯度の分と秒は60未満で入力してください"},
        {ListColumn::Latitude, "35.4023", nullptr},
        {ListColumn::Longitude, "138.1452", nullptr},
        {ListColumn::Index, "ABCDEFGHIJKLMNO-", nullptr},  // no attribute yet to touch
        {ListColumn::Attribute, "1", "「-1」を含むデータは読み込まれません"},
        {ListColumn::Elevation, "3193", nullptr},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.text);
        const EditProposal p = list.proposeEdit(0, s.column, s.text);
        if (s.refusal) {
            ASSERT_TRUE(p.refusal);
            EXPECT_EQ(p.refusal->text, s.refusal);
            continue;
        }
        ASSERT_TRUE(p.edit);
        list.apply(*p.edit);
    }
    EXPECT_TRUE(list.row(0).readable);
    EXPECT_EQ(list.fields(0),
              (Record{"北岳", "35.4023", "138.1452", "3193", "ABCDEFGHIJKLMNO-", "", ""}));
    EXPECT_EQ(checkRecord(list.fields(0)), std::nullopt);
}

// Lines the reader skips for their "-1": a point lost when it reads as one, the header never.
TEST(LostRecord, ALineSkippedForItsMinusOne) {
    const Record k15{"剣ヶ峰", "35.4730", "136.4115", "1234", "A1", "1", "K-15"};
    const struct {
        std::string line;
        std::optional<RecordField> field;  // nullopt: no point lost
        const char* reason = testing::kMinusOne;
    } cases[] = {
        {"MeshSize=-1", std::nullopt},
        {"MeshSize=-1   ", std::nullopt},
        {"-1", std::nullopt},
        {"-1 \t", std::nullopt},
        {*lineOf(k15), RecordField::Comment},
        {"X 35.1 136.1 -1", RecordField::Elevation},  // an older program's line
        {"-1 35.1 136.1 100 ", RecordField::Name},
        {"X 95.0 136.1 100 K-1", RecordField::Latitude, "緯度は-90〜90度の範囲で入力してください"},
        {"X abc 136.1 100 K-1", std::nullopt},  // no latitude: no point
        {"X 35.1 136.1", std::nullopt},         // no blank after the longitude
        {"A-1B", std::nullopt},
        {"; 35.1 136.1 -1", std::nullopt},         // a comment: left out on purpose
        {*lineOf(testing::kTaken), std::nullopt},  // read, not skipped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto lost = lostRecordRefusal(c.line);
        if (!c.field) {
            EXPECT_EQ(lost, std::nullopt);
            continue;
        }
        ASSERT_TRUE(lost);
        EXPECT_EQ(lost->field, *c.field);
        EXPECT_EQ(lost->reason.text, c.reason);
    }
}

// A CSV name holding NUL, U+0001 or ESC: the point is refused for it and never written.
TEST(ImportRefuses, ControlCharactersFromACsv) {
    const std::string csv = "name,lat,lon,ele\r\n"s + "北\0岳,35.5,136.5,100\r\n"s +
                            "北\x01岳,35.5,136.5,100\r\n" + "北\x1b岳,35.5,136.5,100\r\n" +
                            "南岳,35.5,136.5,100\r\n";
    auto plan = planImportFromBytes(csv, ExchangeFormat::Csv, data::Datum::Jgd2000);
    ASSERT_TRUE(plan.ok()) << plan.error().description();
    ASSERT_EQ(plan->points.size(), 4u);
    ASSERT_EQ(plan->points[0].record.name, "北\0岳"s);  // as the file holds it
    const char* names[] = {"NUL", "U+0001", "ESC"};
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(plan->points[i].refusal) << i;
        EXPECT_EQ(plan->points[i].refusal->text,
                  "山名に制御文字（" + std::string(names[i]) + "）は使えません");
        EXPECT_FALSE(plan->points[i].chosen);
    }
    const std::string file =
        (std::filesystem::temp_directory_path() /
         ("ridgemap-import-control-" + std::to_string(testsystem::processId()) + ".MND"))
            .string();
    std::ofstream(file, std::ios::binary) << kHeader;
    Session session;
    ScriptedAsker asker;
    asker.paths.push_back(file);
    ASSERT_FALSE(session.openDataFile(asker).message);
    EXPECT_EQ(session.importPoints(FieldTexts{}, *plan).message, msg::imported(1));
    std::ifstream in(file, std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();  // Windows removes no file that is open
    std::filesystem::remove(file);
    EXPECT_EQ(
        written,
        kHeader + data::layoutRecord({"南岳", "35.3000", "136.3000", "100", "", "", ""}).bytes);
}

}  // namespace
}  // namespace ridgemap::session
