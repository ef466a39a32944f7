#pragma once
// Starting the window from its module. The module lies beside the program in the build tree (and
// on Windows, where libraries sit beside the executable), and in its own folder under the
// library folder once installed; both are found from the program's own file, so a moved
// installation still finds its window.
#include <filesystem>
#include <iosfwd>
#include <string_view>
#include <vector>

namespace ridgemap::app {

// What the program does with its arguments on every system: the window without any (or with
// `--open FILE`, as a desktop's file association starts it), else the command line, writing to
// out and err. The system's entry (system_*.cpp) hands it the arguments in UTF-8.
[[nodiscard]] int runProgram(int argc, char* argv[], std::ostream& out, std::ostream& err);

// Whether the arguments are `--open FILE`: the window, with FILE as its data file. Inline, since
// the window's module asks it too.
[[nodiscard]] inline bool opensDataFile(int argc, const char* const argv[]) {
    return argc == 3 && std::string_view(argv[1]) == "--open";
}

// Whether this build has a window at all; without one the program is its command line alone.
[[nodiscard]] bool windowBuilt();

// Where the window's module is looked for, in order, for the program at `executable`.
[[nodiscard]] std::vector<std::filesystem::path> windowModulePlaces(
    const std::filesystem::path& executable);

// Loads the window's module and runs the window to its end. When the module cannot be found or
// loaded, one line says why (reportStartFailure) and the status is 1.
[[nodiscard]] int runWindow(int argc, char* argv[]);

}  // namespace ridgemap::app
