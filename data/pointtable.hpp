#pragma once
// The points shown on the current sheet, numbered 1 to 3000 as the lines of the data file, with
// their places on the 6000 x 4000-twip sheet of the canvas.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/sheet.hpp"

namespace ridgemap::data {

inline constexpr int kTableSize = 3000;
inline constexpr double kSheetWidthTwips = 6000.0;
inline constexpr double kSheetHeightTwips = 4000.0;

// The sheet's edges in whole arc seconds.
struct SheetExtent {
    double south = 0, north = 0, west = 0, east = 0;
};

// From the sheet fields as typed (Text3, Text4): DRR(val(text)) plus the scale's spans.
[[nodiscard]] SheetExtent sheetExtent(std::string_view south, std::string_view west,
                                      core::Scale scale);

// A place on the sheet in twips, y from the north edge.
struct SheetPlace {
    double x = 0, y = 0;
};

// Where a point of these arc seconds falls on the sheet, bounds inclusive; nullopt when it lies
// off the sheet. A point exactly on the north-west corner is placed at (1, 1).
[[nodiscard]] std::optional<SheetPlace> placeOnSheet(const SheetExtent& extent,
                                                     double latitudeSeconds,
                                                     double longitudeSeconds);

struct Entry {
    std::string name;
    double latitude = 0;    // packed
    double longitude = 0;   // packed
    std::string elevation;  // as the display field shows it
    double latitudeSeconds = 0;
    double longitudeSeconds = 0;
    double plotX = 0;      // twips from the west edge
    double plotY = 0;      // twips from the north edge
    bool onSheet = false;  // the last projection found the point inside the sheet
};

class PointTable {
  public:
    // Empties every entry and its place; nothing is on the sheet after it.
    void reset();
    // Entry k for k in 1..3000; false (and nothing stored) for any other k. Storing does not
    // change the entry's place or its on-sheet mark: projection does.
    bool store(long k, std::string name, double latitude, double longitude, std::string elevation);
    // Projects entry k onto the sheet; true when it lies inside (bounds inclusive). A point
    // exactly on the north-west corner is placed at (1, 1). Outside, the place is left as it was
    // and the entry is off the sheet.
    bool project(long k, const SheetExtent& extent);
    // The lowest-numbered on-sheet entry nearest to (x, y) within 50 twips, or none.
    [[nodiscard]] std::optional<long> nearest(double x, double y) const;

    [[nodiscard]] const Entry& entry(long k) const;  // k in 1..3000

  private:
    std::array<Entry, kTableSize + 1> entries_{};  // slot 0 is never used
    std::array<bool, kTableSize + 1> stored_{};    // filled since the last reset
    // Entries past this one are as the last reset left them, so a reset after a short file
    // need not go over all 3000. The first reset goes over all of them.
    long highest_ = kTableSize;
};

}  // namespace ridgemap::data
