#pragma once
// What starting the window asks of the operating system: where the program's own file is, and
// loading the window's module. One source per system (system_linux.cpp), chosen by the build.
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

}  // namespace ridgemap::app
