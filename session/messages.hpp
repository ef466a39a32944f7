#pragma once
// Every message the program shows, with the code (buttons and icon) and title it is shown with:
// one table, for the window and the command line alike.
#include <cstdint>
#include <string>
#include <string_view>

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

// The label of a record's field in messages, its caption without the spacing: "山名", "ｲﾝﾃﾞｯｸｽ".
[[nodiscard]] std::string_view fieldLabel(data::RecordField field);
// The message for a record the file could not give back.
[[nodiscard]] Message refusal(const data::RecordProblem& problem);

}  // namespace msg
}  // namespace ridgemap::session
