/*
 * Tests the frame's message commands as registered in a command map, where Execute runs a command
 * and says whether it ran and Query gives its enabled and checked state. Most commands reach the
 * document as hints, which an observer records with their int, figure or image payload. Others
 * change document fields, the shared process settings or the two windows kept by a fake host.
 * SetUp resets the tool entries, the app state and the canvas brush index before registering, and
 * the index is reset again afterwards, since all of them outlive a test.
 */
#include "shell/FrameCommands.h"

#include "document/ZorvelDoc.h"
#include "figure/BoxSelect.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "image/ProcessSettings.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "shell/CommandMap.h"
#include "shell/ShellDoc.h"

#include <gtest/gtest.h>

namespace {

// Keeps every hint plus the payloads the tests check; onHint lets a test act while a command is
// still running.
struct HintLog : CDocObserver {
    std::vector<int> hints;
    std::vector<int> ints;
    std::vector<const CElement*> figures;
    std::vector<bool> nullImages;
    std::function<void(int)> onHint;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        // Only hints whose payload yields a non-null int pointer add to ints.
        if (int* i = HintAs<int*>(payload))
            ints.push_back(*i);
        if (hint == HINT_COPY_SELECTION)
            figures.push_back(HintAs<CElement*>(payload));
        if (hint == HINT_PANES_RUNNING)
            nullImages.push_back(HintAs<CDib*>(payload) == nullptr);
        if (onHint)
            onHint(hint);
    }
};

// Stands in for the frame's graph and message windows; showing or hiding only flips a flag, which
// the checked state reads back.
struct Frames : CFrameCommandHost {
    bool graph = false, message = false;
    bool GraphFrameVisible() const override { return graph; }
    void ShowGraphFrame(bool show) override { graph = show; }
    bool MessageFrameVisible() const override { return message; }
    void ShowMessageFrame(bool show) override { message = show; }
};

struct Fixture : ::testing::Test {
    CZorvelDoc doc;
    CShellDocExtras extras;
    Frames frames;
    CCommandMap map;
    HintLog log;
    void SetUp() override
    {
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        AppState() = CAppState();
        // Shared state: a value left by another test would change what the erase commands report
        // as checked.
        CanvasBrushIndex = 0;
        RegisterFrameMessageCommands(map, doc, extras, frames);
        doc.AddObserver(&log);
    }
    void TearDown() override
    {
        doc.RemoveObserver(&log);
        CanvasBrushIndex = 0;
    }
};

}  // namespace

using FrameCommands = Fixture;

// Image commands pass straight on as hints. While the worker runs, the erase commands and reading
// are disabled, an erase run anyway returns false and leaves the brush index, and stopping becomes
// enabled.
TEST_F(FrameCommands, ImageCommandsAreRelayedAndWaitForTheWorker)
{
    EXPECT_TRUE(map.Execute(ID_IMAGE_READ));
    EXPECT_TRUE(map.Execute(ID_IMAGE_WRITE));
    EXPECT_TRUE(map.Execute(ID_ERASE_ELEPHANT));
    EXPECT_EQ(log.hints, (std::vector<int>{HINT_IMAGE_READ, HINT_IMAGE_WRITE, HINT_IMAGE_ERASE}));
    EXPECT_EQ(CanvasBrushIndex, 5);
    EXPECT_TRUE(map.Query(ID_ERASE_ELEPHANT).checked);
    EXPECT_FALSE(map.Query(ID_IMAGE_ERASE).checked);
    doc.m_bWorkerRunning = 1;
    for (int id : kEraseCommands)
        EXPECT_FALSE(map.Query(id).enabled) << id;
    EXPECT_FALSE(map.Query(ID_IMAGE_READ).enabled);
    EXPECT_FALSE(map.Execute(ID_IMAGE_ERASE));
    EXPECT_EQ(CanvasBrushIndex, 5);
    EXPECT_TRUE(map.Query(ID_STOP_TRACKING).enabled);
}

// Stopping is enabled only while the worker runs, and it sets both the stop and the continue
// events.
TEST_F(FrameCommands, StopTrackingSetsStopThenContinue)
{
    EXPECT_FALSE(map.Query(ID_STOP_TRACKING).enabled);
    doc.m_bWorkerRunning = 1;
    EXPECT_TRUE(map.Execute(ID_STOP_TRACKING));
    EXPECT_TRUE(doc.m_evStop.IsSet());
    EXPECT_TRUE(doc.m_evContinue.IsSet());
}

// With no selection box, the copy hint still goes out, carrying a null figure; a reference-layer
// box is sent itself, and turning it disables the command.
TEST_F(FrameCommands, CopySelectionTakesTheFirstUnrotatedSelectionBox)
{
    EXPECT_TRUE(map.Execute(ID_COPY_SELECTION));
    ASSERT_EQ(log.figures.size(), 1u);
    EXPECT_EQ(log.figures[0], nullptr);

    doc.SetActiveLayer(LAYER_REF);
    auto box = std::make_unique<CBoxSelect>(2, 2, 10, 20, 0, 1);
    CElement* added = doc.RegisterFigure(std::move(box), 0, 0);
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->GetKind(), ID_FIG_BOXSELECT);
    EXPECT_TRUE(map.Execute(ID_COPY_SELECTION));
    EXPECT_EQ(log.figures.back(), added);
    added->SetAngle(0.5);
    EXPECT_FALSE(map.Query(ID_COPY_SELECTION).enabled);
    log.figures.clear();
    // Disabled, so nothing; and even run directly, a rotated box copies nothing.
    EXPECT_FALSE(map.Execute(ID_COPY_SELECTION));
    EXPECT_TRUE(log.figures.empty());
}

// Each spread command sends its hint with its pane kind (enabling: the row list window's test).
TEST_F(FrameCommands, SpreadCommandsSendTheirHintsAndKinds)
{
    struct Case {
        int command;
        int hint;
        int kind;
        int count;
    } cases[] = {{ID_SPREAD_AS_CHAINS, HINT_SPREAD_FIXED_POINTS, 0, 0},
                 {ID_SPREAD_AS_CHAINS_M, HINT_SPREAD_FIXED_POINTS, 4, 1},
                 {ID_SPREAD_CHAIN_PAIRS, HINT_SPREAD_FIXED_POINTS, 5, 2},
                 {ID_SPREAD_AS_BOXES, HINT_SPREAD_BOXES, 7, 5},
                 {ID_SPREAD_AS_DOTS, HINT_SPREAD_DOTS, 0, 0},
                 {ID_SPREAD_AS_PIXELS, HINT_SPREAD_PIXEL_DOTS, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case zeroes the check counts and sets the slot at its count index to 2; the hint
        // must carry the case's kind as its int payload.
        doc.m_checkCounts.fill(0);
        doc.m_checkCounts[static_cast<std::size_t>(c.count)] = 2;
        log.hints.clear();
        log.ints.clear();
        EXPECT_TRUE(map.Execute(c.command));
        EXPECT_EQ(log.hints, std::vector<int>{c.hint});
        EXPECT_EQ(log.ints, std::vector<int>{c.kind});
    }
}

TEST_F(FrameCommands, BackgroundCommands)
{
    // Puts the process settings back on any exit from the test.
    struct Restore {
        CProcessSettings saved = theProcessSettings;
        ~Restore() { theProcessSettings = saved; }
    } restore;
    EXPECT_FALSE(map.Query(ID_BACKGROUND_SAVE).enabled);
    EXPECT_FALSE(map.Query(ID_BACKGROUND_CLEAR).enabled);
    theProcessSettings.SubtractBackground = 1;
    EXPECT_TRUE(map.Execute(ID_BACKGROUND_LOAD));
    EXPECT_EQ(theProcessSettings.SubtractBackground, 0);
    EXPECT_EQ(log.hints.back(), HINT_LOAD_BACKGROUND);

    doc.m_pRefImage = std::make_unique<CDib>(4, 4, 8);
    EXPECT_TRUE(map.Query(ID_BACKGROUND_CLEAR).enabled);
    theProcessSettings.SubtractBackground = 1;
    doc.m_nRefMean = 80;
    doc.m_bImageLoaded = 1;
    int keepDuringReload = -1;
    // Runs while the clear command is in progress: it notes the keep flag during the row refresh
    // and switches subtraction back on at the panes' hint, as a pane would.
    log.onHint = [&](int hint) {
        if (hint == HINT_REFRESH_CURRENT_ROW)
            keepDuringReload = doc.m_bKeepFigures;
        // A pane switches subtraction on again on the panes' hint.
        if (hint == HINT_PANES_RUNNING)
            theProcessSettings.SubtractBackground = 1;
    };
    log.hints.clear();
    // Clearing drops the reference image and its mean, tells the panes with a null image, reloads
    // the row with figures kept, then clears the keep flag and activates the image view.
    EXPECT_TRUE(map.Execute(ID_BACKGROUND_CLEAR));
    EXPECT_EQ(doc.m_pRefImage, nullptr);
    EXPECT_EQ(log.nullImages, std::vector<bool>{true});
    EXPECT_EQ(doc.m_nRefMean, 0);
    EXPECT_EQ(log.hints, (std::vector<int>{HINT_PANES_RUNNING, HINT_REFRESH_CURRENT_ROW,
                                           HINT_ACTIVATE_IMAGE_VIEW}));
    EXPECT_EQ(keepDuringReload, 1);
    EXPECT_EQ(doc.m_bKeepFigures, 0);
    log.onHint = nullptr;
}

TEST_F(FrameCommands, DriveRefreshAndTheOtherWindows)
{
    // Refreshing drives sends the input refresh hint, then the output one; the window commands
    // toggle the fake frames and read them back as checked.
    EXPECT_TRUE(map.Execute(ID_REFRESH_DRIVES));
    EXPECT_EQ(log.hints, (std::vector<int>{HINT_DINP_REFRESH, HINT_DOUT_REFRESH}));
    EXPECT_FALSE(map.Query(ID_VIEW_GRAPH).checked);
    map.Execute(ID_VIEW_GRAPH);
    EXPECT_TRUE(frames.graph);
    EXPECT_TRUE(map.Query(ID_VIEW_GRAPH).checked);
    map.Execute(ID_VIEW_GRAPH);
    EXPECT_FALSE(frames.graph);
    map.Execute(ID_VIEW_MESSAGE);
    EXPECT_TRUE(map.Query(ID_VIEW_MESSAGE).checked);
    // Apply waits for a selected figure on the image tool bar.
    EXPECT_FALSE(map.Query(ID_APPLY_FIGURE).enabled);
}
