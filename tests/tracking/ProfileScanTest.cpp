// Profile scans: samples inside and outside the image and the limit of three quarters outside,
// the four routines on uniform and ramp images, the kernel and shading switches, the band
// value, and points or counts that must not break a scan.

#include "TrackingTestSupport.h"

#include "tracking/ProfileScan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using trackingtest::MakeGrey;

namespace {

const Vec2 kDown(1, 0), kRight(0, 1);

}  // namespace

TEST(ProfileScan, SamplesInsideAndOutside)
{
    auto image = MakeGrey(10, 8, [](int r, int c) { return 10 * r + c; });
    const TracerSettings settings;
    CProfileScanner scanner(settings, image.get());
    EXPECT_EQ(scanner.RowLimit(), 7);
    EXPECT_EQ(scanner.ColumnLimit(), 9);
    scanner.fillValue = -7;
    struct Case {
        double r, c;
        double value;
        bool outside;
    };
    const Case cases[] = {
        {0, 0, 0, false},      {7, 9, 79, false},  // the last row and column are inside
        {7, 8.5, 78.5, false}, {6.5, 9, 74, false},         {2.25, 3.5, 26, false},
        {7.001, 9, -7, true},  {7, 9.001, -7, true},        {-0.001, 0, -7, true},
        {0, -1e-9, -7, true},  {std::nan(""), 1, -7, true}, {1, std::nan(""), -7, true},
        {1e300, 1, -7, true},
    };
    for (const Case& c : cases) {
        scanner.insideCount = scanner.outsideCount = 0;
        EXPECT_NEAR(scanner.SampleTrackImage(c.r, c.c), c.value, 1e-12) << c.r << "," << c.c;
        EXPECT_EQ(scanner.outsideCount, c.outside ? 1 : 0) << c.r << "," << c.c;
        EXPECT_EQ(scanner.IsOutsideTrackImage(c.r, c.c), c.outside ? 1 : 0) << c.r << "," << c.c;
    }
}

TEST(ProfileScan, ThreeQuartersOutsideIsTheLimit)
{
    auto image = MakeGrey(10, 10, [](int, int) { return 100.0; });
    const TracerSettings settings;
    CProfileScanner scanner(settings, image.get());
    double buffer[16];
    // Along a row to the right from column 8: 2 inside, 6 outside.
    EXPECT_EQ(scanner.ScanProfile(Vec2(4, 8), kRight, kDown, buffer, 0, 8, 0, 0, 1), 0);
    EXPECT_EQ(scanner.insideCount, 2);
    EXPECT_EQ(scanner.outsideCount, 6);
    EXPECT_EQ(scanner.TakeNotice(), TrackingNotice::None);
    // One more sample outside.
    EXPECT_EQ(scanner.ScanProfile(Vec2(4, 8), kRight, kDown, buffer, 0, 9, 0, 0, 1), 1);
    EXPECT_EQ(scanner.TakeNotice(), TrackingNotice::ScanOutOfArea);
    EXPECT_EQ(scanner.TakeNotice(), TrackingNotice::None);
    EXPECT_EQ(buffer[0], 100.0);  // filled all the same
    EXPECT_EQ(buffer[8], 0.0);    // the fill value
    EXPECT_EQ(TrackingNoticeText(TrackingNotice::ScanOutOfArea),
              "Scanning out of area!\n\nAdjust the size of tracking box.\n");
}

TEST(ProfileScan, CentredScanCountsEverySample)
{
    auto image = MakeGrey(64, 64, [](int r, int c) { return 2 * r + 3 * c; });
    const TracerSettings settings;
    CProfileScanner scanner(settings, image.get());
    const Vec2 direction = std::polar(1.0, 0.4), normal(direction.imag(), -direction.real());
    double buffer[21];
    EXPECT_EQ(scanner.Scan(Vec2(32, 32), normal, direction, buffer, 10, 21, 2, 3, 6), 0);
    EXPECT_EQ(scanner.insideCount, 21 * 6);
    EXPECT_EQ(scanner.outsideCount, 0);
    // On a plane the band mean is the plane at the band's middle (-3 .. 2, so -0.5 along).
    for (int k = 0; k < 21; ++k) {
        const Vec2 q = Vec2(32, 32) + double(k - 10) * normal - 0.5 * direction;
        EXPECT_NEAR(buffer[k], 2 * q.real() + 3 * q.imag(), 1e-9) << k;
    }
}

TEST(ProfileScan, KernelAndShadingSwitches)
{
    auto uniform = MakeGrey(50, 50, [](int, int) { return 77.0; });
    auto ramp = MakeGrey(50, 50, [](int r, int c) { return (r * 7 + c * 13) % 50; });
    const Vec2 direction = std::polar(1.0, 1.1), normal(direction.imag(), -direction.real());
    double a[15], b[15];

    // Shading removal on a uniform image: every profile sample is 0; the band value follows
    // its recurrence over the raw centre samples.
    TracerSettings shaded;
    shaded.scanRoutine = 2;
    shaded.shadingOffset = 3.0;
    CProfileScanner s1(shaded, uniform.get());
    EXPECT_EQ(s1.Scan(Vec2(25, 25), normal, direction, a, 7, 15, 1, 1, 3), 0);
    double band = 0;
    for (int k = 0; k < 15; ++k) {
        EXPECT_NEAR(a[k], 0.0, 1e-12);
        band = (band + 3 * 77.0) / 3;
    }
    EXPECT_NEAR(s1.bandValue, band, 1e-9);
    EXPECT_EQ(s1.insideCount, 15 * 3 * 3);

    // The kernel with all tap weights 0: the normaliser is 1 and the profile that of the
    // plain scan, but every tap is counted.
    TracerSettings plain;
    TracerSettings kernel;
    kernel.scanRoutine = 1;
    kernel.kernelWeights.fill(0.0);
    kernel.kernelNormaliser = 1.0;
    CProfileScanner s2(plain, ramp.get()), s3(kernel, ramp.get());
    s2.Scan(Vec2(20.3, 24.8), normal, direction, a, 7, 15, 2, 2, 5);
    s3.Scan(Vec2(20.3, 24.8), normal, direction, b, 7, 15, 2, 2, 5);
    for (int k = 0; k < 15; ++k)
        EXPECT_NEAR(a[k], b[k], 1e-12) << k;
    EXPECT_EQ(s3.insideCount, 9 * s2.insideCount);

    // The kernel with weight 1 is the 3 x 3 mean; kernel and shading together take 27 each.
    kernel.kernelWeights.fill(1.0);
    kernel.kernelNormaliser = 9.0;
    CProfileScanner s4(kernel, uniform.get());
    s4.Scan(Vec2(25, 25), normal, direction, a, 7, 15, 0, 0, 1);
    EXPECT_NEAR(a[3], 77.0, 1e-12);
    kernel.scanRoutine = 3;
    kernel.shadingOffset = 2.0;
    s4.Scan(Vec2(25, 25), normal, direction, a, 7, 15, 0, 0, 1);
    EXPECT_NEAR(a[3], 0.0, 1e-12);
    EXPECT_EQ(s4.insideCount, 15 * 27);
}

TEST(ProfileScan, BrokenPointsCountsAndImages)
{
    auto image = MakeGrey(20, 20, [](int, int) { return 50.0; });
    const TracerSettings settings;
    CProfileScanner scanner(settings, image.get());
    // A point that is not a number lies outside, every sample the fill value.
    std::vector<double> buffer(kProfileSamples + 8, -1.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(scanner.Scan(Vec2(nan, 3), kRight, kDown, buffer.data(), 2, 5, 0, 0, 1), 1);
    EXPECT_EQ(buffer[2], 0.0);
    // A count beyond the arrays is cut to them; a band below 1 counts as 1.
    scanner.Scan(Vec2(10, 10), Vec2(0, 0.001), kDown, buffer.data(), 2, 100000, 0, 0, 0);
    EXPECT_EQ(buffer[kProfileSamples - 1], 50.0);
    EXPECT_EQ(buffer[kProfileSamples], -1.0);

    // A 1 x 1 image: its one pixel is inside, anything off it outside.
    auto dot = MakeGrey(1, 1, [](int, int) { return 200.0; });
    CProfileScanner one(settings, dot.get());
    EXPECT_EQ(one.SampleTrackImage(0, 0), 200.0);
    EXPECT_EQ(one.IsOutsideTrackImage(0, 0.5), 1);
    double p[3];
    EXPECT_EQ(one.Scan(Vec2(0, 0), kRight, kDown, p, 1, 3, 0, 0, 1), 0);  // 1 in, 2 out
    EXPECT_EQ(p[1], 200.0);

    // An image without pixels, or none: every sample outside.
    CDib empty;
    CProfileScanner none(settings, &empty), null(settings, nullptr);
    EXPECT_EQ(none.Scan(Vec2(0, 0), kRight, kDown, p, 1, 3, 0, 0, 1), 1);
    EXPECT_EQ(null.SampleTrackImage(0, 0), 0.0);
    EXPECT_EQ(null.outsideCount, 1);
}
