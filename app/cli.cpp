#include "app/cli.hpp"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "app/language.hpp"
#include "core/numtext.hpp"
#include "core/sheet.hpp"
#include "data/cp932.hpp"
#include "data/document.hpp"
#include "data/fileio.hpp"
#include "data/geodesy.hpp"
#include "data/pointfile.hpp"
#include "session/exchange.hpp"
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
constexpr Text kAcross{"Distance across (one of)", "左右の距離（どちらか一つ）"};
constexpr Text kUp{"Distance up or down (one of)", "上下の距離（どちらか一つ）"};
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
constexpr Text kFormat{"Format (one of)", "形式（どちらか一つ）"};
constexpr Text kOutput{"Write to this file instead of standard output",
                       "標準出力ではなくこのファイルに書き出します"};
constexpr Text kDatum{
    "Datum of the data file: jgd2000 (世界測地系, the default) or tokyo (日本測地系)",
    "データファイルの測地系: jgd2000（世界測地系、既定）または tokyo（日本測地系）"};
constexpr Text kImport{
    "Append the waypoints (and route points) of a GPX file or the rows of a CSV file to a data "
    "file, all or none",
    "GPX のウェイポイント（とルートポイント）または CSV の各行をデータファイルに追加します"
    "（すべて追加するか、何も追加しないか）"};
constexpr Text kImportFile{"The GPX or CSV file", "GPX または CSV ファイル"};
constexpr Text kInto{"The data file to append to", "追加先のデータファイル"};
constexpr Text kDryRun{"Print what would be written and why any point is refused; write nothing",
                       "書き込む内容と書き込めない点の理由を表示し、何も書き込みません"};
constexpr Text kCheck{
    "Check a data file: every line that cannot be read, every record register would refuse and "
    "every point the map passes over for its \"-1\", as FILE:LINE: reason (export leaves out "
    "the same); points that repeat one another as warnings",
    "データファイルを調べます: 読めない行、登録で受け付けられないデータ、「-1」を含むため地形図に"
    "表示されない点を「ファイル:行: 理由」で（書き出しでも同じ点が除かれます）、重複する点を警告と"
    "して表示します"};
constexpr Text kCheckFile{"The data file to check", "調べるデータファイル"};
constexpr Text kWarning{"warning: ", "警告: "};
constexpr Text kRefusedNothingWritten{"nothing was written", "何も書き込みませんでした"};

// The labels of CLI11's own help text.
void translateLabels(CLI::App& app) {
    auto formatter = std::make_shared<CLI::Formatter>();
    formatter->label("Usage", "使い方");
    formatter->label("OPTIONS", "オプション");
    formatter->label("SUBCOMMAND", "サブコマンド");
    formatter->label("SUBCOMMANDS", "サブコマンド");
    formatter->label("Options", "オプション");
    formatter->label("Subcommands", "サブコマンド");
    formatter->label("Positionals", "引数");
    formatter->label("REQUIRED", "必須");
    formatter->label("Excludes", "同時に指定できない");
    formatter->label("Needs", "必要");
    formatter->label("TEXT", "文字列");
    formatter->label("NUMBER", "数値");
    app.formatter(formatter);
}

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

int runLocate(const LocateArgs& a, std::ostream& out, std::ostream& err) {
    const core::LocateInput in{a.corner[0], a.corner[1], a.sides[0], a.sides[1], a.sides[2],
                               a.sides[3],  a.left,      a.right,    a.top,      a.bottom};
    const core::Scale scale =
        a.scale == "25000" ? core::Scale::Scale25000 : core::Scale::Scale50000;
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
    std::string file, into, datum = "jgd2000";
    bool dryRun = false;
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
    c->add_flag("--dry-run", a.dryRun, tr(kDryRun));
}

void addCheck(CLI::App& app, std::string& file, const Texts& tr) {
    CLI::App* c = app.add_subcommand("check", tr(kCheck));
    c->add_option("FILE", file, tr(kCheckFile))->required();
}

data::Datum datumOf(const std::string& name) {
    return name == "tokyo" ? data::Datum::Tokyo : data::Datum::Jgd2000;
}

// "FILE: why" or "FILE:12: why", as compilers and linters name a place.
void complain(std::ostream& err, const std::string& file, const data::Error& e) {
    data::Error rest = e;
    rest.line = 0;
    err << file;
    if (e.line > 0) err << ':' << e.line;
    err << ": " << rest.description() << '\n';
}

int runExport(const ExportArgs& a, std::ostream& out, std::ostream& err) {
    // The points are read from the data file; an export over it, under any of its names, would
    // lose it.
    if (!a.output.empty() && data::sameFile(a.file, a.output)) {
        complain(err, a.output, data::Error(data::ErrorKind::SameFile));
        return kExitFailed;
    }
    const auto document = data::readDocument(a.file);
    if (!document) {
        complain(err, a.file, document.error());
        return kExitFailed;
    }
    const auto format = a.gpx ? session::ExchangeFormat::Gpx : session::ExchangeFormat::Csv;
    const auto result = session::exportPoints(*document, format, datumOf(a.datum));
    if (!result) {
        complain(err, a.file, result.error());
        return kExitFailed;
    }
    for (const session::PassedLine& p : result->passed) {
        err << a.file << ':' << p.line << ": " << p.why << '\n';
    }
    if (a.output.empty()) {
        out.write(result->bytes.data(), static_cast<std::streamsize>(result->bytes.size()));
        out.flush();
        return out ? kExitOk : kExitFailed;
    }
    if (const data::Status saved = session::saveExport(a.output, *result); !saved) {
        complain(err, a.output, saved.error());
        return kExitFailed;
    }
    return kExitOk;
}

int runCheck(const std::string& file, std::ostream& out, std::ostream& err, const Texts& tr) {
    auto list = session::PointList::read(file);
    if (!list) {
        complain(err, file, list.error());
        return kExitFailed;
    }
    list->decodeAll();
    const data::PointDocument& document = list->document();
    bool found = false;
    auto say = [&](long line, std::string_view what) {
        out << file << ':' << line << ": " << what << '\n';
        found = true;
    };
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
        const session::ListRow& row = list->row(r);
        const long line = list->lineNumber(r);
        const data::Record& fields = list->fields(r++);
        if (!row.readable) {
            say(line, row.note);
            continue;
        }
        if (const auto refusal = session::checkRecord(fields)) say(line, refusal->reason.text);
        // Written, but not read: the reader ends the elevation at a blank that is not there.
        const auto tokens = data::splitRecordLine(document.bytes(row.line));
        if (tokens && tokens->elevation.empty() && !fields.elevation.empty()) {
            say(line, tr(kWarning) + session::msg::kElevationReadAsZero);
        }
        if (!row.note.empty()) say(line, tr(kWarning) + row.note);
    }
    return found ? kExitFailed : kExitOk;
}

int runImport(const ImportArgs& a, std::ostream& out, std::ostream& err, const Texts& tr) {
    // The target first, before the source is read: a GPX, a text or the source itself given as
    // --into by a slip is named at once and never written to.
    if (const data::Status target = data::checkDataFile(a.into); !target) {
        complain(err, a.into, target.error());
        return kExitFailed;
    }
    if (data::sameFile(a.file, a.into)) {
        complain(err, a.into, data::Error(data::ErrorKind::SameFile));
        return kExitFailed;
    }
    auto plan = session::planImport(a.file, datumOf(a.datum));
    if (!plan) {
        complain(err, a.file, plan.error());
        return kExitFailed;
    }
    for (const std::string& w : plan->warnings) err << a.file << ": " << w << '\n';
    bool refused = false;
    for (const session::IncomingPoint& p : plan->points) {
        if (!p.refusal) continue;
        refused = true;
        err << a.file << ':' << p.source.line << ": " << p.refusal->text << "（" << p.source.item
            << "番目の点「" << p.source.name << "」）\n";
    }
    const std::vector<data::Record> records = session::chosenRecords(*plan);
    if (a.dryRun) {
        // The lines as the data file would hold them, shown in the terminal's UTF-8.
        for (const data::Record& r : records) {
            const std::string bytes = data::layoutRecord(r).bytes;
            out << data::decodeCp932(std::string_view(bytes).substr(0, bytes.size() - 2)) << '\n';
        }
        return refused ? kExitFailed : kExitOk;
    }
    if (refused) {
        err << "ridgemap: " << tr(kRefusedNothingWritten) << '\n';
        return kExitFailed;
    }
    // Into an existing data file only: a new one would have no header.
    const data::AppendManyResult appended =
        data::appendRecords(a.into, records, data::MissingFile::Refuse);
    if (appended.status != data::AppendStatus::Appended) {
        complain(err, a.into, appended.error.value_or(data::Error(data::ErrorKind::WriteFailed)));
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
    if (japanese) translateLabels(app);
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
    for (CLI::App* sub : app.get_subcommands({})) {
        if (japanese) translateLabels(*sub);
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
        err << "ridgemap: " << e.what() << " (" << tr(kUsageHint) << ")\n";
        return kExitUsage;
    }

    int status = kExitUsage;
    if (app.got_subcommand("locate")) {
        status = runLocate(locate, out, err);
    } else if (app.got_subcommand("check")) {
        status = runCheck(checking, out, err, tr);
    } else if (app.got_subcommand("export")) {
        status = runExport(exporting, out, err);
    } else if (app.got_subcommand("import")) {
        status = runImport(importing, out, err, tr);
    } else {
        err << "ridgemap: " << tr(kNoSubcommand) << " (" << tr(kUsageHint) << ")\n";
        return kExitUsage;
    }
    return outputWritten(out, err) ? status : kExitFailed;
}

}  // namespace ridgemap::cli
