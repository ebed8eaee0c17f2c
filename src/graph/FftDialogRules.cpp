/*
 * Defines the FFT size table and the process-wide FFT and test-pattern settings, and keeps the two
 * FFT dialogs' values consistent. CFftDialogState ties the band's lower limit to the window and
 * its upper limit to the chosen size. It remembers the previous choices, so choosing the same size
 * or window again changes nothing. CFftSpectrumState adds exclusive output formats and the
 * enabling of the field and move-region controls. It also has range rules that keep from, to,
 * count and interval on one stride inside the frames available.
 */
#include "graph/FftDialogRules.h"

#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>

const std::array<FftSizeEntry, kFftSizeCount> kFftSizes = {{
    {"2048x2048", 2048, 11, 1024},
    {"1024x1024", 1024, 10, 512},
    {" 512x512", 512, 9, 256},
    {" 256x256", 256, 8, 128},
    {" 128x128", 128, 7, 64},
    {"  64x64", 64, 6, 32},
    {"  32x32", 32, 5, 16},
}};
const std::array<const char*, 4> kFftWindowTexts = {"なし", "Hanning", "Hamming", "Blackman"};

int g_nFftWindow = 0;
int g_bFftExcludeAxis = 1;
int g_bFftRealLength = 1;
int g_bFftMoveRegion = 0;
int g_bOutputStacked = 0;
int g_bOutput3DGraph = 0;
int g_bOutput3DMatrix = 0;
int g_nProfileLimit = 0;
TestPatternSettings g_testPattern;

// Example: 700 x 500 matches no entry, so the smaller side, 500, picks the first size not above
// it: 256 at index 3. Sides under 32 fall through to index 6.
int FftPresetIndex(int width, int height)
{
    for (int i = 0; i < kFftSizeCount; ++i)
        if (kFftSizes[i].size == width && kFftSizes[i].size == height)
            return i;
    const int side = std::min(width, height);
    for (int i = 0; i < kFftSizeCount; ++i)
        if (kFftSizes[i].size <= side)
            return i;
    return kFftSizeCount - 1;
}

void CFftDialogState::SetInputSize(int width, int height)
{
    m_strInputSize = platform::Format("入力画像サイズ：%d (巾) x %d (高さ)", width, height);
}

void CFftDialogState::ApplyBandRule()
{
    // Windows 0 to 3 give lower limits 1 to 4; any other value leaves the limit as it was.
    if (g_nFftWindow >= 0 && g_nFftWindow <= 3)
        m_nLowerN = g_nFftWindow + 1;
    m_nPrevWindow = g_nFftWindow;
    if (g_bOutput3DMatrix)
        m_nLowerN = 1;
}

void CFftDialogState::OnOpen()
{
    ApplyBandRule();
    m_nSizeIndex = std::clamp(m_nSizeIndex, 0, kFftSizeCount - 1);
    m_nPrevSizeIndex = m_nSizeIndex;
    m_nUpperN = kFftSizes[static_cast<std::size_t>(m_nSizeIndex)].half;
}

void CFftDialogState::OnSizeChosen(int index)
{
    m_nSizeIndex = std::clamp(index, 0, kFftSizeCount - 1);
    // Only a new size resets the upper limit, so an edited limit survives choosing the same size
    // again.
    if (m_nSizeIndex != m_nPrevSizeIndex) {
        m_nUpperN = kFftSizes[static_cast<std::size_t>(m_nSizeIndex)].half;
        m_nPrevSizeIndex = m_nSizeIndex;
    }
}

void CFftDialogState::OnWindowChosen()
{
    if (g_nFftWindow != m_nPrevWindow)
        ApplyBandRule();
}

// ----- spectrum dialog -------------------------------------------------------------------------

void CFftSpectrumState::OnOpenSpectrum()
{
    OnOpen();
    // The output-format rule may clear g_bOutput3DMatrix, so the band rule runs again at the end
    // and sees the final switch.
    ApplyOutputFormatRule();
    ApplyFieldRule();
    ApplyMoveRegionRule();
    ApplyBandRule();
}

void CFftSpectrumState::ApplyOutputFormatRule()
{
    // The three outputs exclude one another. When all three are set, only the stacked one is kept,
    // and each box stays enabled only while the other two are off.
    if (g_bOutputStacked && g_bOutput3DGraph && g_bOutput3DMatrix)
        g_bOutput3DGraph = g_bOutput3DMatrix = 0;
    enabling.stacked = !g_bOutput3DGraph && !g_bOutput3DMatrix;
    enabling.graph3d = !g_bOutputStacked && !g_bOutput3DMatrix;
    enabling.matrix3d = !g_bOutputStacked && !g_bOutput3DGraph;
}

void CFftSpectrumState::ApplyFieldRule()
{
    enabling.fieldOrder = m_bFieldSeparation != 0;
    enabling.frameMode = m_bFieldSeparation == 0;
}

void CFftSpectrumState::ApplyMoveRegionRule()
{
    enabling.moveRegion = m_bMoveAllowed && m_nInterval == 1 && !m_bFieldSeparation;
    if (!enabling.moveRegion)
        g_bFftMoveRegion = 0;
}

void CFftSpectrumState::OnOutputFormatClicked()
{
    ApplyOutputFormatRule();
    ApplyFieldRule();
    ApplyMoveRegionRule();
    ApplyBandRule();
}

void CFftSpectrumState::Limit()
{
    // Example: 12 frames asked of 10, starting at 0, give a count of 10, an interval of 1 and To =
    // 9.
    if (m_nCount > m_nTotal) {
        m_nCount = m_nTotal;
        m_nInterval = 1;
        m_nTo = m_nFrom + m_nTotal - 1;
        platform::Beep(0);
    }
    m_nTo = m_nFrom + (m_nCount - 1) * m_nInterval;
}

void CFftSpectrumState::CountRule()
{
    m_nTo = m_nFrom + m_nInterval * (m_nCount - 1);
    // Example: total 10, from 4, interval 3 and count 3 give To = 10, past the end. The count
    // becomes (10 - 4 - 1) / 3 + 1 = 2, and Limit sets To = 7, the last frame on the stride.
    if (m_nTo >= m_nTotal) {
        m_nTo = m_nTotal - 1;
        m_nCount = (m_nTotal - m_nFrom - 1) / m_nInterval + 1;
        Limit();
    }
}

void CFftSpectrumState::OnCountLeft()
{
    m_nInterval = std::max(1, m_nInterval);
    // The range never starts beyond the frames available.
    m_nFrom = std::clamp(m_nFrom, 0, std::max(0, m_nTotal - 1));
    CountRule();
}

bool CFftSpectrumState::OnIntervalLeft()
{
    // The rules run with the interval as entered; a refused interval reapplies the move-region
    // rule after it is set back to 1.
    OnOutputFormatClicked();
    bool accepted = true;
    if (m_nInterval <= 0) {
        platform::Beep(0);
        platform::MessageBox(kBadValueMessage, platform::kAppCaption, platform::Icon::Information);
        // The range arithmetic divides by the interval: it goes back to 1.
        m_nInterval = 1;
        ApplyMoveRegionRule();
        accepted = false;
    }
    m_nCount = (m_nTo - m_nFrom) / m_nInterval + 1;
    Limit();
    return accepted;
}

void CFftSpectrumState::OnFromLeft()
{
    m_nInterval = std::max(1, m_nInterval);
    m_nFrom = std::clamp(m_nFrom, 0, std::max(0, m_nTotal - 1));
    if (m_nTo < m_nFrom)
        m_nFrom = m_nTo;
    m_nCount = (m_nTo - m_nFrom) / m_nInterval + 1;
    Limit();
}

void CFftSpectrumState::OnToLeft()
{
    m_nInterval = std::max(1, m_nInterval);
    if (m_nTo >= m_nTotal)
        m_nTo = m_nTotal - 1;
    if (m_nTo < m_nFrom)
        m_nTo = m_nFrom;
    m_nCount = (m_nTo - m_nFrom) / m_nInterval + 1;
    Limit();
}

void CFftSpectrumState::OnFieldSeparationClicked()
{
    ApplyFieldRule();
    if (m_bFieldSeparation) {
        // Each frame holds two fields, so a start of 5 and a count of 3 become 10 and 6; switching
        // back halves them, truncating.
        m_nFrom *= 2;
        m_nCount *= 2;
        m_nTotal = m_nFieldTotal;
    } else {
        m_nTotal = m_nFrameTotal;
        m_nFrom /= 2;
        m_nCount /= 2;
    }
    m_nInterval = std::max(1, m_nInterval);
    CountRule();
}
