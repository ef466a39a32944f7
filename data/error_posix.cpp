// System errors as Linux reports them: errno.
#include <cerrno>
#include <cstring>

#include "data/error.hpp"

namespace ridgemap::data {

std::string systemErrorName(int errnum) {
    // strerrorname_np is a GNU extension that returns null for a number it does not know; the
    // number itself is then shown, as in "errno 9999".
    const char* name = ::strerrorname_np(errnum);
    return name != nullptr ? name : "errno " + std::to_string(errnum);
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
        // The file-size limit and the quota count as a full disk.
        case EFBIG:
        case EDQUOT:
            return ErrorKind::DiskFull;
        default:
            return fallback;
    }
}

}  // namespace ridgemap::data
