#pragma once
// The command line: the program's work without a window, for shells and scripts.
//
//   ridgemap locate --scale 25000 --corner 35.4500,136.3730 --sides 370,370,452,452
//                   --left 226 --bottom 185                     -> "35.4730 136.4115"
//   ridgemap check FILE
//   ridgemap export FILE --gpx|--csv [-o OUT] [--datum jgd2000|tokyo]
//   ridgemap import IN --into FILE [--datum jgd2000|tokyo] [--dry-run] [--skip-refused]
//   ridgemap new FILE
//
// Exit status: 0 done, 1 the work failed or found something (a file refused, a data file another
// writer holds, standard output that could not be written), 2 the arguments are wrong (one line
// on standard error says what). Under a Japanese locale every text is Japanese, CLI11's errors
// and help included.
#include <iosfwd>
#include <string_view>

namespace ridgemap::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Whether texts for people should be Japanese: the locale the environment names (LC_ALL, then
// LC_MESSAGES, then LANG) is a Japanese one; where none is named, the system's display language
// (Windows) is.
[[nodiscard]] bool japaneseLocale();

// Runs the command line given the program's arguments (argv[0] is the program's name).
[[nodiscard]] int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                      bool japanese = japaneseLocale());

}  // namespace ridgemap::cli
