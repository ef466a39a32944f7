#pragma once
// Every message the program shows, with the code (buttons and icon) and title it is shown with:
// one table, for the window and the command line alike.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/inputcheck.hpp"
#include "data/pointfile.hpp"

namespace ridgemap::session {

// A message box's code: a button set (0 OK, 3 Yes/No/Cancel, 4 Yes/No) plus an icon (32 the
// question mark, 48 the exclamation mark) plus 256 when the second button is the default, 512
// when the third is.
enum class MessageCode : int {
    Ok = 0,                                  // OK alone, no icon
    OkWarning = 48,                          // OK with the exclamation icon
    YesNo = 4,                               // Yes and No
    YesNoDefaultNo = 260,                    // Yes and No, No the default button
    YesNoCancel = 3,                         // Yes, No and Cancel
    QuestionYesNoCancel = 35,                // Yes, No and Cancel with the question icon
    QuestionYesNo = 36,                      // Yes and No with the question icon
    QuestionYesNoDefaultNo = 292,            // the same, No the default button
    QuestionYesNoCancelDefaultCancel = 547,  // Yes, No and Cancel, Cancel the default button
};
enum class Answer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

struct Message {
    std::string text;
    MessageCode code = MessageCode::Ok;
    std::string title;
    // Shown below the text, smaller: why, where the text alone does not say it (the file and the
    // line, the system's reason, the room a field has). Empty for none.
    std::string detail = {};
    // The buttons' own labels, in the code's order (Yes, No, Cancel), for a question whose
    // answers say what they do; empty for the platform's Yes, No and Cancel.
    std::vector<std::string> buttons = {};
    friend bool operator==(const Message&, const Message&) = default;
};

namespace msg {

inline const std::string kTitleError = "エラーメッセージ";
inline const std::string kTitleMessage = "メッセージ";
// The file dialogs' titles, as the platform's common dialogs are titled.
inline const std::string kTitleOpenDialog = "開く";
inline const std::string kTitleSaveDialog = "名前を付けて保存";

inline const Message kMissingInput{"未入力の項目があります", MessageCode::OkWarning, kTitleError};
inline const Message kCannotCompute{"計算出来ませんでした", MessageCode::OkWarning, kTitleError};
inline const Message kCannotOpenData{"ファイルを開けませんでした", MessageCode::Ok, kTitleError};
inline const Message kCannotOpenSettings{"ファイルを開けませんでした", MessageCode::OkWarning,
                                         kTitleError};
inline const Message kCannotCreateData{"データファイルを作成出来ませんでした",
                                       MessageCode::OkWarning, kTitleError};
inline const Message kCannotCreateSettings{"条件設定ファイルを作成出来ませんでした",
                                           MessageCode::Ok, kTitleError};
// Before a data or settings file is replaced.
inline const Message kOverwriteFile{"同名のファイルが存在します。ファイルを上書しますか？",
                                    MessageCode::YesNoDefaultNo, kTitleMessage};
// Before an image is replaced: the same question under the menu's title.
inline const Message kOverwriteImage{"同名のファイルが存在します。ファイルを上書しますか？",
                                     MessageCode::YesNoDefaultNo, "メニュー"};
inline const Message kCannotSaveImage{"画像を保存出来ませんでした", MessageCode::OkWarning,
                                      kTitleError};
inline const Message kConfirmRegister{"データを登録しますか？", MessageCode::YesNo, "データ登録"};
inline const Message kCannotRegister{"データを登録出来ませんでした", MessageCode::OkWarning,
                                     kTitleError};
inline const Message kTableFull{"地形図に表示出来る点は3000点までです", MessageCode::OkWarning,
                                kTitleMessage};
inline const Message kNoDataFile{"データファイルが開かれていません", MessageCode::OkWarning,
                                 kTitleError};
inline const Message kNoSheetCorner{"地形図の緯度、経度が未入力です", MessageCode::OkWarning,
                                    kTitleError};
inline const Message kRetry{"もう一度やり直して下さい", MessageCode::OkWarning, kTitleMessage};
// Shown by whichever command meets another writer that keeps the data file's lock: register,
// new data file, import and the list's save.
inline const Message kDataFileBusy{"データファイルは他のプログラムが使用中です",
                                   MessageCode::OkWarning, kTitleError};

// "みねあるきデータが読み込めません：12行目".
[[nodiscard]] Message cannotRead(long line);
// "山名に半角スペースは使えません", and the same for a number the reader would cut.
[[nodiscard]] Message blankIn(std::string_view label);
// "緯度が長すぎます".
[[nodiscard]] Message tooLong(std::string_view label);
// "コメントにファイルに書けない文字があります".
[[nodiscard]] Message notWritable(std::string_view label);
// "山名に制御文字（タブ）は使えません": a character the file could not show.
[[nodiscard]] Message controlIn(std::string_view label, char32_t character);

// The command line, when what it prints cannot be written (a full disk behind "> file").
inline const std::string kCannotWriteOutput = "標準出力に書き込めませんでした";

// ridgemap check: an elevation the reader does not see.
inline const std::string kElevationReadAsZero =
    "標高の後に半角スペースがないため、地形図表示では標高が0と読まれます";
// ridgemap check: the rows past the point table, said once for all of them:
// "3001行目以降の 501 行は表に入りません".
[[nodiscard]] std::string pastTable(std::size_t rows);
// Why a file is no data file, and how it begins, as shown safely for a terminal:
// "…ではありません。先頭は「<?xml version=…」です".
[[nodiscard]] std::string withFileStart(std::string_view why, std::string_view shown);

// Points out to GPX or CSV, and in from them.
inline const std::string kTitleExport = "GPX・CSVへ書き出し";
inline const std::string kTitleImport = "GPX・CSVから取り込み";
inline const Message kCannotExport{"書き出し出来ませんでした", MessageCode::OkWarning, kTitleError};
inline const Message kCannotImport{"データを取り込めませんでした", MessageCode::OkWarning,
                                   kTitleError};
// "12件のデータを書き出しました", and the lines passed over, one a line.
[[nodiscard]] Message exported(std::size_t points, const std::vector<std::string>& passed);
// "ファイルを読み込めませんでした" and where: "12行目: 数値ではありません（...）".
[[nodiscard]] Message cannotReadPoints(std::string_view where);
// "5件のデータを取り込みました".
[[nodiscard]] Message imported(std::size_t points);
// A line of a file and what about it: "6行目: 読めない行です（空白が足りません）".
[[nodiscard]] std::string lineNote(long line, std::string_view why);
// Below the import's preview: "取り込む地点：3件（全5件）".
[[nodiscard]] std::string importSummary(std::size_t chosen, std::size_t total);

// The label of a record's field in messages, its caption without the spacing: "山名", "ｲﾝﾃﾞｯｸｽ".
[[nodiscard]] std::string_view fieldLabel(data::RecordField field);
// The message for a record the file could not give back; for a field too long, with its room as
// the detail: "山名は17バイト（全角8文字）まで".
[[nodiscard]] Message refusal(const data::RecordProblem& problem);
// The bytes a field's room holds in a record line; nullopt for the comment, which runs to the
// end of the line.
[[nodiscard]] std::optional<std::size_t> fieldRoomBytes(data::RecordField field);
// Why a file operation failed, for a message's detail: "ファイル：/home/a/KITA.MND" and the
// error on the next line, "12行目: 読めない行です（…）". Without a file, the error alone.
[[nodiscard]] std::string errorDetail(std::string_view path, const data::Error& error);
// A window's title naming the file it shows: "データ一覧 - KITA.MND"; the title alone without one.
[[nodiscard]] std::string windowTitle(std::string_view title, std::string_view path);
// A command's name with its keys, as a tooltip shows them: "全体表示（F、Ctrl+0）".
[[nodiscard]] std::string withKeys(std::string_view name, const std::vector<std::string>& keys);

// The scan window: loading a scan names the file; the corner prompts and the frame's checks
// stand in its status line.
inline const std::string kTitleScan = "スキャン画像";
[[nodiscard]] Message scanCannotOpen(std::string_view path);
// "画像の形式が分かりません（PNG、JPEG、TIFF、BMP が読めます）：…"
[[nodiscard]] Message scanUnknownFormat(std::string_view path);
// "画像が大きすぎて読み込めません（40000 × 30000 画素）：…"
[[nodiscard]] Message scanTooLarge(std::string_view path, int width, int height);
[[nodiscard]] Message scanOutOfMemory(std::string_view path);
[[nodiscard]] Message scanDamaged(std::string_view path);
[[nodiscard]] Message scanCancelled(std::string_view path);
inline const std::string kScanLoading = "画像を読み込んでいます…";
// What to do first, from the moment a scan without a frame is shown.
inline const std::string kScanStart =
    "四隅を指定するには C キーを押して、図郭の四隅をどの順でもクリックしてください";
// The corners as the frame names them.
inline constexpr std::string_view kCornerNames[4] = {"左上", "右上", "左下", "右下"};
// "図郭の四隅をクリックしてください（1/4、どの隅からでも）"
[[nodiscard]] std::string cornerPrompt(int step);
// Moving one corner from the keyboard: "図郭の右下の隅の位置を決めてください"
[[nodiscard]] std::string cornerMovePrompt(int corner);
inline const std::string kCornersSet = "図郭の四隅を指定しました";
inline const std::string kFrameDegenerate =
    "図郭の四隅が近すぎるか一直線に並んでいます。四隅を指定し直してください";
inline const std::string kFrameNotConvex = "図郭の辺が交差しています。四隅を指定し直してください";
inline const std::string kFrameMirrored =
    "図郭の四隅の順が違います（左上、右上、左下、右下の順です）";
// "図郭の縦横比が地形図と合いません（0.802、地形図は 0.819）"
[[nodiscard]] std::string frameProportionOff(double clicked, double expected);
// A click on the scan that measures nothing.
inline const std::string kScanNoFrame =
    "地点をクリックする前に図郭の四隅を指定してください（四隅を指定：C キー）";
inline const std::string kScanOutsideFrame = "図郭の外です。図郭の中の地点をクリックしてください";
// What a click measured: "緯度 35.4730　経度 136.4115（左辺から 226.00、下辺から 185.00）"
[[nodiscard]] std::string scanLocated(std::string_view latitude, std::string_view longitude,
                                      std::string_view fromLeft, std::string_view fromBottom);
// Asked when the scan a settings file names is not where it was:
// "スキャン画像が見つかりません：/home/yama/hakusan.png\nファイルを選び直しますか？"
[[nodiscard]] Message scanMissing(std::string_view path);

// At the side fields: the length the sheet's frame has on paper, and a typed one far from it.
// "図郭の辺長の目安：369.8 mm（UTM 第53帯）"
[[nodiscard]] std::string sideExpected(double millimetres, int zone);
// "入力された長さ 380 は目安の 369.8 mm と 2.78 % 違います（1 % を超えています）"
[[nodiscard]] std::string sideOff(std::string_view typed, double millimetres, double percent);

// A sheet or target text the compute command takes but that is most likely a slip, where it is
// typed and from ridgemap locate: "左辺からの距離 999 が図郭の幅（上辺・下辺の長い方 452）を
// 超えています（地点が図郭の外になります）".
[[nodiscard]] std::string inputWarning(const core::InputWarning& warning);

// The list window データ一覧: its questions go under its title, its failures under the usual one.
inline const std::string kTitleList = "データ一覧";
// "選択した 3 件のデータを削除しますか？"
[[nodiscard]] Message confirmDelete(std::size_t rows);
// Before the list's changes are let go: "KITA.MND への変更を保存しますか？", answered 保存 (Yes),
// 保存しない (No) or キャンセル; the detail is the whole path.
[[nodiscard]] Message saveChanges(std::string_view path);
// A save that found the file changed since the list read it: 読み込み直す (Yes) drops the list's
// changes, 上書き保存 (No) writes them over the other ones, キャンセル (the default) keeps both.
[[nodiscard]] Message changedOnDisk(std::string_view path);
// "データファイルを読み込めませんでした", the file and why as the detail.
[[nodiscard]] Message cannotReadList(std::string_view path, const data::Error& error);
// "データファイルを保存出来ませんでした", the file and why as the detail.
[[nodiscard]] Message cannotSaveList(std::string_view path, const data::Error& error);
// "緯度は数値で入力してください"
[[nodiscard]] Message notNumeric(std::string_view label);
// "緯度の分と秒は60未満で入力してください"
[[nodiscard]] Message minutesSecondsOver(std::string_view label);
// No place on Earth: a latitude past 90 degrees north or south, a longitude past 180.
inline const Message kLatitudeOutOfRange{"緯度は-90〜90度の範囲で入力してください",
                                         MessageCode::OkWarning, kTitleError};
inline const Message kLongitudeOutOfRange{"経度は-180〜180度の範囲で入力してください",
                                          MessageCode::OkWarning, kTitleError};
// A record the reading rules would pass over, and so the list and the map would lose.
inline const Message kNameStartsSkipped{"山名が「;」か「[」で始まるデータは読み込まれません",
                                        MessageCode::OkWarning, kTitleError};
inline const Message kHoldsMinusOne{"「-1」を含むデータは読み込まれません", MessageCode::OkWarning,
                                    kTitleError};
// The list's note on a row: why its line cannot be read, which rows it repeats, and lines the
// map cannot show.
inline const std::string kEmptyLine = "空の行です";
// "山名の後に半角スペースがありません", for the name, the latitude and the longitude.
[[nodiscard]] std::string noBlankAfter(std::string_view label);
// "読めない行：空の行です"
[[nodiscard]] std::string unreadableNote(std::string_view why);
// "同位置：12, 40行"
[[nodiscard]] std::string samePlaceNote(std::string_view lines);
// "同名（100 m 以内）：7行"
[[nodiscard]] std::string sameNameNote(std::string_view lines);
inline const std::string kPastTableNote = "3000行目より後：地形図に表示されません";
inline const std::string kNoteSeparator = "／";
// The 図内 column: on the sheet, off it.
inline const std::string kOnSheet = "○";
inline const std::string kOffSheet = "×";
// What the undo and redo items name: "山名の変更", "3件の削除".
[[nodiscard]] std::string editName(std::string_view label);
[[nodiscard]] std::string removalName(std::size_t rows);
// The status line: "KITA.MND　12件", and while there is something to save, "（未保存）". While a
// filter keeps some rows back, the rows shown first: "KITA.MND　1 / 12 件".
[[nodiscard]] std::string listStatus(std::string_view fileName, std::size_t rows, bool modified,
                                     std::optional<std::size_t> shown = std::nullopt);

}  // namespace msg
}  // namespace ridgemap::session
