// The export and import commands of the data-file menu. Each asks its questions in order (the
// dialog of choices, the file dialog, the overwrite question or the preview); a cancel at any
// of them ends the command with nothing written and nothing said.
#include "ui/exchangecommands.hpp"

#include <string>
#include <utility>
#include <vector>

#include "ui/exchangedialogs.hpp"
#include "ui/prompts.hpp"

namespace ridgemap::ui {
namespace {

session::Outcome failure(const session::Message& message, const data::Error& error) {
    session::Outcome out;
    out.message = message;
    out.error = error;
    return out;
}

}  // namespace

void ExchangeCommands::exportPoints() {
    if (session().currentDataFile().empty()) {
        showMessage(prompts(), session::msg::kNoDataFile);
        return;
    }
    ExchangeDialog options(ExchangeDialog::Purpose::Export, {exchangeFormat_, exchangeDatum_},
                           &window());
    if (!prompts().runDialog(options)) return;
    const ExchangeChoice choice = options.choice();
    exchangeFormat_ = choice.format;
    exchangeDatum_ = choice.datum;

    const session::Dialog dialog =
        choice.format == session::ExchangeFormat::Gpx ? session::Dialog::Gpx : session::Dialog::Csv;
    const auto path = session().chooseFile(dialog, true, asker());
    if (!path) return;
    if (const auto refused = session().exportRefusal(*path)) return apply(*refused);
    if (!session::Session::mayReplace(*path, session::msg::kOverwriteFile, asker())) return;

    const auto document = session().currentDocument();
    if (!document) return apply(failure(session::msg::kCannotExport, document.error()));
    // Written as it is made, into a file that takes the old one's place only when it is whole.
    const auto result = session::exportToFile(*document, choice.format, choice.datum, *path);
    if (!result) return apply(failure(session::msg::kCannotExport, result.error()));
    std::vector<std::string> passed;
    for (const session::PassedLine& p : result->passed) {
        passed.push_back(session::msg::lineNote(p.line, p.why));
    }
    session::Outcome out;
    out.message = session::msg::exported(result->points, passed);
    apply(out);
}

void ExchangeCommands::importPoints() {
    if (session().currentDataFile().empty()) {
        showMessage(prompts(), session::msg::kNoDataFile);
        return;
    }
    const auto path = session().chooseFile(session::Dialog::Exchange, false, asker());
    if (!path) return;
    if (const auto refused = session().importRefusal(*path)) return apply(*refused);
    // The encoding starts at the guess each time: the user's word is for the one file.
    ExchangeDialog options(ExchangeDialog::Purpose::Import, {exchangeFormat_, exchangeDatum_},
                           &window());
    if (!prompts().runDialog(options)) return;
    exchangeDatum_ = options.choice().datum;

    auto plan = session::planImport(*path, exchangeDatum_, options.choice().encoding);
    if (!plan) {
        return apply(
            failure(session::msg::cannotReadPoints(plan.error().description()), plan.error()));
    }
    ImportPreviewDialog preview(std::move(plan).value(), &window());
    if (!prompts().runDialog(preview)) return;
    apply(session().importPoints(fieldTexts(), preview.plan()));
    emit pointsAppended();
}

}  // namespace ridgemap::ui
