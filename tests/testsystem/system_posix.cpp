// What the tests ask of Linux.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testsystem/system.hpp"

// Carries out the tests' system helpers with direct POSIX calls, from scratch folders and special
// files to size limits, users and child processes. Failure comes back as false, an empty value or
// nullopt, except where a scratch folder cannot be made, which ends the test process. A Child is
// spawned in its constructor; poll and kill then collect its wait status once and keep it, and the
// destructor kills what still runs. The environment, the file-size limit and the signal handler
// saved with it belong to the whole process, so a change to them reaches all its threads.
extern char** environ;

namespace ridgemap::testsystem {

bool isWindows() {
    return false;
}

std::string text(const std::filesystem::path& path) {
    return path.string();
}

std::filesystem::path pathOf(std::string_view utf8) {
    return std::filesystem::path(utf8);
}

std::string makeScratchFolder(std::string_view stem) {
    // mkdtemp replaces the six X in place, so this string must be writable and afterwards holds
    // the real folder name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
}

unsigned long processId() {
    return static_cast<unsigned long>(::getpid());
}

void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

// ---- files

struct SpecialFiles::Held {
    int socket = -1;
    std::string fifo;
};

SpecialFiles::SpecialFiles(const std::string& folder) : held_(std::make_unique<Held>()) {
    const std::string fifo = folder + "/f.MND";
    if (::mkfifo(fifo.c_str(), 0600) == 0) {
        files_.push_back({fifo, "a FIFO"});
        held_->fifo = fifo;
    }
    const std::string socketPath = folder + "/s.MND";
    held_->socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The size must be strictly smaller, because the terminating null is copied too: with Linux's
    // 108-byte sun_path, a path of 107 bytes still fits. A longer one leaves the socket out of the
    // list.
    if (held_->socket >= 0 && socketPath.size() < sizeof addr.sun_path) {
        std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
        if (::bind(held_->socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            files_.push_back({socketPath, "a socket"});
        }
    }
    files_.push_back({"/dev/null", "a device that reads as empty"});
    files_.push_back({"/dev/zero", "a device that never ends"});
}

SpecialFiles::~SpecialFiles() {
    if (held_->socket >= 0) ::close(held_->socket);
}

void SpecialFiles::release() const {
    if (held_->fifo.empty()) return;
    // Both ends, so a reader and a writer alike go on.
    for (const int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
        // Non-blocking, so this never waits itself. Opening for writing fails when no reader is
        // there, which is harmless; when a reader waits, it wakes and then meets the end of the
        // file once the descriptor is closed.
        const int fd = ::open(held_->fifo.c_str(), flags);
        if (fd >= 0) ::close(fd);
    }
}

std::optional<std::string> makeSpecialFile(const std::string& folder, std::string_view name) {
    const std::string path = folder + "/" + std::string(name);
    // mkfifo also fails when the name is already taken, so an existing file is never passed off as
    // the special one.
    if (::mkfifo(path.c_str(), 0600) != 0) return std::nullopt;
    return path;
}

bool isSpecialFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

std::string specialName(std::string_view extension) {
    return "fifo" + std::string(extension);
}

std::optional<std::string> fullDevice() {
    if (!std::filesystem::exists("/dev/full")) return std::nullopt;
    return "/dev/full";
}

std::string nullDevice() {
    return "/dev/null";
}

namespace {

// What a write past the limit would otherwise do: end the process.
void (*oldHandler)(int) = nullptr;

}  // namespace

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit old{};
    if (::getrlimit(RLIMIT_FSIZE, &old) != 0) return;
    old_ = old.rlim_cur;
    // Ignored before the limit is set, so that a write past it fails with EFBIG. There is one slot
    // for the old handler in the whole process, so only one limit may live at a time.
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    // Only the soft limit is lowered. The hard one stays, which lets the destructor raise the soft
    // limit again without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(old_);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, oldHandler);
}

bool FileSizeLimit::available() {
    return true;
}

bool makeSymlink(const std::string& target, const std::string& link) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
}

void makeUnwritable(const std::string& path) {
    ::chmod(path.c_str(), 0444);
}

bool unwritableEvenForThisUser() {
    // Root writes a file whatever its mode bits say, so 0444 holds only for other users.
    return ::geteuid() != 0;
}

void markPermissions(const std::string& path) {
    ::chmod(path.c_str(), 0640);
}

bool hasMarkedPermissions(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0640;
}

bool hasUsers() {
    return true;
}

bool isRoot() {
    return ::geteuid() == 0;
}

unsigned userId() {
    return ::geteuid();
}

unsigned groupId() {
    return ::getegid();
}

bool setOwner(const std::string& path, unsigned user, unsigned group) {
    return ::chown(path.c_str(), user, group) == 0;
}

bool setMode(const std::string& path, unsigned mode) {
    return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

std::string ownerAndMode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + mode;
}

std::optional<std::string> inUnprivilegedChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The order matters: groups go first and the user last, since a process that is no longer
        // root may not change its groups. Setting the real, effective and saved ids leaves no way
        // back to root.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
             ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            ::_exit(2);
        }
        // Runs in a copy of the process, so what body changes in memory is lost to the parent;
        // only the returned text crosses the pipe.
        const std::string out = body();
        const bool written =
            ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    // Read to the end before waiting: a child whose text overfills the pipe blocks until someone
    // reads. The end comes only because the parent has closed its own writing end.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The raw wait status, not the exit code: a child that could not change user exits with 2
        // and shows as 512, a short write with 3 as 768.
        return "child status " + std::to_string(status);
    }
    return out;
}

int openings(const std::string& path) {
    const std::uint64_t wanted = fileIdentity(path);
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        struct stat st {};
        // stat follows the descriptor's link to the open file, so files match by inode and one
        // opened through another hard link counts too.
        if (::stat(e.path().c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_ino) == wanted) {
            ++n;
        }
    }
    return n;
}

std::uint64_t fileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_ino);
}

// ---- processes

struct Child::Process {
    pid_t pid = -1;
};

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::string& out, const std::string& err)
    : process_(std::make_unique<Process>()) {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of all, which must not grow or go away before the spawn.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&process_->pid, program.c_str(), &actions, nullptr, argv.data(), environ) !=
        0) {
        // started() tells a failed spawn by this value.
        process_->pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

Child::~Child() {
    if (started() && !status_) kill();
}

bool Child::started() const {
    return process_->pid > 0;
}

unsigned long Child::id() const {
    return static_cast<unsigned long>(process_->pid);
}

namespace {

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // SIGKILL is 9, so a killed child gives 137, which is kKilledStatus.
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

}  // namespace

std::optional<int> Child::poll() {
    // Once collected, the process number may be reused, so it is never waited on again.
    if (status_ || !started()) return status_;
    int raw = 0;
    if (::waitpid(process_->pid, &raw, WNOHANG) == process_->pid) status_ = statusOf(raw);
    return status_;
}

int Child::kill() {
    // A child that has already ended keeps its own status. The child must have started, which the
    // destructor checks before calling.
    if (poll()) return *status_;
    ::kill(process_->pid, SIGKILL);
    int raw = 0;
    while (::waitpid(process_->pid, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = statusOf(raw);
    return *status_;
}

int exitCode(int systemStatus) {
    // An exit with 1 arrives from std::system as 256 and is returned as 1.
    return WIFEXITED(systemStatus) ? WEXITSTATUS(systemStatus) : -1;
}

}  // namespace ridgemap::testsystem
