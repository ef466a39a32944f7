// PROJ's database on Windows: the program's own copy beside ridgemap.exe, since PROJ on its own
// looks in the folder it was built for. PROJ_DATA, where it is set, is left to PROJ as on Linux.
#include <windows.h>

#include "data/fileio.hpp"
#include "data/geodesy_system.hpp"
#include "data/win32.hpp"

namespace ridgemap::data::detail {

std::vector<std::string> projDatabaseFolders() {
    for (const wchar_t* name : {L"PROJ_DATA", L"PROJ_LIB"}) {
        if (::GetEnvironmentVariableW(name, nullptr, 0) > 0) return {};
    }
    std::wstring self(MAX_PATH, L'\0');
    DWORD n = 0;
    while ((n = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()))) >=
           self.size()) {
        self.resize(self.size() * 2);
    }
    if (n == 0) return {};
    self.resize(n);
    const std::size_t cut = self.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return {};
    // PROJ takes file names in UTF-8.
    const std::string folder = win32::utf8(self.substr(0, cut));
    if (!isRegularFile(folder + "\\proj.db")) return {};
    return {folder};
}

bool projDiesWithThread() {
    return false;
}

}  // namespace ridgemap::data::detail
