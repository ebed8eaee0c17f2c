#pragma once
// Outside programs the image benchmarks start to make their input (ffmpeg), with an argument
// list and no shell.

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace benchtools {

inline double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) * 1e-6;
}

// CPU time (user + system, every thread) this process has used so far, in seconds.
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

struct Measured {
    int exitCode = -1;  // -1 when it could not run
    double cpu = 0;     // user + system of the child, seconds
    double wall = 0;    // seconds from start to its end
};

enum class Output { Kept, StdoutDiscarded, Discarded };

// Runs a program found on PATH, waits for it and measures it.
inline Measured RunMeasured(const std::vector<std::string>& args, Output output = Output::Discarded)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != Output::Kept)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (output == Output::Discarded)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Measured m;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return m;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

// Runs a program found on PATH and waits for it; its exit code, -1 when it could not run.
// `quiet` sends its standard output to /dev/null.
inline int Run(const std::vector<std::string>& args, bool quiet = false)
{
    return RunMeasured(args, quiet ? Output::StdoutDiscarded : Output::Kept).exitCode;
}

}  // namespace benchtools
