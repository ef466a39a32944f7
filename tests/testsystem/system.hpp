#pragma once
// What the tests ask of the operating system, one source per system (system_posix.cpp,
// system_windows.cpp), so each test source builds and runs on Linux and, cross-built, under
// wine: scratch folders, the environment, the special files a careless name can point at, child
// processes, and what only one system has. A test of something this system lacks skips with the
// reason given here.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ridgemap::testsystem {

// Whether this is Windows; for the few tests whose expectations differ by design, never to
// choose between implementations.
[[nodiscard]] bool isWindows();

// A path as the program's std::string paths hold it (UTF-8), and back: on Windows a path's own
// char conversions use the ANSI code page.
[[nodiscard]] std::string text(const std::filesystem::path& path);
[[nodiscard]] std::filesystem::path pathOf(std::string_view utf8);

// A new empty folder under the system's temporary folder, named after stem.
[[nodiscard]] std::string makeScratchFolder(std::string_view stem);
[[nodiscard]] unsigned long processId();

// The environment of this process, as getenv reads it; nullopt unsets.
void setEnvironment(const std::string& name, const std::optional<std::string>& value);

// --- files

// The special files of this system a name can stand for (FIFO, socket, device, named pipe),
// made where they need making, each gone with this object. Opening one for reading or writing
// could wait for a partner for ever.
class SpecialFiles {
  public:
    explicit SpecialFiles(const std::string& folder);
    ~SpecialFiles();
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    struct File {
        std::string path;
        std::string what;  // for a test's message
    };
    [[nodiscard]] const std::vector<File>& all() const { return files_; }
    // Lets whatever waits on one of them go on (opens the other end of a FIFO).
    void release() const;

  private:
    struct Held;
    std::vector<File> files_;
    std::unique_ptr<Held> held_;
};

// A special file under the given name in folder, where this system can make one there (a FIFO;
// on Windows a device's name, NUL.MND, is one without being made): its path, or nullopt.
[[nodiscard]] std::optional<std::string> makeSpecialFile(const std::string& folder,
                                                         std::string_view name);
// Whether path is (still) no regular file, folder or nothing.
[[nodiscard]] bool isSpecialFile(const std::string& path);
// The name a special file of makeSpecialFile has in a folder: "fifo.MND" on Linux; on Windows
// a device's, "NUL.MND".
[[nodiscard]] std::string specialName(std::string_view extension);

// A device that takes no byte, where the system has one (/dev/full).
[[nodiscard]] std::optional<std::string> fullDevice();
// The device every byte written to is lost in and that reads as empty.
[[nodiscard]] std::string nullDevice();

// Makes every write past bytes fail as on a full disk while it lives (RLIMIT_FSIZE), where the
// system has such a limit; available() says whether it took.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    [[nodiscard]] static bool available();

  private:
    std::uint64_t old_ = 0;
    bool set_ = false;
};

// A symbolic link at link to target; false where the system or the user cannot make one.
[[nodiscard]] bool makeSymlink(const std::string& target, const std::string& link);
// Makes the file one this user may not write (mode 0444 on Linux, which root still writes; the
// read-only attribute on Windows, which nobody does).
void makeUnwritable(const std::string& path);
[[nodiscard]] bool unwritableEvenForThisUser();
// Marks the file with a permission of its own that a safe save must keep (mode 0640 on Linux,
// the hidden attribute on Windows), and whether the file has it.
void markPermissions(const std::string& path);
[[nodiscard]] bool hasMarkedPermissions(const std::string& path);

// Linux's users and modes, which the refusals of files another user owns are tried with. Windows
// has neither (hasUsers() false, every other call fails), and tests of them skip there.
[[nodiscard]] bool hasUsers();
[[nodiscard]] bool isRoot();
[[nodiscard]] unsigned userId();
[[nodiscard]] unsigned groupId();
inline constexpr unsigned kNobody = 65534;
[[nodiscard]] bool setOwner(const std::string& path, unsigned user, unsigned group);
[[nodiscard]] bool setMode(const std::string& path, unsigned mode);
// "owner:group mode", as "65534:65534 0444"; "" where the file cannot be looked at.
[[nodiscard]] std::string ownerAndMode(const std::string& path);
// Runs body in a child process, as the user nobody when this process is root (as itself
// otherwise), and returns what it gave back; this process stays who it was.
[[nodiscard]] std::optional<std::string> inUnprivilegedChild(
    const std::function<std::string()>& body);

// How many descriptors or handles of this process have the file open.
[[nodiscard]] int openings(const std::string& path);
// The file's identity, as the data library's FileLock gives it.
[[nodiscard]] std::uint64_t fileIdentity(const std::string& path);

// --- processes

// 128 + the signal for a child a signal ended, as a shell says it; Windows' TerminateProcess
// gives the same status.
inline constexpr int kKilledStatus = 137;

// A program in a child process: standard input empty, standard output and error to the files
// named (created or emptied).
class Child {
  public:
    Child(const std::string& program, const std::vector<std::string>& args, const std::string& out,
          const std::string& err);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] bool started() const;
    // Its process number, as it names its temporary files.
    [[nodiscard]] unsigned long id() const;
    // Its status once it has ended, if it has.
    std::optional<int> poll();
    // Ends it now, then its status: kKilledStatus when this ended it.
    int kill();

  private:
    struct Process;
    std::unique_ptr<Process> process_;
    std::optional<int> status_;
};

// Where threads meant to run at once start: each arrives and waits until all have. Not
// std::latch: the C++ library of the Windows build (GCC 12's, which has no futex to wait on there)
// can lose a latch's wake-up, and a thread then waits for ever.
class StartLine {
  public:
    explicit StartLine(int threads) : left_(threads) {}
    void arriveAndWait() {
        std::unique_lock lock(mutex_);
        if (--left_ == 0) {
            all_.notify_all();
        } else {
            all_.wait(lock, [this] { return left_ == 0; });
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable all_;
    int left_;
};

// The exit code std::system reports for a command, or -1 for one a signal ended.
[[nodiscard]] int exitCode(int systemStatus);

// Reasons a test gives when it skips for what this system lacks.
inline constexpr const char* kNoFullDevice = "this system has no device that is always full";
inline constexpr const char* kNoFileSizeLimit =
    "this system has no file-size limit to fill a disk with";
inline constexpr const char* kNoSymlinks = "this system or user makes no symbolic links";
inline constexpr const char* kNoSpecialFile = "this system has no special file of that name";

}  // namespace ridgemap::testsystem
