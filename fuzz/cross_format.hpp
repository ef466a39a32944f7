#pragma once
// Points from a CSV into a data file, out of it to GPX and in again: every point the record check
// lets in from the CSV is a record the data file reads back, export carries it without passing
// anything over, and the GPX gives it back with the same name and the very record the data file
// holds. Shared by the libFuzzer harness and the plain property test.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/document.hpp"
#include "data/pointfile.hpp"
#include "session/exchange.hpp"

namespace ridgemap::fuzz {

// What broke, or nullopt when the property holds (a CSV the reader refuses holds it trivially).
inline std::optional<std::string> crossFormatBroken(std::string_view csv) {
    using session::ExchangeFormat;
    const auto plan = session::planImportFromBytes(csv, ExchangeFormat::Csv, data::Datum::Jgd2000);
    if (!plan) return std::nullopt;
    const std::vector<data::Record> records = session::chosenRecords(*plan);
    std::string file = "MeshSize=-1\r\n";
    for (const data::Record& r : records) {
        const data::Layout layout = data::layoutRecord(r);
        if (layout.problem) return "a record the check took cannot be laid out: " + r.name;
        file += layout.bytes;
    }
    const data::PointDocument document(file);
    std::vector<data::Record> held;
    for (std::size_t i = 1; i < document.size(); ++i) {
        if (document.line(i).kind != data::LineKind::Record) {
            return "a record the check took is no record in the file: " + records[i - 1].name;
        }
        held.push_back(document.record(i));
        if (held.back().name != records[i - 1].name) return "the file changed a name";
    }
    const auto exported =
        session::exportPoints(document, ExchangeFormat::Gpx, data::Datum::Jgd2000);
    if (!exported) return "export failed: " + exported.error().description();
    if (!exported->passed.empty()) {
        return "export passed over line " + std::to_string(exported->passed[0].line) + ": " +
               exported->passed[0].why;
    }
    if (exported->points != records.size()) return "export left points out";
    if (records.empty()) return std::nullopt;  // a GPX without waypoints is refused on reading
    const auto back =
        session::planImportFromBytes(exported->bytes, ExchangeFormat::Gpx, data::Datum::Jgd2000);
    if (!back) return "the GPX does not read back: " + back.error().description();
    if (back->points.size() != records.size()) return "the GPX gives another count of points";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const session::IncomingPoint& p = back->points[i];
        if (p.record.name != records[i].name) return "a name came back as " + p.record.name;
        if (p.record != held[i]) return "the record came back otherwise: " + p.record.name;
        if (p.refusal) return "refused on the way back: " + p.refusal->text;
    }
    return std::nullopt;
}

}  // namespace ridgemap::fuzz
