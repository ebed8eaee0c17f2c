/*
 * Tests the FFT dialog's rule objects without any window: preset sizes picked from the image size,
 * the frequency band set from the window type and FFT size, frame-range arithmetic, field
 * separation, and the enabling of the move-region and output-format options. The dialog states
 * read and write process-wide globals such as g_nFftWindow and g_bOutput3DMatrix. Tests that
 * change those globals hold a GlobalsGuard so later tests start from the same values.
 */
#include "graph/FftDialogRules.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

namespace {

// Snapshots the five globals on construction and writes them back in the destructor, which also
// runs when an ASSERT returns from the test early.
struct GlobalsGuard {
    int window = g_nFftWindow, stacked = g_bOutputStacked, graph = g_bOutput3DGraph,
        matrix = g_bOutput3DMatrix, move = g_bFftMoveRegion;
    ~GlobalsGuard()
    {
        g_nFftWindow = window;
        g_bOutputStacked = stacked;
        g_bOutput3DGraph = graph;
        g_bOutput3DMatrix = matrix;
        g_bFftMoveRegion = move;
    }
};

TEST(FftDialogRules, PresetSizes)
{
    // The cases cover a non-square image, an exact size, a very small image and a very large one.
    EXPECT_EQ(kFftSizes[FftPresetIndex(640, 480)].size, 256);
    EXPECT_EQ(kFftSizes[FftPresetIndex(512, 512)].size, 512);
    EXPECT_EQ(kFftSizes[FftPresetIndex(20, 20)].size, 32);
    EXPECT_EQ(kFftSizes[FftPresetIndex(4096, 3000)].size, 2048);
}

TEST(FftDialogRules, BandFollowsWindowAndSize)
{
    GlobalsGuard guard;
    g_bOutput3DMatrix = 0;
    const struct {
        int window, lower;
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}};
    for (const auto& c : cases) {
        g_nFftWindow = c.window;
        CFftDialogState s;
        s.m_nSizeIndex = 3;  // 256 x 256
        s.m_nUpperN = 7;     // replaced on opening
        s.OnOpen();
        EXPECT_EQ(s.m_nLowerN, c.lower);
        EXPECT_EQ(s.m_nUpperN, 128);
    }
    // With the 3D matrix output on, every window gets a lower edge of 1.
    g_bOutput3DMatrix = 1;
    for (int w = 0; w < 4; ++w) {
        g_nFftWindow = w;
        CFftDialogState s;
        s.OnOpen();
        EXPECT_EQ(s.m_nLowerN, 1);
    }
    g_bOutput3DMatrix = 0;
    g_nFftWindow = 0;
    CFftDialogState s;
    s.m_nSizeIndex = 3;
    s.OnOpen();
    s.m_nUpperN = 50;
    // Choosing the size already selected keeps the user's upper edge of 50; choosing a different
    // size resets it.
    s.OnSizeChosen(3);
    EXPECT_EQ(s.m_nUpperN, 50);
    s.OnSizeChosen(1);
    EXPECT_EQ(s.m_nUpperN, 512);
    s.m_nLowerN = 9;
    s.OnWindowChosen();  // same window: nothing
    EXPECT_EQ(s.m_nLowerN, 9);
    g_nFftWindow = 3;
    // Only a change of window resets the lower edge, here to 3 + 1 = 4.
    s.OnWindowChosen();
    EXPECT_EQ(s.m_nLowerN, 4);
}

// From frame 10 every 3rd frame of 100, the request for 40 shrinks to 30, because 10 + 29 × 3 = 97
// is the last frame below 100. The shrink raises no beep.
TEST(FftDialogRules, FrameRangeArithmetic)
{
    platform::ScopedRecordingUi ui;
    CFftSpectrumState s;
    s.m_nTotal = 100;
    s.m_nFrom = 10;
    s.m_nInterval = 3;
    s.m_nCount = 40;
    s.OnCountLeft();
    EXPECT_EQ(s.m_nCount, 30);
    EXPECT_EQ(s.m_nTo, 97);
    EXPECT_TRUE(ui.beeps.empty());

    s.m_nFrom = 0;
    s.m_nInterval = 1;
    s.m_nCount = 150;
    // At interval 1 from frame 0, a count of 150 clamps to the 100 frames, ending at 99.
    s.OnCountLeft();
    EXPECT_EQ(s.m_nCount, 100);
    EXPECT_EQ(s.m_nTo, 99);

    // A range that starts beyond the frames is brought back inside them.
    s.m_nFrom = 500;
    s.m_nCount = 5;
    s.OnCountLeft();
    EXPECT_LT(s.m_nTo, s.m_nTotal);
    EXPECT_GE(s.m_nFrom, 0);

    s.m_nFrom = 20;
    s.m_nTo = 10;
    s.m_nInterval = 2;
    // A start past the end is pulled back to the end, leaving a single frame.
    s.OnFromLeft();
    EXPECT_EQ(s.m_nFrom, 10);
    EXPECT_EQ(s.m_nCount, 1);
    s.m_nTo = 300;
    // An end of 300 is clamped to frame 99, giving (99 - 10) / 2 + 1 = 45 frames. The end then
    // snaps to the last frame actually hit, 10 + 44 × 2 = 98.
    s.OnToLeft();
    EXPECT_EQ(s.m_nCount, (99 - 10) / 2 + 1);
    EXPECT_EQ(s.m_nTo, 10 + (s.m_nCount - 1) * 2);
}

TEST(FftDialogRules, IntervalOfZeroIsSetBackToOne)
{
    platform::ScopedRecordingUi ui;
    CFftSpectrumState s;
    s.m_nTotal = 50;
    s.m_nFrom = 0;
    s.m_nTo = 9;
    // Zero and negative intervals both fail with one message and one beep. The interval is reset
    // to 1 and the count recomputed over frames 0 .. 9 as 10.
    for (int bad : {0, -3}) {
        ui.Clear();
        s.m_nInterval = bad;
        EXPECT_FALSE(s.OnIntervalLeft());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, kBadValueMessage);
        EXPECT_EQ(ui.beeps.size(), 1u);
        EXPECT_EQ(s.m_nInterval, 1);
        EXPECT_EQ(s.m_nCount, 10);
    }
}

TEST(FftDialogRules, FieldSeparationAndMoveRegion)
{
    GlobalsGuard guard;
    CFftSpectrumState s;
    s.m_nFrameTotal = s.m_nTotal = 50;
    s.m_nFieldTotal = 100;
    s.m_nFrom = 5;
    s.m_nCount = 20;
    s.m_nInterval = 2;
    s.m_bFieldSeparation = 1;
    // Turning on field separation doubles the start, count and total (5 → 10, 20 → 40, 50 → 100)
    // and enables the field-order choice. Turning it off restores the frame values.
    s.OnFieldSeparationClicked();
    EXPECT_EQ(s.m_nFrom, 10);
    EXPECT_EQ(s.m_nCount, 40);
    EXPECT_EQ(s.m_nTotal, 100);
    EXPECT_EQ(s.m_nTo, 88);  // 10 + 39 x 2 fits below 100
    EXPECT_TRUE(s.enabling.fieldOrder);
    s.m_bFieldSeparation = 0;
    s.OnFieldSeparationClicked();
    EXPECT_EQ(s.m_nFrom, 5);
    EXPECT_EQ(s.m_nTotal, 50);

    s.m_bMoveAllowed = 1;
    g_bFftMoveRegion = 1;
    s.m_nInterval = 2;
    // An interval other than 1 disables region moving and also clears the global; an interval of 1
    // enables it again.
    s.ApplyMoveRegionRule();
    EXPECT_FALSE(s.enabling.moveRegion);
    EXPECT_EQ(g_bFftMoveRegion, 0);
    s.m_nInterval = 1;
    s.ApplyMoveRegionRule();
    EXPECT_TRUE(s.enabling.moveRegion);

    g_bOutputStacked = 1;
    g_bOutput3DGraph = g_bOutput3DMatrix = 0;
    // Stacked output disables both 3D outputs; with stacked off, all three formats are enabled.
    s.OnOutputFormatClicked();
    EXPECT_TRUE(s.enabling.stacked);
    EXPECT_FALSE(s.enabling.graph3d || s.enabling.matrix3d);
    g_bOutputStacked = 0;
    s.OnOutputFormatClicked();
    EXPECT_TRUE(s.enabling.stacked && s.enabling.graph3d && s.enabling.matrix3d);
    g_bOutputStacked = g_bOutput3DGraph = g_bOutput3DMatrix = 1;
    // When all three formats are set, the rule leaves exactly one of them set.
    s.ApplyOutputFormatRule();
    EXPECT_EQ(g_bOutputStacked + g_bOutput3DGraph + g_bOutput3DMatrix, 1);
}

}  // namespace
