#pragma once
// Where PROJ finds its database: one source per system (geodesy_posix.cpp, geodesy_windows.cpp).
#include <string>
#include <vector>

namespace ridgemap::data::detail {

// Folders to look for proj.db in instead of PROJ's own places; empty to leave PROJ its own.
[[nodiscard]] std::vector<std::string> projDatabaseFolders();

}  // namespace ridgemap::data::detail
