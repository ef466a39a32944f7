#include "data/gpx.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <pugixml.hpp>
#include <unordered_set>
#include <utility>

#include "core/numtext.hpp"
#include "data/cp932.hpp"
#include "data/exchangetext.hpp"
#include "data/fileio.hpp"

namespace ridgemap::data {
namespace {

constexpr const char* kGpx11 = "http://www.topografix.com/GPX/1/1";
constexpr const char* kSchemaLocation =
    "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd";
constexpr const char* kPrefix = "ridgemap";

// The record's fields in the order and under the names the extension writes them.
struct ExactField {
    const char* element;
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

std::string quoted(std::string_view text) {
    // Enough to recognise the text; a damaged file can put megabytes in one attribute.
    constexpr std::size_t kShown = 40;
    if (text.size() <= kShown) return "「" + std::string(text) + "」";
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
    return "「" + std::string(text.substr(0, cut)) + "…」";
}

// ---- writing

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, std::size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

std::string pointLabel(std::size_t i, const ExchangePoint& p) {
    std::string label = std::to_string(i + 1) + "番目の地点";
    if (!p.name.empty()) label += quoted(p.name);
    return label;
}

std::optional<Error> checkWritable(std::size_t i, const ExchangePoint& p) {
    auto bad = [&](ErrorKind kind, const std::string& what) {
        return Error{kind, 0, 0, pointLabel(i, p) + "の" + what};
    };
    auto text = [&](std::string_view t, const char* label) -> std::optional<Error> {
        if (detail::firstInvalidUtf8(t))
            return bad(ErrorKind::NotEncodable, std::string(label) + "が UTF-8 ではありません");
        if (const auto c = detail::firstNonXmlChar(t)) {
            return bad(ErrorKind::NotEncodable, std::string(label) + "に GPX に書けない文字（" +
                                                    detail::codePointName(*c) + "）があります");
        }
        return std::nullopt;
    };
    if (!std::isfinite(p.latitude) || std::fabs(p.latitude) > 90.0) {
        return bad(ErrorKind::BadFormat, "緯度が -90〜90 の範囲にありません");
    }
    if (!std::isfinite(p.longitude) || std::fabs(p.longitude) > 180.0) {
        return bad(ErrorKind::BadFormat, "経度が -180〜180 の範囲にありません");
    }
    if (p.elevation && !std::isfinite(*p.elevation)) {
        return bad(ErrorKind::BadFormat, "標高が数値ではありません");
    }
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

void addText(pugi::xml_node parent, const char* name, std::string_view text) {
    const std::string normalized = detail::normalizeLineBreaks(text);
    parent.append_child(name).text().set(normalized.c_str());
}

void addPlain(pugi::xml_node wpt, const char* name, std::string_view text) {
    const std::string_view shown = detail::trimBlanks(text);
    if (!shown.empty()) addText(wpt, name, shown);
}

// ---- reading

std::string_view localName(const char* name) {
    const std::string_view n(name);
    const std::size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// GPX readers meet the namespace written as the default and under prefixes alike.
pugi::xml_node childNamed(pugi::xml_node parent, std::string_view local) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c.name()) == local) return c;
    }
    return {};
}

bool inOurNamespace(pugi::xml_node element) {
    const std::string_view name(element.name());
    const std::size_t colon = name.find(':');
    const std::string declaration =
        colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    for (pugi::xml_node n = element; n; n = n.parent()) {
        const pugi::xml_attribute a = n.attribute(declaration.c_str());
        if (a) return std::string_view(a.value()) == kGpxNamespace;
    }
    return false;
}

// The element's text, CDATA sections included; comments and child elements are passed over.
std::string textOf(pugi::xml_node element) {
    std::string out;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    }
    return detail::normalizeLineBreaks(out);
}

// Our record, inside extensions as GPX wants it or right in the point as gpsbabel moves it.
pugi::xml_node ourRecord(pugi::xml_node point) {
    for (const pugi::xml_node holder : {childNamed(point, "extensions"), point}) {
        if (!holder) continue;
        for (pugi::xml_node c = holder.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_element && localName(c.name()) == "record" &&
                inOurNamespace(c)) {
                return c;
            }
        }
    }
    return {};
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

Error parseError(const pugi::xml_parse_result& r, std::string_view text) {
    // pugixml reports a document that stops too early at its last byte.
    const bool atEnd = r.offset + 1 >= static_cast<std::ptrdiff_t>(text.size());
    auto at = [&](std::string what) {
        detail::LineCounter lines(text);
        return Error{ErrorKind::BadFormat, lines.lineAt(static_cast<std::size_t>(r.offset)), 0,
                     std::move(what)};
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

class Reader {
  public:
    explicit Reader(std::string text) : text_(std::move(text)), lines_(text_) {}

    Result<ExchangeRead> read(const pugi::xml_document& doc) {
        const pugi::xml_node gpx = doc.document_element();
        if (localName(gpx.name()) != "gpx") {
            return Error{
                ErrorKind::BadFormat, lineOf(gpx), 0,
                "GPX ではありません（最上位の要素が「" + std::string(gpx.name()) + "」です）"};
        }
        for (pugi::xml_node c = gpx.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const std::string_view name = localName(c.name());
            if (name == "wpt") {
                if (auto e = take(c, false)) return *e;
            } else if (name == "rte") {
                for (pugi::xml_node p = c.first_child(); p; p = p.next_sibling()) {
                    if (p.type() == pugi::node_element && localName(p.name()) == "rtept") {
                        if (auto e = take(p, true)) return *e;
                    }
                }
            } else if (name == "trk") {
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
    long lineOf(pugi::xml_node node) {
        const std::ptrdiff_t offset = node.offset_debug();
        return offset < 0 ? 0 : lines_.lineAt(static_cast<std::size_t>(offset));
    }

    void countTrack(pugi::xml_node trk) {
        ++tracks_;
        for (pugi::xml_node seg = trk.first_child(); seg; seg = seg.next_sibling()) {
            if (seg.type() != pugi::node_element || localName(seg.name()) != "trkseg") continue;
            for (pugi::xml_node p = seg.first_child(); p; p = p.next_sibling()) {
                if (p.type() == pugi::node_element && localName(p.name()) == "trkpt")
                    ++trackPoints_;
            }
        }
    }

    std::optional<Error> take(pugi::xml_node node, bool route) {
        ExchangePoint p;
        p.item = ++items_;
        p.line = lineOf(node);
        const std::string label =
            std::to_string(p.item) + "番目のウェイポイント" + (route ? "（ルートの点）" : "");
        auto fail = [&](ErrorKind kind, const std::string& what) {
            return Error{kind, p.line, 0, label + "の" + what};
        };

        const pugi::xml_attribute lat = node.attribute("lat");
        const pugi::xml_attribute lon = node.attribute("lon");
        for (const auto& [a, what, limit, value] :
             {std::tuple{lat, "緯度（lat）", 90.0, &p.latitude},
              std::tuple{lon, "経度（lon）", 180.0, &p.longitude}}) {
            if (!a) return fail(ErrorKind::BadFormat, std::string(what) + "がありません");
            const auto v = core::strictNumber(a.value());
            if (!v) return fail(ErrorKind::NotANumber, what + quoted(a.value()));
            if (std::fabs(*v) > limit) {
                return fail(ErrorKind::BadFormat,
                            what + quoted(a.value()) + "が -" + core::plainNumber(limit) + "〜" +
                                core::plainNumber(limit) + " の範囲にありません");
            }
            *value = *v;
        }

        std::optional<Error> bad;
        auto text = [&](pugi::xml_node element, const std::string& what) {
            std::string t = textOf(element);
            if (const auto c = detail::firstNonXmlChar(t); c && !bad) {
                bad = fail(ErrorKind::BadFormat, what + "に XML で使えない文字（" +
                                                     detail::codePointName(*c) + "）があります");
            }
            return t;
        };
        p.name = detail::trimBlanks(text(childNamed(node, "name"), "名前（name）"));
        p.comment = detail::trimBlanks(text(childNamed(node, "cmt"), "コメント（cmt）"));
        p.index = detail::trimBlanks(text(childNamed(node, "desc"), "説明（desc）"));
        p.attribute = detail::trimBlanks(text(childNamed(node, "type"), "種類（type）"));
        if (const pugi::xml_node ele = childNamed(node, "ele")) {
            const std::string t = textOf(ele);
            if (!detail::trimBlanks(t).empty()) {
                p.elevation = core::strictNumber(t);
                if (!p.elevation) return fail(ErrorKind::NotANumber, "標高（ele）" + quoted(t));
            }
        }
        if (const pugi::xml_node record = ourRecord(node)) {
            Record exact;
            for (const ExactField& f : kExactFields) {
                exact.*f.text =
                    text(childNamed(record, f.element), std::string(kPrefix) + ":" + f.element);
            }
            if (moved(record, p)) {
                exact.latitude.clear();
                exact.longitude.clear();
                out_.warnings.push_back(label + "（" + std::to_string(p.line) +
                                        "行目）は別のプログラムで位置が変わっているため、"
                                        "緯度・経度は位置から作ります");
            }
            p.exact = std::move(exact);
        }
        if (bad) return bad;

        const std::string key = p.name + '\n' + lat.value() + '\n' + lon.value();
        if (!route) {
            waypoints_.insert(key);
        } else if (waypoints_.contains(key)) {
            ++repeated_;
            return std::nullopt;
        }
        out_.points.push_back(std::move(p));
        return std::nullopt;
    }

    // Whether the point stands elsewhere than where our record says it was written: then another
    // program moved it, and the position it has now is the one to keep.
    static bool moved(pugi::xml_node record, const ExchangePoint& p) {
        const auto lat = core::strictNumber(record.attribute("lat").value());
        const auto lon = core::strictNumber(record.attribute("lon").value());
        if (!lat || !lon) return true;
        const double dLon = std::fabs(*lon - p.longitude);
        return std::fabs(*lat - p.latitude) > kMovedDegrees ||
               std::min(dLon, 360.0 - dLon) > kMovedDegrees;
    }

    std::string text_;
    detail::LineCounter lines_;
    ExchangeRead out_;
    long items_ = 0;
    long tracks_ = 0;
    long trackPoints_ = 0;
    long repeated_ = 0;
    std::unordered_set<std::string> waypoints_;
};

// A text of blanks alone is still a text: a record's comment may be one.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_doctype | pugi::parse_ws_pcdata_single;

}  // namespace

Result<std::string> gpxBytes(std::span<const ExchangePoint> points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (auto e = checkWritable(i, points[i])) return *e;
    }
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

    for (const ExchangePoint& p : points) {
        const std::string lat = detail::degreesText(p.latitude, false);
        const std::string lon = detail::degreesText(p.longitude, true);
        pugi::xml_node wpt = gpx.append_child("wpt");
        wpt.append_attribute("lat") = lat.c_str();
        wpt.append_attribute("lon") = lon.c_str();
        if (p.elevation) addText(wpt, "ele", detail::shortestDecimal(*p.elevation));
        addPlain(wpt, "name", p.name);
        addPlain(wpt, "cmt", p.comment);
        addPlain(wpt, "desc", p.index);
        addPlain(wpt, "type", p.attribute);
        if (!p.exact) continue;
        pugi::xml_node record = wpt.append_child("extensions").append_child("ridgemap:record");
        record.append_attribute("lat") = lat.c_str();
        record.append_attribute("lon") = lon.c_str();
        for (const ExactField& f : kExactFields) {
            addText(record, (std::string(kPrefix) + ":" + f.element).c_str(), (*p.exact).*f.text);
        }
    }
    StringWriter writer;
    writer.out.reserve(points.size() * 800 + 512);
    doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
    return std::move(writer.out);
}

Status writeGpx(const std::string& path, std::span<const ExchangePoint> points) {
    Result<std::string> bytes = gpxBytes(points);
    if (!bytes) return bytes.error();
    return detail::replaceFileOrError(path, *bytes);
}

Result<ExchangeRead> readGpx(const std::string& path) {
    Result<std::string> bytes = detail::readWholeFileOrError(path, kMaxExchangeBytes);
    if (!bytes) return bytes.error();
    return readGpxFromBytes(*bytes);
}

Result<ExchangeRead> readGpxFromBytes(std::string_view bytes) {
    if (bytes.size() > kMaxExchangeBytes) return Error{ErrorKind::TooLarge, 0, 0, {}};
    const bool bom = bytes.starts_with(detail::kUtf8Bom);
    if (bom) bytes.remove_prefix(detail::kUtf8Bom.size());
    // Line ends sit where they are in the bytes in every encoding read here, so lines counted
    // in the text are the file's lines.
    if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE") ||
        (bytes.size() >= 2 && (bytes[0] == '\0' || bytes[1] == '\0'))) {
        return Error{ErrorKind::BadFormat, 1, 0,
                     "UTF-16 や UTF-32 の GPX には対応していません（UTF-8 にしてください）"};
    }
    std::string text(bytes);
    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    if (!parsed) return parseError(parsed, text);
    const pugi::xml_node declaration =
        doc.first_child().type() == pugi::node_declaration ? doc.first_child() : pugi::xml_node{};
    const std::string encoding = declaration.attribute("encoding").value();
    if (!bom && isCp932Name(encoding)) {
        // Decoding keeps every ASCII byte, and no CP932 character has one of <, &, " or > as its
        // second byte, so the document is the same tree with the same lines.
        text = decodeCp932(bytes);
        parsed = doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
        if (!parsed) return parseError(parsed, text);
    } else if (!bom && !isUtf8Name(encoding)) {
        return Error{ErrorKind::BadFormat, 1, 0,
                     "文字コード「" + encoding +
                         "」の GPX には対応していません（UTF-8 か Shift_JIS にしてください）"};
    } else if (const auto bad = detail::firstInvalidUtf8(text)) {
        detail::LineCounter lines(text);
        return Error{ErrorKind::BadFormat, lines.lineAt(*bad), 0,
                     "UTF-8 として読めないバイトがあります（Shift_JIS なら XML 宣言に "
                     "encoding=\"Shift_JIS\" が要ります）"};
    }
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_doctype) {
            detail::LineCounter lines(text);
            const std::ptrdiff_t offset = n.offset_debug();
            return Error{ErrorKind::BadFormat,
                         offset < 0 ? 0 : lines.lineAt(static_cast<std::size_t>(offset)), 0,
                         "文書型宣言（DOCTYPE）のある GPX は読みません（実体の展開を防ぐため）"};
        }
    }
    Reader reader(std::move(text));
    return reader.read(doc);
}

}  // namespace ridgemap::data
