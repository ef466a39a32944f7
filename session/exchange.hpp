#pragma once
// Points out of a data file into GPX or CSV, and into a data file from them, on the data file's
// datum. The exchange files are always WGS 84; a data file of the old Tokyo datum is converted
// on the way out and back on the way in, so a point that goes there and back keeps its seconds.
//
// Export takes every record of the data file; lines that are not records (header, comments,
// sections, "-1" lines) are not points. Lines the reading rules cannot read, records the record
// check refuses and "-1" lines that read as records are listed in the report instead, each with
// the reason ridgemap check gives it. It writes as it goes, some hundreds of records at a time,
// so its memory is the data file's and not the output's.
// Import reads every waypoint (and route point) or row, says for each what record it becomes
// in the data file and whether register would write it, and appends the chosen ones in one
// write, all or none. It reads the file as a stream: the plan holds each point's record and
// little more.
#include <cstddef>
#include <functional>
#include <memory>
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

struct ExportReport {
    std::size_t points = 0;          // how many records the file holds
    std::vector<PassedLine> passed;  // lines not exported although they are no header or comment
};

// The data file's records as a GPX or CSV file written into out as they are made; datum is the
// data file's. A record the record check refuses is passed over with the check's reason, one a
// writer still cannot carry with the writer's. Fails
// when the datum conversion or a write to out fails; what out took by then is no whole file.
[[nodiscard]] data::Result<ExportReport> exportPoints(const data::PointDocument& document,
                                                      ExchangeFormat format, data::Datum datum,
                                                      data::ByteSink& out);
// The same into the file at path, replaced whole or, on any failure, left as it was.
[[nodiscard]] data::Result<ExportReport> exportToFile(const data::PointDocument& document,
                                                      ExchangeFormat format, data::Datum datum,
                                                      const std::string& path);

struct ExportResult : ExportReport {
    std::string bytes;  // the GPX or CSV file
};
// The same in memory, for files known to be small.
[[nodiscard]] data::Result<ExportResult> exportPoints(const data::PointDocument& document,
                                                      ExchangeFormat format, data::Datum datum);

// Where a point of an import came from, as the file gave it.
struct PointSource {
    std::string name;                    // without blanks at either end
    double latitude = 0, longitude = 0;  // WGS 84
    long line = 0;                       // where the point starts in the file
    long item = 0;                       // its waypoint or row number
};

struct IncomingPoint {
    PointSource source;
    data::Record record;  // what the data file would hold, in its datum
    // Why register would not write it; null when it would. Held apart, as few points have one
    // and a plan holds a point's record and little more.
    std::shared_ptr<const Message> refusal;
    bool chosen = true;  // to be appended; a refused point cannot be
    std::string line;    // the record's line as laid out by the check; empty when it is refused
};

struct ImportPlan {
    ExchangeFormat format = ExchangeFormat::Gpx;
    data::Datum datum = data::Datum::Jgd2000;  // the data file's
    std::vector<IncomingPoint> points;
    std::vector<std::string> warnings;  // from the reader: columns passed over, tracks, ...
};

// Reads a GPX or CSV file (by its name, else by its first character) into a plan. encoding
// overrides what the file declares (GPX) or the guess (CSV); a byte-order mark still means UTF-8.
[[nodiscard]] data::Result<ImportPlan> planImport(
    const std::string& path, data::Datum datum,
    data::TextEncoding encoding = data::TextEncoding::Guess);
// The same a point at a time: each handed to receive as soon as it is planned, in the file's
// order, for a caller that keeps less of it than a plan does (the command line keeps the lines it
// appends and the points refused). An error receive returns ends the reading with that error.
// Gives the reader's warnings.
using PlannedPointReceiver = std::function<data::Status(IncomingPoint&& point)>;
[[nodiscard]] data::Result<std::vector<std::string>> planImportPoints(
    const std::string& path, data::Datum datum, data::TextEncoding encoding,
    const PlannedPointReceiver& receive);
[[nodiscard]] data::Result<ImportPlan> planImportFromBytes(
    std::string_view bytes, ExchangeFormat format, data::Datum datum,
    data::TextEncoding encoding = data::TextEncoding::Guess);

// The point after its record was edited: checked again, and left out when refused.
void recheck(IncomingPoint& point);

// Whether a point of the plan goes into the data file: chosen, and not refused.
[[nodiscard]] bool taken(const IncomingPoint& point);
// The records to append: the taken points.
[[nodiscard]] std::vector<data::Record> chosenRecords(const ImportPlan& plan);
// Their lines as the data file will hold them, one after another, for data::appendLines: the
// bytes the record check laid out, so that no record is laid out twice.
[[nodiscard]] std::string chosenLines(const ImportPlan& plan);

}  // namespace ridgemap::session
