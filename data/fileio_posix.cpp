// File access on Linux: descriptors, opened without blocking and looked at with fstat before use.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "data/fileio.hpp"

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

// AtomicFile keeps its descriptor in the handle every system has one of.
int fdOf(std::intptr_t handle) {
    return static_cast<int>(handle);
}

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
    if (!fd.ok() && errno == ENXIO) return Error{ErrorKind::NotAFile};  // a socket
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
    : handle_(std::exchange(other.handle_, -1)),
      size_(other.size_),
      device_(other.device_),
      inode_(other.inode_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(fdOf(handle_));
        handle_ = std::exchange(other.handle_, -1);
        size_ = other.size_;
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

InputFile::~InputFile() {
    if (handle_ >= 0) ::close(fdOf(handle_));
}

Result<std::size_t> InputFile::read(char* buffer, std::size_t size) {
    while (true) {
        const ssize_t n = ::read(fdOf(handle_), buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return systemError(errno, ErrorKind::CannotOpen);
    }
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

    const std::string prefix = place.dir + detail::temporaryPrefix(place.base);
    for (int attempt = 0; attempt < 100 && f.handle_ < 0; ++attempt) {
        f.temp_ = prefix + detail::temporarySuffix(static_cast<unsigned long>(::getpid()));
        f.handle_ = ::open(f.temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (f.handle_ < 0 && errno != EEXIST) return writeError(errno);
    }
    if (f.handle_ < 0) return writeError(EEXIST);
    return f;
}

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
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
        handle_ = std::exchange(other.handle_, -1);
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
    if (handle_ >= 0) ::close(fdOf(handle_));
    handle_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

Status AtomicFile::write(std::string_view bytes) {
    if (failed_) return *failed_;
    if (handle_ < 0) return failed_.emplace(ErrorKind::WriteFailed);
    if (const int e = writeAll(fdOf(handle_), bytes); e != 0) {
        abandon();
        return failed_.emplace(writeError(e));
    }
    return {};
}

int AtomicFile::finish() {
    int failed = 0;
    if (::fsync(fdOf(handle_)) != 0) failed = errno;
    const int fd = fdOf(std::exchange(handle_, -1));
    if (::close(fd) != 0 && failed == 0) failed = errno;
    return failed;
}

Status AtomicFile::commit() {
    if (failed_) return *failed_;
    if (handle_ < 0) return failed_.emplace(ErrorKind::WriteFailed);
    int failed = 0;
    // A replaced file keeps its owner and group where we may give them (root may; others keep
    // at least a group they belong to), then its permissions; a new one gets the usual ones
    // under the umask.
    if (exists_) {
        bestEffort(::fchown(fdOf(handle_), static_cast<uid_t>(-1), static_cast<gid_t>(gid_)));
        bestEffort(::fchown(fdOf(handle_), static_cast<uid_t>(uid_), static_cast<gid_t>(-1)));
        if (::fchmod(fdOf(handle_), static_cast<mode_t>(mode_)) != 0) failed = errno;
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
    if (handle_ < 0) return failed_.emplace(ErrorKind::WriteFailed);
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

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void removeStaleTemporaries(const std::string& path) {
    const Place place = placeOf(resolved(path));
    const std::string prefix = detail::temporaryPrefix(place.base);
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

Status checkWritable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return systemError(errno, ErrorKind::CannotOpen);
    // Root passes access(); a file nobody may write is refused to root as well.
    constexpr auto kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
    if ((st.st_mode & kAnyWrite) == 0 || ::access(path.c_str(), W_OK) != 0) {
        return Error{ErrorKind::Permission, 0, EACCES};
    }
    return {};
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool nameTaken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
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

}  // namespace detail
}  // namespace ridgemap::data
