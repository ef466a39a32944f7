// What the data file's lock is for, the same on every platform: how long a writer waits, and the
// one way every writer reaches the file.
#include "data/filelock.hpp"

#include <atomic>
#include <utility>

#include "data/fileio.hpp"

namespace ridgemap::data {
namespace {

std::atomic<long long> waitMilliseconds{kLockWait.count()};

}  // namespace

void setLockWait(std::chrono::milliseconds wait) {
    waitMilliseconds = wait.count();
}

std::chrono::milliseconds lockWait() {
    return std::chrono::milliseconds(waitMilliseconds.load());
}

Result<FileLock> FileLock::acquire(const std::string& path) {
    return acquire(path, lockWait());
}

FileLock::FileLock(FileLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), device_(other.device_), inode_(other.inode_) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, -1);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

Status writeUnderLock(const std::string& path, const std::function<Status(const FileLock&)>& write,
                      std::optional<std::string_view> whenMissing) {
    // A round ends in the write, or in a file another writer made where none was; that one is
    // then locked like any other. Writers that keep these rules settle within a round or two;
    // the bound is for a name that stays neither file nor free, such as a dangling link.
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        auto lock = FileLock::acquire(path);
        if (lock) {
            removeStaleTemporaries(path);
            return write(*lock);
        }
        if (lock.error().kind != ErrorKind::NotFound || !whenMissing) return lock.error();
        const auto made = createNewFile(path, *whenMissing);
        if (!made) return made.error();
        if (*made) {
            // Leftovers of a writer killed while it made this file go now, when nobody else
            // is at work on it; when somebody is, their write will see to them.
            if (const auto after = FileLock::acquire(path, std::chrono::milliseconds(0))) {
                removeStaleTemporaries(path);
            }
            return {};
        }
    }
    return Error{ErrorKind::NotFound};
}

}  // namespace ridgemap::data
