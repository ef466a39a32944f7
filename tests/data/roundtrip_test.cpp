// Any record that append accepts reads back: the name with one blank, and the values of the
// latitude, longitude and elevation texts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/document.hpp"
#include "data/pointfile.hpp"
#include "generator.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::Generator;
using testing::TempDir;

// The reader skips a line holding "-1", and fields that fill their room touch the next one, so
// the whole line is looked at.
bool holdsMinusOne(const Record& r) {
    return layoutRecord(r).bytes.find("-1") != std::string::npos;
}

TEST(RecordRoundTrip, AcceptedRecordsReadBack) {
    Generator gen(20240611u);
    std::vector<Record> records;
    while (records.size() < 2000) {
        Record r = gen.record();
        if (holdsMinusOne(r) || !core::isNumeric(r.latitude) || !core::isNumeric(r.longitude) ||
            !core::isNumeric(r.elevation)) {
            continue;
        }
        records.push_back(std::move(r));
    }

    TempDir dir;
    const std::string path = dir.path("roundtrip.mnd");
    ASSERT_TRUE(createDataFile(path));
    for (const Record& r : records) {
        const AppendResult result = appendRecord(path, r);
        ASSERT_EQ(result.status, AppendStatus::Appended) << r.name << '|' << r.comment;
    }

    PointTable table;
    const ReadReport report = readPoints(path, table);
    ASSERT_TRUE(report.ok) << report.failedLine;
    ASSERT_EQ(report.linesRead, static_cast<long>(records.size()) + 1);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        const Entry& e = table.entry(static_cast<long>(i) + 2);
        SCOPED_TRACE(r.name + "|" + r.latitude + "|" + r.longitude + "|" + r.elevation);
        EXPECT_EQ(e.name, r.name + " ");
        EXPECT_EQ(e.latitude, core::val(r.latitude));
        EXPECT_EQ(e.longitude, core::val(r.longitude));
        EXPECT_EQ(e.elevation, core::plainNumber(core::val(r.elevation)));
    }
}

// Blanks around a number are read past; only a blank between its characters would cut it, and
// such a record is refused. A tab the reader would read past too, but it is a control character
// the file could not show, so a record holding one is refused whatever its place.
TEST(RecordRoundTrip, BlanksAroundANumberReadBack) {
    const std::pair<std::string, std::string> around[] = {
        {" ", ""}, {"", " "}, {"  ", " "}, {" ", "  "}};
    for (const auto& [before, after] : around) {
        const Record r{
            "P", before + "35.4" + after, before + "136.3" + after, before + "1234" + after, "", "",
            ""};
        SCOPED_TRACE("[" + r.latitude + "]");
        const Layout layout = layoutRecord(r);
        ASSERT_EQ(layout.problem, std::nullopt);
        PointTable table;
        ASSERT_TRUE(readPointsFromBytes(layout.bytes, table).ok);
        EXPECT_EQ(table.entry(1).name, "P ");
        EXPECT_EQ(table.entry(1).latitude, 35.4);
        EXPECT_EQ(table.entry(1).longitude, 136.3);
        EXPECT_EQ(table.entry(1).elevation, "1234");
    }
    for (const auto& [before, after] :
         {std::pair<std::string, std::string>{"\t", ""}, {"", "\t"}, {" \t", ""}}) {
        const Record r{"P", "35.4", "136.3", before + "1234" + after, "", "", ""};
        EXPECT_EQ(layoutRecord(r).problem,
                  (RecordProblem{RecordProblem::Kind::Control, RecordField::Elevation, U'\t'}));
    }
}

}  // namespace
}  // namespace ridgemap::data
