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
    // Drops the scan shown and any load under way.
    void clear();
    // The file of the scan shown; empty when none is.
    [[nodiscard]] QString shownPath() const;

    // A frame known from before (the settings), checked like a clicked one.
    void setFrame(const core::FrameCorners& corners);
    void clearFrame();

    // The paper frame's height over width (from the sheet's sides), to check clicked frames
    // against; nullopt leaves the check out. The frame shown is checked again.
    void setExpectedProportion(std::optional<double> proportion);
    [[nodiscard]] QString statusText() const;
    // What a click did, in the status line.
    void showNote(const QString& text);

    // Opened within the screen.
    void setVisible(bool visible) override;

  signals:
    void loaded(const QString& path);
    // A scan that could not be loaded, for the caller to show; not sent for a cancelled load.
    void loadFailed(const ridgemap::session::Message& message);
    void picked(QPointF scanPoint);
    // A clicked or dragged frame that maps: its shape is sane. One of another proportion than
    // the paper's is marked, and still measures.
    void frameChanged(const ridgemap::core::FrameCorners& corners);
    // The frame shown can no longer be measured on: its corners make no frame, or are gone.
    void frameCleared();

  private:
    void buildToolBar();
    void buildStatusBar();
    void wire();
    void setStatus(const QString& text);
    // What the status line says when nothing is asked or told: what to do next with the scan.
    [[nodiscard]] QString idleStatus() const;
    void checkFrame(const core::FrameCorners& corners);
    // Why the frame's proportion is not the paper's, or the empty text.
    [[nodiscard]] QString proportionWarning(const core::FrameCorners& corners) const;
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
