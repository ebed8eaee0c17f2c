/*
 * Tests the zoom/speed bar and the FFT options bar against a fake view and a logging document
 * observer. The fixture resets the global theDisplaySettings around each test, registers HintLog
 * on the document and wires FakeView to the bar. The bar keeps speed, shift and FFT scale in
 * theDisplaySettings and pushes texts and ranges to its view. It broadcasts hints through the
 * document only when zoom, shift or FFT scale changes. Free tables and text formatters are checked
 * on their own.
 */
#include "shell/ZoomSpeedBar.h"

#include "document/ZorvelDoc.h"
#include "image/RGBquad.h"

#include <gtest/gtest.h>

namespace {

// Records every hint, plus the int when the payload carries an int*, so a zoom broadcast can be
// checked for its index.
struct HintLog : CDocObserver {
    std::vector<int> hints;
    std::vector<int> ints;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        if (int* i = HintAs<int*>(payload))
            ints.push_back(*i);
    }
};

// One fake serves both View interfaces. SetZoomRange and SetRange write the same fields, so
// rangeMin and rangeMax hold whichever was called last.
struct FakeView : CZoomSpeedBar::View, CFftOptionsBar::View {
    CZoomSpeedBar* bar = nullptr;
    int shows = 0;
    // -1 means the range was never set.
    int rangeMin = -1, rangeMax = -1;
    std::string label, frameTime, original, onScreen;
    int fftScale = -1;
    void SetZoomRange(int minimum, int maximum) override
    {
        rangeMin = minimum;
        rangeMax = maximum;
    }
    // Reads the label back from the bar, so bar must be set before the bar first calls ShowValues.
    void ShowValues() override
    {
        ++shows;
        label = bar->SpeedLabel();
    }
    void ShowFrameTime(const std::string& text) override { frameTime = text; }
    void ShowIntensity(const std::string& o, const std::string& s) override
    {
        original = o;
        onScreen = s;
    }
    void SetRange(int minimum, int maximum) override
    {
        rangeMin = minimum;
        rangeMax = maximum;
    }
    void ShowScale(int scale) override { fftScale = scale; }
};

struct Fixture : ::testing::Test {
    CZorvelDoc doc;
    HintLog log;
    CZoomSpeedBar bar;
    FakeView view;
    void SetUp() override
    {
        // theDisplaySettings is global state shared by every test; resetting it here and in
        // TearDown keeps one test's speed, shift or scale from leaking into the next.
        theDisplaySettings = DisplaySettings();
        doc.AddObserver(&log);
        // Set before SetView so that ShowValues never sees a null bar.
        view.bar = &bar;
        bar.SetView(&view);
        bar.SetDocument(&doc);
    }
    void TearDown() override
    {
        doc.RemoveObserver(&log);
        theDisplaySettings = DisplaySettings();
    }
};

}  // namespace

using ZoomSpeed = Fixture;

TEST(ZoomSpeedTable, IntervalsLabelsAndZoomFactors)
{
    EXPECT_EQ(kSpeedTable[0].intervalMs, 3333);
    EXPECT_STREQ(kSpeedTable[0].label, "0.3 fps");
    EXPECT_EQ(kSpeedTable[15].intervalMs, 100);
    EXPECT_STREQ(kSpeedTable[15].label, " 10 fps");
    EXPECT_EQ(kSpeedTable[20].intervalMs, 33);
    EXPECT_STREQ(kSpeedTable[21].label, " 60 fps");
    // Intervals shrink as the index grows.
    for (int i = 1; i < kSpeedCount; ++i)
        EXPECT_LT(kSpeedTable[i].intervalMs, kSpeedTable[i - 1].intervalMs) << i;
    EXPECT_EQ(ZoomIndexOf(1.0), 4);
    EXPECT_EQ(ZoomIndexOf(0.25), 0);
    EXPECT_EQ(ZoomIndexOf(10.0), 14);
    // 1.25 is not in the zoom table: the lookup is exact and gives -1 rather than the nearest
    // index.
    EXPECT_EQ(ZoomIndexOf(1.25), -1);
}

TEST(ZoomSpeedTexts, IntensityAndFrameTime)
{
    EXPECT_EQ(OnScreenIntensityText(RGB(255, 255, 255)), "255 ");
    EXPECT_EQ(OnScreenIntensityText(RGB(0, 0, 0)), "0 ");
    EXPECT_EQ(OnScreenIntensityText(RGB(10, 20, 30)), "20 ");  // 60 x 0.334 = 20.04
    EXPECT_EQ(OriginalIntensityText(-1), "---");
    EXPECT_EQ(OriginalIntensityText(4095), "4095 ");
    EXPECT_EQ(FrameTimeText(33), "   33 ms");
}

TEST_F(ZoomSpeed, InitialValuesAndOnlyTheFirstInitActs)
{
    EXPECT_EQ(bar.SpeedIndex(), 20);
    EXPECT_STREQ(bar.SpeedLabel(), " 30 fps");
    EXPECT_EQ(bar.DisplayShift(), 4);
    EXPECT_TRUE(bar.UseOriginalIntensity());
    // The first InitSliders sets the range and shows the values once; a second call with another
    // range changes neither.
    bar.InitSliders(0, 14);
    EXPECT_EQ(view.rangeMin, 0);
    EXPECT_EQ(view.rangeMax, 14);
    EXPECT_EQ(view.shows, 1);
    bar.InitSliders(2, 5);
    EXPECT_EQ(view.rangeMax, 14);
    EXPECT_EQ(view.shows, 1);
}

TEST_F(ZoomSpeed, SpeedStepsStopAtTheEnds)
{
    // Written straight into the global so that SpeedUp starts at the last index and must stop
    // there.
    theDisplaySettings.playbackSpeedIndex = 21;
    bar.SpeedUp();
    EXPECT_EQ(bar.SpeedIndex(), 21);
    EXPECT_EQ(view.label, " 60 fps");
    theDisplaySettings.playbackSpeedIndex = 0;
    bar.SlowDown();
    EXPECT_EQ(bar.SpeedIndex(), 0);
    EXPECT_EQ(view.label, "0.3 fps");
    bar.SpeedUp();
    // One step up from index 0 reaches index 1, a 2500 ms interval. No speed change in this test
    // broadcasts anything.
    EXPECT_EQ(bar.SpeedIntervalMs(), 2500);
    EXPECT_TRUE(log.hints.empty());
}

TEST_F(ZoomSpeed, SlidersBroadcastOnlyZoomAndShiftChanges)
{
    bar.InitSliders(0, 14);
    // The speed alone: its label, no broadcast.
    bar.OnSliderMoved(0, 12, 4);
    EXPECT_TRUE(log.hints.empty());
    EXPECT_EQ(view.label, "5.0 fps");
    // The shift from 4 to 8: one HINT_ZOOM_SPEED_CHANGED.
    bar.OnSliderMoved(0, 12, 8);
    EXPECT_EQ(log.hints, std::vector<int>{HINT_ZOOM_SPEED_CHANGED});
    EXPECT_EQ(theDisplaySettings.displayShift, 8);
    // The same positions again: the shift is unchanged, so nothing is broadcast.
    bar.OnSliderMoved(0, 12, 8);
    EXPECT_EQ(log.hints.size(), 1u);
    // The zoom: HINT_IMAGE_ZOOM with the new index.
    bar.OnSliderMoved(6, 12, 8);
    EXPECT_EQ(log.hints.back(), HINT_IMAGE_ZOOM);
    EXPECT_EQ(log.ints, std::vector<int>{6});
    EXPECT_EQ(bar.ZoomIndex(), 6);
    // The view's zoom moves the slider without a broadcast.
    bar.SetZoomPosition(9);
    EXPECT_EQ(bar.ZoomIndex(), 9);
    EXPECT_EQ(log.hints.size(), 2u);
}

TEST_F(ZoomSpeed, WithoutAWindowNothingIsShownOrStored)
{
    // Without a view, none of these calls stores anything: zoom stays 0, speed stays 20, the
    // sliders stay unready and no frame time reaches the fake.
    bar.SetView(nullptr);
    bar.SetZoomPosition(7);
    bar.SpeedUp();
    bar.ShowFrameTime(5);
    bar.InitSliders(0, 14);
    EXPECT_EQ(bar.ZoomIndex(), 0);
    EXPECT_EQ(bar.SpeedIndex(), 20);
    EXPECT_FALSE(bar.SlidersReady());
    EXPECT_TRUE(view.frameTime.empty());
    bar.SetView(&view);
    // After the view returns, -1 for the original intensity is shown as "---".
    bar.ShowIntensity(-1, RGB(255, 255, 255));
    EXPECT_EQ(view.original, "---");
    EXPECT_EQ(view.onScreen, "255 ");
}

TEST_F(ZoomSpeed, FftOptionsSliderStoresTheScaleAndBroadcasts)
{
    CFftOptionsBar fft;
    fft.SetDocument(&doc);
    fft.SetView(&view);
    fft.InitSlider(0, 5);
    EXPECT_EQ(view.rangeMax, 5);
    // InitSlider shows the scale already stored, 2 after the reset.
    EXPECT_EQ(view.fftScale, 2);
    fft.OnSliderMoved(4);
    EXPECT_EQ(theDisplaySettings.fftDisplayScale, 4);
    EXPECT_EQ(log.hints, std::vector<int>{HINT_DIBVIEW_FFT});
    theDisplaySettings.fftDisplayScale = 1;
    // A scale changed directly in the global reaches the slider only through SyncSlider.
    fft.SyncSlider();
    EXPECT_EQ(view.fftScale, 1);
}
