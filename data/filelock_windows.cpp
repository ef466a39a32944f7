// The data file's lock on Windows: LockFileEx on one byte far past any data. The lock belongs to
// one handle, so it keeps threads of one process apart as well as processes. Byte-range locks on
// Windows stop other handles' reads and writes of the range, hence a byte no reader ever asks
// for. The handle shares the file every way: readers read on, and a writer's safe save can still
// put a new file in its place (renaming over a file needs FILE_SHARE_DELETE on every open handle).
#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>

#include "data/filelock.hpp"
#include "data/win32.hpp"

namespace ridgemap::data {
namespace {

using Clock = std::chrono::steady_clock;
using win32::FileFacts;
using win32::Handle;

// Between two tries for a lock another writer holds: short against a save, long enough not to
// keep a core busy.
constexpr std::chrono::milliseconds kRetryPause{10};

// A data file is at most 256 MB; every file system's locks take offsets of 63 bits.
constexpr std::uint64_t kLockOffset = std::uint64_t{1} << 62;

OVERLAPPED lockPlace() {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(kLockOffset);
    at.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
    return at;
}

Handle openForLock(const std::string& path) {
    const std::wstring name = win32::wide(path);
    if (name.empty()) {
        ::SetLastError(path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return Handle();
    }
    // Backup semantics, so a folder opens and says what it is. A file we may write but not read
    // is still a file to lock.
    const auto open = [&](DWORD access) {
        return Handle(::CreateFileW(name.c_str(), access, win32::kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    };
    Handle h = open(GENERIC_READ);
    if (!h.ok() && ::GetLastError() == ERROR_ACCESS_DENIED) h = open(GENERIC_WRITE);
    return h;
}

bool held(DWORD code) {
    return code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING;
}

// Whether path names the file of these facts now.
bool names(const std::string& path, const FileFacts& facts, DWORD& code) {
    FileFacts now;
    const Handle look = win32::openToLook(path);
    if (!look.ok() || !win32::factsOf(look.get(), now)) {
        code = ::GetLastError();
        return false;
    }
    code = 0;
    return now.volume == facts.volume && now.index == facts.index;
}

}  // namespace

Result<FileLock> FileLock::acquire(const std::string& path, std::chrono::milliseconds wait) {
    const Clock::time_point deadline = Clock::now() + wait;
    const auto pause = [&] {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(kRetryPause, deadline - now));
        return true;
    };
    while (true) {
        // Another writer may be putting its new file in place this instant (ReplaceFileW).
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(deadline - Clock::now(), Clock::duration::zero()));
        Handle h = win32::openThroughReplace(
            path, [&] { return openForLock(path); },
            std::max(left, std::chrono::milliseconds(100)));
        if (!h.ok()) {
            const DWORD code = ::GetLastError();
            // A program that opened the file for itself alone holds it as surely as a lock.
            if (code == ERROR_SHARING_VIOLATION) {
                if (pause()) continue;
                return Error{ErrorKind::Busy, 0, EBUSY};
            }
            return win32::errorOf(code, ErrorKind::CannotOpen);
        }
        FileFacts facts;
        if (!win32::factsOf(h.get(), facts)) {
            return win32::errorOf(::GetLastError(), ErrorKind::CannotOpen);
        }
        if (facts.type != FILE_TYPE_DISK) return Error{ErrorKind::NotAFile};
        if (facts.folder()) return Error{ErrorKind::IsFolder};
        FileLock lock(reinterpret_cast<std::intptr_t>(h.release()), facts.volume, facts.index);

        while (true) {
            OVERLAPPED at = lockPlace();
            if (::LockFileEx(reinterpret_cast<HANDLE>(lock.handle_),
                             LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
                break;
            }
            if (!held(::GetLastError())) break;  // no locks on this file system: go on without
            if (!pause()) return Error{ErrorKind::Busy};
        }
        // Won on the file the path named when it was opened; a writer may have put a new file
        // in its place since, and then that one is the data file.
        DWORD code = 0;
        if (names(path, facts, code)) return lock;
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return Error{ErrorKind::NotFound, 0, ENOENT};
        }
        if (code != 0) return win32::errorOf(code, ErrorKind::CannotOpen);
    }
}

bool FileLock::heldOn(const std::string& path) const {
    FileFacts mine;
    mine.volume = device_;
    mine.index = inode_;
    DWORD code = 0;
    return names(path, mine, code);
}

void FileLock::release() {
    if (handle_ == -1) return;
    const auto h = reinterpret_cast<HANDLE>(std::exchange(handle_, -1));
    // Unlocked before the close: a lock left to the close goes when the system gets round to it,
    // and the next writer would wait for that.
    OVERLAPPED at = lockPlace();
    ::UnlockFileEx(h, 0, 1, 0, &at);
    ::CloseHandle(h);
}

}  // namespace ridgemap::data
