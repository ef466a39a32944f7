#pragma once
// Every message the program shows, with the code (buttons and icon) and title it is shown with.
#include <QString>

#include "ui/prompts.hpp"

namespace ridgemap::ui::msg {

struct Message {
    QString text;
    int code;
    QString title;
};

inline const QString kTitleError = QStringLiteral("エラーメッセージ");
inline const QString kTitleMessage = QStringLiteral("メッセージ");

inline const Message kMissingInput{QStringLiteral("未入力の項目があります"), kCodeOkWarning,
                                   kTitleError};
inline const Message kCannotCompute{QStringLiteral("計算出来ませんでした"), kCodeOkWarning,
                                    kTitleError};
inline const Message kCannotOpenData{QStringLiteral("ファイルを開けませんでした"), kCodeOk,
                                     kTitleError};
inline const Message kCannotOpenSettings{QStringLiteral("ファイルを開けませんでした"),
                                         kCodeOkWarning, kTitleError};
inline const Message kCannotCreateData{QStringLiteral("データファイルを作成出来ませんでした"),
                                       kCodeOkWarning, kTitleError};
inline const Message kCannotCreateSettings{QStringLiteral("条件設定ファイルを作成出来ませんでした"),
                                           kCodeOk, kTitleError};
// Before a data or settings file is replaced.
inline const Message kOverwriteFile{
    QStringLiteral("同名のファイルが存在します。ファイルを上書しますか？"), kCodeYesNoDefNo,
    kTitleMessage};
// Before an image is replaced: the same question under the menu's title.
inline const Message kOverwriteImage{
    QStringLiteral("同名のファイルが存在します。ファイルを上書しますか？"), kCodeYesNoDefNo,
    QStringLiteral("メニュー")};
inline const Message kCannotSaveImage{QStringLiteral("画像を保存出来ませんでした"), kCodeOkWarning,
                                      kTitleError};
inline const Message kConfirmRegister{QStringLiteral("データを登録しますか？"), kCodeYesNo,
                                      QStringLiteral("データ登録")};
inline const Message kCannotRegister{QStringLiteral("データを登録出来ませんでした"), kCodeOkWarning,
                                     kTitleError};
inline const Message kTableFull{QStringLiteral("地形図に表示出来る点は3000点までです"),
                                kCodeOkWarning, kTitleMessage};
inline const Message kNoDataFile{QStringLiteral("データファイルが開かれていません"), kCodeOkWarning,
                                 kTitleError};
inline const Message kNoSheetCorner{QStringLiteral("地形図の緯度、経度が未入力です"),
                                    kCodeOkWarning, kTitleError};
inline const Message kRetry{QStringLiteral("もう一度やり直して下さい"), kCodeOkWarning,
                            kTitleMessage};

// "みねあるきデータが読み込めません：12行目".
inline Message cannotRead(long line) {
    return {QStringLiteral("みねあるきデータが読み込めません：") + QString::number(line) +
                QStringLiteral("行目"),
            kCodeOk, kTitleError};
}
// "山名に半角スペースは使えません", and the same for a number the reader would cut.
inline Message blankIn(const QString& label) {
    return {label + QStringLiteral("に半角スペースは使えません"), kCodeOkWarning, kTitleError};
}
// "緯度が長すぎます".
inline Message tooLong(const QString& label) {
    return {label + QStringLiteral("が長すぎます"), kCodeOkWarning, kTitleError};
}
// "コメントにファイルに書けない文字があります".
inline Message notWritable(const QString& label) {
    return {label + QStringLiteral("にファイルに書けない文字があります"), kCodeOkWarning,
            kTitleError};
}

}  // namespace ridgemap::ui::msg
