#include "data/fileio.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace ridgemap::data {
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
    int release() { return std::exchange(fd_, -1); }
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

struct Place {
    std::string dir;   // with its trailing slash; "./" for a bare name
    std::string base;  // the file's own name
};

Place placeOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) return {"./", target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

constexpr std::string_view kTempMark = ".ridgemap-";
constexpr std::string_view kTempEnd = ".tmp";

// ".KITA_MND.ridgemap-": what every temporary file of this target begins with. Dots become
// underscores so the name holds no ".MND" or ".DAT" and no program takes it for a data file; the
// base is cut short enough that a long target name still leaves room for the rest.
std::string tempPrefix(std::string_view base) {
    std::string name(base.substr(0, 200));
    std::replace(name.begin(), name.end(), '.', '_');
    return "." + name + std::string(kTempMark);
}

std::atomic<unsigned> tempCounter{0};

// Cutting back a failed append is the best that can be done, and so is keeping the owner of a
// replaced file; the outcome does not hang on either.
void bestEffort(int result) {
    static_cast<void>(result);
}

// Syncs the folder so the rename itself survives a power cut. Some file systems cannot sync a
// folder at all; the new file is in place either way, so this never fails the save.
void syncFolder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    bestEffort(::fsync(fd));
    ::close(fd);
}

}  // namespace

// ---- reading

Result<InputFile> InputFile::open(const std::string& path) {
    // Without O_NONBLOCK opening a FIFO waits for a writer; with it the open returns at once and
    // fstat tells what it is.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.ok()) return systemError(errno, ErrorKind::CannotOpen);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return systemError(errno, ErrorKind::CannotOpen);
    if (S_ISDIR(st.st_mode)) return Error{ErrorKind::IsFolder};
    if (!S_ISREG(st.st_mode)) return Error{ErrorKind::NotAFile};
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) bestEffort(::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK));
    return InputFile(fd.release(), static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino));
}

InputFile::InputFile(InputFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      device_(other.device_),
      inode_(other.inode_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_ = other.size_;
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> InputFile::read(char* buffer, std::size_t size) {
    while (true) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return systemError(errno, ErrorKind::CannotOpen);
    }
}

Result<std::string> readWholeFile(const std::string& path, std::size_t maxBytes) {
    auto file = InputFile::open(path);
    if (!file) return file.error();
    const Error tooLarge{ErrorKind::TooLarge};
    std::string out;
    if (file->size() > 0) {
        if (file->size() > maxBytes) return tooLarge;
        out.reserve(static_cast<std::size_t>(file->size()) + 65536);  // room for the end's read
    }
    // The size is only a hint: a file may grow while it is read.
    std::size_t used = 0;
    while (true) {
        if (out.size() - used < 65536) out.resize(used + 65536);
        const auto n = file->read(out.data() + used, out.size() - used);
        if (!n) return n.error();
        if (*n == 0) break;
        used += *n;
        if (used > maxBytes) return tooLarge;
    }
    out.resize(used);
    return out;
}

// ---- writing whole

Result<AtomicFile> AtomicFile::create(const std::string& path) {
    AtomicFile f;
    f.target_ = resolved(path);
    const Place place = placeOf(f.target_);
    if (place.base.empty()) return Error{ErrorKind::IsFolder};

    struct stat st {};
    f.exists_ = ::stat(f.target_.c_str(), &st) == 0;
    if (f.exists_ && S_ISDIR(st.st_mode)) return Error{ErrorKind::IsFolder};
    if (f.exists_ && !S_ISREG(st.st_mode)) return Error{ErrorKind::NotAFile};
    // A rename asks only the folder: without this a file made read-only, or another user's file
    // in a shared folder, would be replaced and become ours. The check is the one a safe-save
    // library makes, with the ids the rename runs with. Root passes it, as root's writes pass
    // everywhere; the file root replaces keeps its mode and its owner.
    if (f.exists_ && ::faccessat(AT_FDCWD, f.target_.c_str(), W_OK, AT_EACCESS) != 0) {
        return systemError(errno, ErrorKind::Permission);
    }
    f.mode_ = static_cast<unsigned>(st.st_mode & 0777);
    f.uid_ = static_cast<unsigned>(st.st_uid);
    f.gid_ = static_cast<unsigned>(st.st_gid);

    const std::string prefix = place.dir + tempPrefix(place.base);
    for (int attempt = 0; attempt < 100 && f.fd_ < 0; ++attempt) {
        f.temp_ = prefix + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++) +
                  std::string(kTempEnd);
        f.fd_ = ::open(f.temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (f.fd_ < 0 && errno != EEXIST) return writeError(errno);
    }
    if (f.fd_ < 0) return writeError(EEXIST);
    return f;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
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
        fd_ = std::exchange(other.fd_, -1);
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
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

Status AtomicFile::write(std::string_view bytes) {
    if (failed_) return *failed_;
    if (fd_ < 0) return failed_.emplace(ErrorKind::WriteFailed);
    if (const int e = writeAll(fd_, bytes); e != 0) {
        abandon();
        return failed_.emplace(writeError(e));
    }
    return {};
}

int AtomicFile::finish() {
    int failed = 0;
    if (::fsync(fd_) != 0) failed = errno;
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && failed == 0) failed = errno;
    return failed;
}

Status AtomicFile::commit() {
    if (failed_) return *failed_;
    if (fd_ < 0) return failed_.emplace(ErrorKind::WriteFailed);
    int failed = 0;
    // A replaced file keeps its owner and group where we may give them (root may; others keep
    // at least a group they belong to), then its permissions; a new one gets the usual ones
    // under the umask.
    if (exists_) {
        bestEffort(::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(gid_)));
        bestEffort(::fchown(fd_, static_cast<uid_t>(uid_), static_cast<gid_t>(-1)));
        if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0) failed = errno;
    }
    if (failed == 0) {
        failed = finish();
    } else {
        abandon();
    }
    if (failed == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) failed = errno;
    if (failed != 0) {
        abandon();
        return failed_.emplace(writeError(failed));
    }
    temp_.clear();
    syncFolder(placeOf(target_).dir);
    failed_.emplace(ErrorKind::WriteFailed, 0, 0, "書き込みは終わっています");
    return {};
}

namespace {

// Gives the temporary file the target's name unless a file has it: 0, EEXIST, or why not.
int placeWithoutReplacing(const std::string& temp, const std::string& target) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    int e = errno;
    if (e != EINVAL && e != ENOSYS && e != ENOTSUP) return e;
    // A file system without that rename (NFS): a hard link fails just the same on a taken name.
    if (::link(temp.c_str(), target.c_str()) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    e = errno;
    if (e != EPERM && e != ENOTSUP && e != ENOSYS) return e;
    // Neither (some FUSE file systems): look, then rename. Another file could come between the
    // two; no better is to be had there.
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) return EEXIST;
    return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

}  // namespace

Result<bool> AtomicFile::commitNew() {
    if (failed_) return *failed_;
    if (fd_ < 0) return failed_.emplace(ErrorKind::WriteFailed);
    int failed = finish();
    if (failed == 0) failed = placeWithoutReplacing(temp_, target_);
    // ENOENT: a writer that holds the lock of a file made meanwhile took ours for a leftover.
    struct stat st {};
    if (failed == ENOENT && ::lstat(target_.c_str(), &st) == 0) failed = EEXIST;
    if (failed == EEXIST) {
        abandon();
        failed_.emplace(ErrorKind::WriteFailed, 0, 0, "書き込みは終わっています");
        return false;
    }
    if (failed != 0) {
        abandon();
        return failed_.emplace(writeError(failed));
    }
    temp_.clear();
    syncFolder(placeOf(target_).dir);
    failed_.emplace(ErrorKind::WriteFailed, 0, 0, "書き込みは終わっています");
    return true;
}

Status replaceFile(const std::string& path, std::string_view bytes) {
    auto file = AtomicFile::create(path);
    if (!file) return file.error();
    if (const Status s = file->write(bytes); !s) return s;
    return file->commit();
}

Result<bool> createNewFile(const std::string& path, std::string_view bytes) {
    auto file = AtomicFile::create(path);
    if (!file) return file.error();
    if (const Status s = file->write(bytes); !s) return s.error();
    return file->commitNew();
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool isTemporaryName(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(kTempEnd)) return false;
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    // What follows the mark: the writer's process number, a dash and its counter.
    const std::string_view ids =
        name.substr(mark + kTempMark.size(), name.size() - mark - kTempMark.size() - 4);
    const std::size_t dash = ids.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == ids.size()) return false;
    return std::all_of(ids.begin(), ids.end(),
                       [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

void removeStaleTemporaries(const std::string& path) {
    const Place place = placeOf(resolved(path));
    const std::string prefix = tempPrefix(place.base);
    DIR* dir = ::opendir(place.dir.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name.starts_with(prefix) && isTemporaryName(name)) stale.emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) ::unlink((place.dir + name).c_str());
}

// ---- appending

namespace detail {

Status appendToFile(const std::string& path, std::string_view bytes, std::string_view lineEnd) {
    // Create exclusively first, so a failure knows whether the file was ours to remove. Never
    // blocking: opening a FIFO for writing would wait for a reader.
    constexpr int kFlags = O_APPEND | O_NONBLOCK | O_CLOEXEC;
    bool created = true;
    int raw = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
    if (raw < 0 && errno == EEXIST) {
        created = false;
        raw = ::open(path.c_str(), O_RDWR | kFlags);
        // A file we may write but not read still takes the record, unchecked for its end.
        if (raw < 0 && errno == EACCES) raw = ::open(path.c_str(), O_WRONLY | kFlags);
    }
    if (raw < 0 && errno == ENXIO) return Error{ErrorKind::NotAFile};  // a FIFO with no reader
    Fd fd(raw);
    if (!fd.ok()) return systemError(errno, ErrorKind::CannotOpen);

    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return systemError(errno, ErrorKind::CannotOpen);
    if (S_ISDIR(st.st_mode)) return Error{ErrorKind::IsFolder};
    if (!S_ISREG(st.st_mode)) return Error{ErrorKind::NotAFile};
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) bestEffort(::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK));
    const off_t oldSize = st.st_size;

    std::string out;
    if (oldSize > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, oldSize - 1) == 1 && last != '\n' && last != '\r') {
            out.append(lineEnd);
        }
    }
    out.append(bytes);

    int failed = writeAll(fd.get(), out);
    if (failed != 0) bestEffort(::ftruncate(fd.get(), oldSize));
    // A failed close may have lost what the write reported as done.
    if (!fd.close() && failed == 0) {
        failed = errno;
        bestEffort(::truncate(path.c_str(), oldSize));
    }
    if (failed == 0) return {};
    if (created) ::unlink(path.c_str());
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

}  // namespace detail
}  // namespace ridgemap::data
