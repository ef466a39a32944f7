#pragma once
// The settings file (.CFG): eight CP932 lines describing one sheet: the scale (" 2.5 " or
// " 5 "), the sheet name, the south-west corner latitude and longitude, and the frame's left,
// right, top and bottom side lengths, each as typed.
#include <array>
#include <string>
#include <string_view>

#include "core/sheet.hpp"
#include "data/error.hpp"

namespace ridgemap::data {

struct SheetSettings {
    core::Scale scale = core::Scale::Scale50000;
    std::string name, south, west, left, right, top, bottom;
};

// Writes through a temporary file in the same folder renamed over the target, so a failed save
// leaves the previous file whole. Fails with NotEncodable (and the line) for a text the code page
// cannot hold, or with why the write failed.
[[nodiscard]] Status saveSettings(const std::string& path, const SheetSettings& s);

// Slots 1 to 10 of the lines last loaded (UTF-8, line ends removed). They live as long as the
// window and are not cleared between loads, so a short file leaves the later slots as an earlier
// load left them.
struct SettingsSlots {
    std::array<std::string, 11> slot{};  // slot 0 is never filled
};

// Reads the file line by line into slots 1, 2, 3, ... A failed load leaves the slots as they were.
// Fails on more than ten lines (TooManyLines, line 11) and when slot 1 is not a number after the
// load (NotANumber, line 1), or with why the file could not be read.
[[nodiscard]] Status loadSettings(const std::string& path, SettingsSlots& slots);
// The same for the bytes of a file already in memory.
[[nodiscard]] Status loadSettingsFromBytes(std::string_view bytes, SettingsSlots& slots);

// Slot 1 taken as a number is 2.5: the 1:25,000 scale; any other number: 1:50,000.
[[nodiscard]] core::Scale scaleOfSlot(const SettingsSlots& slots);

}  // namespace ridgemap::data
