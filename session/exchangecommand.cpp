#include "session/exchangecommand.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "data/cp932.hpp"
#include "data/document.hpp"
#include "data/fileio.hpp"
#include "session/messages.hpp"

namespace ridgemap::session {
namespace {

// A command that failed. The window's detail names no file (its message says which one the
// command is about); the command line names file before the reason.
template <class Result = ExchangeOutcome>
Result failure(const Message& m, const data::Error& error, std::string file) {
    Result out;
    out.outcome.message = m;
    out.outcome.error = error;
    out.failed = true;
    out.file = std::move(file);
    return out;
}

// The data file's records are not converted, or the output cannot be written: the first is
// about the data file, the second about the output.
bool aboutThePoints(const data::Error& e) {
    return e.kind == data::ErrorKind::NoGeodesyData || e.kind == data::ErrorKind::CannotConvert;
}

ExportOutcome outcomeOf(data::Result<ExportReport> result, const std::string& dataFile,
                        const std::string& output) {
    if (!result) {
        const data::Error& e = result.error();
        return failure<ExportOutcome>(msg::kCannotExport, e, aboutThePoints(e) ? dataFile : output);
    }
    ExportOutcome out;
    out.report = std::move(result).value();
    std::vector<std::string> passed;
    passed.reserve(out.report.passed.size());
    for (const PassedLine& p : out.report.passed) passed.push_back(msg::lineNote(p.line, p.why));
    out.outcome.message = msg::exported(out.report.points, passed);
    return out;
}

}  // namespace

std::optional<ExchangeOutcome> exportRefusal(const std::string& dataFile,
                                             const std::string& output) {
    // The points are read from the data file; writing them over it would lose it.
    if (data::sameFile(output, dataFile)) {
        return failure(msg::kCannotExport, data::Error(data::ErrorKind::SameFile), output);
    }
    return std::nullopt;
}

ExportOutcome exportCommand(const std::string& dataFile, ExchangeFormat format, data::Datum datum,
                            const std::string& output) {
    if (auto refused = exportRefusal(dataFile, output)) {
        ExportOutcome out;
        static_cast<ExchangeOutcome&>(out) = std::move(*refused);
        return out;
    }
    const auto document = data::readDocument(dataFile);
    if (!document) return failure<ExportOutcome>(msg::kCannotExport, document.error(), dataFile);
    // Written as it is made, into a file that takes the old one's place only when it is whole.
    return outcomeOf(exportToFile(*document, format, datum, output), dataFile, output);
}

ExportOutcome exportCommand(const std::string& dataFile, ExchangeFormat format, data::Datum datum,
                            data::ByteSink& out) {
    const auto document = data::readDocument(dataFile);
    if (!document) return failure<ExportOutcome>(msg::kCannotExport, document.error(), dataFile);
    return outcomeOf(exportPoints(*document, format, datum, out), dataFile, {});
}

std::optional<ExchangeOutcome> importRefusal(const std::string& source, const std::string& dataFile,
                                             data::MissingFile missing) {
    // A GPX, a text or the source itself given as the data file by a slip is named at once and
    // never written to.
    if (const data::Status target = data::checkDataFile(dataFile); !target) {
        return failure(msg::kCannotImport, target.error(), dataFile);
    }
    if (data::sameFile(source, dataFile)) {
        return failure(msg::kCannotImport, data::Error(data::ErrorKind::SameFile), dataFile);
    }
    // Asked before anything is read, so that a dry run and an import of no points fail where
    // the import itself would.
    if (missing == data::MissingFile::Refuse) {
        if (auto there = data::InputFile::open(dataFile); !there) {
            return failure(msg::kCannotImport, there.error(), dataFile);
        }
    }
    return std::nullopt;
}

PlannedImport planImportCommand(const std::string& source, const std::string& dataFile,
                                data::Datum datum, data::TextEncoding encoding,
                                data::MissingFile missing) {
    PlannedImport out;
    if (auto refused = importRefusal(source, dataFile, missing)) {
        static_cast<ExchangeOutcome&>(out) = std::move(*refused);
        return out;
    }
    auto plan = planImport(source, datum, encoding);
    if (!plan) {
        const data::Error& e = plan.error();
        return failure<PlannedImport>(msg::cannotReadPoints(e.description()), e, source);
    }
    out.plan = std::move(plan).value();
    return out;
}

std::string shownLine(std::string_view line) {
    return data::decodeCp932(line.substr(0, line.size() - 2));
}

namespace {

// The taken points' lines appended to dataFile in one write under its lock; nothing with
// refused points and without skipRefused, nor in a dry run.
ImportOutcome appendTaken(const std::string& dataFile, bool refused, std::size_t taken,
                          std::string_view lines, const ImportOptions& options) {
    ImportOutcome out;
    out.taken = taken;
    const bool allOrNone = refused && !options.skipRefused;
    if (options.dryRun) {
        out.failed = allOrNone;
        return out;
    }
    if (allOrNone) {
        out.failed = out.keptOut = true;
        return out;
    }
    if (const data::Status target = data::checkDataFile(dataFile); !target) {
        return failure<ImportOutcome>(msg::kCannotImport, target.error(), dataFile);
    }
    if (const data::Status appended = data::appendLines(dataFile, lines, options.missing);
        !appended) {
        ImportOutcome failed;
        failed.outcome = writeFailure(msg::kCannotImport, appended.error(), dataFile);
        failed.failed = true;
        failed.file = dataFile;
        return failed;
    }
    out.outcome.message = msg::imported(out.taken);
    return out;
}

}  // namespace

ImportOutcome appendImport(const std::string& dataFile, const ImportPlan& plan,
                           const ImportOptions& options) {
    const bool refused = std::any_of(plan.points.begin(), plan.points.end(),
                                     [](const IncomingPoint& p) { return p.refusal != nullptr; });
    const auto count = static_cast<std::size_t>(std::count_if(
        plan.points.begin(), plan.points.end(), [](const IncomingPoint& p) { return taken(p); }));
    return appendTaken(dataFile, refused, count, chosenLines(plan), options);
}

ImportCommand importCommand(const std::string& source, const std::string& dataFile,
                            data::Datum datum, data::TextEncoding encoding,
                            const ImportOptions& options) {
    ImportCommand out;
    if (auto refused = importRefusal(source, dataFile, options.missing)) {
        static_cast<ExchangeOutcome&>(out) = std::move(*refused);
        return out;
    }
    // Nobody chooses points here: a point the check takes is appended, and only its line is
    // kept, some 80 bytes where the window's plan holds some 400.
    ImportPlan kept;
    std::string lines;
    std::size_t count = 0;
    auto warnings =
        planImportPoints(source, datum, encoding, [&](IncomingPoint&& p) -> data::Status {
            if (taken(p)) {
                lines += p.line;
                ++count;
            } else {
                kept.points.push_back(std::move(p));
            }
            return {};
        });
    if (!warnings) {
        const data::Error& e = warnings.error();
        static_cast<ExchangeOutcome&>(out) =
            failure(msg::cannotReadPoints(e.description()), e, source);
        return out;
    }
    kept.warnings = std::move(warnings).value();
    static_cast<ImportOutcome&>(out) =
        appendTaken(dataFile, !kept.points.empty(), count, lines, options);
    out.plan = std::move(kept);
    out.lines = std::move(lines);
    return out;
}

}  // namespace ridgemap::session
