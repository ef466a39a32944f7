// The data file's lock on Linux: flock, which belongs to one open file description, so it keeps
// threads of one process apart as well as processes, and no close of another descriptor of the
// file lets it go (fcntl's locks do neither).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "data/filelock.hpp"

namespace ridgemap::data {
namespace {

using Clock = std::chrono::steady_clock;

// Between two tries for a lock another writer holds: short against a save, long enough not to
// keep a core busy.
constexpr std::chrono::milliseconds kRetryPause{10};

// Opened without blocking, since opening a FIFO waits for its other end. A file we may write but
// not read is still a file to lock.
int openForLock(const std::string& path) {
    constexpr int kFlags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | kFlags);
    return fd;
}

}  // namespace

Result<FileLock> FileLock::acquire(const std::string& path, std::chrono::milliseconds wait) {
    const Clock::time_point deadline = Clock::now() + wait;
    while (true) {
        const int fd = openForLock(path);
        if (fd < 0) {
            // A FIFO opened for writing without a reader says ENXIO.
            if (errno == ENXIO) return Error{ErrorKind::NotAFile};
            return systemError(errno, ErrorKind::CannotOpen);
        }
        FileLock held(fd, 0, 0);
        struct stat st {};
        if (::fstat(fd, &st) != 0) return systemError(errno, ErrorKind::CannotOpen);
        if (S_ISDIR(st.st_mode)) return Error{ErrorKind::IsFolder};
        if (!S_ISREG(st.st_mode)) return Error{ErrorKind::NotAFile};
        held.device_ = static_cast<std::uint64_t>(st.st_dev);
        held.inode_ = static_cast<std::uint64_t>(st.st_ino);

        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR) continue;
            if (errno != EWOULDBLOCK) break;  // no locks on this file system: go on without
            const Clock::time_point now = Clock::now();
            if (now >= deadline) return Error{ErrorKind::Busy};
            std::this_thread::sleep_for(std::min<Clock::duration>(kRetryPause, deadline - now));
        }
        // Won on the file the path named when it was opened; a writer may have renamed a new
        // file over it since, and then that one is the data file.
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0) {
            if (errno == ENOENT) return Error{ErrorKind::NotFound, 0, ENOENT};
            return systemError(errno, ErrorKind::CannotOpen);
        }
        if (named.st_dev == st.st_dev && named.st_ino == st.st_ino) return held;
    }
}

bool FileLock::heldOn(const std::string& path) const {
    struct stat named {};
    return ::stat(path.c_str(), &named) == 0 &&
           static_cast<std::uint64_t>(named.st_dev) == device_ &&
           static_cast<std::uint64_t>(named.st_ino) == inode_;
}

void FileLock::release() {
    // Closing the only descriptor of the opening lets the lock go.
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
    handle_ = -1;
}

}  // namespace ridgemap::data
