#pragma once
// Number texts: how a typed or stored text becomes a number, and how a number is shown.
//
// isNumeric(text): the whole text, less leading and trailing blanks (space, tab), is one number:
//     an optional sign, digits with at most one decimal point (at least one digit), and an
//     optional exponent (e or E, an optional sign, at least one digit). The value must fit a
//     double. Nothing else: no thousands separators, currency signs or hexadecimal forms.
//     numeric:      "35.4512"  " 12 "  "12."  ".5"  "-3"  "+0.25"  "1e3"  "2.5E-2"
//     not numeric:  ""  " "  "+"  "-"  "."  "1.2.3"  "1,000"  "1 2"  "1e"  "0x1A"  "1e999"  "abc"
//
// val(text): blanks (space, tab, CR, LF) anywhere are ignored, then the longest leading part
//     that forms a number is read; no leading number gives 0. Never fails.
//     "35.4512 " -> 35.4512   "1 2 3" -> 123   "12abc" -> 12   "1.2.3" -> 1.2   "1e" -> 1
//     "-.5" -> -0.5   "abc" -> 0   "" -> 0   "1e999" -> 0 (no double can hold it)
//
// strictNumber(text): the value of a text that isNumeric accepts; nullopt for any other,
//     the empty text included.
//
// formatNumber(value, pattern): the display patterns "00.0000", "000.0000", "000.00000",
//     "##.0000", "###.#" and "00". A "0" digit is always shown, a "#" only when needed; the
//     decimal point is always shown. The value is rounded at the last decimal shown, an exact
//     half away from zero, where "exact" is judged on the shortest decimal that reads back as
//     the same double (so 450.55 gives 450.6 and 2.675 at two decimals gives 2.68).
//     formatText(text, pattern) formats a numeric text and returns any other text unchanged.
#include <optional>
#include <string>
#include <string_view>

namespace ridgemap::core {

[[nodiscard]] bool isNumeric(std::string_view text);
[[nodiscard]] double val(std::string_view text);
[[nodiscard]] std::optional<double> strictNumber(std::string_view text);

// Display patterns used by the program. Any pattern of the form [0#]*(.[0#]*)? works.
inline constexpr std::string_view kLatitudePattern = "00.0000";
inline constexpr std::string_view kLongitudePattern = "000.0000";
inline constexpr std::string_view kFiveDecimalPattern = "000.00000";
inline constexpr std::string_view kNorthLabelPattern = "##.0000";
inline constexpr std::string_view kSidePattern = "###.#";
inline constexpr std::string_view kTwoDigitPattern = "00";

[[nodiscard]] std::string formatNumber(double value, std::string_view pattern);
[[nodiscard]] std::string formatText(std::string_view text, std::string_view pattern);

// A number as plain text, the shortest decimal that reads back as the same double, without
// exponent for everyday sizes: 1234 -> "1234", 1234.5 -> "1234.5", 0 -> "0", -3 -> "-3".
[[nodiscard]] std::string plainNumber(double value);

}  // namespace ridgemap::core
