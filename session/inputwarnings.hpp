#pragma once
// Warnings on the sheet and target texts that the compute command takes as they stand
// (core/inputcheck.hpp): at the window's fields, and as lines for ridgemap locate.
#include <string>
#include <vector>

#include "core/sheet.hpp"
#include "session/fields.hpp"

namespace ridgemap::session {

// The texts of the fields the compute command reads; they point into the fields.
[[nodiscard]] core::LocateInput locateInput(const FieldTexts& fields);

struct FieldWarning {
    Field field = Field::South;  // South, West, a side or a distance
    std::string text;
    friend bool operator==(const FieldWarning&, const FieldWarning&) = default;
};
// Every warning for the sheet corner, the sides and the distances, in the order of the fields;
// a field may have more than one. None for a point on a sheet of Japan.
[[nodiscard]] std::vector<FieldWarning> fieldWarnings(const FieldTexts& fields);

// The same warnings for ridgemap locate, one line each, without a line end: none for a point on
// a sheet of Japan.
[[nodiscard]] std::vector<std::string> locateWarnings(const core::LocateInput& input);

}  // namespace ridgemap::session
