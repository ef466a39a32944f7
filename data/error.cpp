/*
 * Builds the Japanese message for an Error from the fixed text of its kind and whichever of line,
 * detail and system error name are set. An Error can also be made from an errno here, with the
 * choice of kind left to the platform's kindOfErrno.
 */
#include "data/error.hpp"

namespace ridgemap::data {
namespace {

const char* text(ErrorKind kind) {
    // Without a default case a compiler can warn of a kind that has no text; the return after the
    // switch covers values outside the enumeration.
    switch (kind) {
        case ErrorKind::CannotOpen:
            return "ファイルを開けません";
        case ErrorKind::NotFound:
            return "ファイルが見つかりません";
        case ErrorKind::Permission:
            return "ファイルへのアクセスが許可されていません";
        case ErrorKind::IsFolder:
            return "ファイルではなくフォルダーです";
        case ErrorKind::NotAFile:
            return "通常のファイルではありません";
        case ErrorKind::TooLarge:
            return "ファイルが大きすぎます";
        case ErrorKind::UnreadableLine:
            return "読めない行です";
        case ErrorKind::PastTable:
            // The 3000 is spelled out in the text, so it must change along with kTableSize.
            return "地形図に表示出来る3000点を超えています";
        case ErrorKind::TooManyLines:
            return "行が多すぎます";
        case ErrorKind::NotANumber:
            return "数値ではありません";
        case ErrorKind::NotEncodable:
            return "ファイルに書けない文字があります";
        case ErrorKind::NotADataFile:
            return "みねあるき形式（.MND, .DAT）のファイル名ではありません";
        case ErrorKind::BadFormat:
            return "ファイルの形式が正しくありません";
        case ErrorKind::DiskFull:
            return "ディスクの空きがありません";
        case ErrorKind::WriteFailed:
            return "書き込みに失敗しました";
        case ErrorKind::Changed:
            return "読み込んだ後にファイルが変更されています";
        case ErrorKind::Busy:
            return "データファイルは他のプログラムが使用中です";
        case ErrorKind::NotDataContent:
            return "みねあるき形式のデータファイルではありません";
        case ErrorKind::SameFile:
            return "読み込むファイルと書き込むファイルが同じです";
        case ErrorKind::AlreadyExists:
            return "同名のファイルがすでにあります";
        case ErrorKind::NoGeodesyData:
            return "座標変換のデータ（PROJ の proj.db）が使えません";
        case ErrorKind::CannotConvert:
            return "座標を変換できません";
    }
    return "ファイルを開けません";
}

}  // namespace

std::string Error::description() const {
    std::string out;
    if (line > 0) out += std::to_string(line) + "行目: ";
    out += text(kind);
    if (!detail.empty()) out += "（" + detail + "）";
    if (errnum != 0) out += " (" + systemErrorName(errnum) + ")";
    return out;
}

Error systemError(int errnum, ErrorKind fallback) {
    // The errno is kept beside the kind, so description() still names the cause when the kind is
    // only the fallback.
    return Error(kindOfErrno(errnum, fallback), 0, errnum);
}

}  // namespace ridgemap::data
