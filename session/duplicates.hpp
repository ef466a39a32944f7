#pragma once
// Points of a data file that repeat one another: at the very same place, as show map reads it,
// or of the same name within 100 m, where a point was most likely registered twice.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace ridgemap::session {

struct PointToMatch {
    double latitudeSeconds = 0;  // what show map reads, in arc seconds
    double longitudeSeconds = 0;
    std::string_view name;  // as the file holds it; an empty name matches by place alone
};

struct Repeats {
    // For each point, the other points at its place and those of its name within 100 m (but not
    // at its place), ascending, and at most as many as asked for.
    std::vector<std::vector<std::size_t>> samePlace, sameName;
};

// nullopt stands for a line that is no point. Runs after every edit of the list, so in about
// linear time: points are grouped by place and by name, and only names near in latitude are
// measured.
[[nodiscard]] Repeats findRepeats(const std::vector<std::optional<PointToMatch>>& points,
                                  std::size_t most);

}  // namespace ridgemap::session
