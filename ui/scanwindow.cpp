/*
 * Ties one scan view to its loader and boils what they report down to a single status line. A load
 * started by open() ends in the handlers set up in wire(), which hand the image to the view.
 * Corners, whether clicked or passed to setFrame(), go through checkFrame(), which leaves its
 * verdict in the view and emits either frameChanged or frameCleared. The status line keeps only
 * the last text written, so the order of calls decides what the user reads.
 */
#include "ui/scanwindow.hpp"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include "ui/onscreen.hpp"
#include "ui/scanview.hpp"
#include "ui/text.hpp"

namespace ridgemap::ui {

namespace msg = session::msg;

ScanWindow::ScanWindow(QWidget* parent)
    : QMainWindow(parent),
      view_(new ScanView(this)),
      loader_(new ScanLoader(this)),
      status_(new QLabel(this)),
      progress_(new QProgressBar(this)),
      cancelButton_(new QToolButton(this)),
      cancelAction_(new QAction(QStringLiteral("中止"), this)) {
    setWindowTitle(qs(msg::kTitleScan));
    setObjectName(QStringLiteral("ScanWindow"));
    view_->setObjectName(QStringLiteral("ScanView"));
    setCentralWidget(view_);
    buildToolBar();
    buildStatusBar();
    wire();
    resize(900, 700);
}

// The view's zoom and corner actions.
void ScanWindow::buildToolBar() {
    QToolBar* tools = addToolBar(QStringLiteral("表示"));
    tools->setObjectName(QStringLiteral("ScanTools"));
    tools->setMovable(false);
    tools->addAction(view_->fitAction());
    tools->addAction(view_->zoomInAction());
    tools->addAction(view_->zoomOutAction());
    tools->addAction(view_->actualSizeAction());
    tools->addSeparator();
    tools->addAction(view_->cornerModeAction());
    tools->addAction(view_->magnifierAction());
}

// What the view asks for, and the loading's progress with the way to stop it.
void ScanWindow::buildStatusBar() {
    status_->setObjectName(QStringLiteral("ScanStatus"));
    progress_->setObjectName(QStringLiteral("ScanProgress"));
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(160);
    cancelAction_->setObjectName(QStringLiteral("ScanCancel"));
    cancelAction_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancelAction_->setShortcutContext(Qt::WindowShortcut);
    cancelAction_->setToolTip(
        qs(msg::withKeys(utf8(cancelAction_->text()),
                         {utf8(cancelAction_->shortcut().toString(QKeySequence::NativeText))})));
    // A shortcut works only through a widget that holds its action; the window holds it here, so
    // the key does not depend on the button alone.
    addAction(cancelAction_);
    cancelButton_->setDefaultAction(cancelAction_);
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(progress_);
    statusBar()->addPermanentWidget(cancelButton_);
    loadingShown(false);
}

// The loader's progress and outcome, and the view's prompts, picks and corners.
void ScanWindow::wire() {
    connect(cancelAction_, &QAction::triggered, this, &ScanWindow::cancelLoading);
    connect(loader_, &ScanLoader::progress, progress_, &QProgressBar::setValue);
    // The view gets the scan before idleStatus() is asked, since that text is chosen from the
    // view's state. The signal goes last, so a receiver that calls setFrame() or showNote() has
    // its text stay instead of the idle one.
    connect(loader_, &ScanLoader::loaded, this, [this](std::shared_ptr<const ScanImage> scan) {
        loadingShown(false);
        view_->setScan(std::move(scan));
        setWindowTitle(
            qs(msg::windowTitle(msg::kTitleScan, utf8(QFileInfo(loadingPath_).fileName()))));
        setStatus(idleStatus());
        view_->setFocus();
        emit loaded(loadingPath_);
    });
    // The view is not touched here, so an earlier scan stays on screen. A cancelled load is told
    // in the status line alone.
    connect(loader_, &ScanLoader::failed, this, [this](const ScanFailure& failure) {
        loadingShown(false);
        setStatus(qs(failure.message.text));
        if (failure.kind != ScanError::Cancelled) emit loadFailed(failure.message);
    });
    // Between prompts, what there is to do next.
    connect(view_, &ScanView::promptChanged, this,
            [this](const QString& prompt) { setStatus(prompt.isEmpty() ? idleStatus() : prompt); });
    connect(view_, &ScanView::picked, this, &ScanWindow::picked);
    connect(view_, &ScanView::cornersChanged, this, &ScanWindow::checkFrame);
}

ScanWindow::~ScanWindow() = default;

void ScanWindow::open(const QString& path) {
    // The loaded handler takes the title and the path it emits from here, so this is set before
    // the loader starts.
    loadingPath_ = path;
    progress_->setValue(0);
    loadingShown(true);
    setStatus(qs(msg::kScanLoading));
    loader_->start(path);
}

void ScanWindow::cancelLoading() {
    // The progress bar and the button stay until the loader answers with loaded or failed, whose
    // handlers hide them.
    loader_->cancel();
}

bool ScanWindow::loading() const {
    return loader_->busy();
}

void ScanWindow::loadingShown(bool shown) {
    progress_->setVisible(shown);
    cancelButton_->setVisible(shown);
    // A disabled action gives up its shortcut, so outside a load Escape reaches the focused widget
    // as a plain key.
    cancelAction_->setEnabled(shown);
}

void ScanWindow::clear() {
    loader_->cancel();
    view_->setScan(nullptr);
    setWindowTitle(qs(msg::kTitleScan));
    setStatus(QString());
}

void ScanWindow::setVisible(bool visible) {
    // Only a change from hidden to visible places the window; a repeated call leaves it where the
    // user moved it.
    if (visible && !isVisible()) placeOnScreen(*this);
    QMainWindow::setVisible(visible);
}

QString ScanWindow::idleStatus() const {
    if (!view_->scan()) return {};
    if (!view_->corners()) return qs(msg::kScanStart);
    if (!view_->frameWarning().isEmpty()) return view_->frameWarning();
    return qs(msg::kCornersSet);
}

QString ScanWindow::shownPath() const {
    // Taken from the scan itself, because loadingPath_ already names the next file while a load
    // runs.
    return view_->scan() ? view_->scan()->path : QString();
}

void ScanWindow::setFrame(const core::FrameCorners& corners) {
    // New corners end the old warning, so the check has to come second or its warning would be
    // lost.
    view_->setCorners(corners);
    checkFrame(corners);
}

void ScanWindow::clearFrame() {
    view_->clearCorners();
    setStatus(idleStatus());
    emit frameCleared();
}

void ScanWindow::setExpectedProportion(std::optional<double> proportion) {
    expected_ = proportion;
    const auto corners = view_->corners();
    // The new proportion is kept in any case, for later checks. The frame shown is left alone
    // while corners are being asked for, and a shape problem outranks one of proportion.
    if (!corners || view_->inCornerMode() || core::frameShape(*corners) != core::FrameShape::Sane) {
        return;
    }
    const QString warning = proportionWarning(*corners);
    // An unchanged verdict leaves the status line alone, so a note shown there survives.
    if (warning == view_->frameWarning()) return;
    view_->setFrameWarning(warning);
    setStatus(warning.isEmpty() ? qs(msg::kCornersSet) : warning);
}

QString ScanWindow::statusText() const {
    return status_->text();
}

void ScanWindow::showNote(const QString& text) {
    setStatus(text);
}

void ScanWindow::setStatus(const QString& text) {
    status_->setText(text);
}

QString ScanWindow::proportionWarning(const core::FrameCorners& corners) const {
    const double clicked = core::frameProportion(corners);
    if (!expected_ || core::proportionAgrees(clicked, *expected_)) return {};
    return qs(msg::frameProportionOff(clicked, *expected_));
}

void ScanWindow::checkFrame(const core::FrameCorners& corners) {
    QString problem;
    switch (core::frameShape(corners)) {
        case core::FrameShape::Degenerate:
            problem = qs(msg::kFrameDegenerate);
            break;
        case core::FrameShape::NotConvex:
            problem = qs(msg::kFrameNotConvex);
            break;
        case core::FrameShape::Mirrored:
            problem = qs(msg::kFrameMirrored);
            break;
        case core::FrameShape::Sane:
            break;
    }
    // The bad corners stay in the view, marked by the warning, while frameCleared tells listeners
    // not to measure on them. That corners() has a value therefore does not mean that the frame
    // maps.
    if (!problem.isEmpty()) {
        view_->setFrameWarning(problem);
        setStatus(problem);
        emit frameCleared();
        return;
    }
    // A frame of another proportion may be a corner clicked amiss, a stretched print or another
    // sheet: the user is told, and the clicks still measure.
    const QString warning = proportionWarning(corners);
    view_->setFrameWarning(warning);
    setStatus(warning.isEmpty() ? qs(msg::kCornersSet) : warning);
    emit frameChanged(corners);
}

}  // namespace ridgemap::ui
