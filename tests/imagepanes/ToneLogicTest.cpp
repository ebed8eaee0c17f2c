/*
 * Drives the tone pane's logic through its handlers against a real document. It checks the control
 * values, the stored tone parameters and process-wide settings, the hints sent and the messages
 * raised. A guard saves every global the pane writes and restores it, and also sets the tone curve
 * back to fixed values, so tests may run in any order. Run tests attach the fake image view: it
 * steps the document's queue on the start hint and rebuilds the display through the colour table
 * on tone hints. The last test writes raw image bytes to a temporary directory and checks them
 * against a numpy rebuild of the curve.
 */
#include "imagepanes/ToneLogic.h"

#include "FakeImageView.h"
#include "document/DocFakes.h"
#include "figure/Filter.h"
#include "figure/Sampling.h"
#include "image/ProcessSettings.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Puts back every process-wide setting the tone pane changes.
class ToneSettingsGuard {
public:
    // The six tone-table flags are kept in a fixed order that the destructor reads back by index.
    ToneSettingsGuard()
        : m_process(theProcessSettings),
          m_params(theProcessParams),
          m_filterOn(theFilter.m_enabled),
          m_weight(theFilter.Weight()),
          m_flags{theRGBquad.m_showOriginal, theRGBquad.m_inverted,
                  theRGBquad.m_mapPixels,    theRGBquad.m_rgbToMonoOnLoad,
                  theRGBquad.m_monoMode,     theRGBquad.m_widthResampling},
          m_display(theDisplaySettings)
    {
    }
    ~ToneSettingsGuard()
    {
        theProcessSettings = m_process;
        theProcessParams = m_params;
        theFilter.m_enabled = m_filterOn;
        theFilter.SetWeight(m_weight);
        theRGBquad.m_showOriginal = m_flags[0];
        theRGBquad.m_inverted = m_flags[1];
        theRGBquad.m_mapPixels = m_flags[2];
        theRGBquad.m_rgbToMonoOnLoad = m_flags[3];
        theRGBquad.m_monoMode = m_flags[4];
        theRGBquad.m_widthResampling = m_flags[5];
        // The tone curve is not saved here but set back to fixed values.
        theRGBquad.SetToneCurve(128, 128, 0.7, 0, 0, 1.0);
        theDisplaySettings = m_display;
    }

private:
    CProcessSettings m_process;
    CProcessParams m_params;
    int m_filterOn;
    double m_weight;
    std::array<int, 6> m_flags;
    DisplaySettings m_display;
};

// The tone pane is built with a null second argument. SetUp loads the pane from the settings and
// clears the hints that caused.
struct ToneFixture : ::testing::Test {
    ScopedProfile profile;
    ToneSettingsGuard guard;
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    HintRecorder hints;
    CToneLogic tone{doc, nullptr};

    void SetUp() override
    {
        doc.AddObserver(&hints);
        tone.OnUpdate(HINT_TONE_PANE_LOAD, {});
        hints.received.clear();
    }
    void TearDown() override { doc.RemoveObserver(&hints); }
    CPaneControls& C() { return tone.Controls(); }
};

// Each pixel is (c*7 + r*13 + (c*r) % 11) % 256; at column 2, row 3 that is (14 + 39 + 6) % 256 =
// 59.
std::unique_ptr<CDib> Gradient(int width, int height)
{
    auto image = std::make_unique<CDib>(width, height, 8);
    EXPECT_TRUE(image->MakeGreySection());
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            image->RowPtr(r)[c] = static_cast<std::uint8_t>((c * 7 + r * 13 + (c * r) % 11) % 256);
    return image;
}

}  // namespace

using ToneLogic = ToneFixture;

TEST_F(ToneLogic, LoadShowsTheSettingsAndDisablesTheRun)
{
    EXPECT_EQ(C().Text(IDC_TONE_BASE_I), "128");
    EXPECT_EQ(C().Text(IDC_TONE_GAMMA), "0.7");
    EXPECT_EQ(C().Text(IDC_SUBTRACT_BASE), "128");
    EXPECT_EQ(C().Text(IDC_FILTER_WEIGHT), "1");
    EXPECT_EQ(C().Value(IDC_MONO_MODE), 3);
    EXPECT_EQ(C().Value(IDC_TONE_CONVERTED), 1);  // "原画" while the original is shown
    EXPECT_EQ(C().Text(IDC_TONE_REFERENCE_TEXT), "val / average");
    EXPECT_FALSE(C().Enabled(IDC_TONE_START));
    EXPECT_FALSE(C().Enabled(IDC_TONE_RESTART));
    EXPECT_FALSE(C().Enabled(IDC_FILTER_WEIGHT));
    EXPECT_FALSE(C().Enabled(IDC_SUBTRACT));

    // Rows chosen with the MAX trajectory on enable the run.
    C().values[IDC_TONE_TRACE_MAX] = 1;
    // Ticking the MAX trajectory only announces a selection change.
    tone.OnTraceMax();
    EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_SELECTION_CHANGED});
    int rows = 1;
    // The enable hint carries a pointer to the chosen row count: 1 enables Start, 0 disables
    // Restart.
    tone.OnUpdate(HINT_TONE_PANE_ENABLE, &rows);
    EXPECT_TRUE(C().Enabled(IDC_TONE_START));
    rows = 0;
    tone.OnUpdate(HINT_TONE_PANE_ENABLE, &rows);
    EXPECT_FALSE(C().Enabled(IDC_TONE_RESTART));

    // A tracking image on show: its choice, and "原画", "変換画", "反転" disabled.
    doc.m_bTrackImage = 1;
    // Reloaded with a tracking image, the converted choice reads 2.
    tone.OnUpdate(HINT_TONE_PANE_LOAD, {});
    EXPECT_EQ(C().Value(IDC_TONE_CONVERTED), 2);
    EXPECT_FALSE(C().Enabled(IDC_TONE_ORIGINAL));
    EXPECT_FALSE(C().Enabled(IDC_TONE_INVERT));
}

TEST_F(ToneLogic, EditsWhileTheOriginalIsShownWaitForConverted)
{
    C().texts[IDC_TONE_GAMMA] = "1.5";
    // While the original is shown, an edit waits in its control: nothing is stored, no hint is
    // sent and nothing is marked modified.
    tone.OnToneEdit(IDC_TONE_GAMMA);
    EXPECT_EQ(doc.m_params.tone_gamma, 0.7);
    EXPECT_TRUE(hints.received.empty());
    EXPECT_EQ(doc.m_bCfgModified, 0);

    C().texts[IDC_TONE_NOISE_H] = "12";
    C().values[IDC_TONE_CONVERTED] = 0;
    // Switching to converted reads every waiting edit at once (gamma 1.5, noise 12). It marks
    // config and header modified, shows the converted image and gives the curve the new gamma.
    tone.OnConverted();
    EXPECT_EQ(doc.m_params.tone_gamma, 1.5);
    EXPECT_EQ(doc.m_params.tone_noise_h, 12);
    EXPECT_EQ(doc.m_bCfgModified, 1);
    EXPECT_EQ(doc.m_bHeaderModified, 1);
    EXPECT_EQ(theRGBquad.m_showOriginal, 0);
    EXPECT_EQ(theRGBquad.m_gamma, 1.5);
    EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_TONE_CONVERT});

    // Now the edits go straight to the document and the display, without marks.
    doc.m_bCfgModified = 0;
    hints.received.clear();
    C().texts[IDC_TONE_AMP] = "2";
    tone.OnToneEdit(IDC_TONE_AMP);
    EXPECT_EQ(doc.m_params.tone_amp, 2.0);
    EXPECT_EQ(doc.m_bCfgModified, 0);
    EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_TONE_CONVERT});
    hints.received.clear();
    // An amplitude that has not changed sends nothing.
    tone.OnToneEdit(IDC_TONE_AMP);  // unchanged: nothing
    EXPECT_TRUE(hints.received.empty());
    C().texts[IDC_TONE_BASE_I] = "90";
    // A changed input base also activates the image view before the convert hint.
    tone.OnToneEdit(IDC_TONE_BASE_I);
    EXPECT_EQ(doc.m_params.tone_base_i, 90);
    EXPECT_EQ(hints.Codes(), (std::vector<int>{HINT_ACTIVATE_IMAGE_VIEW, HINT_TONE_CONVERT}));
}

TEST_F(ToneLogic, RefusedValuesKeepEverySettingAndShowThePreviousValue)
{
    struct Case {
        int id;
        const char* text;
        const char* message;
        const char* previous;
    } cases[] = {
        {IDC_TONE_GAMMA, "20", "1e-06 から 10 までの数値を入力してください。", "0.7"},
        {IDC_TONE_AMP, "x", "数値を入力してください。", "1"},
        {IDC_TONE_BASE_I, "256", "0 から 255 までの整数を入力してください。", "128"},
        {IDC_TONE_NOISE_L, "1.5", "整数を入力してください。", "0"},
        {IDC_FILTER_WEIGHT, "1.2", "0 から 1 までの数値を入力してください。", "1"},
        {IDC_TONE_ADJUST, "-1", "0 から 255 までの整数を入力してください。", "64"},
        {IDC_SUBTRACT_BASE, "65536", "0 から 65535 までの整数を入力してください。", "128"},
    };
    // Each pass types a valid output base and mono mode beside one bad entry. ReadControls must
    // refuse the whole read with one message and put focus on the bad control. Neither valid
    // change may be stored.
    for (const Case& c : cases) {
        ui.Clear();
        // A valid change elsewhere is not stored either.
        C().texts[IDC_TONE_BASE_O] = "77";
        C().values[IDC_MONO_MODE] = 5;
        C().texts[c.id] = c.text;
        C().focus = 0;
        EXPECT_FALSE(tone.ReadControls()) << c.text;
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        // The entry stays as typed for the user to mend; nothing is stored.
        EXPECT_EQ(C().Text(c.id), c.text);
        EXPECT_EQ(C().focus, c.id);
        EXPECT_EQ(tone.Params().tone_base_o, 128);
        EXPECT_EQ(theRGBquad.m_monoMode, 3);
        // Writing back from the settings then shows the previous value.
        tone.WriteControls();
        EXPECT_EQ(C().Text(c.id), c.previous);
    }
    EXPECT_EQ(theProcessSettings.SubtractBase, 128);
    // With the use-original-intensity switch off the base goes to 255 only.
    theDisplaySettings.useOriginalIntensity = false;
    ui.Clear();
    // 300 gets the narrower 0 ... 255 message.
    C().texts[IDC_SUBTRACT_BASE] = "300";
    EXPECT_FALSE(tone.ReadControls());
    EXPECT_EQ(ui.messages.at(0).text, "0 から 255 までの整数を入力してください。");
}

TEST_F(ToneLogic, SampledBrightnessIsTheInputBase)
{
    doc.m_bSamplingActive = 1;
    doc.m_bSampledTone = 1;
    doc.m_dSampledMean = 99.5;
    C().values[IDC_TONE_SAMPLING] = 1;
    C().values[IDC_TONE_CONVERTED] = 0;
    // With sampling on and a sampled tone, the curve's input centre comes from the sampled mean:
    // 99.5 becomes 100. The stored input base stays 128.
    tone.OnConverted();
    EXPECT_EQ(theRGBquad.m_centreIn, 100);
    EXPECT_EQ(doc.m_params.tone_base_i, 128);
    doc.m_bSampledTone = 0;
    // With the sampled tone off, ApplyTone goes back to the stored base of 128.
    tone.ApplyTone();
    EXPECT_EQ(theRGBquad.m_centreIn, 128);
}

TEST_F(ToneLogic, SubtractionTakesTheSamplingAway)
{
    theRGBquad.m_rgbToMonoOnLoad = 1;
    // The sampling control follows the RGB-to-mono flag: enabled with it, disabled without it.
    tone.UpdateReferenceControls("12 / 13", 1);
    EXPECT_TRUE(C().Enabled(IDC_TONE_SAMPLING));
    EXPECT_EQ(C().Text(IDC_TONE_REFERENCE_TEXT), "12 / 13");
    theRGBquad.m_rgbToMonoOnLoad = 0;
    tone.UpdateReferenceControls("12 / 13", 1);
    EXPECT_FALSE(C().Enabled(IDC_TONE_SAMPLING));

    // A two-sample background of 10 and 21; its mean of 15.5 is stored as 16.
    doc.m_pRefImage = std::make_unique<CDib>(2, 1, 8);
    ASSERT_TRUE(doc.m_pRefImage->MakeGreySection());
    doc.m_pRefImage->RowPtr(0)[0] = 10;
    doc.m_pRefImage->RowPtr(0)[1] = 21;
    doc.m_bImageLoaded = 1;
    doc.m_bSamplingActive = 1;
    C().values[IDC_TONE_SAMPLING] = 1;
    C().values[IDC_SUBTRACT] = 1;
    // Ticking subtract with an image loaded reloads the current row and activates the image view.
    tone.OnSubtract();
    EXPECT_EQ(theProcessSettings.SubtractBackground, 1);
    EXPECT_EQ(doc.m_nRefMean, 16);
    EXPECT_EQ(hints.Codes(),
              (std::vector<int>{HINT_REFRESH_CURRENT_ROW, HINT_ACTIVATE_IMAGE_VIEW}));
    // With subtraction on, the reference controls turn sampling off in both the control and the
    // document, disable it, and show "--" instead of the text given.
    tone.UpdateReferenceControls("12 / 13", 1);
    EXPECT_EQ(C().Value(IDC_TONE_SAMPLING), 0);
    EXPECT_EQ(doc.m_bSamplingActive, 0);
    EXPECT_FALSE(C().Enabled(IDC_TONE_SAMPLING));
    EXPECT_EQ(C().Text(IDC_TONE_REFERENCE_TEXT), "--");

    // A new base reloads; the same base does not.
    hints.received.clear();
    C().texts[IDC_SUBTRACT_BASE] = "128";
    // 128 equals the stored base, so nothing is reloaded; 1000 is then stored and reloads once.
    tone.OnSubtractBase();
    EXPECT_TRUE(hints.received.empty());
    C().texts[IDC_SUBTRACT_BASE] = "1000";
    tone.OnSubtractBase();
    EXPECT_EQ(theProcessSettings.SubtractBase, 1000);
    EXPECT_EQ(hints.Count(HINT_REFRESH_CURRENT_ROW), 1);
}

TEST_F(ToneLogic, ZeroWeightLeavesTheCentreSample)
{
    C().values[IDC_FILTER_ON] = 1;
    tone.OnFilterSwitch();
    EXPECT_TRUE(C().Enabled(IDC_FILTER_WEIGHT));
    C().texts[IDC_FILTER_WEIGHT] = "0";
    // Weight 0 leaves only the centre tap, with a weight sum of 1, so sampling at (2, 2) returns
    // the centre pixel unchanged.
    tone.OnFilterWeight();
    EXPECT_EQ(theFilter.Weight(), 0.0);
    EXPECT_EQ(theFilter.WeightSum(), 1.0);
    auto image = Gradient(5, 5);
    int outside = 0;
    EXPECT_EQ(SampleGreyAt(*image, Vec2(2, 2), true, outside), image->RowPtr(2)[2]);
    C().texts[IDC_FILTER_WEIGHT] = "0.5";
    tone.OnFilterWeight();
    EXPECT_EQ(theFilter.WeightSum(), 5.0);  // 8 x 0.5 + 1
    C().values[IDC_FILTER_ON] = 0;
    // Switching the filter off clears its enabled flag and disables the weight entry.
    tone.OnFilterSwitch();
    EXPECT_EQ(theFilter.m_enabled, 0);
    EXPECT_FALSE(C().Enabled(IDC_FILTER_WEIGHT));
}

TEST_F(ToneLogic, StartAndRestartRefusals)
{
    // An empty queue: the run ends at once and the images of the last run stay.
    doc.m_pWorkImage = std::make_unique<CDib>(1, 1, 8);
    // Start with an empty queue sets the stop request and only asks for a row to be made visible;
    // the work image from the last run stays.
    tone.OnStart();
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(doc.m_bStopRequest, 1);
    EXPECT_TRUE(doc.m_pWorkImage);
    EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_NONE);
    EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_ENSURE_ROW_VISIBLE});
    // Restart while a run goes: quietly nothing.
    hints.received.clear();
    doc.m_selectedRows = {0, 1};
    // A run flag of 2 means a run is going; Restart sends nothing and leaves the chosen rows in
    // place.
    doc.m_bRunning = 2;
    tone.OnRestart();
    EXPECT_TRUE(hints.received.empty());
    EXPECT_EQ(doc.m_selectedRows.size(), 2u);
    doc.m_bRunning = 0;
}

TEST_F(ToneLogic, StartRunsAMaxTrajectoryAndTheEndResetsThePane)
{
    FakeImageView view(doc);
    // Three 4-pixel gradient frames, frame i holding 250 at column i, so their MAX is 250 in
    // columns 0 to 2.
    for (int i = 0; i < 3; ++i) {
        auto frame = Gradient(4, 1);
        frame->RowPtr(0)[i] = 250;
        view.rows.push_back(std::move(frame));
    }
    doc.m_selectedRows = {0, 1, 2};
    doc.m_bTraceMax = 1;
    C().values[IDC_TONE_TRACE_MAX] = 1;
    // The fake view steps every queued row inside the start hint, so the run has ended by the time
    // Start returns.
    tone.OnStart();
    // The run went through the image view, and the step loop's end came back to the pane.
    ASSERT_TRUE(doc.m_pWorkImage);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(doc.m_pWorkImage->RowPtr(0)[c], 250);
    EXPECT_EQ(theProcessSettings.MarkEndPending, 1);
    EXPECT_EQ(doc.m_bRunning, 0);
    // The trace-off hint resets the mode, the trace flag and its check box, and disables Start.
    tone.OnUpdate(HINT_TONE_TRACE_OFF, {});
    EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_NONE);
    EXPECT_EQ(doc.m_bTraceMax, 0);
    EXPECT_EQ(C().Value(IDC_TONE_TRACE_MAX), 0);
    EXPECT_FALSE(C().Enabled(IDC_TONE_START));

    // Ticked again with rows chosen, Restart steps through them keeping the mode (none) and
    // the trajectory.
    C().values[IDC_TONE_TRACE_MAX] = 1;
    tone.OnTraceMax();
    int chosen = 1;
    tone.OnUpdate(HINT_TONE_PANE_ENABLE, &chosen);
    ASSERT_TRUE(C().Enabled(IDC_TONE_RESTART));
    // A fourth frame with 255 in column 3.
    auto bright = Gradient(4, 1);
    bright->RowPtr(0)[3] = 255;
    view.rows.push_back(std::move(bright));
    doc.m_selectedRows = {3};
    view.hints.clear();
    tone.OnRestart();
    EXPECT_EQ(std::count(view.hints.begin(), view.hints.end(), HINT_START_PROCESSING), 1);
    EXPECT_EQ(view.currentRow, 3);
    EXPECT_EQ(view.shown->RowPtr(0)[3], 255);
    // Stepped with mode none, the bright frame is shown but not merged, so column 3 of the
    // trajectory keeps the gradient's 21.
    EXPECT_NE(doc.m_pWorkImage->RowPtr(0)[3], 255);
    EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_NONE);
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_TRUE(doc.m_selectedRows.empty());
}

TEST_F(ToneLogic, TheConvertedDisplayIsTheImageThroughTheToneCurve)
{
    // The check needs Python with numpy.
    REQUIRE_PYTHON_MODULE("numpy");
    FakeImageView view(doc);
    view.rows.push_back(Gradient(64, 32));
    view.Load(0);
    testsupport::TempDir dir;
    // Writes each row as raw bytes, width bytes per row with no padding, so the checker reads each
    // image as one flat array.
    auto write = [&](const std::string& name, const CDib& image) {
        std::ofstream out(dir / name, std::ios::binary);
        for (int r = 0; r < image.GetHeight(); ++r)
            out.write(reinterpret_cast<const char*>(image.RowPtr(r)), image.GetWidth());
    };
    write("image", *view.shown);

    // The sampled mean of 99.5 gives an input centre of 100, the cin of the checker. The entries
    // set output centre 140, gamma 0.7, gain 1.3 and spans 20 and 30.
    doc.m_bSamplingActive = doc.m_bSampledTone = 1;
    doc.m_dSampledMean = 99.5;
    C().values[IDC_TONE_SAMPLING] = 1;
    C().texts[IDC_TONE_BASE_O] = "140";
    C().texts[IDC_TONE_GAMMA] = "0.7";
    C().texts[IDC_TONE_AMP] = "1.3";
    C().texts[IDC_TONE_NOISE_H] = "20";
    C().texts[IDC_TONE_NOISE_L] = "30";
    C().values[IDC_TONE_CONVERTED] = 0;
    tone.OnConverted();
    ASSERT_TRUE(view.display);
    write("converted", *view.display);
    C().values[IDC_TONE_INVERT] = 1;
    // Inverted, the display must be 255 minus the converted value.
    tone.OnInvert();
    write("inverted", *view.display);
    C().values[IDC_TONE_INVERT] = 0;
    tone.OnInvert();
    // Invert is turned off before the original is chosen, so the preview hint shows the raw image
    // uninverted.
    tone.OnOriginal();
    EXPECT_EQ(view.hints.back(), HINT_TONE_PREVIEW);
    write("original", *view.display);

    // The curve from its definition: centre (100, 140), spans 20 and 30, gamma 0.7, gain 1.3.
    const char* check = R"(
import numpy as np, os, sys
d = sys.argv[1]
img = np.fromfile(os.path.join(d, 'image'), np.uint8).astype(np.int64)
cin, cout, g, us, ls, k = 100, 140, 0.7, 20, 30, 1.3
us = min(us, 255 - cin); ls = min(ls, cin)
r = lambda x: np.floor(np.asarray(x, float) + 0.5).astype(np.int64)
hi_in, hi_out = min(cin + us, 255), min(cout + int(r(us * k)), 255)
lo_in, lo_out = max(cin - ls, 0), max(cout - int(r(ls * k)), 0)
F = np.arange(256)
F[cin] = cout
i = np.arange(cin + 1, hi_in)
F[i] = np.maximum(cout, hi_out - r((hi_out - cout) * k / (hi_in - cin) ** g * (hi_in - i) ** g))
F[hi_in] = hi_out
i = np.arange(hi_in + 1, 256)
F[i] = np.minimum(255, hi_out + r((255 - hi_out) * k / (255 - hi_in) ** g * (i - hi_in) ** g))
i = np.arange(lo_in + 1, cin)
F[i] = np.minimum(cout, lo_out + r((cout - lo_out) * k / (cin - lo_in) ** g * (i - lo_in) ** g))
F[lo_in] = lo_out
i = np.arange(0, lo_in)
F[i] = np.maximum(0, lo_out - r(lo_out * k / lo_in ** g * (lo_in - i) ** g))
F = np.clip(F, 0, 255)
for name, expected in (('converted', F[img]), ('inverted', 255 - F[img]), ('original', img)):
    got = np.fromfile(os.path.join(d, name), np.uint8).astype(np.int64)
    print(name, 'OK' if np.array_equal(got, expected) else 'BAD %d' % np.count_nonzero(got != expected))
)";
    // The script prints one line per image, and all three must read OK.
    auto r = testsupport::RunPython(check, {dir.Path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "converted OK\ninverted OK\noriginal OK\n");
}
