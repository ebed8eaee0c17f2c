/*
 * Treats each frame of a processing run. TreatFrame counts it, subtracts the background when it
 * fits, then, by process mode, traces a MAX or MIN trajectory with start and end marks or adds the
 * frame to the averaged background, and finally applies the output channel and the reference
 * merge. The frame travels as a unique_ptr because tracing and channel output may replace a grey
 * frame with a colour copy, which FrameTreatment reports. CProcessRunImages holds the run's images
 * behind pointers that may be null, each step skipping what is absent, while CProcessRunState
 * carries thresholds, the colour channel and the one-time mismatch warning from frame to frame.
 */
#include "image/FrameTreatment.h"

#include "image/Dib.h"
#include "image/DibProc.h"
#include "image/VectorClones.h"
#include "platform/Ui.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using Byte = std::uint8_t;

// Offsets are limited to what can still change a sample, so the sums stay in 32 bits.
int LimitOffset(std::int64_t offset, int largest)
{
    // Since sample minus background lies in -largest..largest, an offset of 2*largest already
    // drives every result to the maximum and -largest every result to 0. Example, 8-bit: 1000
    // becomes 510 without changing any output.
    return static_cast<int>(std::clamp<std::int64_t>(offset, -largest, 2 * std::int64_t(largest)));
}

ZORVEL_VECTOR_CLONES void SubtractRow8(Byte* d, const Byte* b, std::size_t n, int offset)
{
    // Example: sample 100, background 120, offset 30 gives 10; offset 0 would give 0.
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<Byte>(std::clamp(int(d[i]) + offset - int(b[i]), 0, 255));
}

ZORVEL_VECTOR_CLONES void SubtractRow16(std::uint16_t* d, const std::uint16_t* b, std::size_t n,
                                        int offset)
{
    for (std::size_t i = 0; i < n; ++i)
        d[i] = static_cast<std::uint16_t>(std::clamp(int(d[i]) + offset - int(b[i]), 0, 65535));
}

// Colour rows with a fourth byte per pixel keep it.
void SubtractRow32(Byte* d, const Byte* b, std::size_t width, int offset)
{
    for (std::size_t c = 0; c < width; ++c, d += 4, b += 4)
        for (int k = 0; k < 3; ++k)
            d[k] = static_cast<Byte>(std::clamp(int(d[k]) + offset - int(b[k]), 0, 255));
}

// The bytes of a row that hold samples (colour rows: every colour byte).
std::size_t SampleBytes(const CDib& image)
{
    // Leaves out the row padding: a 24-bit row of width 5 gives 15 bytes.
    return std::size_t(image.GetWidth()) * std::size_t(image.PixelBytes());
}

// The target takes the source's pixels; a target of another format is made anew.
void CopyImageInto(std::unique_ptr<CDib>& target, const CDib& source)
{
    // When every property matches, rows are copied in place and the target keeps its allocation;
    // otherwise, including an accumulator target, a new image is made. A failed copy leaves the
    // target null.
    CDib* t = target.get();
    const bool sameFormat =
        t && t->GetWidth() == source.GetWidth() && t->GetHeight() == source.GetHeight() &&
        t->GetBitCount() == source.GetBitCount() && t->m_pixelKind == source.m_pixelKind &&
        t->m_colorFlag == source.m_colorFlag && !t->IsAccumulator() && t->IsAddressable() &&
        t->GetStride() == source.GetStride() &&
        (t->GetSamples16() != nullptr) == (source.GetSamples16() != nullptr);
    if (sameFormat) {
        const std::size_t rowBytes = source.GetStride();
        for (int r = 0; r < source.GetHeight(); ++r) {
            std::memcpy(t->RowPtr(r), source.RowPtr(r), rowBytes);
            if (source.GetSamples16())
                std::copy_n(source.Row16(r), rowBytes, t->Row16(r));
        }
        return;
    }
    auto copy = std::make_unique<CDib>();
    if (copy->CopyFrom(&source))
        target = std::move(copy);
    else
        target.reset();
}

template <bool Max>
ZORVEL_VECTOR_CLONES void MergeBoth(Byte* __restrict f, Byte* __restrict t, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        f[i] = t[i] = Max ? std::max(f[i], t[i]) : std::min(f[i], t[i]);
}

// The running MAX or MIN of plain 8-bit grey or 24-bit frames in one pass: both the frame and
// the trajectory become the merged pixels (what MaxMerge / MinMerge and CopyImageInto make of
// them one after the other). False, with nothing changed, for any other pair.
bool MergeIntoBoth(CDib& frame, CDib& trajectory, bool maxMode)
{
    const int px = frame.PixelBytes();
    const bool plain =
        (px == 1 || px == 3) && frame.GetBitCount() == px * 8 && !frame.GetSamples16() &&
        !trajectory.GetSamples16() && !trajectory.IsAccumulator() && frame.IsAddressable() &&
        trajectory.IsAddressable() && trajectory.PixelBytes() == px &&
        trajectory.GetBitCount() == frame.GetBitCount() &&
        trajectory.GetWidth() == frame.GetWidth() && trajectory.GetHeight() == frame.GetHeight() &&
        trajectory.GetStride() == frame.GetStride() &&
        trajectory.m_pixelKind == frame.m_pixelKind && trajectory.m_colorFlag == frame.m_colorFlag;
    if (!plain)
        return false;
    // Whole rows including padding are merged in one run, which the equal strides allow.
    const std::size_t n = frame.GetStride() * std::size_t(frame.GetHeight());
    if (maxMode)
        MergeBoth<true>(frame.GetBits(), trajectory.GetBits(), n);
    else
        MergeBoth<false>(frame.GetBits(), trajectory.GetBits(), n);
    return true;
}

std::unique_ptr<CDib> MarkedCopy(const CDib& frame, bool maxMode, const CProcessRunState& run,
                                 int colour)
{
    // A MAX run marks the pixels below the threshold, a MIN run those above; null if the copy
    // fails.
    auto copy = std::make_unique<CDib>();
    if (!copy->CopyFrom(&frame))
        return nullptr;
    if (maxMode)
        copy->MarkBelowThreshold(run.threshold8, run.threshold16, colour);
    else
        copy->MarkAboveThreshold(run.threshold8, run.threshold16, colour);
    return copy;
}

bool IsColourFrame(const CDib& frame)
{
    return frame.PixelBytes() >= 3;
}

// Step 2: trajectory of a MAX or MIN run, with its marks.
void TraceFrame(std::unique_ptr<CDib>& frame, const CProcessSettings& s, CProcessRunImages& images,
                CProcessRunState& run, FrameTreatment& result)
{
    // The thresholds come from the frame before any colour copy replaces it. A grey frame turns
    // colour only when a non-white mark or colour coding needs it; marks are made, the trajectory
    // merged, and the marks overlaid last so they stay visible.
    const TraceMarksDue due = BeginTrace(*frame, s, images, run);
    const bool colourMarks = (s.MarkStart && s.MarkStartColor != MARK_WHITE) ||
                             (s.MarkEnd && s.MarkEndColor != MARK_WHITE);
    if (!IsColourFrame(*frame) && (colourMarks || s.ColorCoding)) {
        if (auto colour = MakeColourCopy(*frame)) {
            frame = std::move(colour);
            result.frameReplaced = true;
        }
    }
    MakeTraceMarks(*frame, due, s, images, run);
    MergeTrace(frame, s, images, run);
    OverlayTraceMarks(*frame, s, images);
}

// Step 3: the frame goes into the averaged background.
void AverageFrame(CDib& frame, CProcessRunImages& images, FrameTreatment& result)
{
    // No background slot means this run does not average. The first frame starts a CDibProc
    // accumulator copied from it; if that fails the slot stays empty and the next frame tries
    // again. Later frames are added only to an accumulator with sums.
    if (!images.background)
        return;
    std::unique_ptr<CDib>& background = *images.background;
    if (!background) {
        auto sum =
            std::make_unique<CDibProc>(frame.GetWidth(), frame.GetHeight(), frame.GetBitCount());
        if (!sum->CopyFrom(&frame) || !sum->BeginAccumulate())
            return;
        background = std::move(sum);
        result.backgroundStarted = true;
    } else if (background->IsAccumulator() && background->GetSums()) {
        background->Accumulate(&frame);
    }
}

}  // namespace

// The first frame is the one with no trajectory yet. A start mark is due only then and only while
// its slot is empty; an end mark only once MarkEndPending is set. Thresholds are computed just for
// grey or colour frames, and colour coding restarts at channel 0 on the first frame.
TraceMarksDue BeginTrace(const CDib& frame, const CProcessSettings& s, CProcessRunImages& images,
                         CProcessRunState& run)
{
    const bool first = !images.trajectory || !*images.trajectory;
    TraceMarksDue due;
    due.start = s.MarkStart && first && images.startMark && !*images.startMark;
    due.end = s.MarkEndPending && s.MarkEnd && images.endMark && !*images.endMark;
    if ((due.start || due.end) && (frame.IsGrey() || IsColourFrame(frame))) {
        const MarkThresholds t = ComputeMarkThresholds(frame, s.ProcessMode == PROCESS_MAX,
                                                       s.SubtractBase, s.MarkThreshold);
        run.threshold8 = t.threshold8;
        run.threshold16 = t.threshold16;
    }
    if (s.ColorCoding && first)
        run.colourChannel = 0;
    return due;
}

void MakeTraceMarks(const CDib& frame, const TraceMarksDue& due, const CProcessSettings& s,
                    CProcessRunImages& images, const CProcessRunState& run)
{
    // One mark per frame: a start mark that is due wins over the end mark.
    const bool maxMode = s.ProcessMode == PROCESS_MAX;
    // A due start mark wins; the end mark then waits for a later frame.
    if (due.start && images.startMark)
        *images.startMark = MarkedCopy(frame, maxMode, run, s.MarkStartColor);
    else if (due.end && images.endMark)
        *images.endMark = MarkedCopy(frame, maxMode, run, s.MarkEndColor);
}

void MergeTrace(std::unique_ptr<CDib>& frame, const CProcessSettings& s, CProcessRunImages& images,
                CProcessRunState& run)
{
    const bool maxMode = s.ProcessMode == PROCESS_MAX;
    // Without a trajectory slot the empty local is used, so the frame counts as first and nothing
    // is merged.
    std::unique_ptr<CDib> none;
    std::unique_ptr<CDib>& trajectory = images.trajectory ? *images.trajectory : none;
    const bool first = !trajectory;
    const bool mergedBoth = !first && !s.ColorCoding && images.trajectory &&
                            MergeIntoBoth(*frame, *trajectory, maxMode);
    if (!first && !mergedBoth) {
        if (!maxMode) {
            frame->MinMerge(trajectory.get());
        } else if (s.ColorCoding) {
            // The channel steps 0, 2, 1, 0 ... from frame to frame, starting from the 0 BeginTrace
            // set.
            run.colourChannel = (run.colourChannel + 2) % 3;
            frame->MaxMergeChannel(trajectory.get(), run.colourChannel);
        } else {
            frame->MaxMerge(trajectory.get());
        }
    }
    // The frame now holds the merged pixels, which become the new trajectory; MergeIntoBoth has
    // already written both.
    if (images.trajectory && !mergedBoth)
        CopyImageInto(trajectory, *frame);
}

void OverlayTraceMarks(CDib& frame, const CProcessSettings& s, CProcessRunImages& images)
{
    if (s.MarkStart && images.startMark && *images.startMark)
        frame.OverlayFrom(images.startMark->get());
    if (s.MarkEnd && images.endMark && *images.endMark)
        frame.OverlayFrom(images.endMark->get());
}

bool BackgroundFits(const CDib& frame, const CDib& background)
{
    const int px = frame.PixelBytes();
    // A frame with no pixel bytes never fits.
    return px != 0 && background.PixelBytes() == px && frame.GetWidth() == background.GetWidth() &&
           frame.GetHeight() == background.GetHeight() &&
           frame.GetBitCount() == background.GetBitCount() &&
           frame.m_pixelKind == background.m_pixelKind &&
           frame.m_colorFlag == background.m_colorFlag;
}

std::int64_t SubtractionOffset(const CDib& frame, const CProcessSettings& settings,
                               int backgroundMean)
{
    // Example: base 10 with mean correction, background mean 100, frame mean 90 gives 20; a frame
    // brighter than the background gets a lower offset.
    std::int64_t d = settings.SubtractBase;
    if (settings.SubtractMeanCorrection)
        d += std::int64_t(backgroundMean) - frame.GetMeanLevel();
    return d;
}

int SubtractBackgroundImage(CDib& frame, const CDib& background, std::int64_t offset)
{
    if (!BackgroundFits(frame, background))
        return 0;
    const int height = frame.GetHeight();
    const int px = frame.PixelBytes();
    // The 16-bit path needs 16-bit samples in both; the 8-bit display is then rendered again from
    // them. Returns 0 when the background does not fit, else 1.
    if (frame.Uses16() && background.GetSamples16()) {
        const int d = LimitOffset(offset, 65535);
        const std::size_t width = std::size_t(frame.GetWidth());
        for (int r = 0; r < height; ++r)
            SubtractRow16(frame.Row16(r), background.Row16(r), width, d);
        frame.Render16To8();
        return 1;
    }
    const int d = LimitOffset(offset, 255);
    // Four-byte pixels keep their fourth byte; other rows subtract every sample byte alike.
    for (int r = 0; r < height; ++r) {
        if (px == 4)
            SubtractRow32(frame.RowPtr(r), background.RowPtr(r), std::size_t(frame.GetWidth()), d);
        else
            SubtractRow8(frame.RowPtr(r), background.RowPtr(r), SampleBytes(frame), d);
    }
    return 1;
}

MarkThresholds ComputeMarkThresholds(const CDib& frame, bool maxMode, int base, double percent)
{
    MarkThresholds t;
    const int px = frame.PixelBytes();
    if (px == 0)
        return t;
    const bool wide = frame.Uses16();
    // The start value is one any sample replaces: 0 for MAX, 65535 for MIN. For 8-bit colour only
    // the first three bytes of each pixel count.
    int extreme = maxMode ? 0 : 65535;
    auto take = [&](int v) { extreme = maxMode ? std::max(extreme, v) : std::min(extreme, v); };
    for (int r = 0; r < frame.GetHeight(); ++r) {
        if (wide) {
            const std::uint16_t* p = frame.Row16(r);
            for (int c = 0; c < frame.GetWidth(); ++c)
                take(p[c]);
            continue;
        }
        const Byte* p = frame.RowPtr(r);
        for (int c = 0; c < frame.GetWidth(); ++c, p += px)
            for (int k = 0; k < (px == 1 ? 1 : 3); ++k)
                take(p[k]);
    }
    // Wide integers: a base near 65535 plus a span, or below 0, never wraps.
    std::int64_t threshold = base;
    // The threshold lies percent of the way from base towards the extreme. Example, MAX, base 20,
    // extreme 220, 50 percent: 20 + 100 = 120. When the extreme does not pass the base, the base
    // is used.
    if (maxMode && extreme > base)
        threshold =
            base + static_cast<std::int64_t>(std::trunc((extreme - base) * percent / 100.0));
    else if (!maxMode && extreme < base)
        threshold =
            base - static_cast<std::int64_t>(std::trunc((base - extreme) * percent / 100.0));
    threshold = std::clamp<std::int64_t>(threshold, 0, 65535);
    t.threshold16 = static_cast<int>(threshold);
    // For 16-bit frames the 8-bit threshold is looked up by the 16-bit one in the shift table for
    // displayShift; otherwise it is capped at 255.
    t.threshold8 = wide ? theRGBquad.ShiftTable(theDisplaySettings.displayShift)[threshold]
                        : static_cast<int>(std::min<std::int64_t>(threshold, 255));
    return t;
}

std::unique_ptr<CDib> MakeColourCopy(const CDib& frame)
{
    auto colour = std::make_unique<CDib>();
    if (!colour->CreateRgbFromGrey(&frame))
        return nullptr;
    // A preview copy shows its tone or inversion through its table, not in its samples.
    const RGBQUAD* table = frame.GetColorTable();
    // With no table, entries is 0 and the samples stay as CreateRgbFromGrey made them. Otherwise
    // pixels go through the table, written blue, green, red; indices past the table's entries
    // become black.
    const int entries = table ? frame.GetColorCount() : 0;
    bool ramp = true;
    for (int i = 0; i < entries && ramp; ++i)
        ramp = table[i].rgbRed == i && table[i].rgbGreen == i && table[i].rgbBlue == i;
    if (!ramp) {
        std::array<RGBQUAD, 256> shown{};
        std::copy_n(table, std::min(entries, 256), shown.begin());
        const int width = frame.GetWidth();
        for (int r = 0; r < frame.GetHeight(); ++r) {
            const std::uint8_t* s = frame.RowPtr(r);
            std::uint8_t* d = colour->RowPtr(r);
            for (int c = 0; c < width; ++c, d += 3) {
                const RGBQUAD& q = shown[s[c]];
                d[0] = q.rgbBlue;
                d[1] = q.rgbGreen;
                d[2] = q.rgbRed;
            }
        }
    }
    // The original samples stay with the frame: the intensity readout and a 16-bit write read
    // them.
    if (frame.GetSamples16()) {
        // Failing to keep the 16-bit samples drops the whole copy.
        if (!colour->AllocateUnclearedSamples16())
            return nullptr;
        for (int r = 0; r < frame.GetHeight(); ++r)
            std::copy_n(frame.Row16(r), frame.GetWidth(), colour->Row16(r));
    }
    return colour;
}

int ApplyOutputChannel(std::unique_ptr<CDib>& frame, int channel, bool* replaced)
{
    // Only channels 1 to 7 act; others return 0 with the frame untouched. Channel 1 keeps all
    // colours and returns 1; 2 to 7 clear two or one colours and return the fill's result.
    if (channel <= 0 || channel > 7 || !frame)
        return 0;
    if (!IsColourFrame(*frame)) {
        auto colour = MakeColourCopy(*frame);
        if (!colour)
            return 0;
        frame = std::move(colour);
        if (replaced)
            *replaced = true;
    }
    switch (channel) {
        case 2:
            return frame->FillGreenBlue(0, 0);
        case 3:
            return frame->FillRedBlue(0, 0);
        case 4:
            return frame->FillRedGreen(0, 0);
        case 5:
            return frame->FillBlue(0);
        case 6:
            return frame->FillGreen(0);
        case 7:
            return frame->FillRed(0);
        default:
            return 1;
    }
}

void SubtractFrameBackground(CDib& frame, const CProcessSettings& s, CProcessRunImages& images,
                             CProcessRunState& run, FrameTreatment& result)
{
    const CDib* background = images.background ? images.background->get() : nullptr;
    // A background that does not fit is skipped on each frame, but the warning shows once per run.
    if (!s.SubtractBackground || !background || !frame.IsAddressable())
        return;
    if (BackgroundFits(frame, *background)) {
        SubtractBackgroundImage(frame, *background,
                                SubtractionOffset(frame, s, images.backgroundMean));
        result.subtracted = true;
        return;
    }
    result.backgroundSkipped = true;
    if (!run.backgroundMismatchTold) {
        run.backgroundMismatchTold = true;
        platform::MessageBox(kBackgroundMismatchMessage, platform::kAppCaption,
                             platform::Icon::Warning);
    }
}

void ProcessFrame(std::unique_ptr<CDib>& frame, const CProcessSettings& s, bool running,
                  CProcessRunImages& images, CProcessRunState& run, FrameTreatment& result)
{
    // Tracing and averaging happen only while the run is on; other modes leave the frame alone.
    if (!frame || !frame->IsAddressable() || !running)
        return;
    if (s.ProcessMode == PROCESS_MAX || s.ProcessMode == PROCESS_MIN)
        TraceFrame(frame, s, images, run, result);
    else if (s.ProcessMode == PROCESS_AVERAGE)
        AverageFrame(*frame, images, result);
}

void ApplyFrameOutput(std::unique_ptr<CDib>& frame, const CProcessSettings& s,
                      const CDib* reference, FrameTreatment& result)
{
    if (!frame || !frame->IsAddressable())
        return;
    if (s.OutputChannel != 0)
        ApplyOutputChannel(frame, s.OutputChannel, &result.frameReplaced);
    if (reference) {
        // ReferenceOperation 1 merges by maximum, 2 by minimum, other values do nothing.
        if (s.ReferenceOperation == 1)
            frame->MaxMerge(reference);
        else if (s.ReferenceOperation == 2)
            frame->MinMerge(reference);
    }
}

FrameTreatment TreatFrame(std::unique_ptr<CDib>& frame, const CProcessSettings& s, bool running,
                          CProcessRunImages& images, CProcessRunState& run)
{
    FrameTreatment result;
    if (!frame || !frame->IsAddressable())
        return result;
    // Only addressable frames are counted. Subtraction comes first so the trajectory and the
    // average are built from subtracted frames; the output step comes last so channel and
    // reference never reach the trajectory.
    ++run.frameCount;
    SubtractFrameBackground(*frame, s, images, run, result);
    ProcessFrame(frame, s, running, images, run, result);
    ApplyFrameOutput(frame, s, images.reference, result);
    return result;
}

void ApplyFieldChoice(CDib& frame, int field, int toneAdjust)
{
    // Field 0 does nothing, 1 and 2 interpolate one field, 3 balances the two by their mean
    // levels.
    field = std::clamp(field, 0, 3);
    if (field == 0 || !frame.Is8Bit())
        return;
    if (field == 1 || field == 2) {
        frame.InterpolateField(field == 1 ? 1 : 0);
        return;
    }
    std::uint64_t even = 0, odd = 0;
    const int width = frame.GetWidth();
    for (int r = 0; r + 1 < frame.GetHeight(); r += 2) {
        const Byte* a = frame.RowPtr(r);
        const Byte* b = frame.RowPtr(r + 1);
        for (int c = 0; c < width; ++c) {
            even += a[c];
            odd += b[c];
        }
    }
    const double pixels = double(width) * frame.GetHeight();
    // Example: width 4, height 2, even rows sum 400, odd 360: d = round(40 / 8) = 5 and darker is
    // 1, as the odd rows sum lower. Below toneAdjust, d is added to the darker field; otherwise
    // that field is interpolated.
    const int d =
        static_cast<int>(std::floor(double(even > odd ? even - odd : odd - even) / pixels + 0.5));
    const int darker = even > odd ? 1 : 0;
    if (d < toneAdjust)
        frame.AddToField(darker, d);
    else
        frame.InterpolateField(darker);
}
