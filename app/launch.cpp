/*
 * Tries the window module's candidate paths in order and hands control to the first that is a
 * regular file. An absent candidate moves the search on, but one that exists and fails to load
 * ends it. Failures go through reportStartFailure and give 1; otherwise the window's own status is
 * returned.
 */
#include "app/launch.hpp"

#include <string>
#include <string_view>
#include <system_error>

#include "app/system.hpp"
#include "app/window.hpp"

namespace ridgemap::app {

namespace {

// The module's file name, empty when the build has no window; the folder it is installed in,
// relative to the program's.
constexpr std::string_view kModule = RIDGEMAP_WINDOW_MODULE;
constexpr std::string_view kInstalled = RIDGEMAP_WINDOW_INSTALLED;

// A path as the messages show it: UTF-8 on every system.
std::string shown(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    // char8_t strings do not convert to std::string, so the bytes are copied one by one.
    return std::string(text.begin(), text.end());
}

}  // namespace

bool windowBuilt() {
    return !kModule.empty();
}

std::vector<std::filesystem::path> windowModulePlaces(const std::filesystem::path& executable) {
    const std::filesystem::path folder = executable.parent_path();
    // Folds ".." by text alone: from /opt/bin, a kInstalled of "../lib/x" gives /opt/lib/x.
    return {folder / kModule, (folder / kInstalled / kModule).lexically_normal()};
}

int runWindow(int argc, char* argv[]) {
    windowStarting();
    const std::filesystem::path self = ownExecutable();
    if (self.empty()) {
        reportStartFailure(
            "ridgemap: cannot tell where this program lies, so its window cannot be found; the "
            "command line still works: ridgemap --help");
        return 1;
    }
    const std::vector<std::filesystem::path> places = windowModulePlaces(self);
    for (const std::filesystem::path& place : places) {
        std::error_code ec;
        // With ec, a path that cannot be examined counts as absent instead of throwing.
        if (!std::filesystem::is_regular_file(place, ec)) continue;
        std::string error;
        EntryPoint* const window = loadEntryPoint(place, kWindowEntry, error);
        if (window == nullptr) {
            reportStartFailure("ridgemap: the window could not be loaded: " + error);
            return 1;
        }
        return window(argc, argv);
    }
    // The list is never empty; its last entry is the installed place.
    reportStartFailure("ridgemap: the window is not installed (no " + shown(places.back()) +
                       "); the command line still works: ridgemap --help");
    return 1;
}

}  // namespace ridgemap::app
