// Start-up time: from starting the program to its main window shown (offscreen), against a
// bare Qt program that shows an empty main window. Each iteration runs the program once, with
// its settings and desktop files in a temporary home. Ours runs twice: with the splash's
// half-second least time as shipped (what the user waits), and without it (the work alone).
// A run that has not ended after a minute is killed and reported as failed.

#include "BenchTempDir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Removed, with what the programs wrote there, when the benchmark ends.
std::string TempHome()
{
    static const benchtools::TempDir home("zorvel-startup");
    return home.Path().string();
}

void RunOnce(benchmark::State& state, const char* program, const char* argument = nullptr)
{
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "HOME=" + TempHome(),
                                    "XDG_CONFIG_HOME=" + TempHome() + "/config",
                                    "XDG_DATA_HOME=" + TempHome() + "/data",
                                    "XDG_RUNTIME_DIR=" + TempHome()};
    if (const char* path = std::getenv("PATH"))
        env.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    std::string arg = argument ? argument : "";
    char* argv[] = {name.data(), argument ? arg.data() : nullptr, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
        state.SkipWithError("cannot start the program");
        return;
    }
    // The watchdog: a program that never ends would stall the whole benchmark.
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool killed = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::minutes(1), [&] { return done; })) {
            killed = true;
            kill(pid, SIGKILL);
        }
    });
    int status = 0;
    waitpid(pid, &status, 0);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    ended.notify_one();
    watchdog.join();
    if (killed)
        state.SkipWithError("the program did not end within a minute");
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError("the program failed");
}

void BM_BareQtMainWindow(benchmark::State& state)
{
    for (auto _ : state)
        RunOnce(state, ZORVEL_BARE_PROGRAM);
}

// Argument: the splash's least time in milliseconds (500 as shipped, 0 without it).
void BM_ZorvelMainWindow(benchmark::State& state)
{
    const std::string wait = std::to_string(state.range(0));
    for (auto _ : state)
        RunOnce(state, ZORVEL_STARTUP_PROGRAM, wait.c_str());
}

}  // namespace

BENCHMARK(BM_BareQtMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ZorvelMainWindow)
    ->ArgName("splash_wait_ms")
    ->Arg(500)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
