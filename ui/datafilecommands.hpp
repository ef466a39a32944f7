#pragma once
// The data-file commands: a new data file, another one opened, and the list window's side of the
// main window: opening it from the menu, and telling it of the data file, of the sheet, of points
// registered or imported and of right-clicks on the canvas.
#include <QPointer>
#include <functional>

#include "session/session.hpp"
#include "ui/commandgroup.hpp"

namespace ridgemap::ui {

class ListWindow;
class PointCommands;
class ScanCommands;

class DataFileCommands final : public CommandGroup {
    Q_OBJECT
  public:
    // points: show map's drawing, for the sheet the new file is shown on; scan: the marks on
    // the scan, which follow what the list writes or reads again.
    DataFileCommands(WindowContext& context, PointCommands& points, ScanCommands& scan);
    // The list asks its questions through the window's prompts: it goes while they are there.
    ~DataFileCommands() override;

    void newDataFile();
    void openDataFile();
    void showList();
    // The list window, hidden, unless it is made already.
    void makeList();
    // The list window while it is open, else null.
    [[nodiscard]] ListWindow* listWindow() const;

    // Before the main window closes: the list's unsaved changes asked about. False when the
    // user cancelled, and the window stays.
    [[nodiscard]] bool letListGo();
    // After register or import, and after show map: the list follows the file and the sheet.
    void takeInAppended();
    void followSheet();

  private:
    // A command that may make another file the current data file (new, open): the list's
    // changes are asked about first, and Cancel ends the command before it starts; then the
    // list shows the current data file.
    void changeDataFile(const std::function<session::Outcome()>& command);

    PointCommands& points_;
    ScanCommands& scan_;
    QPointer<ListWindow> list_;
};

}  // namespace ridgemap::ui
