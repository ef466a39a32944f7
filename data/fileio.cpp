#include "data/fileio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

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

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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

// Cutting back a failed append is the best that can be done; the failure is reported whether
// or not the cut succeeds.
void bestEffort(int result) {
    static_cast<void>(result);
}

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path) {
    Result<std::string> bytes = readWholeFileOrError(path, kMaxFileBytes);
    if (!bytes) return std::nullopt;
    return std::move(bytes).value();
}

Result<std::string> readWholeFileOrError(const std::string& path, std::size_t maxBytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) return systemError(errno, ErrorKind::CannotOpen);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return systemError(errno, ErrorKind::CannotOpen);
    if (S_ISDIR(st.st_mode)) return Error{ErrorKind::IsFolder, 0, 0, {}};
    std::string out;
    if (st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        if (size > maxBytes) return Error{ErrorKind::TooLarge, 0, 0, {}};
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
        if (used > maxBytes) return Error{ErrorKind::TooLarge, 0, 0, {}};
    }
    out.resize(used);
    return out;
}

bool replaceFile(const std::string& path, std::string_view bytes) {
    return replaceFileOrError(path, bytes).ok();
}

Status replaceFileOrError(const std::string& path, std::string_view bytes) {
    const std::string target = resolved(path);
    const std::size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) return Error{ErrorKind::IsFolder, 0, 0, {}};

    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return Error{ErrorKind::IsFolder, 0, 0, {}};
    if (exists && !S_ISREG(st.st_mode)) return Error{ErrorKind::NotAFile, 0, 0, {}};

    std::string temp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        // Hidden, and short enough that a long target name still leaves room for the suffix.
        temp = dir + (slash == std::string::npos ? "/." : ".") + base.substr(0, 200) + "." +
               std::to_string(::getpid()) + "-" + std::to_string(tempCounter++) + ".tmp";
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (raw < 0 && errno != EEXIST) return systemError(errno, ErrorKind::WriteFailed);
    }
    if (raw < 0) return systemError(EEXIST, ErrorKind::WriteFailed);
    Fd fd(raw);
    // The first failure is the one to report; what follows it only cleans up.
    int failure = 0;
    auto check = [&failure](bool ok) {
        if (!ok && failure == 0) failure = errno != 0 ? errno : EIO;
        return ok;
    };
    errno = 0;  // a short write sets none
    bool ok = check(writeAll(fd.get(), bytes));
    // A replaced file keeps its permissions; a new one gets the usual ones under the umask.
    if (ok && exists) ok = check(::fchmod(fd.get(), st.st_mode & 0777) == 0);
    if (ok) ok = check(::fsync(fd.get()) == 0);
    ok = check(fd.close()) && ok;
    if (ok) ok = check(::rename(temp.c_str(), target.c_str()) == 0);
    if (!ok) {
        ::unlink(temp.c_str());
        return systemError(failure, ErrorKind::WriteFailed);
    }
    return {};
}

bool appendToFile(const std::string& path, std::string_view bytes, std::string_view lineEnd) {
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
    if (!fd.ok()) return false;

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

    bool ok = writeAll(fd.get(), out);
    if (!ok && regular) bestEffort(::ftruncate(fd.get(), oldSize));
    // A failed close may have lost what the write reported as done.
    if (!fd.close() && ok) {
        ok = false;
        if (regular) bestEffort(::truncate(path.c_str(), oldSize));
    }
    if (!ok && created && regular) ::unlink(path.c_str());
    return ok;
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
