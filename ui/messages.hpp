#pragma once
// Every text the program shows in a message box, in one place.
#include <QString>

namespace ridgemap::ui::msg {

// Titles.
inline const QString kTitleError = QStringLiteral("エラーメッセージ");
inline const QString kTitleMessage = QStringLiteral("メッセージ");
inline const QString kTitleMenu = QStringLiteral("メニュー");
inline const QString kTitleRegister = QStringLiteral("データ登録");

// Texts, with the code and title each is shown with.
inline const QString kMissingInput = QStringLiteral("未入力の項目があります");  // 48, error
inline const QString kCannotCompute = QStringLiteral("計算出来ませんでした");   // 48, error
inline const QString kCannotOpen =
    QStringLiteral("ファイルを開けませんでした");  // 0 data, 48 settings
inline const QString kCannotCreateData =
    QStringLiteral("データファイルを作成出来ませんでした");  // 48, error
inline const QString kCannotCreateSettings =
    QStringLiteral("条件設定ファイルを作成出来ませんでした");  // 0, error
inline const QString kOverwrite =
    QStringLiteral("同名のファイルが存在します。ファイルを上書しますか？");  // 260, message/menu
inline const QString kCannotSaveImage = QStringLiteral("画像を保存出来ませんでした");  // 48, error
inline const QString kConfirmRegister = QStringLiteral("データを登録しますか？");  // 4, register
inline const QString kCannotRegister = QStringLiteral("データを登録出来ませんでした");  // 48, error
inline const QString kTableFull =
    QStringLiteral("地形図に表示出来る点は3000点までです");  // 48, message
inline const QString kNoDataFile = QStringLiteral("データファイルが開かれていません");  // 48, error
inline const QString kNoSheetCorner =
    QStringLiteral("地形図の緯度、経度が未入力です");                      // 48, error
inline const QString kRetry = QStringLiteral("もう一度やり直して下さい");  // 48, message

// "みねあるきデータが読み込めません：12行目" (0, error).
inline QString cannotRead(long line) {
    return QStringLiteral("みねあるきデータが読み込めません：") + QString::number(line) +
           QStringLiteral("行目");
}
// "<label>に半角スペースは使えません" (48, error): 山名, or a number the reader would cut.
inline QString blankIn(const QString& label) {
    return label + QStringLiteral("に半角スペースは使えません");
}
// "<label>が長すぎます" (48, error).
inline QString tooLong(const QString& label) {
    return label + QStringLiteral("が長すぎます");
}
// "<label>にファイルに書けない文字があります" (48, error).
inline QString notWritable(const QString& label) {
    return label + QStringLiteral("にファイルに書けない文字があります");
}

}  // namespace ridgemap::ui::msg
