// The per-frame pixel operations at 1920 x 1080 beside memcpy of the bytes each one reads
// (Memcpy/<bytes>: 2073600 a grey frame, 4147200 a 16-bit plane, 6220800 a colour frame,
// 8294400 the 32-bit sums of a grey accumulation).

#include "image/Dib.h"
#include "image/DibProc.h"
#include "image/RGBquad.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Full HD: one byte per pixel gives 1920 x 1080 = 2073600 bytes, the first Memcpy size in the
// header.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Builds a frame of the given depth and fills every byte GetImageBytes reports from a generator
// with a fixed seed, so each run sees the same pixels; 8-bit frames get a grey section, other
// depths a plain one.
std::unique_ptr<CDib> Frame(int bits, unsigned seed)
{
    auto image = std::make_unique<CDib>(kWidth, kHeight, bits);
    if (bits == 8)
        image->MakeGreySection();
    else
        image->CreateSection();
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < image->GetImageBytes(); ++i)
        image->GetBits()[i] = static_cast<std::uint8_t>(random());
    return image;
}

// The baseline copy: DoNotOptimize and ClobberMemory keep the compiler from dropping a copy whose
// result is never read.
void Memcpy(benchmark::State& state)
{
    const std::size_t n = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> from(n, 1), to(n);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), n);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(n));
}
// One to four bytes per pixel, e.g. 3 * 1920 * 1080 = 6220800 for a colour frame.
BENCHMARK(Memcpy)
    ->Arg(kWidth* kHeight)
    ->Arg(2 * kWidth * kHeight)
    ->Arg(3 * kWidth * kHeight)
    ->Arg(4 * kWidth * kHeight);

// What every creating operation pays first: a new grey image and its zeroed pixels.
void NewGreyFrame(benchmark::State& state)
{
    for (auto _ : state) {
        CDib grey(kWidth, kHeight, 8);
        benchmark::DoNotOptimize(grey.MakeGreySection());
    }
}
BENCHMARK(NewGreyFrame);

// A fresh target each frame, as the image loader makes one; its pixels are part of the work.
void ConvertToGrey(benchmark::State& state)
{
    // The argument goes into a global, which keeps the last value (6) for every benchmark that
    // runs after this one.
    theRGBquad.m_monoMode = static_cast<int>(state.range(0));
    auto source = Frame(24, 1);
    for (auto _ : state) {
        CDib grey(kWidth, kHeight, 8);
        benchmark::DoNotOptimize(grey.ConvertToGrey(source.get()));
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(source->GetImageBytes()));
}
BENCHMARK(ConvertToGrey)->Arg(3)->Arg(4)->Arg(6);

void Render16To8(benchmark::State& state)
{
    // The loop counts up to GetImageBytes of a grey frame, so there is one 16-bit sample per grey
    // byte; each sample is two bytes, hence the doubled byte count below.
    auto image = Frame(8, 2);
    image->AllocateSamples16();
    std::mt19937 random(3);
    for (std::size_t i = 0; i < image->GetImageBytes(); ++i)
        image->GetSamples16()[i] = static_cast<std::uint16_t>(random() % 4096);
    // Samples are kept below 4096; this global setting also stays set after the benchmark.
    theDisplaySettings.displayShift = 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(image->Render16To8());
    state.SetBytesProcessed(state.iterations() * std::int64_t(2 * image->GetImageBytes()));
}
BENCHMARK(Render16To8);

// The accumulator is seeded from one frame and begun once, so every iteration adds the same second
// frame onto sums that keep growing across iterations.
void Accumulate(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    auto first = Frame(bits, 4);
    CDibProc proc(kWidth, kHeight, bits);
    proc.CopyFrom(first.get());
    proc.BeginAccumulate();
    auto frame = Frame(bits, 5);
    for (auto _ : state)
        proc.Accumulate(frame.get());
    state.SetBytesProcessed(state.iterations() * std::int64_t(frame->GetImageBytes()));
}
BENCHMARK(Accumulate)->Arg(8)->Arg(24);

// The image is merged in place, so every iteration after the first works on the already merged
// result.
void MaxMerge(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    auto image = Frame(bits, 6), source = Frame(bits, 7);
    for (auto _ : state) {
        image->MaxMerge(source.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(source->GetImageBytes()));
}
BENCHMARK(MaxMerge)->Arg(8)->Arg(24);

void MinMerge(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    auto image = Frame(bits, 8), source = Frame(bits, 9);
    for (auto _ : state) {
        image->MinMerge(source.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(source->GetImageBytes()));
}
BENCHMARK(MinMerge)->Arg(8)->Arg(24);

}  // namespace
