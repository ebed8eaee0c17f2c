/*
 * Turns the document's tracking values into the settings a run reads. BuildTracerSettings
 * validates the inputs, clamps lengths into the profile arrays, derives the limits from
 * sigmaLimit, copies the kernel taps and fills the three guide windows, writing the output only
 * when every check passes. The default constructor gives unit windows over the default lengths;
 * TrackingNoticeText supplies each notice's message.
 */
#include "tracking/TracerSettings.h"

#include "figure/Filter.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// Even exponents only, so the window stays symmetric; larger ones give a flatter top and steeper
// sides.
constexpr int kWindowExponents[6] = {2, 4, 6, 8, 10, 12};

// exp(-0.5 ((i - centre) / sigma)^p) for i = 0 .. count - 1; 0 beyond.
void FillWindow(ProfileArray& window, int count, int centre, double sigma, int p)
{
    window.fill(0.0);
    for (int i = 0; i < count; ++i)
        window[static_cast<std::size_t>(i)] = std::exp(-0.5 * std::pow((i - centre) / sigma, p));
}

void FillOnes(ProfileArray& window, int count)
{
    window.fill(0.0);
    // Callers pass lengths already clamped to at most 1025.
    std::fill_n(window.begin(), count, 1.0);
}

bool Positive(double v)
{
    // NaN, infinity, 0 and negatives all fail.
    return std::isfinite(v) && v > 0;
}

}  // namespace

std::string_view TrackingNoticeText(TrackingNotice notice)
{
    switch (notice) {
        case TrackingNotice::ScanOutOfArea:
            return "Scanning out of area!\n\nAdjust the size of tracking box.\n";
        case TrackingNotice::TraceOutOfArea:
            return "Scanning out of area!\n";
        case TrackingNotice::None:
            break;
    }
    // None, or a value outside the enum, gives an empty view.
    return {};
}

TracerSettings::TracerSettings()
{
    FillOnes(windowA, profileCount);
    FillOnes(windowB, profileCount);
    FillOnes(windowC, 2 * ridgeHalfLength + 1);
}

int BuildTracerSettings(const TracerInputs& in, const CFilter& kernel, TracerSettings& out,
                        std::string& message)
{
    const char* bad = nullptr;
    // Checks run in order; only the first bad value is named.
    if (!Positive(in.sigmaLimit))
        bad = "flagellar_radius_u_limit";
    else if (!Positive(in.driftLimit))
        bad = "scan_drift_limit";
    else if (!(std::isfinite(in.step) && in.step >= kMinTraceStep))
        bad = "advance_in_tracking";
    else if (!Positive(in.directionStep))
        bad = "direction step";
    else if (!std::isfinite(in.scanLCourse))
        bad = "scan_l_course";
    else if (in.windowGuide && !Positive(in.windowSigma1))
        bad = "window_guide_sigma1";
    else if (in.windowGuide && !Positive(in.windowSigma2))
        bad = "window_guide_sigma2";
    if (bad) {
        message = platform::Format("トラッキングの設定値が正しくありません: %s\n", bad);
        return 0;
    }

    TracerSettings s;
    // scanLength 20 gives L 20, first index -20, N 41; below 2 becomes 2.
    s.halfLength = std::clamp(in.scanLength, 2, kMaxProfileHalf);
    s.firstIndex = -s.halfLength;
    s.profileCount = 2 * s.halfLength + 1;
    s.bandHalfWidth = std::clamp(in.scanWidth, 0, kMaxProfileHalf);
    s.secondBandHalfWidth = s.bandHalfWidth;
    s.sigmaLimit = std::min(in.sigmaLimit, 1.0e6);
    s.varianceLimit = s.sigmaLimit * s.sigmaLimit;
    s.shadingOffset = s.sigmaLimit;
    s.ceilSigma = static_cast<int>(std::min(std::ceil(s.sigmaLimit), double{kMaxProfileHalf}));
    s.driftLimit = in.driftLimit;
    s.step = in.step;
    // At least 2S and never less than a step: S 3, step 1 give 6.
    s.endApproach = std::max(2 * s.sigmaLimit, s.step);
    s.failureLimit = std::max(in.failureLimit, 0);
    s.directionStep = in.directionStep;
    // The ridge profile is at least as long as the main one and fits its array.
    const double ridge = std::floor(std::clamp(in.scanLCourse, 0.0, 1.0e6) * s.sigmaLimit + 0.5);
    // scanLCourse 1.5 and S 3 give floor(4.5 + 0.5) = 5, then raised to L when shorter.
    s.ridgeHalfLength = static_cast<int>(std::clamp(ridge, 2.0, double{kMaxProfileHalf}));
    if (s.ridgeHalfLength <= s.halfLength)
        s.ridgeHalfLength = s.halfLength;
    s.windowGuide = in.windowGuide ? 1 : 0;
    s.strongGuide = in.strongGuide ? 1 : 0;
    s.scanRoutine = (in.kernel ? 1 : 0) + (in.shading ? 2 : 0);

    // At most eight taps fit kernelWeights.
    s.kernelTaps = std::min(kernel.TapCount(), 8);
    for (int i = 0; i < s.kernelTaps; ++i)
        s.kernelWeights[static_cast<std::size_t>(i)] = kernel.TapWeight(i);
    s.kernelNormaliser = kernel.WeightSum();

    const int N = s.profileCount, ridgeCount = 2 * s.ridgeHalfLength + 1, L = s.halfLength;
    if (s.windowGuide) {
        const int p1 = kWindowExponents[std::clamp(in.windowIndex1, 0, 5)];
        const int p2 = kWindowExponents[std::clamp(in.windowIndex2, 0, 5)];
        FillWindow(s.windowA, N, L, in.windowSigma2, p2);
        // Window B is the narrow one: a tenth of sigma2 with exponent 12.
        FillWindow(s.windowB, N, L, 0.1 * in.windowSigma2, 12);
        FillWindow(s.windowC, ridgeCount, L, in.windowSigma1, p1);
    } else {
        FillOnes(s.windowA, N);
        FillOnes(s.windowB, N);
        FillOnes(s.windowC, ridgeCount);
    }
    out = s;
    return 1;
}
