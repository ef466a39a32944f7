// The command line under a Japanese locale: every usage error and every help page in Japanese,
// CLI11's own words included, and the help's columns aligned by display width. Other locales keep
// CLI11's English as it always was.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../data/testfiles.hpp"
#include "app/cli.hpp"
#include "app/cliformat.hpp"
#include "app/clitext.hpp"
#include "app/language.hpp"
#include "process.hpp"

namespace ridgemap::cli {
namespace {

// What one run of the command line gave back: its exit status and the text it wrote to each
// stream.
struct Ran {
    int status;
    std::string out, err;
};

// Calls run() inside the test process with string streams in place of the real ones, and with the
// language as a parameter, so the environment plays no part in the choice.
Ran runWith(const std::vector<std::string>& args, bool japanese) {
    std::vector<const char*> argv{"ridgemap"};
    // The pointers borrow from args, which must stay unchanged until run() returns.
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = run(static_cast<int>(argv.size()), argv.data(), out, err, japanese);
    return {status, out.str(), err.str()};
}

// Plain range comparisons make the answer independent of the C locale, and the bytes of Japanese
// text, which may be negative as char, simply fail them. The underscore keeps Shift_JIS one word.
bool isWordChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::vector<std::string> wordsOf(const std::string& token) {
    std::vector<std::string> words;
    std::string word;
    // The added blank ends the last word, so no separate flush is needed after the loop.
    for (const char c : token + " ") {
        if (isWordChar(c)) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The words of ASCII letters a text meant to be Japanese still holds: every run of two letters or
// more (with the digits joined to it) that is not part of an option ("--corner", "-1"), of a
// file's name or path ("a.gpx", ".MND", "D.MMSS", "/tmp/x"), of what the user typed, or one of
// the program's own names ("ridgemap", "locate") and the names of formats and values it takes.
std::vector<std::string> englishLeft(const std::string& text,
                                     const std::vector<std::string>& typed = {}) {
    std::set<std::string> fine = {"ridgemap", "RIDGEMAP", "locate",  "check",     "export",
                                  "import",   "new",      "GPX",     "CSV",       "BOM",
                                  "UTF",      "utf",      "cp932",   "Shift_JIS", "XML",
                                  "jgd2000",  "tokyo",    "MeshSize"};
    // Typed arguments are split as the text is, so "--bogus" allows the word "bogus" wherever a
    // message repeats it.
    for (const std::string& t : typed) {
        for (const std::string& w : wordsOf(t)) fine.insert(w);
    }
    std::vector<std::string> left;
    std::string token;
    // Decides about the token gathered so far and empties it. The clearing comes before the early
    // returns, as a skipped token would otherwise run into the next one.
    auto judge = [&] {
        // Opening brackets and quotes are stepped over first, so "[--left,--right]" is seen to
        // begin with a dash and is skipped, while "[Option" is judged as "Option".
        std::size_t from = token.find_first_not_of("([{\"'");
        const std::string t = from == std::string::npos ? "" : token.substr(from);
        token.clear();
        if (t.empty() || t.front() == '-' || t.find('/') != std::string::npos) return;
        // A dot followed by a word character marks a file name or a form such as D.MMSS, and the
        // whole token passes. A dot at the end of a sentence does not, so the word before it is
        // still judged.
        for (std::size_t dot = t.find('.'); dot != std::string::npos; dot = t.find('.', dot + 1)) {
            if (dot + 1 < t.size() && isWordChar(t[dot + 1])) return;
        }
        for (const std::string& w : wordsOf(t)) {
            // Letters are counted apart from digits: "25000" has none and passes, and so does a
            // single letter such as the x in "x 2", while "TEXT" has four and is reported unless
            // it is in the list.
            std::size_t letters = 0;
            for (const char c : w) letters += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (letters >= 2 && fine.count(w) == 0) left.push_back(w);
        }
    };
    for (const char c : text) {
        // A non-ASCII byte ends a token just as a blank does, so ASCII words set directly against
        // Japanese are still found. The cast is needed because char may be signed, and such bytes
        // would then compare as less than 0x80.
        const bool ascii = static_cast<unsigned char>(c) < 0x80;
        if (ascii && c != ' ' && c != '\n' && c != '\t') {
            token += c;
        } else {
            judge();
        }
    }
    // Text that ends in ASCII leaves a token that no separator has closed.
    judge();
    return left;
}

// The scan finds what it is for: CLI11's sentences and its single words.
TEST(EnglishLeft, FindsCli11sWordsAndPassesOurNames) {
    // The scan is itself tested because the Japanese tests expect an empty result from it: if it
    // found nothing at all, they would pass on English text.
    EXPECT_EQ(englishLeft("ridgemap: --scale is required"),
              (std::vector<std::string>{"is", "required"}));
    EXPECT_EQ(englishLeft("[Option Group: 左右の距離]"),
              (std::vector<std::string>{"Option", "Group"}));
    // The token splits into TEXT, 25000 and 50000; the numbers hold no letters, so only TEXT is
    // left.
    EXPECT_EQ(englishLeft("  --scale TEXT:{25000,50000} 必須"), std::vector<std::string>{"TEXT"});
    EXPECT_EQ(englishLeft("Exactly 1 option from [--left,--right]"),
              (std::vector<std::string>{"Exactly", "option", "from"}));
    EXPECT_EQ(englishLeft("使い方: ridgemap locate [オプション] ファイル（.MND、D.MMSS、UTF-8）"),
              std::vector<std::string>{});
    // Without the second argument, "frobnicate" would be reported here.
    EXPECT_EQ(englishLeft("不明なサブコマンドです: frobnicate", {"frobnicate"}),
              std::vector<std::string>{});
    EXPECT_EQ(englishLeft("/tmp/a.gpx: みねあるき形式ではありません"), std::vector<std::string>{});
}

// A locate command with its three required options but no distances, so what a test appends
// decides which distance error comes out.
const std::vector<std::string> kLocate = {"locate",       "--scale", "25000",          "--corner",
                                          "35.45,136.37", "--sides", "370,370,452,452"};

// Works on a copy, so kLocate stays the same for all rows.
std::vector<std::string> locateWith(std::initializer_list<std::string> more) {
    std::vector<std::string> args = kLocate;
    args.insert(args.end(), more);
    return args;
}

// Every usage error the command line can meet, one line on standard error naming the option or
// argument concerned, in Japanese to its last word; nothing on standard output, status 2.
TEST(JapaneseUsage, EveryUsageErrorIsOneJapaneseLine) {
    // The table also fixes which error wins when several apply: with only --bottom given, the
    // complaint is about the missing choice of --left or --right. A bare --scale is reported for
    // its own missing value, not for the other required options.
    const struct {
        std::vector<std::string> args;
        // Only the middle of the message; the program's name in front and the hint about --help
        // behind are added in the comparison below.
        std::string says;
    } cases[] = {
        {{}, "サブコマンドを指定してください"},
        {{"--bogus"}, "不明なオプションです: --bogus"},
        {{"frobnicate"}, "不明なサブコマンドです: frobnicate"},
        {{"check", "K.MND", "L.MND"}, "余分な引数です: L.MND"},
        {{"check", "K.MND", "x", "y"}, "余分な引数です: x y"},
        {{"check", "K.MND", "x", "--y", "z"}, "余分な引数です: x --y z"},
        {{"check", "K.MND", "--bogus"}, "不明なオプションです: --bogus"},
        {{"locate"}, "--scale を指定してください"},
        {{"check"}, "ファイルを指定してください"},
        {{"new"}, "ファイルを指定してください"},
        {{"import"}, "入力ファイルを指定してください"},
        {{"import", "a.gpx"}, "--into を指定してください"},
        {{"export", "K.MND"}, "次のどれか一つを指定してください: --gpx, --csv"},
        {{"export", "K.MND", "--gpx", "--csv"},
         "次のうち一つだけを指定してください（2 個指定されています）: --gpx, --csv"},
        {locateWith({"--bottom", "1"}), "次のどれか一つを指定してください: --left, --right"},
        {locateWith({"--left", "1", "--right", "1", "--top", "1"}),
         "次のうち一つだけを指定してください（2 個指定されています）: --left, --right"},
        {locateWith({"--left", "1"}), "次のどれか一つを指定してください: --top, --bottom"},
        {{"locate", "--scale", "20000"},
         "--scale に 20000 は指定できません（指定できる値: 25000, 50000）"},
        {{"export", "K.MND", "--gpx", "--datum", "wgs84"},
         "--datum に wgs84 は指定できません（指定できる値: jgd2000, tokyo）"},
        {{"locate", "--scale", "25000", "--corner", "35.45,x"}, "--corner: 数値ではありません: x"},
        {locateWith({"--left", "1mm", "--top", "1"}), "--left: 数値ではありません: 1mm"},
        {{"locate", "--scale", "25000", "--corner", "35.45"},
         "--corner には値が 2 個必要です（1 個指定されています）"},
        {{"locate", "--scale", "25000", "--sides", "1,2,3"},
         "--sides には値が 4 個必要です（3 個指定されています）"},
        {{"locate", "--scale", "25000", "--corner", "1,2,3"},
         "--corner に指定できる値は 2 個までです（3 個指定されています）"},
        {{"locate", "--scale", "25000", "--scale", "50000"},
         "--scale に指定できる値は 1 個までです（2 個指定されています）"},
        {locateWith({"--left", "1", "--left", "2", "--top", "1"}),
         "--left に指定できる値は 1 個までです（2 個指定されています）"},
        {{"locate", "--scale"}, "--scale の値（{25000,50000}）を指定してください"},
        {{"export", "K.MND", "--gpx", "-o"}, "--output の値（出力ファイル）を指定してください"},
        {{"import", "a.gpx", "--into"}, "--into の値（ファイル）を指定してください"},
        {locateWith({"--left"}), "--left の値（距離）を指定してください"},
        {{"export", "K.MND", "--gpx=abc"}, "--gpx の値を解釈できません: abc"},
        {{"import", "a.gpx", "--into", "K.MND", "--dry-run=maybe"},
         "--dry-run の値を解釈できません: maybe"},
        {{"import", "a.gpx", "--into", "K.MND", "--skip-refused=maybe"},
         "--skip-refused の値を解釈できません: maybe"},
    };
    for (const auto& c : cases) {
        const Ran r = runWith(c.args, true);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, kExitUsage);
        EXPECT_EQ(r.out, "");
        // Comparing the whole string also proves that there is one line only, ending in a single
        // newline.
        EXPECT_EQ(r.err, "ridgemap: " + c.says + "。使い方は ridgemap --help で表示します\n");
        // The arguments are passed as typed words because many messages quote them, such as
        // "wgs84" or "maybe".
        EXPECT_EQ(englishLeft(r.err, c.args), std::vector<std::string>{});
    }
}

// An error kept as what it is, for a table of them.
template <class E>
std::shared_ptr<const CLI::Error> made(E error) {
    return std::make_shared<const E>(std::move(error));
}

// CLI11's error classes, each of its forms, as the translation says them; the ones no option of
// ours can reach too, so a later option cannot bring English back.
TEST(JapaneseUsage, EveryCli11ErrorClassHasItsJapanese) {
    // Stands in for the labels the program registers, so "FILE" can come out as "ファイル". TEXT gets
    // no label here and still has to become "文字列".
    JapaneseFormatter names;
    names.label("FILE", "ファイル");
    names.label("MM", "距離");
    // The numbers in RequiredError::Option are the minimum, the maximum and how many were given,
    // with a maximum of 0 for no upper limit: (1, 0, 0) asks for at least one, (0, 2, 3) says that
    // 3 exceed the limit of 2. A negative count in ArgumentMismatch, such as -2, means "at least
    // 2".
    const struct {
        std::shared_ptr<const CLI::Error> error;
        std::string said;
        // Tells the translation that no subcommand was recognised. With it, a stray word "frob" is
        // an unknown subcommand; without it, a stray "a" is a surplus argument. A leading dash
        // makes it an unknown option either way.
        bool noSubcommand = false;
    } cases[] = {
        {made(CLI::RequiredError("--scale")), "--scale を指定してください"},
        {made(CLI::RequiredError("FILE")), "ファイルを指定してください"},
        {made(CLI::RequiredError("[Option Group: 左右の距離]")),
         "「左右の距離」を指定してください"},
        {made(CLI::RequiredError::Subcommand(1)), "サブコマンドを指定してください"},
        {made(CLI::RequiredError::Subcommand(2)), "サブコマンドを 2 個以上指定してください"},
        {made(CLI::RequiredError::Option(1, 1, 0, "--a,--b")),
         "次のどれか一つを指定してください: --a, --b"},
        {made(CLI::RequiredError::Option(1, 1, 2, "--a,--b")),
         "次のうち一つだけを指定してください（2 個指定されています）: --a, --b"},
        {made(CLI::RequiredError::Option(1, 0, 0, "--a,--b")),
         "次のうち少なくとも一つを指定してください: --a, --b"},
        {made(CLI::RequiredError::Option(2, 0, 1, "--a,--b,--c")),
         "次のうち 2 個以上を指定してください（1 個指定されています）: --a, --b, --c"},
        {made(CLI::RequiredError::Option(0, 1, 2, "--a,--b")),
         "次のうち一つまでしか指定できません: --a, --b"},
        {made(CLI::RequiredError::Option(0, 2, 3, "--a,--b,--c")),
         "次のうち 2 個までしか指定できません（3 個指定されています）: --a, --b, --c"},
        {made(CLI::RequiredError::Option(1, 1, 0, "--a,[Option Group: 形式]")),
         "次のどれか一つを指定してください: --a, 「形式」"},
        {made(CLI::ArgumentMismatch("--x", 2, std::size_t{1})),
         "--x には値が 2 個必要です（1 個指定されています）"},
        {made(CLI::ArgumentMismatch("--x", -2, std::size_t{1})),
         "--x には値が 2 個以上必要です（1 個指定されています）"},
        {made(CLI::ArgumentMismatch::AtLeast("--x", 2, 1)),
         "--x には値が 2 個必要です（1 個指定されています）"},
        {made(CLI::ArgumentMismatch::AtMost("--x", 1, 2)),
         "--x に指定できる値は 1 個までです（2 個指定されています）"},
        {made(CLI::ArgumentMismatch::TypedAtLeast("--x", 1, "TEXT")),
         "--x の値（文字列）を指定してください"},
        {made(CLI::ArgumentMismatch::TypedAtLeast("--x", 2, "MM")),
         "--x の値（距離）を 2 個指定してください"},
        {made(CLI::ArgumentMismatch::TypedAtLeast("--x", 1, "TEXT:{a,b}")),
         "--x の値（{a,b}）を指定してください"},
        {made(CLI::ArgumentMismatch::FlagOverride("--gpx")), "--gpx には値を指定できません"},
        {made(CLI::ConversionError("--gpx", std::vector<std::string>{"a", "b"})),
         "--gpx の値を解釈できません: a,b"},
        {made(CLI::ConversionError(std::string("x"), std::string("--gpx"))),
         "--gpx に x は指定できません"},
        {made(CLI::ConversionError::TooManyInputsFlag("--gpx")), "--gpx に値を複数指定できません"},
        {made(CLI::ConversionError::TrueFalse("--gpx")),
         "--gpx の値は true/false か数値で指定してください"},
        {made(CLI::ValidationError("--x", "5 not in {1,2}")),
         "--x に 5 は指定できません（指定できる値: 1, 2）"},
        {made(CLI::ValidationError("--x", "数値ではありません: y")), "--x: 数値ではありません: y"},
        {made(CLI::ExtrasError(std::vector<std::string>{"a"})), "余分な引数です: a"},
        // CLI11 lists them last first.
        {made(CLI::ExtrasError(std::vector<std::string>{"b", "a"})), "余分な引数です: b a"},
        {made(CLI::ExtrasError("locate", std::vector<std::string>{"--x"})),
         "不明なオプションです: --x"},
        {made(CLI::ExtrasError("ridgemap", std::vector<std::string>{"frob"})),
         "不明なサブコマンドです: frob", true},
        {made(CLI::ExtrasError("ridgemap", std::vector<std::string>{"--frob"})),
         "不明なオプションです: --frob", true},
        {made(CLI::ExcludesError("--a", "--b")), "--a と --b は同時に指定できません"},
        {made(CLI::RequiresError("--a", "--b")), "--a を指定するときは --b も指定してください"},
        {made(CLI::RequiresError("FILE", "[Option Group: 形式]")),
         "ファイルを指定するときは「形式」も指定してください"},
        {made(CLI::OptionNotFound("--a")), "--a が見つかりません"},
        {made(CLI::FileError::Missing("x.ini")),
         "x.ini を読み込めません（ファイルがないかもしれません）"},
        {made(CLI::ConfigError::Extras("item")), "設定ファイルの item を解釈できません"},
        {made(CLI::ConfigError::NotConfigurable("--a")), "--a は設定ファイルでは指定できません"},
        {made(CLI::InvalidError("FILE")), "ファイル: 数の決まらない引数が多すぎます"},
        {made(CLI::HorribleError("you should not see this")), "引数を解釈できませんでした"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error->what());
        // Takes the error object rather than its text alone, along with the formatter, whose
        // labels name the arguments in the message.
        const std::string said = japaneseError(*c.error, names, c.noSubcommand);
        EXPECT_EQ(said, c.said);
        // The words "item" and "frob" come from the rows themselves, where they stand for names a
        // user would have given.
        EXPECT_EQ(englishLeft(said, {"item", "frob"}), std::vector<std::string>{});
    }
    // Of a form CLI11 does not have today: said as what it is about, CLI11's words kept.
    EXPECT_EQ(japaneseError(CLI::RequiredError("Something new", CLI::ExitCodes::RequiredError),
                            names, false),
              "必要な引数がありません（Something new）");
}

// Shared by the language test and the column test, so a page added here is held to both. The last
// entry asks for help while required options are still missing, which must show the page and not
// an error.
const std::vector<std::vector<std::string>> kHelpPages = {
    {"--help"},           {"-h"},
    {"locate", "--help"}, {"export", "-h"},
    {"check", "--help"},  {"import", "--help"},
    {"new", "--help"},    {"locate", "--scale", "25000", "--help"},
};

// Every help page in Japanese to its last label, heading and type name.
TEST(JapaneseHelp, EveryPageIsJapanese) {
    for (const auto& args : kHelpPages) {
        const Ran r = runWith(args, true);
        // The page goes into the trace, since the word scan reports only the words it found and
        // not where they stood.
        SCOPED_TRACE(args.front() + "\n" + r.out);
        EXPECT_EQ(r.status, kExitOk);
        // Help is a result, not an error, so it belongs on standard output alone with a status of
        // success.
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("使い方: ridgemap"), std::string::npos);
        EXPECT_EQ(englishLeft(r.out), std::vector<std::string>{});
    }
    const Ran locate = runWith({"locate", "--help"}, true);
    // The newlines on both sides pin each heading to a line of its own; the same words inside a
    // description would not match.
    for (const char* heading : {"\nオプション:\n", "\n左右の距離（どちらか一つを指定）:\n",
                                "\n上下の距離（どちらか一つを指定）:\n"}) {
        EXPECT_NE(locate.out.find(heading), std::string::npos) << heading;
    }
    // The trailing underscore is needed because export is a C++ keyword.
    const Ran export_ = runWith({"export", "--help"}, true);
    EXPECT_NE(export_.out.find("使い方: ridgemap export [オプション] ファイル\n"),
              std::string::npos);
    EXPECT_NE(export_.out.find("\n引数:\n  ファイル 必須 "), std::string::npos);
    EXPECT_NE(export_.out.find("\n形式（どちらか一つを指定）:\n"), std::string::npos);
}

// What a group asks for, as its heading says it, for every kind of limit CLI11 knows.
TEST(JapaneseHelp, GroupHeadingsSayWhatTheGroupAsks) {
    // Covers the wording's special cases: a choice of one among two options has its own word,
    // different from one among three, and equal limits give a single number where 1 and 3 give a
    // range.
    const struct {
        // A max of 0 means no upper limit, so {2, 0} reads as "2 or more" and {0, 0} asks for
        // nothing.
        std::size_t options, min, max;
        bool required;
        const char* asked;
    } cases[] = {
        {2, 1, 1, false, "どちらか一つを指定"},
        {3, 1, 1, false, "どれか一つを指定"},
        {3, 2, 2, false, "2 個を指定"},
        {4, 1, 3, false, "1〜3 個を指定"},
        {3, 0, 2, false, "2 個まで指定"},
        {3, 2, 0, false, "2 個以上を指定"},
        {2, 0, 0, true, "必須"},
        {2, 1, 1, true, "必須、どちらか一つを指定"},
        {2, 0, 0, false, ""},
    };
    for (const auto& c : cases) {
        CLI::App app("test", "ridgemap");
        CLI::Option_group* group = app.add_option_group("形式");
        // The flags exist only to be counted, since the number of options in the group affects the
        // wording.
        for (std::size_t i = 0; i < c.options; ++i) group->add_flag("--f" + std::to_string(i));
        group->require_option(c.min, c.max);
        // Being required is separate from the limits: the row with both joins the two phrases, and
        // the row with neither gives an empty string.
        group->required(c.required);
        EXPECT_EQ(JapaneseFormatter::requirementOf(group), c.asked) << c.asked;
    }
}

// What CLI11 can add to an option's line beyond what the program's options use today: defaults,
// lists, counts, needs, excludes, environment variables; and its own group and help flag, which
// the program names itself today.
TEST(JapaneseHelp, EveryPartOfAnOptionsLineIsJapanese) {
    CLI::App app("テスト", "ridgemap");
    // The formatter is shared with the app, so the label set on it is in force when the help is
    // written.
    auto formatter = std::make_shared<JapaneseFormatter>();
    formatter->label("FILE", "ファイル");
    app.formatter(formatter);
    // Nothing is parsed in this test. The variables give CLI11 the type to name, string or
    // integer, which is why two options can share text and two others list.
    std::string text;
    std::vector<std::string> list;
    int number = 0;
    bool beta = false;
    // The option is kept because --number and --beta below refer to it, and their lines must name
    // it.
    CLI::Option* a = app.add_option("--alpha", text, "説明")->default_str("5")->envname("RM_A");
    // A negative count means an open-ended list, shown as "..."; the fixed count of 3 on the next
    // option is shown as "×3".
    app.add_option("--list", list, "説明")->expected(-1);
    app.add_option("--three", list, "説明")->expected(3);
    app.add_option("--number", number, "説明")->needs(a);
    app.add_flag("--beta", beta, "説明")->excludes(a);
    app.add_option("FILE", text, "説明");
    const std::string help = app.help();
    SCOPED_TRACE(help);
    // RM_A is a variable name made up for this test, so it has to be allowed explicitly.
    EXPECT_EQ(englishLeft(help, {"RM_A"}), std::vector<std::string>{});
    for (const char* part : {"--alpha 文字列=5（環境変数 RM_A）", "--list 文字列 ...",
                             "--three 文字列 ×3", "--number 整数 必要: --alpha",
                             "--beta 同時に指定できない: --alpha", "\n引数:\n  ファイル ",
                             "\nオプション:\n  -h,--help                   この使い方を表示"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

// Where a line's text starts past the name column: the byte at which the display width reaches
// the column, or nullopt when a wide character stands across it.
std::optional<std::size_t> byteAtColumn(const std::string& line, std::size_t column) {
    std::size_t width = 0;
    // The index may equal the line's size, so a line that ends exactly at the column yields its
    // end. A caller that reads the byte there must first know that the line goes on.
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (width == column) return i;
        if (i == line.size() || width > column) break;
        // The width a character adds is counted at its first byte.
        const auto b = static_cast<unsigned char>(line[i]);
        if ((b & 0xC0) == 0x80) continue;
        std::size_t n = 1;
        while (i + n < line.size() && (static_cast<unsigned char>(line[i + n]) & 0xC0) == 0x80) ++n;
        // The character's bytes are measured together, since displayWidth would count each as
        // malformed if given them one by one.
        width += displayWidth(line.substr(i, n));
        // Together with the loop's own increment this lands on the first byte of the next
        // character.
        i += n - 1;
    }
    return std::nullopt;
}

// Every line that names an option, an argument or a subcommand, and every line its description
// wraps onto, has that description at the same display column; no line is wider than the help.
TEST(JapaneseHelp, DescriptionsStartAtOneDisplayColumn) {
    for (const auto& args : kHelpPages) {
        const Ran r = runWith(args, true);
        std::istringstream lines(r.out);
        std::size_t entries = 0;
        for (std::string line; std::getline(lines, line);) {
            SCOPED_TRACE(args.front() + ": [" + line + "]");
            // Checked before the lines are filtered, so usage lines and headings are held to the
            // width too.
            EXPECT_LE(displayWidth(line), kHelpWidth);
            // Lines without an indent of two blanks, such as headings, have no description column
            // and are skipped.
            if (!line.starts_with("  ")) continue;
            // An assertion that stops the test, not just a check: the lines below read the byte at
            // the column, which exists only if the line is wider than that.
            ASSERT_GT(displayWidth(line),
                      kHelpColumn);  // no name so long here that it stands alone
            const auto at = byteAtColumn(line, kHelpColumn);
            // Empty when a wide character lies across the column, which is itself a failure of
            // alignment.
            ASSERT_TRUE(at);
            // A blank just before the column and none at it show that the description starts
            // exactly there, not merely somewhere near.
            EXPECT_EQ(line[*at - 1], ' ');
            EXPECT_NE(line[*at], ' ');
            // On a line that only continues a description, nothing but blanks is found, npos + 1
            // wraps to 0 and the name is empty.
            const std::string name = line.substr(0, line.find_last_not_of(' ', *at - 1) + 1);
            // The name, then at least one blank; or nothing at all where a description goes on.
            EXPECT_TRUE(name.empty() || (name.starts_with("  ") && name[2] != ' ')) << name;
            ++entries;
        }
        // Guards against an empty pass: a page without indented lines would skip all the checks
        // above.
        EXPECT_GT(entries, 1u) << args.front();
    }
    // The names that hold Japanese, where padding by bytes would have gone wrong.
    const Ran locate = runWith({"locate", "--help"}, true);
    // The gaps differ because the names do: the --scale entry is 28 columns wide and gets 2
    // blanks, --corner is 25 and gets 5, --left is 13 and gets 17, so each description starts
    // after 30.
    for (const char* entry : {"  --scale {25000,50000} 必須  地形図の縮尺",
                              "  --corner 緯度,経度 必須     地形図の南西隅",
                              "  --sides 左,右,上,下 必須    図郭の辺長",
                              "  --left 距離                 対象点の左辺"}) {
        // The leading newline makes the entry start a line, so its own indent is checked as well.
        EXPECT_NE(locate.out.find(std::string("\n") + entry), std::string::npos) << entry;
    }
    const Ran import = runWith({"import", "--help"}, true);
    // Here too the sums are 30: 19 columns and 11 blanks for the first entry, 22 and 8 for the
    // second.
    for (const char* entry : {"  入力ファイル 必須           GPX または CSV ファイル",
                              "  --into ファイル 必須        追加先のデータファイル"}) {
        EXPECT_NE(import.out.find(std::string("\n") + entry), std::string::npos) << entry;
    }
}

// Under any other locale CLI11's own texts stay as they always were.
TEST(EnglishUsage, StaysAsItWas) {
    // The same kinds of mistake as in the Japanese table, with the language flag off. The last row
    // is the program's own sentence, in the same frame as the others.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"locate"}, "ridgemap: --scale is required (run ridgemap --help for usage)\n"},
        {locateWith({"--left", "1", "--right", "1", "--top", "1"}),
         "ridgemap: Exactly 1 option from [--left,--right] is required and 2 were given (run "
         "ridgemap --help for usage)\n"},
        {{"locate", "--scale", "20000"},
         "ridgemap: --scale: 20000 not in {25000,50000} (run ridgemap --help for usage)\n"},
        {{"frobnicate"},
         "ridgemap: The following argument was not expected: frobnicate (run ridgemap --help "
         "for usage)\n"},
        {{}, "ridgemap: a subcommand is needed (run ridgemap --help for usage)\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(runWith(c.args, false).err, c.err);

    // The page is compared in full, so a change to CLI11's default layout fails here as well as a
    // change to our texts. The --scale entry is 37 columns wide in English and passes column 30,
    // so its description moves to the next line, where the Japanese page keeps both on one.
    EXPECT_EQ(runWith({"locate", "--help"}, false).out,
              "Locate a point from distances measured on the sheet and print its packed latitude "
              "and longitude (D.MMSS), as the compute button writes them\n"
              "Usage: ridgemap locate [OPTIONS]\n"
              "\n"
              "Options:\n"
              "  --scale TEXT:{25000,50000} REQUIRED\n"
              "                              Sheet scale: 25000 or 50000\n"
              "  --corner LAT,LON x 2 REQUIRED\n"
              "                              South-west corner of the sheet, packed: LAT,LON "
              "(35.4500,136.3730)\n"
              "  --sides L,R,T,B x 4 REQUIRED\n"
              "                              Lengths of the frame's sides as measured: "
              "LEFT,RIGHT,TOP,BOTTOM\n"
              "  -h,--help                   Print this help and exit\n"
              "[Option Group: Distance across (one of)]\n"
              "   \n"
              "  [Exactly 1 of the following options is required]\n"
              "  Options:\n"
              "    --left MM                   Distance of the point from the left side\n"
              "    --right MM                  Distance of the point from the right side\n"
              "[Option Group: Distance up or down (one of)]\n"
              "   \n"
              "  [Exactly 1 of the following options is required]\n"
              "  Options:\n"
              "    --top MM                    Distance of the point from the top side\n"
              "    --bottom MM                 Distance of the point from the bottom side\n"
              "\n");
}

// Sets variables of the environment for the life of the object, and puts them back after.
class Environment {
  public:
    // A null value removes the variable, which differs from setting it to an empty string. The
    // names must be distinct, since the destructor restores them in the order they were saved.
    Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied before anything is set, because the pointer from getenv may
            // no longer be valid once the environment changes.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            testsystem::setEnvironment(name,
                                       value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Runs also when a failed assertion leaves the test early, so later tests find the environment
    // as it was.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            testsystem::setEnvironment(name, value);
        }
    }
    // A copy would put the old values back a second time, possibly after another object had set
    // new ones.
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

  private:
    // An empty optional records that the variable was not set, so it is removed again and not left
    // behind as an empty string.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The real program picks its language from the environment it is started in.
TEST(JapaneseBinary, TheLocaleOfTheEnvironmentDecides) {
    const data::testing::TempDir scratch;
    // The rows follow the usual order of precedence: LC_ALL over LC_MESSAGES over LANG. In the
    // third row a Japanese LC_ALL wins over two values of C, and in the fourth C in LC_ALL wins
    // over a Japanese LANG.
    const struct {
        // Null leaves the variable unset for that row, even if the machine running the tests has
        // it set.
        const char *all, *messages, *lang;
        bool japanese;
    } cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", true},
        {nullptr, "ja_JP.UTF-8", "C", true},
        {"ja_JP.UTF-8", "C", "C", true},
        {"C", nullptr, "ja_JP.UTF-8", false},
        {nullptr, nullptr, "en_US.UTF-8", false},
        // No locale named: Linux's C library speaks English, Windows the display language.
        {nullptr, nullptr, nullptr, app::displayLanguageJapanese()},
    };
    for (const auto& c : cases) {
        // Null is shown as "-", because building a string from a null pointer is undefined.
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + "|" + (c.messages ? c.messages : "-") +
                     "|" + (c.lang ? c.lang : "-"));
        // Lives for one pass of the loop, so it must be built before the program is started and is
        // undone before the next row.
        const Environment locale{{"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}};
        const auto help = testing::runBinary({"locate", "--help"}, testsystem::text(scratch.dir()));
        // The status is optional, so the test stops here if it is missing and does not dereference
        // an empty value.
        ASSERT_TRUE(help.status);
        EXPECT_EQ(*help.status, kExitOk);
        // This check and the next demand one usage heading and the absence of the other, so a page
        // mixing the two languages fails.
        EXPECT_EQ(help.out.find("使い方: ridgemap locate") != std::string::npos, c.japanese);
        EXPECT_EQ(help.out.find("Usage: ridgemap locate") != std::string::npos, !c.japanese);
        // A second run, for an error: help pages and usage messages have to follow the same choice
        // of language.
        const auto usage = testing::runBinary({"locate"}, testsystem::text(scratch.dir()));
        ASSERT_TRUE(usage.status);
        EXPECT_EQ(*usage.status, kExitUsage);
        EXPECT_EQ(usage.out, "");
        EXPECT_EQ(usage.err, c.japanese ? "ridgemap: --scale を指定してください。使い方は "
                                          "ridgemap --help で表示します\n"
                                        : "ridgemap: --scale is required (run ridgemap --help "
                                          "for usage)\n");
        if (c.japanese) {
            EXPECT_EQ(englishLeft(help.out), std::vector<std::string>{});
        }
    }
}

}  // namespace
}  // namespace ridgemap::cli
