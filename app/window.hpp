#pragma once
// The window's entry: the one function the window module exports. The program looks it up by
// name when it is started without arguments, so that its command line never loads Qt.
#include "app/system.hpp"

extern "C" int ridgemap_window_main(int argc, char* argv[]);

namespace ridgemap::app {

inline constexpr const char* kWindowEntry = "ridgemap_window_main";

}  // namespace ridgemap::app
