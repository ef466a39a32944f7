#include "session/recordcheck.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/pointfile.hpp"
#include "data/record.hpp"

namespace ridgemap::session {
namespace {

using data::RecordField;

RecordRefusal refuse(RecordField field, Message reason) {
    return {field, std::move(reason)};
}

// What the eye misses in a number that is none: a control character, or a blank between its
// characters. The layout names either with its field, which says more than "no number".
bool holdsUnseen(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    return text.substr(first, text.find_last_not_of(' ') - first + 1).find(' ') !=
           std::string_view::npos;
}

std::size_t cp932Size(const std::string& text) {
    const auto bytes = data::encodeCp932(text);
    return bytes ? bytes->size() : 0;
}

// The field the "-1" of a laid-out line starts in. Within one field, or across the end of the
// index or the attribute, the only fields that may fill their room and touch the next.
RecordField minusOneField(const data::Record& r) {
    for (int f = 0; f < 7; ++f) {
        const auto field = static_cast<RecordField>(f);
        if (data::fieldText(r, field).find("-1") != std::string::npos) return field;
    }
    if (cp932Size(r.index) == 16 && r.index.ends_with('-') && r.attribute.starts_with('1')) {
        return RecordField::Index;
    }
    if (cp932Size(r.attribute) == 2 && r.attribute.ends_with('-') && r.comment.starts_with('1')) {
        return RecordField::Attribute;
    }
    return RecordField::Name;
}

bool isHeaderLine(std::string_view line) {
    const std::size_t end = line.find_last_not_of(" \t");
    line = end == std::string_view::npos ? std::string_view{} : line.substr(0, end + 1);
    return line == data::headerLine(data::FileKind::Mnd) ||
           line == data::headerLine(data::FileKind::Dat);
}

}  // namespace

std::optional<RecordRefusal> checkRecord(const data::Record& record) {
    std::string unused;
    return checkRecord(record, unused);
}

std::optional<RecordRefusal> checkRecord(const data::Record& r, std::string& laidOut) {
    laidOut.clear();
    for (const RecordField f : {RecordField::Name, RecordField::Latitude, RecordField::Longitude,
                                RecordField::Elevation}) {
        if (data::fieldText(r, f).empty()) return refuse(f, msg::kMissingInput);
    }
    // Each number read once: the record checks of an import or an export come by thousands.
    const auto latitude = core::strictNumber(r.latitude);
    const auto longitude = core::strictNumber(r.longitude);
    for (const auto& [f, numeric] : {std::pair{RecordField::Latitude, latitude.has_value()},
                                     {RecordField::Longitude, longitude.has_value()},
                                     {RecordField::Elevation, core::isNumeric(r.elevation)}}) {
        if (numeric || holdsUnseen(data::fieldText(r, f))) continue;
        return refuse(f, msg::notNumeric(msg::fieldLabel(f)));
    }
    for (const auto& [f, value] :
         {std::pair{RecordField::Latitude, latitude}, {RecordField::Longitude, longitude}}) {
        if (value && !core::pairsBelowSixty(*value)) {
            return refuse(f, msg::minutesSecondsOver(msg::fieldLabel(f)));
        }
    }
    // In the degrees export hands to GPX and CSV, which hold no place past these.
    if (latitude && std::fabs(core::DR(*latitude)) > 90.0) {
        return refuse(RecordField::Latitude, msg::kLatitudeOutOfRange);
    }
    if (longitude && std::fabs(core::DR(*longitude)) > 180.0) {
        return refuse(RecordField::Longitude, msg::kLongitudeOutOfRange);
    }
    data::Layout layout = data::layoutRecord(r);
    if (layout.problem) return refuse(layout.problem->field, msg::refusal(*layout.problem));
    std::string_view line = layout.bytes;
    line.remove_suffix(2);  // CR LF
    switch (data::classifyLine(line)) {
        case data::LineKind::Comment:
        case data::LineKind::Section:
            return refuse(RecordField::Name, msg::kNameStartsSkipped);
        case data::LineKind::Marked:
            return refuse(minusOneField(r), msg::kHoldsMinusOne);
        case data::LineKind::Record:
        case data::LineKind::Unreadable:
            break;
    }
    laidOut = std::move(layout.bytes);
    return std::nullopt;
}

std::vector<RecordRefusal> everyRefusal(const data::Record& record) {
    // Texts every check takes in their field, whatever the others hold.
    static const data::Record kTaken{"A", "0", "0", "0", "", "", ""};
    std::vector<RecordRefusal> out;
    data::Record r = record;
    bool replaced[7] = {};
    while (auto refusal = checkRecord(r)) {
        auto& done = replaced[static_cast<std::size_t>(refusal->field)];
        out.push_back(*refusal);
        if (done) break;  // refused for what another field holds: nothing more to learn
        done = true;
        data::fieldText(r, refusal->field) = data::fieldText(kTaken, refusal->field);
    }
    return out;
}

std::optional<RecordRefusal> lostRecordRefusal(std::string_view line) {
    if (data::classifyLine(line) != data::LineKind::Marked || isHeaderLine(line)) {
        return std::nullopt;
    }
    const auto tokens = data::splitRecordLine(line);
    if (!tokens || !core::isNumeric(tokens->latitude) || !core::isNumeric(tokens->longitude)) {
        return std::nullopt;
    }
    const data::Record fields = data::recordFields(line);
    if (auto refusal = checkRecord(fields)) return refusal;
    // Fields that lay out without the "-1" still came from a line that holds it.
    return refuse(minusOneField(fields), msg::kHoldsMinusOne);
}

}  // namespace ridgemap::session
