/*
 * Shows a scan at a chosen zoom and turns the mouse and keys into picked points or the four
 * corners of a frame. Points, corners and the cross-hair are kept in scan pixels and pass through
 * origin() and zoom_ whenever they meet the screen, so zooming or scrolling alters none of them. A
 * zoom change sets zoom_ first, then the scroll ranges, then the scroll values. A click and the
 * Enter or Space keys both end in pickAt, where step_ decides: from 0 to 3 the point becomes a
 * corner, at -1 it goes out as a signal. Painting reads this state and changes none of it.
 */
#include "ui/scanview.hpp"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "session/messages.hpp"
#include "ui/canvas.hpp"
#include "ui/text.hpp"

namespace ridgemap::ui {

namespace msg = session::msg;

namespace {

// Both limits bind the fitted zoom too, so a scan more than 128 times as wide or high as the
// viewport still overflows it when fitted.
constexpr double kMinZoom = 1.0 / 128;
constexpr double kMaxZoom = 64.0;
// A corner's handle takes a press this close to it, in screen pixels.
constexpr double kHandleReach = 8.0;
// The magnifier: its side in screen pixels (odd, so one pixel is its centre), its least
// enlargement, and its distance from the cross-hair.
constexpr int kMagnifierSide = 161;
// The magnifier uses the larger of this and twice the view's zoom, so it still enlarges once the
// view itself passes 4x.
constexpr double kMagnifierZoom = 8.0;
constexpr int kMagnifierGap = 24;

QPointF toPoint(core::ImagePoint p) {
    return {p.x, p.y};
}
core::ImagePoint toImage(QPointF p) {
    return {p.x(), p.y()};
}

// Zoom steps are powers of the square root of two, so that 1:1 and 4x are on the way from any
// zoom, fitted ones included.
double stepZoom(double zoom, int direction) {
    // k counts half-octaves, so whole values of k are the steps. The 1e-6 absorbs rounding in
    // log2; without it a zoom already on a step could land on itself again. From a fitted 0.3, k
    // is about -3.47: zooming in gives -3, about 0.354, and zooming out gives -4, which is 0.25.
    const double k = std::log2(zoom) * 2.0;
    const double next = direction > 0 ? std::floor(k + 1e-6) + 1.0 : std::ceil(k - 1e-6) - 1.0;
    return std::pow(2.0, next / 2.0);
}

// The tooltip says the keys too: a toolbar button shows no shortcut of its own.
QAction* makeAction(QWidget* owner, const QString& text, QList<QKeySequence> keys) {
    auto* a = new QAction(text, owner);
    a->setShortcuts(keys);
    // Keys such as F, C and 1 have no modifier, so they are bound to the focus being in this view
    // or a child of it; elsewhere in the window they can still be typed.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    std::vector<std::string> names;
    for (const QKeySequence& k : keys) {
        const std::string name = utf8(k.toString(QKeySequence::NativeText));
        // A standard key may have no text on a platform, or the same text as a key listed before
        // it; the tooltip then leaves it out.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
            names.push_back(name);
        }
    }
    a->setToolTip(qs(msg::withKeys(utf8(text), names)));
    // The shortcut context refers to the widgets an action has been added to, so the shortcuts
    // depend on this call, not on the owner passed as parent.
    owner->addAction(a);
    return a;
}

}  // namespace

ScanView::ScanView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and the cross-hair would not
    // follow a free pointer.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::CrossCursor);
    // Qt no longer clears the background, so paintEvent has to fill the whole exposed area before
    // anything else.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(32);
    verticalScrollBar()->setSingleStep(32);

    fitAction_ = makeAction(this, QStringLiteral("全体表示"),
                            {QKeySequence(Qt::Key_F), QKeySequence(Qt::CTRL | Qt::Key_0)});
    zoomInAction_ =
        makeAction(this, QStringLiteral("拡大"),
                   {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal), QKeySequence::ZoomIn});
    zoomOutAction_ = makeAction(this, QStringLiteral("縮小"),
                                {QKeySequence(Qt::Key_Minus), QKeySequence::ZoomOut});
    actualSizeAction_ = makeAction(this, QStringLiteral("実寸表示"), {QKeySequence(Qt::Key_1)});
    cornerModeAction_ = makeAction(this, QStringLiteral("四隅を指定"), {QKeySequence(Qt::Key_C)});
    magnifierAction_ = makeAction(this, QStringLiteral("拡大鏡"), {QKeySequence(Qt::Key_M)});
    magnifierAction_->setCheckable(true);
    // Set before toggled is connected, so construction does not run setMagnifierVisible.
    magnifierAction_->setChecked(magnifier_);
    connect(fitAction_, &QAction::triggered, this, &ScanView::fitToWindow);
    connect(zoomInAction_, &QAction::triggered, this, &ScanView::zoomIn);
    connect(zoomOutAction_, &QAction::triggered, this, &ScanView::zoomOut);
    connect(actualSizeAction_, &QAction::triggered, this, &ScanView::actualSize);
    connect(cornerModeAction_, &QAction::triggered, this, &ScanView::startCornerMode);
    connect(magnifierAction_, &QAction::toggled, this, &ScanView::setMagnifierVisible);
}

ScanView::~ScanView() = default;

// Takes a null scan to empty the view. Corners, points and highlight are dropped because they are
// in the old scan's pixels, and a corner entry or drag under way ends with them. No cornersChanged
// is emitted for the loss.
void ScanView::setScan(std::shared_ptr<const ScanImage> scan) {
    scan_ = std::move(scan);
    corners_ = {};
    saved_ = {};
    step_ = -1;
    single_ = false;
    points_.clear();
    highlight_.reset();
    setFrameWarning(QString());
    drag_ = Drag::None;
    if (scan_) {
        crosshair_ = QPointF(scan_->size.width() / 2.0, scan_->size.height() / 2.0);
    }
    setPrompt(QString());
    fitToWindow();
}

double ScanView::fitZoom() const {
    // An empty side would divide by zero below, hence the neutral zoom.
    if (!scan_ || scan_->size.isEmpty()) return 1.0;
    const QSize v = viewport()->size();
    // The tighter side decides: 8000 x 6000 in a 1000 x 600 viewport gives min(0.125, 0.1), so
    // 0.1.
    return std::clamp(std::min(static_cast<double>(v.width()) / scan_->size.width(),
                               static_cast<double>(v.height()) / scan_->size.height()),
                      kMinZoom, kMaxZoom);
}

// Where the scan's top left corner lies in the viewport. Each axis is decided alone: centred if
// the scan fits, else minus the scroll value. Rounding down keeps the scan on whole screen pixels;
// 500 pixels in a viewport of 801 start at 150, not 150.5.
QPointF ScanView::origin() const {
    if (!scan_) return {};
    const QSize v = viewport()->size();
    const double w = scan_->size.width() * zoom_;
    const double h = scan_->size.height() * zoom_;
    const double x = w <= v.width() ? (v.width() - w) / 2.0 : -horizontalScrollBar()->value();
    const double y = h <= v.height() ? (v.height() - h) / 2.0 : -verticalScrollBar()->value();
    return {std::floor(x), std::floor(y)};
}

// Half a pixel is added to take the centre of the screen pixel: at 1:1 with the origin at 0, pixel
// 10 gives 10.5. The result is not clamped, so over the margin it lies outside the scan.
QPointF ScanView::scanAt(QPoint viewportPoint) const {
    return (QPointF(viewportPoint) + QPointF(0.5, 0.5) - origin()) / zoom_;
}

QPointF ScanView::viewportAt(QPointF scanPoint) const {
    return scanPoint * zoom_ + origin();
}

void ScanView::updateScrollBars() {
    const QSize v = viewport()->size();
    // Rounded up, so that a last, partly covered screen pixel can still be scrolled to.
    const int w = scan_ ? static_cast<int>(std::ceil(scan_->size.width() * zoom_)) : 0;
    const int h = scan_ ? static_cast<int>(std::ceil(scan_->size.height() * zoom_)) : 0;
    horizontalScrollBar()->setRange(0, std::max(0, w - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, h - v.height()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
}

// Zooms so that the scan point under anchor, a viewport position, stays there. On an axis where
// the scan fits, the range is 0 and centring wins over the anchor.
void ScanView::setZoom(double zoom, QPointF anchor) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    // Must be taken before zoom_ changes, since origin() depends on it.
    const QPointF at = (anchor - origin()) / zoom_;
    zoom_ = zoom;
    // The new ranges have to be in place before the values, or a bar would clamp its value to the
    // old range when zooming in.
    updateScrollBars();
    // With the anchor at 400 and the origin at -1000, zoom 1 gives scan point 1400. At zoom 2 the
    // offset is 2800 - 400 = 2400, and the point is drawn at 2800 - 2400 = 400 again.
    const QPointF offset = at * zoom_ - anchor;
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(offset.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(offset.y())));
    viewport()->update();
    emit zoomChanged(zoom_);
}

void ScanView::setZoom(double zoom) {
    setZoom(zoom, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

// The scroll bars clamp their values, so a point near the scan's edge comes into sight without
// reaching the middle.
void ScanView::centreOn(QPointF scanPoint) {
    const QPointF offset =
        scanPoint * zoom_ - QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0);
    horizontalScrollBar()->setValue(static_cast<int>(std::lround(offset.x())));
    verticalScrollBar()->setValue(static_cast<int>(std::lround(offset.y())));
    viewport()->update();
}

void ScanView::fitToWindow() {
    zoom_ = fitZoom();
    updateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit zoomChanged(zoom_);
}

namespace {

// Keys zoom about the cross-hair where it is in sight, else about the middle.
QPointF keyAnchor(const ScanView& view, QPointF crosshair, QSize viewport) {
    const QPointF at = view.viewportAt(crosshair);
    if (view.scan() && QRectF(QPointF(0, 0), QSizeF(viewport)).contains(at)) return at;
    return {viewport.width() / 2.0, viewport.height() / 2.0};
}

}  // namespace

void ScanView::zoomIn() {
    setZoom(stepZoom(zoom_, +1), keyAnchor(*this, crosshair_, viewport()->size()));
}

void ScanView::zoomOut() {
    setZoom(stepZoom(zoom_, -1), keyAnchor(*this, crosshair_, viewport()->size()));
}

void ScanView::actualSize() {
    setZoom(1.0, keyAnchor(*this, crosshair_, viewport()->size()));
}

// The zoom is kept: a scan that was fitted is not fitted again to the new size.
void ScanView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Moving the old pixels would not do, as the cross-hair spans the viewport and the magnifier may
// change sides, so everything is redrawn.
void ScanView::scrollContentsBy(int, int) {
    viewport()->update();
}

// The order top left, top right, bottom left, bottom right is the index order of corners_
// throughout. This ends a corner entry under way and emits no cornersChanged, so a caller does not
// hear its own change back.
void ScanView::setCorners(const core::FrameCorners& c) {
    corners_ = {toPoint(c.topLeft), toPoint(c.topRight), toPoint(c.bottomLeft),
                toPoint(c.bottomRight)};
    step_ = -1;
    single_ = false;
    setPrompt(QString());
    viewport()->update();
}

// Gives nothing until all four are set, so it is empty throughout a four-click entry.
std::optional<core::FrameCorners> ScanView::corners() const {
    for (const auto& c : corners_) {
        if (!c) return std::nullopt;
    }
    return core::FrameCorners{toImage(*corners_[0]), toImage(*corners_[1]), toImage(*corners_[2]),
                              toImage(*corners_[3])};
}

void ScanView::clearCorners() {
    corners_ = {};
    step_ = -1;
    single_ = false;
    setPrompt(QString());
    setFrameWarning(QString());
    viewport()->update();
}

void ScanView::setFrameWarning(const QString& text) {
    frameWarning_ = text;
    setToolTip(text);
    viewport()->update();
}

// Emits on a real change only, which lets every state change call it without checking.
void ScanView::setPrompt(const QString& text) {
    if (text == prompt_) return;
    prompt_ = text;
    emit promptChanged(prompt_);
}

void ScanView::startCornerMode() {
    if (!scan_) return;
    // Starting over in the middle of an entry keeps the set from before the first start, so Escape
    // still returns to that and not to a half-clicked one.
    if (step_ < 0) saved_ = corners_;
    corners_ = {};
    step_ = 0;
    single_ = false;
    setPrompt(qs(msg::cornerPrompt(0)));
    viewport()->update();
}

void ScanView::moveCorner(int corner) {
    // Needs a full set, which also refuses the request while four corners are being clicked. Going
    // from one single corner straight to another keeps the earlier saved_.
    if (!scan_ || corner < 0 || corner > 3 || !corners()) return;
    if (step_ < 0) saved_ = corners_;
    corners_ = saved_;
    step_ = corner;
    single_ = true;
    // Scrolls the corner into sight and puts the cross-hair on it, so the arrow keys can adjust it
    // from where it is.
    setCrosshair(*corners_[static_cast<std::size_t>(corner)]);
    setPrompt(qs(msg::cornerMovePrompt(corner)));
}

void ScanView::cancelCornerMode() {
    if (step_ < 0) return;
    corners_ = saved_;
    step_ = -1;
    single_ = false;
    setPrompt(QString());
    viewport()->update();
}

// Needs step_ in 0 to 3, as it is the index written to. The first three clicks of a four-click
// entry only advance it; the fourth, or the one click for a single corner, completes the set.
void ScanView::placeCorner(QPointF at) {
    corners_[static_cast<std::size_t>(step_)] = at;
    if (!single_ && step_ < 3) {
        ++step_;
        setPrompt(qs(msg::cornerPrompt(step_)));
    } else {
        // Four clicks in any order: named by where they lie. A single corner asked for by name
        // stays that corner.
        if (!single_) {
            const core::FrameCorners named =
                core::cornersByPosition({toImage(*corners_[0]), toImage(*corners_[1]),
                                         toImage(*corners_[2]), toImage(*corners_[3])});
            corners_ = {toPoint(named.topLeft), toPoint(named.topRight), toPoint(named.bottomLeft),
                        toPoint(named.bottomRight)};
        }
        // The entry is over before the signal goes out, so a slot that calls back into the view
        // finds it idle and may start another.
        step_ = -1;
        single_ = false;
        setPrompt(qs(msg::kCornersSet));
        emit cornersChanged(*corners());
    }
    viewport()->update();
}

void ScanView::pickAt(QPointF at) {
    if (!scan_) return;
    if (step_ >= 0) {
        placeCorner(at);
    } else {
        emit picked(at);
    }
}

void ScanView::setPoints(std::vector<QPointF> scanPoints) {
    points_ = std::move(scanPoints);
    viewport()->update();
}

void ScanView::setHighlight(std::optional<QPointF> scanPoint) {
    highlight_ = scanPoint;
    viewport()->update();
}

void ScanView::setMagnifierVisible(bool visible) {
    magnifier_ = visible;
    // Keeps the button in step when called from code. The toggled signal calls this method once
    // more with the same value, and there it stops, since setChecked emits nothing without a
    // change.
    magnifierAction_->setChecked(visible);
    viewport()->update();
}

void ScanView::setCrosshair(QPointF scanPoint) {
    crosshair_ = scanPoint;
    // Keep it in sight when the keys move it past the edge.
    const QPointF at = viewportAt(scanPoint);
    // Past the edge, the view jumps to centre the point; within 16 pixels of the edge it shifts
    // just enough. In a viewport 800 wide, x = -50 scrolls by -450 and lands at 400, while x = 5
    // scrolls by -11 and lands at 16.
    const QSize v = viewport()->size();
    const int margin = 16;
    if (at.x() < 0 || at.x() >= v.width()) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        static_cast<int>(std::lround(at.x() - v.width() / 2.0)));
    } else if (at.x() < margin || at.x() >= v.width() - margin) {
        const double by = at.x() < margin ? at.x() - margin : at.x() - (v.width() - margin);
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        static_cast<int>(std::floor(by)));
    }
    if (at.y() < 0 || at.y() >= v.height()) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                      static_cast<int>(std::lround(at.y() - v.height() / 2.0)));
    } else if (at.y() < margin || at.y() >= v.height() - margin) {
        const double by = at.y() < margin ? at.y() - margin : at.y() - (v.height() - margin);
        verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                      static_cast<int>(std::floor(by)));
    }
    viewport()->update();
}

void ScanView::moveCrosshairBy(QPointF screenPixels) {
    if (!scan_) return;
    // A step is in screen pixels, so it gets finer as the zoom grows: 0.25 scan pixels at 4x, 8 at
    // 1/8.
    setCrosshair(crosshair_ + screenPixels / zoom_);
}

// Measured on the screen, so a handle is as easy to hit at any zoom. Returns -1 if none is in
// reach; of two at the same distance the higher index wins.
int ScanView::cornerNear(QPoint viewportPoint) const {
    int best = -1;
    double bestDistance = kHandleReach;
    for (int i = 0; i < 4; ++i) {
        const auto& c = corners_[static_cast<std::size_t>(i)];
        if (!c) continue;
        const QPointF d = viewportAt(*c) - (QPointF(viewportPoint) + QPointF(0.5, 0.5));
        const double distance = std::hypot(d.x(), d.y());
        if (distance <= bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

void ScanView::wheelEvent(QWheelEvent* event) {
    if (!scan_) return;
    // A usual notch is 120, giving a factor of 2^0.25, about 1.19, about the pointer's position. A
    // purely sideways turn has a y of 0 and does nothing.
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    // Four notches of the wheel double the zoom; a touchpad's small steps add up the same way.
    setZoom(zoom_ * std::pow(2.0, delta / 480.0), event->position());
    event->accept();
}

void ScanView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::MiddleButton) {
        drag_ = Drag::Pan;
        panFrom_ = at;
    } else if (event->button() == Qt::LeftButton && scan_) {
        pressAt_ = at;
        panFrom_ = at;
        // During corner entry handles are not grabbed, so a click close to an existing corner
        // places the new one. Elsewhere a left press stays pending until it proves to be a click
        // or a drag.
        dragged_ = step_ < 0 ? cornerNear(at) : -1;
        drag_ = dragged_ >= 0 ? Drag::Corner : Drag::Pending;
    }
    event->accept();
}

void ScanView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Assigned directly and not through setCrosshair, which would scroll the view whenever the
    // pointer came near an edge.
    if (scan_) crosshair_ = scanAt(at);
    if (drag_ == Drag::Pending &&
        (at - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        drag_ = Drag::Pan;
    }
    if (drag_ == Drag::Pan) {
        // panFrom_ still holds the press position when a pending press turns into a pan, so the
        // first shift makes up the whole distance moved before that.
        const QPoint by = at - panFrom_;
        panFrom_ = at;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - by.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - by.y());
    } else if (drag_ == Drag::Corner) {
        corners_[static_cast<std::size_t>(dragged_)] = crosshair_;
    }
    viewport()->update();
}

void ScanView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The drag ends before any signal is emitted, so a slot that changes the view meets no drag in
    // progress.
    const Drag was = std::exchange(drag_, Drag::None);
    if (was == Drag::Pending && event->button() == Qt::LeftButton) {
        pickAt(scanAt(at));
    } else if (was == Drag::Corner) {
        corners_[static_cast<std::size_t>(dragged_)] = scanAt(at);
        dragged_ = -1;
        // Sent once, on release; the moves in between only repaint.
        if (const auto c = corners()) emit cornersChanged(*c);
        viewport()->update();
    }
    event->accept();
}

void ScanView::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const double step = event->modifiers() & Qt::ShiftModifier ? 10.0 : 1.0;
    const QSize v = viewport()->size();
    const auto pan = [this](int dx, int dy) {
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + dx);
        verticalScrollBar()->setValue(verticalScrollBar()->value() + dy);
    };
    switch (event->key()) {
        case Qt::Key_Left:
            ctrl ? pan(-v.width() / 8, 0) : moveCrosshairBy({-step, 0});
            break;
        case Qt::Key_Right:
            ctrl ? pan(v.width() / 8, 0) : moveCrosshairBy({step, 0});
            break;
        case Qt::Key_Up:
            ctrl ? pan(0, -v.height() / 8) : moveCrosshairBy({0, -step});
            break;
        case Qt::Key_Down:
            ctrl ? pan(0, v.height() / 8) : moveCrosshairBy({0, step});
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            pickAt(crosshair_);
            break;
        case Qt::Key_Escape:
            // Left unaccepted outside corner entry, so a parent such as a dialog can use Escape.
            if (!inCornerMode()) {
                event->ignore();
                return;
            }
            cancelCornerMode();
            break;
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
        case Qt::Key_4:
            if (!ctrl) {
                QAbstractScrollArea::keyPressEvent(event);
                return;
            }
            // The Qt codes of the digits are consecutive: Ctrl+3 gives index 2, the bottom left
            // corner. The plain 1 belongs to the actual size shortcut.
            moveCorner(event->key() - Qt::Key_1);
            break;
        default:
            QAbstractScrollArea::keyPressEvent(event);
            return;
    }
    event->accept();
}

void ScanView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!scan_) return;
    drawScan(p, event->rect());
    drawOverlays(p);
    if (magnifier_) drawMagnifier(p);
}

void ScanView::drawScan(QPainter& p, const QRect& area) const {
    const QPointF o = origin();
    const QSize full = scan_->size;
    const ScanLevel& level = scan_->levelFor(zoom_);
    // One level pixel covers unit scan pixels a side, and unit * zoom_ screen pixels. At zoom 0.3
    // the level with shift 1, where there is one, is drawn at 0.6; shift 2 would be stretched to
    // 1.2.
    const int unit = 1 << level.shift;
    const QImage& image = level.image;
    // The visible part in the level's pixels, whole pixels around it.
    const auto first = [&](double viewport, double originAt) {
        return static_cast<int>(std::floor((viewport - originAt) / zoom_ / unit));
    };
    const int x0 = std::max(0, first(area.left(), o.x()));
    const int y0 = std::max(0, first(area.top(), o.y()));
    // x1 and y1 are exclusive. QRect's right() is the last pixel inside, hence the inner + 1; the
    // outer one takes in a level pixel that is only partly visible.
    const int x1 = std::min(image.width(), first(area.right() + 1, o.x()) + 1);
    const int y1 = std::min(image.height(), first(area.bottom() + 1, o.y()) + 1);
    if (x0 >= x1 || y0 >= y1) return;
    const double size = unit * zoom_;
    QRectF target(o.x() + x0 * size, o.y() + y0 * size, (x1 - x0) * size, (y1 - y0) * size);
    // The last level pixel of an odd side stands for less than a whole block.
    target.setRight(std::min(target.right(), o.x() + full.width() * zoom_));
    target.setBottom(std::min(target.bottom(), o.y() + full.height() * zoom_));
    // Cut from the trimmed target so that the scale stays exact. A scan 1001 wide whose level is
    // 501 wide, at zoom 0.5, has its target end at 500.5 and its source too; a source of 501 would
    // be squeezed.
    const QRectF source(x0, y0, target.width() / size, target.height() / size);
    // Transparent parts show as white paper instead of the dark surround.
    if (image.hasAlphaChannel()) p.fillRect(target, Qt::white);
    // Pixels stay sharp squares when enlarged, to be hit one by one; reduced ones are blended.
    p.setRenderHint(QPainter::SmoothPixmapTransform, size < 1.0);
    p.drawImage(target, image, source);
    // The same painter goes on to the overlays and the magnifier, whose enlarged pixels must stay
    // sharp.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

void ScanView::drawOverlays(QPainter& p) const {
    p.setRenderHint(QPainter::Antialiasing, true);
    drawFrame(p);
    drawPoints(p);
    // Off for the cross-hair, whose lines are one pixel wide and would gain nothing from
    // smoothing.
    p.setRenderHint(QPainter::Antialiasing, false);
    drawCrosshair(p);
}

// The frame, as far as its corners are known.
void ScanView::drawFrame(QPainter& p) const {
    const bool warned = !frameWarning_.isEmpty();
    const QColor frameColour = warned ? QColor(255, 96, 0) : QColor(255, 0, 255);
    p.setPen(QPen(frameColour, 1.5, warned ? Qt::DashLine : Qt::SolidLine));
    // While the four are being clicked they are in the order clicked, not yet named: no sides,
    // and each marked with its number.
    const bool clicking = step_ >= 0 && !single_;
    // Walks the outline from top left to top right, bottom right and bottom left; plain index
    // order would draw the two diagonals. The last step, 2 to 0, is the left side.
    const int ring[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4 && !clicking; ++i) {
        const auto& a = corners_[static_cast<std::size_t>(ring[i])];
        const auto& b = corners_[static_cast<std::size_t>(ring[(i + 1) % 4])];
        if (a && b) p.drawLine(viewportAt(*a), viewportAt(*b));
    }
    // Back to a solid line, as dashes would break up the small handles of a frame with a warning.
    p.setPen(QPen(frameColour, 1.5));
    for (int i = 0; i < 4; ++i) {
        const auto& c = corners_[static_cast<std::size_t>(i)];
        if (!c) continue;
        const QPointF at = viewportAt(*c);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(at - QPointF(4, 4), QSizeF(8, 8)));
        p.drawText(at + QPointF(7, -7),
                   clicking ? QString::number(i + 1) : qs(msg::kCornerNames[i]));
    }
}

// The data file's points and the one just computed.
void ScanView::drawPoints(QPainter& p) const {
    p.setPen(QPen(paletteColour(session::kColourRead), 1.5));
    // Radii are in screen pixels, so the marks keep their size at every zoom.
    for (const QPointF& pt : points_) p.drawEllipse(viewportAt(pt), 4.0, 4.0);
    if (highlight_) {
        const QPointF at = viewportAt(*highlight_);
        p.setPen(QPen(paletteColour(session::kColourRegistered), 2.0));
        p.drawEllipse(at, 8.0, 8.0);
        p.drawLine(at - QPointF(12, 0), at - QPointF(4, 0));
        p.drawLine(at + QPointF(4, 0), at + QPointF(12, 0));
        p.drawLine(at - QPointF(0, 12), at - QPointF(0, 4));
        p.drawLine(at + QPointF(0, 4), at + QPointF(0, 12));
    }
}

// The cross-hair across the whole viewport, black dashes on white to show on any map.
void ScanView::drawCrosshair(QPainter& p) const {
    const QPointF c = viewportAt(crosshair_);
    // The middle of a screen pixel, so a line of width 1 covers exactly one column: 10.7 becomes
    // 10.5.
    const double x = std::floor(c.x()) + 0.5;
    const double y = std::floor(c.y()) + 0.5;
    const QSize v = viewport()->size();
    QPen white(Qt::white, 1);
    QPen dashes(Qt::black, 1, Qt::DashLine);
    // The order matters: the white line lies underneath and shows through the gaps of the black
    // dashes.
    for (const QPen& pen : {white, dashes}) {
        p.setPen(pen);
        p.drawLine(QPointF(x, 0), QPointF(x, v.height()));
        p.drawLine(QPointF(0, y), QPointF(v.width(), y));
    }
}

void ScanView::drawMagnifier(QPainter& p) const {
    // Taken from the full scan and not from the reduced level on screen, so single pixels can be
    // told apart even when zoomed far out.
    const QImage& image = scan_->levels.front().image;
    const double zoom = std::max(kMagnifierZoom, 2.0 * zoom_);
    const QPointF c = viewportAt(crosshair_);
    const QSize v = viewport()->size();
    // Below right of the cross-hair, turned to the other side where it would not fit.
    QPointF corner(c.x() + kMagnifierGap, c.y() + kMagnifierGap);
    // In a viewport 800 wide with the cross-hair at 700, the box would end at 724 + 161 = 885, so
    // it starts at 700 - 24 - 161 = 515 instead.
    if (corner.x() + kMagnifierSide > v.width())
        corner.setX(c.x() - kMagnifierGap - kMagnifierSide);
    if (corner.y() + kMagnifierSide > v.height()) {
        corner.setY(c.y() - kMagnifierGap - kMagnifierSide);
    }
    const QRectF box(std::floor(corner.x()), std::floor(corner.y()), kMagnifierSide,
                     kMagnifierSide);
    const QPointF middle = box.center();

    p.save();
    p.setClipRect(box);
    p.fillRect(box, palette().color(QPalette::Dark));
    // Half the box in scan pixels, plus one for pixels cut by its border; the clip removes the
    // excess. At 8x this is 11.0625, so a cross-hair at 100.5 draws columns 89 to 111.
    const double half = kMagnifierSide / 2.0 / zoom + 1.0;
    const int x0 = std::max(0, static_cast<int>(std::floor(crosshair_.x() - half)));
    const int y0 = std::max(0, static_cast<int>(std::floor(crosshair_.y() - half)));
    const int x1 = std::min(image.width(), static_cast<int>(std::ceil(crosshair_.x() + half)));
    const int y1 = std::min(image.height(), static_cast<int>(std::ceil(crosshair_.y() + half)));
    // With the cross-hair well outside the scan no pixels remain, and the box shows just the dark
    // fill and the red marks.
    if (x0 < x1 && y0 < y1) {
        // Placed so that the exact cross-hair position, fractions included, falls on the middle of
        // the box.
        const QRectF target(middle.x() + (x0 - crosshair_.x()) * zoom,
                            middle.y() + (y0 - crosshair_.y()) * zoom, (x1 - x0) * zoom,
                            (y1 - y0) * zoom);
        if (image.hasAlphaChannel()) p.fillRect(target, Qt::white);
        p.drawImage(target, image, QRectF(x0, y0, x1 - x0, y1 - y0));
    }
    // The point the cross-hair stands on, as a small open cross so the pixel stays visible.
    p.setPen(QPen(Qt::red, 1));
    // Half an enlarged pixel and one more, so the arms start outside it: 5 screen pixels from the
    // middle at 8x.
    const double gap = zoom / 2.0 + 1.0;
    p.drawLine(QPointF(middle.x() - gap - 8, middle.y()), QPointF(middle.x() - gap, middle.y()));
    p.drawLine(QPointF(middle.x() + gap, middle.y()), QPointF(middle.x() + gap + 8, middle.y()));
    p.drawLine(QPointF(middle.x(), middle.y() - gap - 8), QPointF(middle.x(), middle.y() - gap));
    p.drawLine(QPointF(middle.x(), middle.y() + gap), QPointF(middle.x(), middle.y() + gap + 8));
    p.restore();
    p.setPen(QPen(Qt::black, 1));
    // Drawn after restore, which lifts the clip. A rectangle outlined with a pen of width 1
    // reaches one pixel beyond its size, so it is shrunk by one to stay on the box's own edge.
    p.drawRect(box.adjusted(0, 0, -1, -1));
}

}  // namespace ridgemap::ui
