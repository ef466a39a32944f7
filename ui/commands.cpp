// The window's commands: each reads the fields, lets the session do the work and applies what
// comes back. Only the canvas image is the window's own.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtGlobal>
#include <string>

#include "session/pointlist.hpp"
#include "ui/canvas.hpp"
#include "ui/mainwindow.hpp"
#include "ui/listwindow.hpp"
#include "ui/text.hpp"

namespace ridgemap::ui {
namespace {

}  // namespace

QString MainWindow::currentDataFile() const {
    return fromNativePath(session_.currentDataFile());
}

QLabel* MainWindow::label(session::Label l) const {
    static const char* const kNames[] = {"Label15", "Label16", "Label17", "Label18", "Label23"};
    return findChild<QLabel*>(QString::fromLatin1(kNames[static_cast<int>(l)]));
}

session::FieldTexts MainWindow::fieldTexts() const {
    session::FieldTexts t;
    for (std::size_t i = 0; i < session::kFieldCount; ++i)
        t.text[i] = utf8(fields_[i]->text());
    t.option = option1_->isChecked()   ? session::ScaleOption::Option1
               : option2_->isChecked() ? session::ScaleOption::Option2
                                       : session::ScaleOption::None;
    return t;
}

void MainWindow::apply(const session::Outcome& out) {
    if (out.selectScale) {
        (*out.selectScale == core::Scale::Scale25000 ? option1_ : option2_)->setChecked(true);
    }
    for (const auto& [f, text] : out.writes) field(f)->setText(qs(text));  // runs the filters
    for (const auto& [l, text] : out.labels) label(l)->setText(qs(text));
    if (out.grid) canvas_->drawGrid(*out.grid);
    if (out.markers.size() == 1) {
        canvas_->drawMarker(out.markers.front().x, out.markers.front().y, out.markerColour);
    } else if (!out.markers.empty()) {
        canvas_->drawMarkers(out.markers, out.markerColour);
    }
    const auto count = session_.count();
    count_->setText(count ? QString::number(*count) : QString());
    if (out.error) qInfo("ridgemap: %s", out.error->description().c_str());
    if (out.message) {
        // The fixed text says what failed; below it, what went wrong and where.
        session::Message shown = *out.message;
        if (out.error && shown.detail.empty()) {
            shown.detail = session::msg::errorDetail(out.errorFile, *out.error);
        }
        showMessage(*prompts_, shown);
    }
    if (out.focus) field(*out.focus)->setFocus();
    showScanMarks();
}

void MainWindow::compute() {
    apply(session_.compute(fieldTexts()));
}

void MainWindow::clearData() {
    apply(session_.clearData());
}

void MainWindow::registerPoint() {
    apply(session_.registerPoint(fieldTexts(), asker_));
    emit pointsAppended();
}

session::Outcome MainWindow::drawMap() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    session::Outcome out = session_.showMap(fieldTexts());
    QApplication::restoreOverrideCursor();
    return out;
}

void MainWindow::showMap() {
    apply(drawMap());
    emit mapShown();
}

void MainWindow::identify(session::MouseButton button, double xTwips, double yTwips) {
    apply(session_.identify(button, xTwips, yTwips));
}

void MainWindow::changeDataFile(const std::function<session::Outcome()>& command) {
    ListWindow* list = listWindow();
    if (list && !list->mayDiscard()) return;
    const session::Outcome changed = command();
    apply(changed);
    // The markers, the right-click and the count belong to the file named, as the list and the
    // scan do: on the sheet shown, the new file is drawn as show map draws it, with its message
    // when the file cannot be read. The focus stays where the command put it.
    if (changed.dataFileChosen && session_.showsSheet(fieldTexts())) {
        session::Outcome redrawn = drawMap();
        redrawn.focus.reset();
        apply(redrawn);
    }
    if (list) list->showDataFile(session_.currentDataFile(), session::sheetOf(fieldTexts()));
}

void MainWindow::newDataFile() {
    changeDataFile([this] { return session_.newDataFile(asker_); });
}

void MainWindow::openDataFile() {
    changeDataFile([this] { return session_.openDataFile(asker_); });
}

void MainWindow::openSettings() {
    const session::Outcome out = session_.openSettings(asker_);
    apply(out);
    // A file that was read describes the sheet whole: its scan too, or that it has none.
    if (out.selectScale) showSettingsScan();
}

void MainWindow::saveSettings() {
    apply(session_.saveSettings(fieldTexts(), asker_));
}

void MainWindow::saveImage() {
    const auto path = session_.chooseFile(session::Dialog::Image, true, asker_);
    if (!path) {
        showMessage(*prompts_, session::msg::kCannotSaveImage);
        return;
    }
    if (!session::Session::mayReplace(*path, session::msg::kOverwriteImage, asker_)) return;
    if (!canvas_->saveBitmap(fromNativePath(*path)))
        showMessage(*prompts_, session::msg::kCannotSaveImage);
}

void MainWindow::clearImage() {
    canvas_->clear();
}

}  // namespace ridgemap::ui
