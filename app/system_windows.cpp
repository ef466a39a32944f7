// What the program asks of Windows. Its arguments come as UTF-16 (wmain) and go on as the UTF-8
// every other part takes. Standard output and error: a console is written through the console's
// own wide API, so Japanese reads right whatever the console's code page (932, or 65001); a file
// or a pipe gets the UTF-8 bytes unchanged, so an export written by redirection is the same file
// as on Linux. The program is a console program, so scripts wait for it and see its status; the
// console Windows opens for it when it is started from Explorer or the Start menu is let go once
// it is known to start the window.
#include <windows.h>

#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/launch.hpp"
#include "app/system.hpp"

namespace ridgemap::app {
namespace {

std::string utf8Of(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring wideOf(std::string_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), units);
    return out;
}

// Bytes of the UTF-8 sequence a lead byte starts; 1 for anything else, which the conversion
// turns into U+FFFD.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// Standard output or error: UTF-8 in, the console's wide text or the bytes themselves out.
class StandardBuffer final : public std::streambuf {
  public:
    explicit StandardBuffer(DWORD which) : handle_(::GetStdHandle(which)) {
        DWORD mode = 0;
        console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE &&
                   ::GetConsoleMode(handle_, &mode) != 0;
        setp(buffer_, buffer_ + sizeof buffer_);
    }
    ~StandardBuffer() override { sync(); }
    StandardBuffer(const StandardBuffer&) = delete;
    StandardBuffer& operator=(const StandardBuffer&) = delete;

  protected:
    int_type overflow(int_type c) override {
        if (!flush()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return flush() ? 0 : -1; }

  private:
    bool flush() {
        const std::size_t held = static_cast<std::size_t>(pptr() - pbase());
        std::size_t whole = held;
        if (console_) {
            // A character cut by the buffer's end waits for the rest of it.
            for (std::size_t back = 1; back <= 3 && back <= held; ++back) {
                const auto b = static_cast<unsigned char>(buffer_[held - back]);
                if ((b & 0xC0) == 0x80) continue;
                if (sequenceLength(b) > back) whole = held - back;
                break;
            }
        }
        const bool ok = console_ ? writeConsole(std::string_view(buffer_, whole))
                                 : writeBytes(std::string_view(buffer_, whole));
        std::memmove(buffer_, buffer_ + whole, held - whole);
        setp(buffer_, buffer_ + sizeof buffer_);
        pbump(static_cast<int>(held - whole));
        return ok;
    }
    bool writeBytes(std::string_view bytes) {
        while (!bytes.empty()) {
            DWORD n = 0;
            if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &n,
                             nullptr) ||
                n == 0) {
                return false;
            }
            bytes.remove_prefix(n);
        }
        return true;
    }
    bool writeConsole(std::string_view bytes) {
        const std::wstring text = wideOf(bytes);
        std::wstring_view rest = text;
        while (!rest.empty()) {
            DWORD n = 0;
            if (!::WriteConsoleW(handle_, rest.data(), static_cast<DWORD>(rest.size()), &n,
                                 nullptr) ||
                n == 0) {
                return false;
            }
            rest.remove_prefix(n);
        }
        return true;
    }

    HANDLE handle_;
    bool console_ = false;
    char buffer_[16384];
};

// Whether the console was let go because nobody else used it.
bool consoleReleased = false;

}  // namespace

std::filesystem::path ownExecutable() {
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return {};
        if (n < name.size()) {
            name.resize(n);
            return std::filesystem::path(name);
        }
        name.resize(name.size() * 2);
    }
}

EntryPoint* loadEntryPoint(const std::filesystem::path& file, const char* name,
                           std::string& error) {
    // The module's own folder first for what it needs (Qt's libraries lie beside it).
    const HMODULE module = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    const auto reason = [&error] {
        const DWORD code = ::GetLastError();
        wchar_t* text = nullptr;
        const DWORD n =
            ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        std::wstring said = n > 0 ? std::wstring(text, n) : std::wstring();
        if (text != nullptr) ::LocalFree(text);
        while (!said.empty() && (said.back() == L'\n' || said.back() == L'\r')) said.pop_back();
        error = utf8Of(said) + " (Windows のエラー " + std::to_string(code) + ")";
    };
    if (module == nullptr) {
        reason();
        return nullptr;
    }
    const FARPROC entry = ::GetProcAddress(module, name);
    if (entry == nullptr) {
        reason();
        return nullptr;
    }
    return reinterpret_cast<EntryPoint*>(reinterpret_cast<void*>(entry));
}

void windowStarting() {
    // Started from a console (cmd, PowerShell), the program shares it with the shell and keeps
    // it; a console this process alone is attached to was opened for it and would stand empty
    // behind the window.
    DWORD processes[2] = {};
    if (::GetConsoleWindow() != nullptr && ::GetConsoleProcessList(processes, 2) == 1) {
        ::FreeConsole();
        consoleReleased = true;
    }
}

void reportStartFailure(const std::string& line) {
    // Standard error where it leads somewhere (a console the program shares, a file, a pipe);
    // else nobody would read it there.
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    if (!consoleReleased && err != nullptr && err != INVALID_HANDLE_VALUE &&
        ::GetFileType(err) != FILE_TYPE_UNKNOWN) {
        StandardBuffer buffer(STD_ERROR_HANDLE);
        std::ostream(&buffer) << line << '\n';
        return;
    }
    const std::wstring text = wideOf("ウィンドウを開けませんでした。\n\n" + line);
    ::MessageBoxW(nullptr, text.c_str(), L"RIDGEMAP", MB_OK | MB_ICONERROR);
}

}  // namespace ridgemap::app

int wmain(int argc, wchar_t* argv[]) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) arguments.push_back(ridgemap::app::utf8Of(argv[i]));
    std::vector<char*> pointers;
    for (std::string& a : arguments) pointers.push_back(a.data());
    pointers.push_back(nullptr);

    ridgemap::app::StandardBuffer outBuffer(STD_OUTPUT_HANDLE);
    ridgemap::app::StandardBuffer errBuffer(STD_ERROR_HANDLE);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    err << std::unitbuf;
    return ridgemap::app::runProgram(argc, pointers.data(), out, err);
}
