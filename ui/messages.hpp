/*
 * Keeps the wording of message boxes and status lines as values for callers to show; nothing here
 * displays anything itself. Texts that do not vary are constants, and those that carry a line
 * number, a label, a path, a size or a ratio are put together by small functions at the call. A
 * Message brings its code and title along, while the plain strings serve as titles or as status
 * texts. Constants and functions are inline, so many source files can include the header without
 * duplicate definitions.
 */
#pragma once
// Every message the program shows, with the code (buttons and icon) and title it is shown with.
#include <QString>

#include "ui/prompts.hpp"

namespace ridgemap::ui::msg {

// An aggregate filled by position, so the order text, code, title is part of every initialiser
// below.
struct Message {
    QString text;
    int code;
    QString title;
};

// The titles stand above the messages that copy them: these constants are initialised in order of
// definition, and a message placed earlier would copy a string not yet constructed.
inline const QString kTitleError = QStringLiteral("エラーメッセージ");
inline const QString kTitleMessage = QStringLiteral("メッセージ");

inline const Message kMissingInput{QStringLiteral("未入力の項目があります"), kCodeOkWarning,
                                   kTitleError};
inline const Message kCannotCompute{QStringLiteral("計算出来ませんでした"), kCodeOkWarning,
                                    kTitleError};
inline const Message kCannotOpenData{QStringLiteral("ファイルを開けませんでした"), kCodeOk,
                                     kTitleError};
// Same wording as kCannotOpenData but another code, so the two cannot be merged without changing
// how one of them is shown.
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
// Uses kCodeYesNo, unlike the overwrite questions with their kCodeYesNoDefNo.
inline const Message kConfirmRegister{QStringLiteral("データを登録しますか？"), kCodeYesNo,
                                      QStringLiteral("データ登録")};
inline const Message kCannotRegister{QStringLiteral("データを登録出来ませんでした"), kCodeOkWarning,
                                     kTitleError};
// The 3000 is part of the text and not taken from a constant, so a change of the limit has to be
// made here by hand too.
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
    // The number is shown as passed, with nothing added: 12 gives 12行目, so callers count lines
    // from 1.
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

// The scan window: loading a scan names the file; the corner prompts and the frame's checks
// stand in its status line.
inline const QString kTitleScan = QStringLiteral("スキャン画像");
inline Message scanCannotOpen(const QString& path) {
    return {QStringLiteral("画像ファイルを開けませんでした：") + path, kCodeOkWarning, kTitleScan};
}
inline Message scanUnknownFormat(const QString& path) {
    // The formats are listed by hand and must be kept in step with what the scan reader accepts.
    return {QStringLiteral("画像の形式が分かりません（PNG、JPEG、TIFF、BMP が読めます）：") + path,
            kCodeOkWarning, kTitleScan};
}
// "画像が大きすぎて読み込めません（40000 × 30000 画素）：…"
inline Message scanTooLarge(const QString& path, int width, int height) {
    // Both arg calls bind before the +, so the path is joined on after the markers are filled. A
    // file name containing %1 or %2 therefore stays as it is; with the path inside the pattern, it
    // could swallow a number.
    return {
        QStringLiteral("画像が大きすぎて読み込めません（%1 × %2 画素）：").arg(width).arg(height) +
            path,
        kCodeOkWarning, kTitleScan};
}
inline Message scanOutOfMemory(const QString& path) {
    return {QStringLiteral("メモリが足りないため画像を読み込めません：") + path, kCodeOkWarning,
            kTitleScan};
}
inline Message scanDamaged(const QString& path) {
    return {QStringLiteral("画像ファイルが壊れているか、途中で切れています：") + path,
            kCodeOkWarning, kTitleScan};
}
inline Message scanCancelled(const QString& path) {
    // Shown with kCodeOk, where the scan failures above use kCodeOkWarning.
    return {QStringLiteral("画像の読み込みを中止しました：") + path, kCodeOk, kTitleScan};
}
inline const QString kScanLoading = QStringLiteral("画像を読み込んでいます…");
// The corners in the order they are asked for: 左上, 右上, 左下, 右下.
inline const QString kCornerNames[4] = {QStringLiteral("左上"), QStringLiteral("右上"),
                                        QStringLiteral("左下"), QStringLiteral("右下")};
// "図郭の左上の隅をクリックしてください（1/4）"
inline QString cornerPrompt(int step) {
    // step counts from 0 and must lie in 0 to 3, as it indexes kCornerNames unchecked; the text
    // counts from 1. Step 2 gives 左下 and 3/4.
    return QStringLiteral("図郭の%1の隅をクリックしてください（%2/4）")
        .arg(kCornerNames[step])
        .arg(step + 1);
}
// Moving one corner from the keyboard: "図郭の右下の隅の位置を決めてください"
inline QString cornerMovePrompt(int corner) {
    return QStringLiteral("図郭の%1の隅の位置を決めてください").arg(kCornerNames[corner]);
}
inline const QString kCornersSet = QStringLiteral("図郭の四隅を指定しました");
inline const QString kFrameDegenerate =
    QStringLiteral("図郭の四隅が近すぎるか一直線に並んでいます。四隅を指定し直してください");
inline const QString kFrameNotConvex =
    QStringLiteral("図郭の辺が交差しています。四隅を指定し直してください");
// Repeats the order of kCornerNames in words, so both change together. That order goes row by row,
// not round the frame: walking the edges means taking the indices 0, 1, 3, 2.
inline const QString kFrameMirrored =
    QStringLiteral("図郭の四隅の順が違います（左上、右上、左下、右下の順です）");
// "図郭の縦横比が地形図と合いません（0.802、地形図は 0.819）"
inline QString frameProportionOff(double clicked, double expected) {
    // Both ratios are rounded to three decimals, so 0.8019 appears as 0.802, and two values that
    // differ by less than that can look equal in the message.
    return QStringLiteral("図郭の縦横比が地形図と合いません（%1、地形図は %2）")
        .arg(clicked, 0, 'f', 3)
        .arg(expected, 0, 'f', 3);
}

}  // namespace ridgemap::ui::msg
