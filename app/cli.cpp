#include "app/cli.hpp"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/cliformat.hpp"
#include "app/clitext.hpp"
#include "app/language.hpp"
#include "core/numtext.hpp"
#include "core/sheet.hpp"
#include "data/document.hpp"
#include "data/fileio.hpp"
#include "data/geodesy.hpp"
#include "data/pointfile.hpp"
#include "session/exchange.hpp"
#include "session/exchangecommand.hpp"
#include "session/inputwarnings.hpp"
#include "session/messages.hpp"
#include "session/pointlist.hpp"
#include "session/recordcheck.hpp"

namespace ridgemap::cli {
namespace {

// A text for people in both languages the help is given in.
struct Text {
    const char* english;
    const char* japanese;
};

class Texts {
  public:
    explicit Texts(bool japanese) : japanese_(japanese) {}
    [[nodiscard]] std::string operator()(const Text& t) const {
        return japanese_ ? t.japanese : t.english;
    }
    [[nodiscard]] bool japanese() const { return japanese_; }

  private:
    bool japanese_;
};

constexpr Text kProgram{
    "RIDGEMAP: points on Japanese topographic map sheets as みねあるき data files.\n"
    "Without arguments the window opens.",
    "RIDGEMAP（みねあるきデータ作成支援ツール）: 地形図上の点をみねあるき形式のデータにします。\n"
    "引数なしで起動するとウィンドウが開きます。"};
constexpr Text kHelpFlag{"Print this help and exit", "この使い方を表示して終了します"};
constexpr Text kVersionFlag{"Print the version and exit", "バージョンを表示して終了します"};
constexpr Text kUsageHint{"run ridgemap --help for usage", "使い方は ridgemap --help で表示します"};

constexpr Text kLocate{
    "Locate a point from distances measured on the sheet and print its packed latitude and "
    "longitude (D.MMSS), as the compute button writes them",
    "地形図上で測った距離から点の緯度・経度（度分秒 D.MMSS）を計算して表示します"
    "（緯度・経度計算ボタンと同じ結果）"};
constexpr Text kScale{"Sheet scale: 25000 or 50000", "地形図の縮尺: 25000 または 50000"};
constexpr Text kCorner{"South-west corner of the sheet, packed: LAT,LON (35.4500,136.3730)",
                       "地形図の南西隅の緯度,経度（度分秒）: 35.4500,136.3730"};
constexpr Text kSides{"Lengths of the frame's sides as measured: LEFT,RIGHT,TOP,BOTTOM",
                      "図郭の辺長（左辺,右辺,上辺,下辺）"};
constexpr Text kLeft{"Distance of the point from the left side", "対象点の左辺からの距離"};
constexpr Text kRight{"Distance of the point from the right side", "対象点の右辺からの距離"};
constexpr Text kTop{"Distance of the point from the top side", "対象点の上辺からの距離"};
constexpr Text kBottom{"Distance of the point from the bottom side", "対象点の下辺からの距離"};
constexpr Text kNotANumber{"not a number", "数値ではありません"};
constexpr Text kOptions{"Options", "オプション"};
constexpr Text kSubcommands{"Subcommands", "サブコマンド"};
// In Japanese the help adds what a group asks for: "左右の距離（どちらか一つを指定）".
constexpr Text kAcross{"Distance across (one of)", "左右の距離"};
constexpr Text kUp{"Distance up or down (one of)", "上下の距離"};
constexpr Text kNoSubcommand{"a subcommand is needed", "サブコマンドを指定してください"};

constexpr Text kExport{
    "Write the records of a data file as GPX waypoints or CSV rows (WGS 84); lines that cannot "
    "be read are listed on standard error",
    "データファイルの各点を GPX のウェイポイントまたは CSV に書き出します（世界測地系）。"
    "読めない行は標準エラーに表示します"};
constexpr Text kExportFile{"The data file (.MND or .DAT)", "データファイル（.MND または .DAT）"};
constexpr Text kGpx{"Write GPX 1.1", "GPX 1.1 で書き出します"};
constexpr Text kCsv{"Write CSV (UTF-8 with a byte-order mark)",
                    "CSV（BOM 付き UTF-8）で書き出します"};
constexpr Text kFormat{"Format (one of)", "形式"};
constexpr Text kOutput{"Write to this file instead of standard output",
                       "標準出力ではなくこのファイルに書き出します"};
constexpr Text kDatum{
    "Datum of the data file: jgd2000 (世界測地系, the default) or tokyo (日本測地系)",
    "データファイルの測地系: jgd2000（世界測地系、既定）または tokyo（日本測地系）"};
constexpr Text kImport{
    "Append the waypoints (and route points) of a GPX file or the rows of a CSV file to a data "
    "file, all or none unless --skip-refused is given",
    "GPX のウェイポイント（とルートポイント）または CSV の各行をデータファイルに追加します"
    "（--skip-refused がなければ、すべて追加するか何も追加しないかのどちらかです）"};
constexpr Text kImportFile{"The GPX or CSV file", "GPX または CSV ファイル"};
constexpr Text kInto{"The data file to append to", "追加先のデータファイル"};
constexpr Text kEncoding{
    "Encoding of the file to import, for one without a byte-order mark: utf-8 or cp932 "
    "(Shift_JIS). Without it a GPX file's XML declaration decides, and a CSV file is UTF-8 when "
    "it reads as UTF-8, Shift_JIS when it is mostly not UTF-8, and refused when it is UTF-8 with "
    "stray bytes",
    "取り込むファイルの文字コード（BOM のないファイルの場合）: utf-8 または cp932（Shift_JIS）。"
    "指定しなければ GPX は XML 宣言に従い、CSV は UTF-8 として読めれば UTF-8、ほとんどが UTF-8 "
    "でなければ Shift_JIS とし、UTF-8 に読めないバイトが混じっていれば読み込みません"};
constexpr Text kDryRun{"Print what would be written and why any point is refused; write nothing",
                       "書き込む内容と書き込めない点の理由を表示し、何も書き込みません"};
constexpr Text kSkipRefused{"Append the points that can be written and name the others as warnings",
                            "書き込める点だけを追加し、書き込めない点は警告として表示します"};
constexpr Text kCheck{
    "Check a data file: every line that cannot be read, every record register would refuse and "
    "every point the map passes over for its \"-1\", as FILE:LINE: reason (export leaves out "
    "the same); points that repeat one another as warnings",
    "データファイルを調べます: 読めない行、登録で受け付けられないデータ、「-1」を含むため地形図に"
    "表示されない点を「ファイル:行: 理由」で（書き出しでも同じ点が除かれます）、重複する点を警告と"
    "して表示します"};
constexpr Text kCheckFile{"The data file to check", "調べるデータファイル"};
constexpr Text kNew{
    "Make a data file holding its header alone (MeshSize=-1 for .MND, -1 for .DAT); a file "
    "already there is left as it is",
    "見出しの行だけのデータファイルを作ります（.MND は MeshSize=-1、.DAT は -1）。"
    "同名のファイルがあるときは何もしません"};
constexpr Text kNewFile{"The data file to make (.MND or .DAT)",
                        "作るデータファイル（.MND または .DAT）"};
constexpr Text kWarning{"warning: ", "警告: "};
constexpr Text kRefusedNothingWritten{"nothing was written", "何も書き込みませんでした"};

// The names of the arguments and values in the help and the errors, in Japanese.
constexpr Text kNames[] = {
    {"FILE", "ファイル"}, {"IN", "入力ファイル"},   {"OUT", "出力ファイル"},
    {"MM", "距離"},       {"LAT,LON", "緯度,経度"}, {"L,R,T,B", "左,右,上,下"},
};

// How many columns the first bytes of a file take where a message shows them.
constexpr std::size_t kShownColumns = 40;

// Numbers stay the texts they were typed as, so they are read exactly as the window reads its
// fields.
CLI::Validator numeric(const Texts& tr) {
    const std::string why = tr(kNotANumber);
    return CLI::Validator(
        [why](std::string& text) {
            return core::isNumeric(text) ? std::string() : why + ": " + text;
        },
        "");
}

struct LocateArgs {
    std::string scale;
    std::vector<std::string> corner, sides;
    std::string left, right, top, bottom;
};

void addLocate(CLI::App& app, LocateArgs& a, const Texts& tr) {
    CLI::App* c = app.add_subcommand("locate", tr(kLocate));
    c->add_option("--scale", a.scale, tr(kScale))
        ->required()
        ->check(CLI::IsMember({"25000", "50000"}));
    c->add_option("--corner", a.corner, tr(kCorner))
        ->required()
        ->delimiter(',')
        ->expected(2)
        ->type_name("LAT,LON")
        ->check(numeric(tr));
    c->add_option("--sides", a.sides, tr(kSides))
        ->required()
        ->delimiter(',')
        ->expected(4)
        ->type_name("L,R,T,B")
        ->check(numeric(tr));
    CLI::Option_group* across = c->add_option_group(tr(kAcross));
    across->add_option("--left", a.left, tr(kLeft))->type_name("MM")->check(numeric(tr));
    across->add_option("--right", a.right, tr(kRight))->type_name("MM")->check(numeric(tr));
    across->require_option(1);
    CLI::Option_group* up = c->add_option_group(tr(kUp));
    up->add_option("--top", a.top, tr(kTop))->type_name("MM")->check(numeric(tr));
    up->add_option("--bottom", a.bottom, tr(kBottom))->type_name("MM")->check(numeric(tr));
    up->require_option(1);
}

core::LocateInput inputOf(const LocateArgs& a) {
    return {a.corner[0], a.corner[1], a.sides[0], a.sides[1], a.sides[2],
            a.sides[3],  a.left,      a.right,    a.top,      a.bottom};
}

int runLocate(const LocateArgs& a, std::ostream& out, std::ostream& err, const Texts& tr) {
    const core::LocateInput in = inputOf(a);
    const core::Scale scale =
        a.scale == "25000" ? core::Scale::Scale25000 : core::Scale::Scale50000;
    // The slips the window marks where they are typed: said on standard error, and the position
    // is still computed and printed, as the window still computes it.
    for (const std::string& w : session::locateWarnings(in)) {
        err << "ridgemap: " << tr(kWarning) << w << '\n';
    }
    const core::LocateResult result = core::locatePoint(in, scale);
    if (const auto* at = std::get_if<core::Located>(&result)) {
        out << at->latitude << ' ' << at->longitude << '\n';
        return kExitOk;
    }
    const session::Message& m = std::holds_alternative<core::MissingInput>(result)
                                    ? session::msg::kMissingInput
                                    : session::msg::kCannotCompute;
    err << "ridgemap: " << m.text << '\n';
    return kExitFailed;
}

struct ExportArgs {
    std::string file, output, datum = "jgd2000";
    bool gpx = false, csv = false;
};

struct ImportArgs {
    std::string file, into, datum = "jgd2000", encoding;
    bool dryRun = false, skipRefused = false;
};

void addExport(CLI::App& app, ExportArgs& a, const Texts& tr) {
    CLI::App* c = app.add_subcommand("export", tr(kExport));
    c->add_option("FILE", a.file, tr(kExportFile))->required();
    CLI::Option_group* format = c->add_option_group(tr(kFormat));
    format->add_flag("--gpx", a.gpx, tr(kGpx));
    format->add_flag("--csv", a.csv, tr(kCsv));
    format->require_option(1);
    c->add_option("-o,--output", a.output, tr(kOutput))->type_name("OUT");
    c->add_option("--datum", a.datum, tr(kDatum))->check(CLI::IsMember({"jgd2000", "tokyo"}));
}

void addImport(CLI::App& app, ImportArgs& a, const Texts& tr) {
    CLI::App* c = app.add_subcommand("import", tr(kImport));
    c->add_option("IN", a.file, tr(kImportFile))->required();
    c->add_option("--into", a.into, tr(kInto))->required()->type_name("FILE");
    c->add_option("--datum", a.datum, tr(kDatum))->check(CLI::IsMember({"jgd2000", "tokyo"}));
    c->add_option("--encoding", a.encoding, tr(kEncoding))
        ->check(CLI::IsMember({"utf-8", "cp932"}, CLI::ignore_case));
    c->add_flag("--dry-run", a.dryRun, tr(kDryRun));
    c->add_flag("--skip-refused", a.skipRefused, tr(kSkipRefused));
}

void addCheck(CLI::App& app, std::string& file, const Texts& tr) {
    CLI::App* c = app.add_subcommand("check", tr(kCheck));
    c->add_option("FILE", file, tr(kCheckFile))->required();
}

void addNew(CLI::App& app, std::string& file, const Texts& tr) {
    CLI::App* c = app.add_subcommand("new", tr(kNew));
    c->add_option("FILE", file, tr(kNewFile))->required();
}

data::Datum datumOf(const std::string& name) {
    return name == "tokyo" ? data::Datum::Tokyo : data::Datum::Jgd2000;
}

// The option's value as checked: "utf-8" or "cp932" in any case, or empty.
data::TextEncoding encodingOf(std::string name) {
    if (name.empty()) return data::TextEncoding::Guess;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "cp932" ? data::TextEncoding::Cp932 : data::TextEncoding::Utf8;
}

// Standard output for an export written as it is made.
class StreamSink final : public data::ByteSink {
  public:
    explicit StreamSink(std::ostream& out) : out_(out) {}
    data::Status write(std::string_view bytes) override {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out_) return data::Error(data::ErrorKind::WriteFailed);
        return {};
    }

  private:
    std::ostream& out_;
};

// "FILE: why" or "FILE:12: why", as compilers and linters name a place. Why may quote what a
// file holds (a point's name), which never reaches the terminal raw.
void sayAt(std::ostream& err, const std::string& file, long line, const std::string& what) {
    err << file;
    if (line > 0) err << ':' << line;
    err << ": " << safeText(what) << '\n';
}

// The error's description without its line, which the place names.
std::string whyOf(const data::Error& e) {
    data::Error rest = e;
    rest.line = 0;
    return rest.description();
}

void complain(std::ostream& err, const std::string& file, const data::Error& e) {
    sayAt(err, file, e.line, whyOf(e));
}

// The first bytes of a regular file; nothing for a FIFO or a device, which are never waited on.
std::optional<std::string> headOf(const std::string& path) {
    auto file = data::InputFile::open(path);
    if (!file) return std::nullopt;
    std::string head(256, '\0');
    std::size_t used = 0;
    while (used < head.size()) {
        const auto n = file->read(head.data() + used, head.size() - used);
        if (!n) return std::nullopt;
        if (*n == 0) break;
        used += *n;
    }
    head.resize(used);
    return head;
}

// Why a file is no data file, with how it begins, so that a GPX or an image given by a slip is
// told at once for what it is.
void refuseFile(std::ostream& err, const std::string& file, const data::Error& e) {
    std::string why = whyOf(e);
    if (e.kind == data::ErrorKind::NotADataFile || e.kind == data::ErrorKind::NotDataContent) {
        if (const auto head = headOf(file)) {
            why = session::msg::withFileStart(why, shownBytes(*head, kShownColumns));
        }
    }
    sayAt(err, file, e.line, why);
}

// A row's note without the table's limit, which check says once for all the lines past it.
std::string withoutPastTable(const std::string& note) {
    std::string out;
    std::string_view rest = note;
    const std::string_view separator = session::msg::kNoteSeparator;
    while (!rest.empty()) {
        const std::size_t end = rest.find(separator);
        const std::string_view part = rest.substr(0, end);
        if (part != session::msg::kPastTableNote) {
            if (!out.empty()) out += separator;
            out += part;
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + separator.size());
    }
    return out;
}

int runExport(const ExportArgs& a, std::ostream& out, std::ostream& err) {
    const auto format = a.gpx ? session::ExchangeFormat::Gpx : session::ExchangeFormat::Csv;
    StreamSink stdoutSink(out);
    const session::ExportOutcome result =
        a.output.empty() ? session::exportCommand(a.file, format, datumOf(a.datum), stdoutSink)
                         : session::exportCommand(a.file, format, datumOf(a.datum), a.output);
    if (result.failed) {
        if (!result.file.empty()) complain(err, result.file, *result.outcome.error);
        return kExitFailed;
    }
    // A writer's reason quotes the point's name.
    for (const session::PassedLine& p : result.report.passed) sayAt(err, a.file, p.line, p.why);
    if (a.output.empty()) {
        out.flush();
        return out ? kExitOk : kExitFailed;
    }
    return kExitOk;
}

int runCheck(const std::string& file, std::ostream& out, std::ostream& err, const Texts& tr) {
    // What is no data file is said in one line, not as a finding on every line of it.
    if (const data::Status usable = data::checkDataFile(file); !usable) {
        refuseFile(err, file, usable.error());
        return kExitFailed;
    }
    auto list = session::PointList::read(file);
    if (!list) {
        complain(err, file, list.error());
        return kExitFailed;
    }
    list->decodeAll();
    const data::PointDocument& document = list->document();
    bool found = false;
    // As export names the lines it passes over, to the byte.
    auto say = [&](long line, const std::string& what) {
        sayAt(out, file, line, what);
        found = true;
    };
    // The rows past the table are one finding, said at the first of them.
    std::size_t firstPast = 0;
    while (firstPast < list->rowCount() && list->lineNumber(firstPast) <= data::kTableSize) {
        ++firstPast;
    }
    std::size_t r = 0;
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (r == list->rowCount() || list->row(r).line != i) {
            // Read as a record but passed over for its "-1": the map loses it without a word.
            if (document.line(i).kind != data::LineKind::Marked) continue;
            if (const auto lost = session::lostRecordRefusal(document.bytes(i))) {
                say(static_cast<long>(i) + 1, lost->reason.text);
            }
            continue;
        }
        if (r == firstPast) {
            say(list->lineNumber(r),
                tr(kWarning) + session::msg::pastTable(list->rowCount() - firstPast));
        }
        const session::ListRow& row = list->row(r);
        const long line = list->lineNumber(r);
        const data::Record& fields = list->fields(r++);
        const std::string note = withoutPastTable(row.note);
        if (!row.readable) {
            say(line, note);
            continue;
        }
        if (const auto refusal = session::checkRecord(fields)) say(line, refusal->reason.text);
        // Written, but not read: the reader ends the elevation at a blank that is not there.
        const auto tokens = data::splitRecordLine(document.bytes(row.line));
        if (tokens && tokens->elevation.empty() && !fields.elevation.empty()) {
            say(line, tr(kWarning) + session::msg::kElevationReadAsZero);
        }
        if (!note.empty()) say(line, tr(kWarning) + note);
    }
    return found ? kExitFailed : kExitOk;
}

int runImport(const ImportArgs& a, std::ostream& out, std::ostream& err, const Texts& tr) {
    // Into an existing data file only: a new one would have no header.
    const session::ImportCommand result =
        session::importCommand(a.file, a.into, datumOf(a.datum), encodingOf(a.encoding),
                               {data::MissingFile::Refuse, a.skipRefused, a.dryRun});
    if (result.plan) {
        // What came from the file is shown so that no control character of it reaches the
        // terminal.
        for (const std::string& w : result.plan->warnings) {
            err << a.file << ": " << safeText(w) << '\n';
        }
        for (const session::IncomingPoint& p : result.plan->points) {
            if (!p.refusal) continue;
            // Left out on request, a point is a warning; otherwise it keeps the whole import out.
            err << a.file << ':' << p.source.line << ": " << (a.skipRefused ? tr(kWarning) : "")
                << p.refusal->text << "（" << p.source.item << "番目の点「"
                << safeText(p.source.name) << "」）\n";
        }
        if (a.dryRun) {
            // The lines as the data file would hold them, shown in the terminal's UTF-8.
            for (std::string_view rest = result.lines; !rest.empty();) {
                const std::size_t end = rest.find("\r\n") + 2;
                out << session::shownLine(rest.substr(0, end)) << '\n';
                rest.remove_prefix(end);
            }
        }
    }
    if (result.keptOut) {
        err << "ridgemap: " << tr(kRefusedNothingWritten) << '\n';
    } else if (result.failed && result.outcome.error) {
        complain(err, result.file, *result.outcome.error);
    }
    return result.failed ? kExitFailed : kExitOk;
}

int runNew(const std::string& file, std::ostream& err) {
    // Nobody is asked on the command line, so a file already there is never replaced.
    if (const data::Status made = data::createDataFile(file, data::ExistingFile::Refuse); !made) {
        complain(err, file, made.error());
        return kExitFailed;
    }
    return kExitOk;
}

// What a command printed is its result: lost on a full disk or a closed file, the command failed.
bool outputWritten(std::ostream& out, std::ostream& err) {
    out.flush();
    if (out) return true;
    err << "ridgemap: " << session::msg::kCannotWriteOutput << '\n';
    return false;
}

// A usage error in one line, and where the usage is told.
int usageError(std::ostream& err, const std::string& what, const Texts& tr) {
    err << "ridgemap: " << what
        << (tr.japanese() ? "。" + tr(kUsageHint) : " (" + tr(kUsageHint) + ")") << '\n';
    return kExitUsage;
}

}  // namespace

bool japaneseLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return std::string_view(value).substr(0, 2) == "ja";
    }
    return app::displayLanguageJapanese();
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool japanese) {
    const Texts tr(japanese);
    CLI::App app(tr(kProgram), "ridgemap");
    // Under a Japanese locale the help is laid out by display width and speaks Japanese to its
    // last label; otherwise CLI11 gives it as it always has.
    std::shared_ptr<JapaneseFormatter> formatter;
    if (japanese) {
        formatter = std::make_shared<JapaneseFormatter>();
        for (const Text& name : kNames) formatter->label(name.english, name.japanese);
        app.formatter(formatter);
    }
    app.option_defaults()->group(tr(kOptions));
    app.set_help_flag("-h,--help", tr(kHelpFlag))->group(tr(kOptions));
    app.set_version_flag("--version", std::string("ridgemap ") + RIDGEMAP_VERSION, tr(kVersionFlag))
        ->group(tr(kOptions));
    // At most one, and none is said after the parse, so a wrong option is named as such.
    app.require_subcommand(0, 1);

    LocateArgs locate;
    addLocate(app, locate, tr);
    ExportArgs exporting;
    addExport(app, exporting, tr);
    std::string checking;
    addCheck(app, checking, tr);
    ImportArgs importing;
    addImport(app, importing, tr);
    std::string making;
    addNew(app, making, tr);
    for (CLI::App* sub : app.get_subcommands({})) {
        sub->group(tr(kSubcommands));
        sub->set_help_flag("-h,--help", tr(kHelpFlag))->group(tr(kOptions));
        for (CLI::Option* o : sub->get_options({})) {
            if (o->get_group() == "Options") o->group(tr(kOptions));
        }
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();  // the chosen subcommand's, when one was given
        return outputWritten(out, err) ? kExitOk : kExitFailed;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return outputWritten(out, err) ? kExitOk : kExitFailed;
    } catch (const CLI::CallForVersion&) {
        out << "ridgemap " << RIDGEMAP_VERSION << '\n';
        return outputWritten(out, err) ? kExitOk : kExitFailed;
    } catch (const CLI::ParseError& e) {
        return usageError(err,
                          formatter ? japaneseError(e, *formatter, app.get_subcommands().empty())
                                    : std::string(e.what()),
                          tr);
    }

    int status = kExitUsage;
    if (app.got_subcommand("locate")) {
        status = runLocate(locate, out, err, tr);
    } else if (app.got_subcommand("check")) {
        status = runCheck(checking, out, err, tr);
    } else if (app.got_subcommand("export")) {
        status = runExport(exporting, out, err);
    } else if (app.got_subcommand("import")) {
        status = runImport(importing, out, err, tr);
    } else if (app.got_subcommand("new")) {
        status = runNew(making, err);
    } else {
        return usageError(err, tr(kNoSubcommand), tr);
    }
    return outputWritten(out, err) ? status : kExitFailed;
}

}  // namespace ridgemap::cli
