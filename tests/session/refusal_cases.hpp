#pragma once
// Records every path must judge alike (register, the list, import, check and export): each a
// record the paths take, with one field changed, and the reason all of them must give, or none.
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/cp932.hpp"
#include "data/document.hpp"
#include "data/pointfile.hpp"

namespace ridgemap::session::testing {

using data::RecordField;

inline const data::Record kTaken{"剣ヶ峰", "35.4730", "136.4115", "1234", "A1", "1", "テスト"};

struct RefusalCase {
    const char* label;
    RecordField field;  // the field changed, and the one a refusal names
    std::string text;
    const char* reason;  // nullptr: every path takes the record
    bool inFile = true;  // whether a data file's line can hold the record (see lineOf)
    data::Record base = kTaken;

    [[nodiscard]] data::Record record() const {
        data::Record r = base;
        data::fieldText(r, field) = text;
        return r;
    }
};

inline void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.label;
}

inline const char* const kMissing = "未入力の項目があります";
inline const char* const kMinusOne = "「-1」を含むデータは読み込まれません";
inline const char* const kSkipped = "山名が「;」か「[」で始まるデータは読み込まれません";

inline std::vector<RefusalCase> refusalCases() {
    using F = RecordField;
    data::Record startsWithOne = kTaken;
    startsWithOne.comment = "1番";
    return {
        {"taken", F::Comment, "最高点", nullptr},
        {"name_empty", F::Name, "", kMissing},
        {"latitude_empty", F::Latitude, "", kMissing},
        {"longitude_empty", F::Longitude, "", kMissing},
        {"elevation_empty", F::Elevation, "", kMissing},
        {"latitude_no_number", F::Latitude, "35.N", "緯度は数値で入力してください"},
        {"longitude_no_number", F::Longitude, "136,41", "経度は数値で入力してください"},
        {"elevation_no_number", F::Elevation, "1234m", "標高は数値で入力してください"},
        {"seconds_59", F::Latitude, "35.4759", nullptr},
        {"seconds_60", F::Latitude, "35.4760", "緯度の分と秒は60未満で入力してください"},
        {"minutes_60", F::Longitude, "136.6015", "経度の分と秒は60未満で入力してください"},
        {"latitude_90", F::Latitude, "90.0000", nullptr},
        {"latitude_minus_90", F::Latitude, "-90.000", nullptr},
        {"latitude_90_and_a_second", F::Latitude, "90.0001",
         "緯度は-90〜90度の範囲で入力してください"},
        {"latitude_minus_90_and_10_seconds", F::Latitude, "-90.001",
         "緯度は-90〜90度の範囲で入力してください"},
        {"latitude_95", F::Latitude, "95.0000", "緯度は-90〜90度の範囲で入力してください"},
        {"longitude_180", F::Longitude, "180.0000", nullptr},
        {"longitude_minus_179", F::Longitude, "-179.595", kMinusOne},  // the reader skips it
        {"longitude_minus_90", F::Longitude, "-90.0000", nullptr},
        {"longitude_180_and_a_second", F::Longitude, "180.0001",
         "経度は-180〜180度の範囲で入力してください"},
        {"longitude_minus_180_and_10_seconds", F::Longitude, "-180.001",
         "経度は-180〜180度の範囲で入力してください"},
        {"nul_in_name", F::Name, std::string("北\0岳", 7), "山名に制御文字（NUL）は使えません"},
        {"u0001_in_name", F::Name, "北\x01岳", "山名に制御文字（U+0001）は使えません"},
        {"esc_in_name", F::Name, "北\x1b岳", "山名に制御文字（ESC）は使えません"},
        {"tab_in_name", F::Name, "北\t岳", "山名に制御文字（タブ）は使えません"},
        {"u001f_in_index", F::Index, "A\x1f", "ｲﾝﾃﾞｯｸｽに制御文字（U+001F）は使えません"},
        {"u0020_in_comment", F::Comment, "テ スト", nullptr},
        {"u007e_in_comment", F::Comment, "~", nullptr},
        {"u007f_in_comment", F::Comment, "x\x7f", "コメントに制御文字（DEL）は使えません"},
        {"u0080_in_comment", F::Comment, "x\u0080", "コメントにファイルに書けない文字があります",
         false},
        {"lf_in_comment", F::Comment, "a\nb", "コメントに制御文字（改行 LF）は使えません", false},
        // A number holding a control character is refused for it, not as no number.
        {"esc_before_latitude", F::Latitude, "\03335.473", "緯度に制御文字（ESC）は使えません"},
        {"tab_after_elevation", F::Elevation, "1234\t", "標高に制御文字（タブ）は使えません"},
        {"blank_in_name", F::Name, "北 岳", "山名に半角スペースは使えません", false},
        {"blank_in_latitude", F::Latitude, "35.47 3", "緯度に半角スペースは使えません", false},
        {"name_17_bytes", F::Name, "ABCDEFGHIJKLMNOPQ", nullptr},
        {"name_18_bytes", F::Name, "ABCDEFGHIJKLMNOPQR", "山名が長すぎます"},
        {"name_8_kanji_and_a_letter", F::Name, "一二三四五六七八A", nullptr},
        {"name_9_kanji", F::Name, "一二三四五六七八九", "山名が長すぎます"},
        {"attribute_3_bytes", F::Attribute, "123", "属性が長すぎます", false},
        {"emoji_in_name", F::Name, "峯😀", "山名にファイルに書けない文字があります", false},
        {"name_starts_with_semicolon", F::Name, ";剣ヶ峰", kSkipped},
        {"name_starts_with_bracket", F::Name, "[剣ヶ峰", kSkipped},
        {"minus_one_in_elevation", F::Elevation, "-12", kMinusOne},
        {"minus_one_in_comment", F::Comment, "K-15", kMinusOne},
        {"minus_zero_in_elevation", F::Elevation, "-0.5", nullptr},
        // A full index touches the attribute "1"; a full attribute touches the comment.
        {"minus_one_across_index", F::Index, "ABCDEFGHIJKLMNO-", kMinusOne},
        {"minus_then_one_apart", F::Index, "ABCDEFGHIJKLMN-", nullptr},
        {"minus_one_across_attribute", F::Attribute, "A-", kMinusOne, true, startsWithOne},
    };
}

// The line a data file holds the record in, without its line end: the layout's, or for a record
// the layout refuses, its fields at the same byte columns all the same (as another program might
// have written it, a blank after each of the first four, the later ones moved as far as the name
// overruns its room). nullopt when no line reads back as the record.
inline std::optional<std::string> lineOf(const data::Record& r) {
    const data::Layout layout = data::layoutRecord(r);
    std::string line;
    if (!layout.problem) {
        line = layout.bytes.substr(0, layout.bytes.size() - 2);
    } else {
        constexpr std::size_t kColumns[] = {0, 18, 26, 35, 43, 59, 61};
        std::size_t shift = 0;
        for (std::size_t f = 0; f < 7; ++f) {
            const auto bytes = data::encodeCp932(data::fieldText(r, static_cast<RecordField>(f)));
            if (!bytes) return std::nullopt;
            if (line.size() < kColumns[f] + shift) {
                line.resize(kColumns[f] + shift, ' ');
            } else if (f >= 1 && f <= 4) {
                line += ' ';
                if (f == 1) shift = line.size() - kColumns[1];
            }
            line += *bytes;
        }
    }
    if (line.find_first_of("\r\n") != std::string::npos || data::recordFields(line) != r) {
        return std::nullopt;
    }
    return line;
}

}  // namespace ridgemap::session::testing
