#pragma once
// What the program asks of the operating system: its entry (main or wmain) with the arguments in
// UTF-8, the streams the command line writes to, where the program's own file is, and loading the
// window's module. One source per system (system_linux.cpp, system_windows.cpp), chosen by the
// build.
#include <filesystem>
#include <string>

namespace ridgemap::app {

using EntryPoint = int(int argc, char* argv[]);

// The running program's own file, links resolved; empty when the system cannot say.
[[nodiscard]] std::filesystem::path ownExecutable();

// Loads the module `file` with everything it needs and returns its exported function `name`, or
// nullptr with `error` holding the system's reason. The module stays loaded until the process
// ends: the toolkit in it registers exit handlers of its own.
[[nodiscard]] EntryPoint* loadEntryPoint(const std::filesystem::path& file, const char* name,
                                         std::string& error);

// The window is about to start: on Windows a console opened for this program alone (started
// from Explorer or the Start menu) is let go, so no empty console stands behind the window.
void windowStarting();

// Why the window could not start, in one line, where the user sees it: standard error, or a
// message box where the program has no console.
void reportStartFailure(const std::string& line);

}  // namespace ridgemap::app
