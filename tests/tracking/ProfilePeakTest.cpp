// Peak statistics of one profile: the result codes at the limits, the second pass, what each
// measurement leaves in the caller's profile, and profiles the arrays cannot hold.

#include "tracking/ProfilePeak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// L = 5 (11 samples), drift limit D = 2, sigma limit S = 1.
TracerSettings SmallSettings(int half = 5, double drift = 2.0, double sigma = 1.0)
{
    TracerSettings s;
    s.halfLength = half;
    s.firstIndex = -half;
    s.profileCount = 2 * half + 1;
    s.driftLimit = drift;
    s.sigmaLimit = sigma;
    s.varianceLimit = sigma * sigma;
    s.windowA.fill(1.0);
    s.windowC.fill(1.0);
    return s;
}

// A dark profile of `count` samples with the given samples set (index = lateral offset).
std::vector<double> Profile(int half, std::initializer_list<std::pair<int, double>> set,
                            double base = 0.0)
{
    std::vector<double> p(static_cast<std::size_t>(2 * half + 1), base);
    for (auto [i, v] : set)
        p[static_cast<std::size_t>(i + half)] = v;
    return p;
}

}  // namespace

TEST(ProfilePeak, ResultCodesAtTheLimits)
{
    struct Case {
        const char* name;
        double drift;
        double sigma;
        std::vector<double> profile;
        int result;
        double centroid;
        double variance;
    };
    const Case cases[] = {
        {"constant", 2, 1, Profile(5, {}, 7.0), PEAK_NONE, -1, -1},
        {"one bright sample in the middle", 2, 1, Profile(5, {{0, 100}}), PEAK_ACCEPTED, 0, 0},
        {"centroid exactly at D", 2, 1, Profile(5, {{2, 100}}), PEAK_ACCEPTED, 2, 0},
        {"centroid exactly at -D", 2, 1, Profile(5, {{-2, 100}}), PEAK_ACCEPTED, -2, 0},
        {"beyond D by a thousandth", 1.999, 1, Profile(5, {{2, 100}}), PEAK_NONE, 2, 0},
        {"variance exactly S^2", 2, 1, Profile(5, {{-1, 50}, {1, 50}}), PEAK_ACCEPTED, 0, 1},
        {"too wide, no core", 2, 0.5, Profile(5, {{-1, 50}, {1, 50}}), PEAK_TOO_WIDE, 0, 1},
    };
    for (const Case& c : cases) {
        const TracerSettings settings = SmallSettings(5, c.drift, c.sigma);
        CProfilePeaks peaks(settings);
        peaks.stats.refinedMean = 12345;  // shows whether the second pass ran
        std::vector<double> p = c.profile;
        EXPECT_EQ(peaks.MeasureProfilePeak(p.data()), c.result) << c.name;
        EXPECT_DOUBLE_EQ(peaks.stats.centroid, c.centroid) << c.name;
        EXPECT_NEAR(peaks.stats.variance, c.variance, 1e-12) << c.name;
        EXPECT_FALSE(std::isnan(peaks.stats.sigma)) << c.name;
        if (c.result == PEAK_ACCEPTED || c.result == PEAK_NONE) {
            EXPECT_EQ(peaks.stats.refinedMean, 12345) << c.name << ": no second pass";
        }
    }
}

TEST(ProfilePeak, PlateauWithACoreIsTakenByTheSecondPass)
{
    // A broad plateau (one side longer) with a narrow bright core at 0.
    const int half = 20;
    std::vector<double> p(41, 0.0);
    for (int i = -8; i <= 10; ++i)
        p[static_cast<std::size_t>(i + half)] = 10;
    for (int i = -1; i <= 1; ++i)
        p[static_cast<std::size_t>(i + half)] = 30;
    const TracerSettings settings = SmallSettings(half, 2.0, 3.0);
    // The first-pass centroid, computed here.
    double mean = 0;
    for (double v : p)
        mean += v / 41;
    double w = 0, cw = 0;
    for (int k = 0; k < 41; ++k) {
        const double d = std::max(p[static_cast<std::size_t>(k)] - mean, 0.0);
        w += d;
        cw += (k - half) * d;
    }
    CProfilePeaks peaks(settings);
    std::vector<double> copy = p;
    EXPECT_EQ(peaks.MeasureProfilePeak(copy.data()), PEAK_CORE_ACCEPTED);
    EXPECT_GT(peaks.stats.variance, 9.0);
    EXPECT_NEAR(peaks.stats.centroid, cw / w, 1e-12);  // kept
    EXPECT_LT(std::fabs(peaks.stats.refinedCentroid), std::fabs(cw / w));
    EXPECT_LE(peaks.stats.refinedVariance, 9.0);
    EXPECT_NEAR(peaks.stats.refinedSigma, std::sqrt(peaks.stats.refinedVariance), 1e-12);

    // The same from index -20 with window C: the centroid becomes the core's.
    copy = p;
    EXPECT_EQ(peaks.MeasureProfilePeakFrom(copy.data(), -half, 41), PEAK_CORE_ACCEPTED);
    EXPECT_DOUBLE_EQ(peaks.stats.centroid, peaks.stats.refinedCentroid);
    EXPECT_GT(peaks.stats.variance, 9.0);  // the first-pass variance stays
}

TEST(ProfilePeak, WhatEachMeasurementLeavesInTheProfile)
{
    TracerSettings settings = SmallSettings(2, 2.0, 2.0);
    settings.windowA = {};
    const double window[5] = {1, 0.5, 1, 0.5, 1};
    std::copy(window, window + 5, settings.windowA.begin());
    std::copy(window, window + 5, settings.windowC.begin());
    const std::vector<double> raw = {1, 5, 2, 7, 0};  // mean 3
    CProfilePeaks peaks(settings);

    std::vector<double> p = raw;
    peaks.MeasureProfilePeak(p.data());
    EXPECT_EQ(p, (std::vector<double>{-2, 2, -1, 4, -3}));

    p = raw;
    peaks.MeasureProfilePeakGuided(p.data());
    EXPECT_EQ(p, (std::vector<double>{3, 3 + 1, 3, 3 + 2, 3}));
    EXPECT_EQ(peaks.stats.positive[1], 1.0);
    EXPECT_EQ(peaks.stats.positive[3], 2.0);
    EXPECT_DOUBLE_EQ(peaks.stats.centroid, (-1 * 1.0 + 1 * 2.0) / 3.0);

    settings.windowGuide = 0;
    p = raw;
    peaks.MeasureProfilePeakFrom(p.data(), -2, 5);
    EXPECT_EQ(p, raw);
    settings.windowGuide = 1;
    peaks.MeasureProfilePeakFrom(p.data(), -2, 5);
    EXPECT_EQ(p, (std::vector<double>{3, 4, 3, 5, 3}));

    // Samples all below zero report a maximum of 0; a constant one from index 4 the first index.
    std::vector<double> negative = {-5, -3, -9, -3, -5};
    peaks.MeasureProfilePeak(negative.data());
    EXPECT_EQ(peaks.stats.maximum, 0.0);
    std::vector<double> flat(5, 4.0);
    EXPECT_EQ(peaks.MeasureProfilePeakFrom(flat.data(), 4, 5), PEAK_NONE);
    EXPECT_EQ(peaks.stats.centroid, 4.0);
    EXPECT_EQ(peaks.stats.variance, -1.0);
}

TEST(ProfilePeak, SecondPassWithNothingToWeigh)
{
    const TracerSettings settings = SmallSettings(5, 2.0, 1.0);
    CProfilePeaks peaks(settings);
    peaks.stats.positive.fill(0.0);
    peaks.stats.centroid = 1.5;
    EXPECT_EQ(peaks.RefineProfilePeakFrom(-5, 11), 0);
    EXPECT_EQ(peaks.stats.centroid, -5.0);  // the first index
    EXPECT_EQ(peaks.stats.refinedCentroid, 0.0);
    EXPECT_EQ(peaks.RefineProfilePeakFrom(3, 0), 0);
    EXPECT_EQ(peaks.stats.centroid, 3.0);
    EXPECT_EQ(peaks.RefineProfilePeak(), 0);
    EXPECT_EQ(peaks.stats.refinedCentroid, -1.0);
    EXPECT_EQ(peaks.stats.refinedVariance, -1.0);
}

TEST(ProfilePeak, CountsBeyondTheArraysAreCut)
{
    // A caller's profile longer than the arrays: only the first 1025 samples are read and the
    // measurement writes nothing past the fixed arrays (AddressSanitizer watches).
    TracerSettings settings = SmallSettings(5);
    settings.windowC.fill(1.0);
    std::vector<double> big(5000, 1.0);
    big[512] = 100;
    CProfilePeaks peaks(settings);
    EXPECT_EQ(peaks.MeasureProfilePeakFrom(big.data(), -512, 5000), PEAK_ACCEPTED);
    EXPECT_DOUBLE_EQ(peaks.stats.centroid, 0.0);
    settings.profileCount = 4000;  // a settings block filled by hand, too large
    settings.halfLength = 1999;
    std::vector<double> p(5000, 2.0);
    peaks.MeasureProfilePeak(p.data());
    EXPECT_EQ(p[1025], 2.0);  // untouched beyond the arrays
    EXPECT_EQ(p[1024], 0.0);
}

TEST(ProfilePeak, TraceMeasurement)
{
    const TracerSettings settings = SmallSettings(5, 2.0, 1.0);
    CProfilePeaks peaks(settings);
    const std::vector<double> hit = Profile(5, {{1, 80}});
    EXPECT_EQ(peaks.MeasureForTrace(hit.data(), 5, 11, settings.windowA.data()), 1);
    EXPECT_DOUBLE_EQ(peaks.stats.centroid, 1.0);
    // A flat profile is no ridge, whatever the drift limit allows.
    const TracerSettings wide = SmallSettings(5, 100.0, 1.0);
    CProfilePeaks widePeaks(wide);
    const std::vector<double> flat(11, 9.0);
    EXPECT_EQ(widePeaks.MeasureForTrace(flat.data(), 5, 11, wide.windowA.data()), 0);
    EXPECT_EQ(widePeaks.stats.centroid, -5.0);
    EXPECT_EQ(widePeaks.stats.variance, -1.0);
    // Beyond the drift limit, and too wide without a core.
    const std::vector<double> far = Profile(5, {{4, 80}});
    EXPECT_EQ(peaks.MeasureForTrace(far.data(), 5, 11, settings.windowA.data()), 0);
    // Too wide, and the core lies more than S from the first-pass centroid.
    const std::vector<double> wide2 =
        Profile(5, {{-5, 30}, {-4, 30}, {-3, 30}, {-2, 30}, {-1, 30}, {0, 30}, {4, 100}});
    EXPECT_EQ(peaks.MeasureForTrace(wide2.data(), 5, 11, settings.windowA.data()), 0);
    EXPECT_GT(peaks.stats.variance, 1.0);
    // The profile is only read.
    std::vector<double> copy = hit;
    peaks.MeasureForTrace(copy.data(), 5, 11, settings.windowA.data());
    EXPECT_EQ(copy, hit);
}
