/*
 * Carries UTF-8 paths and errno-style errors across to the Windows API. wide and utf8 measure the
 * converted text first and fill it second, and give an empty string on failure. openToLook opens a
 * path for its attributes only, factsOf reads what a handle refers to, and errorOf passes a
 * Windows code through errnumOf to systemError.
 */
#include "data/win32.hpp"

#include <cerrno>

namespace ridgemap::data::win32 {
namespace {

constexpr DWORD kDiskQuotaExceeded =
    1295;  // ERROR_DISK_QUOTA_EXCEEDED, missing from mingw's headers

}  // namespace

// MB_ERR_INVALID_CHARS makes malformed UTF-8 fail instead of turning into replacement characters
// that would name another file. An empty result for a non-empty input therefore means the
// conversion failed.
std::wstring wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = static_cast<int>(utf8.size());
    const int units =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (units <= 0) return {};
    std::wstring out(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, out.data(), units);
    return out;
}

// With no flags set, an unpaired surrogate becomes U+FFFD rather than an error, so such a name
// does not convert back to itself.
std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), bytes, nullptr, nullptr);
    return out;
}

int errnumOf(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_ACCESS_DENIED:
            return EACCES;
        case ERROR_PRIVILEGE_NOT_HELD:
            return EPERM;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case kDiskQuotaExceeded:
            return ENOSPC;
        case ERROR_FILE_TOO_LARGE:
            return EFBIG;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return EINVAL;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
            return EIO;
        case ERROR_NOT_SUPPORTED:
            return ENOTSUP;
        default:
            // A code without a counterpart above is kept as its negative, 1231 as -1231, apart
            // from the positive errno values.
            return -static_cast<int>(code);
    }
}

Error errorOf(DWORD code, ErrorKind fallback) {
    return systemError(errnumOf(code), fallback);
}

// On false, facts.type is already set and GetLastError holds the cause. For anything but a disk
// file the other fields keep the caller's values.
bool factsOf(HANDLE h, FileFacts& facts) {
    facts.type = ::GetFileType(h);
    if (facts.type != FILE_TYPE_DISK) return true;  // a device or a pipe has nothing more to say
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) return false;
    facts.attributes = info.dwFileAttributes;
    // Widened to 64 bits before the shift, since shifting a 32-bit DWORD by 32 is undefined; high
    // 1 and low 0 give 4294967296.
    facts.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
    facts.volume = info.dwVolumeSerialNumber;
    facts.index = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
    return true;
}

Handle openToLook(const std::string& path) {
    const std::wstring name = wide(path);
    // CreateFileW is not reached here, so the error code is set by hand: errnumOf maps it to
    // ENOENT for an empty path and to EINVAL for one that wide could not convert.
    if (name.empty()) {
        ::SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return Handle();
    }
    // Backup semantics: a folder opens too, and says it is one.
    return Handle(::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

}  // namespace ridgemap::data::win32
