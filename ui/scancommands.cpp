// The main window's side of the scan window: opening a scan, a click on it measured and
// computed, the sheet's points drawn on it, and the frame the sheet should have shown at the
// side fields.
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <optional>
#include <vector>

#include "session/scan.hpp"
#include "ui/mainwindow.hpp"
#include "ui/scanview.hpp"
#include "ui/scanwindow.hpp"
#include "ui/text.hpp"

namespace ridgemap::ui {
namespace {

using session::Field;

constexpr Field kSideFields[] = {Field::LeftSide, Field::RightSide, Field::TopSide,
                                 Field::BottomSide};

}  // namespace

void MainWindow::wireScan() {
    for (const Field f : {Field::South, Field::West}) {
        connect(field(f), &QLineEdit::textChanged, this, [this] {
            showSheetHints();
            showScanMarks();
        });
    }
    for (const Field f : kSideFields) {
        connect(field(f), &QLineEdit::textChanged, this, &MainWindow::showSheetHints);
    }
    for (QRadioButton* option : {option1_, option2_}) {
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (!on) return;  // the other button's toggle follows
            showSheetHints();
            showScanMarks();
        });
    }
}

ScanWindow* MainWindow::makeScanWindow() {
    if (scanWindow_) return scanWindow_;
    // A window of its own that goes with this one: it does not keep the program running.
    scanWindow_ = new ScanWindow(this);
    scanWindow_->setAttribute(Qt::WA_QuitOnClose, false);
    connect(scanWindow_, &ScanWindow::loaded, this, &MainWindow::scanLoaded);
    connect(scanWindow_, &ScanWindow::loadFailed, this,
            [this](const session::Message& m) { showMessage(*prompts_, m); });
    connect(scanWindow_, &ScanWindow::picked, this, &MainWindow::locateOnScan);
    connect(scanWindow_, &ScanWindow::frameChanged, this, [this](const core::FrameCorners& c) {
        session_.setScanFrame(c);
        showScanMarks();
    });
    connect(scanWindow_, &ScanWindow::frameCleared, this, [this] {
        session_.setScanFrame(std::nullopt);
        showScanMarks();
    });
    scanWindow_->setExpectedProportion(session::expectedProportion(fieldTexts()));
    return scanWindow_;
}

void MainWindow::raiseScanWindow() {
    scanWindow_->show();
    scanWindow_->raise();
    scanWindow_->activateWindow();
}

void MainWindow::openScan() {
    const auto path = session_.chooseFile(session::Dialog::Scan, false, asker_);
    if (!path) {
        // Cancelled, the menu still brings up the scan there is.
        if (scanWindow_ && (!scanWindow_->shownPath().isEmpty() || scanWindow_->loading())) {
            raiseScanWindow();
        }
        return;
    }
    makeScanWindow()->open(fromNativePath(*path));
    raiseScanWindow();
}

void MainWindow::scanLoaded(const QString& path) {
    session_.scanShown(nativePath(path));
    if (const auto& scan = session_.scan(); scan && scan->frame)
        scanWindow_->setFrame(*scan->frame);
    showScanMarks();
}

void MainWindow::showSettingsScan() {
    const auto& scan = session_.scan();
    const QString path = scan ? fromNativePath(scan->path) : QString();
    // Another sheet's scan must not stay to be measured on; a scan that is not there (asked
    // for again and not found) is not shown, but stays the sheet's for the next save.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (scanWindow_) {
            scanWindow_->clear();
            scanWindow_->hide();
        }
        return;
    }
    ScanWindow* w = makeScanWindow();
    if (w->shownPath() == path && !w->loading()) {
        scan->frame ? w->setFrame(*scan->frame) : w->clearFrame();
        showScanMarks();
    } else {
        w->clear();
        w->open(path);
    }
    raiseScanWindow();
}

void MainWindow::locateOnScan(QPointF at) {
    const session::ScanClick click = session_.locateOnScan(fieldTexts(), {at.x(), at.y()});
    apply(click.outcome);
    if (!click.note.empty()) {
        scanWindow_->showNote(qs(click.note));
        return;
    }
    const session::FieldTexts f = fieldTexts();
    if (!click.outcome.message && !f[Field::Latitude].empty()) {
        scanWindow_->showNote(qs(session::msg::scanLocated(
            f[Field::Latitude], f[Field::Longitude], f[Field::FromLeft], f[Field::FromBottom])));
    }
}

void MainWindow::showSheetHints() {
    markCheckedFields();
    if (scanWindow_) scanWindow_->setExpectedProportion(session::expectedProportion(fieldTexts()));
}

void MainWindow::showScanMarks() {
    if (!scanWindow_ || scanWindow_->shownPath().isEmpty()) return;
    const session::FieldTexts f = fieldTexts();
    std::vector<QPointF> points;
    for (const core::ImagePoint& p : session_.scanMarkers(f)) points.emplace_back(p.x, p.y);
    ScanView* view = scanWindow_->view();
    view->setPoints(std::move(points));
    const auto computed = session_.scanPixel(f, f[Field::Latitude], f[Field::Longitude]);
    view->setHighlight(computed ? std::make_optional(QPointF(computed->x, computed->y))
                                : std::nullopt);
}

}  // namespace ridgemap::ui
