#pragma once
// The window's entry: the one function the window module exports. The program looks it up by
// name when it is started without arguments, so that its command line never loads Qt.
#include <string>

#include "app/system.hpp"

extern "C" int ridgemap_window_main(int argc, char* argv[]);

namespace ridgemap::app {

inline constexpr const char* kWindowEntry = "ridgemap_window_main";

// Inside the module, one source per system (window_linux.cpp, window_windows.cpp): why this
// session has no display to open the window on, as "is not set"; empty when it has one.
[[nodiscard]] std::string noDisplay();

}  // namespace ridgemap::app
