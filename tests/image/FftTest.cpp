/*
 * Tests the one- and two-dimensional FFT classes. The constructors' tables (bit-reversal swap
 * pairs, twiddles, window values, centring factors) are checked, small transforms are checked
 * against hand-worked values, and larger ones against numpy or scipy through Python scripts that
 * read raw binary files from a temporary directory. The FftKernels suite reruns the transform
 * tests once for each kernel width chosen through SetFftWideKernels. An inverse is made by
 * exchanging the twiddle tables and is left unscaled, so numpy's ifft is multiplied by the element
 * count before comparing. The last test covers sizes refused for memory or validity, which must
 * leave data untouched.
 */
#include "image/FFT.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

using Complex = CFFT1d::Complex;
using testsupport::RunPython;
using testsupport::TempDir;

namespace {

// Fills count values whose real and imaginary parts are uniform in [-100, 100). A fixed seed per
// size makes each run feed the same data to both sides of the numpy comparison.
std::vector<Complex> RandomValues(std::size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-100.0, 100.0);
    std::vector<Complex> v(count);
    for (auto& c : v)
        c = Complex(u(rng), u(rng));
    return v;
}

// Writes the bytes of `doubles` doubles in native order with no header, which numpy's fromfile
// reads as float64 or, in pairs, as complex128. A Complex counts as two doubles, which is why the
// callers pass 2 * n.
void WriteDoubles(const std::filesystem::path& path, const void* data, std::size_t doubles)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(doubles * 8));
}

// Runs the transforms with each width of vector kernels (those the processor has).
class FftKernels : public ::testing::TestWithParam<int> {
protected:
    // Each parameter selects one kernel width for the whole test; TearDown puts back width 2, the
    // widest, so later non-parameterised tests run with it.
    void SetUp() override { SetFftWideKernels(GetParam()); }
    void TearDown() override { SetFftWideKernels(2); }
};

}  // namespace

// For n = 8, index 1 (001) reverses to 4 (100) and 3 (011) to 6 (110), while 0, 2, 5 and 7 read
// the same reversed. So there are exactly two swaps, each stored once with the smaller index
// first. For n = 2 no index changes.
TEST(Fft, SwapPairsAreTheBitReversals)
{
    CFFT1d two(1);
    EXPECT_TRUE(two.m_swapPairs.empty());
    CFFT1d eight(3);
    ASSERT_EQ(eight.m_swapPairs.size(), 2u);
    EXPECT_EQ(eight.m_swapPairs[0], std::make_pair(1, 4));
    EXPECT_EQ(eight.m_swapPairs[1], std::make_pair(3, 6));
    EXPECT_EQ(eight.m_half, 4);
    EXPECT_EQ(eight.m_bandFrom, 0);
    EXPECT_EQ(eight.m_bandTo, 4);
    EXPECT_DOUBLE_EQ(eight.m_invSize, 0.125);
    // twiddles W(m) = (cos 2pi m/n, -sin 2pi m/n), the inverse the conjugates
    EXPECT_NEAR(eight.m_twiddles[2].real(), 0.0, 1e-15);
    // Twiddle index 2 of 8 is the angle 2pi * 2 / 8 = pi/2, so cos gives 0 and -sin gives -1; the
    // inverse table's imaginary part is +1.
    EXPECT_DOUBLE_EQ(eight.m_twiddles[2].imag(), -1.0);
    EXPECT_DOUBLE_EQ(eight.m_invTwiddles[2].imag(), 1.0);
}

TEST_P(FftKernels, SmallTransformsGiveTheTextbookValues)
{
    // Two points: the sum (3+1i) + (5-2i) = 8-1i and the difference (3+1i) - (5-2i) = -2+3i.
    CFFT1d two(1);
    Complex pair[2] = {{3, 1}, {5, -2}};
    two.Transform(pair);
    EXPECT_EQ(pair[0], Complex(8, -1));
    EXPECT_EQ(pair[1], Complex(-2, 3));

    CFFT1d eight(3);
    std::vector<Complex> ones(8, Complex(1, 0));
    eight.Transform(ones.data());
    EXPECT_EQ(ones[0], Complex(8, 0));
    for (int i = 1; i < 8; ++i)
        EXPECT_NEAR(std::abs(ones[i]), 0.0, 1e-12) << i;

    // A unit impulse has a flat spectrum, so every bin must come out as 1.
    std::vector<Complex> impulse(8);
    impulse[0] = 1;
    eight.Transform(impulse.data());
    for (const auto& v : impulse)
        EXPECT_NEAR(std::abs(v - Complex(1, 0)), 0.0, 1e-15);

    // a single frequency lands in its bin, forward and (tables exchanged) inverse
    CFFT1d sixteen(4);
    std::vector<Complex> wave(16);
    for (int j = 0; j < 16; ++j)
        wave[j] = std::polar(1.0, 2 * M_PI * 3 * j / 16);
    auto copy = wave;
    sixteen.Transform(wave.data());
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(std::abs(wave[k]), k == 3 ? 16.0 : 0.0, 1e-12) << k;
    sixteen.ExchangeTwiddles();
    sixteen.Transform(copy.data());
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(std::abs(copy[k]), k == 13 ? 16.0 : 0.0, 1e-12) << k;
}

TEST_P(FftKernels, ForwardAndInverseAgreeWithNumpy)
{
    REQUIRE_PYTHON_MODULE("numpy");
    TempDir dir;
    constexpr int kLargest = 13;
    // Sizes 1 to 8192 points; k = 0 checks that a one-point transform leaves its value as it is.
    for (int k = 0; k <= kLargest; ++k) {
        const std::size_t n = std::size_t(1) << k;
        const auto input = RandomValues(n, 100 + k);
        CFFT1d fft(k);
        auto forward = input, inverse = input;
        fft.Transform(forward.data());
        // Swapping the members directly has the same effect as ExchangeTwiddles; no 1/n scaling is
        // applied afterwards.
        std::swap(fft.m_twiddles, fft.m_invTwiddles);  // as the FFT pane does for its inverse
        fft.Transform(inverse.data());
        const std::string tag = std::to_string(k);
        WriteDoubles(dir / ("in" + tag), input.data(), 2 * n);
        WriteDoubles(dir / ("fw" + tag), forward.data(), 2 * n);
        WriteDoubles(dir / ("iv" + tag), inverse.data(), 2 * n);
    }
    // the worst relative error of each size, one line per k
    auto r = RunPython(R"(
import sys, numpy as np
d = sys.argv[2]
for k in range(int(sys.argv[1]) + 1):
    n = 1 << k
    x = np.fromfile(d + '/in%d' % k, dtype=np.complex128)
    fw = np.fromfile(d + '/fw%d' % k, dtype=np.complex128)
    iv = np.fromfile(d + '/iv%d' % k, dtype=np.complex128)
    ef = np.fft.fft(x); ei = np.fft.ifft(x) * n
    print(max(np.max(np.abs(fw - ef)) / np.max(np.abs(ef)), np.max(np.abs(iv - ei)) / np.max(np.abs(ei))))
)",
                       {std::to_string(kLargest), dir.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The script prints one relative error per k, measured against the largest expected magnitude.
    // Counting the lines read catches a script that stopped early.
    std::istringstream lines(r.out);
    int k = 0;
    for (double error; lines >> error; ++k)
        EXPECT_LT(error, 1e-9) << "k = " << k;
    EXPECT_EQ(k, kLargest + 1);
}

TEST_P(FftKernels, TwoDimensionalPassIsTheCentredSpectrum)
{
    REQUIRE_PYTHON_MODULE("numpy");
    TempDir dir;
    for (int k : {1, 3, 6}) {
        // Kind 0 has no window, so the factors are the plain signs (-1)^(r+c). For an even n these
        // multiply the input so that the spectrum comes out already shifted to the centre,
        // matching fftshift.
        CFFT2d fft(k, 0);
        ASSERT_TRUE(fft.IsReady());
        // Sizes 2 x 2, 8 x 8 and 64 x 64.
        const int n = fft.m_size;
        std::mt19937 rng(k);
        std::uniform_real_distribution<double> u(0.0, 255.0);
        std::vector<double> region(static_cast<std::size_t>(n) * n);
        for (auto& v : region)
            v = u(rng);
        // The pane loads the region transposed and times the factors.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                fft.m_grid[static_cast<std::size_t>(c) * n + r] =
                    region[static_cast<std::size_t>(r) * n + c] *
                    fft.m_factors[static_cast<std::size_t>(r) * n + c];
        fft.Transform2d();
        WriteDoubles(dir / "region", region.data(), region.size());
        // Loading transposed and reading m_gridT brings the spectrum back to row-major order, so
        // numpy's fftshift(fft2) is compared without a transpose.
        WriteDoubles(dir / "spectrum", fft.m_gridT.get(), 2 * region.size());
        auto r = RunPython(R"(
import sys, numpy as np
n = int(sys.argv[1]); d = sys.argv[2]
a = np.fromfile(d + '/region').reshape(n, n)
s = np.fromfile(d + '/spectrum', dtype=np.complex128).reshape(n, n)
e = np.fft.fftshift(np.fft.fft2(a))
print(np.max(np.abs(s - e)) / np.max(np.abs(e)))
)",
                           {std::to_string(n), dir.Path().string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_LT(std::stod(r.out), 1e-9) << "k = " << k;
    }
}

// The 2-D pass at every size it runs its own code for (8 x 8 up; the FFT pane offers 32 x 32 to
// 2048 x 2048 and the benchmark goes to 4096 x 4096), forward and inverse, through the padded
// intermediate buffer, and up to 1024 x 1024 through the pass it falls back to without one.
// Inputs are small integers so that numpy gets them exactly from one byte each. The narrower
// kernels are the same code built for other registers: they are checked up to 1024 x 1024, which
// keeps the test short.
TEST_P(FftKernels, TwoDimensionalPassAgreesWithNumpyAtEverySize)
{
    REQUIRE_PYTHON_MODULE("numpy");
    TempDir dir;
    // Only the widest kernels (parameter 2) run up to 4096 x 4096; the narrower ones stop at 1024
    // x 1024.
    const int smallest = 3, largest = GetParam() == 2 ? 12 : 10;
    for (int k = smallest; k <= largest; ++k) {
        const std::size_t n = std::size_t(1) << k, cells = n * n;
        CFFT2d fft(k, 4);  // kind 4: no factor table, which the pass does not use
        ASSERT_TRUE(fft.IsReady()) << "k = " << k;
        std::mt19937 rng(500 + k);
        std::uniform_int_distribution<int> u(-128, 127);
        // Two signed bytes per cell, real then imaginary, stored exactly as numpy reads them back
        // with int8 and reshape(n, n, 2).
        std::vector<signed char> bytes(2 * cells);
        for (auto& b : bytes)
            b = static_cast<signed char>(u(rng));
        for (std::size_t i = 0; i < cells; ++i)
            fft.m_grid[i] = Complex(bytes[2 * i], bytes[2 * i + 1]);
        const std::string tag = std::to_string(k);
        {
            std::ofstream out(dir / ("in" + tag), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }

        fft.Transform2d();
        WriteDoubles(dir / ("fw" + tag), fft.m_gridT.get(), 2 * cells);
        if (k <= 10) {
            // Copied because the second Transform2d overwrites m_gridT.
            const std::vector<Complex> forward(fft.m_gridT.get(), fft.m_gridT.get() + cells);
            SetFftPaddedBuffer(false);
            fft.Transform2d();
            // Restored at once so later sizes and tests use the padded buffer again.
            SetFftPaddedBuffer(true);
            double worst = 0, largest = 0;
            for (std::size_t i = 0; i < cells; ++i) {
                worst = std::max(worst, std::abs(fft.m_gridT[i] - forward[i]));
                largest = std::max(largest, std::abs(forward[i]));
            }
            // The two paths may round differently, so they are compared to 1e-13 of the largest
            // magnitude rather than for equality.
            EXPECT_LE(worst, 1e-13 * largest) << "without the padded buffer, k = " << k;
        }
        // The inverse below runs on m_grid again, which is only valid if the forward passes left
        // the input untouched.
        for (std::size_t i = 0; i < cells; ++i)
            if (fft.m_grid[i] != Complex(bytes[2 * i], bytes[2 * i + 1])) {
                ADD_FAILURE() << "the input changed at " << i << ", k = " << k;
                break;
            }

        fft.ExchangeTwiddles();
        fft.Transform2d();
        WriteDoubles(dir / ("iv" + tag), fft.m_gridT.get(), 2 * cells);
    }
    // m_gridT is the transposed transform; the inverse is unscaled. One line per k.
    auto r = RunPython(R"(
import sys, numpy as np
d = sys.argv[3]
for k in range(int(sys.argv[1]), int(sys.argv[2]) + 1):
    n = 1 << k
    b = np.fromfile(d + '/in%d' % k, dtype=np.int8).astype(float).reshape(n, n, 2)
    x = b[:, :, 0] + 1j * b[:, :, 1]
    errors = []
    for name, e in (('fw', np.fft.fft2(x)), ('iv', np.fft.ifft2(x) * (n * n))):
        s = np.fromfile(d + '/%s%d' % (name, k), dtype=np.complex128).reshape(n, n).T
        errors.append(np.max(np.abs(s - e)) / np.max(np.abs(e)))
    print(max(errors))
)",
                       {std::to_string(smallest), std::to_string(largest), dir.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    int k = smallest;
    for (double error; lines >> error; ++k)
        EXPECT_LT(error, 1e-12) << "k = " << k;
    EXPECT_EQ(k, largest + 1);
}

// The lambda names each instantiation after its kernel width so that failures report which kernels
// ran.
INSTANTIATE_TEST_SUITE_P(Kernels, FftKernels, ::testing::Values(2, 1, 0), [](const auto& info) {
    return info.param == 2 ? "Widest" : info.param == 1 ? "Wide256" : "Baseline";
});

TEST(Fft, WindowValues)
{
    // Kind 1 is the periodic Hann window of 8 points, 0.5 - 0.5 cos(2pi i / 8), which gives 0, 0.5
    // and 1 at i = 0, 2 and 4.
    CFFT1d fft(3, 1);
    ASSERT_TRUE(fft.m_windowValues);
    EXPECT_NEAR(fft.m_windowValues[0], 0.0, 1e-15);
    EXPECT_NEAR(fft.m_windowValues[2], 0.5, 1e-15);
    EXPECT_NEAR(fft.m_windowValues[4], 1.0, 1e-15);

    fft.SetWindow(5);  // recorded, the Hann array stays
    EXPECT_EQ(fft.m_window, 5);
    ASSERT_TRUE(fft.m_windowValues);
    EXPECT_NEAR(fft.m_windowValues[4], 1.0, 1e-15);

    fft.SetWindow(2);
    // Kind 2: 0.5 - 0.46 = 0.04 at i = 0 and 0.5 + 0.46 = 0.96 at i = 4.
    EXPECT_NEAR(fft.m_windowValues[0], 0.04, 1e-15);  // the offset is 0.5, not 0.54
    EXPECT_NEAR(fft.m_windowValues[4], 0.96, 1e-15);
    fft.SetWindow(0);
    // Kind 0 drops the array altogether.
    EXPECT_FALSE(fft.m_windowValues);

    // Kind 3, Blackman: 0.42 - 0.5 + 0.08 = 0 at i = 0 and 0.42 + 0.5 + 0.08 = 1 at the middle.
    fft.SetWindow(3);
    EXPECT_NEAR(fft.m_windowValues[4], 1.0, 1e-15);
    EXPECT_NEAR(fft.m_windowValues[0], 0.0, 1e-15);

    CFFT1d none(3);
    EXPECT_EQ(none.m_window, 0);
    EXPECT_FALSE(none.m_windowValues);
}

TEST(Fft, HannAndBlackmanAreScipysPeriodicWindows)
{
    REQUIRE_PYTHON_MODULE("scipy");
    for (auto [kind, name] : {std::pair{1, "hann"}, std::pair{3, "blackman"}}) {
        // 128 points; fftbins=True in scipy selects the periodic form, which the class must match.
        CFFT1d fft(7, kind);
        std::string values;
        for (int i = 0; i < fft.m_size; ++i)
            values += (i ? "," : "") + std::to_string(fft.m_windowValues[i]);
        auto r = RunPython(R"(
import sys, numpy as np
from scipy.signal import get_window
w = get_window(sys.argv[1], 128, fftbins=True)
ours = np.array([float(v) for v in sys.argv[2].split(',')])
print(np.max(np.abs(w - ours)))
)",
                           {name, values});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_LT(std::stod(r.out), 1e-6) << name;  // to_string keeps six decimals
    }
}

TEST(Fft, FactorsCentreAndWindowTheRegion)
{
    CFFT2d plain(2, 0);
    // For the 4 x 4 grid, index 5 is (1, 1) and 6 is (1, 2), so their signs are + and -.
    EXPECT_EQ(plain.m_factors[0], 1.0);
    EXPECT_EQ(plain.m_factors[1], -1.0);
    EXPECT_EQ(plain.m_factors[5], 1.0);
    EXPECT_EQ(plain.m_factors[6], -1.0);
    EXPECT_DOUBLE_EQ(plain.m_invSizeSquared, 1.0 / 16);
    EXPECT_EQ(plain.m_spectrumReady, 0);
    EXPECT_EQ(plain.m_displayScale, 1.0);
    EXPECT_FALSE(plain.m_gridInv);

    CFFT2d hann(3, 1);
    EXPECT_EQ(hann.m_window, 1);
    // (i, j) = (2, 4): sign +, w(2) w(4) = 0.5
    EXPECT_NEAR(hann.m_factors[2 * 8 + 4], 0.5, 1e-15);
    // (2, 3) has an odd index sum, so the sign is negative and the value is -w(2) w(3) = -0.5
    // w(3).
    EXPECT_NEAR(hann.m_factors[2 * 8 + 3], -0.5 * hann.m_windowValues[3], 1e-15);

    // kind 4: the pane sets the window and the factors itself
    CFFT2d later(2, 4);
    EXPECT_EQ(later.m_window, 4);
    EXPECT_FALSE(later.m_windowValues);
}

TEST(Fft, RadialProfileAndCentreHalves)
{
    // Centre of a 4 x 4 grid is (2, 2).
    CFFT2d fft(2, 0);
    // amplitude(r, c) = 10 r + c + 1, so every element is told apart
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            fft.m_amplitude[r * 4 + c] = 10 * r + c + 1;
    auto a = [](int r, int c) { return 10.0 * r + c + 1; };

    // Because each amplitude is distinct, every expected value pins down exactly which cells a
    // ring averages: in mode 0, ring 1 takes the four cells listed.
    double* p = fft.GetRadialProfile(0);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p[0], a(2, 2));
    EXPECT_DOUBLE_EQ(p[1], (a(1, 3) + a(2, 3) + a(3, 2) + a(3, 3)) / 4);

    // Mode 1 gives 0 at the centre and averages only (1, 3) and (3, 3) in ring 1.
    p = fft.GetRadialProfile(1);
    EXPECT_DOUBLE_EQ(p[0], 0.0);
    EXPECT_DOUBLE_EQ(p[1], (a(1, 3) + a(3, 3)) / 2);

    // The centre row half runs right from (2, 2); the column half runs down from it.
    p = fft.GetCentreRowHalf();
    EXPECT_DOUBLE_EQ(p[0], a(2, 2));
    EXPECT_DOUBLE_EQ(p[1], a(2, 3));
    p = fft.GetCentreColumnHalf();
    EXPECT_DOUBLE_EQ(p[0], a(2, 2));
    EXPECT_DOUBLE_EQ(p[1], a(3, 2));
}

TEST(Fft, TransformTooLargeForMemoryIsRefusedWithMessage)
{
    platform::ScopedRecordingUi ui;
    // Size 2^14 per side is refused: Create returns null and shows exactly one error message.
    EXPECT_EQ(CFFT2d::Create(14, 1), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kFftMemoryMessage);
    EXPECT_EQ(ui.messages[0].caption, "error!");

    ui.Clear();
    CFFT2d bad(-1, 0);
    EXPECT_FALSE(bad.IsReady());
    EXPECT_EQ(bad.GetRadialProfile(0), nullptr);
    bad.Transform2d();  // harmless
    // The invalid object calls made after Clear must add no message.
    EXPECT_EQ(ui.messages.size(), 1u);

    // A 2^40-point table cannot be built; Transform must then leave the data as it was.
    CFFT1d empty(40);
    EXPECT_FALSE(empty.IsValid());
    Complex v[2] = {{1, 0}, {2, 0}};
    empty.Transform(v);
    EXPECT_EQ(v[0], Complex(1, 0));
}
