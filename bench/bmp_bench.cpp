// BMP reading and writing of a 2048 x 2048 24-bit image from the page cache, side by side with a
// bare read and write of the same byte count.

#include "image/Dib.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

// Writes two files once into a per-process temporary folder: a 2048 x 2048 24-bit BMP of random
// pixels and a raw file with the same byte count. It then times reading and writing each, so the
// BMP code can be compared with plain stdio moving the same number of bytes. Files lives in a
// function-local static, so it is created on the first benchmark's first call, before any timing,
// and removed at exit.
constexpr int kSide = 2048;

struct Files {
    std::filesystem::path dir;
    std::filesystem::path bmp;
    std::filesystem::path raw;
    std::size_t bytes = 0;
    Files()
    {
        dir = std::filesystem::temp_directory_path() / ("zorvel-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        bmp = dir / "big.bmp";
        raw = dir / "big.raw";
        CDib dib(kSide, kSide, 24);
        dib.CreateSection();
        // The fixed seed gives the same pixels on every run.
        std::mt19937 rng(1);
        for (std::size_t i = 0; i < dib.GetImageBytes(); ++i)
            dib.GetBits()[i] = static_cast<std::uint8_t>(rng());
        dib.SaveByType(bmp, 3, 1, 1);
        // bytes is the full BMP file size, header included, and all four benchmarks report this
        // count per iteration.
        bytes = std::filesystem::file_size(bmp);
        // The raw file is all ones; its content does not matter for a bare read.
        std::vector<char> data(bytes, 1);
        std::FILE* f = std::fopen(raw.c_str(), "wb");
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

void BM_BareRead(benchmark::State& state)
{
    auto& f = TheFiles();
    std::vector<char> buffer(f.bytes);
    for (auto _ : state) {
        std::FILE* file = std::fopen(f.raw.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_ReadBmp(benchmark::State& state)
{
    auto& f = TheFiles();
    CDib dib;
    // One CDib is reused across every read.
    for (auto _ : state)
        benchmark::DoNotOptimize(dib.ReadBmpFile(f.bmp));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_BareWrite(benchmark::State& state)
{
    auto& f = TheFiles();
    std::vector<char> buffer(f.bytes, 7);
    auto out = f.dir / "bare.out";
    for (auto _ : state) {
        std::FILE* file = std::fopen(out.c_str(), "wb");
        benchmark::DoNotOptimize(std::fwrite(buffer.data(), 1, buffer.size(), file));
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

void BM_WriteBmp(benchmark::State& state)
{
    auto& f = TheFiles();
    CDib dib;
    // The image is read once, outside the loop, so only WriteBmp plus the same fopen and fclose as
    // in BM_BareWrite are timed.
    dib.ReadBmpFile(f.bmp);
    auto out = f.dir / "dib.out";
    for (auto _ : state) {
        std::FILE* file = std::fopen(out.c_str(), "wb");
        benchmark::DoNotOptimize(dib.WriteBmp(file));
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}

}  // namespace

BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBmp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBmp)->Unit(benchmark::kMillisecond);
