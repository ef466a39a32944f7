#include "session/pointlist.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <utility>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/geodesy.hpp"

namespace ridgemap::session {
namespace {

using data::LineKind;
using data::RecordField;
using Line = data::PointDocument::Line;

bool isRow(LineKind kind) {
    return kind == LineKind::Record || kind == LineKind::Unreadable;
}

std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Why the reading rules cannot take the line apart: they cut at half-width blanks alone.
std::string unreadableWhy(std::string_view line) {
    if (line.empty()) return msg::kEmptyLine;
    std::string_view rest = line;
    for (const RecordField f : {RecordField::Name, RecordField::Latitude, RecordField::Longitude}) {
        if (f != RecordField::Name) {
            const std::size_t start = rest.find_first_not_of(' ');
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

struct PlaceKey {
    double latitude, longitude;
    friend bool operator==(const PlaceKey&, const PlaceKey&) = default;
};
struct PlaceHash {
    std::size_t operator()(const PlaceKey& k) const {
        const std::size_t a = std::hash<double>{}(k.latitude);
        return a ^ (std::hash<double>{}(k.longitude) + 0x9E3779B97F4A7C15ULL + (a << 6) + (a >> 2));
    }
};

// A second of latitude is at least 30.7 m anywhere, a second of longitude that times the
// cosine of the latitude: points farther apart than this in seconds are farther than 100 m.
constexpr double kNearMetres = 100.0;
constexpr double kMetresPerSecond = 30.7;
constexpr double kLatitudeWindow = kNearMetres / kMetresPerSecond;

bool near(const ListRow& a, const ListRow& b) {
    const double dLat = std::abs(a.latitudeSeconds - b.latitudeSeconds);
    if (dLat > kLatitudeWindow) return false;
    const double latitude = std::max(std::abs(a.latitudeSeconds), std::abs(b.latitudeSeconds));
    const double cosine = std::cos(std::min(latitude / 3600.0, 90.0) * std::numbers::pi / 180.0);
    const double dLon = std::abs(a.longitudeSeconds - b.longitudeSeconds);
    if (dLon * kMetresPerSecond * cosine > kNearMetres * 1.01) return false;
    const auto metres =
        data::geodesicMetres({a.latitudeSeconds / 3600.0, a.longitudeSeconds / 3600.0},
                             {b.latitudeSeconds / 3600.0, b.longitudeSeconds / 3600.0});
    return metres && *metres <= kNearMetres;
}

}  // namespace

std::optional<RecordField> recordFieldOf(ListColumn column) {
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
    list.doc_ = data::PointDocument(list.disk_);
    list.sheet_ = sheet;
    list.buildRows();
    return list;
}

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

const data::Record& PointList::fields(std::size_t r) const {
    const ListRow& row = rows_[r];
    if (!row.fields_) {
        row.fields_ = std::make_unique<data::Record>(data::recordFields(doc_.bytes(row.line)));
    }
    return *row.fields_;
}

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
    row.fields_.reset();
    markRow(row);
}

// What show map would read from the row's line, and where that lies on the sheet.
void PointList::markRow(ListRow& row) const {
    row.readable = doc_.line(row.line).kind == LineKind::Record;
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

namespace {

constexpr std::size_t kEnd = std::numeric_limits<std::size_t>::max();

// Rows of one key, each kept as a chain through next in ascending order: heads are the first
// row of each key. An open table in one block, since this runs after every edit.
template <class Key, class Hash = std::hash<Key>>
void chainBy(std::size_t rows, const std::vector<std::optional<Key>>& keys,
             std::vector<std::size_t>& heads, std::vector<std::size_t>& next) {
    std::size_t capacity = 16;
    while (capacity < 2 * rows) capacity *= 2;
    std::vector<std::size_t> slots(capacity, kEnd);
    next.assign(rows, kEnd);
    for (std::size_t r = rows; r-- > 0;) {
        if (!keys[r]) continue;
        std::size_t h = Hash{}(*keys[r]) & (capacity - 1);
        while (slots[h] != kEnd && *keys[slots[h]] != *keys[r]) h = (h + 1) & (capacity - 1);
        next[r] = slots[h];
        slots[h] = r;
    }
    heads.clear();
    for (const std::size_t head : slots) {
        if (head != kEnd && next[head] != kEnd) heads.push_back(head);
    }
}

}  // namespace

void PointList::refreshNotes() {
    const std::size_t n = rows_.size();
    std::vector<std::optional<PlaceKey>> places(n);
    std::vector<std::optional<std::string_view>> names(n);
    for (std::size_t r = 0; r < n; ++r) {
        const ListRow& row = rows_[r];
        if (!row.readable) continue;
        places[r] = PlaceKey{row.latitudeSeconds, row.longitudeSeconds};
        // The name as the reader cuts it, without its blank: the bytes the row shows.
        std::string_view name = doc_.tokens(row.line).name;
        name.remove_suffix(1);
        if (!name.empty()) names[r] = name;
    }
    std::vector<std::size_t> placeHeads, nextAtPlace, nameHeads, nextOfName;
    chainBy<PlaceKey, PlaceHash>(n, places, placeHeads, nextAtPlace);
    chainBy(n, names, nameHeads, nextOfName);
    std::vector<std::vector<long>> samePlace(rows_.size());
    std::vector<std::vector<long>> sameName(rows_.size());
    std::vector<std::size_t> group;
    auto chain = [&](std::size_t head, const std::vector<std::size_t>& next) {
        group.clear();
        for (std::size_t r = head; r != kEnd; r = next[r]) group.push_back(r);
    };
    for (const std::size_t head : placeHeads) {
        chain(head, nextAtPlace);
        for (const std::size_t a : group) {
            for (const std::size_t b : group) {
                if (samePlace[a].size() > kShown) break;
                if (a != b) samePlace[a].push_back(lineNumber(b));
            }
        }
    }
    for (const std::size_t head : nameHeads) {
        chain(head, nextOfName);
        // Swept in order of latitude: only rows a few seconds apart can be within 100 m.
        std::sort(group.begin(), group.end(), [this](std::size_t a, std::size_t b) {
            return rows_[a].latitudeSeconds < rows_[b].latitudeSeconds;
        });
        for (std::size_t i = 0; i < group.size(); ++i) {
            const ListRow& a = rows_[group[i]];
            for (std::size_t j = i + 1; j < group.size(); ++j) {
                const ListRow& b = rows_[group[j]];
                if (b.latitudeSeconds - a.latitudeSeconds > kLatitudeWindow) break;
                const bool samePlaceToo = a.latitudeSeconds == b.latitudeSeconds &&
                                          a.longitudeSeconds == b.longitudeSeconds;
                if (samePlaceToo || !near(a, b)) continue;
                for (const auto& [x, y] : {std::pair{group[i], group[j]}, {group[j], group[i]}}) {
                    if (sameName[x].size() <= kShown) sameName[x].push_back(lineNumber(y));
                }
            }
        }
    }
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        ListRow& row = rows_[r];
        row.note.clear();
        auto add = [&row](const std::string& part) {
            if (!row.note.empty()) row.note += msg::kNoteSeparator;
            row.note += part;
        };
        if (!row.readable) add(msg::unreadableNote(unreadableWhy(doc_.bytes(row.line))));
        std::sort(sameName[r].begin(), sameName[r].end());
        if (!samePlace[r].empty()) add(msg::samePlaceNote(lineList(samePlace[r])));
        if (!sameName[r].empty()) add(msg::sameNameNote(lineList(sameName[r])));
        if (lineNumber(r) > data::kTableSize) add(msg::kPastTableNote);
        row.repeated = !samePlace[r].empty() || !sameName[r].empty();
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
            return number(row.onSheet ? 1 + *row.onSheet : 0);
        default:
            break;
    }
    std::string shown = text(r, column);
    if (shown.empty()) return {};
    if (const auto value = core::strictNumber(shown)) return number(*value);
    if (auto bytes = data::encodeCp932(shown)) return {2, 0, std::move(*bytes)};
    return {3, 0, std::move(shown)};  // a damaged line's text: after every other
}

std::optional<Message> recordRefusal(const data::Record& r) {
    using data::RecordField;
    for (const RecordField f : {RecordField::Name, RecordField::Latitude, RecordField::Longitude,
                                RecordField::Elevation}) {
        if (data::fieldText(r, f).empty()) return msg::kMissingInput;
    }
    for (const RecordField f :
         {RecordField::Latitude, RecordField::Longitude, RecordField::Elevation}) {
        const std::string& text = data::fieldText(r, f);
        if (!core::isNumeric(text)) return msg::notNumeric(msg::fieldLabel(f));
        if (f != RecordField::Elevation && !core::pairsBelowSixty(core::val(text))) {
            return msg::minutesSecondsOver(msg::fieldLabel(f));
        }
    }
    const data::Layout layout = data::layoutRecord(r);
    if (layout.problem) return msg::refusal(*layout.problem);
    switch (data::classifyLine(std::string_view(layout.bytes).substr(0, layout.bytes.size() - 2))) {
        case LineKind::Comment:
        case LineKind::Section:
            return msg::kNameStartsSkipped;
        case LineKind::Marked:
            return msg::kHoldsMinusOne;
        case LineKind::Record:
        case LineKind::Unreadable:
            break;
    }
    return std::nullopt;
}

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
    const std::string_view label = msg::fieldLabel(*field);
    const bool required = *field <= RecordField::Elevation;
    const bool angle = *field == RecordField::Latitude || *field == RecordField::Longitude;
    if (required && text.empty()) return refuse(msg::kMissingInput);
    if (number && !core::isNumeric(text)) return refuse(msg::notNumeric(label));
    if (angle && !core::pairsBelowSixty(core::val(text))) {
        return refuse(msg::minutesSecondsOver(label));
    }
    data::Record record = fields(r);
    data::fieldText(record, *field) = text;
    const data::Layout layout = data::layoutRecord(record);
    if (layout.problem) return refuse(msg::refusal(*layout.problem));
    std::string_view bytes = layout.bytes;
    bytes.remove_suffix(2);  // the layout's CR LF: the line keeps its own end
    switch (data::classifyLine(bytes)) {
        case LineKind::Comment:
        case LineKind::Section:
            return refuse(msg::kNameStartsSkipped);
        case LineKind::Marked:
            return refuse(msg::kHoldsMinusOne);
        case LineKind::Record:
        case LineKind::Unreadable:
            break;
    }
    const Line& old = doc_.line(row.line);
    if (bytes == doc_.bytes(row.line)) return {};
    ListEdit edit;
    edit.kind = ListEdit::Kind::Replace;
    edit.rows = {r};
    edit.lines = {row.line};
    edit.before = {old};
    edit.after = {doc_.makeLine(bytes, old.end)};
    edit.name = msg::editName(label);
    return {std::move(edit), std::nullopt};
}

ListEdit PointList::proposeRemoval(std::vector<std::size_t> rows) const {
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
    for (std::size_t i = from; i < to; ++i) doc_.insert(edit.lines[i], edit.before[i]);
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
    if (o && edit.kind == ListEdit::Kind::Remove) o->columnChanged(ListColumn::Line);
}

void PointList::revert(const ListEdit& edit, ListObserver* o) {
    if (edit.kind == ListEdit::Kind::Replace) {
        replaceLines(edit, edit.before, o);
    } else {
        for (const auto& [from, to] : runs(edit.rows)) insertRun(edit, from, to, o);
    }
    refreshNotes();
    if (o) o->columnChanged(ListColumn::Note);
    if (o && edit.kind == ListEdit::Kind::Remove) o->columnChanged(ListColumn::Line);
}

void PointList::setSheet(std::optional<data::SheetExtent> sheet, ListObserver* o) {
    sheet_ = sheet;
    for (ListRow& row : rows_) markRow(row);
    if (o) o->columnChanged(ListColumn::OnSheet);
}

std::optional<data::SheetPlace> PointList::placeOnSheet(std::size_t r) const {
    const ListRow& row = rows_[r];
    if (!sheet_ || !row.readable) return std::nullopt;
    return data::placeOnSheet(*sheet_, row.latitudeSeconds, row.longitudeSeconds);
}

std::optional<std::size_t> PointList::rowOfLine(long line) const {
    if (line < 1) return std::nullopt;
    const auto at = static_cast<std::size_t>(line - 1);
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), at,
                                     [](const ListRow& r, std::size_t l) { return r.line < l; });
    if (it == rows_.end() || it->line != at) return std::nullopt;
    return static_cast<std::size_t>(it - rows_.begin());
}

std::optional<std::size_t> PointList::rowOfPoint(long line, const data::Entry& entry) const {
    const double latitude = core::DRR(entry.latitude);
    const double longitude = core::DRR(entry.longitude);
    auto holds = [&](std::size_t r) {
        const ListRow& row = rows_[r];
        return row.readable && row.latitudeSeconds == latitude &&
               row.longitudeSeconds == longitude && trimmed(fields(r).name) == trimmed(entry.name);
    };
    if (const auto r = rowOfLine(line); r && holds(*r)) return r;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (holds(r)) return r;
    }
    return std::nullopt;
}

DiskState PointList::takeInAppended(ListObserver* o) {
    auto now = data::readDataFile(path_);
    if (!now) return DiskState::Changed;
    if (*now == disk_) return DiskState::Same;
    // What register and import append: whole record lines with their CR LF after a file that
    // ended its last line. After a file that did not, they write a line end first, which changes
    // a line the list may have edited: that is a change like any other.
    const bool endsLine = disk_.empty() || disk_.back() == '\n' || disk_.back() == '\r';
    if (!endsLine || now->size() <= disk_.size() || now->compare(0, disk_.size(), disk_) != 0) {
        return DiskState::Changed;
    }
    const std::string_view tail = std::string_view(*now).substr(disk_.size());
    if (!disk_.empty() && disk_.back() == '\r' && tail.front() == '\n') return DiskState::Changed;
    const data::PointDocument appended{std::string(tail)};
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
    if (const data::Status s = data::replaceDataFile(path_, disk_, bytes); !s) return s;
    disk_ = std::move(bytes);
    return {};
}

data::Status PointList::saveOver() {
    auto now = data::readDataFile(path_);
    if (!now && now.error().kind != data::ErrorKind::NotFound) return now.error();
    std::string before = std::exchange(disk_, now ? std::move(now).value() : std::string());
    data::Status saved = save();
    if (!saved) disk_ = std::move(before);
    return saved;
}

}  // namespace ridgemap::session
