// The warnings on the sheet and target texts as the window's fields and ridgemap locate give
// them: the words, and the field each stands at.
#include "session/inputwarnings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ridgemap::session {
namespace {

FieldTexts centre() {
    FieldTexts f;
    f.option = ScaleOption::Option1;
    f[Field::South] = "35.4500";
    f[Field::West] = "136.3730";
    f[Field::LeftSide] = f[Field::RightSide] = "370";
    f[Field::TopSide] = f[Field::BottomSide] = "452";
    f[Field::FromLeft] = "226";
    f[Field::FromBottom] = "185";
    return f;
}

TEST(InputWarnings, EachSlipInWordsAtItsField) {
    EXPECT_TRUE(fieldWarnings(centre()).empty());
    const struct {
        Field field;
        const char* typed;
        const char* text;
    } cases[] = {
        {Field::South, "35.4570",
         "地形図の緯度 35.4570 の分か秒が60以上です（度.分分秒秒で入力します）"},
        {Field::West, "136.3760",
         "地形図の経度 136.3760 の分か秒が60以上です（度.分分秒秒で入力します）"},
        {Field::South, "12.0000",
         "地形図の緯度 12.0000 は日本の地形図の範囲（南西隅が北緯20〜46度）の外です"},
        {Field::West, "100.0000",
         "地形図の経度 100.0000 は日本の地形図の範囲（南西隅が東経122〜154度）の外です"},
        {Field::LeftSide, "0", "左辺 0 は辺の長さになりません（0より大きい長さを入力します）"},
        {Field::BottomSide, "-452",
         "下辺 -452 は辺の長さになりません（0より大きい長さを入力します）"},
        {Field::FromLeft, "999",
         "左辺からの距離 999 が図郭の幅（上辺・下辺の長い方 452）を超えています（地点が図郭の外に"
         "なります）"},
        {Field::FromRight, "453",
         "右辺からの距離 453 が図郭の幅（上辺・下辺の長い方 452）を超えています（地点が図郭の外に"
         "なります）"},
        {Field::FromTop, "371",
         "上辺からの距離 371 が図郭の高さ（左辺・右辺の長い方 370）を超えています（地点が図郭の外"
         "になります）"},
        {Field::FromBottom, "-5", "下辺からの距離 -5 が負の値です（地点が図郭の外になります）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FieldTexts f = centre();
        f[c.field] = c.typed;
        EXPECT_EQ(fieldWarnings(f), (std::vector<FieldWarning>{{c.field, c.text}}));
        // The command line says the same of the same texts.
        EXPECT_EQ(locateWarnings(locateInput(f)), (std::vector<std::string>{c.text}));
    }
}

// ridgemap locate --scale 25000 --corner 35.4570,136.3730 --sides 370,370,452,452 --left 999
// --bottom 185: two lines, in the order of the options.
TEST(InputWarnings, LocateGivesALineForEachInTheOrderOfItsTexts) {
    const core::LocateInput in{"35.4570", "136.3730", "370", "370", "452",
                               "452",     "999",      "",    "",    "185"};
    const std::vector<std::string> lines = locateWarnings(in);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "地形図の緯度 35.4570 の分か秒が60以上です（度.分分秒秒で入力します）");
    EXPECT_EQ(
        lines[1],
        "左辺からの距離 999 が図郭の幅（上辺・下辺の長い方 452）を超えています（地点が図郭の外"
        "になります）");
    for (const std::string& line : lines) EXPECT_EQ(line.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace ridgemap::session
