/*
 * Checks the Savitzky-Golay quadratic smoothing functions against scipy's savgol_coeffs and
 * against a numpy version of the same end handling, then checks exactness on constant and cubic
 * data, the width and text tables, and the course-record wrapper. Smoothing index k selects the
 * odd width 2k+3 (index 1 gives 5, index 11 gives 25), and SGSmooth copies the two outer samples
 * at each end while narrowing windows near the ends so that they fit the series. The Python-based
 * tests are skipped when scipy is missing.
 */
#include "calc/Smoothing.h"
#include "CalcTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

using calctest::ParseValues;

TEST(Smoothing, WeightsEqualScipySavgolCoefficients)
{
    REQUIRE_PYTHON_MODULE("scipy");
    // Prints one line of coefficients per odd width from 5 to 25, with polynomial order 2.
    auto r = testsupport::RunPython(R"(
from scipy.signal import savgol_coeffs
for n in range(5, 26, 2):
    print(' '.join(repr(c) for c in savgol_coeffs(n, 2)))
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<double> all = ParseValues(r.out);
    std::size_t at = 0;
    // Half-width h from 2 to 12 matches the widths 5 to 25 in the same order. With 2h+1 weights
    // each, 165 values are read from the flat list.
    for (int h = 2; h <= 12; ++h) {
        for (int i = -h; i <= h; ++i, ++at) {
            ASSERT_LT(at, all.size());
            EXPECT_NEAR(SGWeight(h, i), all[at], 1e-14) << "width " << 2 * h + 1 << " offset " << i;
        }
    }
    // Every printed coefficient was used, so the counts agree on both sides.
    EXPECT_EQ(at, all.size());
}

TEST(Smoothing, SeriesEqualANumpyReimplementationOfTheNarrowedEnds)
{
    REQUIRE_PYTHON_MODULE("scipy");
    // A fixed seed keeps the noisy sine series the same on every run.
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> x(61);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin(0.2 * static_cast<double>(i)) + 0.3 * noise(gen);
    testsupport::TempDir dir;
    calctest::WriteValues(dir / "x.txt", x);
    // For each width the reference copies samples 0, 1, n-2 and n-1, and at each other k uses the
    // half-width min(m, k, n-1-k). For width 9 (m = 4), k = 2 uses 5 points and k = 3 uses 7.
    auto r = testsupport::RunPython(R"(
import sys, numpy as np
from scipy.signal import savgol_coeffs
x = np.loadtxt(sys.argv[1])
n = len(x)
for width in range(5, 26, 2):
    m = width // 2
    y = x.copy()
    for k in range(2, n - 2):
        h = min(m, k, n - 1 - k)
        y[k] = np.dot(savgol_coeffs(2 * h + 1, 2), x[k - h:k + h + 1])
    print(' '.join(repr(v) for v in y))
)",
                                    {(dir / "x.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<double> expected = ParseValues(r.out);
    ASSERT_EQ(expected.size(), 11 * x.size());
    std::vector<double> y(x.size());
    for (int index = 1; index <= 11; ++index) {
        SGSmooth(SmoothingWidth(index), x.data(), y.data(), static_cast<int>(x.size()));
        for (std::size_t k = 0; k < x.size(); ++k)
            EXPECT_NEAR(y[k], expected[(index - 1) * x.size() + k], 1e-12)
                << "width " << SmoothingWidth(index) << " at " << k;
    }
}

TEST(Smoothing, ConstantsAndCubicsPassUnchanged)
{
    for (int index = 1; index <= 11; ++index) {
        const int width = SmoothingWidth(index);
        // With n = width + 1 there are exactly two full-width centres, and every other window is
        // narrowed.
        const int n = width + 1;  // two full-width positions
        // A quadratic Savitzky-Golay window reproduces any polynomial up to degree 2 exactly, and
        // a symmetric window also reproduces the cubic term, so both series must come out
        // unchanged.
        std::vector<double> c(n, 3.25), cubic(n), y(n);
        for (int i = 0; i < n; ++i)
            cubic[i] = 0.5 * i * i * i - 2.0 * i * i + i - 7.0;
        SGSmooth(width, c.data(), y.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(y[i], 3.25, 1e-12);
        SGSmooth(width, cubic.data(), y.data(), n);
        // every window fits a cubic exactly, narrowed or not
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(y[i], cubic[i], 1e-9 * std::fabs(cubic[i]) + 1e-9) << width << " " << i;
    }
}

TEST(Smoothing, TableEndsAndShortSeries)
{
    EXPECT_EQ(SmoothingWidth(0), 0);
    EXPECT_EQ(SmoothingWidth(1), 5);
    EXPECT_EQ(SmoothingWidth(11), 25);
    EXPECT_EQ(SmoothingWidth(12), 0);
    EXPECT_STREQ(SmoothingText(0), "しない");
    EXPECT_STREQ(SmoothingText(11), "25 点");

    // the outer two samples at each end are copied; with n = N + 1 the narrowed windows
    // widen by two points per step towards the middle
    std::vector<double> x = {0, 10, 0, 10, 0, 10, 0, 10, 0, 10};  // n = 10 > 9
    std::vector<double> y(x.size());
    SGSmooth(9, x.data(), y.data(), 10);
    EXPECT_EQ(y[0], 0);
    EXPECT_EQ(y[1], 10);
    EXPECT_EQ(y[8], 0);
    EXPECT_EQ(y[9], 10);
    // SGPointValue takes a half-width and a pointer to the start of its window. For n = 10 and
    // width 9: y[2] uses h = 2 from x[0], y[4] uses h = 4 from x[0], y[5] uses min(4, 5, 4) = 4
    // from x[1], and y[7] uses h = 2 from x[5].
    EXPECT_DOUBLE_EQ(y[2], SGPointValue(2, &x[0]));
    EXPECT_DOUBLE_EQ(y[3], SGPointValue(3, &x[0]));
    EXPECT_DOUBLE_EQ(y[4], SGPointValue(4, &x[0]));
    EXPECT_DOUBLE_EQ(y[5], SGPointValue(4, &x[1]));
    EXPECT_DOUBLE_EQ(y[6], SGPointValue(3, &x[3]));
    EXPECT_DOUBLE_EQ(y[7], SGPointValue(2, &x[5]));

    // courses not longer than the width, and index 0, stay as they are
    CCourseRecord course({{0, 1}, {1, 5}, {2, 1}, {3, 5}, {4, 1}}, 1);
    EXPECT_FALSE(SmoothCourseValues(1, course));
    EXPECT_FALSE(SmoothCourseValues(0, course));
    course.m_points.push_back({5, 5});
    // A sixth point makes the course longer than the width, so it is smoothed and true is
    // returned.
    EXPECT_TRUE(SmoothCourseValues(1, course));
    EXPECT_EQ(course.m_points[3].real(), 3.0);  // abscissas kept
    // The value at point 2 changes, while its abscissa was checked above to stay the same.
    EXPECT_NE(course.m_points[2].imag(), 1.0);
}
