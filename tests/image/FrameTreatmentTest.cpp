/*
 * Unit tests for TreatFrame and ComputeMarkThresholds on tiny hand-built frames made with the
 * ImageTestUtil helpers. RunImages bundles the run's images and state the way the caller keeps
 * them, so that TreatFrame can create or replace images through the pointers and a test can
 * inspect them afterwards. Each test builds settings, treats one or more frames in order and
 * compares raw bytes or 16-bit samples; SettingsGuard restores the global display settings that
 * tests change. Covered are mark thresholds and marks, colour coding, restarting a run, clamped
 * subtraction, mismatched backgrounds, averaging, output channels and reference operations.
 */
#include "ImageTestUtil.h"

#include "image/Dib.h"
#include "image/DibProc.h"
#include "image/FrameTreatment.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

using namespace imagetest;
using V = std::vector<int>;

namespace {

// A run's images kept by the test, as the document keeps them.
struct RunImages {
    std::unique_ptr<CDib> trajectory, startMark, endMark, background;
    // These pointers refer to this object's own members, so a copied RunImages would still update
    // the original's images.
    CProcessRunImages images{&trajectory, &startMark, &endMark, &background, 0, nullptr};
    CProcessRunState run;

    FrameTreatment Treat(std::unique_ptr<CDib>& frame, const CProcessSettings& s,
                         bool running = true)
    {
        // Running defaults to true; outside a run (false) the run images are left alone.
        return TreatFrame(frame, s, running, images, run);
    }
};

CProcessSettings MaxRun()
{
    CProcessSettings s;
    s.ProcessMode = PROCESS_MAX;
    return s;
}

}  // namespace

// ---- thresholds of the marks ----

TEST(MarkThresholds, BetweenBaseAndTheFramesExtreme)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = false;
    struct Case {
        std::initializer_list<int> samples;
        bool maxMode;
        int base;
        double percent;
        int t8, t16;
    } cases[] = {
        {{128, 228, 10, 140}, true, 128, 25.0, 153, 153},   // 128 + trunc(100 x 0.25)
        {{128, 100, 120, 90}, true, 128, 25.0, 128, 128},   // nothing above the base
        {{128, 28, 200, 140}, false, 128, 25.0, 103, 103},  // 128 - trunc(100 x 0.25)
        {{128, 130, 200, 140}, false, 128, 25.0, 128, 128},
        {{0, 255, 0, 0}, true, 0, 90.0, 229, 229},  // trunc(229.5)
        {{0, 1, 0, 0}, true, 300, 90.0, 255, 300},  // a base above 255: 8 bits limited
    };
    // In max mode the threshold is base + trunc((frame max - base) x percent / 100): 228 over base
    // 128 at 25 % gives 128 + 25 = 153. When no sample lies beyond the base, the threshold is the
    // base itself.
    for (const Case& c : cases) {
        auto frame = MakeGrey(4, 1, c.samples);
        const MarkThresholds t = ComputeMarkThresholds(*frame, c.maxMode, c.base, c.percent);
        EXPECT_EQ(t.threshold8, c.t8) << c.base << " " << c.percent;
        EXPECT_EQ(t.threshold16, c.t16) << c.base << " " << c.percent;
    }
}

TEST(MarkThresholds, SixteenBitSamplesNeverWrap)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = true;
    theDisplaySettings.displayShift = 4;
    auto frame = MakeGrey(2, 1);
    SetSamples16(*frame, {65535, 65000});
    // 65000 + trunc(535 x 0.9) stays below 65536; through the shift table it shows as 255.
    MarkThresholds t = ComputeMarkThresholds(*frame, true, 65000, 90.0);
    // 65535 - 65000 = 535, times 0.9 is 481.5, truncated to 481, so 65481; shifted right by 4 it
    // exceeds 255 and is capped there.
    EXPECT_EQ(t.threshold16, 65481);
    EXPECT_EQ(t.threshold8, 255);
    SetSamples16(*frame, {0, 4000});
    t = ComputeMarkThresholds(*frame, false, 1600, 50.0);  // 1600 - 800
    EXPECT_EQ(t.threshold16, 800);
    EXPECT_EQ(t.threshold8, 50);  // 800 >> 4
}

TEST(FrameTreatment, StartMarkColoursWhatLiesAboveTheThreshold)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = false;
    RunImages r;
    CProcessSettings s = MaxRun();
    s.MarkStart = 1;
    s.MarkStartColor = MARK_RED;
    auto frame = MakeGrey(4, 1, {128, 228, 152, 153});
    const FrameTreatment done = r.Treat(frame, s);
    // A red mark needs colour, so the frame is replaced by a 24-bit copy.
    EXPECT_TRUE(done.frameReplaced);
    ASSERT_EQ(frame->GetBitCount(), 24);
    ASSERT_TRUE(r.startMark);
    // Samples at or above 153 are marked: 228 and 153 turn red, while 152 stays grey.
    EXPECT_EQ(r.run.threshold8, 153);
    // Below 153 the frame stays grey; the rest is red (blue, green, red bytes).
    EXPECT_EQ(Bytes(*frame), (V{128, 128, 128, 0, 0, 255, 152, 152, 152, 0, 0, 255}));
    // The mark is made once: the second frame only gets it laid over.
    auto second = MakeGrey(4, 1, {0, 0, 0, 0});
    r.Treat(second, s);
    // The frame of zeros shows the running maximum, still the first frame, with the kept mark laid
    // over it.
    EXPECT_EQ(Bytes(*second), (V{128, 128, 128, 0, 0, 255, 152, 152, 152, 0, 0, 255}));
}

TEST(FrameTreatment, EndMarkWhenTheLastRowIsTaken)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = false;
    RunImages r;
    CProcessSettings s;
    s.ProcessMode = PROCESS_MIN;
    s.MarkEnd = 1;
    s.MarkEndColor = MARK_WHITE;
    auto first = MakeGrey(3, 1, {128, 128, 128});
    r.Treat(first, s);
    // No end mark until MarkEndPending says the last frame has come.
    EXPECT_FALSE(r.endMark);
    s.MarkEndPending = 1;
    auto last = MakeGrey(3, 1, {28, 120, 128});
    EXPECT_FALSE(r.Treat(last, s).frameReplaced);  // white marks keep the frame grey
    ASSERT_TRUE(r.endMark);
    EXPECT_EQ(r.run.threshold8, 103);
    // The dark object (103 and below) takes the white mark over the running minimum.
    EXPECT_EQ(Bytes(*last), (V{255, 120, 128}));
}

// A frame on which both marks are due (a one-frame run) gets the start mark only.
TEST(FrameTreatment, ADueStartMarkWinsOverTheEndMark)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = false;
    RunImages r;
    CProcessSettings s = MaxRun();
    s.MarkStart = 1;
    s.MarkStartColor = MARK_RED;
    s.MarkEnd = 1;
    s.MarkEndColor = MARK_GREEN;
    s.MarkEndPending = 1;
    auto frame = MakeGrey(2, 1, {128, 228});
    r.Treat(frame, s);
    EXPECT_TRUE(r.startMark);
    EXPECT_FALSE(r.endMark);
    // Only the red start mark is drawn; 228 lies above the threshold and is coloured.
    EXPECT_EQ(Bytes(*frame), (V{128, 128, 128, 0, 0, 255}));
}

TEST(FrameTreatment, ColourCodingGoesRedGreenBlue)
{
    RunImages r;
    CProcessSettings s = MaxRun();
    s.ColorCoding = 1;
    std::vector<V> got;
    for (int i = 0; i < 5; ++i) {
        auto frame = MakeGrey(5, 1);
        frame->RowPtr(0)[i] = 200;  // the object moves one pixel per frame
        r.Treat(frame, s);
        got.push_back(Bytes(*frame));
    }
    // The first frame stays as it is; then red, green, blue, red (bytes blue, green, red).
    EXPECT_EQ(got.back(), (V{200, 200, 200, 0, 0, 200, 0, 200, 0, 200, 0, 0, 0, 0, 200}));
    // The frame shows the whole coded trajectory, not only its own object.
    EXPECT_EQ(Bytes(*r.trajectory), got.back());
}

TEST(FrameTreatment, RestartKeepsAccumulatingIntoTheSameTrajectory)
{
    RunImages r;
    CProcessSettings s = MaxRun();
    auto a = MakeGrey(3, 1, {10, 0, 0});
    r.Treat(a, s);
    const CDib* kept = r.trajectory.get();
    // A pause: a load outside the run changes nothing of it.
    auto between = MakeGrey(3, 1, {99, 99, 99});
    r.Treat(between, s, false);
    EXPECT_EQ(Bytes(*r.trajectory), (V{10, 0, 0}));
    auto b = MakeGrey(3, 1, {0, 20, 0});
    r.Treat(b, s);
    // The same image object, so a pause and restart keep accumulating into what was already there.
    EXPECT_EQ(r.trajectory.get(), kept);  // updated in place
    EXPECT_EQ(Bytes(*r.trajectory), (V{10, 20, 0}));
}

TEST(FrameTreatment, SubtractionClampsInWideIntegers)
{
    SettingsGuard guard;
    struct Case {
        int base, meanCorrection, backgroundMean;
        V expected;
    } cases[] = {
        {128, 0, 0, {128, 0, 255, 228}},  // 128 + s - b
        {0, 0, 0, {0, 0, 200, 100}},      // negative results stop at 0
        {65535, 0, 0, {255, 255, 255, 255}},
        {128, 1, 40, {78, 0, 255, 178}},  // 128 + 40 - the frame's mean 90
    };
    for (const Case& c : cases) {
        RunImages r;
        r.background = MakeGrey(4, 1, {50, 200, 0, 0});
        r.images.backgroundMean = c.backgroundMean;
        CProcessSettings s;
        s.SubtractBackground = 1;
        s.SubtractBase = c.base;
        s.SubtractMeanCorrection = c.meanCorrection;
        auto frame = MakeGrey(4, 1, {50, 10, 200, 100});
        // Background {50, 200, 0, 0} against frame {50, 10, 200, 100} with base 128 gives 128,
        // -62, 328, 228, clamped to 128, 0, 255, 228. With mean correction the frame mean is 360 /
        // 4 = 90, so the offset is 128 + 40 - 90 = 78.
        EXPECT_TRUE(r.Treat(frame, s, false).subtracted);
        EXPECT_EQ(Bytes(*frame), c.expected) << c.base;
    }
}

TEST(FrameTreatment, SixteenBitSubtractionRendersTheBytesAgain)
{
    SettingsGuard guard;
    theDisplaySettings.useOriginalIntensity = true;
    theDisplaySettings.displayShift = 8;
    RunImages r;
    r.background = MakeGrey(3, 1);
    SetSamples16(*r.background, {0, 200, 0});
    auto frame = MakeGrey(3, 1);
    SetSamples16(*frame, {60000, 10, 256});
    CProcessSettings s;
    s.SubtractBackground = 1;
    s.SubtractBase = 65535;  // 60000 + 65535 must not wrap
    r.Treat(frame, s, false);
    // 60000 + 65535 and 256 + 65535 clamp at 65535; 10 + 65535 - 200 = 65345.
    EXPECT_EQ(Samples16(*frame), (V{65535, 65345, 65535}));
    s.SubtractBase = 0;
    SetSamples16(*frame, {60000, 10, 256});
    r.Treat(frame, s, false);
    EXPECT_EQ(Samples16(*frame), (V{60000, 0, 256}));
    // With shift 8: 60000 >> 8 = 234, 0 stays 0, and 256 >> 8 = 1.
    EXPECT_EQ(Bytes(*frame), (V{234, 0, 1}));
}

TEST(FrameTreatment, AMismatchedBackgroundIsSkippedAndToldOncePerRun)
{
    platform::ScopedRecordingUi ui;
    RunImages r;
    r.background = MakeGrey(4, 1, {1, 2, 3, 4});
    CProcessSettings s;
    s.SubtractBackground = 1;
    for (int i = 0; i < 3; ++i) {
        auto colour = MakeColour(4, 1);
        const FrameTreatment done = r.Treat(colour, s, false);
        EXPECT_TRUE(done.backgroundSkipped);
        EXPECT_FALSE(done.subtracted);
        // A 24-bit frame against a grey background is left as made: 4 pixels x 3 bytes of zero.
        EXPECT_EQ(Bytes(*colour), V(12, 0));
        auto small = MakeGrey(3, 1, {7, 7, 7});
        r.Treat(small, s, false);
        // A frame of a different size is skipped the same way.
        EXPECT_EQ(Bytes(*small), (V{7, 7, 7}));
    }
    // Three colour frames and three small frames give a single warning for the run.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kBackgroundMismatchMessage);
    EXPECT_EQ(ui.messages[0].icon, platform::Icon::Warning);
    // After the run state is reset, the next mismatch warns again.
    r.run.Reset();
    auto again = MakeColour(4, 1);
    r.Treat(again, s, false);
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST(FrameTreatment, AveragingStartsAnAccumulatorAndAddsTheFrames)
{
    RunImages r;
    CProcessSettings s;
    s.ProcessMode = PROCESS_AVERAGE;
    auto a = MakeGrey(2, 1, {10, 20});
    EXPECT_TRUE(r.Treat(a, s).backgroundStarted);
    ASSERT_TRUE(r.background && r.background->IsAccumulator());
    auto b = MakeGrey(2, 1, {11, 20});
    EXPECT_FALSE(r.Treat(b, s).backgroundStarted);
    // (10 + 11) / 2 = 10.5 floors to 10; (20 + 20) / 2 = 20.
    EXPECT_EQ(Bytes(*r.background), (V{10, 20}));  // floor(21 / 2)
    EXPECT_EQ(Bytes(*b), (V{10, 20}));             // the frame shows the running mean
    auto c = MakeGrey(2, 1, {12, 21});
    r.Treat(c, s);
    // (10 + 11 + 12) / 3 = 11 and (20 + 20 + 21) / 3 = 20.33, floored to 20.
    EXPECT_EQ(Bytes(*r.background), (V{11, 20}));
}

TEST(FrameTreatment, OutputChannelsAndReferenceOperations)
{
    struct Case {
        int channel;
        V expected;  // of a grey sample 100 (blue, green, red)
    } cases[] = {{1, {100, 100, 100}}, {2, {0, 0, 100}},   {3, {0, 100, 0}},  {4, {100, 0, 0}},
                 {5, {0, 100, 100}},   {6, {100, 0, 100}}, {7, {100, 100, 0}}};
    for (const Case& c : cases) {
        RunImages r;
        CProcessSettings s;
        s.OutputChannel = c.channel;
        auto frame = MakeGrey(1, 1, {100});
        // Every channel choice replaces the grey frame with a 24-bit one: 1 copies the sample to
        // all three bytes, 2 to 4 to red, green or blue alone, and 5 to 7 to two of them.
        EXPECT_TRUE(r.Treat(frame, s, false).frameReplaced);
        EXPECT_EQ(Bytes(*frame), c.expected) << c.channel;
    }
    auto reference = MakeGrey(3, 1, {50, 150, 0});
    for (int op : {0, 1, 2}) {
        RunImages r;
        r.images.reference = reference.get();
        CProcessSettings s;
        s.ReferenceOperation = op;
        auto frame = MakeGrey(3, 1, {100, 100, 100});
        r.Treat(frame, s, false);
        // Operation 1 takes the per-pixel maximum with the reference and 2 the minimum: max(100,
        // {50, 150, 0}) and min(100, {50, 150, 0}).
        EXPECT_EQ(Bytes(*frame), op == 0   ? (V{100, 100, 100})
                                 : op == 1 ? (V{100, 150, 100})
                                           : (V{50, 100, 0}));
    }
}

TEST(FrameTreatment, NothingHappensOutsideARunOrWithoutSettings)
{
    RunImages r;
    auto frame = MakeGrey(2, 1, {5, 6});
    // A MAX run setting outside a run changes neither the frame nor the trajectory.
    const FrameTreatment done = r.Treat(frame, MaxRun(), false);
    EXPECT_FALSE(done.subtracted || done.frameReplaced || done.backgroundStarted);
    EXPECT_FALSE(r.trajectory);
    EXPECT_EQ(Bytes(*frame), (V{5, 6}));
    std::unique_ptr<CDib> none;
    // A null frame is accepted and reports no replacement.
    EXPECT_FALSE(r.Treat(none, MaxRun()).frameReplaced);
}
