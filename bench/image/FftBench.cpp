// CFFT1d and CFFT2d against FFTW 3 on the same data; the FFTW plans are made once, outside the
// timed loops, as our objects make their tables and buffers. Both sides time the complex
// transform alone, double precision, out of place (ours writes it transposed, as the pane wants
// it); no amplitudes or power spectrum on either side.

#include "image/FFT.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <complex>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;

std::vector<Complex> RandomValues(std::size_t count)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<Complex> v(count);
    for (auto& c : v)
        c = Complex(u(rng), u(rng));
    return v;
}

void Fft1dOurs(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    SetFftWideKernels(static_cast<int>(state.range(1)));
    CFFT1d fft(k);
    const auto input = RandomValues(std::size_t(1) << k);
    std::vector<Complex> data = input;
    for (auto _ : state) {
        fft.Transform(data.data());
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
    SetFftWideKernels(2);
}

void Fft1dFftw(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const int n = 1 << k;
    auto* data = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    const auto input = RandomValues(n);
    std::memcpy(data, input.data(), sizeof(fftw_complex) * n);
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(data);
}

// The 2-D pass as the FFT pane runs it: rows, transposed copy, rows again.
void Fft2dOurs(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    auto fft = CFFT2d::Create(k, 0);
    const std::size_t cells = std::size_t(1) << (2 * k);
    const auto input = RandomValues(cells);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(fft->m_grid.get(), input.data(), cells * sizeof(Complex));
        state.ResumeTiming();
        fft->Transform2d();
        benchmark::DoNotOptimize(fft->m_gridT.get());
        benchmark::ClobberMemory();
    }
}

void Fft2dFftw(benchmark::State& state)
{
    const int k = static_cast<int>(state.range(0));
    const int n = 1 << k;
    const std::size_t cells = std::size_t(n) * n;
    auto* in = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * cells));
    auto* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * cells));
    fftw_plan plan = fftw_plan_dft_2d(n, n, in, out, FFTW_FORWARD, FFTW_MEASURE);
    const auto input = RandomValues(cells);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(in, input.data(), cells * sizeof(fftw_complex));
        state.ResumeTiming();
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

}  // namespace

// Second argument: the widest vector kernels allowed (2: 512-bit, 1: 256-bit, 0: baseline),
// where the processor has them.
BENCHMARK(Fft1dOurs)->Args({12, 2})->Args({12, 1})->Args({12, 0});
BENCHMARK(Fft1dFftw)->Arg(12);
// 64 x 64 to 4096 x 4096; FFTW single-threaded, planned with FFTW_MEASURE.
BENCHMARK(Fft2dOurs)->DenseRange(6, 12)->Unit(benchmark::kMillisecond);
BENCHMARK(Fft2dFftw)->DenseRange(6, 12)->Unit(benchmark::kMillisecond);
