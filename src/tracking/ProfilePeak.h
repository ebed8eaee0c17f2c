#pragma once
// Peak statistics of one brightness profile across a flagellum: the profile mean is removed,
// the positive deviations (optionally weighted by a guide window) give the ridge position as
// their centroid and its width as their spread, which are tested against the drift and sigma
// limits; a profile too wide on the first pass gets a second, narrower pass over the
// deviations above their own mean.
//
// Sample k of a profile of `count` samples has the lateral index first + k (for a main profile
// first = -L, so the middle sample is index 0); centroids are in this index.

#include "tracking/TracerSettings.h"

struct PeakStats {
    double mean = 0;
    double maximum = 0;  // the largest raw sample, from 0 (a profile below 0 reports 0)
    double centroid = 0;
    double variance = 0;  // -1 when no peak was found
    double sigma = 0;
    double refinedMean = 0;
    double refinedCentroid = 0;
    double refinedVariance = 0;
    double refinedSigma = 0;
    ProfileArray positive{};  // the (weighted) deviations above the mean, 0 elsewhere
    ProfileArray refined{};   // the deviations above the refined mean, 0 elsewhere
};

// Result codes of the measurements.
inline constexpr int PEAK_ACCEPTED = 1;
inline constexpr int PEAK_CORE_ACCEPTED = 2;  // too wide, but the second pass took its core
inline constexpr int PEAK_NONE = 0;           // no sample above the mean, or beyond the drift
inline constexpr int PEAK_TOO_WIDE = -1;      // too wide and the second pass failed

class CProfilePeaks {
public:
    explicit CProfilePeaks(const TracerSettings& settings) : m_settings(settings) {}
    CProfilePeaks(const CProfilePeaks&) = delete;
    CProfilePeaks& operator=(const CProfilePeaks&) = delete;

    // `profile` holds the settings' N samples (first index -L) and receives the profile less
    // its mean.
    int MeasureProfilePeak(double* profile);
    // The same weighted by window A; `profile` receives the mean plus the stored deviations.
    int MeasureProfilePeakGuided(double* profile);
    // `count` samples from index `first`, weighted by window C; no drift test; `profile`
    // receives the mean plus the stored deviations only while the window guide is on. A count
    // beyond the profile arrays is cut to them.
    int MeasureProfilePeakFrom(double* profile, int first, int count);
    // The second pass over the last measurement's N deviations: 1 accepted, 0 not.
    int RefineProfilePeak();
    // The second pass over `count` deviations from index `first`: 1 (the centroid replaced by
    // the core's) or 0.
    int RefineProfilePeakFrom(int first, int count);
    // The tracers' measurement: the profile (not written) reduced as by the guided one with
    // `window` as weights; a profile with no sample above its mean, a wide one whose core the
    // second pass refuses, or a centroid beyond the drift limit give 0, else 1.
    int MeasureForTrace(const double* profile, int half, int count, const double* window);

    PeakStats stats;
    ProfileArray work{};  // copy of the profile under measurement

private:
    enum class WriteBack { MeanRemoved, MeanPlusStored };
    // The first pass: mean, maximum, deviations, centroid and variance; `out` (may be null, or
    // the profile itself) receives the profile as `mode` says. False when there is no sample
    // above the mean (the caller sets its markers).
    bool FirstPass(const double* profile, double* out, int first, int count, const double* window,
                   WriteBack mode = WriteBack::MeanPlusStored);
    // The second pass; false on a zero sum (the refined fields then as the callers set them).
    bool SecondPass(int first, int count);

    const TracerSettings& m_settings;
};
