// The three per-frame hooks of the sequence step.

#include "imageview/FrameHooks.h"

#include "calc/FrameMeasure.h"
#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/FigureGlobals.h"
#include "figure/ToolTable.h"
#include "graph/FftSpectrum.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <climits>
#include <cmath>

// Selects what ProcessFrameSpectrum measures: 0 dots, 1 the first line, 2 boxes, 3 ellipses, 4
// boxes and ellipses, 5 the first profile box, 6 and 7 the FFT region.
int g_nMeasureFigures = 0;
// What ProcessFrameSpectrum records: -1 the spectrum profile, 0 figure means, 1 the averaged
// profile of the line or profile box; any other value records nothing.
int g_nMeasureItem = 0;
int g_nRunFrame = 0;
// In ProcessFrameProfiles the value 1 records one profile per figure; otherwise Measure gives the
// mean for 0 and the total for any other value.
int g_nProfileItem = 0;
// The requested band width of sampled lines; LineWidthFor clamps it before use.
int g_nBrightnessLineWidth = 1;
int g_bRatiometry = 0;
int g_bRealSizeX = 0;
CMeasureTargets theMeasureTargets;

namespace {

// The smallest divisor used in the ratiometry quotients; a zero or negative original measure is
// replaced by it, so the division never divides by zero.
constexpr double kRatioFloor = 1.1754943508222875e-38;

void TellEmptyOnce(int frame)
{
    // Only the first call made while emptyTold is false shows the warning, and that call sets the
    // flag, so a run of empty frames gives one message.
    if (theMeasureTargets.emptyTold)
        return;
    theMeasureTargets.emptyTold = true;
    platform::MessageBox(platform::Format(kHookEmptyMessage, frame), platform::kAppCaption,
                         platform::Icon::Warning);
}

// The band along a Line never reaches past the image's rows.
int LineWidthFor(const CDib& frame)
{
    // The upper bound is the image height capped at 1024 and at least 1, so a zero-height frame
    // still gives width 1; a width of 50 on a 20-row frame gives 20.
    return std::clamp(g_nBrightnessLineWidth, 1, std::max(1, std::min(1024, frame.GetHeight())));
}

// The figures of a kind as shown: a kind hidden in the figure-kind bar gives none.
void Collect(CZorvelDoc& doc, int kind, int layer, bool firstOnly, std::vector<CElement*>& out)
{
    // GetShownFigureList returns null for a hidden kind, which leaves out unchanged; with
    // firstOnly only the first figure is appended.
    if (CFigureList* list = doc.GetShownFigureList(kind, layer))
        for (const auto& figure : *list) {
            out.push_back(figure.get());
            if (firstOnly)
                return;
        }
}

// Sampling set-up of the profiles hook; false when the figure cannot be sampled.
bool PrepareSampling(CElement& figure, const CDib& frame)
{
    // Mode 1 samples a band along the line; every other mode samples the figure's area.
    if (g_nMeasureFigures == 1)
        figure.BuildLineSamples(LineWidthFor(frame));
    else
        figure.BuildAreaSamples();
    // Sampling counts as prepared only when a sample buffer was allocated.
    return figure.AllocSampleBuffer() != nullptr;
}

// The averaged profile of a sampled figure; empty when it has none.
std::vector<double> ProfileOf(CElement& figure, const CDib& frame)
{
    // SampleGrey fills the samples from the frame, AverageRows reduces them to n values, and those
    // values are copied into the returned vector.
    figure.SampleGrey(&frame);
    const int n = figure.AverageRows();
    const double* values = figure.GetProfile();
    if (n < 1 || !values)
        return {};
    return std::vector<double>(values, values + n);
}

double ProfileX(int k, double scale)
{
    // With g_bRealSizeX the index becomes a length, k times UnitScale times the record scale: k =
    // 3 at scale 2 gives 6 UnitScale. Otherwise x is the index itself.
    return g_bRealSizeX ? k * UnitScale * scale : double(k);
}

double Measure(CElement& figure, const CDib& frame)
{
    return g_nProfileItem == 0 ? figure.GetMeanBrightness(&frame)
                               : figure.GetTotalBrightness(&frame);
}

std::unique_ptr<CElement> MovedCopy(const CElement& figure)
{
    // The copy is shifted by g_ratioOffset converted with UnitScaleInverse; a failed Clone gives
    // null, which the callers skip.
    std::unique_ptr<CElement> copy = figure.Clone();
    if (copy)
        copy->MoveBy(UnitScaleInverse * g_ratioOffset.real(),
                     UnitScaleInverse * g_ratioOffset.imag());
    return copy;
}

// The FFT of the frame's region (modes 6 and 7): the region moved on by the track, loaded and
// transformed as the auxiliary pane does it. False without a transform set up.
bool TransformRegion(const CDib& frame)
{
    CMeasureTargets& t = theMeasureTargets;
    CFFT2d* fft = t.spectrumFft.get();
    if (!fft || !fft->IsReady())
        return false;
    // The ready flag is cleared first, so the result reflects only this call's ComputeSpectrum.
    fft->m_spectrumReady = 0;
    // The current track offset is added to the stored region origin, so the region stays moved for
    // later frames; invalid offsets or an out-of-range index leave it where it is.
    if (g_bFftMoveRegion && t.trackOffsetsValid && t.trackOffsetIndex >= 0 &&
        static_cast<std::size_t>(t.trackOffsetIndex) < t.trackOffsets.size()) {
        const auto [v, h] = t.trackOffsets[static_cast<std::size_t>(t.trackOffsetIndex)];
        // Offsets are clamped to ±1e9 and rounded half up: 2.5 gives 3 and -2.5 gives -2. NaN or
        // infinite offsets give 0.
        const auto step = [](double d) {
            return std::isfinite(d) ? std::floor(std::clamp(d, -1e9, 1e9) + 0.5) : 0.0;
        };
        // The sum is clamped into int range before the conversion, so a large shift cannot
        // overflow.
        const auto moved = [](int at, double by) {
            return static_cast<int>(std::clamp(at + by, double(INT_MIN), double(INT_MAX)));
        };
        fft->m_regionTop = moved(fft->m_regionTop, step(v));
        fft->m_regionLeft = moved(fft->m_regionLeft, step(h));
    }
    LoadRegion(*fft, frame);
    ComputeSpectrum(*fft);
    return fft->m_spectrumReady != 0;
}

// The spectrum's profile over the transform's band: by g_nProfileLimit the centre row (1), the
// centre column (2) or the radial profile, x the frequency index or, with g_bFftRealLength, the
// spatial frequency in length units. The band is kept within 0 .. h - 1.
void AppendSpectrumProfile(CZorvelDoc& doc, CFrameSamples& record)
{
    CFFT2d& fft = *theMeasureTargets.spectrumFft;
    const double* p = g_nProfileLimit == 1   ? fft.GetCentreRowHalf()
                      : g_nProfileLimit == 2 ? fft.GetCentreColumnHalf()
                                             : fft.GetRadialProfile(g_bFftExcludeAxis);
    // A null profile from the transform appends nothing, which the caller treats as an empty
    // frame.
    if (!p)
        return;
    // A band of -2 to 40 with m_half 32 gives k from 0 to 31.
    const int lower = std::max(fft.m_bandFrom, 0);
    const int upper = std::min(fft.m_bandTo, fft.m_half);
    // perLength turns an index into a spatial frequency, k / (m_sizeD * UnitScale * scale).
    const double perLength = fft.m_sizeD * UnitScale * doc.GetParamRecord().scale;
    for (int k = lower; k < upper; ++k)
        record.points.emplace_back(g_bFftRealLength ? k / perLength : double(k), p[k]);
}

}  // namespace

// Gathers the figures of the mode chosen by g_nMeasureFigures, or transforms the FFT region in
// modes 6 and 7. It then fills one record for g_nRunFrame according to g_nMeasureItem. When there
// is nothing to measure it warns once and appends nothing.
void ProcessFrameSpectrum(CZorvelDoc& doc, const CDib& frame, FrameSampleList& results)
{
    std::vector<CElement*> figures;
    const int mode = g_nMeasureFigures;
    bool transformed = false;
    switch (mode) {
        case 0:
            Collect(doc, ID_FIG_DOT, LAYER_REF, false, figures);
            break;
        case 1:
            Collect(doc, ID_FIG_LINE, LAYER_REF, true, figures);
            // The line is prepared for sampling here; a failed allocation empties the list, so the
            // frame counts as empty.
            if (!figures.empty()) {
                figures.front()->BuildLineSamples(LineWidthFor(frame));
                if (!figures.front()->AllocSampleBuffer())
                    figures.clear();
            }
            break;
        case 5:
            Collect(doc, ID_FIG_BXPROFILE, LAYER_BMP, true, figures);
            if (!figures.empty()) {
                figures.front()->BuildAreaSamples();
                if (!figures.front()->AllocSampleBuffer())
                    figures.clear();
            }
            break;
        case 2:
        case 3:
        case 4: {
            std::vector<CElement*> boxes, ellipses;
            if (mode != 3)
                Collect(doc, ID_FIG_BOX, LAYER_REF, false, boxes);
            if (mode != 2)
                Collect(doc, ID_FIG_ELLIPSE, LAYER_REF, false, ellipses);
            // Mode 4 needs both kinds.
            if ((mode != 3 && boxes.empty()) || (mode != 2 && ellipses.empty()))
                break;
            // Boxes come before ellipses in the record.
            figures = boxes;
            figures.insert(figures.end(), ellipses.begin(), ellipses.end());
            break;
        }
        case 6:
        case 7:
            transformed = TransformRegion(frame);
            break;
        default:
            break;
    }
    auto record = std::make_unique<CFrameSamples>();
    record->frame = g_nRunFrame;
    // The record is dropped here: a frame with neither figures nor a spectrum adds nothing to
    // results.
    if (figures.empty() && !transformed) {
        TellEmptyOnce(g_nRunFrame);
        return;
    }
    if (g_nMeasureItem == -1) {
        // The profile needs a region mode; another mode has no spectrum to give.
        if (transformed)
            AppendSpectrumProfile(doc, *record);
        if (record->points.empty()) {
            TellEmptyOnce(g_nRunFrame);
            return;
        }
    } else if (g_nMeasureItem == 0) {
        // The line and profile-box modes and the region modes measure no figure means.
        if (mode != 1 && mode != 5)
            for (CElement* figure : figures)
                record->points.emplace_back(0.0, figure->GetMeanBrightness(&frame));
    } else if (g_nMeasureItem == 1) {
        // Profiles exist only for the line and profile-box modes; other modes record nothing for
        // this frame and give no warning.
        if (mode != 1 && mode != 5)
            return;
        for (double v : ProfileOf(*figures.front(), frame))
            record->points.emplace_back(0.0, v);
    } else {
        // Any other item records nothing.
        return;
    }
    results.push_back(std::move(record));
}

// Records one sample list for t.frame from the figures in theMeasureTargets. With
// average_along_flagellum there are two points: the mean over all dots at x 1, and the mean of the
// first usable line profile at x 0. Each is replaced by (-1, -1) when missing. Otherwise there is
// one point per dot, at the matching t.x value or at its index.
void ProcessFrameBrightness(CZorvelDoc& doc, const CDib& frame, FrameSampleList& results)
{
    CMeasureTargets& t = theMeasureTargets;
    auto record = std::make_unique<CFrameSamples>();
    record->frame = t.frame;
    if (theProcessParams.average_along_flagellum) {
        double sum = 0.0;
        int count = 0;
        bool lineDone = false;
        double lineMean = 0.0;
        for (CElement* figure : t.figures) {
            if (figure->GetKind() == ID_FIG_DOT) {
                sum += figure->GetMeanBrightness(&frame);
                ++count;
            } else if (figure->GetKind() == ID_FIG_LINE && !lineDone) {
                lineDone = true;
                const std::vector<double> profile = ProfileOf(*figure, frame);
                double total = 0.0;
                for (double v : profile)
                    total += v;
                // An empty profile has no mean: it is recorded as not measured.
                if (profile.empty())
                    lineDone = false;
                else
                    lineMean = total / double(profile.size());
            }
        }
        record->points.emplace_back(count > 0 ? std::pair(1.0, sum / count)
                                              : std::pair(-1.0, -1.0));
        record->points.emplace_back(lineDone ? std::pair(0.0, lineMean) : std::pair(-1.0, -1.0));
    } else {
        std::size_t k = 0;
        for (CElement* figure : t.figures) {
            if (figure->GetKind() != ID_FIG_DOT)
                continue;
            // Dots past the end of t.x use their dot index as x.
            const double x = k < t.x.size() ? t.x[k] : double(k);
            ++k;
            record->points.emplace_back(x, figure->GetMeanBrightness(&frame));
        }
    }
    results.push_back(std::move(record));
}

// Records the profiles or single measures of the figures in theMeasureTargets for t.frame. With
// g_bRatiometry each value is the measure of a copy moved by g_ratioOffset divided by the figure's
// own measure. A frame that yields no record warns once.
void ProcessFrameProfiles(CZorvelDoc& doc, const CDib& frame, FrameSampleList& results)
{
    CMeasureTargets& t = theMeasureTargets;
    if (t.figures.empty()) {
        TellEmptyOnce(t.frame);
        return;
    }
    const double scale = doc.GetParamRecord().scale;
    const std::size_t before = results.size();
    if (g_nProfileItem == 1) {
        for (CElement* figure : t.figures) {
            std::unique_ptr<CElement> copy;
            if (g_bRatiometry) {
                copy = MovedCopy(*figure);
                // A copy that cannot be made or sampled skips the figure.
                if (!copy || !PrepareSampling(*copy, frame))
                    continue;
            }
            if (!PrepareSampling(*figure, frame))
                continue;
            std::vector<double> profile = ProfileOf(*figure, frame);
            if (profile.empty())
                continue;
            std::vector<double> moved;
            if (copy) {
                moved = ProfileOf(*copy, frame);
                // The moved profile is cut or padded with zeros to the original's length, so the
                // loop can index both.
                moved.resize(profile.size(), 0.0);
            }
            auto record = std::make_unique<CFrameSamples>();
            record->frame = t.frame;
            for (std::size_t k = 0; k < profile.size(); ++k) {
                // A moved value of 30 over an original of 60 gives 0.5.
                const double y = copy ? moved[k] / std::max(profile[k], kRatioFloor) : profile[k];
                record->points.emplace_back(ProfileX(int(k), scale), y);
            }
            results.push_back(std::move(record));
        }
    } else {
        // One record holds one point per figure, all at x 0.
        auto record = std::make_unique<CFrameSamples>();
        record->frame = t.frame;
        for (CElement* figure : t.figures) {
            double y = 0.0;
            if (g_bRatiometry) {
                std::unique_ptr<CElement> copy = MovedCopy(*figure);
                // A failed copy records 0 for that figure.
                y = copy ? Measure(*copy, frame) / std::max(Measure(*figure, frame), kRatioFloor)
                         : 0.0;
            } else {
                y = Measure(*figure, frame);
            }
            record->points.emplace_back(0.0, y);
        }
        results.push_back(std::move(record));
    }
    // Comparing with the count taken before the loop catches item 1 runs in which every figure was
    // skipped.
    if (results.size() == before)
        TellEmptyOnce(t.frame);
}
