// The main window's side of the list window: opening it from the menu, and telling it of the
// sheet, of points registered or imported and of right-clicks on the canvas.
#include <QCloseEvent>

#include "session/pointlist.hpp"
#include "ui/canvas.hpp"
#include "ui/mainwindow.hpp"
#include "ui/listwindow.hpp"

namespace ridgemap::ui {

ListWindow* MainWindow::listWindow() const {
    return list_ && list_->isOpen() ? list_.data() : nullptr;
}

void MainWindow::showList() {
    const std::string& path = session_.currentDataFile();
    if (path.empty()) {
        showMessage(*prompts_, session::msg::kNoDataFile);
        return;
    }
    const auto sheet = session::sheetOf(fieldTexts());
    if (list_ && list_->isOpen()) {
        // The file as it is now, unless the list holds changes of its own; the list of another
        // file lets its changes go only when the user says so.
        if (list_->path() != path) {
            if (!list_->mayDiscard()) return;
            if (!list_->open(path, sheet)) {
                list_->closeAsked();
                return;
            }
        } else {
            // The text typed in a cell is a change of the list's, kept in its cell if refused.
            if (!list_->commitEditor() || list_->isModified()) {
                list_->setSheet(sheet);
            } else {
                list_->open(path, sheet);
            }
        }
    } else {
        makeList();
        if (!list_->open(path, sheet)) return;
    }
    list_->show();
    list_->raise();
    list_->activateWindow();
}

void MainWindow::makeList() {
    if (list_) return;
    auto* list = new ListWindow(*prompts_, this);
    list_ = list;
    connect(list, &ListWindow::marksChanged, canvas_, &SheetCanvas::setSelectionMarks);
    connect(list, &ListWindow::fileChanged, this, &MainWindow::showScanMarks);
    connect(this, &MainWindow::pointsAppended, list, &ListWindow::takeInAppended);
    connect(this, &MainWindow::mapShown, list,
            [this, list] { list->setSheet(session::sheetOf(fieldTexts())); });
    // After identify has run: the point it found is the one whose row is selected.
    connect(canvas_, &SheetCanvas::mouseDown, list,
            [this, list](session::MouseButton button, Qt::KeyboardModifiers, double x, double y) {
                if (button != session::MouseButton::Right || !list->isOpen()) return;
                if (const auto k = session_.table().nearest(x, y)) {
                    list->selectPoint(*k, session_.table().entry(*k));
                }
            });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (list_ && list_->isOpen()) {
        if (!list_->mayDiscard()) {
            event->ignore();
            return;
        }
        list_->closeAsked();
    }
    QMainWindow::closeEvent(event);
}

}  // namespace ridgemap::ui
