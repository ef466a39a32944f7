#pragma once
// The one verdict on a whole record: whether the data file can hold it so that show map reads it
// back as the point it was meant to be. Register, the list's edits, import, ridgemap check and
// export all ask it, so what check passes export carries, and whatever one of them refuses the
// others refuse for the same reason in the same words.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/pointfile.hpp"
#include "session/messages.hpp"

namespace ridgemap::session {

struct RecordRefusal {
    data::RecordField field;  // the field it is about, where the window puts the focus
    Message reason;
    friend bool operator==(const RecordRefusal&, const RecordRefusal&) = default;
};

// The first refusal, looked for in this order (the texts are those of session/messages):
//   name, latitude, longitude or elevation empty           未入力の項目があります
//   latitude, longitude or elevation no number             緯度は数値で入力してください
//     (one holding a control character or a blank inside is refused for that instead, below)
//   minutes or seconds of 60 or more                       緯度の分と秒は60未満で入力してください
//   latitude past −90…90, longitude past −180…180 degrees  緯度は-90〜90度の範囲で入力してください
//   what the layout refuses, field by field: a blank in the name or inside a number, a control
//   character (below U+0020, U+007F), a character CP932 lacks, more bytes than the field's room
//   a name beginning with ";" or "["                       山名が「;」か「[」で始まるデータは…
//   "-1" anywhere in the laid-out line                     「-1」を含むデータは読み込まれません
// The last two are lines the reader passes over: the point would be lost from the map and list.
//
//   {"剣ヶ峰", "35.4730", "136.4115", "1234", "A1", "1", "テスト"}  nullopt
//   {"剣ヶ峰", "35.4760", ...}                                      緯度, minutes or seconds
//   {"剣ヶ峰", "95.0000", ...}                                      緯度, range
//   {"北\t岳", ...}                                                 山名, control (タブ)
//   {..., "1234", "", "", "K-15"}                                   コメント, "-1"
[[nodiscard]] std::optional<RecordRefusal> checkRecord(const data::Record& record);
// The same, and the record's line as the data file would hold it (layoutRecord's bytes, CR LF
// included) into laidOut when the check takes the record, empty when it refuses it: the check
// lays the record out anyway, and an append can take those bytes instead of laying it out again.
[[nodiscard]] std::optional<RecordRefusal> checkRecord(const data::Record& record,
                                                       std::string& laidOut);

// Each field's refusal, the first of them checkRecord's: checkRecord asked again with every
// field it refused set to a text it takes, until it takes the record. For the list, whose rows
// may be refused for several fields at once and are mended one field at a time.
[[nodiscard]] std::vector<RecordRefusal> everyRefusal(const data::Record& record);

// A line the reader passes over for its "-1" although it reads as a record: not a header line
// ("MeshSize=-1" or "-1", blanks after them allowed), and a name, then a latitude and a longitude
// that are numbers. The point in it is lost: the refusal checkRecord gives its fields (the "-1"
// at the least). nullopt for any other line (bytes as in the file, without the line end).
[[nodiscard]] std::optional<RecordRefusal> lostRecordRefusal(std::string_view line);

}  // namespace ridgemap::session
