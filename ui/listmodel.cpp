/*
 * Presents a PointList as a Qt table and puts a sorting and filtering proxy over it. Changes go
 * into the list with the model as observer, and the list's callbacks become Qt's row and data
 * signals, on which the proxy filters and sorts again. Filter texts and one column's sort keys are
 * cached by source row. Each callback must therefore bring these caches in line before it emits
 * its signal, because the proxy may read them while the signal is being handled.
 */
#include "ui/listmodel.hpp"

#include <QBrush>
#include <QColor>
#include <utility>

#include "ui/text.hpp"

namespace ridgemap::ui {
namespace {

using session::ListColumn;

ListColumn columnOf(const QModelIndex& index) {
    return static_cast<ListColumn>(index.column());
}

std::size_t rowOf(const QModelIndex& index) {
    return static_cast<std::size_t>(index.row());
}

const QColor kUnreadable(255, 220, 220);
const QColor kRepeated(255, 244, 200);

}  // namespace

QString foldForFilter(const QString& text) {
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListModel::setList(session::PointList list) {
    beginResetModel();
    list_ = std::move(list);
    // One empty slot per row, filled on demand; the slots must match the list's rows in number and
    // order.
    filterTexts_.assign(list_.rowCount(), std::nullopt);
    keyColumn_.reset();
    sortKeys_.clear();
    endResetModel();
}

void ListModel::apply(const session::ListEdit& edit) {
    list_.apply(edit, this);
}

void ListModel::revert(const session::ListEdit& edit) {
    list_.revert(edit, this);
}

void ListModel::setSheet(std::optional<data::SheetExtent> sheet) {
    list_.setSheet(sheet, this);
}

session::DiskState ListModel::takeInAppended() {
    return list_.takeInAppended(this);
}

QString ListModel::columnTitle(ListColumn column) {
    // Indexed by the column's number, so the titles must stand in the order of ListColumn.
    static const char* const kTitles[session::kListColumnCount] = {
        "行", "山名", "緯度", "経度", "標高", "インデックス", "属性", "コメント", "図内", "注意",
    };
    return QString::fromUtf8(kTitles[static_cast<int>(column)]);
}

const QString& ListModel::filterText(int row) const {
    auto& text = filterTexts_[static_cast<std::size_t>(row)];
    if (!text) {
        const data::Record& f = list_.fields(static_cast<std::size_t>(row));
        // The line breaks keep a match inside one field: with name AB and index 12, the filter
        // text B1 finds nothing.
        text = foldForFilter(qs(f.name + '\n' + f.index + '\n' + f.attribute + '\n' + f.comment));
    }
    return *text;
}

const session::SortKey& ListModel::sortKey(int row, ListColumn column) const {
    // Only one column's keys are held. Another column, or a row count that no longer fits, as
    // after setList, drops them all and starts again with empty slots.
    if (keyColumn_ != column || sortKeys_.size() != list_.rowCount()) {
        keyColumn_ = column;
        sortKeys_.assign(list_.rowCount(), std::nullopt);
    }
    auto& key = sortKeys_[static_cast<std::size_t>(row)];
    if (!key) key = list_.sortKey(static_cast<std::size_t>(row), column);
    return *key;
}

bool ListModel::lessThan(int left, int right, ListColumn column) const {
    if (column == ListColumn::Line) return left < right;
    // Both references stay valid: the first call settles the column and the size, so the second
    // can fill a slot but not reallocate the vector.
    const session::SortKey& a = sortKey(left, column);
    const session::SortKey& b = sortKey(right, column);
    if (a < b) return true;
    if (b < a) return false;
    return left < right;
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.rowCount());
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : session::kListColumnCount;
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const session::ListRow& row = list_.row(rowOf(index));
    const ListColumn column = columnOf(index);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return qs(list_.text(rowOf(index), column));
        case Qt::ToolTipRole:
            if (!row.note.empty()) return qs(row.note);
            return {};
        case Qt::BackgroundRole:
            // An unreadable row shows its own colour even when it is also marked as repeated.
            if (!row.readable) return QBrush(kUnreadable);
            if (row.repeated) return QBrush(kRepeated);
            return {};
        case Qt::TextAlignmentRole:
            if (column == ListColumn::Line) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            if (column == ListColumn::OnSheet) return QVariant(Qt::AlignCenter);
            return {};
        default:
            return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= session::kListColumnCount) return {};
    return columnTitle(static_cast<ListColumn>(section));
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Editable only while an editor is set, and only in columns that stand for a record field.
    if (editor_ && session::recordFieldOf(columnOf(index))) f |= Qt::ItemIsEditable;
    return f;
}

bool ListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !editor_ || !(flags(index) & Qt::ItemIsEditable)) return false;
    // No dataChanged here: the editor decides, and a change it makes through apply comes back as
    // rowChanged.
    return editor_(rowOf(index), columnOf(index), value.toString());
}

void ListModel::rowsAboutToBeRemoved(std::size_t first, std::size_t last) {
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
    // Kept for rowsRemoved, which is given no range. Both ends are inclusive: first 3 and last 5
    // make a count of 3.
    pendingFirst_ = first;
    pendingCount_ = last - first + 1;
}

void ListModel::rowsRemoved() {
    const auto begin = filterTexts_.begin() + static_cast<std::ptrdiff_t>(pendingFirst_);
    filterTexts_.erase(begin, begin + static_cast<std::ptrdiff_t>(pendingCount_));
    // Empty means no sort has asked for keys yet, so there is nothing to shift.
    if (!sortKeys_.empty()) {
        const auto keys = sortKeys_.begin() + static_cast<std::ptrdiff_t>(pendingFirst_);
        sortKeys_.erase(keys, keys + static_cast<std::ptrdiff_t>(pendingCount_));
    }
    // Last, because the proxy hears of it here; with the old slots still in place, later rows
    // would answer with their neighbours' texts.
    endRemoveRows();
}

void ListModel::rowsAboutToBeInserted(std::size_t first, std::size_t last) {
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(last));
    pendingFirst_ = first;
    pendingCount_ = last - first + 1;
}

void ListModel::rowsInserted() {
    // The new rows need their slots before endInsertRows, when the proxy may already ask for their
    // filter texts.
    filterTexts_.insert(filterTexts_.begin() + static_cast<std::ptrdiff_t>(pendingFirst_),
                        pendingCount_, std::nullopt);
    if (!sortKeys_.empty()) {
        sortKeys_.insert(sortKeys_.begin() + static_cast<std::ptrdiff_t>(pendingFirst_),
                         pendingCount_, std::nullopt);
    }
    endInsertRows();
}

void ListModel::rowChanged(std::size_t row) {
    filterTexts_[row].reset();
    // The bounds check covers a list that has not been sorted, whose key vector is empty.
    if (row < sortKeys_.size()) sortKeys_[row].reset();
    const int r = static_cast<int>(row);
    emit dataChanged(index(r, 0), index(r, session::kListColumnCount - 1));
}

void ListModel::columnChanged(ListColumn column) {
    // Filter texts are left alone here, so a change to a name, index, attribute or comment has to
    // come through rowChanged instead.
    if (keyColumn_ == column) sortKeys_.assign(list_.rowCount(), std::nullopt);
    // Without rows the last index below would be row -1.
    if (list_.rowCount() == 0) return;
    const int c = static_cast<int>(column);
    // The note's colour goes with the note: the whole row may look different.
    const int from = column == ListColumn::Note ? 0 : c;
    emit dataChanged(index(0, from), index(static_cast<int>(list_.rowCount()) - 1, c));
}

ListFilter::ListFilter(ListModel* model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
    setSourceModel(model);
    setDynamicSortFilter(true);
}

// A new filter is a new layout of the whole table: filtering row by row would tell the views of
// every run of rows that went or came, one at a time, and a hidden vertical header goes over
// all its sections for each of them.
void ListFilter::setText(const QString& text) {
    const QString folded = foldForFilter(text);
    // Compared after folding, so going from ABC to abc does not filter again.
    if (folded == text_) return;
    text_ = folded;
    // Filtering by text is about to read the fields of many rows, so they are decoded together
    // first; an empty text reads none.
    if (!text_.isEmpty()) model_->list().decodeAll();
    invalidate();
}

void ListFilter::sort(int column, Qt::SortOrder order) {
    // Column -1 puts the rows back in source order, which needs no fields.
    if (column >= 0) model_->list().decodeAll();
    QSortFilterProxyModel::sort(column, order);
}

void ListFilter::setOnSheetOnly(bool only) {
    if (only == onSheetOnly_) return;
    onSheetOnly_ = only;
    invalidate();
}

std::size_t ListFilter::sourceRow(const QModelIndex& proxyIndex) const {
    return static_cast<std::size_t>(mapToSource(proxyIndex).row());
}

bool ListFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (onSheetOnly_) {
        // A row whose place is not known has no value here and is held back like one off the
        // sheet. Testing this first also spares such rows the making of a filter text.
        const auto& onSheet = model_->list().row(static_cast<std::size_t>(sourceRow)).onSheet;
        if (!onSheet || !*onSheet) return false;
    }
    return text_.isEmpty() || model_->filterText(sourceRow).contains(text_);
}

bool ListFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // Qt passes source indexes here, so their rows can index the model's key cache directly.
    return model_->lessThan(left.row(), right.row(), columnOf(left));
}

}  // namespace ridgemap::ui
