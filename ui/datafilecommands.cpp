#include "ui/datafilecommands.hpp"

#include "session/pointlist.hpp"
#include "ui/canvas.hpp"
#include "ui/listwindow.hpp"
#include "ui/pointcommands.hpp"
#include "ui/prompts.hpp"
#include "ui/scancommands.hpp"
#include "ui/windowcontrols.hpp"

namespace ridgemap::ui {

DataFileCommands::DataFileCommands(WindowContext& context, PointCommands& points,
                                   ScanCommands& scan)
    : CommandGroup(context), points_(points), scan_(scan) {}

DataFileCommands::~DataFileCommands() {
    delete list_.data();
}

void DataFileCommands::changeDataFile(const std::function<session::Outcome()>& command) {
    ListWindow* list = listWindow();
    if (list && !list->mayDiscard()) return;
    const session::Outcome changed = command();
    apply(changed);
    // The markers, the right-click and the count belong to the file named, as the list and the
    // scan do: on the sheet shown, the new file is drawn as show map draws it, with its message
    // when the file cannot be read. The focus stays where the command put it.
    if (changed.dataFileChosen && session().showsSheet(fieldTexts())) {
        session::Outcome redrawn = points_.drawMap();
        redrawn.focus.reset();
        apply(redrawn);
    }
    if (list) list->showDataFile(session().currentDataFile(), session::sheetOf(fieldTexts()));
}

void DataFileCommands::newDataFile() {
    changeDataFile([this] { return session().newDataFile(asker()); });
}

void DataFileCommands::openDataFile() {
    changeDataFile([this] { return session().openDataFile(asker()); });
}

ListWindow* DataFileCommands::listWindow() const {
    return list_ && list_->isOpen() ? list_.data() : nullptr;
}

void DataFileCommands::showList() {
    const std::string& path = session().currentDataFile();
    if (path.empty()) {
        showMessage(prompts(), session::msg::kNoDataFile);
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

void DataFileCommands::makeList() {
    if (list_) return;
    auto* list = new ListWindow(prompts(), &window());
    list_ = list;
    SheetCanvas* canvas = controls().canvas();
    connect(list, &ListWindow::marksChanged, canvas, &SheetCanvas::setSelectionMarks);
    connect(list, &ListWindow::fileChanged, &scan_, &ScanCommands::showScanMarks);
    // After identify has run: the point it found is the one whose row is selected.
    connect(canvas, &SheetCanvas::mouseDown, list,
            [this, list](session::MouseButton button, Qt::KeyboardModifiers, double x, double y) {
                if (button != session::MouseButton::Right || !list->isOpen()) return;
                if (const auto k = session().table().nearest(x, y)) {
                    list->selectPoint(*k, session().table().entry(*k));
                }
            });
}

void DataFileCommands::takeInAppended() {
    if (list_) list_->takeInAppended();
}

void DataFileCommands::followSheet() {
    if (list_) list_->setSheet(session::sheetOf(fieldTexts()));
}

bool DataFileCommands::letListGo() {
    if (ListWindow* list = listWindow()) {
        if (!list->mayDiscard()) return false;
        list->closeAsked();
    }
    return true;
}

}  // namespace ridgemap::ui
