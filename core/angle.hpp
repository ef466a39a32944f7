#pragma once
// Packed angles: one decimal number D.MMSS carries degrees, minutes and seconds in its digits
// (35.4512 is 35 deg 45 min 12 sec). Digit pairs are taken as they stand, so a pair of 60 or
// more is converted without complaint. Made for 0 <= X < 1000; a negative X converts as the
// negative of its magnitude, and larger values keep all their integer digits.
#include <string>
#include <string_view>

namespace ridgemap::core {

// Packed angle -> arc seconds. X is first rounded to four decimals, so a fifth decimal of 5
// rounds the seconds up (35.45595 -> 128760).
[[nodiscard]] double DRR(double X);

// Whether the minute and second pairs of X, as DRR takes them, are both below 60: 35.4559 yes;
// 35.6012, 35.4560 and 35.45595 (rounded to 35.4560) no. Infinities and NaN are no angles.
[[nodiscard]] bool pairsBelowSixty(double X);

// Packed angle -> decimal degrees. X is first rounded to five decimals and the fifth (tenths of a
// second) is dropped, so DR and DRR can disagree (35.45595 -> 35 deg 45 min 59 sec).
[[nodiscard]] double DR(double X);

// Decimal degrees -> packed angle text, rounded to whole seconds (an exact half to even), with
// 60 seconds carried into the minutes and 60 minutes into the degrees: "35.4512", "36.0000".
[[nodiscard]] std::string DMS1(double X);

// How a computed angle reaches a field or label: DMS1 of the decimal degrees, read back as a
// number and shown with the display pattern ("00.0000", "000.0000", "##.0000").
[[nodiscard]] std::string packedForDisplay(double degrees, std::string_view pattern);

}  // namespace ridgemap::core
