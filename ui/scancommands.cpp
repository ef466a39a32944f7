/*
 * Ties the main window's fields and the session to a single scan window, made on first need. Edits
 * to the sheet's fields refresh the hints, and some of them the marks too. A scan opened by the
 * user or named by the settings reports back through the loaded signal, where the session is told
 * its path and the frame and marks are put on it. A click goes to the session, and its outcome is
 * applied before the fields are read again for the note.
 */
#include "ui/scancommands.hpp"

#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <optional>
#include <vector>

#include "session/scan.hpp"
#include "ui/fieldbehaviour.hpp"
#include "ui/prompts.hpp"
#include "ui/scanview.hpp"
#include "ui/scanwindow.hpp"
#include "ui/text.hpp"
#include "ui/windowcontrols.hpp"

namespace ridgemap::ui {
namespace {

using session::Field;

constexpr Field kSideFields[] = {Field::LeftSide, Field::RightSide, Field::TopSide,
                                 Field::BottomSide};

}  // namespace

ScanCommands::ScanCommands(WindowContext& context, FieldBehaviour& fields)
    : CommandGroup(context), fields_(fields) {
    // These two fields redraw the marks as well as the hints; the side fields below refresh the
    // hints alone.
    for (const Field f : {Field::South, Field::West}) {
        connect(controls().field(f), &QLineEdit::textChanged, this, [this] {
            showSheetHints();
            showScanMarks();
        });
    }
    for (const Field f : kSideFields) {
        connect(controls().field(f), &QLineEdit::textChanged, this, &ScanCommands::showSheetHints);
    }
    for (QRadioButton* option : {controls().option1(), controls().option2()}) {
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (!on) return;  // the other button's toggle follows
            showSheetHints();
            showScanMarks();
        });
    }
}

ScanWindow* ScanCommands::makeScanWindow() {
    // Later calls stop here, so the signals below are connected once and no handler runs twice.
    if (scanWindow_) return scanWindow_;
    // A window of its own that goes with this one: it does not keep the program running.
    scanWindow_ = new ScanWindow(&window());
    scanWindow_->setAttribute(Qt::WA_QuitOnClose, false);
    connect(scanWindow_, &ScanWindow::loaded, this, &ScanCommands::scanLoaded);
    connect(scanWindow_, &ScanWindow::loadFailed, this,
            [this](const session::Message& m) { showMessage(prompts(), m); });
    connect(scanWindow_, &ScanWindow::picked, this, &ScanCommands::locateOnScan);
    connect(scanWindow_, &ScanWindow::frameChanged, this, [this](const core::FrameCorners& c) {
        // Stored before the redraw, because showScanMarks asks the session for the pixel
        // positions.
        session().setScanFrame(c);
        showScanMarks();
    });
    connect(scanWindow_, &ScanWindow::frameCleared, this, [this] {
        session().setScanFrame(std::nullopt);
        showScanMarks();
    });
    // showSheetHints skips a window that is not made yet, so a new one gets the current proportion
    // here.
    scanWindow_->setExpectedProportion(session::expectedProportion(fieldTexts()));
    return scanWindow_;
}

// Needs scanWindow_ to be set: callers make the window or check for it first.
void ScanCommands::raiseScanWindow() {
    scanWindow_->show();
    scanWindow_->raise();
    scanWindow_->activateWindow();
}

void ScanCommands::openScan() {
    const auto path = session().chooseFile(session::Dialog::Scan, false, asker());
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

void ScanCommands::scanLoaded(const QString& path) {
    // The session is told first, since its scan is read next for the frame to restore.
    session().scanShown(nativePath(path));
    if (const auto& scan = session().scan(); scan && scan->frame)
        scanWindow_->setFrame(*scan->frame);
    showScanMarks();
}

void ScanCommands::showSettingsScan() {
    const auto& scan = session().scan();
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
    // The scan already on show is kept without reading the file again; only its frame and marks
    // are renewed.
    if (w->shownPath() == path && !w->loading()) {
        // scan holds a value here, as without one path would be empty and the function would have
        // returned.
        scan->frame ? w->setFrame(*scan->frame) : w->clearFrame();
        showScanMarks();
    } else {
        // The frame and marks are left to scanLoaded, which runs when the load ends.
        w->clear();
        w->open(path);
    }
    raiseScanWindow();
}

void ScanCommands::locateOnScan(QPointF at) {
    const session::ScanClick click = session().locateOnScan(fieldTexts(), {at.x(), at.y()});
    apply(click.outcome);
    // The session's own note goes before the located position, which is then not shown.
    if (!click.note.empty()) {
        scanWindow_->showNote(qs(click.note));
        return;
    }
    // Read afresh after apply(), not reused from the call above, so the note shows the fields as
    // the outcome left them.
    const session::FieldTexts f = fieldTexts();
    if (!click.outcome.message && !f[Field::Latitude].empty()) {
        scanWindow_->showNote(qs(session::msg::scanLocated(
            f[Field::Latitude], f[Field::Longitude], f[Field::FromLeft], f[Field::FromBottom])));
    }
}

void ScanCommands::showSheetHints() {
    fields_.markCheckedFields();
    if (scanWindow_) scanWindow_->setExpectedProportion(session::expectedProportion(fieldTexts()));
}

void ScanCommands::showScanMarks() {
    if (!scanWindow_ || scanWindow_->shownPath().isEmpty()) return;
    const session::FieldTexts f = fieldTexts();
    std::vector<QPointF> points;
    for (const core::ImagePoint& p : session().scanMarkers(f)) points.emplace_back(p.x, p.y);
    ScanView* view = scanWindow_->view();
    // An empty list is passed on too, so points of an earlier state do not stay drawn.
    view->setPoints(std::move(points));
    const auto computed = session().scanPixel(f, f[Field::Latitude], f[Field::Longitude]);
    view->setHighlight(computed ? std::make_optional(QPointF(computed->x, computed->y))
                                : std::nullopt);
}

}  // namespace ridgemap::ui
