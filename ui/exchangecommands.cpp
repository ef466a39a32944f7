// The export and import commands of the data-file menu. Each asks its questions in order (the
// dialog of choices, the file dialog, the overwrite question or the preview); a cancel at any
// of them ends the command with nothing written and nothing said.
#include "ui/exchangecommands.hpp"

#include <string>
#include <utility>

#include "session/exchangecommand.hpp"
#include "ui/exchangedialogs.hpp"
#include "ui/prompts.hpp"

namespace ridgemap::ui {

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

    apply(session::exportCommand(session().currentDataFile(), choice.format, choice.datum, *path)
              .outcome);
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
    ExchangeDialog options(ExchangeDialog::Purpose::Import, {exchangeFormat_, importDatum_},
                           &window());
    if (!prompts().runDialog(options)) return;
    importDatum_ = options.choice().datum;

    session::PlannedImport planned = session::planImportCommand(
        *path, session().currentDataFile(), importDatum_, options.choice().encoding);
    if (!planned.plan) return apply(planned.outcome);
    ImportPreviewDialog preview(std::move(*planned.plan), &window());
    if (!prompts().runDialog(preview)) return;
    apply(session().importPoints(fieldTexts(), preview.plan()));
    emit pointsAppended();
}

}  // namespace ridgemap::ui
