#pragma once
// The list window データ一覧: the current data file as a table to see, sort, filter, correct and
// delete in, each edit one step of an undo stack, saved whole when the user says so. It asks
// before it lets unsaved changes go, and never saves over a file that changed since it read it.
// Closed, it lets its file go but stays, so opening it again costs the reading alone.
// The main window opens it and tells it of the sheet, of the data file, of points registered or
// imported and of right-clicks; it tells the main window where the selected points stand and
// when it wrote or read the file.
#include <QMainWindow>
#include <optional>
#include <string>
#include <vector>

#include "session/pointlist.hpp"
#include "session/session.hpp"
#include "ui/prompts.hpp"

class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class QUndoStack;

namespace ridgemap::ui {

class ListFilter;
class ListModel;

class ListWindow final : public QMainWindow {
    Q_OBJECT
  public:
    // A window of its own over parent; its messages go through prompts.
    explicit ListWindow(Prompts& prompts, QWidget* parent = nullptr);
    ~ListWindow() override;

    // Reads the file afresh, its 図内 column against sheet; the undo stack starts empty. False,
    // with the reason shown, when it cannot be read: the window keeps what it showed.
    bool open(const std::string& path, std::optional<data::SheetExtent> sheet);
    [[nodiscard]] const std::string& path() const;
    // Holds a file: from open until the window is closed.
    [[nodiscard]] bool isOpen() const;
    [[nodiscard]] bool isModified() const;

    // A cell still being typed in is taken as Enter takes it: an edit, or refused with its
    // message and the cell opened again with the text. False when it was refused.
    bool commitEditor();
    // Before unsaved changes are let go, the cell being typed in among them: asks whether to save
    // them. True when they may go (saved, or the user said not to), false when the user cancelled,
    // the save failed or the cell's text was refused.
    bool mayDiscard();
    // Saves the whole file; on failure says why. A file changed since it was read is read again,
    // saved over or left as it is, as the user chooses.
    bool save();
    // Reads the file again, after asking about unsaved changes.
    void reload();
    // Closes without asking, when the question has been asked already.
    void closeAsked();

    void setSheet(std::optional<data::SheetExtent> sheet);
    // After register or import: records appended to the file become rows; any other change is
    // found out at the next save, and with nothing to lose the file is read again at once.
    void takeInAppended();
    // After the main window's data file may have changed, its question asked already: the list
    // shows that file as it is now, or closes when it cannot read it. The same file, unchanged,
    // keeps its rows and its undo steps.
    void showDataFile(const std::string& path, std::optional<data::SheetExtent> sheet);
    // Selects the row of entry k of the table (k: its line in the file the map was read from).
    void selectPoint(long line, const data::Entry& entry);

    [[nodiscard]] ListModel* model() const { return model_; }
    [[nodiscard]] ListFilter* filter() const { return filter_; }
    [[nodiscard]] QTableView* table() const { return table_; }
    [[nodiscard]] QUndoStack* undoStack() const { return undo_; }

    // Opened within the screen.
    void setVisible(bool visible) override;

  signals:
    // Where the points of the selected rows stand on the sheet, in twips.
    void marksChanged(const std::vector<ridgemap::session::Point>& placesTwips);
    // The file on disk holds what the list shows: it was saved, or read again.
    void fileChanged();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildLayout();
    void setUpTable();
    void wireModel();
    void buildActions();
    void buildSortMenu();
    void sortBy(session::ListColumn column);
    void showSort(int section);
    void fitColumns();
    void closeEditor(bool commit);
    bool commitEdit(std::size_t row, session::ListColumn column, const QString& text);
    // Shows the refusals of the texts committed since, if any, and opens the last one's cell
    // again with its text; true when there was one.
    bool showRefusal();
    void editCurrent();
    void deleteSelected();
    void findText();
    void updateMarks();
    void updateStatus();

    Prompts& prompts_;
    ListModel* model_;
    ListFilter* filter_;
    QTableView* table_;
    QLineEdit* filterBox_;
    QCheckBox* onSheetOnly_;
    QLabel* status_;
    QUndoStack* undo_;
    QActionGroup* sortActions_ = nullptr;
    bool asked_ = false;
    // Texts the list refused, until their messages have been shown.
    struct Refusal {
        std::size_t row;
        session::ListColumn column;
        QString text;
        session::Message message;
    };
    std::vector<Refusal> refused_;
};

}  // namespace ridgemap::ui
