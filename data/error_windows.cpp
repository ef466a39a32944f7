// System errors as Windows reports them: win32.hpp turns its codes into the errno of the same
// meaning where one exists, so the kinds below are those of Linux.
#include <cerrno>
#include <utility>

#include "data/error.hpp"

namespace ridgemap::data {

std::string systemErrorName(int errnum) {
    // The numbers Windows codes are turned into; the C runtime has no names for them.
    static constexpr std::pair<int, const char*> kNames[] = {
        {ENOENT, "ENOENT"},
        {ENOTDIR, "ENOTDIR"},
        {EACCES, "EACCES"},
        {EPERM, "EPERM"},
        {EROFS, "EROFS"},
        {EBUSY, "EBUSY"},
        {ENOSPC, "ENOSPC"},
        {EFBIG, "EFBIG"},
        {EEXIST, "EEXIST"},
        {EINVAL, "EINVAL"},
        {ENAMETOOLONG, "ENAMETOOLONG"},
        {EMFILE, "EMFILE"},
        {ENOMEM, "ENOMEM"},
        {EIO, "EIO"},
        {ENOTSUP, "ENOTSUP"},
        {EISDIR, "EISDIR"},
        {ENXIO, "ENXIO"},
    };
    if (errnum < 0) return "Windows のエラー " + std::to_string(-errnum);
    for (const auto& [number, name] : kNames) {
        if (number == errnum) return name;
    }
    return "errno " + std::to_string(errnum);
}

ErrorKind kindOfErrno(int errnum, ErrorKind fallback) {
    switch (errnum) {
        case ENOENT:
        case ENOTDIR:
            return ErrorKind::NotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return ErrorKind::Permission;
        case EISDIR:
            return ErrorKind::IsFolder;
        case ENOSPC:
        case EFBIG:
            return ErrorKind::DiskFull;
        default:
            return fallback;
    }
}

}  // namespace ridgemap::data
