#pragma once
// The state of one tracing run or one profile measurement: its own copy of the settings, the
// scanner with its counts and fill value, the peak statistics and the profile buffers. Nothing
// here is shared: a chain-tracing worker and a profile measurement on the user-interface thread
// each use their own context.

#include "tracking/ProfilePeak.h"
#include "tracking/ProfileScan.h"
#include "tracking/TracerSettings.h"

class CTracerContext {
public:
    // The image is not owned and must outlive the context (a worker passes its own copy).
    CTracerContext(const TracerSettings& settings, const CDib* image)
        : m_settings(settings), m_scanner(m_settings, image), m_peaks(m_settings)
    {
    }
    CTracerContext(const CTracerContext&) = delete;
    CTracerContext& operator=(const CTracerContext&) = delete;

    const TracerSettings& Settings() const { return m_settings; }
    CProfileScanner& Scanner() { return m_scanner; }
    CProfilePeaks& Peaks() { return m_peaks; }
    const PeakStats& Stats() const { return m_peaks.stats; }
    // The main profile (N samples) and the ridge profile (2V + 1 samples).
    double* ProfileBuffer() { return m_profile.data(); }
    double* RidgeBuffer() { return m_ridge.data(); }

private:
    const TracerSettings m_settings;
    CProfileScanner m_scanner;
    CProfilePeaks m_peaks;
    ProfileArray m_profile{};
    ProfileArray m_ridge{};
};
