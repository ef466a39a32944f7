#include "data/gpx.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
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

// The record's fields in the order and under the names the extension writes them, as
// attributes: a value keeps its blanks, tabs and line breaks through pugixml and programs that
// reindent or trim element texts (gpsbabel does), and the record costs one node, not fifteen.
struct ExactField {
    const char* attribute;
    const char* label;  // for messages
    std::string Record::*text;
};
constexpr std::array<ExactField, 7> kExactFields{{
    {"name", "名前", &Record::name},
    {"latitude", "緯度", &Record::latitude},
    {"longitude", "経度", &Record::longitude},
    {"elevation", "標高", &Record::elevation},
    {"index", "インデックス", &Record::index},
    {"attribute", "属性", &Record::attribute},
    {"comment", "コメント", &Record::comment},
}};

// ---- writing

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

std::optional<Error> checkPosition(std::size_t i, const ExchangePoint& p) {
    auto bad = [&](const char* what) {
        return Error{ErrorKind::BadFormat, 0, 0, detail::pointLabel(i, p.name) + "の" + what};
    };
    if (!std::isfinite(p.latitude) || std::fabs(p.latitude) > 90.0) {
        return bad("緯度が -90〜90 の範囲にありません");
    }
    if (!std::isfinite(p.longitude) || std::fabs(p.longitude) > 180.0) {
        return bad("経度が -180〜180 の範囲にありません");
    }
    if (p.elevation && !std::isfinite(*p.elevation)) return bad("標高が数値ではありません");
    return std::nullopt;
}

std::optional<Error> checkTexts(std::size_t i, const ExchangePoint& p) {
    auto text = [&](std::string_view t, const char* label) -> std::optional<Error> {
        auto bad = [&](const std::string& what) {
            return Error{ErrorKind::NotEncodable, 0, 0,
                         detail::pointLabel(i, p.name) + "の" + label + what};
        };
        if (detail::firstInvalidUtf8(t)) return bad("が UTF-8 ではありません");
        if (const auto c = detail::firstNonXmlChar(t)) {
            return bad("に GPX に書けない文字（" + detail::codePointName(*c) + "）があります");
        }
        return std::nullopt;
    };
    for (const auto& [t, label] :
         {std::pair{&p.name, "名前"}, std::pair{&p.index, "インデックス"},
          std::pair{&p.attribute, "属性"}, std::pair{&p.comment, "コメント"}}) {
        if (auto e = text(*t, label)) return e;
    }
    if (p.exact) {
        for (const ExactField& f : kExactFields) {
            if (auto e = text((*p.exact).*f.text, f.label)) return e;
        }
    }
    return std::nullopt;
}

// Whether written bytes hold only what a GPX file may: UTF-8 throughout, no U+FFFE or U+FFFF,
// and no character reference but those pugixml writes for a tab or line break in an attribute
// (it writes every control character as one, and an "&" of a text as "&amp;"). Looking once at
// the file costs less than looking at every text; only a file that fails is searched for the
// point to blame.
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

// pugixml ends a text at a NUL instead of writing it: the text comes out cut and the file clean.
bool holdsNul(const ExchangePoint& p) {
    auto nul = [](const std::string& t) { return t.find('\0') != std::string::npos; };
    if (nul(p.name) || nul(p.index) || nul(p.attribute) || nul(p.comment)) return true;
    return p.exact && std::any_of(kExactFields.begin(), kExactFields.end(),
                                  [&](const ExactField& f) { return nul((*p.exact).*f.text); });
}

void addText(pugi::xml_node parent, const char* name, std::string_view text) {
    pugi::xml_text t = parent.append_child(name).text();
    if (text.find('\r') == std::string_view::npos) {
        t.set(text.data(), text.size());
    } else {
        const std::string normalized = detail::normalizeLineBreaks(text);
        t.set(normalized.data(), normalized.size());
    }
}

void addPlain(pugi::xml_node wpt, const char* name, std::string_view text) {
    const std::string_view shown = detail::trimBlanks(text);
    if (!shown.empty()) addText(wpt, name, shown);
}

void addPoint(pugi::xml_node wpt, const ExchangePoint& p) {
    const std::string lat = detail::degreesText(p.latitude, false);
    const std::string lon = detail::degreesText(p.longitude, true);
    wpt.append_attribute("lat").set_value(lat.data(), lat.size());
    wpt.append_attribute("lon").set_value(lon.data(), lon.size());
    if (p.elevation) addText(wpt, "ele", detail::shortestDecimal(*p.elevation));
    addPlain(wpt, "name", p.name);
    addPlain(wpt, "cmt", p.comment);
    addPlain(wpt, "desc", p.index);
    addPlain(wpt, "type", p.attribute);
    if (!p.exact) return;
    pugi::xml_node record = wpt.append_child("extensions").append_child("ridgemap:record");
    record.append_attribute("lat").set_value(lat.data(), lat.size());
    record.append_attribute("lon").set_value(lon.data(), lon.size());
    for (const ExactField& f : kExactFields) {
        const std::string& text = (*p.exact).*f.text;
        pugi::xml_attribute a = record.append_attribute(f.attribute);
        if (text.find('\r') == std::string::npos) {
            a.set_value(text.data(), text.size());
        } else {
            const std::string normalized = detail::normalizeLineBreaks(text);
            a.set_value(normalized.data(), normalized.size());
        }
    }
}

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
        StringWriter writer;
        doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
        constexpr std::string_view kStandIn = "  <?points?>\n";
        const std::size_t at = writer.out.find(kStandIn);
        return Envelope{writer.out.substr(0, at), writer.out.substr(at + kStandIn.size())};
    }();
    return envelope;
}

// ---- reading

// GPX readers meet the namespace written as the default and under prefixes alike.
const char* localName(const char* name) {
    const char* colon = std::strchr(name, ':');
    return colon == nullptr ? name : colon + 1;
}

bool isNamed(pugi::xml_node node, const char* local) {
    return node.type() == pugi::node_element && std::strcmp(localName(node.name()), local) == 0;
}

bool inOurNamespace(pugi::xml_node element) {
    const char* name = element.name();
    const char* colon = std::strchr(name, ':');
    const std::string_view prefix(name,
                                  colon == nullptr ? 0 : static_cast<std::size_t>(colon - name));
    for (pugi::xml_node n = element; n; n = n.parent()) {
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const std::string_view attribute(a.name());
            const bool declares = prefix.empty() ? attribute == "xmlns"
                                                 : attribute.size() == prefix.size() + 6 &&
                                                       attribute.starts_with("xmlns:") &&
                                                       attribute.substr(6) == prefix;
            if (declares) return std::string_view(a.value()) == kGpxNamespace;
        }
    }
    return false;
}

// The element's text, CDATA sections included; comments and child elements are passed over.
// Most elements hold one text, which pugixml keeps in the element itself and is viewed there.
std::string_view textOf(pugi::xml_node element, std::string& scratch) {
    const pugi::xml_node first = element.first_child();
    if (!first) {
        const std::string_view v(element.value());
        if (v.find('\r') == std::string_view::npos) return v;
        scratch = detail::normalizeLineBreaks(v);
        return scratch;
    }
    scratch.clear();
    for (pugi::xml_node c = first; c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) scratch += c.value();
    }
    scratch = detail::normalizeLineBreaks(scratch);
    return scratch;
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

Error parseError(const pugi::xml_parse_result& r, std::size_t size,
                 const detail::LineCounter& lines) {
    // pugixml reports a document that stops too early at its last byte.
    const bool atEnd = r.offset + 1 >= static_cast<std::ptrdiff_t>(size);
    auto at = [&](const char* what) {
        return Error{ErrorKind::BadFormat, lines.lineAt(static_cast<std::size_t>(r.offset)), 0,
                     what};
    };
    switch (r.status) {
        case pugi::status_no_document_element:
            // Nothing in the file is XML, so no line of it is the place.
            return Error{ErrorKind::BadFormat, 0, 0,
                         "XML ではありません（要素がひとつもありません）"};
        case pugi::status_out_of_memory:
            return Error{ErrorKind::BadFormat, 0, 0, "読み込むためのメモリが足りません"};
        case pugi::status_end_element_mismatch:
            return at(atEnd ? "途中で切れています（閉じていない要素があります）"
                            : "開始タグと終了タグが対応していません");
        default:
            return at(atEnd ? "途中で切れています" : "XML として読めない書き方があります");
    }
}

// The children of a wpt or rtept that hold what we read, found in one pass.
struct PointParts {
    pugi::xml_node name, cmt, desc, type, ele, record;
};

// Our record, inside extensions as GPX wants it or right in the point as gpsbabel moves it.
pugi::xml_node ourRecordIn(pugi::xml_node holder) {
    for (pugi::xml_node c = holder.first_child(); c; c = c.next_sibling()) {
        if (isNamed(c, "record") && inOurNamespace(c)) return c;
    }
    return {};
}

PointParts partsOf(pugi::xml_node point) {
    PointParts parts;
    for (pugi::xml_node c = point.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const char* n = localName(c.name());
        auto take = [&](pugi::xml_node& slot) {
            if (!slot) slot = c;  // the first of each counts
        };
        switch (n[0]) {
            case 'n':
                if (std::strcmp(n, "name") == 0) take(parts.name);
                break;
            case 'c':
                if (std::strcmp(n, "cmt") == 0) take(parts.cmt);
                break;
            case 'd':
                if (std::strcmp(n, "desc") == 0) take(parts.desc);
                break;
            case 't':
                if (std::strcmp(n, "type") == 0) take(parts.type);
                break;
            case 'e':
                if (std::strcmp(n, "ele") == 0) {
                    take(parts.ele);
                } else if (std::strcmp(n, "extensions") == 0 && !parts.record) {
                    parts.record = ourRecordIn(c);
                }
                break;
            case 'r':
                if (std::strcmp(n, "record") == 0 && !parts.record && inOurNamespace(c)) {
                    parts.record = c;
                }
                break;
            default:
                break;
        }
    }
    return parts;
}

class Reader {
  public:
    // references: whether the file has character references, through which a text can hold
    // what the file's bytes cannot.
    Reader(const detail::LineCounter& lines, bool references)
        : lines_(lines), references_(references) {}

    Result<ExchangeRead> read(const pugi::xml_document& doc) {
        const pugi::xml_node gpx = doc.document_element();
        if (std::strcmp(localName(gpx.name()), "gpx") != 0) {
            return Error{
                ErrorKind::BadFormat, lineOf(gpx), 0,
                "GPX ではありません（最上位の要素が「" + std::string(gpx.name()) + "」です）"};
        }
        std::size_t waypoints = 0;
        for (pugi::xml_node c = gpx.first_child(); c; c = c.next_sibling()) {
            if (isNamed(c, "wpt")) ++waypoints;
        }
        out_.points.reserve(waypoints);
        for (pugi::xml_node c = gpx.first_child(); c; c = c.next_sibling()) {
            if (isNamed(c, "wpt")) {
                if (auto e = take(c, false)) return *e;
            } else if (isNamed(c, "rte")) {
                for (pugi::xml_node p = c.first_child(); p; p = p.next_sibling()) {
                    if (isNamed(p, "rtept")) {
                        if (auto e = take(p, true)) return *e;
                    }
                }
            } else if (isNamed(c, "trk")) {
                countTrack(c);
            }
        }
        if (items_ == 0) {
            return Error{ErrorKind::BadFormat, 0, 0,
                         tracks_ > 0 ? "ウェイポイントがありません（トラックの点は地点として"
                                       "読み込みません）"
                                     : "ウェイポイントがありません"};
        }
        if (repeated_ > 0) {
            out_.warnings.push_back("ウェイポイントと同じルートの点 " + std::to_string(repeated_) +
                                    "点は一度だけ読み込みました");
        }
        if (tracks_ > 0) {
            out_.warnings.push_back("トラック " + std::to_string(tracks_) + "本（" +
                                    std::to_string(trackPoints_) +
                                    "点）は地点ではないので読み込みません");
        }
        return std::move(out_);
    }

  private:
    // A waypoint as a route point repeating it would be: its name and position as written.
    struct Written {
        std::size_t point;  // in out_.points
        const char* lat;
        const char* lon;
    };

    // What is wrong with a text for XML, as the end of a message.
    std::optional<std::string> faultOf(std::string_view t) const {
        if (references_ && detail::firstInvalidUtf8(t)) {
            return "に XML で使えない文字参照があります";
        }
        if (const auto c = detail::firstNonXmlChar(t)) {
            return "に XML で使えない文字（" + detail::codePointName(*c) + "）があります";
        }
        return std::nullopt;
    }

    long lineOf(pugi::xml_node node) {
        const std::ptrdiff_t offset = node.offset_debug();
        return offset < 0 ? 0 : lines_.lineAt(static_cast<std::size_t>(offset));
    }

    void countTrack(pugi::xml_node trk) {
        ++tracks_;
        for (pugi::xml_node seg = trk.first_child(); seg; seg = seg.next_sibling()) {
            if (!isNamed(seg, "trkseg")) continue;
            for (pugi::xml_node p = seg.first_child(); p; p = p.next_sibling()) {
                if (isNamed(p, "trkpt")) ++trackPoints_;
            }
        }
    }

    static std::string key(std::string_view name, const char* lat, const char* lon) {
        std::string k(name);
        k.append(1, '\n').append(lat).append(1, '\n').append(lon);
        return k;
    }

    // Route points are rare next to waypoints; the waypoints are only gathered for comparing
    // once the first route point comes.
    bool repeatsAWaypoint(std::string_view name, const char* lat, const char* lon) {
        if (!keysMade_) {
            for (const Written& w : written_) {
                waypointKeys_.insert(key(out_.points[w.point].name, w.lat, w.lon));
            }
            keysMade_ = true;
        }
        return waypointKeys_.contains(key(name, lat, lon));
    }

    std::optional<Error> take(pugi::xml_node node, bool route) {
        ExchangePoint p;
        p.item = ++items_;
        p.line = lineOf(node);
        auto fail = [&](ErrorKind kind, const std::string& what) {
            return Error{kind, p.line, 0,
                         std::to_string(p.item) + "番目のウェイポイント" +
                             (route ? "（ルートの点）" : "") + "の" + what};
        };

        const pugi::xml_attribute lat = node.attribute("lat");
        const pugi::xml_attribute lon = node.attribute("lon");
        for (const auto& [a, what, limit, value] :
             {std::tuple{lat, "緯度（lat）", 90.0, &p.latitude},
              std::tuple{lon, "経度（lon）", 180.0, &p.longitude}}) {
            if (!a) return fail(ErrorKind::BadFormat, std::string(what) + "がありません");
            const auto v = core::strictNumber(a.value());
            if (!v) return fail(ErrorKind::NotANumber, what + detail::quoted(a.value()));
            if (std::fabs(*v) > limit) {
                return fail(ErrorKind::BadFormat,
                            what + detail::quoted(a.value()) + "が -" + core::plainNumber(limit) +
                                "〜" + core::plainNumber(limit) + " の範囲にありません");
            }
            *value = *v;
        }

        const PointParts parts = partsOf(node);
        std::optional<Error> bad;
        auto text = [&](pugi::xml_node element, const char* what) {
            const std::string_view t = textOf(element, scratch_);
            if (auto fault = faultOf(t); fault && !bad) {
                bad = fail(ErrorKind::BadFormat, what + *fault);
            }
            return t;
        };
        p.name = detail::trimBlanks(text(parts.name, "名前（name）"));
        p.comment = detail::trimBlanks(text(parts.cmt, "コメント（cmt）"));
        p.index = detail::trimBlanks(text(parts.desc, "説明（desc）"));
        p.attribute = detail::trimBlanks(text(parts.type, "種類（type）"));
        if (parts.ele) {
            const std::string_view t = textOf(parts.ele, scratch_);
            if (!detail::trimBlanks(t).empty()) {
                p.elevation = core::strictNumber(t);
                if (!p.elevation)
                    return fail(ErrorKind::NotANumber, "標高（ele）" + detail::quoted(t));
            }
        }
        if (parts.record) {
            Record exact;
            std::size_t expected = 0;  // we write them in order; others may not
            for (pugi::xml_attribute a = parts.record.first_attribute(); a;
                 a = a.next_attribute()) {
                const char* n = a.name();
                for (std::size_t k = 0; k < kExactFields.size(); ++k) {
                    const ExactField& f = kExactFields[(expected + k) % kExactFields.size()];
                    if (n[0] != f.attribute[0] || std::strcmp(n, f.attribute) != 0) continue;
                    expected = static_cast<std::size_t>(&f - kExactFields.data()) + 1;
                    std::string_view v(a.value());
                    std::string& field = exact.*f.text;
                    field = v.find('\r') == std::string_view::npos ? std::string(v)
                                                                   : detail::normalizeLineBreaks(v);
                    if (auto fault = faultOf(field); fault && !bad) {
                        bad = fail(ErrorKind::BadFormat,
                                   std::string("ridgemap:record の ") + f.attribute + " " + *fault);
                    }
                    break;
                }
            }
            if (moved(parts.record, node, p)) {
                exact.latitude.clear();
                exact.longitude.clear();
                out_.warnings.push_back(std::to_string(p.item) + "番目のウェイポイント" +
                                        (route ? "（ルートの点）" : "") + "（" +
                                        std::to_string(p.line) +
                                        "行目）は別のプログラムで位置が変わっているため、"
                                        "緯度・経度は位置から作ります");
            }
            p.exact = std::move(exact);
        }
        if (bad) return bad;

        if (route) {
            if (repeatsAWaypoint(p.name, lat.value(), lon.value())) {
                ++repeated_;
                return std::nullopt;
            }
        } else {
            written_.push_back({out_.points.size(), lat.value(), lon.value()});
            if (keysMade_) waypointKeys_.insert(key(p.name, lat.value(), lon.value()));
        }
        out_.points.push_back(std::move(p));
        return std::nullopt;
    }

    // Whether the point stands elsewhere than where our record says it was written: then another
    // program moved it, and the position it has now is the one to keep.
    static bool moved(pugi::xml_node record, pugi::xml_node point, const ExchangePoint& p) {
        const char* recordLat = record.attribute("lat").value();
        const char* recordLon = record.attribute("lon").value();
        // The same texts as the point's, as in every file of ours nobody touched.
        if (std::strcmp(recordLat, point.attribute("lat").value()) == 0 &&
            std::strcmp(recordLon, point.attribute("lon").value()) == 0) {
            return false;
        }
        const auto lat = core::strictNumber(recordLat);
        const auto lon = core::strictNumber(recordLon);
        if (!lat || !lon) return true;
        const double dLon = std::fabs(*lon - p.longitude);
        return std::fabs(*lat - p.latitude) > kMovedDegrees ||
               std::min(dLon, 360.0 - dLon) > kMovedDegrees;
    }

    const detail::LineCounter& lines_;
    bool references_;
    ExchangeRead out_;
    std::string scratch_;
    long items_ = 0;
    long tracks_ = 0;
    long trackPoints_ = 0;
    long repeated_ = 0;
    std::vector<Written> written_;
    bool keysMade_ = false;
    std::unordered_set<std::string> waypointKeys_;
};

// A text of blanks alone is still a text. An element's only text is kept in the element: half
// the nodes of a waypoint, and the memory that goes with them.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_doctype | pugi::parse_ws_pcdata_single |
                                   pugi::parse_embed_pcdata;

// The encoding the XML declaration names, read by pugixml from the declaration alone; empty
// without one.
std::string declaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml")) return {};
    const std::size_t end = text.find("?>");
    if (end == std::string_view::npos) return {};
    std::string prolog(text.substr(0, end + 2));
    prolog += "<x/>";
    pugi::xml_document doc;
    if (!doc.load_buffer(prolog.data(), prolog.size(), pugi::parse_declaration,
                         pugi::encoding_utf8)) {
        return {};
    }
    return doc.first_child().attribute("encoding").value();
}

// The file's text, which pugixml parses in place and so changes.
Result<ExchangeRead> readGpxText(std::string text) {
    if (text.size() > kMaxExchangeBytes) return Error{ErrorKind::TooLarge, 0, 0, {}};
    const bool bom = text.starts_with(detail::kUtf8Bom);
    if (bom) text.erase(0, detail::kUtf8Bom.size());
    if (text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE") ||
        (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'))) {
        return Error{ErrorKind::BadFormat, 1, 0,
                     "UTF-16 や UTF-32 の GPX には対応していません（UTF-8 にしてください）"};
    }
    const std::string encoding = bom ? std::string() : declaredEncoding(text);
    if (isCp932Name(encoding)) {
        // Decoding keeps every ASCII byte, and no CP932 character has one of <, &, " or > as its
        // second byte, so the document is the same tree with the same lines.
        text = decodeCp932(text);
    } else if (!isUtf8Name(encoding)) {
        return Error{ErrorKind::BadFormat, 1, 0,
                     "文字コード「" + encoding +
                         "」の GPX には対応していません（UTF-8 か Shift_JIS にしてください）"};
    } else if (const auto bad = detail::firstInvalidUtf8(text)) {
        return Error{ErrorKind::BadFormat, detail::LineCounter(text).lineAt(*bad), 0,
                     "UTF-8 として読めないバイトがあります（Shift_JIS なら XML 宣言に "
                     "encoding=\"Shift_JIS\" が要ります）"};
    }
    const detail::LineCounter lines(text);
    const bool references = text.find("&#") != std::string::npos;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer_inplace(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed) return parseError(parsed, text.size(), lines);
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype) {
            const std::ptrdiff_t offset = n.offset_debug();
            return Error{ErrorKind::BadFormat,
                         offset < 0 ? 0 : lines.lineAt(static_cast<std::size_t>(offset)), 0,
                         "文書型宣言（DOCTYPE）のある GPX は読みません（実体の展開を防ぐため）"};
        }
    }
    Reader reader(lines, references);
    return reader.read(doc);
}

}  // namespace

Result<std::string> gpxBytes(std::span<const ExchangePoint> points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (auto e = checkPosition(i, points[i])) return *e;
    }
    const Envelope& envelope = gpxEnvelope();
    StringWriter writer;
    writer.out.reserve(points.size() * 520 + 512);
    writer.out += envelope.head;
    // One point's tree at a time: a tree of the whole file would take its pages fresh from the
    // system at every export, and the file reads the same either way.
    pugi::xml_document scratch;
    for (const ExchangePoint& p : points) {
        const pugi::xml_node wpt = scratch.append_child("wpt");
        addPoint(wpt, p);
        wpt.print(writer, "  ", pugi::format_indent, pugi::encoding_utf8, 1);
        scratch.remove_child(wpt);
    }
    writer.out += envelope.tail;
    if (!writtenClean(writer.out) || std::any_of(points.begin(), points.end(), holdsNul)) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (auto e = checkTexts(i, points[i])) return *e;
        }
    }
    return std::move(writer.out);
}

Status writeGpx(const std::string& path, std::span<const ExchangePoint> points) {
    Result<std::string> bytes = gpxBytes(points);
    if (!bytes) return bytes.error();
    return replaceFile(path, *bytes);
}

Result<ExchangeRead> readGpx(const std::string& path) {
    Result<std::string> bytes = readWholeFile(path, kMaxExchangeBytes);
    if (!bytes) return bytes.error();
    return readGpxText(std::move(bytes).value());
}

Result<ExchangeRead> readGpxFromBytes(std::string_view bytes) {
    if (bytes.size() > kMaxExchangeBytes) return Error{ErrorKind::TooLarge, 0, 0, {}};
    return readGpxText(std::string(bytes));
}

}  // namespace ridgemap::data
