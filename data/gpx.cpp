#include "data/gpx.hpp"

#include <expat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/exchangetext.hpp"
#include "data/fileio.hpp"

namespace ridgemap::data {
namespace {

constexpr const char* kGpx11 = "http://www.topografix.com/GPX/1/1";
constexpr const char* kSchemaLocation =
    "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";

// The extension writes the record's fields in the table's order, under their GPX names, as
// attributes: a value keeps its blanks, tabs and line breaks through pugixml and programs that
// reindent or trim element texts (gpsbabel does), and the record costs one node, not fifteen.

// ---- writing

struct AppendingWriter : pugi::xml_writer {
    explicit AppendingWriter(std::string& out) : out(out) {}
    void write(const void* data, std::size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
    std::string& out;
};

std::optional<Error> checkTexts(std::size_t number, const ExchangePoint& p) {
    auto text = [&](std::string_view t, std::string_view label) -> std::optional<Error> {
        auto bad = [&](const std::string& what) {
            return Error{ErrorKind::NotEncodable, 0, 0,
                         detail::pointLabel(number, p.name) + "の" + std::string(label) + what};
        };
        if (detail::firstInvalidUtf8(t)) return bad("が UTF-8 ではありません");
        if (const auto c = detail::firstNonXmlChar(t)) {
            return bad("に GPX に書けない文字（" + detail::codePointName(*c) + "）があります");
        }
        return std::nullopt;
    };
    for (const auto& [t, label] : detail::labelledTexts(p)) {
        if (auto e = text(*t, label)) return e;
    }
    return std::nullopt;
}

bool holdsNul(const ExchangePoint& p) {
    auto nul = [](const std::string& t) {
        return std::memchr(t.data(), '\0', t.size()) != nullptr;
    };
    if (nul(p.name) || nul(p.index) || nul(p.attribute) || nul(p.comment)) return true;
    if (!p.exact) return false;
    return std::any_of(kRecordFields.begin(), kRecordFields.end(),
                       [&](const FieldInfo& f) { return nul((*p.exact).*f.member); });
}

// Whether written bytes hold only what a GPX file may: UTF-8 throughout, no U+FFFE or U+FFFF,
// and no character reference but those pugixml writes for a tab or line break in an attribute
// (it writes every control character as one, and an "&" of a text as "&amp;"). Looking once at
// a point's bytes costs less than looking at each of its texts; only a point that fails is
// searched for the text to blame.
bool writtenClean(std::string_view out) {
    if (detail::firstInvalidUtf8(out)) return false;
    if (out.find("\xEF\xBF\xBE") != std::string_view::npos ||
        out.find("\xEF\xBF\xBF") != std::string_view::npos) {
        return false;
    }
    for (std::size_t at = out.find("&#"); at != std::string_view::npos;
         at = out.find("&#", at + 2)) {
        unsigned n = 0;
        std::from_chars(out.data() + at + 2, out.data() + out.size(), n);
        if (n != '\t' && n != '\n' && n != '\r') return false;
    }
    return true;
}

void assign(pugi::xml_attribute a, std::string_view text) {
    a.set_value(text.data(), text.size());
}
void assign(pugi::xml_text t, std::string_view text) {
    t.set(text.data(), text.size());
}

// An attribute's value or an element's text as the file holds it: a line break reads back as LF
// whatever it was written as.
template <class Node>
void setValue(Node node, std::string_view text) {
    if (text.find('\r') == std::string_view::npos) {
        assign(node, text);
    } else {
        assign(node, detail::normalizeLineBreaks(text));
    }
}

// One waypoint's elements and attributes, kept from point to point: points mostly have the same
// elements, and setting values costs far less than making nodes and taking them down again. A
// point with other elements than the one before builds the tree anew.
class WaypointTree {
  public:
    // The tree holding the point, printed as a tree of that point alone would be.
    pugi::xml_node fill(const ExchangePoint& p) {
        const std::string lat = detail::degreesText(p.latitude, false);
        const std::string lon = detail::degreesText(p.longitude, true);
        const std::string ele = p.elevation ? detail::shortestDecimal(*p.elevation) : std::string();
        // In the order GPX wants them.
        const std::array<std::string_view, kTexts> texts{
            ele, detail::trimBlanks(p.name), detail::trimBlanks(p.comment),
            detail::trimBlanks(p.index), detail::trimBlanks(p.attribute)};
        unsigned shape = p.exact ? 1u << kTexts : 0u;
        for (std::size_t i = 0; i < kTexts; ++i) {
            if (i == 0 ? p.elevation.has_value() : !texts[i].empty()) shape |= 1u << i;
        }
        if (wpt_.empty() || shape != shape_) build(shape);
        setValue(lat_, lat);
        setValue(lon_, lon);
        for (std::size_t i = 0; i < kTexts; ++i) {
            if ((shape & (1u << i)) != 0) setValue(texts_[i], texts[i]);
        }
        if (p.exact) {
            setValue(recordLat_, lat);
            setValue(recordLon_, lon);
            for (std::size_t f = 0; f < kRecordFields.size(); ++f) {
                setValue(fields_[f], (*p.exact).*kRecordFields[f].member);
            }
        }
        return wpt_;
    }

  private:
    static constexpr std::size_t kTexts = 5;
    static constexpr std::array<const char*, kTexts> kTextNames{"ele", "name", "cmt", "desc",
                                                                "type"};

    void build(unsigned shape) {
        if (!wpt_.empty()) doc_.remove_child(wpt_);
        shape_ = shape;
        wpt_ = doc_.append_child("wpt");
        lat_ = wpt_.append_attribute("lat");
        lon_ = wpt_.append_attribute("lon");
        for (std::size_t i = 0; i < kTexts; ++i) {
            texts_[i] = (shape & (1u << i)) != 0 ? wpt_.append_child(kTextNames[i]).text()
                                                 : pugi::xml_text();
        }
        if ((shape & (1u << kTexts)) == 0) return;
        pugi::xml_node record = wpt_.append_child("extensions").append_child("ridgemap:record");
        recordLat_ = record.append_attribute("lat");
        recordLon_ = record.append_attribute("lon");
        for (std::size_t f = 0; f < kRecordFields.size(); ++f) {
            fields_[f] = record.append_attribute(kRecordFields[f].gpxName);
        }
    }

    pugi::xml_document doc_;
    pugi::xml_node wpt_;
    unsigned shape_ = 0;
    pugi::xml_attribute lat_, lon_, recordLat_, recordLon_;
    std::array<pugi::xml_text, kTexts> texts_;
    std::array<pugi::xml_attribute, kRecordFieldCount> fields_;
};

// The file around its points as pugixml writes it: the declaration and the gpx start tag, and
// the end tag. Cut from a document holding a stand-in where the points go.
struct Envelope {
    std::string head, tail;
};

const Envelope& gpxEnvelope() {
    static const Envelope envelope = [] {
        pugi::xml_document doc;
        pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        pugi::xml_node gpx = doc.append_child("gpx");
        gpx.append_attribute("version") = "1.1";
        gpx.append_attribute("creator") = "RIDGEMAP";
        gpx.append_attribute("xmlns") = kGpx11;
        gpx.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
        gpx.append_attribute("xsi:schemaLocation") = kSchemaLocation;
        const std::string ours(kGpxNamespace);
        gpx.append_attribute("xmlns:ridgemap") = ours.c_str();
        gpx.append_child(pugi::node_pi).set_name("points");
        std::string out;
        AppendingWriter writer(out);
        doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
        constexpr std::string_view kStandIn = "  <?points?>\n";
        const std::size_t at = out.find(kStandIn);
        return Envelope{out.substr(0, at), out.substr(at + kStandIn.size())};
    }();
    return envelope;
}

// One waypoint's tree at a time, printed and filled again for the next: the file reads the same
// as a tree of every point would print, in the memory of one.
class GpxWriter final : public PointWriter {
  public:
    explicit GpxWriter(ByteSink& sink) : PointWriter(sink) { buffer() += gpxEnvelope().head; }

    std::optional<Error> add(const ExchangePoint& p, std::size_t number) override {
        if (auto e = detail::checkPosition(number, p)) return e;
        // pugixml keeps its texts NUL-terminated and would print one cut at its NUL: such a
        // point is refused as any other control character is.
        if (holdsNul(p)) return checkTexts(number, p);
        if (failed()) return std::nullopt;
        std::string& out = buffer();
        const std::size_t start = out.size();
        AppendingWriter writer(out);
        tree_.fill(p).print(writer, "  ", pugi::format_indent, pugi::encoding_utf8, 1);
        if (!writtenClean(std::string_view(out).substr(start))) {
            out.resize(start);
            if (auto e = checkTexts(number, p)) return e;
            return Error{ErrorKind::NotEncodable, 0, 0, detail::pointLabel(number, p.name)};
        }
        sendWhenFull();
        return std::nullopt;
    }

  private:
    [[nodiscard]] std::string_view tail() const override { return gpxEnvelope().tail; }

    WaypointTree tree_;
};

// ---- reading

// Between a name's namespace, its local name and its prefix in what expat hands over: a byte no
// XML name can hold.
constexpr char kSeparator = '\x01';

struct QName {
    std::string_view uri, local;
};

// "uri^local" or "local", as expat gives names with their namespaces.
QName nameOf(const char* raw) {
    const std::string_view all(raw);
    const std::size_t at = all.rfind(kSeparator);
    if (at == std::string_view::npos) return {{}, all};
    return {all.substr(0, at), all.substr(at + 1)};
}

bool isCp932Name(std::string encoding) {
    for (char& c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return encoding == "shift_jis" || encoding == "shift-jis" || encoding == "sjis" ||
           encoding == "x-sjis" || encoding == "windows-31j" || encoding == "cp932" ||
           encoding == "ms932" || encoding == "ms_kanji";
}

bool isUtf8Name(std::string encoding) {
    for (char& c : encoding) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return encoding.empty() || encoding == "utf-8" || encoding == "utf8" ||
           encoding == "us-ascii" || encoding == "ascii";
}

// The encoding the XML declaration at the start of the file names, as expat reads it; empty
// without a declaration. The parser that reads the file is then told the encoding: one
// declaration is all that expat would let decide it, and CP932 is ours to decode.
std::string declaredEncoding(std::string_view head) {
    if (!head.starts_with("<?xml")) return {};
    const std::size_t end = head.find("?>");
    if (end == std::string_view::npos) return {};
    std::string encoding;
    XML_Parser p = XML_ParserCreate("UTF-8");
    if (p == nullptr) return {};
    XML_SetUserData(p, &encoding);
    XML_SetXmlDeclHandler(p, [](void* out, const XML_Char*, const XML_Char* name, int) {
        if (name != nullptr) *static_cast<std::string*>(out) = name;
    });
    static_cast<void>(XML_Parse(p, head.data(), static_cast<int>(end + 2), XML_FALSE));
    XML_ParserFree(p);
    return encoding;
}

// expat's own memory (its buffer, the names and attributes of the open tags) counted per parser
// and held below a limit: a single tag, comment or nesting the size of the file would otherwise
// take memory the size of the file. Each block carries its size and its budget in front.
constexpr std::size_t kParserBytes = std::size_t{32} << 20;

struct Budget {
    std::size_t used = 0;
};
thread_local Budget* currentBudget = nullptr;

struct alignas(std::max_align_t) BlockHead {
    std::size_t size;
    Budget* budget;
};

void* budgetMalloc(std::size_t size) {
    Budget* budget = currentBudget;
    if (budget != nullptr && budget->used + size > kParserBytes) return nullptr;
    auto* head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size));
    if (head == nullptr) return nullptr;
    *head = {size, budget};
    if (budget != nullptr) budget->used += size;
    return head + 1;
}

void budgetFree(void* block) {
    if (block == nullptr) return;
    BlockHead* head = static_cast<BlockHead*>(block) - 1;
    if (head->budget != nullptr) head->budget->used -= head->size;
    std::free(head);
}

void* budgetRealloc(void* block, std::size_t size) {
    if (block == nullptr) return budgetMalloc(size);
    BlockHead* head = static_cast<BlockHead*>(block) - 1;
    Budget* budget = head->budget;
    const std::size_t old = head->size;
    if (budget != nullptr && budget->used - old + size > kParserBytes) return nullptr;
    auto* moved = static_cast<BlockHead*>(std::realloc(head, sizeof(BlockHead) + size));
    if (moved == nullptr) return nullptr;
    moved->size = size;
    if (budget != nullptr) budget->used = budget->used - old + size;
    return moved + 1;
}

const XML_Memory_Handling_Suite kBudgetedMemory{budgetMalloc, budgetRealloc, budgetFree};

// What is wrong at the place expat stopped, when it is a character: one XML cannot hold, as a
// byte or by a reference; nullopt for anything else.
std::optional<std::string> characterFault(std::string_view at) {
    if (at.starts_with("&#")) {
        const bool hex = at.size() > 2 && at[2] == 'x';
        std::uint64_t value = 0;
        bool digits = false;
        for (std::size_t i = hex ? 3 : 2; i < at.size() && at[i] != ';' && i < 24; ++i) {
            const auto c = static_cast<unsigned char>(at[i]);
            const int d = std::isdigit(c)                ? c - '0'
                          : hex && std::isxdigit(c) != 0 ? std::tolower(c) - 'a' + 10
                                                         : -1;
            if (d < 0) break;
            value = std::min<std::uint64_t>(value * (hex ? 16 : 10) + static_cast<unsigned>(d),
                                            0xFFFFFFFFu);
            digits = true;
        }
        const bool scalar = digits && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        if (!scalar) return "XML で使えない文字参照";
        return "XML で使えない文字（" + detail::codePointName(static_cast<char32_t>(value)) + "）";
    }
    if (at.empty()) return std::nullopt;
    const auto b = static_cast<unsigned char>(at[0]);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
        return "XML で使えない文字（" + detail::codePointName(b) + "）";
    }
    if (at.starts_with("\xEF\xBF\xBE") || at.starts_with("\xEF\xBF\xBF")) {
        return "XML で使えない文字（" +
               detail::codePointName(static_cast<unsigned char>(at[2]) == 0xBE ? 0xFFFE : 0xFFFF) +
               "）";
    }
    return std::nullopt;
}

bool notUtf8At(std::string_view at) {
    if (at.empty() || static_cast<unsigned char>(at[0]) < 0x80) return false;
    const auto bad = detail::firstInvalidUtf8(at.substr(0, 4));
    return bad && *bad == 0;
}

struct OpenTag {
    std::string_view name;       // local
    std::string_view attribute;  // whose value the end of the bytes is in; empty outside values
};

// The start tag the bytes end inside, read from its "<": nullopt when they end outside one.
std::optional<OpenTag> openTagAt(std::string_view before) {
    const std::size_t open = before.rfind('<');
    if (open == std::string_view::npos) return std::nullopt;
    const std::string_view tag = before.substr(open);
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t i = 1;
    while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
    OpenTag out;
    out.name = tag.substr(1, i - 1);
    if (const std::size_t colon = out.name.find(':'); colon != std::string_view::npos) {
        out.name.remove_prefix(colon + 1);
    }
    while (i < tag.size()) {
        while (i < tag.size() && isBlank(tag[i])) ++i;
        if (i < tag.size() && (tag[i] == '>' || tag[i] == '/')) return std::nullopt;
        const std::size_t begin = i;
        while (i < tag.size() && tag[i] != '=' && !isBlank(tag[i])) ++i;
        const std::string_view attribute = tag.substr(begin, i - begin);
        while (i < tag.size() && (isBlank(tag[i]) || tag[i] == '=')) ++i;
        if (i >= tag.size()) break;
        const char quote = tag[i];
        if (quote != '"' && quote != '\'') return std::nullopt;
        const std::size_t close = tag.find(quote, i + 1);
        if (close == std::string_view::npos) {
            out.attribute = attribute;
            return out;
        }
        i = close + 1;
    }
    return out;
}

// Lines of the text given to the parser, counted as expat counts them (CR LF, LF and CR each end
// one): what XML_GetCurrentLineNumber says, found with memchr where it walks every character
// again, which took a third of the reading. Copies of the current piece and the one before are
// kept, since a tag can start in one and end in the next; a place further back is left to expat.
class Lines {
  public:
    // The next text the parser is given.
    void feed(std::string_view text) {
        // What is left of the current piece is counted to its end, where the next one starts.
        countTo(start_ + current_.size());
        previous_.swap(current_);
        previousStart_ = start_;
        previousLine_ = startLine_;
        previousAfterCr_ = startAfterCr_;
        start_ += previous_.size();
        current_.assign(text);
        startLine_ = line_;
        startAfterCr_ = afterCr_;
    }
    // The line of a byte offset in the text, or nullopt when it is further back than the piece
    // before the current one.
    std::optional<long> at(std::uint64_t offset) {
        if (offset < previousStart_) return std::nullopt;
        if (offset < at_) {
            // Back into a piece already counted past: from that piece's start again.
            const bool inPrevious = offset < start_;
            at_ = inPrevious ? previousStart_ : start_;
            line_ = inPrevious ? previousLine_ : startLine_;
            afterCr_ = inPrevious ? previousAfterCr_ : startAfterCr_;
        }
        countTo(offset);
        return line_;
    }

  private:
    void countTo(std::uint64_t offset) {
        if (at_ < start_) {
            const std::uint64_t stop = std::min<std::uint64_t>(offset, start_);
            count(std::string_view(previous_).substr(static_cast<std::size_t>(at_ - previousStart_),
                                                     static_cast<std::size_t>(stop - at_)));
            at_ = stop;
        }
        if (offset > at_) {
            const std::uint64_t stop = std::min<std::uint64_t>(offset, start_ + current_.size());
            count(std::string_view(current_).substr(static_cast<std::size_t>(at_ - start_),
                                                    static_cast<std::size_t>(stop - at_)));
            at_ = stop;
        }
    }

    void count(std::string_view t) {
        if (t.empty()) return;
        if (std::memchr(t.data(), '\r', t.size()) == nullptr) {
            const char* p = t.data();
            const char* end = p + t.size();
            if (afterCr_ && *p == '\n') ++p;  // the LF of a CR LF the pieces cut apart
            while ((p = static_cast<const char*>(
                        std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
                ++line_;
                ++p;
            }
            afterCr_ = false;
            return;
        }
        for (const char c : t) {
            if (c == '\r' || (c == '\n' && !afterCr_)) ++line_;
            afterCr_ = c == '\r';
        }
    }

    std::string previous_, current_;
    std::uint64_t previousStart_ = 0, start_ = 0;  // byte offsets where the pieces start
    long previousLine_ = 1, startLine_ = 1;        // and their first lines
    bool previousAfterCr_ = false, startAfterCr_ = false;
    std::uint64_t at_ = 0;  // counted up to here
    long line_ = 1;
    bool afterCr_ = false;
};

class GpxReader {
  public:
    GpxReader(const PointReceiver& receive, bool cp932) : receive_(receive), cp932_(cp932) {}
    GpxReader(const GpxReader&) = delete;
    GpxReader& operator=(const GpxReader&) = delete;
    ~GpxReader() {
        if (parser_ != nullptr) XML_ParserFree(parser_);
    }

    Result<std::vector<std::string>> read(detail::ChunkReader& reader, std::string_view first) {
        // The budget applies to what the parser allocates while it is made, and is carried in
        // each block to where it is freed.
        currentBudget = &budget_;
        parser_ = XML_ParserCreate_MM("UTF-8", &kBudgetedMemory, &kSeparator);
        currentBudget = nullptr;
        if (parser_ == nullptr) return Error{ErrorKind::BadFormat, 0, 0, kNoMemory};
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &GpxReader::onStart, &GpxReader::onEnd);
        XML_SetCharacterDataHandler(parser_, &GpxReader::onText);
        XML_SetStartDoctypeDeclHandler(parser_, &GpxReader::onDoctype);

        std::string_view piece = first;
        std::size_t want = detail::ChunkReader::kPiece;
        while (true) {
            const bool last = piece.empty();
            const long before = events_;
            currentBudget = &budget_;
            const bool parsed = feed(piece, last);
            currentBudget = nullptr;
            if (!parsed) return error_ ? *error_ : parseError();
            if (last) break;
            // A tag or comment longer than a piece is read again from its start at every piece
            // (expat holds it until it ends): pieces that double while no event comes keep that
            // to twice its length.
            want =
                events_ == before ? std::min(want * 2, kLongestPiece) : detail::ChunkReader::kPiece;
            auto next = reader.next(want);
            if (!next) return next.error();
            piece = *next;
        }
        return finish();
    }

  private:
    static constexpr const char* kNoMemory =
        "ひとつのタグや注釈が大きすぎるか、要素の入れ子が深すぎて読めません";
    static constexpr std::size_t kLongestPiece = std::size_t{8} << 20;

    enum Text { Name, Cmt, Desc, Type, Ele, TextCount };
    static constexpr std::array<const char*, TextCount> kTextLabels{
        "名前（name）", "コメント（cmt）", "説明（desc）", "種類（type）", "標高（ele）"};

    bool feed(std::string_view piece, bool last) {
        if (!cp932_) return parse(piece, last);
        // CP932 comes in whole characters only: a lead byte at the piece's end waits for its
        // partner, as decoding the two apart would make two wrong characters of one right one.
        pending_.append(piece);
        const std::size_t whole = last ? pending_.size() : detail::wholeCp932Characters(pending_);
        const std::string text = decodeCp932(std::string_view(pending_).substr(0, whole));
        pending_.erase(0, whole);
        return parse(text, last);
    }

    // The pieces are at most kLongestPiece long, and decoded CP932 at most three times as long
    // (a half-width katakana takes three bytes in UTF-8): an int counts them.
    bool parse(std::string_view text, bool last) {
        lines_.feed(text);
        return XML_Parse(parser_, text.data(), static_cast<int>(text.size()),
                         last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
    }

    // ---- events

    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<GpxReader*>(self)->start(nameOf(name), attributes);
    }
    static void XMLCALL onEnd(void* self, const XML_Char*) { static_cast<GpxReader*>(self)->end(); }
    static void XMLCALL onText(void* self, const XML_Char* text, int length) {
        static_cast<GpxReader*>(self)->text(
            std::string_view(text, static_cast<std::size_t>(length)));
    }
    static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int) {
        auto* r = static_cast<GpxReader*>(self);
        r->stop(Error{ErrorKind::BadFormat, r->lineNow(), 0,
                      "文書型宣言（DOCTYPE）のある GPX は読みません（実体の展開を防ぐため）"});
    }

    void start(const QName& n, const XML_Char** attributes) {
        ++events_;
        ++depth_;
        if (error_) return;
        if (depth_ == 1) {
            rootSeen_ = true;
            if (n.local != "gpx") {
                stop(Error{
                    ErrorKind::BadFormat, lineNow(), 0,
                    "GPX ではありません（最上位の要素が「" + writtenName(n.local) + "」です）"});
            }
            return;
        }
        if (pointDepth_ != 0) {
            startInPoint(n, attributes);
        } else if (depth_ == 2) {
            if (n.local == "wpt") {
                startPoint(attributes, false);
            } else if (n.local == "rte") {
                routeDepth_ = depth_;
            } else if (n.local == "trk") {
                trackDepth_ = depth_;
                ++tracks_;
            }
        } else if (depth_ == 3 && routeDepth_ == 2 && n.local == "rtept") {
            startPoint(attributes, true);
        } else if (depth_ == 3 && trackDepth_ == 2 && n.local == "trkseg") {
            segmentDepth_ = depth_;
        } else if (depth_ == 4 && segmentDepth_ == 3 && n.local == "trkpt") {
            ++trackPoints_;
        }
    }

    void end() {
        ++events_;
        if (!error_) {
            if (depth_ == textDepth_) {
                textDepth_ = 0;
            } else if (depth_ == pointDepth_) {
                endPoint();
            }
        }
        if (depth_ == extensionsDepth_) extensionsDepth_ = 0;
        if (depth_ == routeDepth_) routeDepth_ = 0;
        if (depth_ == trackDepth_) trackDepth_ = 0;
        if (depth_ == segmentDepth_) segmentDepth_ = 0;
        --depth_;
    }

    // Only a text right inside the element is its text; comments and child elements are passed
    // over, CDATA sections are text.
    void text(std::string_view t) {
        ++events_;
        if (error_ || textDepth_ == 0 || depth_ != textDepth_) return;
        std::string& into = texts_[text_];
        if (into.size() + t.size() > kMaxPointTextBytes) {
            stop(pointError(ErrorKind::BadFormat, std::string(kTextLabels[text_]) +
                                                      "が長すぎます（1 MiB を超えています）"));
            return;
        }
        into.append(t);
    }

    void startPoint(const XML_Char** attributes, bool route) {
        point_ = ExchangePoint{};
        route_ = route;
        pointDepth_ = depth_;
        point_.item = ++items_;
        point_.line = lineNow();
        seen_.fill(false);
        haveRecord_ = false;
        const char* lat = nullptr;
        const char* lon = nullptr;
        for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
            if (std::strcmp(a[0], "lat") == 0) lat = a[1];
            if (std::strcmp(a[0], "lon") == 0) lon = a[1];
        }
        for (const auto& [value, what, limit, into, written] :
             {std::tuple{lat, "緯度（lat）", 90.0, &point_.latitude, &lat_},
              std::tuple{lon, "経度（lon）", 180.0, &point_.longitude, &lon_}}) {
            if (value == nullptr) {
                return stop(pointError(ErrorKind::BadFormat, std::string(what) + "がありません"));
            }
            const auto v = core::strictNumber(value);
            if (!v) return stop(pointError(ErrorKind::NotANumber, what + detail::quoted(value)));
            if (std::fabs(*v) > limit) {
                return stop(pointError(ErrorKind::BadFormat, what + detail::quoted(value) + "が -" +
                                                                 core::plainNumber(limit) + "〜" +
                                                                 core::plainNumber(limit) +
                                                                 " の範囲にありません"));
            }
            *into = *v;
            written->assign(value);
        }
    }

    void startInPoint(const QName& n, const XML_Char** attributes) {
        if (depth_ == pointDepth_ + 1) {
            int slot = -1;
            switch (n.local.empty() ? '\0' : n.local[0]) {
                case 'n':
                    if (n.local == "name") slot = Name;
                    break;
                case 'c':
                    if (n.local == "cmt") slot = Cmt;
                    break;
                case 'd':
                    if (n.local == "desc") slot = Desc;
                    break;
                case 't':
                    if (n.local == "type") slot = Type;
                    break;
                case 'e':
                    if (n.local == "ele") {
                        slot = Ele;
                    } else if (n.local == "extensions" && !haveRecord_) {
                        extensionsDepth_ = depth_;
                    }
                    break;
                case 'r':
                    if (n.local == "record" && n.uri == kGpxNamespace && !haveRecord_) {
                        takeRecord(attributes);
                    }
                    break;
                default:
                    break;
            }
            // The first of each counts.
            if (slot >= 0 && !seen_[static_cast<std::size_t>(slot)]) {
                seen_[static_cast<std::size_t>(slot)] = true;
                text_ = static_cast<std::size_t>(slot);
                textDepth_ = depth_;
                texts_[text_].clear();
            }
        } else if (depth_ == pointDepth_ + 2 && extensionsDepth_ == pointDepth_ + 1 &&
                   !haveRecord_ && n.local == "record" && n.uri == kGpxNamespace) {
            // Inside extensions as GPX wants it; right in the point above, as gpsbabel moves it.
            takeRecord(attributes);
        }
    }

    void takeRecord(const XML_Char** attributes) {
        haveRecord_ = true;
        exact_ = Record{};
        std::optional<std::string_view> recordLat, recordLon;
        std::size_t expected = 0;  // we write them in order; others may not
        for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
            const char* n = a[0];
            const std::string_view v(a[1]);
            if (v.size() > kMaxPointTextBytes) {
                return stop(pointError(ErrorKind::BadFormat, std::string("ridgemap:record の ") +
                                                                 n +
                                                                 " が長すぎます（1 MiB "
                                                                 "を超えています）"));
            }
            if (std::strcmp(n, "lat") == 0) {
                recordLat = v;
                continue;
            }
            if (std::strcmp(n, "lon") == 0) {
                recordLon = v;
                continue;
            }
            for (std::size_t k = 0; k < kRecordFields.size(); ++k) {
                const FieldInfo& f = kRecordFields[(expected + k) % kRecordFields.size()];
                if (n[0] != f.gpxName[0] || std::strcmp(n, f.gpxName) != 0) continue;
                expected = static_cast<std::size_t>(&f - kRecordFields.data()) + 1;
                std::string& field = exact_.*f.member;
                // A CR can only come by a reference; a line break reads back as LF either way.
                if (v.find('\r') == std::string_view::npos) {
                    field.assign(v);
                } else {
                    field = detail::normalizeLineBreaks(v);
                }
                break;
            }
        }
        // The point's own lat and lon came with its start tag, before the record.
        recordMoved_ = moved(recordLat.value_or(""), recordLon.value_or(""));
    }

    std::string_view textOf(Text t) {
        if (!seen_[t]) return {};
        std::string& s = texts_[t];
        if (s.find('\r') != std::string::npos) s = detail::normalizeLineBreaks(s);
        return s;
    }

    void endPoint() {
        pointDepth_ = 0;
        textDepth_ = 0;
        extensionsDepth_ = 0;
        point_.name = detail::trimBlanks(textOf(Name));
        point_.comment = detail::trimBlanks(textOf(Cmt));
        point_.index = detail::trimBlanks(textOf(Desc));
        point_.attribute = detail::trimBlanks(textOf(Type));
        if (const std::string_view ele = textOf(Ele); !detail::trimBlanks(ele).empty()) {
            point_.elevation = core::strictNumber(ele);
            if (!point_.elevation) {
                return stop(pointError(ErrorKind::NotANumber, "標高（ele）" + detail::quoted(ele)));
            }
        }
        if (haveRecord_) {
            if (recordMoved_) {
                exact_.latitude.clear();
                exact_.longitude.clear();
                if (++moved_ <= kMovedWarnings) {
                    warnings_.push_back(pointName() + "（" + std::to_string(point_.line) +
                                        "行目）は別のプログラムで位置が変わっているため、"
                                        "緯度・経度は位置から作ります");
                }
            }
            point_.exact = std::move(exact_);
        }
        const std::uint64_t key = keyOf(point_.name);
        if (route_) {
            if (repeatsAWaypoint(key)) {
                ++repeated_;
                return;
            }
        } else {
            waypointKeys_.push_back(key);
            if (keysMade_) keySet_.insert(key);
        }
        if (const Status s = receive_(std::move(point_)); !s) stop(s.error());
    }

    // Whether the point stands elsewhere than where our record says it was written: then another
    // program moved it, and the position it has now is the one to keep.
    [[nodiscard]] bool moved(std::string_view recordLat, std::string_view recordLon) const {
        // The same texts as the point's, as in every file of ours nobody touched.
        if (recordLat == lat_ && recordLon == lon_) return false;
        const auto lat = core::strictNumber(recordLat);
        const auto lon = core::strictNumber(recordLon);
        if (!lat || !lon) return true;
        const double dLon = std::fabs(*lon - point_.longitude);
        return std::fabs(*lat - point_.latitude) > kMovedDegrees ||
               std::min(dLon, 360.0 - dLon) > kMovedDegrees;
    }

    // A waypoint as a route point repeating it would be: its name and position as written. Kept
    // as a hash, eight bytes a waypoint whatever the file's size; two points of a file agreeing
    // in it by chance is a chance of one in billions of billions.
    std::uint64_t keyOf(std::string_view name) const {
        const std::hash<std::string_view> hash;
        std::uint64_t key = hash(name);
        for (const std::string& t : {std::cref(lat_), std::cref(lon_)}) {
            key = (key ^ hash(t)) * 0x9E3779B97F4A7C15ULL + (key >> 29);
        }
        return key;
    }

    // Route points are rare next to waypoints; the waypoints are only gathered for looking up
    // once the first route point comes.
    bool repeatsAWaypoint(std::uint64_t key) {
        if (!keysMade_) {
            keySet_.insert(waypointKeys_.begin(), waypointKeys_.end());
            keysMade_ = true;
        }
        return keySet_.contains(key);
    }

    // ---- errors

    // The name of the element whose start tag is in hand as the file writes it, its prefix
    // included: expat gives the namespace instead.
    std::string writtenName(std::string_view local) const {
        int offset = 0;
        int size = 0;
        const char* context = XML_GetInputContext(parser_, &offset, &size);
        if (context == nullptr || offset < 0 || offset >= size || context[offset] != '<') {
            return std::string(local);
        }
        const std::string_view tag(context + offset + 1,
                                   static_cast<std::size_t>(size - offset - 1));
        return std::string(tag.substr(0, tag.find_first_of(" \t\r\n/>")));
    }

    // The line where the event in hand starts.
    long lineNow() {
        const XML_Index offset = XML_GetCurrentByteIndex(parser_);
        if (offset >= 0) {
            if (const auto line = lines_.at(static_cast<std::uint64_t>(offset))) return *line;
        }
        return static_cast<long>(XML_GetCurrentLineNumber(parser_));
    }

    // "3番目のウェイポイント" or "3番目のウェイポイント（ルートの点）".
    std::string pointName(long item, bool route) const {
        return std::to_string(item) + "番目のウェイポイント" + (route ? "（ルートの点）" : "");
    }
    std::string pointName() const { return pointName(point_.item, route_); }

    Error pointError(ErrorKind kind, const std::string& what) const {
        return Error{kind, point_.line, 0, pointName() + "の" + what};
    }

    void stop(Error e) {
        if (error_) return;
        error_ = std::move(e);
        XML_StopParser(parser_, XML_FALSE);
    }

    Result<std::vector<std::string>> finish() {
        if (items_ == 0) {
            return Error{ErrorKind::BadFormat, 0, 0,
                         tracks_ > 0 ? "ウェイポイントがありません（トラックの点は地点として"
                                       "読み込みません）"
                                     : "ウェイポイントがありません"};
        }
        if (moved_ > kMovedWarnings) {
            warnings_.push_back("ほかに " + std::to_string(moved_ - kMovedWarnings) +
                                "点のウェイポイントも別のプログラムで位置が変わっているため、"
                                "緯度・経度は位置から作ります");
        }
        if (repeated_ > 0) {
            warnings_.push_back("ウェイポイントと同じルートの点 " + std::to_string(repeated_) +
                                "点は一度だけ読み込みました");
        }
        if (tracks_ > 0) {
            warnings_.push_back("トラック " + std::to_string(tracks_) + "本（" +
                                std::to_string(trackPoints_) +
                                "点）は地点ではないので読み込みません");
        }
        return std::move(warnings_);
    }

    // Where a character fault stands, as the start of a message: "2番目のウェイポイントの名前
    // （name）に ", "2番目のウェイポイントに ", or nothing outside a point. before holds what the
    // parser had read up to the fault.
    std::string placeOf(std::string_view before) const {
        // In a start tag expat had not finished: our record's, or a point's own.
        if (const auto tag = openTagAt(before)) {
            if (pointDepth_ != 0 && tag->name == "record" && !tag->attribute.empty()) {
                return pointName() + "のridgemap:record の " + std::string(tag->attribute) + " に ";
            }
            const bool newWaypoint = pointDepth_ == 0 && depth_ == 1 && tag->name == "wpt";
            const bool newRoutePoint = pointDepth_ == 0 && routeDepth_ != 0 &&
                                       depth_ == routeDepth_ && tag->name == "rtept";
            if (newWaypoint || newRoutePoint) {
                const std::string point = pointName(items_ + 1, newRoutePoint);
                if (tag->attribute == "lat") return point + "の緯度（lat）に ";
                if (tag->attribute == "lon") return point + "の経度（lon）に ";
                return point + "に ";
            }
        }
        if (pointDepth_ == 0) return {};
        if (textDepth_ != 0 && depth_ == textDepth_) {
            return pointName() + "の" + kTextLabels[text_] + "に ";
        }
        return pointName() + "に ";
    }

    Error parseError() const {
        const XML_Error code = XML_GetErrorCode(parser_);
        const auto line = static_cast<long>(XML_GetCurrentLineNumber(parser_));
        int offset = 0;
        int size = 0;
        const char* context = XML_GetInputContext(parser_, &offset, &size);
        std::string_view before, at;
        if (context != nullptr && offset >= 0 && offset <= size) {
            before = std::string_view(context, static_cast<std::size_t>(offset));
            at = std::string_view(context + offset, static_cast<std::size_t>(size - offset));
        }
        auto bad = [&](const std::string& what) {
            return Error{ErrorKind::BadFormat, line, 0, what};
        };
        const Error notXml{ErrorKind::BadFormat, 0, 0,
                           "XML ではありません（要素がひとつもありません）"};
        switch (code) {
            case XML_ERROR_NO_ELEMENTS:
                // Nothing in the file is XML, so no line of it is the place.
                if (!rootSeen_) return notXml;
                return bad("途中で切れています（閉じていない要素があります）");
            case XML_ERROR_UNCLOSED_TOKEN:
            case XML_ERROR_PARTIAL_CHAR:
            case XML_ERROR_UNCLOSED_CDATA_SECTION:
                return bad("途中で切れています");
            case XML_ERROR_TAG_MISMATCH:
                return bad("開始タグと終了タグが対応していません");
            case XML_ERROR_UNDEFINED_ENTITY:
                return bad("定義されていない実体参照があります");
            case XML_ERROR_UNBOUND_PREFIX:
                return bad("宣言されていない名前空間の接頭辞があります");
            case XML_ERROR_JUNK_AFTER_DOC_ELEMENT:
                return bad("最上位の要素の後にも続きがあります");
            case XML_ERROR_NO_MEMORY:
                return bad(kNoMemory);
            case XML_ERROR_INVALID_TOKEN:
            case XML_ERROR_BAD_CHAR_REF:
            case XML_ERROR_SYNTAX:
                if (!cp932_ && notUtf8At(at)) {
                    return bad(
                        "UTF-8 として読めないバイトがあります（Shift_JIS なら XML 宣言に "
                        "encoding=\"Shift_JIS\" が要ります）");
                }
                if (const auto fault = characterFault(at)) {
                    return bad(placeOf(before) + fault.value() + "があります");
                }
                if (!rootSeen_ && !at.starts_with("<")) return notXml;
                return bad("XML として読めない書き方があります");
            default:
                return bad("XML として読めない書き方があります");
        }
    }

    const PointReceiver& receive_;
    const bool cp932_;
    XML_Parser parser_ = nullptr;
    Budget budget_;
    Lines lines_;
    std::optional<Error> error_;
    std::string pending_;  // CP932 bytes waiting for the rest of their character
    long events_ = 0;

    long depth_ = 0;  // of the element being read; the root's is 1
    bool rootSeen_ = false;
    long routeDepth_ = 0, trackDepth_ = 0, segmentDepth_ = 0, pointDepth_ = 0;
    long extensionsDepth_ = 0, textDepth_ = 0;
    std::size_t text_ = Name;  // which text textDepth_'s element is

    // The point being read.
    ExchangePoint point_;
    bool route_ = false;
    std::string lat_, lon_;  // its lat and lon as written
    std::array<std::string, TextCount> texts_;
    std::array<bool, TextCount> seen_{};
    bool haveRecord_ = false;
    Record exact_;
    bool recordMoved_ = false;

    long items_ = 0, tracks_ = 0, trackPoints_ = 0, repeated_ = 0, moved_ = 0;
    std::vector<std::string> warnings_;
    std::vector<std::uint64_t> waypointKeys_;
    bool keysMade_ = false;
    std::unordered_set<std::uint64_t> keySet_;
};

}  // namespace

std::unique_ptr<PointWriter> gpxWriter(ByteSink& sink) {
    return std::make_unique<GpxWriter>(sink);
}

Result<std::string> gpxBytes(std::span<const ExchangePoint> points) {
    StringSink sink;
    sink.bytes().reserve(points.size() * 520 + 512);
    if (const Status s = writeAll(*gpxWriter(sink), points); !s) return s.error();
    return std::move(sink.bytes());
}

Status writeGpx(const std::string& path, std::span<const ExchangePoint> points) {
    auto sink = FileSink::create(path);
    if (!sink) return sink.error();
    if (const Status s = writeAll(*gpxWriter(*sink), points); !s) return s;
    return sink->commit();
}

Result<std::vector<std::string>> readGpxPoints(const ExchangeSource& source,
                                               const PointReceiver& receive,
                                               TextEncoding encoding) {
    auto reader = detail::ChunkReader::open(source);
    if (!reader) return reader.error();
    auto first = reader->next();
    if (!first) return first.error();
    const std::string_view head = *first;
    const bool bom = head.starts_with(detail::kUtf8Bom);
    const std::string_view text = bom ? head.substr(detail::kUtf8Bom.size()) : head;
    if (text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE") ||
        (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'))) {
        return Error{ErrorKind::BadFormat, 1, 0,
                     "UTF-16 や UTF-32 の GPX には対応していません（UTF-8 にしてください）"};
    }
    bool cp932 = false;
    if (!bom && encoding != TextEncoding::Guess) {
        cp932 = encoding == TextEncoding::Cp932;
    } else if (!bom) {
        const std::string declared = declaredEncoding(text);
        cp932 = isCp932Name(declared);
        if (!cp932 && !isUtf8Name(declared)) {
            return Error{ErrorKind::BadFormat, 1, 0,
                         "文字コード「" + declared +
                             "」の GPX には対応していません（UTF-8 か Shift_JIS にしてください）"};
        }
    }
    GpxReader gpx(receive, cp932);
    return gpx.read(*reader, text);
}

Result<ExchangeRead> readGpx(const std::string& path) {
    return collectPoints(readGpxPoints, ExchangeSource::file(path),
                         static_cast<std::size_t>(sizeHint(path) / 150));
}

Result<ExchangeRead> readGpxFromBytes(std::string_view bytes) {
    return collectPoints(readGpxPoints, ExchangeSource::memory(bytes), bytes.size() / 150);
}

}  // namespace ridgemap::data
