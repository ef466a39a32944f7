#pragma once
// What the Windows sources of this library share: paths as the wide API takes them, and the
// system's error codes as the program reports them. Only *_windows.cpp files include this.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "data/error.hpp"

namespace ridgemap::data::win32 {

// UTF-8, as every path of the program is held, to the UTF-16 of the wide API and back. Text
// that is not UTF-8 gives an empty wide text, which names no file.
[[nodiscard]] std::wstring wide(std::string_view utf8);
[[nodiscard]] std::string utf8(std::wstring_view text);

// Error::errnum for a Windows error code: the errno of the same meaning where there is one, so
// kinds and texts are those of Linux; other codes negated (description() names them so).
[[nodiscard]] int errnumOf(DWORD code);
// The error of a failed call from its code (GetLastError()).
[[nodiscard]] Error errorOf(DWORD code, ErrorKind fallback);

// A handle that is closed when it goes.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { close(); }
    Handle(Handle&& other) noexcept : h_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            close();
            h_ = other.release();
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    [[nodiscard]] HANDLE get() const { return h_; }
    [[nodiscard]] bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE h = h_;
        h_ = INVALID_HANDLE_VALUE;
        return h;
    }
    // Closes now and says whether the close succeeded.
    bool close() {
        if (!ok()) return true;
        return ::CloseHandle(release()) != 0;
    }

  private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// Sharing that never stands in another writer's way: readers and the lock leave the file to be
// written, renamed and replaced by others, as on Linux.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What the file open as h is: its attributes, size and identity.
struct FileFacts {
    DWORD attributes = 0;
    DWORD type = FILE_TYPE_UNKNOWN;  // GetFileType: FILE_TYPE_DISK for a file or a folder
    std::uint64_t size = 0, volume = 0, index = 0;
    [[nodiscard]] bool folder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    [[nodiscard]] bool file() const { return type == FILE_TYPE_DISK && !folder(); }
};
// False with GetLastError() set when the system cannot say.
bool factsOf(HANDLE h, FileFacts& facts);

// Opens path to learn what it is (no read or write access), following links; a folder too.
[[nodiscard]] Handle openToLook(const std::string& path);

// Whether another writer is putting a new file in place of the one at path through ReplaceFileW
// (fileio_windows.cpp): its old file stands aside under a name of its own while the name is
// free for an instant, so a file missing now is there again at once.
[[nodiscard]] bool replaceUnderWay(const std::string& path);

// Runs open until it gives a handle, or fails for another reason than a file missing while
// replaceUnderWay says it will be back, for at most wait.
[[nodiscard]] Handle openThroughReplace(const std::string& path,
                                        const std::function<Handle()>& open,
                                        std::chrono::milliseconds wait);

}  // namespace ridgemap::data::win32
