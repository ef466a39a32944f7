#pragma once
// The main window's side of the scan window: opening a scan, a click on it measured and
// computed, the sheet's points drawn on it, and the frame the sheet should have shown at the
// side fields.
#include <QPointF>
#include <QString>

#include "ui/commandgroup.hpp"

namespace ridgemap::ui {

class FieldBehaviour;
class ScanWindow;

class ScanCommands final : public CommandGroup {
    Q_OBJECT
  public:
    // fields: the slips marked at the sheet's fields, shown again with the scan's hints.
    ScanCommands(WindowContext& context, FieldBehaviour& fields);

    // Opens a scan of the sheet in the scan window, one per window.
    void openScan();
    // The sheet's scan after a settings file was read: the file's, or none.
    void showSettingsScan();
    // The data file's points and the point of Text1(7), Text1(8) on the scan.
    void showScanMarks();
    // Made when a scan is first opened; null until then.
    [[nodiscard]] ScanWindow* scanWindow() const { return scanWindow_; }

  private:
    ScanWindow* makeScanWindow();
    void raiseScanWindow();
    void scanLoaded(const QString& path);
    void locateOnScan(QPointF scanPoint);
    // The expected frame at the side fields and for the scan window's check.
    void showSheetHints();

    FieldBehaviour& fields_;
    ScanWindow* scanWindow_ = nullptr;
};

}  // namespace ridgemap::ui
