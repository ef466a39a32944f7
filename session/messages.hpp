#pragma once
// Every message the program shows, with the code (buttons and icon) and title it is shown with:
// one table, for the window and the command line alike.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/pointfile.hpp"

namespace ridgemap::session {

// A message box's code: a button set plus an icon.
enum class MessageCode : int {
    Ok = 0,               // OK alone, no icon
    OkWarning = 48,       // OK with the exclamation icon
    YesNo = 4,            // Yes and No
    YesNoDefaultNo = 260  // Yes and No, No the default button
};
enum class Answer : int { Ok = 1, Yes = 6, No = 7 };

struct Message {
    std::string text;
    MessageCode code = MessageCode::Ok;
    std::string title;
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
inline const Message kCannotCreateSettings{"条件設定ファイルを作成出来ませんでした", MessageCode::Ok,
                                           kTitleError};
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

// "みねあるきデータが読み込めません：12行目".
[[nodiscard]] Message cannotRead(long line);
// "山名に半角スペースは使えません", and the same for a number the reader would cut.
[[nodiscard]] Message blankIn(std::string_view label);
// "緯度が長すぎます".
[[nodiscard]] Message tooLong(std::string_view label);
// "コメントにファイルに書けない文字があります".
[[nodiscard]] Message notWritable(std::string_view label);

// "緯度が数値ではありません": a text no numeric field of the window would take.
[[nodiscard]] Message notANumber(std::string_view label);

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
// The message for a record the file could not give back.
[[nodiscard]] Message refusal(const data::RecordProblem& problem);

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
// The corners in the order they are asked for.
inline constexpr std::string_view kCornerNames[4] = {"左上", "右上", "左下", "右下"};
// "図郭の左上の隅をクリックしてください（1/4）"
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

}  // namespace msg
}  // namespace ridgemap::session
