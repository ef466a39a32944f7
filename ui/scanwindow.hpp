#pragma once
// The scan window スキャン画像: the scan view with a small toolbar, the loading progress with a
// way to stop it, and a status line with what the view asks for or what went wrong. It checks
// the clicked frame; the main window connects to its signals.
#include <QMainWindow>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

#include "core/frame.hpp"
#include "session/messages.hpp"
#include "ui/scanloader.hpp"

class QAction;
class QLabel;
class QProgressBar;
class QToolButton;

namespace ridgemap::ui {

class ScanView;

class ScanWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit ScanWindow(QWidget* parent = nullptr);
    ~ScanWindow() override;

    [[nodiscard]] ScanView* view() const { return view_; }
    [[nodiscard]] ScanLoader* loader() const { return loader_; }

    // Starts loading; the scan shown so far stays until the new one is in.
    void open(const QString& path);
    void cancelLoading();
    [[nodiscard]] bool loading() const;

    // The paper frame's height over width (from the sheet's sides), to check clicked frames
    // against; nullopt leaves the check out.
    void setExpectedProportion(std::optional<double> proportion);
    [[nodiscard]] QString statusText() const;

  signals:
    void loaded(const QString& path);
    // A scan that could not be loaded, for the caller to show; not sent for a cancelled load.
    void loadFailed(const ridgemap::session::Message& message);
    void picked(QPointF scanPoint);
    // A clicked or dragged frame that is sane and, where known, of the paper's proportion.
    void frameChanged(const ridgemap::core::FrameCorners& corners);

  private:
    void setStatus(const QString& text);
    void checkFrame(const core::FrameCorners& corners);
    void loadingShown(bool shown);

    ScanView* view_;
    ScanLoader* loader_;
    QLabel* status_;
    QProgressBar* progress_;
    QToolButton* cancelButton_;
    QAction* cancelAction_;
    QString loadingPath_;
    std::optional<double> expected_;
};

}  // namespace ridgemap::ui
