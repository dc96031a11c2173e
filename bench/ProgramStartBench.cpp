// The program's whole start, from exec to its first presented frame on an X server, beside the
// same for a minimal toolkit program (MinimalWindow: a window of the editor's size whose 640 x 480
// child paints one 16-bit image). The baseline holds what any toolkit program pays to show a
// frame: the process start, the dynamic linking of the toolkit, the connection to the X server
// and the first expose and paint; what the editor takes beyond it is its own. StartupBench times
// the editor's own start-up inside a process that has already made its toolkit application.
//
// Each sample starts a new process with QVEDITOR_QUIT_AFTER_FIRST_FRAME set: the program writes
// "first frame presented" on standard output once the Plan Window's first frame after start-up
// has reached the X server (with the sample map, the map's first frame) and then closes. The time
// is wall time from just before the process is made to that line. Counters: to_exit_ms, the
// wall time to the process's end (shutdown included), and cpu_ms, the process's own CPU time to
// its end (user and system, the X server's left out), which moves less with the machine's load.
// Every process runs on a copy of the sample tree with a registry file of its own, made by one
// run before the timed ones (with the map, that run also writes the level's simulation cache,
// which the timed runs read).
//
// Needs an X server: xvfb-run -a -s '-screen 0 1280x1024x24' build/release/bench/ProgramStartBench
// (one pinned core: taskset -c N before xvfb-run, so that the X server shares it). The wall times
// move with the machine's load more than in-process figures do: compare the ratios of one run.
//
// Figures (release build, one pinned core shared with the X server, medians of 3 repetitions,
// five runs on a machine at load 9-17): without a map 164-266 ms to the first frame, 1.7-2.8x the
// minimal program's 96-112 ms; with the sample map 161-229 ms, 1.6-2.4x. The program's own CPU
// time to its end, 118-140 ms, is 2.05-2.27x the minimal program's 58-63 ms (four runs).

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/SampleTreeCopy.h"

extern char** environ;

namespace {

constexpr const char* kFirstFrameLine = "first frame presented\n";
// A start that takes longer than this has hung.
constexpr int kTimeoutMilliseconds = 60000;

class Setting {
public:
    Setting() {
        mRoot = EnterSampleTreeCopy("qveditor-program-start-bench");
        // The children get this process's environment without the offscreen toolkit, with the hook.
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (std::strncmp(*variable, "QT_QPA_PLATFORM=", 16) != 0 &&
                std::strncmp(*variable, "QVEDITOR_QUIT_AFTER_FIRST_FRAME=", 32) != 0)
                mEnvironment.emplace_back(*variable);
        }
        mEnvironment.emplace_back("QVEDITOR_QUIT_AFTER_FIRST_FRAME=1");
    }
    ~Setting() {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(mRoot);
    }

    const std::vector<std::string>& Environment() const { return mEnvironment; }
    std::string ErrorLog() const { return (mRoot / "stderr.txt").string(); }

private:
    std::filesystem::path mRoot;
    std::vector<std::string> mEnvironment;
};

Setting& TheSetting() {
    static Setting setting;
    return setting;
}

struct Run {
    double toFrame = 0.0;
    double toExit = 0.0;
    // The process's own CPU time, user and system, to its end.
    double cpu = 0.0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The end of what a started program wrote on its standard error, for a failure's message.
std::string ErrorTail(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kTail = 600;
    return "; its errors end: " + (text.size() > kTail ? text.substr(text.size() - kTail) : text);
}

// Starts the program in the current directory and waits for its line and its end. An empty answer
// is success; otherwise what went wrong.
std::string StartOnce(const std::vector<std::string>& arguments, Run& run) {
    const Setting& setting = TheSetting();
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : setting.Environment())
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return "no pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, setting.ErrorLog().c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return std::string("cannot start ") + arguments[0];
    }
    std::string said;
    bool seen = false;
    for (;;) {
        pollfd wait{out[0], POLLIN, 0};
        const int ready = poll(&wait, 1, kTimeoutMilliseconds);
        if (ready <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        char bytes[256];
        const ssize_t got = read(out[0], bytes, sizeof bytes);
        if (got <= 0)
            break;
        said.append(bytes, static_cast<size_t>(got));
        if (!seen && said.find(kFirstFrameLine) != std::string::npos) {
            run.toFrame = SecondsSince(start);
            seen = true;
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.toExit = SecondsSince(start);
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    if (!seen)
        return "no first frame from " + arguments[0] + ErrorTail(setting.ErrorLog());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return arguments[0] + " did not end with 0" + ErrorTail(setting.ErrorLog());
    return {};
}

void TimeStarts(benchmark::State& state, const std::vector<std::string>& arguments) {
    TheSetting();
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs an X server: run under xvfb-run");
        return;
    }
    Run run;
    // The first start makes the registry file and brings the files into the page cache.
    if (std::string error = StartOnce(arguments, run); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    double toExit = 0.0;
    double cpu = 0.0;
    for (auto _ : state) {
        if (std::string error = StartOnce(arguments, run); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(run.toFrame);
        toExit += run.toExit;
        cpu += run.cpu;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["to_exit_ms"] = benchmark::Counter(toExit * 1000.0 / iterations);
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0 / iterations);
}

void BM_ProgramStartToFirstFrame(benchmark::State& state) {
    TimeStarts(state, {QVEDITOR_PROGRAM});
}
BENCHMARK(BM_ProgramStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ProgramStartToFirstFrameOfSampleMap(benchmark::State& state) {
    TimeStarts(state, {QVEDITOR_PROGRAM, "map", "", "sample.map"});
}
BENCHMARK(BM_ProgramStartToFirstFrameOfSampleMap)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MinimalWindowStartToFirstFrame(benchmark::State& state) {
    TimeStarts(state, {QVEDITOR_MINIMAL_WINDOW});
}
BENCHMARK(BM_MinimalWindowStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
