#pragma once
// Where PROJ finds its database: one source per system (geodesy_posix.cpp, geodesy_windows.cpp).
#include <string>
#include <vector>

namespace ridgemap::data::detail {

// Folders to look for proj.db in instead of PROJ's own places; empty to leave PROJ its own.
[[nodiscard]] std::vector<std::string> projDatabaseFolders();

// Whether a thread's PROJ objects can be held in a thread_local object and destroyed as the
// thread ends. On Linux they are. On Windows (mingw) a thread's storage can be freed before the
// destructors of its thread_local objects run, and PROJ then destroys freed memory: each
// thread's objects are kept until the process ends.
[[nodiscard]] bool projDiesWithThread();

}  // namespace ridgemap::data::detail
