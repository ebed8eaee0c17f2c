// Box and ellipse area sampling against a numpy re-computation on random images: the grid from
// the smallest corner offsets, the inside rule by polar angle for ellipses, the turn into the
// image, bilinear reads that give 0 outside the image, the count of samples outside, and the
// 3 x 3 kernel.

#include "FigureTestHelpers.h"
#include "figure/Box.h"
#include "figure/Ellipse.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace figuretest;

namespace {

// numpy reference for each figure record (centre, extent, cos, sin, ellipse flag, kernel flag).
// Columns are round(|2ey|) + 1 and rows are round(|2ex|) + 1, starting at the smaller corner
// offset one pixel apart. For example, ex = 2.3 gives 6 rows at u = -2.3 .. 2.7. Ellipses keep
// only points nearer than the ellipse radius at their polar angle. Points are turned by (cos, sin)
// around the centre and read bilinearly, with 0 outside. The outside count comes from the centre
// read alone, even with the kernel's nine reads averaged.
constexpr const char* kScript = R"(
import sys
import numpy as np
folder, height, width = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
image = np.fromfile(folder + '/image.raw', dtype=np.uint8).reshape(height, width).astype(float)
figures = np.fromfile(folder + '/figures.raw', dtype=np.float64).reshape(-1, 8)

def pixels(r, c):
    inside = (r >= 0) & (r < height) & (c >= 0) & (c < width)
    values = np.zeros(r.shape)
    values[inside] = image[r[inside], c[inside]]
    return values, ~inside

def bilinear(x, y):
    r0, c0 = np.floor(x).astype(int), np.floor(y).astype(int)
    fx, fy = x - r0, y - c0
    p00, o00 = pixels(r0, c0)
    p10, o10 = pixels(r0 + 1, c0)
    p01, o01 = pixels(r0, c0 + 1)
    p11, o11 = pixels(r0 + 1, c0 + 1)
    value = (1 - fx) * (1 - fy) * p00 + fx * (1 - fy) * p10 + (1 - fx) * fy * p01 + fx * fy * p11
    whole = (fx == 0) & (fy == 0)
    value[whole] = p00[whole]
    outside = np.where(whole, o00, o00 | o10 | o01 | o11)
    return value, outside

results = []
for cx, cy, ex, ey, cos, sin, ellipse, kernel in figures:
    columns = int(np.floor(abs(2 * ey) + 0.5)) + 1
    rows = int(np.floor(abs(2 * ex) + 0.5)) + 1
    i, j = np.meshgrid(np.arange(rows), np.arange(columns), indexing='ij')
    u = (min(-ex, ex) + i).ravel()
    v = (min(-ey, ey) + j).ravel()
    if ellipse:
        t = np.arctan2(v, u)
        keep = np.hypot(u, v) < np.hypot(abs(ex) * np.cos(t), abs(ey) * np.sin(t))
        u, v = u[keep], v[keep]
    x = cx + u * cos - v * sin
    y = cy + u * sin + v * cos
    value, outside = bilinear(x, y)
    if kernel:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                if dx or dy:
                    value = value + bilinear(x + dx, y + dy)[0]
        value = value / 9.0
    n = len(value)
    results.append([n, value.sum() / n if n else 0.0, outside.sum()])
np.array(results, dtype=np.float64).tofile(folder + '/results.raw')
)";

// record holds the eight values in the script's column order; the other fields keep the C++
// results to compare.
struct Figure {
    double record[8];
    int count;
    double mean;
    int outside;
};

}  // namespace

TEST(AreaSamplingCheck, BoxesAndEllipsesAgreeWithNumpy)
{
    REQUIRE_PYTHON_MODULE("numpy");
    const int width = 83, height = 67;
    // A fixed seed gives the same image and figures on every run.
    std::mt19937 random(11);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (auto& p : pixels)
        p = static_cast<std::uint8_t>(random() % 256);
    auto image = GreyImage(width, height, [&](int r, int c) {
        return pixels[static_cast<std::size_t>(r) * width + c];
    });

    // Centres anywhere, some near or past the edges; fractional extents of both signs.
    std::uniform_real_distribution<double> row(-5.0, height + 5.0), column(-5.0, width + 5.0);
    // Extents up to 9.7 give grids of up to round(19.4) + 1 = 20 samples a side.
    std::uniform_real_distribution<double> extent(-9.7, 9.7), angle(-3.2, 3.2);
    std::vector<Figure> figures;
    for (int i = 0; i < 160; ++i) {
        // Odd figures are ellipses and every fifth uses the kernel, so figure 0 is an unturned box
        // with a rounded centre and the kernel on.
        const bool ellipse = i % 2 == 1, kernel = i % 5 == 0;
        const Vec2 centre(row(random), column(random)), e(extent(random), extent(random));
        std::unique_ptr<CBox> f;
        if (ellipse)
            f = std::make_unique<CEllipse>(centre.real(), centre.imag(), centre.real() + e.real(),
                                           centre.imag() + e.imag(), 0, 1);
        else
            f = std::make_unique<CBox>(centre.real(), centre.imag(), centre.real() + e.real(),
                                       centre.imag() + e.imag(), 0, 1);
        // Every third figure keeps angle 0, whose samples fall on whole pixels when the centre
        // and extent do.
        if (i % 3 != 0)
            f->SetAngle(angle(random));
        else if (i % 6 == 0)
            f->SetPosition(std::round(centre.real()), std::round(centre.imag()));
        // The kernel is switched on both on the figure and in the global filter, and the global is
        // cleared again once the figure is sampled.
        f->SetUseFilter(kernel ? 1 : 0);
        theFilter.m_enabled = kernel ? 1 : 0;
        double sum = 0;
        // The recording UI captures beeps: exactly one is expected when any sample falls outside,
        // otherwise none.
        platform::ScopedRecordingUi ui;
        Figure s{};
        s.mean = f->MeanBrightness(image.get(), sum);
        s.count = f->GetSampleCount();
        s.outside = f->GetOutsideCount();
        theFilter.m_enabled = 0;
        // The record is read back from the figure rather than the random inputs, so the script
        // uses exactly the stored centre, extent and direction.
        const Vec2 p = f->GetPosition(), x = f->GetExtent(), d = f->GetDirection();
        const double record[8] = {p.real(),
                                  p.imag(),
                                  x.real(),
                                  x.imag(),
                                  d.real(),
                                  d.imag(),
                                  ellipse ? 1.0 : 0.0,
                                  kernel ? 1.0 : 0.0};
        std::memcpy(s.record, record, sizeof record);
        EXPECT_EQ(ui.beeps.size(), s.outside > 0 ? 1u : 0u);
        figures.push_back(s);
    }

    testsupport::TempDir dir;
    testsupport::WriteFile(
        dir / "image.raw",
        std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
    // Eight native doubles per figure, matching the script's reshape to eight columns.
    std::vector<double> records;
    for (const Figure& f : figures)
        records.insert(records.end(), f.record, f.record + 8);
    testsupport::WriteFile(dir / "figures.raw",
                           std::string_view(reinterpret_cast<const char*>(records.data()),
                                            records.size() * sizeof(double)));
    // Height goes before width, matching the script's reshape of the row-major pixels.
    auto result = testsupport::RunPython(
        kScript, {dir.Path().string(), std::to_string(height), std::to_string(width)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string bytes = testsupport::ReadFile(dir / "results.raw");
    // Exactly three doubles per figure: count, mean and outside count.
    ASSERT_EQ(bytes.size(), 3 * figures.size() * sizeof(double));
    std::vector<double> expected(3 * figures.size());
    std::memcpy(expected.data(), bytes.data(), bytes.size());

    int withOutside = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figure& f = figures[i];
        ASSERT_EQ(f.count, static_cast<int>(expected[3 * i])) << i;
        // Counts must match exactly; the mean may differ within 1e-9, since the two sides sum in
        // different orders.
        ASSERT_NEAR(f.mean, expected[3 * i + 1], 1e-9) << i;
        ASSERT_EQ(f.outside, static_cast<int>(expected[3 * i + 2])) << i;
        withOutside += f.outside > 0;
    }
    // Some figures reach past the image, most do not.
    EXPECT_GT(withOutside, 10);
    EXPECT_LT(withOutside, 150);
}
