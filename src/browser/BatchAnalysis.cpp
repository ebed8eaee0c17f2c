/*
 * Works out which measuring figures the document offers, keeps the image-measurement set-up's
 * frame range consistent while its fields are edited, and prepares and applies the FFT spectrum
 * settings. MeasureAvailabilityOf counts the shown figures. Preset fills a CImageMeasureSetup from
 * the shared settings and the first available figure. The On... handlers each re-derive start,
 * end, count or step and finish in Finish, and StoreShared writes the choices back to the shared
 * settings. PresetFftSpectrum fills the spectrum state from the image size and the first
 * box-select figure; ApplyFftSpectrum builds or reuses the shared FFT and copies that state into
 * the measurement set-up.
 */
#include "browser/BatchAnalysis.h"

#include "browser/ConvSettings.h"
#include "calc/CalcSettings.h"
#include "calc/Smoothing.h"
#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/ToolTable.h"
#include "image/FFT.h"
#include "image/RGBquad.h"
#include "imagepanes/ToneLogic.h"
#include "imageview/FrameHooks.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>
#include <iterator>

// The mono types are the entries of the tone pane's monochrome conversion list.
constexpr int kMonoTypeCount = static_cast<int>(std::size(kMonoModeTexts));

bool MeasureAvailability::FigureEnabled(int figure) const
{
    // Figure 4 needs either a box or an ellipse; any other number, including 6 and 7 from the FFT
    // path, is never enabled here.
    switch (figure) {
        case 0:
            return point;
        case 1:
            return line;
        case 2:
            return box;
        case 3:
            return ellipse;
        case 4:
            return box || ellipse;
        case 5:
            return profile;
        default:
            return false;
    }
}

// Preference runs point, line, box, ellipse, profile; figure 4 is never picked first, and -1 means
// nothing can be measured.
int MeasureAvailability::FirstFigure() const
{
    if (point)
        return 0;
    if (line)
        return 1;
    if (box)
        return 2;
    if (ellipse)
        return 3;
    if (profile)
        return 5;
    return -1;
}

MeasureAvailability MeasureAvailabilityOf(CZorvelDoc& doc)
{
    // Kinds hidden in the figure-kind bar are not measured.
    auto count = [&doc](int kind, int layer) -> std::size_t {
        const CFigureList* list = doc.GetShownFigureList(kind, layer);
        return list ? list->size() : 0;
    };
    MeasureAvailability a;
    a.point = count(ID_FIG_DOT, LAYER_REF) > 0;
    // A line or a profile counts only when exactly one is shown, while dots, boxes and ellipses
    // need at least one.
    a.line = count(ID_FIG_LINE, LAYER_REF) == 1;
    a.box = count(ID_FIG_BOX, LAYER_REF) > 0;
    a.ellipse = count(ID_FIG_ELLIPSE, LAYER_REF) > 0;
    a.profile = count(ID_FIG_BXPROFILE, LAYER_BMP) == 1;
    return a;
}

int ItemForFigure(int figure)
{
    // Line (1) and profile (5) measure item 1; every other figure measures item 0.
    return figure == 1 || figure == 5 ? 1 : 0;
}

void CImageMeasureSetup::Preset(int selectionCount, const MeasureAvailability& available)
{
    count = selectionCount;
    start = 0;
    step = lastGoodStep = 1;
    // With a field split, total is twice the count: 10 frames give total 20, count 10 and end 9.
    end = start + count - 1;
    total = fieldSplit ? 2 * count : count;
    // With nothing available the figure falls back to 0.
    figure = std::max(0, available.FirstFigure());
    item = ItemForFigure(figure);
    monoType = std::clamp(theRGBquad.m_monoMode, 0, kMonoTypeCount - 1);
    lineWidth = std::clamp(theCalcSettings.m_nProfileLineWidth, 1, 1024);
    smoothing = std::clamp(theProcessParams.smothing_p, 0, kSmoothingChoiceCount - 1);
    stacked = g_bOutputStacked ? 1 : 0;
    graph3D = g_bOutput3DGraph ? 1 : 0;
    matrix3D = g_bOutput3DMatrix ? 1 : 0;
    ExcludeOutputFlags();
}

void CImageMeasureSetup::StoreShared() const
{
    theCalcSettings.m_nProfileLineWidth = lineWidth;
    // The one width is stored as both the profile and the brightness line width.
    g_nBrightnessLineWidth = lineWidth;
    theProcessParams.smothing_p = smoothing;
    g_bOutputStacked = stacked;
    g_bOutput3DGraph = graph3D;
    g_bOutput3DMatrix = matrix3D;
}

void CImageMeasureSetup::ExcludeOutputFlags()
{
    // At most one output flag survives: stacked beats the other two, then the 3D graph beats the
    // 3D matrix, so graph3D=1 with matrix3D=1 clears matrix3D.
    if (stacked + graph3D + matrix3D > 1) {
        if (stacked)
            graph3D = matrix3D = 0;
        else
            matrix3D = 0;
    }
}

bool CImageMeasureSetup::OutputFlagEnabled(int which) const
{
    // A flag's control is enabled only while no other flag is set.
    const int flags[3] = {stacked, graph3D, matrix3D};
    for (int i = 0; i < 3; ++i)
        if (i != which && flags[i])
            return false;
    return true;
}

void CImageMeasureSetup::OnFigure(int newFigure)
{
    figure = newFigure;
    item = ItemForFigure(figure);
}

void CImageMeasureSetup::Finish()
{
    // A count above total is cut to total with step 1 and a beep; end then follows, e.g. start 2,
    // count 4, step 3 gives end 11.
    if (count > total) {
        count = total;
        step = 1;
        platform::Beep(0);
    }
    count = std::max(1, count);
    end = start + (count - 1) * step;
}

void CImageMeasureSetup::OnCount()
{
    // A bad step falls back to the last accepted one.
    if (step < 1)
        step = std::max(1, lastGoodStep);
    start = std::clamp(start, 0, std::max(0, total - 1));
    count = std::max(1, count);
    end = start + step * (count - 1);
    // A range past the last frame pins end and shrinks count: total 10, start 2, step 3, count 5
    // gives end 14, then count (10-2-1)/3+1 = 3, and Finish sets end 8 (frames 2, 5, 8).
    if (end >= total) {
        end = total - 1;
        count = (total - start - 1) / step + 1;
    }
    Finish();
}

bool CImageMeasureSetup::OnStep()
{
    // A step below 1 is refused with a message, the last good step is restored and false tells the
    // caller.
    if (step < 1) {
        platform::Beep(0);
        platform::MessageBox(kBadValueMessage, platform::kAppCaption, platform::Icon::Information);
        step = std::max(1, lastGoodStep);
        return false;
    }
    lastGoodStep = step;
    // Count follows from the kept range: start 0, end 9, step 4 gives 3.
    count = (end - start) / step + 1;
    Finish();
    return true;
}

void CImageMeasureSetup::OnStart()
{
    start = std::max(0, start);
    if (start > end)
        start = end;
    count = (end - start) / step + 1;
    Finish();
}

void CImageMeasureSetup::OnEnd()
{
    // End stays within start and total-1.
    end = std::max(std::min(end, total - 1), start);
    count = (end - start) / step + 1;
    Finish();
}

void CImageMeasureSetup::OnFieldSplit(bool on)
{
    // Switching fields doubles or halves start, count and total (odd values lose their half), then
    // OnCount re-clamps the range.
    if (on == (fieldSplit != 0))
        return;
    fieldSplit = on ? 1 : 0;
    if (on) {
        start *= 2;
        count *= 2;
        total *= 2;
    } else {
        start /= 2;
        count /= 2;
        total /= 2;
    }
    OnCount();
}

// ----- FFT set-up ------------------------------------------------------------------------------

namespace {

const CElement* FirstBoxSelect(CZorvelDoc& doc)
{
    // Looks in the full box-select list rather than the shown one.
    const CFigureList* list = doc.GetFigureList(ID_FIG_BOXSELECT, LAYER_REF);
    return list && !list->empty() ? list->front() : nullptr;
}

}  // namespace

bool HasBoxSelect(CZorvelDoc& doc)
{
    return FirstBoxSelect(doc) != nullptr;
}

void SetBatchHeaderChoices(int measuredItem, int measuringFigure)
{
    CCalcSettings& s = theCalcSettings;
    s.m_nAnalysisType = measuredItem;
    s.m_nMeasuredKind = measuringFigure;
    // Item -1 marks an FFT run, which also carries the FFT window, axis limit and axis exclusion.
    if (measuredItem == -1) {
        s.m_nFftWindow = g_nFftWindow;
        s.m_nFftProfileAxis = g_nProfileLimit;
        s.m_bFftFilterOut = g_bFftExcludeAxis;
    }
}

void PresetFftSpectrum(CZorvelDoc& doc, int count, int imageWidth, int imageHeight,
                       bool moveAllowed, CFftSpectrumState& state)
{
    state.SetInputSize(imageWidth, imageHeight);
    state.m_nSizeIndex = FftPresetIndex(imageWidth, imageHeight);
    if (const CElement* box = FirstBoxSelect(doc)) {
        const Vec2 at = box->GetPosition();
        // Rounds to the nearest pixel, maps non-finite values to 0 and clamps to the offset limit.
        const auto pixel = [](double v) {
            return static_cast<int>(std::clamp(std::isfinite(v) ? std::floor(v + 0.5) : 0.0,
                                               double(-kFftOffsetLimit), double(kFftOffsetLimit)));
        };
        // A figure's point is (row, column): its real part is the vertical coordinate.
        state.m_nTop = pixel(at.real());
        state.m_nLeft = pixel(at.imag());
    }
    // The range covers every frame with step 1; the field total is twice the frame count.
    count = std::max(0, count);
    state.m_bFieldSeparation = 0;
    state.m_nCount = count;
    state.m_nFrom = 0;
    state.m_nTo = count - 1;
    state.m_nInterval = 1;
    state.m_nFrameTotal = count;
    state.m_nFieldTotal = 2 * count;
    state.m_nTotal = count;
    state.m_bRealLength = g_bFftRealLength;
    state.m_bExcludeAxis = g_bFftExcludeAxis;
    state.m_bMoveAllowed = moveAllowed ? 1 : 0;
    state.m_nRescaleIndex = theRGBquad.m_widthResampling;
    state.m_nMonoType = std::clamp(theRGBquad.m_monoMode, 0, kMonoTypeCount - 1);
}

bool ApplyFftSpectrum(CZorvelDoc& doc, const CFftSpectrumState& state, CImageMeasureSetup& setup)
{
    const FftSizeEntry& size =
        kFftSizes[static_cast<std::size_t>(std::clamp(state.m_nSizeIndex, 0, kFftSizeCount - 1))];
    std::unique_ptr<CFFT2d>& fft = theMeasureTargets.spectrumFft;
    // The shared FFT is kept only when its size matches; a failed creation returns false and
    // leaves the set-up untouched.
    if (fft && fft->m_size != size.size)
        fft.reset();
    if (fft) {
        fft->SetWindow(g_nFftWindow);
    } else {
        fft = CFFT2d::Create(size.log2, g_nFftWindow);
        if (!fft)
            return false;
    }
    fft->FillFactors();
    fft->m_bandFrom = state.m_nLowerN;
    fft->m_bandTo = state.m_nUpperN;
    fft->m_regionTop = state.m_nTop;
    fft->m_regionLeft = state.m_nLeft;
    g_bFftRealLength = state.m_bRealLength;
    g_bFftExcludeAxis = state.m_bExcludeAxis;
    theRGBquad.m_widthResampling = state.m_nRescaleIndex;

    // Figure 7 runs over the box selection, 6 over the whole image; item -1 matches the FFT header
    // choice.
    setup.figure = FirstBoxSelect(doc) ? 7 : 6;
    setup.item = -1;
    // Count and step are at least 1 and end is derived from them, as in Finish.
    setup.count = std::max(1, state.m_nCount);
    setup.start = std::max(0, state.m_nFrom);
    setup.step = std::max(1, state.m_nInterval);
    setup.end = setup.start + (setup.count - 1) * setup.step;
    setup.total = state.m_nTotal;
    setup.fieldSplit = state.m_bFieldSeparation;
    setup.fieldOrder = state.m_nFieldOrder;
    setup.frameMode = state.m_nFrameMode;
    setup.stacked = g_bOutputStacked;
    setup.graph3D = g_bOutput3DGraph;
    setup.matrix3D = g_bOutput3DMatrix;
    setup.ExcludeOutputFlags();
    // The graph smoothing chosen in the measurement set-up (smothing_p) holds for the FFT too.
    setup.smoothing = std::clamp(theProcessParams.smothing_p, 0, kSmoothingChoiceCount - 1);
    setup.monoType = std::clamp(state.m_nMonoType, 0, kMonoTypeCount - 1);
    return true;
}
