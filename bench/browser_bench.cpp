// Listing a folder of 100,000 files into the file list: the first rows (what the list shows
// after its first step), the complete sorted listing with sizes and times, and `ls -f | sort`
// over the same folder.

#include "browser/FileListing.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 100000;

struct Folder {
    Folder()
    {
        path = std::filesystem::temp_directory_path() /
               ("zorvel-bench-list-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        for (int i = 0; i < kFiles; ++i) {
            // Names in no order, as a camera numbering with a shuffle would give them.
            const unsigned n = static_cast<unsigned>(i) * 2654435761u % 1000003u;
            const std::string name = path.string() + "/frame_" + std::to_string(n) + "_" +
                                     std::to_string(i) + (i % 3 ? ".bmp" : ".tif");
            const int fd = ::open(name.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd >= 0)
                ::close(fd);
        }
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

// What the list shows first: the folder opened and one step of the list's size read.
void BM_ListFirstRows(benchmark::State& state)
{
    const std::string folder = TheFolder().path.string() + "/";
    for (auto _ : state) {
        CFolderLister lister;
        lister.Open(folder, "*.*");
        lister.Step(512);
        std::vector<CFileItem> first = lister.TakeItems();
        SortFileItems(first, 0);
        benchmark::DoNotOptimize(first.data());
    }
}
BENCHMARK(BM_ListFirstRows)->Unit(benchmark::kMillisecond);

// The complete listing, name, size and time of each file, sorted by name.
void BM_ListComplete(benchmark::State& state)
{
    const std::string folder = TheFolder().path.string() + "/";
    for (auto _ : state) {
        CFolderLister lister;
        lister.ListAll(folder, "*.*");
        benchmark::DoNotOptimize(lister.Items().data());
    }
    state.counters["files"] = kFiles;
}
BENCHMARK(BM_ListComplete)->Unit(benchmark::kMillisecond);

// The same with a pattern.
void BM_ListPattern(benchmark::State& state)
{
    const std::string folder = TheFolder().path.string() + "/";
    for (auto _ : state) {
        CFolderLister lister;
        lister.ListAll(folder, "*.tif");
        benchmark::DoNotOptimize(lister.Items().data());
    }
}
BENCHMARK(BM_ListPattern)->Unit(benchmark::kMillisecond);

// `ls -f | sort` of the folder, output thrown away.
void BM_LsSort(benchmark::State& state)
{
    const std::string command = "ls -f '" + TheFolder().path.string() + "' | sort > /dev/null";
    for (auto _ : state) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
}
BENCHMARK(BM_LsSort)->Unit(benchmark::kMillisecond);

}  // namespace
