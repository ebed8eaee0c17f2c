// Start-up time: from starting the program to its main window shown (offscreen), against a
// bare Qt program that shows an empty main window. Each iteration runs the program once, with
// its settings and desktop files in a temporary home.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string TempHome()
{
    static const std::string home = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorvel-startup-XXXXXX").string();
        return std::string(mkdtemp(pattern.data()));
    }();
    return home;
}

void RunOnce(benchmark::State& state, const char* program)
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
    char* argv[] = {name.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
        state.SkipWithError("cannot start the program");
        return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        state.SkipWithError("the program failed");
}

void BM_BareQtMainWindow(benchmark::State& state)
{
    for (auto _ : state)
        RunOnce(state, ZORVEL_BARE_PROGRAM);
}

void BM_ZorvelMainWindow(benchmark::State& state)
{
    for (auto _ : state)
        RunOnce(state, ZORVEL_STARTUP_PROGRAM);
}

}  // namespace

BENCHMARK(BM_BareQtMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ZorvelMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
