#pragma once
// GPX 1.1 for GPS units, phone apps and map programs. One wpt per point:
//
//   <wpt lat="35.3605556" lon="138.7275000">        WGS 84, seven decimals (about 1 cm)
//     <ele>3776</ele>
//     <name>剣ヶ峰</name>                            no blanks at either end
//     <cmt>最高点</cmt>                              the comment
//     <desc>53383614</desc>                         the index: the free text every reader shows
//     <type>01</type>                               the attribute: GPX's class of a waypoint
//     <extensions>
//       <ridgemap:record lat="35.3605556" lon="138.7275000"    the position the texts went with
//           name="剣ヶ峰 " latitude="35.2126" longitude="138.4339" elevation="3776"
//           index="53383614" attribute="01" comment="最高点" />   the seven fields, exactly
//     </extensions>
//   </wpt>
//
// The seven fields are attributes: their values keep blanks at the ends, tabs and line breaks
// (written as character references) where programs that reindent or trim element texts would
// lose them; gpsbabel passes them through whole.
//
// Reading takes wpt and the rtept of routes in file order; a route point that repeats an earlier
// waypoint (same name and lat/lon texts, as GPS units write routes) is read once. Track points
// are the path walked, not points of interest: they are counted in a warning and passed over.
// A point another program moved more than kMovedDegrees from where our record says it was written
// keeps its new position and drops the exact latitude and longitude texts (with a warning; past
// kMovedWarnings such points, one warning counts the rest). GPX elements are known by their
// local name under any prefix or namespace, our record only in our namespace.
//
// Reading streams: the file goes through the XML parser (expat) a piece at a time and each point
// is handed on when its end tag comes, so a file of any size is read in the memory of one point
// (and eight bytes a waypoint, to know a route point that repeats one).
// A file with a DOCTYPE is refused: GPX needs none, and without one no entity can be declared, so
// nothing can expand. A text of a point longer than kMaxPointTextBytes, and a tag, comment or
// nesting that would take the parser past some tens of megabytes, fail the file with its line.
// Files are UTF-8; one that declares Shift_JIS (or CP932, Windows-31J) is decoded as CP932, and
// TextEncoding overrides what the file declares.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/error.hpp"
#include "data/exchange.hpp"

namespace ridgemap::data {

// Our extension's namespace. Under the reserved .invalid domain, which no one can ever own or
// serve, so the name stays ours and no program goes looking for a schema there; the "1" is the
// layout's version, for a later layout to take a name of its own.
inline constexpr std::string_view kGpxNamespace = "https://ridgemap.invalid/gpx/1";

// Far above the rounding of any program that writes five decimals or more (5e-6), far below a
// second of arc (0.000278): within it the exact texts still say where the point is.
inline constexpr double kMovedDegrees = 1e-5;
// Moved points named one by one in the warnings; a preview shows them all.
inline constexpr long kMovedWarnings = 20;

// The file's bytes. Fails (NotEncodable, the detail naming the point and the field: "2番目の地点
// 「岳」の名前に GPX に書けない文字（U+0001）があります") for a text that is not UTF-8 or holds a
// character XML cannot (a C0 control but tab and line breaks, U+FFFE, U+FFFF), and (BadFormat)
// for a position out of range or not finite.
[[nodiscard]] Result<std::string> gpxBytes(std::span<const ExchangePoint> points);
// The same written whole to the file, or not at all.
[[nodiscard]] Status writeGpx(const std::string& path, std::span<const ExchangePoint> points);
// The same a point at a time, for files of any size.
[[nodiscard]] std::unique_ptr<PointWriter> gpxWriter(ByteSink& sink);

// Each point to receive as it is read, then the warnings; or the error naming line and waypoint
// number: "12行目: 数値ではありません（3番目のウェイポイントの緯度（lat）「abc」）". Errors: not
// XML or cut short, not GPX, a DOCTYPE, another encoding, bytes that are not UTF-8, lat/lon
// missing, not numbers or out of range, ele not a number, a character XML cannot hold (raw or by
// reference, "北&#0;岳" included: never a text cut short), a text longer than kMaxPointTextBytes,
// no waypoints at all. Points received before an error were read from a file that then failed.
[[nodiscard]] Result<std::vector<std::string>> readGpxPoints(
    const ExchangeSource& source, const PointReceiver& receive,
    TextEncoding encoding = TextEncoding::Guess);
// Every point at once, for files known to be small.
[[nodiscard]] Result<ExchangeRead> readGpx(const std::string& path);
[[nodiscard]] Result<ExchangeRead> readGpxFromBytes(std::string_view bytes);

}  // namespace ridgemap::data
