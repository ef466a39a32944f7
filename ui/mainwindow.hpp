#pragma once
// The one window of the program: every field, the canvas, the buttons and the menus. The state
// between commands (the current data file, the point table and its count, the settings slots)
// is the session's; a command reads the window's fields, calls the session and applies the
// outcome.
#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "session/fields.hpp"
#include "session/session.hpp"
#include "ui/prompts.hpp"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace ridgemap::ui {

class ListWindow;
class ScanWindow;
class SheetCanvas;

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
    // Opens a scan of the sheet in the scan window, one per window (ui/scancommands.cpp).
    void openScan();
    // Points out to GPX or CSV and in from them (ui/exchangecommands.cpp).
    void exportPoints();
    void importPoints();
    void showList();

    [[nodiscard]] QString currentDataFile() const;
    [[nodiscard]] const data::PointTable& table() const { return session_.table(); }
    [[nodiscard]] SheetCanvas* canvas() const { return canvas_; }
    [[nodiscard]] QLineEdit* field(session::Field f) const;
    [[nodiscard]] session::Session& session() { return session_; }
    [[nodiscard]] ScanWindow* scanWindow() const { return scanWindow_; }
    // The list window while it is open, else null.
    [[nodiscard]] ListWindow* listWindow() const;

  signals:
    // After register or import ran, whatever it did to the data file.
    void pointsAppended();
    void mapShown();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Asks about the list's unsaved changes first.
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildControls();
    void buildMenus();
    void setTabOrder();
    void wireFields();
    void initialState();
    void makeList();
    // A command that may make another file the current data file (new, open): the list's
    // changes are asked about first, and Cancel ends the command before it starts; then the
    // list shows the current data file.
    void changeDataFile(const std::function<session::Outcome()>& command);
    // Show map's work under the busy cursor, its outcome not yet applied.
    [[nodiscard]] session::Outcome drawMap();

    // Field behaviour.
    void filter(QLineEdit* field);
    // A sheet corner, side or distance that is most likely a slip has a light-red background
    // and says why in its tooltip; the sides show the frame the sheet should have.
    void markCheckedFields();
    [[nodiscard]] QLineEdit* nextInChain(QObject* field) const;

    [[nodiscard]] session::FieldTexts fieldTexts() const;
    void apply(const session::Outcome& outcome);
    [[nodiscard]] QLabel* label(session::Label l) const;

    // The scan window's side (ui/scancommands.cpp).
    void wireScan();
    ScanWindow* makeScanWindow();
    void raiseScanWindow();
    void scanLoaded(const QString& path);
    void locateOnScan(QPointF scanPoint);
    // The sheet's scan after a settings file was read: the file's, or none.
    void showSettingsScan();
    // The expected frame at the side fields and for the scan window's check.
    void showSheetHints();
    // The data file's points and the point of Text1(7), Text1(8) on the scan.
    void showScanMarks();

    std::unique_ptr<Prompts> prompts_;
    PromptsAsker asker_;
    session::Session session_;

    std::array<QLineEdit*, session::kFieldCount> fields_{};
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QLabel* count_ = nullptr;  // Label30
    SheetCanvas* canvas_ = nullptr;
    ScanWindow* scanWindow_ = nullptr;  // made when first opened
    QPointer<ListWindow> list_;
    bool activated_ = false;
    // The export and import dialogs start where they were last left.
    session::ExchangeFormat exchangeFormat_ = session::ExchangeFormat::Gpx;
    data::Datum exchangeDatum_ = data::Datum::Jgd2000;
};

}  // namespace ridgemap::ui
