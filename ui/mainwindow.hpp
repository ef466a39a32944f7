#pragma once
// The one window of the program (object name Form1): the controls, the canvas, the buttons and
// the menus. The state between commands (the current data file, the point table and its count,
// the settings slots) is the session's. Each button and menu item runs a command of one of the
// command groups (ui/*commands.hpp); a command reads the fields, calls the session and applies
// the outcome. The window owns the session, the prompts, the controls and the groups, and hands
// the groups a WindowContext, never itself.
#include <QMainWindow>
#include <QString>
#include <memory>

#include "session/fields.hpp"
#include "session/session.hpp"
#include "ui/prompts.hpp"

class QLineEdit;

namespace ridgemap::ui {

class DataFileCommands;
class ExchangeCommands;
class FieldBehaviour;
class ImageCommands;
class ListWindow;
class PointCommands;
class ScanCommands;
class ScanWindow;
class SettingsCommands;
class SheetCanvas;
class WindowContext;
class WindowControls;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // prompts: the seam for message boxes and file dialogs; the real ones when null.
    explicit MainWindow(std::unique_ptr<Prompts> prompts = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The commands, as the buttons and menu items run them.
    void compute();
    void clearData();
    void registerPoint();
    void showMap();
    void identify(session::MouseButton button, double xTwips, double yTwips);
    void newDataFile();
    void openDataFile();
    void openSettings();
    void saveSettings();
    void saveImage();
    void clearImage();
    // Opens a scan of the sheet in the scan window, one per window.
    void openScan();
    // Points out to GPX or CSV and in from them.
    void exportPoints();
    void importPoints();
    void showList();

    [[nodiscard]] QString currentDataFile() const;
    [[nodiscard]] const data::PointTable& table() const { return session_.table(); }
    [[nodiscard]] SheetCanvas* canvas() const;
    [[nodiscard]] QLineEdit* field(session::Field f) const;
    [[nodiscard]] session::Session& session() { return session_; }
    [[nodiscard]] ScanWindow* scanWindow() const;
    // The list window while it is open, else null.
    [[nodiscard]] ListWindow* listWindow() const;

  signals:
    // After register or import ran, whatever it did to the data file.
    void pointsAppended();
    void mapShown();

  protected:
    void showEvent(QShowEvent* event) override;
    // Asks about the list's unsaved changes first.
    void closeEvent(QCloseEvent* event) override;

  private:
    void wireButtons();
    void buildMenus();
    void wireGroups();

    std::unique_ptr<Prompts> prompts_;
    PromptsAsker asker_;
    session::Session session_;
    std::unique_ptr<WindowControls> controls_;
    std::unique_ptr<WindowContext> context_;
    std::unique_ptr<FieldBehaviour> fieldBehaviour_;
    std::unique_ptr<PointCommands> points_;
    std::unique_ptr<ScanCommands> scan_;
    std::unique_ptr<SettingsCommands> settings_;
    std::unique_ptr<ImageCommands> image_;
    std::unique_ptr<ExchangeCommands> exchange_;
    // Last, so that it goes first: its list window asks through the prompts.
    std::unique_ptr<DataFileCommands> dataFile_;
    bool activated_ = false;
};

}  // namespace ridgemap::ui
