#pragma once
// CLI11 in Japanese: its help laid out by display width, its labels and type names in Japanese,
// and its errors said again in Japanese, naming the option or argument concerned.
//
// CLI11 pads its help columns by bytes and keeps its own words (TEXT, REQUIRED, "[Option Group:
// …]", "… is required"), so under a Japanese locale its help and its errors are given by this
// formatter and this translation instead; under any other locale CLI11 speaks for itself.
#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <vector>

namespace ridgemap::cli {

// The width help is wrapped to, in display columns, and the column descriptions start at.
inline constexpr std::size_t kHelpWidth = 80;
inline constexpr std::size_t kHelpColumn = 30;

class JapaneseFormatter : public CLI::Formatter {
  public:
    // CLI11's labels and type names in Japanese; the program adds its own through label(), the
    // names of its arguments ("FILE") and of its values ("MM") among them.
    JapaneseFormatter();

    // An argument's or a value's name, a group's or CLI11's own text, as the help shows it: its
    // label, else as it is.
    [[nodiscard]] std::string nameOf(const std::string& name) const;
    // An option's value as the help shows it: "TEXT" as "文字列", "TEXT:{25000,50000}" as the
    // choices alone, "{25000,50000}".
    [[nodiscard]] std::string typeNameOf(const std::string& typeName) const;
    // What an option group asks for: "どれか一つを指定"; empty when it asks nothing.
    [[nodiscard]] static std::string requirementOf(const CLI::App* app);

    std::string make_description(const CLI::App* app) const override;
    std::string make_group(std::string group, bool isPositional,
                           std::vector<const CLI::Option*> opts) const override;
    std::string make_expanded(const CLI::App* sub) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    std::string make_option(const CLI::Option* opt, bool isPositional) const override;
    std::string make_option_name(const CLI::Option* opt, bool isPositional) const override;
    std::string make_option_opts(const CLI::Option* opt) const override;
    std::string make_option_desc(const CLI::Option* opt) const override;

  private:
    // "  NAME    description", the description at kHelpColumn and wrapped at kHelpWidth.
    [[nodiscard]] std::string entry(const std::string& name, const std::string& description) const;
};

// A CLI11 error said in Japanese, in one line: "--scale を指定してください". Names of arguments
// and values are given as the formatter names them. noSubcommand: the error came before any
// subcommand was given, so a word left over is a subcommand that does not exist.
[[nodiscard]] std::string japaneseError(const CLI::Error& error, const JapaneseFormatter& names,
                                        bool noSubcommand);

}  // namespace ridgemap::cli
