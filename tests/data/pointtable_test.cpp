// The point table: projection onto the 6000 x 4000-twip sheet and the search by position.
#include "data/pointtable.hpp"

#include <gtest/gtest.h>

namespace ridgemap::data {
namespace {

using core::Scale;

// The 1:25,000 sheet with its south-west corner at 35.4500 / 136.3730.
SheetExtent sheet25() {
    // Coordinates are written as degrees, with minutes and seconds as the decimals: 35.4500 is
    // 35°45'00" and 136.3730 is 136°37'30". The sheet spans 300 seconds by 450, so both axes come
    // to 4000/300 = 6000/450 = 13.33 twips per second.
    return sheetExtent("35.4500", "136.3730", Scale::Scale25000);
}

// The south edge is 35*3600 + 45*60 = 128700 and the west edge 136*3600 + 37*60 + 30 = 491850. A
// 1:25,000 sheet reaches 300 seconds north and 450 east of these, a 1:50,000 sheet twice as far.
TEST(SheetExtent, EdgesInArcSeconds) {
    const SheetExtent a = sheet25();
    EXPECT_EQ(a.south, 128700);
    EXPECT_EQ(a.north, 129000);
    EXPECT_EQ(a.west, 491850);
    EXPECT_EQ(a.east, 492300);

    // Blanks around the text and left-off zeros change nothing: " 35.4 " is 35°40'00", or 128400
    // seconds.
    const SheetExtent b = sheetExtent(" 35.4 ", "136.3", Scale::Scale50000);
    EXPECT_EQ(b.south, 128400);
    EXPECT_EQ(b.north, 129000);
    EXPECT_EQ(b.west, 491400);
    EXPECT_EQ(b.east, 492300);
}

// For a point outside the sheet x and y are 0, the place an entry has in a fresh table, because a
// failed projection writes no new place.
struct Projection {
    const char* label;
    double latitude, longitude;
    bool inside;
    double x, y;
};

void PrintTo(const Projection& p, std::ostream* os) {
    *os << p.label;
}

class Project : public ::testing::TestWithParam<Projection> {};

TEST_P(Project, PlacesPointsInsideTheSheet) {
    const Projection& p = GetParam();
    PointTable table;
    ASSERT_TRUE(table.store(7, "P ", p.latitude, p.longitude, "1"));
    EXPECT_EQ(table.project(7, sheet25()), p.inside);
    const Entry& e = table.entry(7);
    EXPECT_EQ(e.onSheet, p.inside);
    EXPECT_DOUBLE_EQ(e.plotX, p.x);
    EXPECT_DOUBLE_EQ(e.plotY, p.y);
}

// y runs down from the north edge. inner_point lies 60 seconds above the south edge and 90 east of
// the west edge, which gives y = 4000 - 800 and x = 1200. All four edges belong to the sheet; one
// second past an edge is outside.
INSTANTIATE_TEST_SUITE_P(
    Sheet25, Project,
    ::testing::Values(Projection{"centre", 35.4730, 136.4115, true, 3000, 2000},
                      Projection{"north_west_corner_moves_to_1_1", 35.5000, 136.3730, true, 1, 1},
                      Projection{"south_east_corner", 35.4500, 136.4500, true, 6000, 4000},
                      Projection{"south_west_corner", 35.4500, 136.3730, true, 0, 4000},
                      Projection{"north_east_corner", 35.5000, 136.4500, true, 6000, 0},
                      Projection{"inner_point", 35.4600, 136.3900, true, 1200, 3200},
                      Projection{"one_second_south", 35.4459, 136.4115, false, 0, 0},
                      Projection{"one_second_north", 35.5001, 136.4115, false, 0, 0},
                      Projection{"one_second_west", 35.4730, 136.3729, false, 0, 0},
                      Projection{"one_second_east", 35.4730, 136.4501, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Here 6000 twips cover 900 seconds, 6.67 per second. The point is 300 seconds above the south
// edge, so y = 4000 - 2000, and 900 seconds east, on the edge itself.
TEST(Project, FiftyThousandSheetHasHalfTheTwipsPerMinute) {
    PointTable table;
    ASSERT_TRUE(table.store(1, "P ", 35.4500, 136.4500, "1"));
    ASSERT_TRUE(table.project(1, sheetExtent("35.4000", "136.3000", Scale::Scale50000)));
    EXPECT_DOUBLE_EQ(table.entry(1).plotX, 6000);
    EXPECT_DOUBLE_EQ(table.entry(1).plotY, 2000);
}

TEST(Project, PointOffTheSheetKeepsItsOldPlaceButLeavesTheSheet) {
    PointTable table;
    ASSERT_TRUE(table.store(2, "P ", 35.4600, 136.3900, "1"));
    ASSERT_TRUE(table.project(2, sheet25()));
    EXPECT_FALSE(table.project(2, sheetExtent("36.0000", "138.0000", Scale::Scale25000)));
    const Entry& e = table.entry(2);
    EXPECT_DOUBLE_EQ(e.plotX, 1200);
    EXPECT_DOUBLE_EQ(e.plotY, 3200);
    EXPECT_DOUBLE_EQ(e.latitudeSeconds, 128760);  // the seconds follow the last projection
    EXPECT_FALSE(e.onSheet);
    // The search is made exactly at the kept place, so only the cleared onSheet mark can keep the
    // entry from being found.
    EXPECT_EQ(table.nearest(1200, 3200), std::nullopt);
}

TEST(PointTable, EntriesOutsideOneTo3000AreRefused) {
    PointTable table;
    for (long k : {0L, -1L, 3001L}) {
        EXPECT_FALSE(table.store(k, "P ", 35.4730, 136.4115, "1")) << k;
        EXPECT_FALSE(table.project(k, sheet25())) << k;
    }
    // Entry 0 may be read although it cannot be stored to, and the refused calls above left it
    // empty.
    EXPECT_EQ(table.entry(0).name, "");
    EXPECT_TRUE(table.store(3000, "P ", 35.4730, 136.4115, "1"));
    EXPECT_TRUE(table.project(3000, sheet25()));
    EXPECT_EQ(table.nearest(3000, 2000), 3000);
}

// The table as it stands after a map is shown: one point at the sheet's centre (3000, 2000).
class Nearest : public ::testing::Test {
  protected:
    void SetUp() override {
        table.reset();
        ASSERT_TRUE(table.store(4, "中央 ", 35.4730, 136.4115, "1234"));
        // The results are ignored because only entry 4 holds a point; the empty entries are not
        // placed on the sheet.
        for (long k = 1; k <= 5; ++k) table.project(k, sheet25());
    }
    PointTable table;
};

TEST_F(Nearest, FindsWithinFiftyTwips) {
    EXPECT_EQ(table.nearest(3000, 2000), 4);
    EXPECT_EQ(table.nearest(3040, 2000), 4);
    EXPECT_EQ(table.nearest(3030, 2040), 4);  // exactly 50 away
    EXPECT_EQ(table.nearest(3051, 2000), std::nullopt);
    EXPECT_EQ(table.nearest(3036, 2036), std::nullopt);
}

// Entries 2 and 9 share one place, 228 seconds from the west edge. At x 3025 they are 15 away and
// entry 4 is 25, so the nearer place wins and 2 beats 9 by its number.
TEST_F(Nearest, NearerPointWinsAndTiesGoToTheLowerNumber) {
    ASSERT_TRUE(table.store(9, "右 ", 35.4730, 136.4118, "1"));  // 3 seconds east: x 3040
    ASSERT_TRUE(table.store(2, "同 ", 35.4730, 136.4118, "1"));
    table.project(9, sheet25());
    table.project(2, sheet25());
    EXPECT_EQ(table.nearest(3015, 2000), 4);
    EXPECT_EQ(table.nearest(3025, 2000), 2);
    EXPECT_EQ(table.nearest(3020, 2000), 2);  // 20 from each: entry 2 is the lowest
}

// Entries 1, 2, 3 and 5 are empty and sit at (0, 0); they are no points to be found.
TEST_F(Nearest, EmptyEntriesAreNeverFound) {
    EXPECT_EQ(table.nearest(0, 0), std::nullopt);
    EXPECT_EQ(table.nearest(10, 10), std::nullopt);
    // Not even on a sheet that happens to hold latitude 0, longitude 0.
    EXPECT_FALSE(table.project(1, sheetExtent("0", "0", Scale::Scale25000)));
    // If the empty entry had been projected, it would stand here, at the south-west corner of that
    // sheet.
    EXPECT_EQ(table.nearest(0, 4000), std::nullopt);
}

// Entry 6 has had no successful projection, so its place is still (0, 0), and a search there must
// not return it.
TEST_F(Nearest, OffSheetPointsAreNeverFound) {
    ASSERT_TRUE(table.store(6, "遠 ", 36.1000, 138.1000, "1"));
    EXPECT_FALSE(table.project(6, sheet25()));
    EXPECT_EQ(table.nearest(0, 0), std::nullopt);
}

TEST_F(Nearest, ResetTakesEverythingOffTheSheet) {
    table.reset();
    EXPECT_EQ(table.nearest(3000, 2000), std::nullopt);
    const Entry& e = table.entry(4);
    EXPECT_EQ(e.name, "");
    EXPECT_EQ(e.latitude, 0);
    EXPECT_EQ(e.longitude, 0);
    EXPECT_EQ(e.plotX, 0);
    EXPECT_EQ(e.plotY, 0);
    EXPECT_FALSE(e.onSheet);
}

// The caller stores and then projects; until it projects, the entry stays where it was drawn.
TEST_F(Nearest, StoringLeavesPlaceAndMarkToTheProjection) {
    // A caller that forgets to project after storing would find the new record under the old place
    // on the map.
    ASSERT_TRUE(table.store(4, "新 ", 35.4600, 136.3900, "9"));
    EXPECT_EQ(table.nearest(3000, 2000), 4);
    ASSERT_TRUE(table.project(4, sheet25()));
    EXPECT_EQ(table.nearest(3000, 2000), std::nullopt);
    EXPECT_EQ(table.nearest(1200, 3200), 4);
    EXPECT_EQ(table.entry(4).elevation, "9");
}

}  // namespace
}  // namespace ridgemap::data
