/*
 * Puts labels, counts, paths and measured lengths into the Japanese texts the user reads, and
 * returns them as plain strings or as a Message with its buttons, icon and title. The functions
 * keep no state and can be called in any order. Some lean on others: refusal chooses among the
 * builders for bad field text, and the list's read and save failures take their detail from
 * errorDetail. Labels, paths and reasons go in as they come, so the caller hands over text that is
 * ready to show.
 */
#include "session/messages.hpp"

#include <cstdio>
#include <filesystem>

#include "core/numtext.hpp"
#include "data/pointtable.hpp"

namespace ridgemap::session::msg {
namespace {

// The last part of a path, as a title or a question names the file.
std::string fileNameOf(std::string_view path) {
    // As UTF-8 on every system: a char path is in Windows' ANSI code page.
    const std::u8string name =
        std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
    // The bytes are copied as they are, since a char8_t string does not convert to a char one by
    // itself. A path that ends in a separator has no last part and gives an empty name.
    return std::string(name.begin(), name.end());
}

}  // namespace

Message cannotRead(long line) {
    return {"みねあるきデータが読み込めません：" + std::to_string(line) + "行目", MessageCode::Ok,
            kTitleError};
}

Message blankIn(std::string_view label) {
    return {std::string(label) + "に半角スペースは使えません", MessageCode::OkWarning, kTitleError};
}

Message tooLong(std::string_view label) {
    return {std::string(label) + "が長すぎます", MessageCode::OkWarning, kTitleError};
}

Message notWritable(std::string_view label) {
    return {std::string(label) + "にファイルに書けない文字があります", MessageCode::OkWarning,
            kTitleError};
}

// A control character cannot be seen in a message, so it is named. Those without a name here are
// given by code point with at least four hexadecimal digits: 0x01 becomes U+0001.
Message controlIn(std::string_view label, char32_t character) {
    std::string name;
    switch (character) {
        case 0x00:
            name = "NUL";
            break;
        case 0x09:
            name = "タブ";
            break;
        case 0x0A:
            name = "改行 LF";
            break;
        case 0x0D:
            name = "改行 CR";
            break;
        case 0x1B:
            name = "ESC";
            break;
        case 0x7F:
            name = "DEL";
            break;
        default: {
            // Room for U+, the eight digits of the largest 32-bit value and the terminating null,
            // 11 bytes in all.
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
            name = code;
        }
    }
    return {std::string(label) + "に制御文字（" + name + "）は使えません", MessageCode::OkWarning,
            kTitleError};
}

std::string pastTable(std::size_t rows) {
    return std::to_string(data::kTableSize + 1) + "行目以降の " + std::to_string(rows) +
           " 行は表に入りません";
}

// An empty shown is taken to mean an empty file, so for a file with content the caller must pass
// something of it.
std::string withFileStart(std::string_view why, std::string_view shown) {
    if (shown.empty()) return std::string(why) + "。ファイルは空です";
    return std::string(why) + "。先頭は「" + std::string(shown) + "」です";
}

Message exported(std::size_t points, const std::vector<std::string>& passed) {
    std::string text = std::to_string(points) + "件のデータを書き出しました";
    if (!passed.empty()) {
        text += "\n書き出さなかった行：";
        for (const std::string& line : passed) text += "\n" + line;
    }
    return {text, MessageCode::Ok, kTitleExport};
}

Message cannotReadPoints(std::string_view where) {
    return {"ファイルを読み込めませんでした\n" + std::string(where), MessageCode::OkWarning,
            kTitleError};
}

Message imported(std::size_t points) {
    return {std::to_string(points) + "件のデータを取り込みました", MessageCode::Ok, kTitleImport};
}

std::string lineNote(long line, std::string_view why) {
    return std::to_string(line) + "行目: " + std::string(why);
}

std::string importSummary(std::size_t chosen, std::size_t total) {
    return "取り込む地点：" + std::to_string(chosen) + "件（全" + std::to_string(total) + "件）";
}

// The names cross over: this gives the field's caption, while fieldTitle gives its label.
std::string_view fieldLabel(data::RecordField field) {
    return data::fieldInfo(field).caption;
}

std::string_view fieldTitle(data::RecordField field) {
    return data::fieldInfo(field).label;
}

std::string filterFields() {
    using data::RecordField;
    std::string out;
    for (const RecordField f :
         {RecordField::Name, RecordField::Index, RecordField::Attribute, RecordField::Comment}) {
        if (!out.empty()) out += "・";
        out += fieldTitle(f);
    }
    return out;
}

// The switch has no default, so a compiler can point out a kind added later. NotEncodable leaves
// it by break, and the return at the end answers for it.
Message refusal(const data::RecordProblem& problem) {
    const std::string_view label = fieldLabel(problem.field);
    using Kind = data::RecordProblem::Kind;
    switch (problem.kind) {
        case Kind::BlankInName:
        case Kind::BlankInNumber:
            return blankIn(label);
        case Kind::TooLong: {
            Message m = tooLong(label);
            // A full-width character takes two bytes in the file, hence the halving, which rounds
            // down: a room of 17 bytes holds 8 of them. A field that runs to the end of the line
            // gets no detail.
            if (const auto bytes = fieldRoomBytes(problem.field)) {
                m.detail = std::string(label) + "は" + std::to_string(*bytes) + "バイト（全角" +
                           std::to_string(*bytes / 2) + "文字）まで";
            }
            return m;
        }
        case Kind::Control:
            return controlIn(label, problem.character);
        case Kind::NotEncodable:
            break;
    }
    return notWritable(label);
}

std::optional<std::size_t> fieldRoomBytes(data::RecordField field) {
    const std::size_t room = data::fieldInfo(field).room;
    // kToLineEnd marks a field without a fixed room and is no byte count, so it must not reach a
    // message as one.
    if (room == data::kToLineEnd) return std::nullopt;
    return room;
}

std::string errorDetail(std::string_view path, const data::Error& error) {
    if (path.empty()) return error.description();
    return "ファイル：" + std::string(path) + "\n" + error.description();
}

std::string windowTitle(std::string_view title, std::string_view path) {
    if (path.empty()) return std::string(title);
    return std::string(title) + " - " + fileNameOf(path);
}

std::string withKeys(std::string_view name, const std::vector<std::string>& keys) {
    std::string out(name);
    // The first key opens the bracket and later ones follow a comma; the bracket is closed only if
    // there was a key, so no keys leave the name bare.
    for (std::size_t i = 0; i < keys.size(); ++i) out += (i == 0 ? "（" : "、") + keys[i];
    if (!keys.empty()) out += "）";
    return out;
}

Message scanCannotOpen(std::string_view path) {
    return {"画像ファイルを開けませんでした：" + std::string(path), MessageCode::OkWarning,
            kTitleScan};
}

Message scanUnknownFormat(std::string_view path) {
    return {"画像の形式が分かりません（PNG、JPEG、TIFF、BMP が読めます）：" + std::string(path),
            MessageCode::OkWarning, kTitleScan};
}

Message scanTooLarge(std::string_view path, int width, int height) {
    return {"画像が大きすぎて読み込めません（" + std::to_string(width) + " × " +
                std::to_string(height) + " 画素）：" + std::string(path),
            MessageCode::OkWarning, kTitleScan};
}

Message scanOutOfMemory(std::string_view path) {
    return {"メモリが足りないため画像を読み込めません：" + std::string(path),
            MessageCode::OkWarning, kTitleScan};
}

Message scanDamaged(std::string_view path) {
    return {"画像ファイルが壊れているか、途中で切れています：" + std::string(path),
            MessageCode::OkWarning, kTitleScan};
}

Message scanCancelled(std::string_view path) {
    return {"画像の読み込みを中止しました：" + std::string(path), MessageCode::Ok, kTitleScan};
}

// step counts from 0, so the first prompt reads 1/4 and step 3 gives 4/4.
std::string cornerPrompt(int step) {
    return "図郭の四隅をクリックしてください（" + std::to_string(step + 1) + "/4、どの隅からでも）";
}

// corner is an index into kCornerNames and must be 0 to 3; 3 names 右下.
std::string cornerMovePrompt(int corner) {
    return "図郭の" + std::string(kCornerNames[corner]) + "の隅の位置を決めてください";
}

std::string frameProportionOff(double clicked, double expected) {
    // In UTF-8 the text takes 80 bytes while both ratios are below 10, which leaves some room for
    // longer numbers. snprintf cuts what does not fit and still ends it with a null.
    char text[96];
    std::snprintf(text, sizeof text, "図郭の縦横比が地形図と合いません（%.3f、地形図は %.3f）",
                  clicked, expected);
    return text;
}

std::string scanLocated(std::string_view latitude, std::string_view longitude,
                        std::string_view fromLeft, std::string_view fromBottom) {
    return "緯度 " + std::string(latitude) + "　経度 " + std::string(longitude) + "（左辺から " +
           std::string(fromLeft) + "、下辺から " + std::string(fromBottom) + "）";
}

Message scanMissing(std::string_view path) {
    return {"スキャン画像が見つかりません：" + std::string(path) + "\nファイルを選び直しますか？",
            MessageCode::YesNo, kTitleScan};
}

std::string sideExpected(double millimetres, int zone) {
    return "図郭の辺長の目安：" + core::formatNumber(millimetres, core::kSidePattern) +
           " mm（UTM 第" + std::to_string(zone) + "帯）";
}

// The caller decides that the length is too far off and works out percent. The 1 % is fixed text
// here, so it has to be changed together with the caller's limit.
std::string sideOff(std::string_view typed, double millimetres, double percent) {
    char off[32];
    std::snprintf(off, sizeof off, "%.2f", percent);
    return "入力された長さ " + std::string(typed) + " は目安の " +
           core::formatNumber(millimetres, core::kSidePattern) + " mm と " + off +
           " % 違います（1 % を超えています）";
}

std::string inputWarning(const core::InputWarning& w) {
    using core::InputProblem;
    using core::LocateText;
    // Indexed by the value of w.text, so the order must be that of core::LocateText. A value added
    // or moved there needs the same here, or the warning names the wrong field or reads past the
    // end.
    static constexpr std::string_view kLabels[] = {
        "地形図の緯度", "地形図の経度",   "左辺",           "右辺",           "上辺",
        "下辺",         "左辺からの距離", "右辺からの距離", "上辺からの距離", "下辺からの距離",
    };
    const std::string what = std::string(kLabels[static_cast<std::size_t>(w.text)]) + " " + w.typed;
    // A distance from the left or right side runs across the sheet, so its limit is the width,
    // given by the top and bottom sides. One from the top or bottom is set against the height.
    const bool across = w.text == LocateText::FromLeft || w.text == LocateText::FromRight;
    switch (w.problem) {
        case InputProblem::PairsOverSixty:
            return what + " の分か秒が60以上です（度.分分秒秒で入力します）";
        case InputProblem::OutsideJapan: {
            // Anything but the south latitude is worded as the west longitude, so only those two
            // may come with this problem.
            const bool south = w.text == LocateText::South;
            const std::string bounds =
                south ? "北緯" + core::plainNumber(core::kSheetSouthFrom) + "〜" +
                            core::plainNumber(core::kSheetSouthTo) + "度"
                      : "東経" + core::plainNumber(core::kSheetWestFrom) + "〜" +
                            core::plainNumber(core::kSheetWestTo) + "度";
            return what + " は日本の地形図の範囲（南西隅が" + bounds + "）の外です";
        }
        case InputProblem::SideNotPositive:
            return what + " は辺の長さになりません（0より大きい長さを入力します）";
        case InputProblem::DistanceNegative:
            return what + " が負の値です（地点が図郭の外になります）";
        case InputProblem::DistanceTooLong:
            return what +
                   (across ? " が図郭の幅（上辺・下辺の長い方 "
                           : " が図郭の高さ（左辺・右辺の長い方 ") +
                   w.side + "）を超えています（地点が図郭の外になります）";
    }
    return what;
}

Message confirmDelete(std::size_t rows) {
    return {"選択した " + std::to_string(rows) + " 件のデータを削除しますか？",
            MessageCode::QuestionYesNo, kTitleList};
}

// The question names the file alone and the detail the whole path, which tells files of the same
// name apart. The labels must stand in the order Yes, No, Cancel, because the answer comes back as
// one of those; & marks the access key.
Message saveChanges(std::string_view path) {
    return {fileNameOf(path) + " への変更を保存しますか？",
            MessageCode::QuestionYesNoCancel,
            kTitleList,
            std::string(path),
            {"保存(&S)", "保存しない(&N)", "キャンセル"}};
}

// Yes and No each lose one side's changes, so Cancel is the default and a stray Enter loses
// nothing. Reloading is Yes and overwriting is No; swapping the labels would swap what the user's
// answer does.
Message changedOnDisk(std::string_view path) {
    return {
        fileNameOf(path) + " は一覧に読み込んだ後でほかから変更されています",
        MessageCode::QuestionYesNoCancelDefaultCancel,
        kTitleList,
        "読み込み直すと一覧で変更した内容が失われます。\n上書き保存するとほかで変更された内容が失"
        "われます。",
        {"読み込み直す(&R)", "上書き保存(&O)", "キャンセル"}};
}

Message cannotReadList(std::string_view path, const data::Error& error) {
    return {"データファイルを読み込めませんでした", MessageCode::OkWarning, kTitleError,
            errorDetail(path, error)};
}

Message cannotSaveList(std::string_view path, const data::Error& error) {
    return {"データファイルを保存出来ませんでした", MessageCode::OkWarning, kTitleError,
            errorDetail(path, error)};
}

Message notNumeric(std::string_view label) {
    return {std::string(label) + "は数値で入力してください", MessageCode::OkWarning, kTitleError};
}

Message minutesSecondsOver(std::string_view label) {
    return {std::string(label) + "の分と秒は60未満で入力してください", MessageCode::OkWarning,
            kTitleError};
}

std::string noBlankAfter(std::string_view label) {
    return std::string(label) + "の後に半角スペースがありません";
}

std::string unreadableNote(std::string_view why) {
    return "読めない行：" + std::string(why);
}

// lines is a ready list such as "12, 40", so 行 is written once, after the last number.
std::string samePlaceNote(std::string_view lines) {
    return "同位置：" + std::string(lines) + "行";
}

std::string sameNameNote(std::string_view lines) {
    return "同名（100 m 以内）：" + std::string(lines) + "行";
}

std::string editName(std::string_view label) {
    return std::string(label) + "の変更";
}

std::string removalName(std::size_t rows) {
    return std::to_string(rows) + "件の削除";
}

std::string listStatus(std::string_view fileName, std::size_t rows, bool modified,
                       std::optional<std::size_t> shown) {
    // Whether shown holds a value decides the form, not how large it is: a filter that keeps back
    // every row of 12 still gives "0 / 12 件", and without a filter the total stands alone.
    const std::string count = shown ? std::to_string(*shown) + " / " + std::to_string(rows) + " 件"
                                    : std::to_string(rows) + "件";
    return std::string(fileName) + "　" + count + (modified ? "（未保存）" : "");
}

}  // namespace ridgemap::session::msg
