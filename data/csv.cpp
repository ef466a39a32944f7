#include "data/csv.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/angle.hpp"
#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/exchangetext.hpp"
#include "data/fileio.hpp"

namespace ridgemap::data {
namespace {

// The record's columns under their CSV names, with the position in decimal degrees after the
// packed latitude and longitude, under the plain labels.
const std::string& header() {
    static const std::string kHeader = [] {
        std::string out;
        for (const FieldInfo& f : kRecordFields) {
            if (f.field == RecordField::Elevation) {
                out.append(fieldInfo(RecordField::Latitude).label).append(",");
                out.append(fieldInfo(RecordField::Longitude).label).append(",");
            }
            out.append(f.csvName).append(f.field == RecordField::Comment ? "\r\n" : ",");
        }
        return out;
    }();
    return kHeader;
}

// ---- writing

bool needsQuotes(std::string_view field) {
    for (const char c : field) {
        if (c == ',' || c == '"' || c == '\n' || c == '\r') return true;
    }
    return false;
}

void appendField(std::string& out, std::string_view field) {
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    const std::string text = detail::normalizeLineBreaks(field);
    out.push_back('"');
    for (const char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::optional<Error> checkTexts(std::size_t number, const ExchangePoint& p) {
    for (const auto& [text, what] : detail::labelledTexts(p)) {
        if (detail::firstInvalidUtf8(*text)) {
            return Error{ErrorKind::NotEncodable, 0, 0,
                         detail::pointLabel(number, p.name) + "の" + std::string(what) +
                             "が UTF-8 ではありません"};
        }
    }
    return Error{ErrorKind::NotEncodable, 0, 0, detail::pointLabel(number, p.name)};
}

class CsvWriter final : public PointWriter {
  public:
    explicit CsvWriter(ByteSink& sink) : PointWriter(sink) {
        buffer() += detail::kUtf8Bom;
        buffer() += header();
    }

    std::optional<Error> add(const ExchangePoint& p, std::size_t number) override {
        if (auto e = detail::checkPosition(number, p)) return e;
        if (failed()) return std::nullopt;
        std::string& out = buffer();
        const std::size_t start = out.size();
        const Record* exact = p.exact ? &*p.exact : nullptr;
        appendField(out, exact ? exact->name : p.name);
        out.push_back(',');
        // Without the data file's own texts there is nothing exact to give; the position is in
        // the decimal columns and the reader takes it from there.
        appendField(out, exact ? exact->latitude : "");
        out.push_back(',');
        appendField(out, exact ? exact->longitude : "");
        out.push_back(',');
        out += detail::degreesText(p.latitude, false);
        out.push_back(',');
        out += detail::degreesText(p.longitude, true);
        out.push_back(',');
        if (exact) {
            appendField(out, exact->elevation);
        } else if (p.elevation) {
            out += detail::shortestDecimal(*p.elevation);
        }
        out.push_back(',');
        appendField(out, exact ? exact->index : p.index);
        out.push_back(',');
        appendField(out, exact ? exact->attribute : p.attribute);
        out.push_back(',');
        appendField(out, exact ? exact->comment : p.comment);
        out += "\r\n";
        // Everything else written is ASCII, and an ASCII byte ends any sequence that is not
        // UTF-8, so the row is UTF-8 exactly when every text is; only then is each text looked at.
        if (detail::firstInvalidUtf8(std::string_view(out).substr(start))) {
            out.resize(start);
            return checkTexts(number, p);
        }
        sendWhenFull();
        return std::nullopt;
    }

  private:
    [[nodiscard]] std::string_view tail() const override { return {}; }
};

// ---- reading

// One row's fields and the line it starts on.
struct Row {
    long line = 0;
    // The first count are this row's; those past them keep their room for the next rows.
    std::vector<std::string> fields;
    std::size_t count = 0;

    std::string& add() {
        if (count == fields.size()) fields.emplace_back();
        std::string& f = fields[count++];
        f.clear();
        return f;
    }
    [[nodiscard]] std::span<const std::string> all() const { return {fields.data(), count}; }
};

// Rows out of a text that comes a piece at a time. A row the pieces so far end inside is read
// again, whole, once more text has come.
class Parser {
  public:
    enum class Step { Row, More, End, Failed };

    // More text; what the rows read so far took is let go.
    void append(std::string_view text) {
        text_.erase(0, at_);
        at_ = 0;
        text_.append(text);
    }
    // No more text comes.
    void end() { end_ = true; }
    // The bytes of the row being read, for a caller that limits a row's length.
    [[nodiscard]] std::size_t pending() const { return text_.size() - at_; }
    [[nodiscard]] long line() const { return line_; }

    // The next row into row: Row; More when the text so far ends inside it; End at the end of
    // the text; Failed with error set.
    Step next(Row& row, std::optional<Error>& error) {
        if (at_ >= text_.size()) return end_ ? Step::End : Step::More;
        const std::size_t start = at_;
        const long startLine = line_;
        auto more = [&] {
            at_ = start;
            line_ = startLine;
            return Step::More;
        };
        const std::string_view t = text_;
        row.line = line_;
        row.count = 0;
        while (true) {
            std::string& field = row.add();
            if (t[at_] == '"') {
                const Step s = quotedField(t, field, error);
                if (s == Step::More) return more();
                if (s == Step::Failed) return s;
            } else {
                std::size_t stop = at_;
                while (stop < t.size() && t[stop] != ',' && t[stop] != '\r' && t[stop] != '\n') {
                    ++stop;
                }
                if (stop >= t.size() && !end_) return more();
                field.assign(t.substr(at_, stop - at_));
                at_ = stop;
            }
            if (at_ >= t.size()) return Step::Row;  // the last row, without a line end
            const char c = t[at_++];
            if (c == ',') {
                if (at_ < t.size()) continue;
                if (!end_) return more();
                row.add();  // "a," ends in an empty field
                return Step::Row;
            }
            if (c == '\r') {
                if (at_ >= t.size() && !end_) return more();  // CR LF cut in two?
                if (at_ < t.size() && t[at_] == '\n') ++at_;
            }
            ++line_;
            return Step::Row;
        }
    }

  private:
    Step quotedField(std::string_view t, std::string& field, std::optional<Error>& error) {
        const long start = line_;
        ++at_;
        while (true) {
            const std::size_t quote = t.find('"', at_);
            if (quote == std::string_view::npos) {
                if (!end_) return Step::More;
                error =
                    Error{ErrorKind::BadFormat, start, 0, "引用符（\"）で始まる欄が閉じていません"};
                return Step::Failed;
            }
            const std::string_view chunk = t.substr(at_, quote - at_);
            countLines(chunk);
            field.append(chunk);
            at_ = quote + 1;
            // A quote at the end of the text so far may be the first of a doubled one.
            if (at_ >= t.size() && !end_) return Step::More;
            if (at_ < t.size() && t[at_] == '"') {
                field.push_back('"');
                ++at_;
                continue;
            }
            break;
        }
        if (at_ < t.size() && t[at_] != ',' && t[at_] != '\r' && t[at_] != '\n') {
            error =
                Error{ErrorKind::BadFormat, line_, 0, "引用符（\"）で囲んだ欄の後に文字があります"};
            return Step::Failed;
        }
        if (field.find('\r') != std::string::npos) field = detail::normalizeLineBreaks(field);
        return Step::Row;
    }

    void countLines(std::string_view chunk) {
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            if (chunk[i] == '\n') {
                ++line_;
            } else if (chunk[i] == '\r' && (i + 1 >= chunk.size() || chunk[i + 1] != '\n')) {
                ++line_;
            }
        }
    }

    std::string text_;
    std::size_t at_ = 0;
    long line_ = 1;
    bool end_ = false;
};

// Half-width katakana U+FF61 to U+FF9F as their full-width forms.
constexpr std::array<char16_t, 63> kFullWidthKana = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ',
    u'ョ', u'ッ', u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ',
    u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ',
    u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ',
    u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜',
};

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::vector<char32_t> codePoints(std::string_view utf8) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (i + n > utf8.size()) break;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1Fu) : n == 3 ? (b & 0x0Fu) : (b & 0x07u);
        for (std::size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        out.push_back(c);
        i += n;
    }
    return out;
}

// A header name as it is compared: ASCII in lower case, full-width ASCII and half-width
// katakana in their usual widths, blanks removed. "Ｌａｔ （ＤＭＳ）" -> "lat(dms)",
// "ｲﾝﾃﾞｯｸｽ" -> "インデックス".
std::string columnKey(std::string_view name) {
    const std::vector<char32_t> in = codePoints(name);
    std::string out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c == ' ' || c == '\t' || c == 0x3000) continue;
        if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c >= 0xFF61 && c <= 0xFF9F) {
            c = kFullWidthKana[c - 0xFF61];
            const char32_t mark = i + 1 < in.size() ? in[i + 1] : 0;
            const bool voicable = (c >= u'カ' && c <= u'ト') || (c >= u'ハ' && c <= u'ホ');
            const bool halfVoicable = c >= u'ハ' && c <= u'ホ';
            if (mark == 0xFF9E && c == u'ウ') {
                c = u'ヴ';
                ++i;
            } else if (mark == 0xFF9E && voicable) {
                c += 1;
                ++i;
            } else if (mark == 0xFF9F && halfVoicable) {
                c += 2;
                ++i;
            }
        }
        appendUtf8(out, c);
    }
    return out;
}

using Field = RecordField;

// Header names a column is known by besides its field's label ("山名", "インデックス").
struct Known {
    std::string_view key;
    Field field;
};
constexpr std::array<Known, 19> kOtherNames{{
    {"name", Field::Name},      {"名前", Field::Name},
    {"名称", Field::Name},      {"地点名", Field::Name},
    {"lat", Field::Latitude},   {"latitude", Field::Latitude},
    {"lon", Field::Longitude},  {"lng", Field::Longitude},
    {"long", Field::Longitude}, {"longitude", Field::Longitude},
    {"ele", Field::Elevation},  {"elevation", Field::Elevation},
    {"alt", Field::Elevation},  {"altitude", Field::Elevation},
    {"index", Field::Index},    {"attribute", Field::Attribute},
    {"attr", Field::Attribute}, {"comment", Field::Comment},
    {"cmt", Field::Comment},
}};

std::optional<Field> knownField(std::string_view key) {
    for (const FieldInfo& f : kRecordFields) {
        if (f.label == key) return f.field;
    }
    for (const Known& k : kOtherNames) {
        if (k.key == key) return k.field;
    }
    return std::nullopt;
}

struct Column {
    std::size_t at = 0;
    std::string header;  // as the file writes it, for messages
};

// Where each field stands; packed and decimal kinds of the coordinates apart.
struct Columns {
    std::optional<Column> name, latPacked, lonPacked, latDecimal, lonDecimal, elevation, index,
        attribute, comment;
};

std::optional<Column>* slotFor(Columns& c, Field field, bool packed) {
    switch (field) {
        case Field::Name:
            return &c.name;
        case Field::Latitude:
            return packed ? &c.latPacked : &c.latDecimal;
        case Field::Longitude:
            return packed ? &c.lonPacked : &c.lonDecimal;
        case Field::Elevation:
            return &c.elevation;
        case Field::Index:
            return &c.index;
        case Field::Attribute:
            return &c.attribute;
        case Field::Comment:
            return &c.comment;
    }
    return nullptr;
}

// The field a header names and whether it calls itself packed; nullopt for names we do not know.
std::optional<std::pair<Field, bool>> fieldOf(std::string_view header) {
    std::string key = columnKey(header);
    bool packed = false;
    if (key.ends_with("_dms") || key.ends_with("-dms")) {
        key.resize(key.size() - 4);
        packed = true;
    } else if (const std::size_t open = key.find('(');
               open != std::string::npos && key.ends_with(")")) {
        const std::string inner = key.substr(open + 1, key.size() - open - 2);
        packed = inner == "度分秒" || inner == "dms";
        key.resize(open);
    }
    const std::optional<Field> field = knownField(key);
    if (!field) return std::nullopt;
    // Only a coordinate has a packed kind; "標高(度分秒)" is none of ours.
    if (packed && *field != Field::Latitude && *field != Field::Longitude) return std::nullopt;
    return std::pair{*field, packed};
}

bool allEmpty(const Row& row) {
    const auto fields = row.all();
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& f) { return f.empty(); });
}

class RowReader {
  public:
    RowReader(const Columns& columns, std::size_t width) : c_(columns), width_(width) {}

    // Fills p from the row.
    std::optional<Error> read(const Row& row, long item, ExchangePoint& p) {
        if (row.count != width_) {
            return Error{ErrorKind::BadFormat, row.line, 0,
                         "欄の数（" + std::to_string(row.count) + "）が見出し（" +
                             std::to_string(width_) + "）と違います"};
        }
        row_ = &row;
        p.line = row.line;
        p.item = item;
        std::string_view latText, lonText;
        if (auto e = coordinate(c_.latPacked, c_.latDecimal, 90.0, p.latitude, latText)) return e;
        if (auto e = coordinate(c_.lonPacked, c_.lonDecimal, 180.0, p.longitude, lonText)) {
            return e;
        }
        const std::string_view elevation = field(c_.elevation);
        if (!detail::trimBlanks(elevation).empty()) {
            p.elevation = core::strictNumber(elevation);
            if (!p.elevation) return notANumber(*c_.elevation, elevation);
        }
        p.name = detail::trimBlanks(field(c_.name));
        p.index = detail::trimBlanks(field(c_.index));
        p.attribute = detail::trimBlanks(field(c_.attribute));
        p.comment = detail::trimBlanks(field(c_.comment));
        if (!latText.empty() && !lonText.empty()) {
            p.exact = Record{std::string(field(c_.name)),   std::string(latText),
                             std::string(lonText),          std::string(elevation),
                             std::string(field(c_.index)),  std::string(field(c_.attribute)),
                             std::string(field(c_.comment))};
        }
        return std::nullopt;
    }

  private:
    std::string_view field(const std::optional<Column>& c) const {
        return c ? std::string_view(row_->fields[c->at]) : std::string_view();
    }

    Error notANumber(const Column& c, std::string_view text) const {
        const bool empty = detail::trimBlanks(text).empty();
        return Error{ErrorKind::NotANumber, row_->line, 0,
                     "「" + c.header + "」の欄" + (empty ? "が空です" : detail::quoted(text))};
    }

    Error outOfRange(const Column& c, std::string_view text, double limit) const {
        const std::string l = core::plainNumber(limit);
        return Error{ErrorKind::BadFormat, row_->line, 0,
                     "「" + c.header + "」の欄" + detail::quoted(text) + "が -" + l + "〜" + l +
                         " 度の範囲にありません"};
    }

    // A latitude or longitude: the packed text, when its column is there and filled, is checked
    // and kept in packedText; the position is the decimal column's, else the packed text's.
    std::optional<Error> coordinate(const std::optional<Column>& packed,
                                    const std::optional<Column>& decimal, double limit,
                                    double& position, std::string_view& packedText) const {
        const std::string_view p = field(packed);
        const std::string_view d = field(decimal);
        const bool havePacked = !detail::trimBlanks(p).empty();
        const bool haveDecimal = !detail::trimBlanks(d).empty();
        if (!havePacked && !haveDecimal) return notANumber(decimal ? *decimal : *packed, "");
        if (havePacked) {
            const auto v = core::strictNumber(p);
            if (!v) return notANumber(*packed, p);
            if (!core::pairsBelowSixty(*v)) {
                return Error{ErrorKind::BadFormat, row_->line, 0,
                             "「" + packed->header + "」の欄" + detail::quoted(p) +
                                 "の分か秒が 60 以上です"};
            }
            position = core::DR(*v);
            if (std::fabs(position) > limit) return outOfRange(*packed, p, limit);
            packedText = p;
        }
        if (haveDecimal) {
            const auto v = core::strictNumber(d);
            if (!v) return notANumber(*decimal, d);
            if (std::fabs(*v) > limit) return outOfRange(*decimal, d, limit);
            position = *v;
        }
        return std::nullopt;
    }

    const Columns& c_;
    std::size_t width_;
    const Row* row_ = nullptr;
};

std::string headerList(const Row& header) {
    std::string out;
    for (const std::string& h : header.all()) out += detail::quoted(h);
    return out;
}

// The longest row a file may have: a hundred times what our rows take at their longest, and
// what keeps a quote that never closes from taking the rest of the file into one field.
constexpr std::size_t kMaxRowBytes = std::size_t{4} << 20;

std::string badUtf8(const detail::Utf8Scan& scan, bool guessed) {
    std::string what = "UTF-8 として読めないバイトがあります（この行の" +
                       std::to_string(scan.badColumn()) + "バイト目";
    // Mostly UTF-8, so CP932 would turn its texts into others.
    if (guessed) what += "。ほかは UTF-8 として読めるので Shift_JIS とは見なしません";
    return what + "）";
}

// Which encoding the file is read in: a mark says UTF-8; the user's word; else the guess, from
// every byte of the file.
Result<std::pair<TextEncoding, bool>> encodingOf(const ExchangeSource& source,
                                                 TextEncoding requested) {
    auto reader = detail::ChunkReader::open(source);
    if (!reader) return reader.error();
    auto piece = reader->next();
    if (!piece) return piece.error();
    const bool bom = piece->starts_with(detail::kUtf8Bom);
    if (bom) return std::pair{TextEncoding::Utf8, true};
    if (requested != TextEncoding::Guess) return std::pair{requested, false};
    detail::Utf8Scan scan;
    while (!piece->empty()) {
        scan.feed(*piece);
        piece = reader->next();
        if (!piece) return piece.error();
    }
    scan.finish();
    if (scan.valid()) return std::pair{TextEncoding::Utf8, false};
    // CP932 kanji make byte pairs that happen to be valid UTF-8 (緯度 is 88 DC 93 78, and DC 93
    // is U+0713), but few next to their bytes that are not; a UTF-8 file with a stray byte has it
    // the other way round.
    if (scan.sequences() < scan.badBytes()) return std::pair{TextEncoding::Cp932, false};
    return Error{ErrorKind::BadFormat, scan.badLine(), 0, badUtf8(scan, true)};
}

// The file's text as UTF-8, a piece at a time: checked as it comes, or decoded from CP932 in
// whole characters.
class TextPieces {
  public:
    TextPieces(detail::ChunkReader reader, TextEncoding encoding, bool bom)
        : reader_(std::move(reader)), cp932_(encoding == TextEncoding::Cp932), bom_(bom) {}

    // The next piece; empty at the end.
    Result<std::string_view> next() {
        while (true) {
            auto piece = reader_.next();
            if (!piece) return piece.error();
            std::string_view bytes = *piece;
            const bool last = bytes.empty();
            if (bom_) {
                bytes.remove_prefix(detail::kUtf8Bom.size());
                bom_ = false;
            }
            if (!cp932_) {
                if (last) {
                    scan_.finish();
                } else {
                    scan_.feed(bytes);
                }
                if (!scan_.valid()) {
                    return Error{ErrorKind::BadFormat, scan_.badLine(), 0, badUtf8(scan_, false)};
                }
                if (last || !bytes.empty()) return bytes;
                continue;
            }
            // Decoding keeps every ASCII byte and no CP932 character has a comma, quote or line
            // end as its second byte, so rows and fields stay where they are.
            pending_.append(bytes);
            const std::size_t whole =
                last ? pending_.size() : detail::wholeCp932Characters(pending_);
            decoded_ = decodeCp932(std::string_view(pending_).substr(0, whole));
            pending_.erase(0, whole);
            if (last || !decoded_.empty()) return std::string_view(decoded_);
        }
    }

  private:
    detail::ChunkReader reader_;
    bool cp932_;
    bool bom_;
    detail::Utf8Scan scan_;
    std::string pending_, decoded_;
};

}  // namespace

std::unique_ptr<PointWriter> csvWriter(ByteSink& sink) {
    return std::make_unique<CsvWriter>(sink);
}

Result<std::string> csvBytes(std::span<const ExchangePoint> points) {
    StringSink sink;
    sink.bytes().reserve(points.size() * 160 + 128);
    if (const Status s = writeAll(*csvWriter(sink), points); !s) return s.error();
    return std::move(sink.bytes());
}

Status writeCsv(const std::string& path, std::span<const ExchangePoint> points) {
    auto sink = FileSink::create(path);
    if (!sink) return sink.error();
    if (const Status s = writeAll(*csvWriter(*sink), points); !s) return s;
    return sink->commit();
}

Result<std::vector<std::string>> readCsvPoints(const ExchangeSource& source,
                                               const PointReceiver& receive,
                                               TextEncoding encoding) {
    const auto chosen = encodingOf(source, encoding);
    if (!chosen) return chosen.error();
    auto reader = detail::ChunkReader::open(source);
    if (!reader) return reader.error();
    TextPieces text(std::move(reader).value(), chosen->first, chosen->second);

    Parser parser;
    Row row;
    std::optional<Error> error;
    // The next row that is not empty; nullopt at the end, or with error set.
    auto nextRow = [&]() -> bool {
        while (true) {
            const Parser::Step step = parser.next(row, error);
            if (step == Parser::Step::Row) {
                if (!allEmpty(row)) return true;
                continue;
            }
            if (step != Parser::Step::More) return false;
            if (parser.pending() > kMaxRowBytes) {
                error = Error{ErrorKind::BadFormat, parser.line(), 0,
                              "行が長すぎます（4 MiB を超えています。引用符（\"）が閉じていない"
                              "のかもしれません）"};
                return false;
            }
            auto piece = text.next();
            if (!piece) {
                error = piece.error();
                return false;
            }
            if (piece->empty()) {
                parser.end();
            } else {
                parser.append(*piece);
            }
        }
    };

    if (!nextRow()) {
        if (error) return *error;
        return Error{ErrorKind::BadFormat, 0, 0, "見出しの行がありません（空のファイルです）"};
    }
    std::vector<std::string> warnings;
    Columns columns;
    const Row header = row;
    for (std::size_t i = 0; i < header.count; ++i) {
        const std::string& h = header.fields[i];
        const std::string place = detail::quoted(h) + "（" + std::to_string(i + 1) + "列目）";
        const auto known = fieldOf(h);
        if (!known) {
            warnings.push_back("列" + place + "は読み込みません");
            continue;
        }
        std::optional<Column>* slot = slotFor(columns, known->first, known->second);
        if (*slot) {
            warnings.push_back("列" + place + "は列" + detail::quoted((*slot)->header) +
                               "と同じ項目なので読み込みません");
            continue;
        }
        *slot = Column{i, h};
    }
    std::string missing;
    for (const auto& [field, absent] :
         {std::pair{Field::Name, !columns.name},
          std::pair{Field::Latitude, !columns.latPacked && !columns.latDecimal},
          std::pair{Field::Longitude, !columns.lonPacked && !columns.lonDecimal}}) {
        if (!absent) continue;
        if (!missing.empty()) missing += "・";
        missing += fieldInfo(field).label;
    }
    if (!missing.empty()) {
        return Error{
            ErrorKind::BadFormat, header.line, 0,
            "見出しに" + missing + "の列がありません（見出し: " + headerList(header) + "）"};
    }

    RowReader rows(columns, header.count);
    long item = 0;
    while (nextRow()) {
        ExchangePoint p;
        if (auto e = rows.read(row, ++item, p)) return *e;
        if (const Status s = receive(std::move(p)); !s) return s.error();
    }
    if (error) return *error;
    if (item == 0) return Error{ErrorKind::BadFormat, 0, 0, "見出しの後に地点の行がありません"};
    return warnings;
}

Result<ExchangeRead> readCsv(const std::string& path) {
    return collectPoints(readCsvPoints, ExchangeSource::file(path),
                         static_cast<std::size_t>(sizeHint(path) / 40));
}

Result<ExchangeRead> readCsvFromBytes(std::string_view bytes) {
    return collectPoints(readCsvPoints, ExchangeSource::memory(bytes), bytes.size() / 40);
}

}  // namespace ridgemap::data
