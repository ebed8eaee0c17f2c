/*
 * Finds the ridge in a profile in two passes. FirstPass copies the profile into work, takes its
 * mean, keeps the positive (optionally windowed) deviations in stats.positive and forms their
 * centroid and variance. SecondPass does the same with the deviations above their own mean. The
 * Measure methods pick the index origin, run the first pass, test the drift and variance limits
 * and fall back to a Refine method for a wide peak. Everything lands in the shared stats, so each
 * measurement overwrites the last, and a Refine call reads the deviations of the preceding first
 * pass.
 */
#include "tracking/ProfilePeak.h"

#include <algorithm>
#include <cmath>

namespace {

// Both passes index fixed arrays, so a negative count becomes 0 (no peak) and a larger one is cut
// to 1025.
int CutToArrays(int count)
{
    return std::clamp(count, 0, kProfileSamples);
}

// The spread of a width that rounding pushed below zero is 0, never NaN.
double Spread(double variance)
{
    return variance > 0 ? std::sqrt(variance) : 0.0;
}

}  // namespace

bool CProfilePeaks::FirstPass(const double* profile, double* out, int first, int count,
                              const double* window, WriteBack mode)
{
    PeakStats& s = stats;
    s.mean = s.centroid = s.variance = s.maximum = 0.0;
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        work[static_cast<std::size_t>(k)] = profile[k];
        sum += profile[k];
    }
    s.mean = count > 0 ? sum / count : 0.0;
    double weightSum = 0.0, centroidSum = 0.0, varianceSum = 0.0;
    for (int k = 0; k < count; ++k) {
        // The lateral index, so centroids come out in index units: with first = -20, sample 20 is
        // index 0.
        const double i = first + k;
        s.maximum = std::max(s.maximum, profile[k]);
        double d = profile[k] - s.mean;
        // Written as !(d > 0) so a NaN deviation is zeroed too and never reaches the sums.
        if (!(d > 0)) {
            d = 0.0;
        } else if (window) {
            d *= window[k];
        }
        s.positive[static_cast<std::size_t>(k)] = d;
        weightSum += d;
        centroidSum += i * d;
        varianceSum += i * i * d;
        if (out)
            out[k] = mode == WriteBack::MeanRemoved ? profile[k] - s.mean : s.mean + d;
    }
    if (count <= 0 || weightSum == 0.0)
        return false;
    s.centroid = centroidSum / weightSum;
    // Variance as E[i^2] - E[i]^2: deviations 1, 2, 1 at indices -1, 0, 1 give weightSum 4,
    // centroid 0 and variance 2 / 4 = 0.5.
    s.variance = varianceSum / weightSum - s.centroid * s.centroid;
    return true;
}

bool CProfilePeaks::SecondPass(int first, int count)
{
    PeakStats& s = stats;
    s.refinedCentroid = s.refinedVariance = 0.0;
    double sum = 0.0;
    for (int k = 0; k < count; ++k)
        sum += s.positive[static_cast<std::size_t>(k)];
    s.refinedMean = count > 0 ? sum / count : 0.0;
    double weightSum = 0.0, centroidSum = 0.0, varianceSum = 0.0;
    for (int k = 0; k < count; ++k) {
        const double i = first + k;
        // The refined mean averages over all count samples, zeros included, so only the part of
        // the peak above that average survives.
        double e = s.positive[static_cast<std::size_t>(k)] - s.refinedMean;
        if (e < 0)
            e = 0.0;
        s.refined[static_cast<std::size_t>(k)] = e;
        weightSum += e;
        centroidSum += i * e;
        varianceSum += i * i * e;
    }
    if (count <= 0 || weightSum == 0.0)
        return false;
    s.refinedCentroid = centroidSum / weightSum;
    s.refinedVariance = varianceSum / weightSum - s.refinedCentroid * s.refinedCentroid;
    s.refinedSigma = Spread(s.refinedVariance);
    return true;
}

int CProfilePeaks::MeasureProfilePeak(double* profile)
{
    const int count = CutToArrays(m_settings.profileCount);
    if (!FirstPass(profile, profile, -m_settings.halfLength, count, nullptr,
                   WriteBack::MeanRemoved)) {
        stats.centroid = stats.variance = -1.0;
        return PEAK_NONE;
    }
    stats.sigma = Spread(stats.variance);
    // A centroid more than driftLimit from index 0, the middle sample, means no peak, whatever the
    // width.
    if (std::fabs(stats.centroid) > m_settings.driftLimit)
        return PEAK_NONE;
    if (stats.variance <= m_settings.varianceLimit)
        return PEAK_ACCEPTED;
    return RefineProfilePeak() ? PEAK_CORE_ACCEPTED : PEAK_TOO_WIDE;
}

int CProfilePeaks::MeasureProfilePeakGuided(double* profile)
{
    const int count = CutToArrays(m_settings.profileCount);
    if (!FirstPass(profile, profile, -m_settings.halfLength, count, m_settings.windowA.data(),
                   WriteBack::MeanPlusStored)) {
        stats.centroid = stats.variance = -1.0;
        return PEAK_NONE;
    }
    stats.sigma = Spread(stats.variance);
    if (std::fabs(stats.centroid) > m_settings.driftLimit)
        return PEAK_NONE;
    if (stats.variance <= m_settings.varianceLimit)
        return PEAK_ACCEPTED;
    return RefineProfilePeak() ? PEAK_CORE_ACCEPTED : PEAK_TOO_WIDE;
}

int CProfilePeaks::MeasureProfilePeakFrom(double* profile, int first, int count)
{
    count = CutToArrays(count);
    // The profile takes the mean plus the stored deviations only while the window guide is on.
    if (!FirstPass(profile, m_settings.windowGuide ? profile : nullptr, first, count,
                   m_settings.windowC.data(), WriteBack::MeanPlusStored)) {
        stats.variance = -1.0;
        stats.centroid = first;
        return PEAK_NONE;
    }
    if (stats.variance <= m_settings.varianceLimit)
        return PEAK_ACCEPTED;
    return RefineProfilePeakFrom(first, count) ? PEAK_CORE_ACCEPTED : PEAK_TOO_WIDE;
}

int CProfilePeaks::RefineProfilePeak()
{
    const int count = CutToArrays(m_settings.profileCount);
    if (!SecondPass(-m_settings.halfLength, count)) {
        stats.refinedCentroid = stats.refinedVariance = -1.0;
        return 0;
    }
    // The core must pass the same drift and variance limits as the first pass; the bool becomes 1
    // or 0.
    return std::fabs(stats.refinedCentroid) <= m_settings.driftLimit &&
           stats.refinedVariance <= m_settings.varianceLimit;
}

int CProfilePeaks::RefineProfilePeakFrom(int first, int count)
{
    count = CutToArrays(count);
    if (!SecondPass(first, count)) {
        stats.centroid = first;
        return 0;
    }
    // The core replaces the centroid only when it lies within sigmaLimit of the first centroid and
    // is no wider than the first pass.
    if (std::fabs(stats.refinedCentroid - stats.centroid) <= m_settings.sigmaLimit &&
        stats.refinedVariance <= stats.variance) {
        stats.centroid = stats.refinedCentroid;
        return 1;
    }
    return 0;
}

int CProfilePeaks::MeasureForTrace(const double* profile, int half, int count, const double* window)
{
    count = CutToArrays(count);
    if (!FirstPass(profile, nullptr, -half, count, window, WriteBack::MeanPlusStored)) {
        stats.variance = -1.0;
        // The failure marker is the main profile's first index, -L, whatever `half` was.
        stats.centroid = -m_settings.halfLength;
        return 0;
    }
    stats.sigma = Spread(stats.variance);
    // Drift is tested after refinement here, so it judges the core's centroid when one was taken.
    if (stats.variance > m_settings.varianceLimit && !RefineProfilePeakFrom(-half, count))
        return 0;
    if (std::fabs(stats.centroid) > m_settings.driftLimit)
        return 0;
    return 1;
}
