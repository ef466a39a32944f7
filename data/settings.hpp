#pragma once
// The settings file (.CFG): eight CP932 lines describing one sheet: the scale (" 2.5 " or
// " 5 "), the sheet name, the south-west corner latitude and longitude, and the frame's left,
// right, top and bottom side lengths, each as typed.
//
// Lines 9 and 10, which a load takes into slots it does not use, keep the sheet's scan: line 9
// its path, line 10 its frame's corners on it. A file with them still opens wherever eight-line
// files open (at most ten lines are read), and an eight-line file opens without a scan.
//
//      2.5 | 白山 | 36.0730 | 136.3730 | 370.2 | 370.4 | 450.3 | 450.0      (lines 1 to 8)
//     /home/yama/scan/hakusan.png                                         (line 9)
//     112.5 80.5 4410 95.25 98 3590.5 4402.5 3604                         (line 10)
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/frame.hpp"
#include "core/sheet.hpp"
#include "data/error.hpp"

namespace ridgemap::data {

// The scan of a sheet and, once the user has clicked them, the frame's corners on it.
struct SheetScan {
    std::string path;  // the platform's bytes, as the C library takes them
    std::optional<core::FrameCorners> frame;
    friend bool operator==(const SheetScan&, const SheetScan&) = default;
};

struct SheetSettings {
    core::Scale scale = core::Scale::Scale50000;
    std::string name, south, west, left, right, top, bottom;
    std::optional<SheetScan> scan;  // lines 9 and 10, left out when there is none
};

// Line 9. The path as it stands where the code page holds it and gives it back unchanged;
// any other (a character CP932 lacks, bytes that are no UTF-8, a line break, a path that itself
// begins with "file:") as a file URL whose bytes other than letters, digits and "-._~/" are
// escaped, which any code page holds:
//     "/home/yama/白山.png"   -> "/home/yama/白山.png"
//     "/home/yama/한라산.png" -> "file:///home/yama/%ED%95%9C%EB%9D%BC%EC%82%B0.png"
[[nodiscard]] std::string scanPathLine(std::string_view path);
// The path a line 9 stands for; a "file://" line with a broken escape is taken as it stands.
[[nodiscard]] std::string pathOfScanLine(std::string_view line);

// Line 10: the corners 左上, 右上, 左下 and 右下 as x y pairs in pixels of the scan, each the
// shortest decimal that reads back as the same number; empty while the frame is not set.
[[nodiscard]] std::string frameLine(const std::optional<core::FrameCorners>& frame);
// nullopt for anything but eight finite numbers between blanks.
[[nodiscard]] std::optional<core::FrameCorners> frameOfLine(std::string_view line);

// Writes through a temporary file in the same folder renamed over the target, so a failed save
// leaves the previous file whole. Fails with NotEncodable (and the line) for a text the code page
// cannot hold, or with why the write failed.
[[nodiscard]] Status saveSettings(const std::string& path, const SheetSettings& s);

// Slots 1 to 10 of the lines last loaded (UTF-8, line ends removed). They live as long as the
// window and are not cleared between loads, so a short file leaves the later slots as an earlier
// load left them.
struct SettingsSlots {
    std::array<std::string, 11> slot{};  // slot 0 is never filled
    std::size_t lines = 0;               // how many the last load read
};

// Reads the file line by line into slots 1, 2, 3, ... A failed load leaves the slots as they were.
// Fails on more than ten lines (TooManyLines, line 11) and when slot 1 is not a number after the
// load (NotANumber, line 1), or with why the file could not be read.
[[nodiscard]] Status loadSettings(const std::string& path, SettingsSlots& slots);
// The same for the bytes of a file already in memory.
[[nodiscard]] Status loadSettingsFromBytes(std::string_view bytes, SettingsSlots& slots);

// Slot 1 taken as a number is 2.5: the 1:25,000 scale; any other number: 1:50,000.
[[nodiscard]] core::Scale scaleOfSlot(const SettingsSlots& slots);

// The scan of the file last loaded: from slots 9 and 10 when that load read those lines, and
// none when it did not, whatever an earlier load left there. A ninth line without a tenth, or
// a tenth that is no frame, gives the scan without its frame; an empty ninth line, no scan.
[[nodiscard]] std::optional<SheetScan> scanOfSlots(const SettingsSlots& slots);

}  // namespace ridgemap::data
