#pragma once
// Export and import as commands, the window's and the command line's alike: the checks of the
// files named, the streamed writing, the plan and its append under the data file's lock, and
// what each says. They take the data file by its name and need no session, for the command line
// has none; Session::importPoints adds the window's own part, the points into the table and
// onto the sheet.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "data/error.hpp"
#include "data/exchange.hpp"
#include "data/geodesy.hpp"
#include "data/pointfile.hpp"
#include "session/exchange.hpp"
#include "session/session.hpp"

namespace ridgemap::session {

// What an export or import did. The outcome is what the window applies: its message and, on a
// failure, the error behind it. file is the file a failure is about, which the command line
// names before the reason; empty where it has nothing to add (a write to standard output that
// failed, which the command line tells on its own).
struct ExchangeOutcome {
    Outcome outcome;
    bool failed = false;
    std::string file;
};

// Why the points of dataFile cannot be written to output: it is the data file itself, under any
// of its names.
[[nodiscard]] std::optional<ExchangeOutcome> exportRefusal(const std::string& dataFile,
                                                           const std::string& output);

struct ExportOutcome : ExchangeOutcome {
    ExportReport report;  // the points written and the lines passed over, with their reasons
};

// The data file's records into the file at output, written a batch at a time and put in place
// whole (see exportToFile), once exportRefusal has no objection.
[[nodiscard]] ExportOutcome exportCommand(const std::string& dataFile, ExchangeFormat format,
                                          data::Datum datum, const std::string& output);
// The same into out as it is made, for standard output.
[[nodiscard]] ExportOutcome exportCommand(const std::string& dataFile, ExchangeFormat format,
                                          data::Datum datum, data::ByteSink& out);

struct ImportOptions {
    // A data file that is not there yet: made, as register makes one, or refused.
    data::MissingFile missing = data::MissingFile::Create;
    // Refused points left out (true) or keeping the whole import out.
    bool skipRefused = false;
    // Nothing written: the plan says what would be.
    bool dryRun = false;
};

// Why points of source cannot go into dataFile: there is none, it is no data file (by its name,
// as a FIFO or a folder, by what it holds), it is source itself (a second name or a link too),
// or, when a missing one is refused, it is not there. Asked before source is read.
[[nodiscard]] std::optional<ExchangeOutcome> importRefusal(const std::string& source,
                                                           const std::string& dataFile,
                                                           data::MissingFile missing);

struct PlannedImport : ExchangeOutcome {
    std::optional<ImportPlan> plan;  // when not failed
};

// The refusal above, then source read into a plan (see planImport) on the data file's datum.
[[nodiscard]] PlannedImport planImportCommand(
    const std::string& source, const std::string& dataFile, data::Datum datum,
    data::TextEncoding encoding, data::MissingFile missing = data::MissingFile::Create);

// A line as the data file will hold it (a taken point's line, CR LF included), shown without
// its line end, in UTF-8.
[[nodiscard]] std::string shownLine(std::string_view line);

struct ImportOutcome : ExchangeOutcome {
    std::size_t taken = 0;  // the points appended, or in a dry run those that would be
    bool keptOut = false;   // a refused point kept the whole import out: nothing was written
};

// The plan's taken points appended to dataFile in one write under its lock, all or none; with
// refused points and without skipRefused, nothing. A dry run writes nothing and fails where the
// import would for its refused points.
[[nodiscard]] ImportOutcome appendImport(const std::string& dataFile, const ImportPlan& plan,
                                         const ImportOptions& options);

struct ImportCommand : ImportOutcome {
    std::optional<ImportPlan> plan;  // once read: its warnings, and of its points the refused
    std::string lines;  // the taken points' lines, one after another, as the data file holds them
};

// importRefusal, then source planned a point at a time (see planImportPoints) and what
// appendImport would append, appended, for a caller that asks nothing in between. Only the
// refused points are kept whole.
[[nodiscard]] ImportCommand importCommand(const std::string& source, const std::string& dataFile,
                                          data::Datum datum, data::TextEncoding encoding,
                                          const ImportOptions& options);

}  // namespace ridgemap::session
