// Start-up, timed from spawn to exit: a process that starts like the program and exits as soon as
// its window is shown; the command line's locate, and under it an empty program that loads the
// same libraries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Where the probe's diagnostics go: Qt's offscreen platform warns at every window it shows,
// so they are kept out of the report and shown only when the probe fails.
class ProbeLog {
  public:
    ProbeLog() {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/ridgemap-probe-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd >= 0) ::close(fd);
    }
    ~ProbeLog() { ::unlink(path_.c_str()); }
    ProbeLog(const ProbeLog&) = delete;
    ProbeLog& operator=(const ProbeLog&) = delete;

    [[nodiscard]] const char* path() const { return path_.c_str(); }
    void print() const {
        if (std::FILE* f = std::fopen(path_.c_str(), "r")) {
            char buf[4096];
            std::size_t n = 0;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) std::fwrite(buf, 1, n, stderr);
            std::fclose(f);
        }
    }

  private:
    std::string path_;
};

// The exit status of the program run to its end, -1 when it could not be run.
int runToExit(char* const* argv, const ProbeLog& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.path(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 when the probe ran and saw its window shown.
int runProbe(const ProbeLog& log) {
    char probe[] = RIDGEMAP_STARTUP_PROBE;
    char* argv[] = {probe, nullptr};
    return runToExit(argv, log);
}

void StartUp(benchmark::State& state) {
    const ProbeLog log;
    // The first start after a build reads the libraries and fonts from disk; a user's start
    // finds them cached.
    static const int warm = runProbe(log);
    if (warm != 0) {
        log.print();
        state.SkipWithError("the start-up probe failed");
        return;
    }
    for (auto _ : state) {
        if (runProbe(log) != 0) {
            log.print();
            state.SkipWithError("the start-up probe failed");
            return;
        }
    }
}
BENCHMARK(StartUp)->UseRealTime()->Unit(benchmark::kMillisecond);

// The command line's locate, as a script calls it point after point.
class Locate {
  public:
    explicit Locate(const char* program) {
        args_[0] = program;
        for (std::size_t i = 0; i < kCount; ++i) argv_[i] = args_[i].data();
    }
    [[nodiscard]] char* const* argv() const { return argv_; }

  private:
    static constexpr std::size_t kCount = 12;
    std::string args_[kCount] = {
        "",        "locate",          "--scale", "25000", "--corner", "35.4500,136.3730",
        "--sides", "370,370,452,452", "--left",  "226",   "--bottom", "185"};
    char* argv_[kCount + 1] = {};
};

// Spawns `argv` and waits for it, as often as the benchmark asks; the first start after a build
// reads the libraries from disk, a user's finds them cached.
void spawnToExit(benchmark::State& state, char* const* argv, const char* what) {
    const ProbeLog log;
    const int warm = runToExit(argv, log);
    for (auto _ : state) {
        if (warm != 0 || runToExit(argv, log) != 0) {
            log.print();
            state.SkipWithError(what);
            return;
        }
    }
}

void LocateCommand(benchmark::State& state) {
    const Locate locate(RIDGEMAP_BINARY);
    spawnToExit(state, locate.argv(), "ridgemap locate failed");
}
BENCHMARK(LocateCommand)->UseRealTime()->Unit(benchmark::kMillisecond);

// The names of the libraries the dynamic loader maps for `program` before its main, as it lists
// them when asked to trace instead of run; empty when it could not be asked.
std::set<std::string> librariesOf(const char* program) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env = {"LD_TRACE_LOADED_OBJECTS=1"};
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name(program);
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string listing;
    char buf[4096];
    ssize_t n = 0;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        listing.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || status != 0) return {};
    std::set<std::string> names;
    std::istringstream lines(listing);
    std::string first;
    for (std::string line; std::getline(lines, line);) {
        if (std::istringstream(line) >> first) names.insert(first);
    }
    return names;
}

std::string joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : " ") + n;
    return all;
}

// An empty program that loads what the command line loads: the floor for locate. It is only a
// floor while the two lists are the same, so a difference ends the benchmark and names it.
void CommandLineFloor(benchmark::State& state) {
    const std::set<std::string> program = librariesOf(RIDGEMAP_BINARY);
    const std::set<std::string> floor = librariesOf(RIDGEMAP_CLI_FLOOR);
    if (program.empty() || program != floor) {
        std::vector<std::string> onlyProgram, onlyFloor;
        std::set_difference(program.begin(), program.end(), floor.begin(), floor.end(),
                            std::back_inserter(onlyProgram));
        std::set_difference(floor.begin(), floor.end(), program.begin(), program.end(),
                            std::back_inserter(onlyFloor));
        const std::string why = program.empty()
                                    ? "the dynamic loader listed nothing for ridgemap"
                                    : "the floor loads other libraries than ridgemap: ridgemap " +
                                          joined(onlyProgram) + ", the floor " + joined(onlyFloor);
        state.SkipWithError(why.c_str());
        return;
    }
    const Locate locate(RIDGEMAP_CLI_FLOOR);
    spawnToExit(state, locate.argv(), "the command line's floor failed");
    state.counters["libraries"] = static_cast<double>(floor.size());
}
BENCHMARK(CommandLineFloor)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
