#pragma once
// The lock every writer of a data file holds for its whole read-compare-write, so that two
// writers (two windows, the window and the command line, two threads) never interleave: an
// append never lands in the middle of another or between a save's compare and its rename.
// Readers take no lock: every write leaves the file whole, one write or a whole new file renamed
// into place.
//
// The lock is advisory and taken on the data file itself, so it needs no file of its own and
// leaves nothing behind. It belongs to one opening of the file, so two threads of one process
// keep each other out as two processes do, and closing some other descriptor of the file does not
// drop it. Each platform has one source for it: on Linux flock; on Windows LockFileEx on a byte
// far past any data, so that other handles still read and write the file.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/error.hpp"

namespace ridgemap::data {

// How long a writer tries for a lock another writer holds before it gives up (Busy): longer than
// any other writer's save of a data file takes, short enough that nobody is kept waiting.
inline constexpr std::chrono::milliseconds kLockWait{1500};

// The wait of every later acquire without one of its own; tests shorten it.
void setLockWait(std::chrono::milliseconds wait);
[[nodiscard]] std::chrono::milliseconds lockWait();

class FileLock {
  public:
    // The exclusive lock on the file at path, held until the object goes. A safe save renames a
    // new file over the old one, so a lock won on a file the path no longer names is let go and
    // the file the path names now is locked instead: the lock held is always on the file the
    // path named once it was taken. Errors: Busy when another writer still holds it after the
    // wait; NotFound when no file is there (or it went while this waited); NotAFile and IsFolder
    // at once, never waiting on a FIFO or a device. A file system that cannot lock at all gives
    // the file without a lock rather than refuse every write to it.
    [[nodiscard]] static Result<FileLock> acquire(const std::string& path);
    [[nodiscard]] static Result<FileLock> acquire(const std::string& path,
                                                  std::chrono::milliseconds wait);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // The locked file's identity, as InputFile gives it.
    [[nodiscard]] std::uint64_t device() const { return device_; }
    [[nodiscard]] std::uint64_t inode() const { return inode_; }
    // Whether path still names the locked file: false once a program that takes no lock removed
    // or replaced it, when a rename over it would lose that program's file.
    [[nodiscard]] bool heldOn(const std::string& path) const;

  private:
    FileLock(std::intptr_t handle, std::uint64_t device, std::uint64_t inode)
        : handle_(handle), device_(device), inode_(inode) {}
    void release();

    std::intptr_t handle_ = -1;  // the platform's descriptor or handle of the locked opening
    std::uint64_t device_ = 0, inode_ = 0;
};

// One writer of the data file at path, run under the file's lock once the temporary files a
// killed writer left beside it are gone. A missing file is made of whenMissing's bytes, put in
// place whole and only where no file has appeared meanwhile (the writer then runs on that one),
// so no empty or partial file is ever seen under the name and no other writer's file is
// replaced. Without whenMissing a missing file is NotFound.
[[nodiscard]] Status writeUnderLock(const std::string& path,
                                    const std::function<Status(const FileLock&)>& write,
                                    std::optional<std::string_view> whenMissing);

}  // namespace ridgemap::data
