#pragma once
// The real ridgemap binary in a child process, for what only a process shows: its exit status, a
// kill at any moment, standard output on a full disk, two writers at once, and a hang that fails
// the test instead of hanging it.
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testsystem/system.hpp"

namespace ridgemap::cli::testing {

inline const std::string kBinary = RIDGEMAP_BINARY;

// Long past anything the binary does here, even on a loaded machine: only a hang reaches it.
inline constexpr std::chrono::seconds kHangGuard{120};

class Child {
  public:
    // Runs the binary with args; standard input is empty, standard output and error go to the
    // files named (created or emptied).
    Child(const std::vector<std::string>& args, const std::string& out, const std::string& err)
        : child_(kBinary, args, out, err) {}

    [[nodiscard]] bool started() const { return child_.started(); }
    [[nodiscard]] unsigned long pid() const { return child_.id(); }

    // Its status once it has ended, if it has.
    std::optional<int> poll() { return child_.poll(); }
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
        return poll();
    }
    // Killed now (SIGKILL, TerminateProcess), then its status: 137 when the kill ended it, its
    // own when it had ended first.
    int kill() { return child_.kill(); }

  private:
    testsystem::Child child_;
};

inline std::string fileText(const std::string& path) {
    std::ifstream in(testsystem::pathOf(path), std::ios::binary);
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
