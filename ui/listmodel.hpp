#pragma once
// The list window's model: the session's PointList as a table of rows, and the proxy that
// sorts it and keeps the rows a filter text and the on-sheet box let through. Every change of
// the rows goes through the model, which tells its views as the list makes it.
#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "session/pointlist.hpp"

namespace ridgemap::ui {

class ListModel final : public QAbstractTableModel, private session::ListObserver {
    Q_OBJECT
  public:
    explicit ListModel(QObject* parent = nullptr);

    // A cell edit the view commits: true when it was taken. Without one nothing is editable.
    using Editor = std::function<bool(std::size_t row, session::ListColumn column, const QString&)>;
    void setEditor(Editor editor) { editor_ = std::move(editor); }

    void setList(session::PointList list);
    [[nodiscard]] const session::PointList& list() const { return list_; }
    [[nodiscard]] session::PointList& list() { return list_; }

    void apply(const session::ListEdit& edit);
    void revert(const session::ListEdit& edit);
    void setSheet(std::optional<data::SheetExtent> sheet);
    [[nodiscard]] session::DiskState takeInAppended();

    [[nodiscard]] static QString columnTitle(session::ListColumn column);
    // The texts the filter looks in, folded as filter texts are (see foldForFilter).
    [[nodiscard]] const QString& filterText(int row) const;
    // Sorting by a column, as the list's sort keys say; rows that tie keep the file's order.
    [[nodiscard]] bool lessThan(int left, int right, session::ListColumn column) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  private:
    void rowsAboutToBeRemoved(std::size_t first, std::size_t last) override;
    void rowsRemoved() override;
    void rowsAboutToBeInserted(std::size_t first, std::size_t last) override;
    void rowsInserted() override;
    void rowChanged(std::size_t row) override;
    void columnChanged(session::ListColumn column) override;

    session::PointList list_;
    Editor editor_;
    [[nodiscard]] const session::SortKey& sortKey(int row, session::ListColumn column) const;

    // Made the first time the filter asks, so opening a list costs no conversions.
    mutable std::vector<std::optional<QString>> filterTexts_;
    // The sort keys of one column, made the first time a sort asks; a sort compares each row
    // many times, and a text's key is its encoding.
    mutable std::optional<session::ListColumn> keyColumn_;
    mutable std::vector<std::optional<session::SortKey>> sortKeys_;
    std::size_t pendingFirst_ = 0;
    std::size_t pendingCount_ = 0;
};

// Case, and the width of kana and Latin letters, do not matter to the filter: ﾋﾟｰｸ finds ピーク,
// ａｂｃ finds ABC.
[[nodiscard]] QString foldForFilter(const QString& text);

class ListFilter final : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    explicit ListFilter(ListModel* model, QObject* parent = nullptr);

    // Rows whose name, index, attribute or comment holds the text.
    void setText(const QString& text);
    // Rows whose point lies on the sheet, only.
    void setOnSheetOnly(bool only);
    // Some rows may be kept back: a filter text is typed or the on-sheet box is ticked.
    [[nodiscard]] bool filtering() const { return !text_.isEmpty() || onSheetOnly_; }
    [[nodiscard]] std::size_t sourceRow(const QModelIndex& proxyIndex) const;
    // Every row's fields decoded in one go first, when the sort is to go over all of them.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  protected:
    [[nodiscard]] bool filterAcceptsRow(int sourceRow, const QModelIndex& parent) const override;
    [[nodiscard]] bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    ListModel* model_;
    QString text_;
    bool onSheetOnly_ = false;
};

}  // namespace ridgemap::ui
