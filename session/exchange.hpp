#pragma once
// Points out of a data file into GPX or CSV, and into a data file from them, on the data file's
// datum. The exchange files are always WGS 84; a data file of the old Tokyo datum is converted
// on the way out and back on the way in, so a point that goes there and back keeps its seconds.
//
// Export takes every record of the data file; lines that are not records (header, comments,
// sections, "-1" lines) are not points. Lines the reading rules cannot read, records the record
// check refuses and "-1" lines that read as records are listed in the report instead, each with
// the reason ridgemap check gives it.
// Import reads every waypoint (and route point) or row, says for each what record it becomes
// in the data file and whether register would write it, and appends the chosen ones in one
// write, all or none.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/document.hpp"
#include "data/error.hpp"
#include "data/exchange.hpp"
#include "data/geodesy.hpp"
#include "session/messages.hpp"

namespace ridgemap::session {

enum class ExchangeFormat { Gpx, Csv };

// ".gpx" (any case) is GPX, ".csv" and ".txt" CSV; nullopt for any other name.
[[nodiscard]] std::optional<ExchangeFormat> formatOfName(std::string_view path);

// A line of the data file the export passed over, and why: "空白が足りません".
struct PassedLine {
    long line = 0;
    std::string why;
};

struct ExportResult {
    std::string bytes;               // the GPX or CSV file
    std::size_t points = 0;          // how many records it holds
    std::vector<PassedLine> passed;  // lines not exported although they are no header or comment
};

// The data file's records as a GPX or CSV file; datum is the data file's.
[[nodiscard]] data::Result<ExportResult> exportPoints(const data::PointDocument& document,
                                                      ExchangeFormat format, data::Datum datum);
// Writes an export whole, or leaves the file as it was.
[[nodiscard]] data::Status saveExport(const std::string& path, const ExportResult& result);

struct IncomingPoint {
    data::ExchangePoint source;      // as the file gave it, WGS 84
    data::Record record;             // what the data file would hold, in its datum
    std::optional<Message> refusal;  // why register would not write it
    bool chosen = true;              // to be appended; a refused point cannot be
};

struct ImportPlan {
    ExchangeFormat format = ExchangeFormat::Gpx;
    data::Datum datum = data::Datum::Jgd2000;  // the data file's
    std::vector<IncomingPoint> points;
    std::vector<std::string> warnings;  // from the reader: columns passed over, tracks, ...
};

// Reads a GPX or CSV file (by its name, else by its first character) into a plan.
[[nodiscard]] data::Result<ImportPlan> planImport(const std::string& path, data::Datum datum);
[[nodiscard]] data::Result<ImportPlan> planImportFromBytes(std::string_view bytes,
                                                           ExchangeFormat format,
                                                           data::Datum datum);

// The one record check's reason (checkRecord) for a record as it would be written. Run again
// after the user edits a point.
[[nodiscard]] std::optional<Message> refusalOf(const data::Record& record);
// The point after its record was edited: checked again, and left out when refused.
void recheck(IncomingPoint& point);

// The records to append: the chosen points that can be written.
[[nodiscard]] std::vector<data::Record> chosenRecords(const ImportPlan& plan);

}  // namespace ridgemap::session
