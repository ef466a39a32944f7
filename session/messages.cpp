#include "session/messages.hpp"

#include <array>

namespace ridgemap::session::msg {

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

std::string_view fieldLabel(data::RecordField field) {
    static constexpr std::array<std::string_view, 7> kLabels = {
        "山名", "緯度", "経度", "標高", "ｲﾝﾃﾞｯｸｽ", "属性", "コメント"};
    return kLabels[static_cast<std::size_t>(field)];
}

Message refusal(const data::RecordProblem& problem) {
    const std::string_view label = fieldLabel(problem.field);
    using Kind = data::RecordProblem::Kind;
    switch (problem.kind) {
        case Kind::BlankInName:
        case Kind::BlankInNumber:
            return blankIn(label);
        case Kind::TooLong:
            return tooLong(label);
        case Kind::NotEncodable:
        case Kind::LineBreak:
            break;
    }
    return notWritable(label);
}

}  // namespace ridgemap::session::msg
