#pragma once
// The window's fields by name. The fields are the data model between commands: a command reads
// the texts it needs when it runs and gives back the texts to write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/sheet.hpp"

namespace ridgemap::session {

enum class Field : std::uint8_t {
    SheetName,       // Text2
    South,           // Text3: the sheet's south-west corner, latitude, packed
    West,            // Text4: longitude, packed
    LeftSide,        // Text1(2): length of the frame's west side as measured
    RightSide,       // Text1(3)
    TopSide,         // Text1(4)
    BottomSide,      // Text1(5)
    Name,            // Text1(6): the point to register
    Latitude,        // Text1(7)
    Longitude,       // Text1(8)
    Elevation,       // Text1(9)
    Index,           // Text1(10)
    Attribute,       // Text1(11)
    Comment,         // Text1(12)
    FromLeft,        // Text1(13): the point's distance from the west side
    FromRight,       // Text1(14)
    FromTop,         // Text1(15)
    FromBottom,      // Text1(16)
    ShownName,       // Text1(17): the point a right-click picked
    ShownLatitude,   // Text1(18)
    ShownLongitude,  // Text1(19)
    ShownElevation,  // Text1(20)
};
inline constexpr std::size_t kFieldCount = 22;

// The edge and title labels show map writes.
enum class Label : std::uint8_t {
    South,  // Label15
    North,  // Label16
    West,   // Label17
    East,   // Label18
    Title,  // Label23
};

// Which scale button is selected; neither is, until the user picks one.
enum class ScaleOption : std::uint8_t { None, Option1, Option2 };

struct FieldTexts {
    std::array<std::string, kFieldCount> text{};
    ScaleOption option = ScaleOption::None;

    [[nodiscard]] std::string& operator[](Field f) { return text[static_cast<std::size_t>(f)]; }
    [[nodiscard]] const std::string& operator[](Field f) const {
        return text[static_cast<std::size_t>(f)];
    }
    // Option1 means 1:25,000; anything else, neither selected included, 1:50,000.
    [[nodiscard]] core::Scale scale() const {
        return option == ScaleOption::Option1 ? core::Scale::Scale25000 : core::Scale::Scale50000;
    }
};

}  // namespace ridgemap::session
