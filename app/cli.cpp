#include "app/cli.hpp"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "core/numtext.hpp"
#include "core/sheet.hpp"
#include "session/messages.hpp"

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
        [why](std::string& text) { return core::isNumeric(text) ? std::string() : why + ": " + text; },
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

}  // namespace

bool japaneseLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return std::string_view(value).substr(0, 2) == "ja";
    }
    return false;
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool japanese) {
    const Texts tr(japanese);
    CLI::App app(tr(kProgram), "ridgemap");
    if (japanese) translateLabels(app);
    app.option_defaults()->group(tr(kOptions));
    app.set_help_flag("-h,--help", tr(kHelpFlag))->group(tr(kOptions));
    app.set_version_flag("--version", std::string("ridgemap ") + RIDGEMAP_VERSION,
                         tr(kVersionFlag))
        ->group(tr(kOptions));
    // At most one, and none is said after the parse, so a wrong option is named as such.
    app.require_subcommand(0, 1);

    LocateArgs locate;
    addLocate(app, locate, tr);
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
        return kExitOk;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return kExitOk;
    } catch (const CLI::CallForVersion&) {
        out << "ridgemap " << RIDGEMAP_VERSION << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        err << "ridgemap: " << e.what() << " (" << tr(kUsageHint) << ")\n";
        return kExitUsage;
    }

    if (app.got_subcommand("locate")) return runLocate(locate, out, err);
    err << "ridgemap: " << tr(kNoSubcommand) << " (" << tr(kUsageHint) << ")\n";
    return kExitUsage;
}

}  // namespace ridgemap::cli
