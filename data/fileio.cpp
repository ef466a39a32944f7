#include "data/fileio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ridgemap::data::detail {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool ok() const { return fd_ >= 0; }
    // Closes now and says whether the close succeeded: a failed close can mean lost data.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// 0, or the errno of the write that failed (ENOSPC for a write that wrote nothing).
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

Error writeError(int errnum) {
    return systemError(errnum, ErrorKind::WriteFailed);
}

// The file a path names, following a symbolic link so that the link itself survives a save.
std::string resolved(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;
    std::string out(real);
    std::free(real);
    return out;
}

std::atomic<unsigned> tempCounter{0};

// Cutting back a failed append is the best that can be done, and so is keeping the owner of a
// replaced file; the outcome does not hang on either.
void bestEffort(int result) {
    static_cast<void>(result);
}

}  // namespace

Result<std::string> readWholeFile(const std::string& path, std::size_t maxBytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) return systemError(errno, ErrorKind::CannotOpen);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return systemError(errno, ErrorKind::CannotOpen);
    if (S_ISDIR(st.st_mode)) return Error{ErrorKind::IsFolder};
    const Error tooLarge{ErrorKind::TooLarge};
    std::string out;
    if (st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        if (size > maxBytes) return tooLarge;
        out.reserve(size + 65536);  // room for the read that finds the end
    }
    // The size is only a hint: devices and pipes report 0, and a file may grow while read.
    std::size_t used = 0;
    while (true) {
        if (out.size() - used < 65536) out.resize(used + 65536);
        const ssize_t n = ::read(fd.get(), out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return systemError(errno, ErrorKind::CannotOpen);
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
        if (used > maxBytes) return tooLarge;
    }
    out.resize(used);
    return out;
}

Status replaceFile(const std::string& path, std::string_view bytes) {
    const std::string target = resolved(path);
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) return Error{ErrorKind::IsFolder};

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return Error{ErrorKind::IsFolder};
    if (exists && !S_ISREG(st.st_mode)) return Error{ErrorKind::NotAFile};
    // A rename asks only the folder: without this a file made read-only, or another user's file
    // in a shared folder, would be replaced and become ours. The check is the one a safe-save
    // library makes, with the ids the rename runs with. Root passes it, as root's writes pass
    // everywhere; the file root replaces keeps its mode and its owner below.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return systemError(errno, ErrorKind::Permission);
    }

    std::string temp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        // Hidden, and short enough that a long target name still leaves room for the suffix.
        temp = dir + (slash == std::string::npos ? "/." : ".") + base.substr(0, 200) + "." +
               std::to_string(::getpid()) + "-" + std::to_string(tempCounter++) + ".tmp";
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) return writeError(errno);
    }
    if (raw < 0) return writeError(EEXIST);
    Fd fd(raw);
    int failed = writeAll(fd.get(), bytes);
    // A replaced file keeps its owner and group where we may give them (root may; others keep
    // at least a group they belong to), then its permissions; a new one gets the usual ones
    // under the umask.
    if (failed == 0 && exists) {
        bestEffort(::fchown(fd.get(), static_cast<uid_t>(-1), st.st_gid));
        bestEffort(::fchown(fd.get(), st.st_uid, static_cast<gid_t>(-1)));
        if (::fchmod(fd.get(), st.st_mode & 0777) != 0) failed = errno;
    }
    if (failed == 0 && ::fsync(fd.get()) != 0) failed = errno;
    if (!fd.close() && failed == 0) failed = errno;
    if (failed == 0 && ::rename(temp.c_str(), target.c_str()) != 0) failed = errno;
    if (failed == 0) return {};
    ::unlink(temp.c_str());
    return writeError(failed);
}

Status appendToFile(const std::string& path, std::string_view bytes, std::string_view lineEnd) {
    // Create exclusively first, so a failure knows whether the file was ours to remove.
    bool created = true;
    int raw = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (raw < 0 && errno == EEXIST) {
        created = false;
        raw = ::open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
        // A file we may write but not read still takes the record, unchecked for its end.
        if (raw < 0 && errno == EACCES) raw = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    Fd fd(raw);
    if (!fd.ok()) return systemError(errno, ErrorKind::CannotOpen);

    struct stat st {};
    const bool regular = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
    const off_t oldSize = regular ? st.st_size : 0;

    std::string out;
    if (regular && oldSize > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, oldSize - 1) == 1 && last != '\n' && last != '\r') {
            out.append(lineEnd);
        }
    }
    out.append(bytes);

    int failed = writeAll(fd.get(), out);
    if (failed != 0 && regular) bestEffort(::ftruncate(fd.get(), oldSize));
    // A failed close may have lost what the write reported as done.
    if (!fd.close() && failed == 0) {
        failed = errno;
        if (regular) bestEffort(::truncate(path.c_str(), oldSize));
    }
    if (failed == 0) return {};
    if (created && regular) ::unlink(path.c_str());
    return writeError(failed);
}

bool nextLine(std::string_view& text, std::string_view& line) {
    if (text.empty()) return false;
    // This runs over every byte of a data file: two memchr searches instead of find_first_of,
    // which looks each character up in the set. The window keeps a file with only the other
    // line end from being searched to its end again at every line.
    constexpr std::size_t kWindow = 512;
    std::size_t end = 0;
    while (end < text.size()) {
        const char* window = text.data() + end;
        const std::size_t size = std::min(kWindow, text.size() - end);
        const auto* lf = static_cast<const char*>(std::memchr(window, '\n', size));
        const std::size_t span = lf ? static_cast<std::size_t>(lf - window) : size;
        const auto* cr = static_cast<const char*>(std::memchr(window, '\r', span));
        end += cr ? static_cast<std::size_t>(cr - window) : span;
        if (cr || lf) break;
    }
    if (end == text.size()) {
        line = text;
        text = {};
        return true;
    }
    line = text.substr(0, end);
    const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (crlf ? 2 : 1));
    return true;
}

}  // namespace ridgemap::data::detail
