/*
 * Keeps the batch conversion dialog's frame range consistent, applies its check-box interlocks,
 * and defines the global conversion options and batch links. The count, interval, last and first
 * handlers end in FinishRange, which cuts the count to the available input frames, beeping when it
 * must. FinishRange then recomputes the last frame as first + (count - 1) * interval. Field
 * splitting doubles or halves first and count and switches the input total between the unsplit and
 * split counts. UpdateEnabling derives the enabled controls from these members and the global
 * process settings. ApplyEnablingToGlobals clears the process settings that may not be used.
 */
#include "browser/ConvSettings.h"

#include "browser/BatchLinks.h"

#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "platform/Ui.h"

#include <algorithm>

CConversionOptions theConversionOptions;
CBatchLinks theBatchLinks;

const char* WidthRescaleText(int index)
{
    static const char* const kTexts[kWidthRescaleCount] = {
        "画像巾刻み直しなし",    "720 ⇒ 640 (DV対応)", "512 ⇒ 640 (DIG98対応)",
        "1440 ⇒ 1920 (HDV対応)", "720 ⇒ 512",          "352 ⇒ 320 (MPG対応)"};
    // An index outside the table gives an empty string.
    return index >= 0 && index < kWidthRescaleCount ? kTexts[index] : "";
}

// The split count is preset to twice the count, and the input total follows the current split
// state. Example: count 100 with kept 25 gives a division of 25; kept 0 or 100 gives 100.
void CConvSettings::PresetRange(int count, int keptFramesPerDivision)
{
    m_nFrameCount = count;
    m_nFirstFrame = 0;
    m_nLastFrame = count - 1;
    m_nStep = m_nLastGoodStep = 1;
    m_nFramesUnsplit = count;
    m_nFramesSplit = 2 * count;
    m_nInputFrames = m_bFieldSplit ? m_nFramesSplit : m_nFramesUnsplit;
    m_nFramesPerDivision =
        keptFramesPerDivision >= 1 && keptFramesPerDivision < count ? keptFramesPerDivision : count;
}

void CConvSettings::PresetTreatmentFromView()
{
    // Brightness conversion is the converted display: show-original off.
    m_bBrightness = theRGBquad.m_showOriginal ? 0 : 1;
    m_bInvert = theRGBquad.m_inverted ? 1 : 0;
    m_bMonochrome = theRGBquad.m_rgbToMonoOnLoad ? 1 : 0;
}

void CConvSettings::StoreTreatmentInView() const
{
    // Reverses PresetTreatmentFromView, with monochrome clamped to 0 or 1.
    theRGBquad.m_showOriginal = m_bBrightness ? 0 : 1;
    theRGBquad.m_inverted = m_bInvert ? 1 : 0;
    theRGBquad.m_rgbToMonoOnLoad = std::clamp(m_bMonochrome, 0, 1);
}

void CConvSettings::FinishRange()
{
    const int n = m_nInputFrames;
    // Example: first 10, count 50, only 30 inputs. The count becomes 30 and the interval 1, with a
    // beep, and the last frame becomes 10 + 29 = 39.
    if (n < m_nFrameCount) {
        m_nFrameCount = n;
        m_nStep = 1;
        m_nLastFrame = m_nFirstFrame + n - 1;
        platform::Beep(0);
    }
    // A division is never longer than the whole count.
    if (m_nFrameCount < m_nFramesPerDivision)
        m_nFramesPerDivision = m_nFrameCount;
    m_nLastFrame = m_nFirstFrame + (m_nFrameCount - 1) * m_nStep;
}

void CConvSettings::CountFromRange()
{
    // The rules divide by the interval: one below 1 never reaches them.
    if (m_nStep < 1)
        m_nStep = std::max(1, m_nLastGoodStep);
    // Example: first 0, last 9, interval 3 gives count 4 (frames 0, 3, 6, 9). A last frame below
    // the first still gives a count of 1.
    m_nFrameCount = std::max(1, (m_nLastFrame - m_nFirstFrame) / m_nStep + 1);
    FinishRange();
}

void CConvSettings::OnCountChanged()
{
    const int n = m_nInputFrames;
    if (m_nStep < 1)
        m_nStep = std::max(1, m_nLastGoodStep);
    // Example: 20 inputs, first 5, interval 4, count 5 gives last 21. Last is then cut to 19 and
    // the count to (20 - 5 - 1) / 4 + 1 = 4, and FinishRange sets last to 17.
    m_nFirstFrame = std::clamp(m_nFirstFrame, 0, std::max(0, n - 1));
    m_nFrameCount = std::max(1, m_nFrameCount);
    m_nLastFrame = m_nFirstFrame + m_nStep * (m_nFrameCount - 1);
    if (m_nLastFrame >= n) {
        m_nLastFrame = n - 1;
        m_nFrameCount = std::max(1, (n - m_nFirstFrame - 1) / m_nStep + 1);
    }
    FinishRange();
}

bool CConvSettings::OnStepChanged()
{
    // A bad interval is never stored as the last good one.
    if (m_nStep <= 0) {
        platform::Beep(0);
        platform::MessageBox(kBadValueMessage, platform::kAppCaption, platform::Icon::Information);
        m_nStep = std::max(1, m_nLastGoodStep);
        return false;
    }
    m_nLastGoodStep = m_nStep;
    // Field-1 replacement is allowed only at interval 1, as UpdateEnabling's replaceField1 also
    // requires.
    if (m_nStep != 1)
        m_bReplaceField1 = 0;
    CountFromRange();
    return true;
}

void CConvSettings::OnLastChanged()
{
    // The last frame is kept within first to inputs - 1 before the count is recomputed.
    if (m_nLastFrame >= m_nInputFrames)
        m_nLastFrame = m_nInputFrames - 1;
    if (m_nLastFrame < m_nFirstFrame)
        m_nLastFrame = m_nFirstFrame;
    CountFromRange();
}

void CConvSettings::OnFirstChanged()
{
    m_nFirstFrame = std::max(0, m_nFirstFrame);
    // A first frame past the last moves down to it.
    if (m_nLastFrame < m_nFirstFrame)
        m_nFirstFrame = m_nLastFrame;
    CountFromRange();
}

void CConvSettings::OnFramesPerDivisionChanged()
{
    // A division holds at least 2 frames and no more than the count, so a count of 1 leaves it at
    // 1.
    if (m_nFramesPerDivision < 2)
        m_nFramesPerDivision = 2;
    if (m_nFrameCount < m_nFramesPerDivision)
        m_nFramesPerDivision = m_nFrameCount;
}

void CConvSettings::OnMonochrome(bool on)
{
    m_bMonochrome = on ? 1 : 0;
    // Turning monochrome off also turns off box cut-out and field split. The split goes through
    // OnFieldSplit so the range converts back to frames.
    if (!on) {
        m_bBoxCutOut = 0;
        if (m_bFieldSplit)
            OnFieldSplit(false);
    }
}

void CConvSettings::OnBrightTrail(bool on)
{
    m_bBrightTrail = on ? 1 : 0;
    // The bright and dark trails exclude each other and field-1 replacement.
    if (on) {
        m_bDarkTrail = 0;
        m_bReplaceField1 = 0;
    }
}

void CConvSettings::OnDarkTrail(bool on)
{
    m_bDarkTrail = on ? 1 : 0;
    if (on) {
        m_bBrightTrail = 0;
        m_bReplaceField1 = 0;
    }
}

void CConvSettings::OnDivisionCheck(bool on)
{
    m_bDivision = on ? 1 : 0;
    if (on)
        m_bReplaceField1 = 0;
    // Output per division and frames per division are enabled exactly while division is checked.
    m_bOutputEachDivisionEnabled = m_bFramesPerDivisionEnabled = on;
}

void CConvSettings::OnReplaceField1(bool on)
{
    m_bReplaceField1 = on ? 1 : 0;
    // Turning it on switches off everything it excludes and disables the division controls.
    // Turning it off re-enables two of them but not frames per division.
    if (on) {
        m_bBoxCutOut = m_bBrightTrail = m_bDarkTrail = m_bDivision = m_bOutputEachDivision = 0;
        m_bDivisionEnabled = m_bOutputEachDivisionEnabled = m_bFramesPerDivisionEnabled = false;
    } else {
        m_bDivisionEnabled = m_bOutputEachDivisionEnabled = true;
    }
}

void CConvSettings::EnableByTrail()
{
    const bool trail = m_bBrightTrail == 1 || m_bDarkTrail == 1;
    m_bDivisionEnabled = m_bOutputEachDivisionEnabled = m_bFramesPerDivisionEnabled = trail;
}

void CConvSettings::OnFieldSplit(bool on)
{
    const int was = m_bFieldSplit;
    m_bFieldSplit = on ? 1 : 0;
    if (on)
        m_bReplaceField1 = 0;
    // Doubling or halving happens only on a real change. Example: first 7 and count 9 halve to 3
    // and 4 by integer division.
    if (on && !was) {
        m_nFirstFrame *= 2;
        m_nFrameCount *= 2;
        m_nInputFrames = m_nFramesSplit;
    } else if (!on && was) {
        m_nFirstFrame /= 2;
        m_nFrameCount /= 2;
        m_nInputFrames = m_nFramesUnsplit;
    }
    // The count rule then fits the converted range to the new input total.
    OnCountChanged();
}

ConvEnabling CConvSettings::UpdateEnabling() const
{
    ConvEnabling e;
    const bool trail = m_bBrightTrail == 1 || m_bDarkTrail == 1;
    e.division = m_bDivisionEnabled;
    e.outputEachDivision = m_bOutputEachDivisionEnabled;
    e.framesPerDivision = m_bFramesPerDivisionEnabled;
    e.boxCutOut = m_bBoxCutOutEnabled != 0;
    e.background = m_bBackgroundEnabled != 0;
    e.loadArrangement = m_bTrimming != 0;
    e.fieldOrder = m_bFieldSplit == 1;
    e.fieldMode = m_bFieldSplit == 0;
    e.base = theProcessSettings.SubtractBackground != 0;
    // Marks need a trail, monochrome, background subtraction and the background control enabled.
    e.marks = trail && m_bMonochrome == 1 && theProcessSettings.SubtractBackground &&
              m_bBackgroundEnabled;
    e.trailRgb = m_bBrightTrail == 1 && m_bMonochrome == 1;
    e.fieldSplit = m_bMonochrome == 1 && !m_bReplaceField1;
    e.replaceField1 = m_bFieldSplit == 0 && m_nStep == 1;
    e.step = !m_bReplaceField1;
    return e;
}

void CConvSettings::ApplyEnablingToGlobals(const ConvEnabling& enabling) const
{
    if (!enabling.marks)
        theProcessSettings.MarkStart = theProcessSettings.MarkEnd = 0;
    if (!enabling.trailRgb)
        theProcessSettings.ColorCoding = 0;
}

bool CConvSettings::SetMarkThreshold(double value)
{
    // The negated range test also rejects NaN.
    if (!(value >= kMarkThresholdMin && value <= kMarkThresholdMax)) {
        platform::MessageBox(kMarkThresholdRangeMessage);
        return false;
    }
    theProcessSettings.MarkThreshold = value;
    return true;
}
