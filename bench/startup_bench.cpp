// Start-up: a process that starts like the program and exits as soon as its window is shown,
// timed from spawn to exit.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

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

// The command line's locate, from spawn to exit, as a script calls it point after point.
void LocateCommand(benchmark::State& state) {
    const ProbeLog log;
    std::string args[] = {RIDGEMAP_BINARY, "locate",  "--scale",          "25000",
                          "--corner",      "35.4500,136.3730", "--sides", "370,370,452,452",
                          "--left",        "226",     "--bottom",         "185"};
    char* argv[std::size(args) + 1] = {};
    for (std::size_t i = 0; i < std::size(args); ++i) argv[i] = args[i].data();
    static const int warm = runToExit(argv, log);
    for (auto _ : state) {
        if (warm != 0 || runToExit(argv, log) != 0) {
            log.print();
            state.SkipWithError("ridgemap locate failed");
            return;
        }
    }
}
BENCHMARK(LocateCommand)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
