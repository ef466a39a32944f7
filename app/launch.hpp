#pragma once
// Starting the window from its module. The module lies beside the program in the build tree (and
// on Windows, where libraries sit beside the executable), and in its own folder under the
// library folder once installed; both are found from the program's own file, so a moved
// installation still finds its window.
#include <filesystem>
#include <vector>

namespace ridgemap::app {

// Whether this build has a window at all; without one the program is its command line alone.
[[nodiscard]] bool windowBuilt();

// Where the window's module is looked for, in order, for the program at `executable`.
[[nodiscard]] std::vector<std::filesystem::path> windowModulePlaces(
    const std::filesystem::path& executable);

// Loads the window's module and runs the window to its end. When the module cannot be found or
// loaded, one line on standard error says why and the status is 1.
[[nodiscard]] int runWindow(int argc, char* argv[]);

}  // namespace ridgemap::app
