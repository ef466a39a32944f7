#pragma once
// The data file as the list window shows it: a row for every record line and for every line the
// reading rules cannot take apart, in file order, over the lossless document of lines. The
// header, comments, sections and "-1" lines are no rows but stay where they stand. Edits come as
// ListEdit values that apply and revert exactly, one per user action, so a stack of them leads
// back to the bytes that were read; a line no edit touched is written byte for byte, its line end
// included. The list keeps the bytes the file held when it was read or last saved, so it can tell
// when something else changed the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/document.hpp"
#include "data/error.hpp"
#include "data/pointfile.hpp"
#include "data/pointtable.hpp"
#include "session/fields.hpp"
#include "session/messages.hpp"

namespace ridgemap::session {

enum class ListColumn : std::uint8_t {
    Line,  // the line's number in the file as it would be saved
    Name,
    Latitude,
    Longitude,
    Elevation,
    Index,
    Attribute,
    Comment,
    OnSheet,  // 図内
    Note,     // why the line cannot be read, which rows it repeats
};
inline constexpr int kListColumnCount = 10;

// The record field a column shows, for the seven that show one.
[[nodiscard]] std::optional<data::RecordField> recordFieldOf(ListColumn column);

class PointList;

struct ListRow {
    std::size_t line = 0;  // where its line stands in the document
    bool readable = true;  // false: a line the reading rules cannot take apart
    // What show map would read, in arc seconds (DRR of the value); for a readable row.
    double latitudeSeconds = 0;
    double longitudeSeconds = 0;
    std::optional<bool> onSheet;  // nullopt without a sheet, and for an unreadable row
    bool repeated = false;        // another row stands at its place, or has its name within 100 m
    std::string note;

  private:
    friend class PointList;
    // Decoded when first asked for: a list opens without decoding what nobody looks at, and
    // kept apart, so the rows of a large file stay small.
    mutable std::unique_ptr<data::Record> fields_;
};

// One user action and the way back: lines replaced, or lines taken out.
struct ListEdit {
    enum class Kind : std::uint8_t { Replace, Remove };
    Kind kind = Kind::Replace;
    std::vector<std::size_t> rows;   // ascending, numbered as before the edit
    std::vector<std::size_t> lines;  // the document line of each, as before the edit
    std::vector<data::PointDocument::Line> before;
    std::vector<data::PointDocument::Line> after;  // for Replace
    std::string name;                              // "山名の変更", "3件の削除"
};

// Where a cell stands when the rows are sorted by its column: by group first, then by number,
// then by bytes. A number column sorts by value, its unreadable rows first; a text column puts
// the empty cell first, then cells that are numbers by value, then texts by their bytes in the
// code page, as spreadsheets sort them without furigana: Latin letters and kana before kanji,
// the first-level kanji in reading order.
struct SortKey {
    int group = 0;
    double number = 0;
    std::string bytes;
    friend auto operator<=>(const SortKey&, const SortKey&) = default;
};

// A proposed cell edit: the edit, or why it is refused; neither when nothing would change.
struct EditProposal {
    std::optional<ListEdit> edit;
    std::optional<Message> refusal;
};

// Told of every change of the rows while it happens, as an item model tells its views.
class ListObserver {
  public:
    virtual ~ListObserver() = default;
    virtual void rowsAboutToBeRemoved(std::size_t first, std::size_t last) = 0;
    virtual void rowsRemoved() = 0;
    virtual void rowsAboutToBeInserted(std::size_t first, std::size_t last) = 0;
    virtual void rowsInserted() = 0;
    virtual void rowChanged(std::size_t row) = 0;
    // Any row's cell in this column may have changed.
    virtual void columnChanged(ListColumn column) = 0;
};

enum class DiskState : std::uint8_t {
    Same,     // the file holds what the list last read or wrote
    TookIn,   // records had been appended to it, as register and import append, and are now the
              // last rows
    Changed,  // anything else: the list can no longer save over it
};

// The sheet the window's fields describe, as show map takes it; nullopt when Text3 or Text4 is
// no number.
[[nodiscard]] std::optional<data::SheetExtent> sheetOf(const FieldTexts& fields);

class PointList {
  public:
    PointList() = default;
    // The file at path; its 図内 column against sheet.
    [[nodiscard]] static data::Result<PointList> read(
        const std::string& path, std::optional<data::SheetExtent> sheet = std::nullopt);
    // The list of these bytes, as if the file at path held them.
    [[nodiscard]] static PointList fromBytes(std::string path, std::string bytes,
                                             std::optional<data::SheetExtent> sheet);

    [[nodiscard]] const std::string& path() const { return path_; }
    [[nodiscard]] std::size_t rowCount() const { return rows_.size(); }
    [[nodiscard]] const ListRow& row(std::size_t i) const { return rows_[i]; }
    // The row's seven fields as written, UTF-8.
    [[nodiscard]] const data::Record& fields(std::size_t row) const;
    // Decodes every row's fields at once, before something goes over all of them.
    void decodeAll() const;
    [[nodiscard]] long lineNumber(std::size_t row) const {
        return static_cast<long>(rows_[row].line) + 1;
    }
    // What the cell shows, UTF-8.
    [[nodiscard]] std::string text(std::size_t row, ListColumn column) const;
    [[nodiscard]] SortKey sortKey(std::size_t row, ListColumn column) const;
    [[nodiscard]] const data::PointDocument& document() const { return doc_; }
    // The file's bytes as the list now stands.
    [[nodiscard]] std::string bytes() const { return doc_.write(); }

    // The cell's field set to text, the whole record then judged as register judges it
    // (checkRecord): refused for the edited field, or for anything the edit breaks in another.
    // A row refused before for another field stays so, and is mended one field at a time; a
    // field the file cannot hold at all (the layout's refusals) is mended first. The text goes
    // in as register writes it, in the code page's forms, a number without the blanks around it;
    // the line keeps its line end.
    [[nodiscard]] EditProposal proposeEdit(std::size_t row, ListColumn column,
                                           std::string_view text);
    [[nodiscard]] ListEdit proposeRemoval(std::vector<std::size_t> rows) const;
    void apply(const ListEdit& edit, ListObserver* observer = nullptr);
    void revert(const ListEdit& edit, ListObserver* observer = nullptr);

    void setSheet(std::optional<data::SheetExtent> sheet, ListObserver* observer = nullptr);
    [[nodiscard]] const std::optional<data::SheetExtent>& sheet() const { return sheet_; }
    // Where the row's point stands on the sheet; nullopt off it, or without a sheet.
    [[nodiscard]] std::optional<data::SheetPlace> placeOnSheet(std::size_t row) const;

    // The row of the line numbered line (1 for the first).
    [[nodiscard]] std::optional<std::size_t> rowOfLine(long line) const;
    // The row of a point of the table, entry k standing for line k of the file show map read:
    // that line's row when it holds the point's name and place, else the first row that does.
    [[nodiscard]] std::optional<std::size_t> rowOfPoint(long line, const data::Entry& entry) const;

    // Looks at the file again. Records appended to it, and nothing else, become the last rows;
    // they are no edit, so undoing every edit keeps them.
    [[nodiscard]] DiskState takeInAppended(ListObserver* observer = nullptr);
    // Writes the whole file, whole or not at all, unless something else changed it since the
    // list read or wrote it (Changed) or the user may not write it (Permission).
    [[nodiscard]] data::Status save();
    // The same over whatever the file holds now, when the user has been told that the file
    // changed and chose the list's rows over it.
    [[nodiscard]] data::Status saveOver();

  private:
    void buildRows();
    void fillRow(ListRow& row) const;
    void markRow(ListRow& row) const;
    void refreshNotes();
    void removeRun(const ListEdit& edit, std::size_t from, std::size_t to, ListObserver* o);
    void insertRun(const ListEdit& edit, std::size_t from, std::size_t to, ListObserver* o);
    void replaceLines(const ListEdit& edit, const std::vector<data::PointDocument::Line>& lines,
                      ListObserver* o);

    std::string path_;
    std::string disk_;  // the file's bytes when last read or written
    data::PointDocument doc_;
    std::vector<ListRow> rows_;
    std::optional<data::SheetExtent> sheet_;
};

}  // namespace ridgemap::session
