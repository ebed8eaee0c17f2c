// Rewriting the playback rate of an AVI touches only its headers: a 4 GiB file (sparse, so the
// benchmark needs no disk space for it) against a 4 MiB one, with a video and an audio stream.

#include "shell/AviRate.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Put32(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
}

void PutTag(std::vector<unsigned char>& b, std::size_t at, const char* tag)
{
    std::memcpy(&b[at], tag, 4);
}

// The headers of an AVI 1.0 file of `size` bytes: the main header, a video stream list and an
// audio stream list; the rest of the file is a hole.
std::filesystem::path MakeAvi(const std::string& name, std::uint64_t size)
{
    std::vector<unsigned char> h(512, 0);
    PutTag(h, 0, "RIFF");
    Put32(h, 4, static_cast<std::uint32_t>(std::min<std::uint64_t>(size - 8, 0xFFFFFFFFu)));
    PutTag(h, 8, "AVI ");
    PutTag(h, 12, "LIST");
    Put32(h, 16, 4 + 64 + 12 + 64 + 12 + 64);
    PutTag(h, 20, "hdrl");
    PutTag(h, 24, "avih");
    Put32(h, 28, 56);
    Put32(h, 32, 33366);  // 29.97 fps
    Put32(h, 48, 100000);
    Put32(h, 56, 2);
    Put32(h, 64, 640);
    Put32(h, 68, 480);
    PutTag(h, 88, "LIST");
    Put32(h, 92, 4 + 64);
    PutTag(h, 96, "strl");
    PutTag(h, 100, "strh");
    Put32(h, 104, 56);
    PutTag(h, 108, "vids");
    Put32(h, 128, 1001);
    Put32(h, 132, 30000);
    const std::size_t audio = 88 + 8 + 4 + 64;
    PutTag(h, audio, "LIST");
    Put32(h, audio + 4, 4 + 64);
    PutTag(h, audio + 8, "strl");
    PutTag(h, audio + 12, "strh");
    Put32(h, audio + 16, 56);
    PutTag(h, audio + 20, "auds");
    Put32(h, audio + 12 + 28, 1);
    Put32(h, audio + 12 + 32, 44100);

    const auto path = std::filesystem::temp_directory_path() /
                      ("zorvel-bench-" + std::to_string(::getpid()) + "-" + name);
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0 || ::write(fd, h.data(), h.size()) != static_cast<ssize_t>(h.size()) ||
        ::ftruncate(fd, static_cast<off_t>(size)) != 0)
        std::abort();
    ::close(fd);
    return path;
}

void Rewrite(benchmark::State& state, std::uint64_t size)
{
    const auto path = MakeAvi(std::to_string(size) + ".avi", size);
    double rate = 29.97;
    for (auto _ : state) {
        rate = rate == 29.97 ? 30.0 : 29.97;
        if (RewriteAviFrameRate(path.string(), rate) != 1)
            state.SkipWithError("rewrite refused");
    }
    state.counters["MiB"] = static_cast<double>(size) / (1 << 20);
    std::filesystem::remove(path);
}

void BM_RewriteAviRate4MiB(benchmark::State& state)
{
    state.SetLabel("our own code as the reference: measures overhead, not standing against a peer");
    Rewrite(state, 4ull << 20);
}

void BM_RewriteAviRate4GiB(benchmark::State& state)
{
    Rewrite(state, 4ull << 30);
}

}  // namespace

BENCHMARK(BM_RewriteAviRate4MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteAviRate4GiB)->Unit(benchmark::kMicrosecond);
