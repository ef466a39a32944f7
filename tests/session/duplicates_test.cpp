// Points that repeat one another: the same place, or the same name within 100 m.
#include "session/duplicates.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ridgemap::session {
namespace {

using Rows = std::vector<std::size_t>;

// 36°09′18″ N: a second of latitude is 30.8 m there.
constexpr double kLatitude = 36 * 3600 + 9 * 60 + 18;
constexpr double kLongitude = 136 * 3600 + 46 * 60 + 18;

TEST(Repeats, SamePlaceAndSameNameNearby) {
    const std::vector<std::optional<PointToMatch>> points = {
        PointToMatch{kLatitude, kLongitude, "白山"},      // 0
        PointToMatch{kLatitude + 3, kLongitude, "白山"},  // 1: 92 m north of 0
        PointToMatch{kLatitude + 7, kLongitude, "白山"},  // 2: 123 m north of 1, 216 m of 0
        PointToMatch{kLatitude, kLongitude, "御前峰"},    // 3: where 0 is
        std::nullopt,                                     // 4: a line that is no point
        PointToMatch{kLatitude + 3, kLongitude, ""},      // 5: where 1 is, no name
        PointToMatch{kLatitude + 3, kLongitude + 1, ""},  // 6: 25 m from 5, but nameless
    };
    const Repeats r = findRepeats(points, 6);
    EXPECT_EQ(r.samePlace, (std::vector<Rows>{{3}, {5}, {}, {0}, {}, {1}, {}}));
    EXPECT_EQ(r.sameName, (std::vector<Rows>{{1}, {0}, {}, {}, {}, {}, {}}));
}

// A place shared by many: each names as many others as asked for, the first ones; a name within
// 100 m but at the very place is a repeat of place, not of name.
TEST(Repeats, AsManyAsAskedFor) {
    std::vector<std::optional<PointToMatch>> points(9, PointToMatch{kLatitude, kLongitude, "A"});
    points.push_back(PointToMatch{kLatitude + 1, kLongitude, "A"});  // 9: 31 m north of them all
    const Repeats r = findRepeats(points, 3);
    EXPECT_EQ(r.samePlace[0], (Rows{1, 2, 3}));
    EXPECT_EQ(r.samePlace[4], (Rows{0, 1, 2}));
    EXPECT_TRUE(r.samePlace[9].empty());
    EXPECT_EQ(r.sameName[9].size(), 3u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(r.sameName[i].size(), 1u) << i;
}

}  // namespace
}  // namespace ridgemap::session
