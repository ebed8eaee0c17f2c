/*
 * Tests the 2D FFT pipeline: LoadRegion copies a square image region into a CFFT2d and
 * ComputeSpectrum fills the amplitude and display buffers. RenderSpectrum turns the display values
 * into an 8-bit image at a chosen range, and InverseTransform rebuilds the region. The spectrum is
 * checked against numpy for each of the four windows, and the tests also cover region placement at
 * the image edges, the spectrum graph, the band marks and the generated test patterns.
 */
#include "graph/FftSpectrum.h"
#include "image/Dib.h"
#include "imageview/ImageViewTestSupport.h"
#include "platform/Numbers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

namespace {

using testsupport::RunPython;
using testsupport::TempDir;

// Builds an n × n grey image whose pixel at (row, column) is `value` narrowed to a byte.
std::unique_ptr<CDib> ImageFrom(int n, const std::function<int(int, int)>& value)
{
    auto image = GreyImage(n, n, 0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            image->RowPtr(r)[c] = static_cast<std::uint8_t>(value(r, c));
    return image;
}

// The region origin must be set before LoadRegion, which reads pixels from there, and the spectrum
// can only be computed once the region is loaded.
std::unique_ptr<CFFT2d> Transform(const CDib& image, int log2, int window, int top = 0,
                                  int left = 0)
{
    auto fft = CFFT2d::Create(log2, window);
    fft->m_regionTop = top;
    fft->m_regionLeft = left;
    LoadRegion(*fft, image);
    ComputeSpectrum(*fft);
    return fft;
}

// numpy's amplitudes |fftshift(fft2(region x window))| / N, with scipy's periodic windows.
std::vector<double> NumpyAmplitudes(const CDib& image, int n, int window)
{
    TempDir dir;
    std::string bytes;
    for (int r = 0; r < n; ++r)
        bytes.append(reinterpret_cast<const char*>(image.RowPtr(r)), static_cast<std::size_t>(n));
    testsupport::WriteFile(dir / "region.raw", bytes);
    const char* script = R"(
import sys, numpy as np
from scipy.signal import get_window
n = int(sys.argv[2]); kind = int(sys.argv[3])
a = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(n, n).astype(float)
w = {0: np.ones(n), 1: get_window('hann', n, fftbins=True),
     2: 0.5 - 0.46 * np.cos(2 * np.pi * np.arange(n) / n),
     3: get_window('blackman', n, fftbins=True)}[kind]
amp = np.abs(np.fft.fftshift(np.fft.fft2(a * np.outer(w, w)))) / n
sys.stdout.write(' '.join(repr(float(v)) for v in amp.ravel()))
)";
    auto result = RunPython(
        script, {(dir / "region.raw").string(), std::to_string(n), std::to_string(window)});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<double> values;
    std::istringstream in(result.out);
    for (std::string token; in >> token;)
        values.push_back(*platform::ParseDouble(token));
    return values;
}

TEST(FftSpectrum, AmplitudesAgreeWithNumpy)
{
    REQUIRE_PYTHON_MODULE("scipy");
    const int n = 32;
    std::mt19937 random(7);
    // Three images: a constant, a sine grating with 4 periods across the columns, and seeded
    // noise.
    const std::vector<std::pair<const char*, std::unique_ptr<CDib>>> images = [&] {
        std::vector<std::pair<const char*, std::unique_ptr<CDib>>> v;
        v.emplace_back("uniform", ImageFrom(n, [](int, int) { return 90; }));
        v.emplace_back("grating", ImageFrom(n, [n](int, int c) {
                           return static_cast<int>(127.5 + 100 * std::sin(2 * M_PI * 4 * c / n));
                       }));
        v.emplace_back("random", ImageFrom(n, [&](int, int) { return int(random() % 256); }));
        return v;
    }();
    for (const auto& [name, image] : images) {
        for (int window : {0, 1, 2, 3}) {
            auto fft = Transform(*image, 5, window);
            const std::vector<double> expected = NumpyAmplitudes(*image, n, window);
            ASSERT_EQ(expected.size(), std::size_t(n * n)) << name;
            double top = 0;
            for (double v : expected)
                top = std::max(top, v);
            // The tolerance is 1e-9 of the largest expected amplitude, so it scales with each
            // image's spectrum.
            for (int i = 0; i < n * n; ++i)
                ASSERT_NEAR(fft->m_amplitude[i], expected[i], 1e-9 * top)
                    << name << " window " << window << " at " << i;
            // The largest amplitude maps to 2^18 - 1.
            EXPECT_NEAR(*std::max_element(fft->m_display.get(), fft->m_display.get() + n * n),
                        kSpectrumFullScale, 1e-6);
        }
    }
}

TEST(FftSpectrum, UniformImageHasOnlyTheCentreAtEveryRange)
{
    // A constant image has energy only at the zero frequency, which sits at (32, 32) of the 64 ×
    // 64 shifted spectrum. That pixel must read 255 and every other pixel 0, at each display range
    // 0 .. 5.
    auto image = GreyImage(64, 64, 200);
    auto fft = Transform(*image, 6, 0);
    for (int k = 0; k <= 5; ++k) {
        auto shown = RenderSpectrum(*fft, k);
        ASSERT_TRUE(shown);
        for (int r = 0; r < 64; ++r)
            for (int c = 0; c < 64; ++c)
                ASSERT_EQ(shown->RowPtr(r)[c], (r == 32 && c == 32) ? 255 : 0) << r << "," << c;
    }
}

TEST(FftSpectrum, DisplayRanges)
{
    auto image = GreyImage(32, 32, 1);
    auto fft = Transform(*image, 5, 0);
    const struct {
        double p;
        int k;
        int shown;
    } cases[] = {{8191, 5, 255}, {4096, 5, 128}, {300, 0, 255}, {255, 0, 255}, {100, 1, 50}};
    for (const auto& c : cases) {
        fft->m_display[0] = c.p;
        EXPECT_EQ(RenderSpectrum(*fft, c.k)->RowPtr(0)[0], c.shown) << c.p << " k " << c.k;
    }
}

TEST(FftSpectrum, InverseGivesTheRegionBack)
{
    std::mt19937 random(3);
    auto image = ImageFrom(32, [&](int, int) { return int(random() % 256); });
    auto fft = Transform(*image, 5, 0);
    // Forward then inverse transform of seeded noise must give each pixel back exactly or one
    // below.
    auto back = InverseTransform(*fft);
    ASSERT_TRUE(back);
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            // |f| / N^2 is the sample up to rounding; its integer part may fall one below.
            const int got = back->RowPtr(r)[c], want = image->RowPtr(r)[c];
            ASSERT_TRUE(got == want || got == want - 1) << r << "," << c;
        }
    // Values above 255 (16-bit sources) are shown as white, not wrapped.
    for (int i = 0; i < 32 * 32; ++i)
        fft->m_gridT[i] *= 4.0;
    back = InverseTransform(*fft);
    int white = 0;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            white += image->RowPtr(r)[c] >= 64 ? (back->RowPtr(r)[c] == 255) : 1;
    EXPECT_EQ(white, 32 * 32);
}

TEST(FftSpectrum, RegionPaddingAndEdges)
{
    // Each pixel holds 1 + its row, so a grid value identifies which image row was loaded.
    auto image = GreyImage(40, 40, 0);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c)
            image->RowPtr(r)[c] = static_cast<std::uint8_t>(1 + r);
    auto fft = CFFT2d::Create(5, 0);
    // The region starts 10 rows above the image and at column 20, so its right 12 columns lie past
    // the image's 40.
    fft->m_regionTop = -10;
    fft->m_regionLeft = 20;
    LoadRegion(*fft, *image);
    // The stored top is clamped to 0, yet the grid keeps its placement: grid rows 0 .. 9 stay 0
    // and image row 0 lands at grid row 10.
    EXPECT_EQ(fft->m_regionTop, 0);
    auto value = [&](int r, int c) {
        // stored transposed, times (-1)^(r+c)
        return fft->m_grid[c * 32 + r].real() * (((r + c) & 1) ? -1 : 1);
    };
    EXPECT_EQ(value(9, 0), 0.0);
    EXPECT_EQ(value(10, 0), 1.0);  // image row 0
    // Grid row 31 holds image row 21 (value 22), and grid column 19 is image column 39, the last
    // one; grid column 20 would be column 40, outside the image.
    EXPECT_EQ(value(31, 19), 22.0);
    EXPECT_EQ(value(31, 20), 0.0);  // past the right edge
    // A 1 x 1 image and a size larger than the image give zeros, never NaN.
    auto tiny = GreyImage(1, 1, 9);
    // A 64 × 64 transform with window 1 over a 1 × 1 image is mostly padding.
    auto big = CFFT2d::Create(6, 1);
    LoadRegion(*big, *tiny);
    ComputeSpectrum(*big);
    for (int i = 0; i < 64 * 64; ++i)
        ASSERT_TRUE(std::isfinite(big->m_display[i]));
    const SpectrumGraph graph = BuildSpectrumGraph(*big, 1);
    for (double y : graph.y)
        ASSERT_TRUE(std::isfinite(y));
}

TEST(FftSpectrum, GraphAndBandMarks)
{
    auto image = GreyImage(64, 64);
    auto fft = Transform(*image, 6, 0);
    const SpectrumGraph g = BuildSpectrumGraph(*fft, 1);
    // 64 points with x from -32 to 31, symmetric about the centre, so offsets of ±5 carry equal
    // values on a constant image.
    ASSERT_EQ(g.x.size(), 64u);
    EXPECT_EQ(g.x.front(), -32);
    EXPECT_EQ(g.x.back(), 31);
    EXPECT_EQ(g.y[0], g.y[1]);  // both leftmost points carry p[h - 1]
    EXPECT_EQ(g.y[32 - 5], g.y[32 + 5]);
    int first = 0;
    fft->m_bandFrom = 2;
    // A band starting at 2 gives 7 marks beginning at index 29; band starts of 31 and -1 give no
    // marks.
    EXPECT_EQ(GetLowBandMarks(*fft, first), 7);
    EXPECT_EQ(first, 29);
    fft->m_bandFrom = 31;
    EXPECT_EQ(GetLowBandMarks(*fft, first), 0);
    fft->m_bandFrom = -1;
    EXPECT_EQ(GetLowBandMarks(*fft, first), 0);
}

TEST(FftSpectrum, TestPatterns)
{
    TestPatternSettings s;
    // These settings yield the 32 × 32 pattern read below, which must span the full 0 .. 255
    // range.
    s.sizeIndex = 6;
    s.waveNumber = 4;
    auto single = MakeTestPattern(s);
    ASSERT_TRUE(single);
    int lo = 255, hi = 0;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            lo = std::min<int>(lo, single->RowPtr(r)[c]);
            hi = std::max<int>(hi, single->RowPtr(r)[c]);
        }
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 255);
    // Direction 0: Im(z) is the row counted from the bottom, so each row is uniform.
    EXPECT_EQ(single->RowPtr(3)[0], single->RowPtr(3)[31]);
    EXPECT_NE(single->RowPtr(3)[0], single->RowPtr(5)[0]);
    // With a step of 180 the superposition is one grating.
    s.superpose = 1;
    s.step = 180;
    auto one = MakeTestPattern(s);
    EXPECT_EQ(std::memcmp(one->RowPtr(0), single->RowPtr(0), 32), 0);
    // A step of 0 would ask for endless gratings.
    s.step = 0;
    // A step of 0 must still return an image rather than failing.
    EXPECT_TRUE(MakeTestPattern(s));
}

}  // namespace
