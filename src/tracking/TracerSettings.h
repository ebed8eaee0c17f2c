#pragma once
// The settings of chain tracing and of brightness-profile measurement: what the tracers, the
// scan routines and the peak statistics read. A run copies them in before it starts (its own
// CTracerContext), so the user-interface thread may change the document meanwhile.

#include <array>
#include <string>
#include <string_view>

class CFilter;

// Every profile, ridge profile and guide window holds at most this many samples (2 x 512 + 1).
inline constexpr int kProfileSamples = 1025;
inline constexpr int kMaxProfileHalf = (kProfileSamples - 1) / 2;
using ProfileArray = std::array<double, kProfileSamples>;

// What a scan or a tracer asks the user-interface thread to show (in a message box, except
// during a queue run of the tracking pane); the engine never shows a message box itself.
enum class TrackingNotice {
    None,
    ScanOutOfArea,   // a scan with more than three quarters of its samples outside
    TraceOutOfArea,  // the automatic phase's main profile mostly outside
};
std::string_view TrackingNoticeText(TrackingNotice notice);

struct TracerSettings {
    int halfLength = 20;  // L, scan_length
    int firstIndex = -20;
    int profileCount = 41;  // N = 2L + 1
    int bandHalfWidth = 2;  // W, scan_width
    int secondBandHalfWidth = 2;
    double sigmaLimit = 5.0;  // S, flagellar_radius_u_limit
    double varianceLimit = 25.0;
    int ceilSigma = 5;
    double driftLimit = 2.0;
    double step = 1.0;  // advance_in_tracking
    double endApproach = 10.0;
    int ridgeHalfLength = 20;  // V
    int failureLimit = 7;
    double directionStep = 1.0;
    int windowGuide = 0;
    int strongGuide = 0;
    int scanRoutine = 0;  // (kernel ? 1 : 0) + (shading ? 2 : 0)
    double shadingOffset = 5.0;
    // The sampling kernel's taps as they were when the settings were made.
    int kernelTaps = 8;
    std::array<double, 8> kernelWeights{1, 1, 1, 1, 1, 1, 1, 1};
    double kernelNormaliser = 9.0;
    // Guide windows: A and B over the N samples of a main profile, C over the 2V + 1 of a
    // ridge profile; 1 everywhere on their lengths while the window guide is off.
    ProfileArray windowA{};
    ProfileArray windowB{};
    ProfileArray windowC{};

    TracerSettings();
};

// The document's tracking values, as the panes and the parameter record hold them.
struct TracerInputs {
    int scanLength = 20;
    int scanWidth = 2;
    double sigmaLimit = 3.0;  // flagellar_radius_u_limit
    double driftLimit = 2.0;  // scan_drift_limit
    int failureLimit = 7;
    double step = 1.0;  // advance_in_tracking
    double directionStep = 1.0;
    double scanLCourse = 1.0;
    int windowGuide = 1;  // window_guide_enable
    int strongGuide = 0;  // advance_force_guide
    int windowIndex1 = 0;
    int windowIndex2 = 1;
    double windowSigma1 = 3.0;
    double windowSigma2 = 3.0;
    int kernel = 0;   // movie_filter_onoff
    int shading = 0;  // scan_shading
};

// The smallest step between traced points; a smaller one would never get anywhere.
inline constexpr double kMinTraceStep = 0.01;

// Fills the settings and the guide windows from the document's values and the kernel. Lengths
// are kept within the profile arrays (scan_length and the ridge half-length at most 512, widths
// at most 512). Returns 1, or 0 with `message` naming the value when one cannot be traced with
// (not a number, a step below kMinTraceStep, a limit or sigma not above 0); the settings are
// then left as they were.
int BuildTracerSettings(const TracerInputs& inputs, const CFilter& kernel, TracerSettings& settings,
                        std::string& message);
