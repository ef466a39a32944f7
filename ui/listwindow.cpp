#include "ui/listwindow.hpp"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "ui/listmodel.hpp"
#include "ui/onscreen.hpp"
#include "ui/text.hpp"

namespace ridgemap::ui {
namespace {

namespace msg = session::msg;
using session::ListColumn;

// One edit or deletion: the list applies and reverts it, the stack keeps the order.
class ListCommand final : public QUndoCommand {
  public:
    ListCommand(ListModel& model, session::ListEdit edit) : model_(model), edit_(std::move(edit)) {
        setText(qs(edit_.name));
    }
    void redo() override { model_.apply(edit_); }
    void undo() override { model_.revert(edit_); }

  private:
    ListModel& model_;
    session::ListEdit edit_;
};

// Focus from the keyboard selects the current cell's row, so that Delete and F2 act on it from
// the first key: the view of its own only makes a cell current, and only the first time.
class ListTable final : public QTableView {
  public:
    using QTableView::QTableView;

  protected:
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        // A click selects what it clicks; selected rows stay as the user chose them.
        if (event->reason() == Qt::MouseFocusReason || !model() || model()->rowCount() == 0 ||
            selectionModel()->hasSelection()) {
            return;
        }
        QModelIndex at = currentIndex();
        if (!at.isValid()) at = model()->index(0, static_cast<int>(ListColumn::Name));
        selectionModel()->setCurrentIndex(
            at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

// The widest text each column has to show whole: the most a field's room holds, in the widest
// characters it is written in.
const char* const kWidest[session::kListColumnCount] = {
    "88888",
    "剣ヶ峰剣ヶ峰剣ヶ峰",
    "88.88888",
    "888.88888",
    "88888.88",
    "8888888888888888",
    "88",
    "一等三角点・山頂標識あり",
    "○",
    "同位置：8888, 8888行",  // a longer note runs on into the room the window leaves it
};

}  // namespace

ListWindow::ListWindow(Prompts& prompts, QWidget* parent)
    : QMainWindow(parent),
      prompts_(prompts),
      model_(new ListModel(this)),
      filter_(new ListFilter(model_, this)),
      table_(new ListTable(this)),
      filterBox_(new QLineEdit(this)),
      onSheetOnly_(new QCheckBox(QStringLiteral("図内のみ(&Z)"), this)),
      status_(new QLabel(this)),
      undo_(new QUndoStack(this)) {
    setObjectName(QStringLiteral("ListWindow"));
    setWindowFlag(Qt::Window);
    buildLayout();
    setUpTable();
    wireModel();
    buildActions();
    fitColumns();
    updateStatus();
}

// The filter bar over the table, and the status line below it.
void ListWindow::buildLayout() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* bar = new QHBoxLayout;
    // Alt+F is the file menu's.
    auto* label = new QLabel(QStringLiteral("絞り込み(&S):"), central);
    label->setBuddy(filterBox_);
    filterBox_->setObjectName(QStringLiteral("ListFilter"));
    filterBox_->setPlaceholderText(qs(msg::filterFields()));
    filterBox_->setClearButtonEnabled(true);
    filterBox_->installEventFilter(this);
    onSheetOnly_->setObjectName(QStringLiteral("ListOnSheetOnly"));
    bar->addWidget(label);
    bar->addWidget(filterBox_, 1);
    bar->addWidget(onSheetOnly_);
    layout->addLayout(bar);
    layout->addWidget(table_, 1);
    setCentralWidget(central);
    status_->setObjectName(QStringLiteral("ListStatus"));
    statusBar()->addWidget(status_, 1);
}

void ListWindow::setUpTable() {
    table_->setObjectName(QStringLiteral("ListTable"));
    table_->setModel(filter_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked);  // F2 is the edit action's
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSortIndicatorShown(true);
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);  // the file's order
    table_->setSortingEnabled(true);
}

// The filter follows its box, the marks the selection, the status line the rows and the
// undo stack; the model's edits go through commitEdit.
void ListWindow::wireModel() {
    model_->setEditor([this](std::size_t row, ListColumn column, const QString& text) {
        return commitEdit(row, column, text);
    });
    connect(filterBox_, &QLineEdit::textChanged, filter_, &ListFilter::setText);
    connect(onSheetOnly_, &QCheckBox::toggled, filter_, &ListFilter::setOnSheetOnly);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListWindow::updateMarks);
    // The selected rows' places move with edits, undos and the sheet.
    connect(model_, &QAbstractItemModel::dataChanged, this, &ListWindow::updateMarks);
    connect(model_, &QAbstractItemModel::modelReset, this, &ListWindow::updateMarks);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ListWindow::updateStatus);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &ListWindow::updateStatus);
    connect(model_, &QAbstractItemModel::modelReset, this, &ListWindow::updateStatus);
    // The rows the filter lets through, for the count shown while it keeps some back.
    connect(filter_, &QAbstractItemModel::rowsInserted, this, &ListWindow::updateStatus);
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, &ListWindow::updateStatus);
    connect(filter_, &QAbstractItemModel::layoutChanged, this, &ListWindow::updateStatus);
    connect(undo_, &QUndoStack::cleanChanged, this, &ListWindow::updateStatus);
}

ListWindow::~ListWindow() {
    // The children go once this is no longer a ListWindow: the undo stack, cleared on its way
    // out, and a cell editor, losing its focus, must not call back into it. What the cell held
    // goes unasked: no question can be put any more.
    model_->setEditor(nullptr);
    closeEditor(false);
    disconnect(undo_, nullptr, this, nullptr);
    disconnect(model_, nullptr, this, nullptr);
    disconnect(filter_, nullptr, this, nullptr);
    disconnect(table_->selectionModel(), nullptr, this, nullptr);
    disconnect(table_->horizontalHeader(), nullptr, this, nullptr);
}

void ListWindow::buildActions() {
    auto add = [this](QMenu* menu, const char* name, const QString& text, QList<QKeySequence> keys,
                      auto slot) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(keys);
        connect(a, &QAction::triggered, this, slot);
        menu->addAction(a);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    file->setObjectName(QStringLiteral("ListMenuFile"));
    add(file, "ListSave", QStringLiteral("保存(&S)"), {QKeySequence(Qt::CTRL | Qt::Key_S)},
        [this] { save(); });
    add(file, "ListReload", QStringLiteral("読み込み直し(&R)"), {}, &ListWindow::reload);
    file->addSeparator();
    // Esc closes it too (keyPressEvent), as long as nothing in the window takes the key first.
    add(file, "ListClose", QStringLiteral("閉じる(&C)"), {QKeySequence(Qt::CTRL | Qt::Key_W)},
        &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("ListMenuEdit"));
    QAction* undo = undo_->createUndoAction(this, QStringLiteral("元に戻す(&U)"));
    undo->setObjectName(QStringLiteral("ListUndo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = undo_->createRedoAction(this, QStringLiteral("やり直し(&R)"));
    redo->setObjectName(QStringLiteral("ListRedo"));
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addAction(undo);
    edit->addAction(redo);
    edit->addSeparator();
    add(edit, "ListEdit", QStringLiteral("セルの編集(&E)"), {QKeySequence(Qt::Key_F2)},
        &ListWindow::editCurrent);
    add(edit, "ListDelete", QStringLiteral("削除(&D)"), {QKeySequence(Qt::Key_Delete)},
        &ListWindow::deleteSelected);
    edit->addSeparator();
    add(edit, "ListFind", QStringLiteral("絞り込み(&S)"), {QKeySequence(Qt::CTRL | Qt::Key_F)},
        &ListWindow::findText);
    buildSortMenu();
}

// The header sorts for the mouse alone; the menu does it for the keyboard, and names the
// columns with their keys where a user looks for them: Ctrl and the column's place, 0 for the
// tenth, or the menu's access keys.
void ListWindow::buildSortMenu() {
    static const char* const kNames[session::kListColumnCount] = {
        "ListSortLine",      "ListSortName",  "ListSortLatitude",  "ListSortLongitude",
        "ListSortElevation", "ListSortIndex", "ListSortAttribute", "ListSortComment",
        "ListSortOnSheet",   "ListSortNote",
    };
    QMenu* sort = menuBar()->addMenu(QStringLiteral("並べ替え(&O)"));
    sort->setObjectName(QStringLiteral("ListMenuSort"));
    sortActions_ = new QActionGroup(this);
    sortActions_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int c = 0; c < session::kListColumnCount; ++c) {
        const auto column = static_cast<ListColumn>(c);
        const int digit = (c + 1) % 10;
        auto* a = new QAction(
            QStringLiteral("%1(&%2)").arg(ListModel::columnTitle(column)).arg(digit), sortActions_);
        a->setObjectName(QString::fromLatin1(kNames[c]));
        a->setCheckable(true);
        a->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + digit)));
        connect(a, &QAction::triggered, this, [this, column] { sortBy(column); });
        sort->addAction(a);
    }
    connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int section, Qt::SortOrder) { showSort(section); });
}

void ListWindow::sortBy(ListColumn column) {
    const int c = static_cast<int>(column);
    const QHeaderView* header = table_->horizontalHeader();
    // Again on the same column the other way, as a second click on its header does.
    const bool down =
        header->sortIndicatorSection() == c && header->sortIndicatorOrder() == Qt::AscendingOrder;
    table_->sortByColumn(c, down ? Qt::DescendingOrder : Qt::AscendingOrder);
    showSort(c);  // the action's own trigger unchecked it when it was checked
}

void ListWindow::showSort(int section) {
    const QList<QAction*> actions = sortActions_->actions();
    for (int c = 0; c < actions.size(); ++c) actions[c]->setChecked(c == section);
}

// Every column wide enough for the widest text its field can hold, in the font it is shown in,
// and the window wide enough for them all (as far as the screen allows).
void ListWindow::fitColumns() {
    QHeaderView* header = table_->horizontalHeader();
    const QFontMetrics cell = table_->fontMetrics();
    // The item's own margins, as the view draws them, and the header's sort arrow.
    const int margins =
        2 * (table_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table_) + 1) + 4;
    int total = 0;
    for (int c = 0; c < session::kListColumnCount; ++c) {
        // The title as the header itself sizes it: in the bold it draws a sorted title in, with
        // room for the sort arrow as the style gives it.
        const int width = std::max(cell.horizontalAdvance(QString::fromUtf8(kWidest[c])) + margins,
                                   header->sectionSizeHint(c));
        table_->setColumnWidth(c, width);
        total += width;
    }
    table_->verticalHeader()->setDefaultSectionSize(cell.height() + 8);
    const int width = total + table_->verticalScrollBar()->sizeHint().width() + 4 * 2 +
                      2 * table_->frameWidth() + 24;
    int height = 26 * (cell.height() + 8);
    int maxWidth = width;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        maxWidth = std::min(width, screen->availableGeometry().width() - 40);
        height = std::min(height, screen->availableGeometry().height() - 80);
    }
    resize(maxWidth, height);
}

bool ListWindow::open(const std::string& path, std::optional<data::SheetExtent> sheet) {
    auto list = session::PointList::read(path, sheet);
    if (!list) {
        showMessage(prompts_, msg::cannotReadList(path, list.error()));
        return false;
    }
    undo_->clear();
    refused_.clear();  // typed for rows that are no more
    model_->setList(std::move(list).value());
    updateStatus();
    emit fileChanged();
    return true;
}

const std::string& ListWindow::path() const {
    return model_->list().path();
}

bool ListWindow::isModified() const {
    return !undo_->isClean();
}

// The view keeps its editors to itself; its delegate's signals are how one is let go. The view
// closes the editor of a cell it leaves, so the one open is the current cell's.
void ListWindow::closeEditor(bool commit) {
    const QModelIndex at = table_->currentIndex();
    QWidget* editor = table_->indexWidget(at);
    if (!editor) return;
    QAbstractItemDelegate* delegate = table_->itemDelegateForIndex(at);
    if (commit) emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool ListWindow::commitEditor() {
    closeEditor(true);
    return !showRefusal();
}

bool ListWindow::mayDiscard() {
    if (!commitEditor()) return false;
    if (!isModified()) return true;
    switch (showMessage(prompts_, msg::saveChanges(path()))) {
        case session::Answer::Yes:
            return save();
        case session::Answer::No:
            return true;
        default:
            return false;
    }
}

bool ListWindow::save() {
    if (!commitEditor()) return false;
    data::Status saved = model_->list().save();
    if (!saved && saved.error().kind == data::ErrorKind::Changed) {
        // Never over what someone else wrote unasked: read it again, losing the list's changes,
        // write over it, losing the other ones, or keep both as they are.
        switch (showMessage(prompts_, msg::changedOnDisk(path()))) {
            case session::Answer::Yes:
                open(path(), model_->list().sheet());
                return false;
            case session::Answer::No:
                saved = model_->list().saveOver();
                break;
            default:
                return false;
        }
    }
    if (saved) {
        undo_->setClean();
        emit fileChanged();
        return true;
    }
    qInfo("ridgemap: %s", saved.error().description().c_str());
    if (saved.error().kind == data::ErrorKind::Busy) {
        showMessage(prompts_, msg::kDataFileBusy);
        return false;
    }
    showMessage(prompts_, msg::cannotSaveList(path(), saved.error()));
    return false;
}

void ListWindow::reload() {
    if (isOpen() && mayDiscard()) open(path(), model_->list().sheet());
}

void ListWindow::closeAsked() {
    asked_ = true;
    close();
}

void ListWindow::closeEvent(QCloseEvent* event) {
    if (asked_) {
        closeEditor(false);  // whoever asked took the cell in first
    } else if (!mayDiscard()) {
        event->ignore();
        return;
    }
    asked_ = false;
    // The window stays for the next time, empty: opened again, it reads the file as it is then.
    undo_->clear();
    refused_.clear();
    model_->setList(session::PointList());
    filterBox_->clear();
    onSheetOnly_->setChecked(false);
    emit marksChanged({});
    event->accept();
}

void ListWindow::setVisible(bool visible) {
    if (visible && !isVisible()) placeOnScreen(*this);
    QMainWindow::setVisible(visible);
}

void ListWindow::keyPressEvent(QKeyEvent* event) {
    // Whatever in the window has a use for Esc has taken it by now: the cell editor, a menu.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Esc in the filter box clears it, and in an empty one hands the keys back to the table, so
// that an Esc meant for the box never closes the window.
bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filterBox_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (filterBox_->text().isEmpty()) {
                table_->setFocus(Qt::ShortcutFocusReason);
            } else {
                filterBox_->clear();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool ListWindow::isOpen() const {
    return !path().empty();
}

void ListWindow::setSheet(std::optional<data::SheetExtent> sheet) {
    model_->setSheet(sheet);
}

void ListWindow::takeInAppended() {
    if (!isOpen()) return;
    if (model_->takeInAppended() != session::DiskState::Changed) return;
    // Typed text is a change to keep, not to read over, refused or not.
    if (commitEditor() && !isModified()) open(path(), model_->list().sheet());
}

void ListWindow::showDataFile(const std::string& file, std::optional<data::SheetExtent> sheet) {
    if (!isOpen()) return;
    if (file == path() && !isModified()) {
        takeInAppended();
        return;
    }
    if (!open(file, sheet)) closeAsked();
}

void ListWindow::selectPoint(long line, const data::Entry& entry) {
    const auto row = model_->list().rowOfPoint(line, entry);
    if (!row) return;
    QModelIndex at = filter_->mapFromSource(model_->index(static_cast<int>(*row), 0));
    if (!at.isValid()) {  // filtered out: the point asked for wins over the filter text
        filterBox_->clear();
        at = filter_->mapFromSource(model_->index(static_cast<int>(*row), 0));
    }
    if (!at.isValid()) return;
    table_->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(at);
}

bool ListWindow::commitEdit(std::size_t row, ListColumn column, const QString& text) {
    session::EditProposal proposal = model_->list().proposeEdit(row, column, utf8(text));
    if (proposal.refusal) {
        // Shown once the editor has closed: a box over an open editor would take its focus,
        // and the editor would commit a second time.
        refused_.push_back({row, column, text, std::move(*proposal.refusal)});
        QMetaObject::invokeMethod(
            this, [this] { showRefusal(); }, Qt::QueuedConnection);
        return false;
    }
    if (!proposal.edit) return false;
    undo_->push(new ListCommand(*model_, std::move(*proposal.edit)));
    return true;
}

// The refusal says why; then the cell opens again with what was typed, for the user to mend or
// to let go with Esc: a refused text is not thrown away. Not while another cell is being typed
// in: the user has gone on, and moving the cell would take that one in, refused or not.
bool ListWindow::showRefusal() {
    if (refused_.empty()) return false;
    const std::vector<Refusal> shown = std::exchange(refused_, {});
    for (const Refusal& r : shown) showMessage(prompts_, r.message);
    const Refusal& r = shown.back();
    if (!isOpen() || !isVisible() || table_->indexWidget(table_->currentIndex()) ||
        r.row >= model_->list().rowCount()) {
        return true;
    }
    const QModelIndex at =
        filter_->mapFromSource(model_->index(static_cast<int>(r.row), static_cast<int>(r.column)));
    if (!at.isValid()) return true;
    table_->setCurrentIndex(at);
    table_->edit(at);
    if (auto* editor = qobject_cast<QLineEdit*>(table_->indexWidget(at))) {
        editor->setText(r.text);  // the cursor at its end, where a mend starts
    }
    return true;
}

void ListWindow::editCurrent() {
    QModelIndex at = table_->currentIndex();
    if (!at.isValid()) return;
    if (!(at.flags() & Qt::ItemIsEditable))
        at = at.siblingAtColumn(static_cast<int>(ListColumn::Name));
    table_->setCurrentIndex(at);
    table_->edit(at);
}

void ListWindow::deleteSelected() {
    std::vector<std::size_t> rows;
    for (const QModelIndex& at : table_->selectionModel()->selectedRows()) {
        rows.push_back(filter_->sourceRow(at));
    }
    if (rows.empty()) return;
    if (showMessage(prompts_, msg::confirmDelete(rows.size())) != session::Answer::Yes) return;
    undo_->push(new ListCommand(*model_, model_->list().proposeRemoval(std::move(rows))));
}

void ListWindow::findText() {
    filterBox_->setFocus(Qt::ShortcutFocusReason);
    filterBox_->selectAll();
}

void ListWindow::updateMarks() {
    std::vector<session::Point> places;
    for (const QModelIndex& at : table_->selectionModel()->selectedRows()) {
        if (const auto place = model_->list().placeOnSheet(filter_->sourceRow(at))) {
            places.push_back({place->x, place->y});
        }
    }
    emit marksChanged(places);
}

void ListWindow::updateStatus() {
    const std::string name = utf8(QFileInfo(fromNativePath(path())).fileName());
    std::optional<std::size_t> shown;
    if (filter_->filtering()) shown = static_cast<std::size_t>(filter_->rowCount());
    status_->setText(qs(msg::listStatus(name, model_->list().rowCount(), isModified(), shown)));
    // Qt puts its unsaved mark where the title holds [*].
    setWindowTitle(qs(msg::windowTitle(msg::kTitleList, name)) + QStringLiteral("[*]"));
    setWindowModified(isModified());
}

}  // namespace ridgemap::ui
