#pragma once
// The settings-file commands: a sheet described by a settings file read, and the sheet as it is
// written to one.
#include "ui/commandgroup.hpp"

namespace ridgemap::ui {

class ScanCommands;

class SettingsCommands final : public CommandGroup {
    Q_OBJECT
  public:
    // scan: a settings file read brings its scan with it, or takes away the one shown.
    SettingsCommands(WindowContext& context, ScanCommands& scan);

    void openSettings();
    void saveSettings();

  private:
    ScanCommands& scan_;
};

}  // namespace ridgemap::ui
