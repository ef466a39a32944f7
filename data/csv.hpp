#pragma once
// CSV for spreadsheets: RFC 4180 (CR LF, fields with a comma, quote or line break in quotes,
// quotes doubled), UTF-8 with a byte-order mark, which is what makes Excel on Windows open it
// as UTF-8 instead of the code page, and a header row:
//
//   山名,緯度(度分秒),経度(度分秒),緯度,経度,標高,インデックス,属性,コメント
//   剣ヶ峰,35.2126,138.4339,35.3605556,138.7275000,3776,,,"最高点, ""剣ヶ峰"""
//
// The packed columns hold the record's texts exactly as the data file does (in its datum); the
// decimal ones the WGS 84 position, seven decimals, as in GPX. A point without exact texts leaves
// the packed columns empty: texts made from a WGS 84 position would read back as a data file's.
//
// Reading takes UTF-8 (with or without the mark) or CP932: a file without the mark is UTF-8 when
// it decodes as UTF-8, CP932 when it is mostly not UTF-8, and a UTF-8 file with stray bytes is
// refused at the first of them (see TextEncoding). The file streams through a row at a time, in
// the memory of the longest row (at most 4 MiB). The first row that is not empty is the header;
// its names are matched without regard to case, full or half width and blanks:
//   name:      name 山名 名前 名称 地点名          latitude:  lat latitude 緯度
//   longitude: lon lng long longitude 経度      elevation: ele elevation alt altitude 標高
//   index:     index インデックス                 attribute: attribute attr 属性
//   comment:   comment cmt コメント
// A latitude or longitude column is packed when its name ends in "(度分秒)", "(DMS)" or "_dms"
// ("緯度(度分秒)", "lat_dms"); any other parenthesis, such as a unit, leaves it decimal degrees
// ("標高(m)", "緯度(WGS84)"). A row with both packed cells filled gets the row's texts as its
// exact texts, and they are what goes into the data file. The position is the decimal columns'
// where they are filled, else the packed texts' value. Columns of other names are passed over
// with a warning.
// Rows with every field empty are passed over, as spreadsheets write them below the data.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/error.hpp"
#include "data/exchange.hpp"

namespace ridgemap::data {

// The file's bytes. Fails (NotEncodable, detail naming the point and field) for a text that is
// not UTF-8, and (BadFormat) for a position out of range or not finite.
[[nodiscard]] Result<std::string> csvBytes(std::span<const ExchangePoint> points);
// The same written whole to the file, or not at all.
[[nodiscard]] Status writeCsv(const std::string& path, std::span<const ExchangePoint> points);
// The same a row at a time, for files of any size.
[[nodiscard]] std::unique_ptr<PointWriter> csvWriter(ByteSink& sink);

// The points, or the error naming the line (where the row starts) and the column as the header
// names it: "5行目: 数値ではありません（「緯度(度分秒)」の欄「abc」）". Errors: no name, latitude
// or longitude column (the message lists the header), a row with more or fewer fields than the
// header, a number that is not one, a position out of range, minutes or seconds of 60 or more
// in a packed text, an unterminated quote or text after a closing one, a row longer than 4 MiB,
// bytes that are not UTF-8 in a file read as UTF-8 ("3行目: UTF-8 として読めないバイトがあります
// （この行の12バイト目）": the byte counted from the start of its line, 1-based), no rows at all.
// Each point goes to receive as it is read, then the warnings come back.
[[nodiscard]] Result<std::vector<std::string>> readCsvPoints(
    const ExchangeSource& source, const PointReceiver& receive,
    TextEncoding encoding = TextEncoding::Guess);
// Every point at once, for files known to be small.
[[nodiscard]] Result<ExchangeRead> readCsv(const std::string& path);
[[nodiscard]] Result<ExchangeRead> readCsvFromBytes(std::string_view bytes);

}  // namespace ridgemap::data
