/*
 * Drives the processing pane's logic through its handlers against a real document. A recording
 * observer collects the hints the pane sends. In the run tests, a fake image view answers the
 * start hint by stepping the document's row queue and loading each row. Each test begins after the
 * pane has taken its load hint and the resulting hints were cleared. A guard copies the
 * process-wide settings first and writes them back last. Controls are changed by writing their
 * values or texts and then calling the handler the control would call. Controls, global settings,
 * document fields and hint codes are then checked.
 */
#include "imagepanes/ProcessLogic.h"
#include "imagepanes/ToneLogic.h"

#include "FakeImageView.h"
#include "document/DocFakes.h"
#include "image/ProcessSettings.h"
#include "platform/Ui.h"

#include <gtest/gtest.h>

namespace {

// Copies the processing settings, two tone-table flags and the display settings when built and
// writes them back when destroyed, so a test may change them freely.
class ProcessSettingsGuard {
public:
    ProcessSettingsGuard()
        : m_settings(theProcessSettings),
          m_mono(theRGBquad.m_rgbToMonoOnLoad),
          m_width(theRGBquad.m_widthResampling),
          m_display(theDisplaySettings)
    {
    }
    ~ProcessSettingsGuard()
    {
        theProcessSettings = m_settings;
        theRGBquad.m_rgbToMonoOnLoad = m_mono;
        theRGBquad.m_widthResampling = m_width;
        theDisplaySettings = m_display;
    }

private:
    CProcessSettings m_settings;
    int m_mono, m_width;
    DisplaySettings m_display;
};

// Builds a one-row 8-bit grey image whose width is the number of samples, each cast to a byte;
// Grey({10, 20, 30}) is 3 pixels wide. A failed grey-section set-up is reported as a test failure,
// but the image is still returned.
std::unique_ptr<CDib> Grey(std::initializer_list<int> samples)
{
    auto image = std::make_unique<CDib>(int(samples.size()), 1, 8);
    EXPECT_TRUE(image->MakeGreySection());
    int c = 0;
    for (int v : samples)
        image->RowPtr(0)[c++] = static_cast<std::uint8_t>(v);
    return image;
}

// Reads the first row byte by byte over width times bytes per pixel, so an image with several
// bytes per pixel yields each of its bytes in turn.
std::vector<int> Row(const CDib& image)
{
    std::vector<int> out;
    for (int c = 0; c < image.GetWidth() * image.PixelBytes(); ++c)
        out.push_back(image.RowPtr(0)[c]);
    return out;
}

// Members are built in declaration order: profile, settings guard, UI recorder, document,
// recorder, then the pane bound to the document. They are destroyed in reverse, so the guard puts
// the globals back after the pane and document are gone.
struct ProcessFixture : ::testing::Test {
    ScopedProfile profile;
    ProcessSettingsGuard guard;
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    HintRecorder hints;
    CProcessLogic pane{doc};

    void SetUp() override
    {
        doc.AddObserver(&hints);
        // The load hint fills the controls from the settings; the hints it caused are then
        // dropped, so each test sees only its own.
        pane.OnUpdate(HINT_PROCESS_PANE_LOAD, {});
        hints.received.clear();
    }
    void TearDown() override { doc.RemoveObserver(&hints); }
    CPaneControls& C() { return pane.Controls(); }
    // Installs a three-sample background of 100 and passes that image's pointer with the running
    // hint; the tests below rely on this to enable subtraction and marks.
    void GiveBackground()
    {
        doc.m_pRefImage = Grey({100, 100, 100});
        pane.OnUpdate(HINT_PANES_RUNNING, static_cast<const void*>(doc.m_pRefImage.get()));
    }
};

}  // namespace

using ProcessLogic = ProcessFixture;

TEST_F(ProcessLogic, LoadAndTheEnablingRule)
{
    // Right after load no process is chosen, the threshold and base show their stored values, and
    // every operation control is disabled.
    EXPECT_EQ(C().Value(IDC_PROCESS_CHOICE), PROCESS_NONE);
    EXPECT_EQ(C().Text(IDC_MARK_THRESHOLD), "25");
    EXPECT_EQ(C().Text(IDC_PROCESS_SUBTRACT_BASE), "128");
    EXPECT_FALSE(C().Enabled(IDC_PROCESS_START));
    EXPECT_FALSE(C().Enabled(IDC_PROCESS_SUBTRACT));
    for (int id : kReferenceRadios)
        EXPECT_FALSE(C().Enabled(id));
    EXPECT_FALSE(C().Enabled(IDC_MARK_START));
    EXPECT_FALSE(C().Enabled(IDC_COLOR_CODING));

    // MAX with RGB-to-mono on allows colour coding; MIN takes it away again.
    C().values[IDC_PROCESS_RGB_TO_MONO] = 1;
    pane.OnRgbToMono();
    C().values[IDC_PROCESS_CHOICE] = PROCESS_MAX;
    pane.OnProcessChoice();
    // Choosing a process announces a selection change and nothing else.
    EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_SELECTION_CHANGED});
    EXPECT_TRUE(C().Enabled(IDC_COLOR_CODING));
    C().values[IDC_COLOR_CODING] = 1;
    pane.OnReadOnly();
    EXPECT_EQ(theProcessSettings.ColorCoding, 1);
    // Moving to MIN disables colour coding and also clears both the stored setting and the check
    // box.
    C().values[IDC_PROCESS_CHOICE] = PROCESS_MIN;
    pane.OnProcessChoice();
    EXPECT_FALSE(C().Enabled(IDC_COLOR_CODING));
    EXPECT_EQ(theProcessSettings.ColorCoding, 0);
    EXPECT_EQ(C().Value(IDC_COLOR_CODING), 0);

    // Marks need RGB-to-mono, subtraction and a background.
    GiveBackground();
    // Once a background exists, subtraction is available even before it is ticked.
    EXPECT_TRUE(C().Enabled(IDC_PROCESS_SUBTRACT));
    C().values[IDC_PROCESS_SUBTRACT] = 1;
    pane.OnSubtract();
    EXPECT_TRUE(C().Enabled(IDC_MARK_START));
    EXPECT_TRUE(C().Enabled(kEndColorRadios[3]));
    C().values[IDC_MARK_START] = 1;
    pane.OnMarkStart();
    EXPECT_EQ(theProcessSettings.MarkStart, 1);
    // Turning RGB-to-mono off removes the marks and their colour radios and clears the stored
    // mark-start setting.
    C().values[IDC_PROCESS_RGB_TO_MONO] = 0;
    pane.OnRgbToMono();
    EXPECT_FALSE(C().Enabled(IDC_MARK_START));
    EXPECT_FALSE(C().Enabled(kStartColorRadios[0]));
    EXPECT_EQ(theProcessSettings.MarkStart, 0);

    // Start and Restart follow the rows chosen; a reference image frees its operations.
    int rows = 2;
    // The enable-B hint carries a pointer to the chosen row count: with 2 rows Restart is enabled.
    // Enable-A then turns Start off, and enable-C with a reference image enables the reference
    // radios.
    pane.OnUpdate(HINT_PROCESS_PANE_ENABLE_B, &rows);
    EXPECT_TRUE(C().Enabled(IDC_PROCESS_RESTART));
    pane.OnUpdate(HINT_PROCESS_PANE_ENABLE_A, {});
    EXPECT_FALSE(C().Enabled(IDC_PROCESS_START));
    CDib reference;
    pane.OnUpdate(HINT_PROCESS_PANE_ENABLE_C, &reference);
    EXPECT_TRUE(C().Enabled(kReferenceRadios[2]));
    // Back at no process, even a nonzero row count leaves Start disabled.
    C().values[IDC_PROCESS_CHOICE] = PROCESS_NONE;
    pane.OnNothing();
    pane.OnUpdate(HINT_PROCESS_PANE_ENABLE_B, &rows);
    EXPECT_FALSE(C().Enabled(IDC_PROCESS_START));
}

TEST_F(ProcessLogic, OutOfRangeValuesAreRefusedWithThePanesMessages)
{
    // One refused entry: the control, the text typed, the single message expected, and the text
    // the control shows after writing back from the settings.
    struct Case {
        int id;
        const char* text;
        const char* message;
        const char* previous;
    } cases[] = {
        {IDC_PROCESS_SUBTRACT_BASE, "70000", "Key-in a valid value: 0 ... 65535!\n", "128"},
        {IDC_PROCESS_SUBTRACT_BASE, "-1", "Key-in a valid value: 0 ... 65535!\n", "128"},
        {IDC_PROCESS_SUBTRACT_BASE, "base", "整数を入力してください。", "128"},
        {IDC_MARK_THRESHOLD, "4.9", "Key-in a valid value: 5.0 ... 90.0!\n", "25"},
        {IDC_MARK_THRESHOLD, "90.5", "Key-in a valid value: 5.0 ... 90.0!\n", "25"},
    };
    for (const Case& c : cases) {
        ui.Clear();
        // A valid output channel of 4 is set on each pass; the refusal must keep it out of the
        // settings too, so OutputChannel stays 0.
        C().values[IDC_OUTPUT_CHANNEL] = 4;
        C().texts[c.id] = c.text;
        if (c.id == IDC_MARK_THRESHOLD)
            pane.OnMarkThreshold();
        else
            pane.OnSubtractBase();
        ASSERT_EQ(ui.messages.size(), 1u) << c.text;
        EXPECT_EQ(ui.messages[0].text, c.message);
        // A number out of range gives way to the previous value, an entry that is no number
        // stays as typed for the user to mend; the setting keeps its value either way.
        const bool number = std::string(c.text) != "base";
        EXPECT_EQ(C().Text(c.id), number ? c.previous : c.text);
        EXPECT_EQ(C().focus, c.id);
        EXPECT_EQ(theProcessSettings.OutputChannel, 0);
        // Writing the controls from the settings restores the previous text in both kinds of
        // refusal.
        pane.WriteControls();
        EXPECT_EQ(C().Text(c.id), c.previous);
    }
    EXPECT_EQ(theProcessSettings.SubtractBase, 128);
    EXPECT_EQ(theProcessSettings.MarkThreshold, 25.0);
    // With use-original-intensity off the base range shrinks to 0 ... 255, so 256 gets that
    // narrower message.
    theDisplaySettings.useOriginalIntensity = false;
    ui.Clear();
    C().texts[IDC_PROCESS_SUBTRACT_BASE] = "256";
    pane.OnSubtractBase();
    EXPECT_EQ(ui.messages.at(0).text, "Key-in a valid value: 0 ... 255!\n");
    // A valid base and a valid threshold typed together: the base handler stores both, and 90 is
    // accepted as the inclusive upper bound.
    C().texts[IDC_PROCESS_SUBTRACT_BASE] = "255";
    C().texts[IDC_MARK_THRESHOLD] = "90";
    pane.OnSubtractBase();
    EXPECT_EQ(theProcessSettings.SubtractBase, 255);
    EXPECT_EQ(theProcessSettings.MarkThreshold, 90.0);
}

TEST_F(ProcessLogic, ChangedChannelsAndBasesReloadTheImage)
{
    // With an image counted as loaded, a changed channel asks for the current row to be reloaded
    // and then activates the image view.
    doc.m_bImageLoaded = 1;
    C().values[IDC_OUTPUT_CHANNEL] = 2;
    pane.OnChannel();
    EXPECT_EQ(hints.Codes(),
              (std::vector<int>{HINT_REFRESH_CURRENT_ROW, HINT_ACTIVATE_IMAGE_VIEW}));
    hints.received.clear();
    // The same channel again is no change and sends nothing.
    pane.OnChannel();
    EXPECT_TRUE(hints.received.empty());
    C().texts[IDC_PROCESS_SUBTRACT_BASE] = "90";
    pane.OnSubtractBase();  // subtraction off: nothing to reload
    EXPECT_TRUE(hints.received.empty());
    // With a background and subtraction ticked, a new base reloads once; the background mean of
    // three 100s is 100.
    GiveBackground();
    C().values[IDC_PROCESS_SUBTRACT] = 1;
    C().texts[IDC_PROCESS_SUBTRACT_BASE] = "91";
    pane.OnSubtractBase();
    EXPECT_EQ(hints.Count(HINT_REFRESH_CURRENT_ROW), 1);
    EXPECT_EQ(doc.m_nRefMean, 100);
}

TEST_F(ProcessLogic, StartingAnAverageDropsTheOldBackgroundFirst)
{
    FakeImageView view(doc);
    view.rows.push_back(Grey({9, 9, 9}));  // the current row, no frame of the run
    view.rows.push_back(Grey({10, 20, 30}));
    view.rows.push_back(Grey({20, 21, 30}));
    // Row 0 is shown first so the subtraction has a frame to act on.
    view.Load(0);
    GiveBackground();
    C().values[IDC_PROCESS_SUBTRACT] = 1;
    pane.OnSubtract();
    EXPECT_EQ(Row(*view.shown), (std::vector<int>{37, 37, 37}));  // 9 + 128 - 100

    C().values[IDC_PROCESS_CHOICE] = PROCESS_AVERAGE;
    pane.OnProcessChoice();
    doc.m_selectedRows = {1, 2};
    view.hints.clear();
    view.runFlagAt.clear();
    // Start drops the old background before the run begins: subtraction is turned off, and the
    // current row is refreshed while the run flag is still 0. Then the fake's loop loads rows 1
    // and 2 into the accumulator.
    pane.OnStart();
    EXPECT_EQ(theProcessSettings.SubtractBackground, 0);
    // The current image was shown again before the run began: it is no frame of the average.
    ASSERT_GE(view.hints.size(), 2u);
    EXPECT_EQ(view.hints[0], HINT_PANES_RUNNING);
    EXPECT_EQ(view.hints[1], HINT_REFRESH_CURRENT_ROW);
    EXPECT_EQ(view.runFlagAt[1], 0);
    ASSERT_TRUE(doc.m_pRefImage && doc.m_pRefImage->IsAccumulator());
    // Averages of rows 1 and 2: (10+20)/2 = 15, (20+21)/2 = 20.5 shown as 20, and (30+30)/2 = 30.
    EXPECT_EQ(Row(*doc.m_pRefImage), (std::vector<int>{15, 20, 30}));
    EXPECT_EQ(hints.Count(HINT_PANES_RUNNING), 2);  // dropped, then the new one begun
    EXPECT_EQ(doc.m_bRunning, 0);
    // The enable-A hint sent after the run puts the process mode back to none.
    pane.OnUpdate(HINT_PROCESS_PANE_ENABLE_A, {});
    EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_NONE);
}

TEST_F(ProcessLogic, RestartGoesOnWithAPausedRun)
{
    FakeImageView view(doc);
    view.rows.push_back(Grey({50, 0, 0}));
    view.rows.push_back(Grey({0, 60, 0}));
    view.rows.push_back(Grey({0, 0, 70}));
    C().values[IDC_PROCESS_CHOICE] = PROCESS_MAX;
    pane.OnProcessChoice();
    doc.m_selectedRows = {0, 1, 2};
    // The fake pauses after two steps by clearing the run flag without ending the run. MAX
    // therefore holds rows 0 and 1 only (50, 60, 0), and the mode stays MAX.
    view.pauseAfter = 2;
    pane.OnStart();
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(Row(*doc.m_pWorkImage), (std::vector<int>{50, 60, 0}));
    EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_MAX);
    view.pauseAfter = -1;
    // Restart goes on with row 2. When the queue runs dry the run ends and the mode falls to none.
    pane.OnRestart();
    EXPECT_EQ(Row(*doc.m_pWorkImage), (std::vector<int>{50, 60, 70}));
    EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_NONE);  // the run ended

    // Restart after the end, rows chosen again: they are stepped through with the mode (none)
    // and the images as the end left them.
    view.rows.push_back(Grey({90, 90, 90}));
    doc.m_selectedRows = {3};
    hints.received.clear();
    pane.OnRestart();
    EXPECT_EQ(hints.Count(HINT_START_PROCESSING), 1);
    EXPECT_EQ(view.currentRow, 3);
    EXPECT_EQ(Row(*view.shown), (std::vector<int>{90, 90, 90}));
    // The work image keeps 50, 60, 70: with mode none, row 3 is shown but not merged.
    EXPECT_EQ(Row(*doc.m_pWorkImage), (std::vector<int>{50, 60, 70}));
    EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_NONE);
    EXPECT_TRUE(doc.m_selectedRows.empty());
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(hints.Count(HINT_PROCESS_PANE_ENABLE_A), 1);  // and ended again

    // While a run goes, Restart is refused.
    doc.m_selectedRows = {0};
    // In the fake's loop a run flag of 2 counts as running; Restart then sends no hint.
    doc.m_bRunning = 2;
    hints.received.clear();
    pane.OnRestart();
    EXPECT_TRUE(hints.received.empty());
    doc.m_bRunning = 0;
}

TEST_F(ProcessLogic, NothingDuringARunLeavesItsRemainingFramesAlone)
{
    // A MAX run of this pane turned to "なにもしない", and a MAX run of the tone pane during
    // which the processing pane (choice "なにもしない") is switched in.
    struct Case {
        const char* name;
        bool fromTonePane;
    } cases[] = {{"なにもしない clicked", false}, {"processing pane loaded", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeImageView view(doc);
        view.rows.push_back(Grey({50, 0, 0}));
        view.rows.push_back(Grey({0, 60, 0}));
        view.rows.push_back(Grey({0, 0, 70}));
        view.rows.push_back(Grey({80, 80, 80}));
        // The work image is cleared on each pass so the two cases do not share a trajectory.
        doc.m_pWorkImage.reset();
        doc.m_selectedRows = {0, 1, 2, 3};
        // A tone pane on the same document, used when the tone pane starts the run.
        CToneLogic tone(doc, nullptr);
        std::unique_ptr<CProcessLogic> switchedIn;
        // At the second step, while the flag is still 2, the choice is set to none. This happens
        // either through this pane's Nothing handler or by loading a freshly made processing pane.
        // Either way the mode must be none at once.
        view.afterStep = [&](int steps) {
            if (steps != 2)
                return;
            EXPECT_EQ(doc.m_bRunning, 2);
            if (c.fromTonePane) {
                switchedIn = std::make_unique<CProcessLogic>(doc);
                switchedIn->OnUpdate(HINT_PROCESS_PANE_LOAD, {});
            } else {
                C().values[IDC_PROCESS_CHOICE] = PROCESS_NONE;
                pane.OnNothing();
            }
            EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_NONE);
        };
        if (c.fromTonePane) {
            tone.OnStart();
        } else {
            C().values[IDC_PROCESS_CHOICE] = PROCESS_MAX;
            pane.OnProcessChoice();
            pane.OnStart();
        }
        // The run went on to its end, the trajectory holding the first two frames only; the
        // later frames were shown as they are.
        EXPECT_EQ(doc.m_bRunning, 0);
        EXPECT_TRUE(doc.m_selectedRows.empty());
        ASSERT_TRUE(doc.m_pWorkImage);
        EXPECT_EQ(Row(*doc.m_pWorkImage), (std::vector<int>{50, 60, 0}));
        EXPECT_EQ(Row(*view.shown), (std::vector<int>{80, 80, 80}));
    }
}

TEST_F(ProcessLogic, AStartWithoutRowsThrowsNothingAway)
{
    // A background, subtraction on and a work image in place, but no rows chosen.
    GiveBackground();
    theProcessSettings.SubtractBackground = 1;
    doc.m_pWorkImage = Grey({1});
    for (int choice : {PROCESS_AVERAGE, PROCESS_MAX}) {
        C().values[IDC_PROCESS_CHOICE] = choice;
        C().values[IDC_PROCESS_SUBTRACT] = 1;
        pane.OnProcessChoice();
        hints.received.clear();
        // With an empty queue, Start only asks for a row to be made visible and sets the stop
        // request. Neither image is dropped, subtraction stays on and the mode falls back to none,
        // for both AVERAGE and MAX.
        pane.OnStart();
        EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_ENSURE_ROW_VISIBLE});
        EXPECT_EQ(doc.m_bStopRequest, 1);
        EXPECT_TRUE(doc.m_pRefImage);
        EXPECT_TRUE(doc.m_pWorkImage);
        EXPECT_EQ(theProcessSettings.SubtractBackground, 1);
        EXPECT_EQ(theProcessSettings.ProcessMode, PROCESS_NONE);
    }
    // A run that goes is not started again.
    doc.m_selectedRows = {0};
    // A run flag of 2 means a run is going, so Start sends nothing.
    doc.m_bRunning = 2;
    hints.received.clear();
    pane.OnStart();
    EXPECT_TRUE(hints.received.empty());
    doc.m_bRunning = 0;
}
