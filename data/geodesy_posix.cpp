// PROJ's database on Linux: where the system's PROJ keeps it (proj-data), or PROJ_DATA.
#include "data/geodesy_system.hpp"

namespace ridgemap::data::detail {

std::vector<std::string> projDatabaseFolders() {
    return {};
}

bool projDiesWithThread() {
    return true;
}

}  // namespace ridgemap::data::detail
