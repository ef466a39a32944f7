/*
 * Lays out CLI11's help in Japanese and rewords its parse errors in Japanese. The formatter
 * overrides the hooks that CLI11's base formatter calls while it builds a page, and sends group
 * headings, argument names, value types and descriptions through one label table, so a translation
 * is stored once and looked up by its English text. Labels must therefore be in place before help
 * or an error is asked for: the constructor sets the general ones and the caller may add its own.
 * Errors take a second path: the class of the exception picks a group of known wordings, regular
 * expressions cut the message into parts, and the parts are put into a Japanese sentence using the
 * same names as the help.
 */
#include "app/cliformat.hpp"

#include <algorithm>
#include <initializer_list>
#include <regex>
#include <string_view>
#include <vector>

#include "app/clitext.hpp"

namespace ridgemap::cli {
namespace {

// CLI11 shows an option group, which has no name of its own, as "[Option Group: x]"; nameOf takes
// this prefix and the closing bracket off.
constexpr std::string_view kGroupPrefix = "[Option Group: ";

// The names CLI11 gives the values of options of the plain types.
bool genericType(std::string_view name) {
    for (const char* generic :
         {"TEXT", "INT", "UINT", "FLOAT", "NUMBER", "BOOLEAN", "CHAR", "ENUM"}) {
        // Only the bare word counts, so a list such as "{25000,50000}" or a type name the program
        // chose itself is kept by typeNameOf.
        if (name == generic) return true;
    }
    return false;
}

// Keeps empty parts: "a,,b" gives three, and an empty text gives one empty part. The result thus
// holds at least one element, which lets extras call front() and typeNameOf read parts[0] without
// a check.
std::vector<std::string> split(std::string_view text, char at) {
    std::vector<std::string> parts;
    while (true) {
        const std::size_t end = text.find(at);
        parts.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) return parts;
        text.remove_prefix(end + 1);
    }
}

// Empty parts are left out along with their separator, so callers can pass optional pieces without
// testing them first.
std::string join(const std::vector<std::string>& parts, std::string_view between) {
    std::string out;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += between;
        out += p;
    }
    return out;
}

// A name followed by a particle: a blank between ASCII and kana, as Japanese technical writing
// sets them ("--scale を", "ファイルを").
std::string with(const std::string& name, std::string_view particle) {
    // In UTF-8 every byte of a character outside ASCII is 0x80 or higher, so the last byte alone
    // tells which kind of character the name ends in. An empty name gets no blank.
    const bool ascii = !name.empty() && static_cast<unsigned char>(name.back()) < 0x80;
    return name + (ascii ? " " : "") + std::string(particle);
}

// The same before a name: "設定ファイルの item", "ときは「形式」".
std::string then(std::string_view text, const std::string& name) {
    // Here the first byte decides, since the blank falls in front of the name.
    const bool ascii = !name.empty() && static_cast<unsigned char>(name.front()) < 0x80;
    return std::string(text) + (ascii ? " " : "") + name;
}

}  // namespace

// The keys must match CLI11's English texts to the letter, because get_label gives an unknown key
// back unchanged: a key that no longer fits shows up as English in the help, not as an error.
JapaneseFormatter::JapaneseFormatter() {
    column_width(kHelpColumn);
    for (const auto& [key, japanese] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Usage", "使い方"},
             {"OPTIONS", "オプション"},
             {"SUBCOMMAND", "サブコマンド"},
             {"SUBCOMMANDS", "サブコマンド"},
             {"Options", "オプション"},
             {"Subcommands", "サブコマンド"},
             {"Positionals", "引数"},
             {"REQUIRED", "必須"},
             {"Excludes", "同時に指定できない"},
             {"Needs", "必要"},
             {"Env", "環境変数"},
             {"TEXT", "文字列"},
             {"NUMBER", "数値"},
             {"INT", "整数"},
             {"UINT", "0以上の整数"},
             {"FLOAT", "数値"},
             {"BOOLEAN", "真偽値"},
             {"CHAR", "文字"},
             {"ENUM", "選択肢"},
             // What CLI11 says of the options it makes when the program says nothing.
             {"Print this help message and exit", "この使い方を表示して終了します"},
             {"Display program version information and exit", "バージョンを表示して終了します"},
         }) {
        label(key, japanese);
    }
}

// Text without a label comes back as it is, so this can be applied to option names such as
// "--left" as well as to words. A group becomes its quoted name: "[Option Group: 上下の距離]" gives
// "「上下の距離」".
std::string JapaneseFormatter::nameOf(const std::string& name) const {
    if (name.starts_with(kGroupPrefix) && name.ends_with(']')) {
        // The last 1 is the closing bracket. The prefix ends in a blank, so a name that passes
        // both tests is longer than the prefix and the length cannot wrap below zero.
        return "「" + name.substr(kGroupPrefix.size(), name.size() - kGroupPrefix.size() - 1) +
               "」";
    }
    return get_label(name);
}

// CLI11 joins a type and the descriptions of its checks with colons. "TEXT:{25000,50000}" splits
// into two parts, the generic "TEXT" is dropped and "{25000,50000}" is left; a lone "TEXT" stays
// and is translated. Commas are not split here, so "LAT,LON" is looked up as one label.
std::string JapaneseFormatter::typeNameOf(const std::string& typeName) const {
    const std::vector<std::string> parts = split(typeName, ':');
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // A value that must be one of a list is told by the list alone.
        if (i == 0 && parts.size() > 1 && genericType(parts[0])) continue;
        shown.push_back(nameOf(parts[i]));
    }
    return join(shown, ":");
}

// Says in words how many options must be given. A maximum of 0 means no limit in CLI11, so the
// branches run from the narrowest case to the widest: 1 and 1, an equal count, a range, a maximum
// alone, a minimum alone. With both at 0 nothing is added, and the result is empty unless the app
// itself is required.
std::string JapaneseFormatter::requirementOf(const CLI::App* app) {
    std::vector<std::string> parts;
    if (app->get_required()) parts.emplace_back("必須");
    const std::size_t min = app->get_require_option_min();
    const std::size_t max = app->get_require_option_max();
    // Japanese has a different word for one of two than for one of several. The help flags are not
    // among the choices, so they are left out of the count.
    const bool pair = app->get_options([app](const CLI::Option* o) {
                             return o != app->get_help_ptr() && o != app->get_help_all_ptr();
                         })
                          .size() == 2;
    if (min == 1 && max == 1) {
        parts.emplace_back(pair ? "どちらか一つを指定" : "どれか一つを指定");
    } else if (min > 0 && min == max) {
        parts.push_back(std::to_string(min) + " 個を指定");
    } else if (min > 0 && max > 0) {
        parts.push_back(std::to_string(min) + "〜" + std::to_string(max) + " 個を指定");
    } else if (max > 0) {
        parts.push_back(std::to_string(max) + " 個まで指定");
    } else if (min > 0) {
        parts.push_back(std::to_string(min) + " 個以上を指定");
    }
    return join(parts, "、");
}

std::string JapaneseFormatter::make_description(const CLI::App* app) const {
    std::string description = app->get_description();
    if (const std::string asked = requirementOf(app); !asked.empty()) {
        // The requirement goes on a line of its own below the description, or stands alone when
        // there is none.
        description += (description.empty() ? "（" : "\n（") + asked + "）";
    }
    if (description.empty()) return {};
    std::string out;
    for (const std::string& line : wrapText(description, kHelpWidth)) out += line + "\n";
    return out;
}

std::string JapaneseFormatter::make_expanded(const CLI::App* sub) const {
    // Option groups are apps without a name, which is how they are told from real subcommands;
    // those keep CLI11's own layout.
    if (!sub->get_name().empty()) return CLI::Formatter::make_expanded(sub);
    // An option group: its name and what it asks for as its heading, its options in the same
    // columns as every other option.
    std::string out = "\n" + sub->get_group();
    if (const std::string asked = requirementOf(sub); !asked.empty()) out += "（" + asked + "）";
    out += ":\n";
    // Two columns narrower, to make room for the indent added to each line.
    for (const std::string& line : wrapText(sub->get_description(), kHelpWidth - 2)) {
        if (!line.empty()) out += "  " + line + "\n";
    }
    for (const CLI::Option* opt : sub->get_options()) {
        if (opt == sub->get_help_ptr() || opt == sub->get_help_all_ptr()) continue;
        // An option without a short or long name is positional, and make_option_name then needs
        // the other form of its name.
        out += make_option(opt, !opt->nonpositional());
    }
    out += make_subcommands(sub, CLI::AppFormatMode::Sub);
    return out;
}

// Only the heading changes here; the base class lists the options and comes back to make_option
// for each of them.
std::string JapaneseFormatter::make_group(std::string group, bool isPositional,
                                          std::vector<const CLI::Option*> opts) const {
    return CLI::Formatter::make_group(nameOf(group), isPositional, std::move(opts));
}

std::string JapaneseFormatter::make_subcommand(const CLI::App* sub) const {
    return entry(sub->get_display_name(true), sub->get_description());
}

std::string JapaneseFormatter::make_option(const CLI::Option* opt, bool isPositional) const {
    return entry(make_option_name(opt, isPositional) + make_option_opts(opt),
                 make_option_desc(opt));
}

// A positional argument is shown by its label, as with FILE; an option is shown with all its
// spellings, as in "-h,--help", which must stay as they are typed.
std::string JapaneseFormatter::make_option_name(const CLI::Option* opt, bool isPositional) const {
    if (isPositional) return nameOf(opt->get_name(true, false));
    return opt->get_name(false, true);
}

// Looking the whole description up as a label is what translates the two stock sentences from the
// constructor. Other descriptions have no label and pass through.
std::string JapaneseFormatter::make_option_desc(const CLI::Option* opt) const {
    return nameOf(opt->get_description());
}

std::string JapaneseFormatter::make_option_opts(const CLI::Option* opt) const {
    // A text set on the option by the program replaces everything worked out below, the required
    // mark included.
    if (!opt->get_option_text().empty()) return " " + opt->get_option_text();
    std::string out;
    // A type size of 0 means a flag, which takes no value and so has no type, default or count to
    // show.
    if (opt->get_type_size() != 0) {
        // An argument's name already says what it is; its type would only repeat "文字列".
        const std::string type = opt->nonpositional() ? typeNameOf(opt->get_type_name()) : "";
        if (!type.empty()) out += " " + type;
        if (!opt->get_default_str().empty()) out += "=" + opt->get_default_str();
        if (opt->get_expected_max() == CLI::detail::expected_max_vector_size) {
            out += " ...";
        } else if (opt->get_expected_min() > 1 &&
                   split(type, ',').size() != static_cast<std::size_t>(opt->get_expected())) {
            // "緯度,経度" already shows two values; anything else says how many.
            out += " ×" + std::to_string(opt->get_expected());
        }
        if (opt->get_required()) out += " " + get_label("REQUIRED");
    }
    if (!opt->get_envname().empty()) {
        out += "（" + get_label("Env") + " " + opt->get_envname() + "）";
    }
    if (!opt->get_needs().empty()) {
        out += " " + get_label("Needs") + ":";
        for (const CLI::Option* other : opt->get_needs()) out += " " + other->get_name();
    }
    if (!opt->get_excludes().empty()) {
        out += " " + get_label("Excludes") + ":";
        for (const CLI::Option* other : opt->get_excludes()) out += " " + other->get_name();
    }
    return out;
}

// Sets a name and its description in two columns. With a column at 30 and a head 12 wide, 18
// blanks follow the head, and further description lines are indented by 30.
std::string JapaneseFormatter::entry(const std::string& name,
                                     const std::string& description) const {
    const std::string head = "  " + name;
    if (description.empty()) return head + "\n";
    const std::size_t width = displayWidth(head);
    const std::string indent(column_width_, ' ');
    std::string out = head;
    // A name that reaches the column puts its description on the next line, as CLI11 does.
    out += width >= column_width_ ? "\n" + indent : std::string(column_width_ - width, ' ');
    bool first = true;
    for (const std::string& line : wrapText(description, kHelpWidth - column_width_)) {
        out += (first ? "" : indent) + line + "\n";
        first = false;
    }
    return out;
}

namespace {

// The names in CLI11's list of options, "--left,--right" or "[Option Group: a],--b", as the
// help names them, one after another.
std::string namesIn(const std::string& list, const JapaneseFormatter& f) {
    std::vector<std::string> names;
    std::string current;
    // Commas split the list only outside brackets, because a group's name may hold commas itself:
    // "[Option Group: a,b],--c" gives two names, "「a,b」" and "--c".
    int depth = 0;
    for (const char c : list) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == ',' && depth == 0) {
            names.push_back(f.nameOf(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last name has no comma after it, so it is added once the loop ends.
    names.push_back(f.nameOf(current));
    return join(names, ", ");
}

// Holds one error message and the parts of its latest match. The match keeps iterators into text_,
// so text_ must not change while parts are read, and the formatter is held by reference and must
// outlive this object. Each call of is() replaces the earlier parts, so they are to be read only
// after it returned true.
class Said {
  public:
    Said(std::string text, const JapaneseFormatter& f) : text_(std::move(text)), f_(f) {}
    // Whether the whole message is of this form; its parts are then at hand.
    bool is(const char* pattern) { return std::regex_match(text_, match_, std::regex(pattern)); }
    [[nodiscard]] std::string part(std::size_t i) const { return match_[i].str(); }
    [[nodiscard]] std::string name(std::size_t i) const { return f_.nameOf(part(i)); }
    [[nodiscard]] std::string names(std::size_t i) const { return namesIn(part(i), f_); }
    [[nodiscard]] std::string given(std::size_t i) const {
        return "（" + part(i) + " 個指定されています）";
    }
    // A message of a form this does not know (a later CLI11): what it is about in Japanese,
    // CLI11's own words after it, so nothing it said is lost.
    [[nodiscard]] std::string otherwise(const char* what) const {
        return std::string(what) + "（" + text_ + "）";
    }

  private:
    std::string text_;
    const JapaneseFormatter& f_;
    std::smatch match_;
};

// The pattern "(.*) is required" would also take the messages about groups and subcommands that
// end in the same words, so it has to stay behind them.
std::string required(Said& s) {
    if (s.is(R"(Exactly 1 option from \[(.*)\] is required)")) {
        return "次のどれか一つを指定してください: " + s.names(1);
    }
    if (s.is(R"(Exactly 1 option from \[(.*)\] is required and (\d+) were given)")) {
        return "次のうち一つだけを指定してください" + s.given(2) + ": " + s.names(1);
    }
    if (s.is(R"(At least 1 option from \[(.*)\] is required)")) {
        return "次のうち少なくとも一つを指定してください: " + s.names(1);
    }
    // The blank before "were" is optional, so the message is recognised with or without it. The
    // parts are the minimum, the number given and the list, in that order.
    if (s.is(R"(Requires at least (\d+) options used and only (\d+) ?were given from \[(.*)\])")) {
        return "次のうち " + s.part(1) + " 個以上を指定してください" + s.given(2) + ": " +
               s.names(3);
    }
    if (s.is(R"(Requires at most 1 options be given from \[(.*)\])")) {
        return "次のうち一つまでしか指定できません: " + s.names(1);
    }
    if (s.is(R"(Requires at most (\d+) options be used and (\d+) ?were given from \[(.*)\])")) {
        return "次のうち " + s.part(1) + " 個までしか指定できません" + s.given(2) + ": " +
               s.names(3);
    }
    if (s.is("A subcommand is required")) return "サブコマンドを指定してください";
    if (s.is(R"(Requires at least (\d+) subcommands)")) {
        return "サブコマンドを " + s.part(1) + " 個以上指定してください";
    }
    if (s.is("(.*) is required")) return with(s.name(1), "を指定してください");
    return s.otherwise("必要な引数がありません");
}

// Takes the formatter besides the message because one wording carries a type name, which needs
// typeNameOf rather than a plain name lookup.
std::string mismatch(Said& s, const JapaneseFormatter& f) {
    if (s.is(R"((.*): At least (\d+) required but received (\d+))")) {
        return with(s.name(1), "には値が ") + s.part(2) + " 個必要です" + s.given(3);
    }
    if (s.is(R"((.*): At Most (\d+) required but received (\d+))")) {
        return with(s.name(1), "に指定できる値は ") + s.part(2) + " 個までです" + s.given(3);
    }
    // "--sides: 4 required L,R,T,B missing" becomes "--sides の値（左,右,上,下）を 4 個指定してください" once the
    // caller has set a label for that type. A count of 1 is not spelled out.
    if (s.is(R"((.*): (\d+) required (.*) missing)")) {
        const std::string type = f.typeNameOf(s.part(3));
        const std::string what = with(s.name(1), "の値") + (type.empty() ? "" : "（" + type + "）");
        return s.part(2) == "1" ? what + "を指定してください"
                                : what + "を " + s.part(2) + " 個指定してください";
    }
    // In this wording and the next the count comes before the name, so parts 1 and 2 trade places
    // compared with the patterns above.
    if (s.is(R"(Expected exactly (\d+) arguments to (.*), got (\d+))")) {
        return with(s.name(2), "には値が ") + s.part(1) + " 個必要です" + s.given(3);
    }
    if (s.is(R"(Expected at least (\d+) arguments to (.*), got (\d+))")) {
        return with(s.name(2), "には値が ") + s.part(1) + " 個以上必要です" + s.given(3);
    }
    if (s.is("(.*) was given a disallowed flag override")) {
        return with(s.name(1), "には値を指定できません");
    }
    return s.otherwise("値の数が正しくありません");
}

std::string conversion(Said& s) {
    if (s.is("Could not convert: (.*) = (.*)")) {
        return with(s.name(1), "の値を解釈できません: ") + s.part(2);
    }
    if (s.is("The value (.*) is not an allowed value for (.*)")) {
        return with(s.name(2), "に ") + s.part(1) + " は指定できません";
    }
    if (s.is("(.*): too many inputs for a flag"))
        return with(s.name(1), "に値を複数指定できません");
    if (s.is("(.*): Should be true/false or a number")) {
        return with(s.name(1), "の値は true/false か数値で指定してください");
    }
    return s.otherwise("値を解釈できません");
}

std::string validation(Said& s) {
    // The name ends at the first colon, so a value may contain colons. "--scale: 10000 not in
    // {25000,50000}" gives "--scale に 10000 は指定できません（指定できる値: 25000, 50000）". This test must come
    // before the general one below, which fits the same message.
    if (s.is(R"(([^:]*): (.*) not in \{(.*)\})")) {
        return with(s.name(1), "に ") + s.part(2) +
               " は指定できません（指定できる値: " + join(split(s.part(3), ','), ", ") + "）";
    }
    // The program's own checks speak the language of the rest of the command line already.
    if (s.is("([^:]*): (.*)")) return s.name(1) + ": " + s.part(2);
    return s.otherwise("値が正しくありません");
}

std::string extras(Said& s, bool noSubcommand) {
    if (!s.is("The following arguments? (?:was|were) not expected: (.*)")) {
        return s.otherwise("余分な引数があります");
    }
    // CLI11 lists what was left over last first; said here in the order it was typed.
    std::vector<std::string> words = split(s.part(1), ' ');
    std::reverse(words.begin(), words.end());
    // With no subcommand chosen, a first word that is not an option was most likely meant as one,
    // so the message names it that way.
    if (noSubcommand && !words.front().starts_with('-')) {
        return "不明なサブコマンドです: " + join(words, " ");
    }
    // Called unknown options only if every word starts with a dash; a mix, such as an option
    // followed by its value, is reported as extra arguments.
    bool options = true;
    for (const std::string& w : words) options = options && w.starts_with('-');
    return (options ? "不明なオプションです: " : "余分な引数です: ") + join(words, " ");
}

}  // namespace

// The class is tested first and the wording second, so a pattern only has to be unique among the
// messages of its own class. Where a class is known but the wording is not, otherwise() usually
// keeps CLI11's text. noSubcommand matters for leftover arguments alone.
std::string japaneseError(const CLI::Error& error, const JapaneseFormatter& names,
                          bool noSubcommand) {
    Said s(error.what(), names);
    if (dynamic_cast<const CLI::RequiredError*>(&error)) return required(s);
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) return mismatch(s, names);
    if (dynamic_cast<const CLI::ConversionError*>(&error)) return conversion(s);
    if (dynamic_cast<const CLI::ValidationError*>(&error)) return validation(s);
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) return extras(s, noSubcommand);
    if (dynamic_cast<const CLI::ExcludesError*>(&error)) {
        if (s.is("(.*) excludes (.*)")) {
            // The two helpers together place the blanks: "--a excludes --b" gives "--a と --b
            // は同時に指定できません", while quoted group names get none.
            return then(with(s.name(1), "と"), with(s.name(2), "は同時に指定できません"));
        }
        return s.otherwise("同時に指定できない引数があります");
    }
    if (dynamic_cast<const CLI::RequiresError*>(&error)) {
        if (s.is("(.*) requires (.*)")) {
            return then(with(s.name(1), "を指定するときは"), with(s.name(2), "も指定してください"));
        }
        return s.otherwise("一緒に指定する引数がありません");
    }
    if (dynamic_cast<const CLI::OptionNotFound*>(&error)) {
        if (s.is("(.*) not found")) return with(s.name(1), "が見つかりません");
        return s.otherwise("オプションが見つかりません");
    }
    if (dynamic_cast<const CLI::FileError*>(&error)) {
        if (s.is(R"((.*) was not readable \(missing\?\))")) {
            return with(s.name(1), "を読み込めません（ファイルがないかもしれません）");
        }
        return s.otherwise("ファイルを読み込めません");
    }
    if (dynamic_cast<const CLI::ConfigError*>(&error)) {
        if (s.is("INI was not able to parse (.*)")) {
            return then("設定ファイルの", with(s.name(1), "を解釈できません"));
        }
        if (s.is("(.*): This option is not allowed in a configuration file")) {
            return with(s.name(1), "は設定ファイルでは指定できません");
        }
        return s.otherwise("設定ファイルを解釈できません");
    }
    if (dynamic_cast<const CLI::InvalidError*>(&error)) {
        if (s.is("(.*): Too many positional arguments with unlimited expected args")) {
            return s.name(1) + ": 数の決まらない引数が多すぎます";
        }
        // Unlike the fallbacks above, this one does not add CLI11's own words.
        return "引数の定義が正しくありません";
    }
    // HorribleError and the rest: CLI11 at odds with itself, nothing the user typed.
    return "引数を解釈できませんでした";
}

}  // namespace ridgemap::cli
