#include "ui/settingscommands.hpp"

#include "ui/scancommands.hpp"

namespace ridgemap::ui {

SettingsCommands::SettingsCommands(WindowContext& context, ScanCommands& scan)
    : CommandGroup(context), scan_(scan) {}

void SettingsCommands::openSettings() {
    const session::Outcome out = session().openSettings(asker());
    apply(out);
    // A file that was read describes the sheet whole: its scan too, or that it has none.
    if (out.selectScale) scan_.showSettingsScan();
}

void SettingsCommands::saveSettings() {
    apply(session().saveSettings(fieldTexts(), asker()));
}

}  // namespace ridgemap::ui
