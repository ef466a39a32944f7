// How the list's cells sort, and the room a refusal names, against the layout itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/cp932.hpp"
#include "data/pointfile.hpp"
#include "session/messages.hpp"
#include "session/pointlist.hpp"

namespace ridgemap::session {
namespace {

std::string line(const data::Record& r) {
    const data::Layout layout = data::layoutRecord(r);
    EXPECT_FALSE(layout.problem);
    return layout.bytes;
}

// A list of these texts in one column, each on its own record.
PointList listOf(const std::vector<std::string>& texts, data::RecordField field) {
    std::string bytes = "MeshSize=-1\r\n";
    for (const std::string& t : texts) {
        data::Record r{"山", "35.4730", "136.4115", "1", "", "", ""};
        data::fieldText(r, field) = t;
        bytes += line(r);
    }
    return PointList::fromBytes("KITA.MND", bytes, std::nullopt);
}

// Each text sorts before the next one.
TEST(SortKey, TextsSortByTheirBytesInTheCodePageAfterNumbers) {
    const std::vector<std::string> ascending = {
        "",        // the empty cell first
        "-3",      // then numbers, by value
        "9",       //
        "10",      //
        "1e3",     //
        "9a",      // then texts: ASCII before everything else
        "Z",       //
        "z",       //
        "！",      // full-width signs
        "０番",    // full-width digits and Latin letters
        "ａ",      //
        "あ",      // hiragana
        "ア",      // full-width katakana
        "外部峰",  // the first-level kanji in reading order: ガイ
        "大日岳",  // ダイ
        "北ノ峰",  // ホク
        "ｱ",       // half-width katakana, between the code page's two blocks of kanji
        "鶯",      // a second-level kanji beyond them
    };
    const PointList list = listOf(ascending, data::RecordField::Comment);
    ASSERT_EQ(list.rowCount(), ascending.size());
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        EXPECT_LT(list.sortKey(i, ListColumn::Comment), list.sortKey(i + 1, ListColumn::Comment))
            << '"' << ascending[i] << "\" < \"" << ascending[i + 1] << '"';
    }
    EXPECT_EQ(list.sortKey(0, ListColumn::Comment), list.sortKey(0, ListColumn::Index));
}

// Number columns sort by value, the rows the reader cannot take apart first.
TEST(SortKey, NumberColumnsByValueUnreadableRowsFirst) {
    const std::string bytes = "MeshSize=-1\r\n" +
                              line({"A", "35.4730", "136.4115", "980", "", "", ""}) +
                              line({"B", "35.0500", "136.5000", "1234", "", "", ""}) + "broken\r\n";
    const PointList list = PointList::fromBytes("KITA.MND", bytes, std::nullopt);
    ASSERT_EQ(list.rowCount(), 3u);
    for (const ListColumn c : {ListColumn::Latitude, ListColumn::Elevation}) {
        EXPECT_LT(list.sortKey(2, c), list.sortKey(0, c));
        EXPECT_LT(list.sortKey(2, c), list.sortKey(1, c));
    }
    EXPECT_LT(list.sortKey(1, ListColumn::Latitude), list.sortKey(0, ListColumn::Latitude));
    EXPECT_LT(list.sortKey(0, ListColumn::Elevation), list.sortKey(1, ListColumn::Elevation));
    EXPECT_LT(list.sortKey(0, ListColumn::Line), list.sortKey(2, ListColumn::Line));
    EXPECT_LT(list.sortKey(0, ListColumn::Longitude), list.sortKey(1, ListColumn::Longitude));
}

// The room the detail names is the room the layout leaves: that many bytes lay out, one more
// is too long.
TEST(FieldRoom, TheDetailNamesTheRoomTheLayoutLeaves) {
    const struct {
        data::RecordField field;
        const char* detail;
    } cases[] = {
        {data::RecordField::Name, "山名は17バイト（全角8文字）まで"},
        {data::RecordField::Latitude, "緯度は7バイト（全角3文字）まで"},
        {data::RecordField::Longitude, "経度は8バイト（全角4文字）まで"},
        {data::RecordField::Elevation, "標高は7バイト（全角3文字）まで"},
        {data::RecordField::Index, "ｲﾝﾃﾞｯｸｽは16バイト（全角8文字）まで"},
        {data::RecordField::Attribute, "属性は2バイト（全角1文字）まで"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail);
        const auto room = msg::fieldRoomBytes(c.field);
        ASSERT_TRUE(room);
        data::Record r{"山", "35.4730", "136.4115", "1", "", "", ""};
        data::fieldText(r, c.field) = std::string(*room, '1');
        EXPECT_FALSE(data::layoutRecord(r).problem);
        data::fieldText(r, c.field) += '1';
        const auto problem = data::layoutRecord(r).problem;
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->kind, data::RecordProblem::Kind::TooLong);
        EXPECT_EQ(msg::refusal(*problem).detail, c.detail);
    }
    EXPECT_FALSE(msg::fieldRoomBytes(data::RecordField::Comment));
    // Other refusals say all in their text.
    EXPECT_EQ(
        msg::refusal({data::RecordProblem::Kind::BlankInName, data::RecordField::Name}).detail, "");
}

}  // namespace
}  // namespace ridgemap::session
