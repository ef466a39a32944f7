// Any record that append accepts reads back: the name with one blank, and the values of the
// latitude, longitude and elevation texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/pointfile.hpp"
#include "testfiles.hpp"

namespace ridgemap::data {
namespace {

using testing::TempDir;

// Characters a name is made of: ASCII, kanji (some with a backslash or '@' as second byte),
// kana, half-width kana, a full-width blank, an NEC extension.
const std::vector<std::string> kNameCharacters = {
    "A",  "z",  "K",  "f",  "0",  "7",  "_",  "'",  "(",  "@",  "\\", "~",  "山", "岳",
    "峰", "剣", "表", "ソ", "能", "槍", "穂", "高", "白", "富", "士", "北", "ヶ", "ノ",
    "の", "や", "ま", "ー", "ｱ",  "ｶ",  "ﾔ",  "ﾏ",  "ﾞ",  "ﾟ",  "　", "①",  "髙", "～",
};
const std::vector<std::string> kFreeCharacters = {"a", "Z", "9", " ", "-", "1", "山", "ﾃ", "!"};

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Characters picked until the CP932 form would pass maxBytes.
    std::string text(const std::vector<std::string>& alphabet, std::size_t maxBytes) {
        std::string out;
        std::size_t bytes = 0;
        const int length = below(12);
        for (int i = 0; i < length; ++i) {
            const std::string& c =
                alphabet[static_cast<std::size_t>(below(static_cast<int>(alphabet.size())))];
            const std::size_t size = encodeCp932(c)->size();
            if (bytes + size > maxBytes) break;
            out += c;
            bytes += size;
        }
        return out;
    }

    std::string digits(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('0' + below(10)));
        return out;
    }

    // A numeric text of at most maxBytes, in the forms the numeric fields let through.
    std::string number(std::size_t maxBytes) {
        std::string out;
        switch (below(5)) {
            case 0:
                out = digits(1 + below(3));
                break;
            case 1:
                out = digits(1 + below(3)) + "." + digits(below(5));
                break;
            case 2:
                out = "." + digits(1 + below(4));
                break;
            case 3:
                out = " " + digits(2) + "." + digits(2);
                break;
            default:
                out = digits(1) + "e" + digits(1);
                break;
        }
        return out.substr(0, maxBytes);
    }

    Record record() {
        Record r;
        r.name = text(kNameCharacters, 17);
        r.latitude = number(7);
        r.longitude = number(8);
        r.elevation = number(7);
        r.index = text(kFreeCharacters, 16);
        r.attribute = text(kFreeCharacters, 2);
        r.comment = text(kFreeCharacters, 40);
        return r;
    }

  private:
    std::mt19937 rng_;
};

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

// Blanks and tabs around a number are read past; only a blank between its characters would cut
// it, and such a record is refused.
TEST(RecordRoundTrip, BlanksAroundANumberReadBack) {
    const std::pair<std::string, std::string> around[] = {{" ", ""},   {"", " "},   {"\t", ""},
                                                          {"", "\t"},  {" \t", ""}, {"\t", "\t"},
                                                          {"\t", " "}, {"  ", " "}};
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
}

}  // namespace
}  // namespace ridgemap::data
