// Rewriting the playback rate of an AVI touches only its headers. A 4 GiB file made as such files
// are made (OpenDML: a first RIFF "AVI " part, then RIFF "AVIX" parts, each at most 1 GiB) against
// a 4 MiB AVI 1.0 file, both with a video and an audio stream. The files are sparse, so the
// benchmark needs no disk space for them.

#include "BenchTempDir.h"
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

constexpr std::uint64_t kGiB = 1ull << 30;

// The first RIFF part of `partSize` bytes: the main header, a video and an audio stream list and
// the OpenDML header list, then the "movi" list (a hole).
std::vector<unsigned char> FirstPart(std::uint64_t partSize, std::uint32_t frames)
{
    std::vector<unsigned char> h(520, 0);
    PutTag(h, 0, "RIFF");
    Put32(h, 4, static_cast<std::uint32_t>(partSize - 8));
    PutTag(h, 8, "AVI ");
    PutTag(h, 12, "LIST");
    Put32(h, 16, 488);
    PutTag(h, 20, "hdrl");
    PutTag(h, 24, "avih");
    Put32(h, 28, 56);
    Put32(h, 32, 33366);  // 29.97 fps
    Put32(h, 48, frames);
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
    const std::size_t audio = 164;
    PutTag(h, audio, "LIST");
    Put32(h, audio + 4, 4 + 64);
    PutTag(h, audio + 8, "strl");
    PutTag(h, audio + 12, "strh");
    Put32(h, audio + 16, 56);
    PutTag(h, audio + 20, "auds");
    Put32(h, audio + 12 + 28, 1);
    Put32(h, audio + 12 + 32, 44100);
    const std::size_t odml = 240;
    PutTag(h, odml, "LIST");
    Put32(h, odml + 4, 4 + 8 + 248);
    PutTag(h, odml + 8, "odml");
    PutTag(h, odml + 12, "dmlh");
    Put32(h, odml + 16, 248);
    Put32(h, odml + 20, frames);
    const std::size_t movi = 508;
    PutTag(h, movi, "LIST");
    Put32(h, movi + 4, static_cast<std::uint32_t>(partSize - movi - 8));
    PutTag(h, movi + 8, "movi");
    return h;
}

// A further OpenDML part: RIFF "AVIX" holding one "movi" list.
std::vector<unsigned char> ExtensionPart(std::uint64_t partSize)
{
    std::vector<unsigned char> h(24, 0);
    PutTag(h, 0, "RIFF");
    Put32(h, 4, static_cast<std::uint32_t>(partSize - 8));
    PutTag(h, 8, "AVIX");
    PutTag(h, 12, "LIST");
    Put32(h, 16, static_cast<std::uint32_t>(partSize - 20));
    PutTag(h, 20, "movi");
    return h;
}

// A sparse file of `size` bytes: the first part holds everything up to 1 GiB, AVIX parts of at
// most 1 GiB the rest.
std::filesystem::path MakeAvi(const std::string& name, std::uint64_t size)
{
    const auto path = benchtools::ProgramTempDir() / name;
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0)
        std::abort();
    std::uint64_t at = 0;
    while (at < size) {
        const std::uint64_t part = std::min(size - at, kGiB);
        const auto h = at == 0 ? FirstPart(part, static_cast<std::uint32_t>(size / 100000))
                               : ExtensionPart(part);
        if (::pwrite(fd, h.data(), h.size(), static_cast<off_t>(at)) !=
            static_cast<ssize_t>(h.size()))
            std::abort();
        at += part;
    }
    if (::ftruncate(fd, static_cast<off_t>(size)) != 0)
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
        if (RewriteAviFrameRate(path.string(), rate) != 1) {
            state.SkipWithError("rewrite refused");
            break;
        }
    }
    state.counters["MiB"] = static_cast<double>(size) / (1 << 20);
    std::filesystem::remove(path);
}

void BM_RewriteAviRate4MiB(benchmark::State& state)
{
    state.SetLabel("our own code as the reference: measures overhead, not standing against a peer");
    Rewrite(state, 4ull << 20);
}

void BM_RewriteAviRateOpenDml4GiB(benchmark::State& state)
{
    Rewrite(state, 4 * kGiB);
}

}  // namespace

BENCHMARK(BM_RewriteAviRate4MiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteAviRateOpenDml4GiB)->Unit(benchmark::kMicrosecond);
