#pragma once
// The scan of a sheet on screen: zoom, pan, a cross-hair with a magnifier beside it, the frame's
// four corners and the points of the data file. It draws only the visible part, from the
// smallest level of the pyramid that still has a pixel per screen pixel, so a redraw costs the
// same at any zoom. Positions cross its interface in pixels of the scan (sub-pixel doubles).
#include <QAbstractScrollArea>
#include <QPointF>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/frame.hpp"
#include "ui/scanloader.hpp"

class QAction;

namespace ridgemap::ui {

class ScanView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit ScanView(QWidget* parent = nullptr);
    ~ScanView() override;

    // Shows a scan at the zoom that fits it; the corners and the overlays of another scan go.
    void setScan(std::shared_ptr<const ScanImage> scan);
    [[nodiscard]] const ScanImage* scan() const { return scan_.get(); }

    // Screen pixels per scan pixel.
    [[nodiscard]] double zoom() const { return zoom_; }
    // Zooms about a viewport point, which keeps showing the same place of the scan.
    void setZoom(double zoom, QPointF anchor);
    void setZoom(double zoom);  // about the middle of the viewport
    [[nodiscard]] double fitZoom() const;
    // Scrolls so that this place of the scan is in the middle of the viewport, as far as it can.
    void centreOn(QPointF scanPoint);

    // A viewport point stands for the screen pixel under it, so its scan position is that of
    // the pixel's centre: (x + 0.5, y + 0.5) on screen.
    [[nodiscard]] QPointF scanAt(QPoint viewportPoint) const;
    [[nodiscard]] QPointF viewportAt(QPointF scanPoint) const;

    // The frame. Corners given here replace any and end the corner mode.
    void setCorners(const core::FrameCorners& corners);
    [[nodiscard]] std::optional<core::FrameCorners> corners() const;
    void clearCorners();
    [[nodiscard]] bool inCornerMode() const { return step_ >= 0; }
    // What is wrong with the frame, drawn dashed in another colour and told by the tooltip; the
    // empty text for a frame that is fine. A new scan or new corners end it.
    void setFrameWarning(const QString& text);
    [[nodiscard]] const QString& frameWarning() const { return frameWarning_; }
    // What the view asks of the user now, or the empty text.
    [[nodiscard]] const QString& prompt() const { return prompt_; }

    // Markers for the data file's points, and the one just computed.
    void setPoints(std::vector<QPointF> scanPoints);
    void setHighlight(std::optional<QPointF> scanPoint);
    [[nodiscard]] const std::vector<QPointF>& points() const { return points_; }
    [[nodiscard]] const std::optional<QPointF>& highlight() const { return highlight_; }

    // The cross-hair, which the mouse and the arrow keys move.
    [[nodiscard]] QPointF crosshair() const { return crosshair_; }
    // Moves it, scrolling where it would leave the viewport.
    void setCrosshair(QPointF scanPoint);
    void setMagnifierVisible(bool visible);
    [[nodiscard]] bool magnifierVisible() const { return magnifier_; }

    // The view's commands with their keys, for a window's toolbar.
    [[nodiscard]] QAction* fitAction() const { return fitAction_; }
    [[nodiscard]] QAction* zoomInAction() const { return zoomInAction_; }
    [[nodiscard]] QAction* zoomOutAction() const { return zoomOutAction_; }
    [[nodiscard]] QAction* actualSizeAction() const { return actualSizeAction_; }
    [[nodiscard]] QAction* cornerModeAction() const { return cornerModeAction_; }
    [[nodiscard]] QAction* magnifierAction() const { return magnifierAction_; }

  public slots:
    void fitToWindow();
    void zoomIn();
    void zoomOut();
    void actualSize();
    // Asks for the four corners, clicked in any order and named by where they lie.
    void startCornerMode();
    // Asks for one corner again (0 左上 to 3 右下), starting from where it is.
    void moveCorner(int corner);
    // Leaves the corner mode; the corners stay as they were before it.
    void cancelCornerMode();

  signals:
    // A click (or Enter at the cross-hair) outside the corner mode.
    void picked(QPointF scanPoint);
    void cornersChanged(const ridgemap::core::FrameCorners& corners);
    void promptChanged(const QString& prompt);
    void zoomChanged(double zoom);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void updateScrollBars();
    [[nodiscard]] QPointF origin() const;  // viewport position of the scan's top-left corner
    void placeCorner(QPointF at);
    void setPrompt(const QString& text);
    void moveCrosshairBy(QPointF screenPixels);
    void pickAt(QPointF scanPoint);
    [[nodiscard]] int cornerNear(QPoint viewportPoint) const;
    void drawScan(class QPainter& p, const QRect& area) const;
    void drawOverlays(QPainter& p) const;
    void drawFrame(QPainter& p) const;
    void drawPoints(QPainter& p) const;
    void drawCrosshair(QPainter& p) const;
    void drawMagnifier(QPainter& p) const;

    std::shared_ptr<const ScanImage> scan_;
    double zoom_ = 1.0;
    std::array<std::optional<QPointF>, 4> corners_;  // 左上, 右上, 左下, 右下
    std::array<std::optional<QPointF>, 4> saved_;    // the corners before the mode began
    int step_ = -1;        // the corner asked for, -1 outside the corner mode
    bool single_ = false;  // the mode asks for step_ alone
    QString prompt_;
    QString frameWarning_;
    std::vector<QPointF> points_;
    std::optional<QPointF> highlight_;
    QPointF crosshair_;
    bool crosshairShown_ = false;
    bool magnifier_ = true;

    // Mouse: a press that moves becomes a pan; one on a corner drags the corner.
    enum class Drag { None, Pending, Pan, Corner };
    Drag drag_ = Drag::None;
    QPoint pressAt_;
    QPoint panFrom_;
    int dragged_ = -1;

    QAction* fitAction_;
    QAction* zoomInAction_;
    QAction* zoomOutAction_;
    QAction* actualSizeAction_;
    QAction* cornerModeAction_;
    QAction* magnifierAction_;
};

}  // namespace ridgemap::ui
