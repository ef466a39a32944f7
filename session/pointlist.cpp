/*
 * Holds a data file as an editable table. doc_ keeps the file's lines, rows_ an entry for each
 * record or unreadable line with its line index and what was worked out from it, and disk_ the
 * file's bytes as last read or saved. Changes take two steps: a propose call builds a ListEdit and
 * leaves the document alone, then apply or revert plays it forward or back and tells the observer.
 * Edits hold row and line numbers, so they must be reverted in the reverse of the order they were
 * applied. Saving hands disk_ over as the contents the file is expected to have.
 */
#include "session/pointlist.hpp"

#include <algorithm>
#include <utility>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "session/duplicates.hpp"
#include "session/recordcheck.hpp"

namespace ridgemap::session {
namespace {

using data::LineKind;
using data::RecordField;
using Line = data::PointDocument::Line;

// Lines of the other kinds get no row, but stay in the document and keep their place among the
// lines.
bool isRow(LineKind kind) {
    return kind == LineKind::Record || kind == LineKind::Unreadable;
}

// Cuts half-width blanks only and returns a view into s. A text of nothing but blanks has to leave
// early, since there is no first character to cut from.
std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Why the reading rules cannot take the line apart: they cut at half-width blanks alone.
std::string unreadableWhy(std::string_view line) {
    if (line.empty()) return msg::kEmptyLine;
    std::string_view rest = line;
    // Each of the three fields must end in a blank. In "A 35.4 136.4" the name and the latitude
    // do, but nothing follows 136.4, so the longitude is the field named.
    for (const RecordField f : {RecordField::Name, RecordField::Latitude, RecordField::Longitude}) {
        if (f != RecordField::Name) {
            const std::size_t start = rest.find_first_not_of(' ');
            // With only blanks left, rest becomes empty and the search below fails, so this field
            // is the one named.
            rest.remove_prefix(start == std::string_view::npos ? rest.size() : start);
        }
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos) return msg::noBlankAfter(msg::fieldLabel(f));
        rest.remove_prefix(blank);
    }
    return {};
}

// A note names this many rows at most, and says when there are more.
constexpr std::size_t kShown = 5;

// The line numbers a note names; a long run of them is cut short.
std::string lineList(const std::vector<long>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(lines[i]);
    }
    if (lines.size() > kShown) out += ", …";
    return out;
}

}  // namespace

std::optional<RecordField> recordFieldOf(ListColumn column) {
    // The casts work because the columns from Name to Comment stand in the order of RecordField,
    // so a field added to one enum must be added at the same place in the other.
    if (column < ListColumn::Name || column > ListColumn::Comment) return std::nullopt;
    return static_cast<RecordField>(static_cast<int>(column) - static_cast<int>(ListColumn::Name));
}

std::optional<data::SheetExtent> sheetOf(const FieldTexts& f) {
    if (!core::isNumeric(f[Field::South]) || !core::isNumeric(f[Field::West])) return std::nullopt;
    return data::sheetExtent(f[Field::South], f[Field::West], f.scale());
}

data::Result<PointList> PointList::read(const std::string& path,
                                        std::optional<data::SheetExtent> sheet) {
    auto bytes = data::readDataFile(path);
    if (!bytes) return bytes.error();
    return fromBytes(path, std::move(bytes).value(), sheet);
}

PointList PointList::fromBytes(std::string path, std::string bytes,
                               std::optional<data::SheetExtent> sheet) {
    PointList list;
    list.path_ = std::move(path);
    list.disk_ = std::move(bytes);
    // The document and the sheet must both be in place before buildRows, which reads them.
    list.doc_ = data::PointDocument(list.disk_);
    list.sheet_ = sheet;
    list.buildRows();
    return list;
}

// Goes through the document in order, so rows_ ascends by line, which the binary search in
// rowOfLine needs. Records are not decoded here; fields does that when one is first asked for.
void PointList::buildRows() {
    rows_.clear();
    rows_.reserve(doc_.size());
    for (std::size_t i = 0; i < doc_.size(); ++i) {
        if (!isRow(doc_.line(i).kind)) continue;
        ListRow& row = rows_.emplace_back();
        row.line = i;
        markRow(row);
    }
    refreshNotes();
}

// Decodes a line on first use and keeps the result in the row even though the method is const, so
// two threads must not call it at once. The reference holds until fillRow drops the record or the
// row goes.
const data::Record& PointList::fields(std::size_t r) const {
    const ListRow& row = rows_[r];
    if (!row.fields_) {
        row.fields_ = std::make_unique<data::Record>(data::recordFields(doc_.bytes(row.line)));
    }
    return *row.fields_;
}

// Decodes in one batch the rows that fields has not reached yet. rows and lines run side by side,
// so the i-th decoded record belongs to rows[i].
void PointList::decodeAll() const {
    std::vector<std::size_t> rows;
    std::vector<std::string_view> lines;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r].fields_) continue;
        rows.push_back(r);
        lines.push_back(doc_.bytes(rows_[r].line));
    }
    std::vector<data::Record> decoded = data::recordFieldsOf(lines);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows_[rows[i]].fields_ = std::make_unique<data::Record>(std::move(decoded[i]));
    }
}

void PointList::fillRow(ListRow& row) const {
    // The kept record was decoded from the line's former bytes; if it stayed, fields would go on
    // returning the old text.
    row.fields_.reset();
    markRow(row);
}

// What show map would read from the row's line, and where that lies on the sheet.
void PointList::markRow(ListRow& row) const {
    row.readable = doc_.line(row.line).kind == LineKind::Record;
    // onSheet has three states: on, off, and unset when there is no sheet or the line is
    // unreadable. An unreadable row keeps whatever seconds it had, so readable must be checked
    // before they are used.
    row.onSheet.reset();
    if (!row.readable) return;
    const data::RecordTokens t = doc_.tokens(row.line);
    row.latitudeSeconds = core::DRR(core::val(t.latitude));
    row.longitudeSeconds = core::DRR(core::val(t.longitude));
    if (sheet_) {
        row.onSheet =
            data::placeOnSheet(*sheet_, row.latitudeSeconds, row.longitudeSeconds).has_value();
    }
}

// Every row is worked out again, because a change to one can make or end a repeat in another.
// points has an entry for each row, empty for an unreadable one, so the indexes in the result are
// row indexes.
void PointList::refreshNotes() {
    std::vector<std::optional<PointToMatch>> points(rows_.size());
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const ListRow& row = rows_[r];
        if (!row.readable) continue;
        // The name as the reader cuts it, without its blank: the bytes the row shows.
        std::string_view name = doc_.tokens(row.line).name;
        name.remove_suffix(1);
        points[r] = PointToMatch{row.latitudeSeconds, row.longitudeSeconds, name};
    }
    // One more than a note names, so it can say there are more.
    const Repeats repeats = findRepeats(points, kShown + 1);
    auto lines = [this](const std::vector<std::size_t>& rows) {
        std::vector<long> out;
        out.reserve(rows.size());
        for (const std::size_t r : rows) out.push_back(lineNumber(r));
        return lineList(out);
    };
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        ListRow& row = rows_[r];
        row.note.clear();
        auto add = [&row](const std::string& part) {
            if (!row.note.empty()) row.note += msg::kNoteSeparator;
            row.note += part;
        };
        if (!row.readable) add(msg::unreadableNote(unreadableWhy(doc_.bytes(row.line))));
        const std::vector<std::size_t>& samePlace = repeats.samePlace[r];
        const std::vector<std::size_t>& sameName = repeats.sameName[r];
        if (!samePlace.empty()) add(msg::samePlaceNote(lines(samePlace)));
        if (!sameName.empty()) add(msg::sameNameNote(lines(sameName)));
        if (lineNumber(r) > data::kTableSize) add(msg::kPastTableNote);
        row.repeated = !samePlace.empty() || !sameName.empty();
    }
}

std::string PointList::text(std::size_t r, ListColumn column) const {
    const ListRow& row = rows_[r];
    if (const auto field = recordFieldOf(column)) return data::fieldText(fields(r), *field);
    switch (column) {
        case ListColumn::Line:
            return std::to_string(lineNumber(r));
        case ListColumn::OnSheet:
            if (!row.onSheet) return {};
            return *row.onSheet ? msg::kOnSheet : msg::kOffSheet;
        case ListColumn::Note:
            return row.note;
        default:
            return {};
    }
}

SortKey PointList::sortKey(std::size_t r, ListColumn column) const {
    const ListRow& row = rows_[r];
    // The first value ranks the kinds: 1 for numbers, 2 for text, 3 for text that CP932 cannot
    // hold.
    auto number = [](double value) { return SortKey{1, value, {}}; };
    switch (column) {
        case ListColumn::Line:
            return number(static_cast<double>(lineNumber(r)));
        case ListColumn::Latitude:
            return row.readable ? number(row.latitudeSeconds) : SortKey{};
        case ListColumn::Longitude:
            return row.readable ? number(row.longitudeSeconds) : SortKey{};
        case ListColumn::Elevation:
            return row.readable ? number(core::val(fields(r).elevation)) : SortKey{};
        case ListColumn::OnSheet:
            // Unset gives 0, off the sheet 1 and on it 2.
            return number(row.onSheet ? 1 + *row.onSheet : 0);
        default:
            break;
    }
    std::string shown = text(r, column);
    if (shown.empty()) return {};
    // Text that reads as a number goes by its value, so a name "9" comes before "10".
    if (const auto value = core::strictNumber(shown)) return number(*value);
    if (auto bytes = data::encodeCp932(shown)) return {2, 0, std::move(*bytes)};
    return {3, 0, std::move(shown)};  // a damaged line's text: after every other
}

// Gives an empty proposal when there is nothing to change, a message when the text is refused, and
// otherwise an edit for apply. The row's text stays as it was.
EditProposal PointList::proposeEdit(std::size_t r, ListColumn column, std::string_view typed) {
    const auto field = recordFieldOf(column);
    if (r >= rows_.size() || !field) return {};
    const ListRow& row = rows_[r];
    const bool number = *field >= RecordField::Latitude && *field <= RecordField::Elevation;
    // In the forms the file gives back, as register writes them; a number without the blanks
    // around it, which the reader skips and the layout would keep.
    const std::string text = data::foldJisForms(number ? trimmed(typed) : typed);
    if (data::fieldText(fields(r), *field) == text) return {};

    auto refuse = [](Message m) { return EditProposal{std::nullopt, std::move(m)}; };
    data::Record record = fields(r);
    data::fieldText(record, *field) = text;
    // The edit answers for its own field and for anything it breaks elsewhere. What the row was
    // refused for before stays its note's business, so a broken line can be mended one field
    // at a time.
    const std::vector<RecordRefusal> before = everyRefusal(fields(r));
    // In a row with a bad name and a bad latitude, a good new name passes, since the latitude's
    // refusal is in before as well. A new name that is still bad is refused even if the reason is
    // the old one.
    for (RecordRefusal& refusal : everyRefusal(record)) {
        if (refusal.field == *field ||
            std::find(before.begin(), before.end(), refusal) == before.end()) {
            return refuse(std::move(refusal.reason));
        }
    }
    // Another field the file cannot hold yet is mended first.
    const data::Layout layout = data::layoutRecord(record);
    if (layout.problem) return refuse(msg::refusal(*layout.problem));
    // The last two bytes of the layout are its line end. makeLine gets the old line's end instead,
    // so a line that ended in LF alone still does.
    const std::string_view bytes(layout.bytes.data(), layout.bytes.size() - 2);  // keeps its end
    const Line& old = doc_.line(row.line);
    if (bytes == doc_.bytes(row.line)) return {};
    ListEdit edit;
    edit.kind = ListEdit::Kind::Replace;
    edit.rows = {r};
    edit.lines = {row.line};
    edit.before = {old};
    edit.after = {doc_.makeLine(bytes, old.end)};
    edit.name = msg::editName(msg::fieldLabel(*field));
    return {std::move(edit), std::nullopt};
}

ListEdit PointList::proposeRemoval(std::vector<std::size_t> rows) const {
    // Leaves the rows ascending, once each and within the list, as runs needs them: in a list of
    // ten, {4, 2, 4, 90} becomes {2, 4}. If none are left, applying the edit removes nothing.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::lower_bound(rows.begin(), rows.end(), rows_.size()), rows.end());
    ListEdit edit;
    edit.kind = ListEdit::Kind::Remove;
    edit.rows = std::move(rows);
    for (const std::size_t r : edit.rows) {
        edit.lines.push_back(rows_[r].line);
        edit.before.push_back(doc_.line(rows_[r].line));
    }
    edit.name = msg::removalName(edit.rows.size());
    return edit;
}

void PointList::replaceLines(const ListEdit& edit, const std::vector<Line>& lines,
                             ListObserver* o) {
    // The number of lines stays the same, so no row or line index moves. The observer is told
    // after fillRow, when the row already shows its new text.
    for (std::size_t i = 0; i < edit.rows.size(); ++i) {
        doc_.replace(edit.lines[i], lines[i]);
        fillRow(rows_[edit.rows[i]]);
        if (o) o->rowChanged(edit.rows[i]);
    }
}

// Takes out the rows edit.rows[from..to), which follow each other.
void PointList::removeRun(const ListEdit& edit, std::size_t from, std::size_t to, ListObserver* o) {
    const std::size_t first = edit.rows[from];
    const std::size_t last = edit.rows[to - 1];
    if (o) o->rowsAboutToBeRemoved(first, last);
    // The rows are neighbours, but their lines need not be, since a line without a row can lie
    // between them. Erasing from the last one back keeps the earlier line indexes good.
    for (std::size_t i = to; i-- > from;) doc_.erase(edit.lines[i]);
    const auto begin = rows_.begin() + static_cast<std::ptrdiff_t>(first);
    rows_.erase(begin, begin + static_cast<std::ptrdiff_t>(last - first + 1));
    for (std::size_t r = first; r < rows_.size(); ++r) rows_[r].line -= to - from;
    if (o) o->rowsRemoved();
}

// Puts the rows edit.rows[from..to) back where they stood.
void PointList::insertRun(const ListEdit& edit, std::size_t from, std::size_t to, ListObserver* o) {
    const std::size_t first = edit.rows[from];
    const std::size_t last = edit.rows[to - 1];
    if (o) o->rowsAboutToBeInserted(first, last);
    // The line indexes are those from before the removal. Going upward, each line finds the ones
    // before it already back, so its index is right again.
    for (std::size_t i = from; i < to; ++i) doc_.insert(edit.lines[i], edit.before[i]);
    // This must come before the rows themselves go back in, or they would be shifted as well.
    for (std::size_t r = first; r < rows_.size(); ++r) rows_[r].line += to - from;
    std::vector<ListRow> back(to - from);
    for (std::size_t i = from; i < to; ++i) {
        back[i - from].line = edit.lines[i];
        fillRow(back[i - from]);
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                 std::make_move_iterator(back.begin()), std::make_move_iterator(back.end()));
    if (o) o->rowsInserted();
}

namespace {

// The runs of rows that follow each other, as [from, to) into rows.
std::vector<std::pair<std::size_t, std::size_t>> runs(const std::vector<std::size_t>& rows) {
    // Needs rows ascending and without repeats: {2, 3, 7} gives [0, 2) and [2, 3).
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
        out.emplace_back(i, j);
        i = j;
    }
    return out;
}

}  // namespace

void PointList::apply(const ListEdit& edit, ListObserver* o) {
    if (edit.kind == ListEdit::Kind::Replace) {
        replaceLines(edit, edit.after, o);
    } else {
        // From the last run back, so the rows and lines before each run keep their numbers.
        const auto all = runs(edit.rows);
        for (auto run = all.rbegin(); run != all.rend(); ++run) {
            removeRun(edit, run->first, run->second, o);
        }
    }
    refreshNotes();
    if (o) o->columnChanged(ListColumn::Note);
    // A removal gives the rows below it new line numbers; a replacement does not.
    if (o && edit.kind == ListEdit::Kind::Remove) o->columnChanged(ListColumn::Line);
}

void PointList::revert(const ListEdit& edit, ListObserver* o) {
    if (edit.kind == ListEdit::Kind::Replace) {
        replaceLines(edit, edit.before, o);
    } else {
        // From the first run on, the opposite of apply: once rows 2 and 3 are back, index 7 again
        // means the place where that row stood.
        for (const auto& [from, to] : runs(edit.rows)) insertRun(edit, from, to, o);
    }
    refreshNotes();
    if (o) o->columnChanged(ListColumn::Note);
    if (o && edit.kind == ListEdit::Kind::Remove) o->columnChanged(ListColumn::Line);
}

void PointList::setSheet(std::optional<data::SheetExtent> sheet, ListObserver* o) {
    sheet_ = sheet;
    // markRow is enough here, without fillRow: neither the decoded texts nor the notes depend on
    // the sheet.
    for (ListRow& row : rows_) markRow(row);
    if (o) o->columnChanged(ListColumn::OnSheet);
}

std::optional<data::SheetPlace> PointList::placeOnSheet(std::size_t r) const {
    const ListRow& row = rows_[r];
    if (!sheet_ || !row.readable) return std::nullopt;
    return data::placeOnSheet(*sheet_, row.latitudeSeconds, row.longitudeSeconds);
}

// line counts from 1, the index in a row from 0. The search stops at the first row at or past the
// line; if that row is on a later line, the asked one has no row.
std::optional<std::size_t> PointList::rowOfLine(long line) const {
    if (line < 1) return std::nullopt;
    const auto at = static_cast<std::size_t>(line - 1);
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), at,
                                     [](const ListRow& r, std::size_t l) { return r.line < l; });
    if (it == rows_.end() || it->line != at) return std::nullopt;
    return static_cast<std::size_t>(it - rows_.begin());
}

std::optional<std::size_t> PointList::rowOfPoint(long line, const data::Entry& entry) const {
    // The same conversion as in markRow, so equal coordinates give equal doubles and can be
    // compared with ==.
    const double latitude = core::DRR(entry.latitude);
    const double longitude = core::DRR(entry.longitude);
    auto holds = [&](std::size_t r) {
        const ListRow& row = rows_[r];
        return row.readable && row.latitudeSeconds == latitude &&
               row.longitudeSeconds == longitude && trimmed(fields(r).name) == trimmed(entry.name);
    };
    // The given line is tried first, which picks the right one among identical points. The search
    // through all rows then finds a point whose line has moved.
    if (const auto r = rowOfLine(line); r && holds(*r)) return r;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (holds(r)) return r;
    }
    return std::nullopt;
}

// Adds record lines that another writer put at the end of the file and keeps the list's unsaved
// edits. A file that cannot be read counts as Changed.
DiskState PointList::takeInAppended(ListObserver* o) {
    auto now = data::readDataFile(path_);
    if (!now) return DiskState::Changed;
    if (*now == disk_) return DiskState::Same;
    // What register and import append: whole record lines with their CR LF after a file that
    // ended its last line. After a file that did not, they write a line end first, which changes
    // a line the list may have edited: that is a change like any other.
    const bool endsLine = disk_.empty() || disk_.back() == '\n' || disk_.back() == '\r';
    // A longer file that begins with the known bytes leaves a tail of at least one byte, which
    // tail.front() below relies on.
    if (!endsLine || now->size() <= disk_.size() || now->compare(0, disk_.size(), disk_) != 0) {
        return DiskState::Changed;
    }
    const std::string_view tail = std::string_view(*now).substr(disk_.size());
    // Here the LF joins the last line's CR into one line end, so the tail does not begin with a
    // line of its own.
    if (!disk_.empty() && disk_.back() == '\r' && tail.front() == '\n') return DiskState::Changed;
    const data::PointDocument appended{std::string(tail)};
    // All the lines are checked before the first is added, so Changed leaves the list untouched.
    for (std::size_t i = 0; i < appended.size(); ++i) {
        if (appended.line(i).kind != LineKind::Record ||
            appended.line(i).end != data::LineEnd::CrLf) {
            return DiskState::Changed;
        }
    }
    const std::size_t first = rows_.size();
    if (o) o->rowsAboutToBeInserted(first, first + appended.size() - 1);
    rows_.reserve(first + appended.size());
    for (std::size_t i = 0; i < appended.size(); ++i) {
        // doc_ may have gained or lost lines against the file, so the new ones go after its
        // present last line and not at their place in the file.
        doc_.insert(doc_.size(), doc_.makeLine(appended.bytes(i)));
        ListRow& row = rows_.emplace_back();
        row.line = doc_.size() - 1;
        fillRow(row);
    }
    if (o) o->rowsInserted();
    disk_ = std::move(now).value();
    refreshNotes();
    if (o) o->columnChanged(ListColumn::Note);
    return DiskState::TookIn;
}

data::Status PointList::save() {
    std::string bytes = doc_.write();
    // disk_ takes the new bytes only after success; after a failure the next try still goes by the
    // old ones.
    if (const data::Status s = data::replaceDataFile(path_, disk_, bytes); !s) return s;
    disk_ = std::move(bytes);
    return {};
}

data::Status PointList::saveOver() {
    auto now = data::readDataFile(path_);
    if (!now && now.error().kind != data::ErrorKind::NotFound) return now.error();
    // Taking the file's present bytes as the known ones lets save write over another program's
    // changes. A file that is gone counts as empty.
    std::string before = std::exchange(disk_, now ? std::move(now).value() : std::string());
    data::Status saved = save();
    // After a failure the former bytes come back, so a later plain save does not take the other
    // program's changes as already known.
    if (!saved) disk_ = std::move(before);
    return saved;
}

}  // namespace ridgemap::session
