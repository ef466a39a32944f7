// File access on Windows: the wide API, every UTF-8 path turned into UTF-16 on the way. Readers
// share a file every way, so they never stand in the way of a save; the type of what was opened
// (GetFileType) tells a file from a device or a pipe before anything is read or written, and an
// open never waits. A file put in place of another is renamed over it by handle with POSIX
// semantics where the file system has them (the old file may be open, our own lock holds it),
// else through ReplaceFileW, which moves the old file aside first and so works while it is open.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "data/fileio.hpp"
#include "data/filelock.hpp"
#include "data/win32.hpp"

namespace ridgemap::data {
namespace {

using win32::FileFacts;
using win32::Handle;
using win32::kShareAll;
using win32::wide;

HANDLE handleOf(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

std::intptr_t valueOf(HANDLE h) {
    return reinterpret_cast<std::intptr_t>(h);
}

constexpr std::intptr_t kNoHandle = -1;  // INVALID_HANDLE_VALUE, as the header's default holds it

// The wide name of a path; an empty or broken one names nothing, as the system would say.
std::wstring nameOf(const std::string& path) {
    std::wstring name = win32::wide(path);
    if (name.empty()) ::SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
    return name;
}

Handle openPath(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
    const std::wstring name = nameOf(path);
    if (name.empty()) return Handle();
    return Handle(::CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL | flags, nullptr));
}

// What a failed open of a path stands for. A folder opened as a file says only "access denied".
Error openError(const std::string& path, DWORD code, ErrorKind fallback) {
    if (code == ERROR_ACCESS_DENIED) {
        FileFacts facts;
        const Handle look = win32::openToLook(path);
        if (look.ok() && win32::factsOf(look.get(), facts) && facts.folder()) {
            return Error{ErrorKind::IsFolder};
        }
    }
    return win32::errorOf(code, fallback);
}

Error writeError(DWORD code) {
    return win32::errorOf(code, ErrorKind::WriteFailed);
}

// 0, or the code of the write that failed. With atEnd, each piece goes to the file's end wherever
// that is, as O_APPEND writes.
DWORD writeAll(HANDLE h, std::string_view bytes, bool atEnd) {
    while (!bytes.empty()) {
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        OVERLAPPED end{};
        end.Offset = end.OffsetHigh = 0xFFFFFFFF;
        DWORD n = 0;
        if (!::WriteFile(h, bytes.data(), piece, &n, atEnd ? &end : nullptr))
            return ::GetLastError();
        if (n == 0) return ERROR_DISK_FULL;
        bytes.remove_prefix(n);
    }
    return 0;
}

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

struct Place {
    std::string dir;   // with its trailing separator; "" for a bare name, "C:" for one on a drive
    std::string base;  // the file's own name
};

Place placeOf(const std::string& target) {
    const auto last = std::find_if(target.rbegin(), target.rend(), isSeparator);
    std::size_t cut = static_cast<std::size_t>(target.rend() - last);
    if (cut == 0 && target.size() >= 2 && target[1] == ':') cut = 2;
    return {target.substr(0, cut), target.substr(cut)};
}

// The file a path names, following a symbolic link (or junction) so that the link itself
// survives a save.
std::string resolved(const std::string& path) {
    const std::wstring name = win32::wide(path);
    const DWORD attributes =
        name.empty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path;
    }
    const Handle look = win32::openToLook(path);
    if (!look.ok()) return path;
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = 0;
    while (true) {
        n = ::GetFinalPathNameByHandleW(look.get(), final.data(), static_cast<DWORD>(final.size()),
                                        FILE_NAME_NORMALIZED);
        if (n == 0) return path;
        if (n < final.size()) break;
        final.resize(n + 1);
    }
    final.resize(n);
    // As people write them: "\\?\C:\x" is "C:\x", "\\?\UNC\server\x" is "\\server\x".
    constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\", kLocal = L"\\\\?\\";
    if (final.starts_with(kUnc)) return win32::utf8(L"\\\\" + final.substr(kUnc.size()));
    if (final.starts_with(kLocal)) return win32::utf8(final.substr(kLocal.size()));
    return win32::utf8(final);
}

// The old file's attributes that a replaced file keeps, as it keeps its mode on Linux; read-only
// is not among them, since a read-only file is never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// FileRenameInfoEx, which mingw's headers leave out behind a version test that compares a
// Windows version with a system build number.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames the open file h over target in one step, even while target is open (with
// FILE_SHARE_DELETE, as every opening of ours is): 0, or the system's code. Windows 10 1607 and
// later on NTFS; elsewhere ERROR_INVALID_PARAMETER or ERROR_NOT_SUPPORTED.
DWORD renameOverByHandle(HANDLE h, const std::string& target) {
    const std::wstring name = nameOf(target);
    if (name.empty()) return ::GetLastError();
    std::wstring full(MAX_PATH, L'\0');
    DWORD n =
        ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n >= full.size()) {
        full.resize(n);
        n = ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (n == 0) return ::GetLastError();
    full.resize(n);
    const std::size_t bytes =
        offsetof(FILE_RENAME_INFO, FileName) + (full.size() + 1) * sizeof(wchar_t);
    std::vector<std::max_align_t> buffer(bytes / sizeof(std::max_align_t) + 1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(full.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, full.c_str(), (full.size() + 1) * sizeof(wchar_t));
    return ::SetFileInformationByHandle(h, kFileRenameInfoEx, info, static_cast<DWORD>(bytes))
               ? 0
               : ::GetLastError();
}

bool notOnThisFileSystem(DWORD code) {
    return code == ERROR_INVALID_PARAMETER || code == ERROR_NOT_SUPPORTED ||
           code == ERROR_INVALID_FUNCTION;
}

// Where ReplaceFileW puts the old file for the instant of the replace: the temporary file's name
// with another end, so that it is no temporary file and no cleaning takes it while it may be
// the only copy.
constexpr std::string_view kAsideEnd = ".old";

std::string asideName(const std::string& temp) {
    return temp.substr(0, temp.size() - 4) + std::string(kAsideEnd);
}

// Puts the closed file temp in place of target by name: ReplaceFileW moves the old file aside,
// puts the new one in its place and keeps the old one's attributes and permissions.
// Where no old file is there any more, the new one takes the free name.
DWORD replaceByName(const std::string& temp, const std::string& target) {
    const std::wstring from = nameOf(temp), to = nameOf(target);
    const std::wstring aside = nameOf(asideName(temp));
    if (from.empty() || to.empty() || aside.empty()) return ERROR_INVALID_NAME;
    if (::ReplaceFileW(to.c_str(), from.c_str(), aside.c_str(),
                       REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr,
                       nullptr)) {
        // Gone now, or when the last handle of it closes (the lock's, once the writer is done).
        ::DeleteFileW(aside.c_str());
        return 0;
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) {
        return ::MoveFileExW(from.c_str(), to.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                   ? 0
                   : ::GetLastError();
    }
    // The new file could not take the name after the old one had left it: the old one goes back.
    if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) ::MoveFileExW(aside.c_str(), to.c_str(), 0);
    return code;
}

}  // namespace

namespace win32 {

bool replaceUnderWay(const std::string& path) {
    const Place place = placeOf(resolved(path));
    const std::wstring pattern =
        wide(place.dir + detail::temporaryPrefix(place.base) + "*" + std::string(kAsideEnd));
    if (pattern.empty()) return false;
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return false;
    ::FindClose(find);
    return true;
}

Handle openThroughReplace(const std::string& path, const std::function<Handle()>& open,
                          std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        Handle h = open();
        if (h.ok()) return h;
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_NOT_FOUND || std::chrono::steady_clock::now() >= deadline ||
            !replaceUnderWay(path)) {
            ::SetLastError(code);
            return h;
        }
        ::Sleep(1);
    }
}

}  // namespace win32

// ---- reading

Result<InputFile> InputFile::open(const std::string& path) {
    // Backup semantics: a folder opens as well, and is told from a file by what it says it is.
    // A file another writer is replacing this instant is read once it is in place.
    Handle h = win32::openThroughReplace(
        path,
        [&] {
            return openPath(path, GENERIC_READ, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN);
        },
        kLockWait);
    if (!h.ok()) return openError(path, ::GetLastError(), ErrorKind::CannotOpen);
    FileFacts facts;
    if (!win32::factsOf(h.get(), facts))
        return win32::errorOf(::GetLastError(), ErrorKind::CannotOpen);
    if (facts.type != FILE_TYPE_DISK) return Error{ErrorKind::NotAFile};
    if (facts.folder()) return Error{ErrorKind::IsFolder};
    return InputFile(valueOf(h.release()), facts.size, facts.volume, facts.index);
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      size_(other.size_),
      device_(other.device_),
      inode_(other.inode_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (handle_ != kNoHandle) ::CloseHandle(handleOf(handle_));
        handle_ = std::exchange(other.handle_, kNoHandle);
        size_ = other.size_;
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

InputFile::~InputFile() {
    if (handle_ != kNoHandle) ::CloseHandle(handleOf(handle_));
}

Result<std::size_t> InputFile::read(char* buffer, std::size_t size) {
    DWORD n = 0;
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (::ReadFile(handleOf(handle_), buffer, piece, &n, nullptr)) return std::size_t{n};
    const DWORD code = ::GetLastError();
    if (code == ERROR_HANDLE_EOF || code == ERROR_BROKEN_PIPE) return std::size_t{0};
    return win32::errorOf(code, ErrorKind::CannotOpen);
}

// ---- writing whole

Result<AtomicFile> AtomicFile::create(const std::string& path) {
    AtomicFile f;
    f.target_ = resolved(path);
    const Place place = placeOf(f.target_);
    if (place.base.empty()) return Error{ErrorKind::IsFolder};

    FileFacts facts;
    {
        const Handle look = win32::openToLook(f.target_);
        f.exists_ = look.ok() && win32::factsOf(look.get(), facts);
    }
    if (f.exists_ && facts.type != FILE_TYPE_DISK) return Error{ErrorKind::NotAFile};
    if (f.exists_ && facts.folder()) return Error{ErrorKind::IsFolder};
    // A rename asks only the folder: without this a read-only file, or one whose permissions
    // keep this user from writing it, would be replaced.
    if (f.exists_) {
        if (const Status writable = checkWritable(f.target_); !writable) return writable.error();
        f.mode_ = static_cast<unsigned>(facts.attributes & kKeptAttributes);
    }

    const std::string prefix = place.dir + detail::temporaryPrefix(place.base);
    for (int attempt = 0; attempt < 100 && f.handle_ == kNoHandle; ++attempt) {
        f.temp_ = prefix + detail::temporarySuffix(::GetCurrentProcessId());
        const std::wstring name = nameOf(f.temp_);
        if (name.empty()) return writeError(::GetLastError());
        // DELETE: the new file is renamed over the target through this very handle.
        const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            f.handle_ = valueOf(h);
            break;
        }
        const DWORD code = ::GetLastError();
        if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
            f.temp_.clear();
            return writeError(code);
        }
    }
    if (f.handle_ == kNoHandle) {
        f.temp_.clear();
        return writeError(ERROR_FILE_EXISTS);
    }
    return f;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      exists_(other.exists_),
      mode_(other.mode_),
      uid_(other.uid_),
      gid_(other.gid_),
      failed_(std::move(other.failed_)) {
    other.temp_.clear();
}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
    if (this != &other) {
        abandon();
        handle_ = std::exchange(other.handle_, kNoHandle);
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
        other.temp_.clear();
        exists_ = other.exists_;
        mode_ = other.mode_;
        uid_ = other.uid_;
        gid_ = other.gid_;
        failed_ = std::move(other.failed_);
    }
    return *this;
}

AtomicFile::~AtomicFile() {
    abandon();
}

void AtomicFile::abandon() {
    if (handle_ != kNoHandle) ::CloseHandle(handleOf(handle_));
    handle_ = kNoHandle;
    if (!temp_.empty()) {
        const std::wstring name = win32::wide(temp_);
        if (!name.empty()) ::DeleteFileW(name.c_str());
    }
    temp_.clear();
}

Status AtomicFile::write(std::string_view bytes) {
    if (failed_) return *failed_;
    if (handle_ == kNoHandle) return failed_.emplace(ErrorKind::WriteFailed);
    if (const DWORD code = writeAll(handleOf(handle_), bytes, false); code != 0) {
        abandon();
        return failed_.emplace(writeError(code));
    }
    return {};
}

int AtomicFile::finish() {
    DWORD failed = 0;
    if (!::FlushFileBuffers(handleOf(handle_))) failed = ::GetLastError();
    if (!::CloseHandle(handleOf(std::exchange(handle_, kNoHandle))) && failed == 0) {
        failed = ::GetLastError();
    }
    return static_cast<int>(failed);
}

Status AtomicFile::commit() {
    if (failed_) return *failed_;
    if (handle_ == kNoHandle) return failed_.emplace(ErrorKind::WriteFailed);
    const HANDLE h = handleOf(handle_);
    DWORD failed = 0;
    bool placed = false;
    if (!::FlushFileBuffers(h)) failed = ::GetLastError();
    if (failed == 0 && mode_ != 0) {
        FILE_BASIC_INFO basic{};  // times left as they are
        basic.FileAttributes = mode_;
        ::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
    }
    if (failed == 0) {
        const DWORD code = renameOverByHandle(h, target_);
        placed = code == 0;
        if (!placed && !notOnThisFileSystem(code)) failed = code;
    }
    if (!::CloseHandle(handleOf(std::exchange(handle_, kNoHandle))) && failed == 0 && !placed) {
        failed = ::GetLastError();
    }
    if (failed == 0 && !placed) failed = replaceByName(temp_, target_);
    if (failed != 0) {
        abandon();
        return failed_.emplace(writeError(failed));
    }
    temp_.clear();
    failed_.emplace(ErrorKind::WriteFailed, 0, 0, "書き込みは終わっています");
    return {};
}

Result<bool> AtomicFile::commitNew() {
    if (failed_) return *failed_;
    if (handle_ == kNoHandle) return failed_.emplace(ErrorKind::WriteFailed);
    auto failed = static_cast<DWORD>(finish());
    if (failed == 0) {
        const std::wstring from = nameOf(temp_), to = nameOf(target_);
        // Without MOVEFILE_REPLACE_EXISTING the move fails on a taken name, in one step.
        if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
            failed = ::GetLastError();
        }
    }
    // Not found: a writer that holds the lock of a file made meanwhile took ours for a leftover.
    if (failed == ERROR_FILE_NOT_FOUND && pathExists(target_)) failed = ERROR_ALREADY_EXISTS;
    if (failed == ERROR_ALREADY_EXISTS || failed == ERROR_FILE_EXISTS) {
        abandon();
        failed_.emplace(ErrorKind::WriteFailed, 0, 0, "書き込みは終わっています");
        return false;
    }
    if (failed != 0) {
        abandon();
        return failed_.emplace(writeError(failed));
    }
    temp_.clear();
    failed_.emplace(ErrorKind::WriteFailed, 0, 0, "書き込みは終わっています");
    return true;
}

bool sameFile(const std::string& a, const std::string& b) {
    FileFacts first, second;
    const Handle one = win32::openToLook(a);
    const Handle other = win32::openToLook(b);
    return one.ok() && other.ok() && win32::factsOf(one.get(), first) &&
           win32::factsOf(other.get(), second) && first.type == FILE_TYPE_DISK &&
           second.type == FILE_TYPE_DISK && first.volume == second.volume &&
           first.index == second.index;
}

void removeStaleTemporaries(const std::string& path) {
    const Place place = placeOf(resolved(path));
    const std::string prefix = detail::temporaryPrefix(place.base);
    const std::wstring pattern = win32::wide(place.dir + prefix + "*");
    if (pattern.empty()) return;
    WIN32_FIND_DATAW found{};
    const HANDLE find = ::FindFirstFileW(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> stale;
    do {
        const std::string name = win32::utf8(found.cFileName);
        if (name.starts_with(prefix) && isTemporaryName(name)) stale.push_back(name);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    // A temporary file its writer still has open stays: ours are never shared for deleting.
    for (const std::string& name : stale) {
        const std::wstring wide = win32::wide(place.dir + name);
        ::DeleteFileW(wide.c_str());
    }
}

Status checkWritable(const std::string& path) {
    FileFacts facts;
    {
        const Handle look = win32::openToLook(path);
        if (!look.ok() || !win32::factsOf(look.get(), facts)) {
            return win32::errorOf(::GetLastError(), ErrorKind::CannotOpen);
        }
    }
    if ((facts.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return Error{ErrorKind::Permission, 0, EACCES};
    }
    // The file's permissions: only a refusal counts; a file another program holds is the
    // replace's to report.
    const Handle write = openPath(path, FILE_WRITE_DATA, OPEN_EXISTING);
    if (!write.ok() && ::GetLastError() == ERROR_ACCESS_DENIED) {
        return Error{ErrorKind::Permission, 0, EACCES};
    }
    return {};
}

bool pathExists(const std::string& path) {
    const std::wstring name = win32::wide(path);
    if (!name.empty() && ::GetFileAttributesW(name.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return win32::openToLook(path).ok();  // a device has no attributes but is there
}

bool nameTaken(const std::string& path) {
    return pathExists(path);  // the attributes are the link's own, wherever it leads
}

bool isRegularFile(const std::string& path) {
    FileFacts facts;
    const Handle look = win32::openToLook(path);
    return look.ok() && win32::factsOf(look.get(), facts) && facts.file();
}

// ---- appending

namespace detail {

Status appendToFile(const std::string& path, std::string_view bytes, std::string_view lineEnd) {
    // Create exclusively first, so a failure knows whether the file was ours to remove.
    bool created = true;
    Handle h = openPath(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (!h.ok() &&
        (::GetLastError() == ERROR_FILE_EXISTS || ::GetLastError() == ERROR_ALREADY_EXISTS)) {
        created = false;
        h = openPath(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
        // A file we may write but not read still takes the record, unchecked for its end.
        if (!h.ok() && ::GetLastError() == ERROR_ACCESS_DENIED) {
            h = openPath(path, GENERIC_WRITE, OPEN_EXISTING);
        }
    }
    if (!h.ok()) return openError(path, ::GetLastError(), ErrorKind::CannotOpen);

    FileFacts facts;
    if (!win32::factsOf(h.get(), facts))
        return win32::errorOf(::GetLastError(), ErrorKind::CannotOpen);
    if (facts.type != FILE_TYPE_DISK) return Error{ErrorKind::NotAFile};  // NUL, COM1.MND, a pipe
    if (facts.folder()) return Error{ErrorKind::IsFolder};
    const std::uint64_t oldSize = facts.size;

    std::string out;
    if (oldSize > 0) {
        char last = '\n';
        DWORD n = 0;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(oldSize - 1);
        at.OffsetHigh = static_cast<DWORD>((oldSize - 1) >> 32);
        if (::ReadFile(h.get(), &last, 1, &n, &at) && n == 1 && last != '\n' && last != '\r') {
            out.append(lineEnd);
        }
    }
    out.append(bytes);

    const auto cutBack = [&](HANDLE file) {
        LARGE_INTEGER size{};
        size.QuadPart = static_cast<LONGLONG>(oldSize);
        if (::SetFilePointerEx(file, size, nullptr, FILE_BEGIN)) ::SetEndOfFile(file);
    };
    DWORD failed = writeAll(h.get(), out, true);
    if (failed != 0) cutBack(h.get());
    // A failed close may have lost what the write reported as done.
    if (!h.close() && failed == 0) {
        failed = ::GetLastError();
        const Handle again = openPath(path, GENERIC_WRITE, OPEN_EXISTING);
        if (again.ok()) cutBack(again.get());
    }
    if (failed == 0) return {};
    if (created) {
        const std::wstring name = win32::wide(path);
        ::DeleteFileW(name.c_str());
    }
    return writeError(failed);
}

}  // namespace detail
}  // namespace ridgemap::data
