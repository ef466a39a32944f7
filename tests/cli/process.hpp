#pragma once
// The real ridgemap binary in a child process, for what only a process shows: its exit status, a
// kill at any moment, standard output on a full disk, two writers at once, and a hang that fails
// the test instead of hanging it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace ridgemap::cli::testing {

inline const std::string kBinary = RIDGEMAP_BINARY;

// Long past anything the binary does here, even on a loaded machine: only a hang reaches it.
inline constexpr std::chrono::seconds kHangGuard{120};

// 128 + the signal for a child a signal ended, as a shell says it.
inline int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

class Child {
  public:
    // Runs the binary with args; standard input is /dev/null, standard output and error go to
    // the files named (created or emptied).
    Child(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
        std::vector<std::string> all{kBinary};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        if (posix_spawn(&pid_, kBinary.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0 && !status_) kill();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    [[nodiscard]] bool started() const { return pid_ > 0; }
    [[nodiscard]] pid_t pid() const { return pid_; }

    // Its status once it has ended, if it has.
    std::optional<int> poll() {
        if (status_ || pid_ <= 0) return status_;
        int raw = 0;
        if (::waitpid(pid_, &raw, WNOHANG) == pid_) status_ = statusOf(raw);
        return status_;
    }
    // Its status, or nullopt when it was still running at the limit (it is killed then).
    std::optional<int> wait(std::chrono::milliseconds limit = kHangGuard) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!poll()) {
            if (std::chrono::steady_clock::now() >= until) {
                kill();
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return status_;
    }
    // SIGKILL now, then its status: 137 when the kill ended it, its own when it had ended first.
    int kill() {
        if (poll()) return *status_;
        ::kill(pid_, SIGKILL);
        int raw = 0;
        while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
        }
        status_ = statusOf(raw);
        return *status_;
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Ran {
    std::optional<int> status;  // nullopt: it hung and was killed
    std::string out, err;
};

// Runs the binary to its end. scratch is a folder for its standard error (and output, unless out
// names where it goes, such as /dev/full).
inline Ran runBinary(const std::vector<std::string>& args, const std::string& scratch,
                     const std::string& out = {}) {
    const std::string outPath = out.empty() ? scratch + "/stdout" : out;
    const std::string errPath = scratch + "/stderr";
    Ran ran;
    {
        Child child(args, outPath, errPath);
        if (!child.started()) return ran;
        ran.status = child.wait();
    }
    if (out.empty()) ran.out = fileText(outPath);
    ran.err = fileText(errPath);
    return ran;
}

}  // namespace ridgemap::cli::testing
