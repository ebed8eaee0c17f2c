#include "shell/CloseSequence.h"

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "shell/RunStops.h"
#include "shell/ShellDoc.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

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

struct Steps : CCloseSteps {
    std::vector<std::string> log;
    bool answer = true;
    void RemovePendingSteps() override { log.push_back("steps"); }
    void SaveFrameSettings() override { log.push_back("save"); }
    bool CanCloseFrame() override
    {
        log.push_back("ask");
        return answer;
    }
};

// The figure-kind bar's side of the document.
struct KindBar : CDocumentHost {
    std::vector<const ToolEntry*> updated;
    void UpdateKind(const ToolEntry& entry) override { updated.push_back(&entry); }
};

struct Fixture : ::testing::Test {
    KindBar bar;
    CZorvelDoc doc{&bar};
    CShellDocExtras extras;
    HintLog log;
    void SetUp() override
    {
        doc.AddObserver(&log);
        ResetToolEntries(LAYER_REF);
    }
    void TearDown() override { doc.RemoveObserver(&log); }
};

}  // namespace

using CloseSequence = Fixture;

TEST_F(CloseSequence, NothingRunningReleasesTheImageSourcesOnce)
{
    EXPECT_EQ(StopRunsForClose(doc, extras), CloseStop::ReleaseSources);
    EXPECT_EQ(log.hints, std::vector<int>{HINT_RELEASE_IMAGE_SOURCES});
    EXPECT_EQ(log.ints, std::vector<int>{1});
}

TEST_F(CloseSequence, BoxTrackingStopsAndDropsTheTracker)
{
    // A traced chain whose row is hidden: stopping shows it again.
    doc.SetActiveLayer(LAYER_REF);
    CElement* point = doc.RegisterFigure(std::make_unique<CChain>(1, 1, 0, 1), 0, 0);
    ASSERT_NE(point, nullptr);
    FindToolEntry(ID_FIG_CHAIN, LAYER_REF)->shown = 0;
    doc.RebuildVisibleFigureLists();
    ASSERT_TRUE(doc.m_visibleFigures.empty());
    bar.updated.clear();

    doc.m_bTracking = 1;
    doc.m_bRunning = 2;
    extras.hasBoxTracker = true;
    int deleted = 0;
    extras.deleteBoxTracker = [&] { ++deleted; };
    EXPECT_EQ(StopRunsForClose(doc, extras), CloseStop::BoxTracking);
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(doc.m_bTracking, 0);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    EXPECT_EQ(doc.m_bStopped, 1);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(extras.hasBoxTracker);
    const ToolEntry* chain = FindToolEntry(ID_FIG_CHAIN, LAYER_REF);
    EXPECT_EQ(bar.updated, std::vector<const ToolEntry*>{chain});
    EXPECT_EQ(chain->shown, 1);
    EXPECT_EQ(doc.m_visibleFigures, FigureList{point});
    EXPECT_EQ(log.hints, std::vector<int>{HINT_REDRAW_IMAGE});
}

TEST_F(CloseSequence, ARunIsStoppedAndTheRowShown)
{
    doc.m_bRunning = 2;
    doc.m_bBoxTracing = 0;
    doc.m_bStopRequest = 0;
    EXPECT_EQ(StopRunsForClose(doc, extras), CloseStop::Run);
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(doc.m_bStopRequest, 1);
    EXPECT_EQ(log.hints, std::vector<int>{HINT_ENSURE_ROW_VISIBLE});
}

// The queue run ends with its worker: the worker's last report, handled after the close (or
// behind its question), starts no next row.
TEST_F(CloseSequence, TheTrackingWorkerIsToldToStopAndItsQueueEnds)
{
    for (int queue : {0, 1}) {
        doc.m_evStop.Reset();
        doc.m_evContinue.Reset();
        extras.queueRunFlag = queue;
        doc.m_bWorkerRunning = 1 - queue;
        doc.m_itemQueue.assign({4, 5, 6});
        EXPECT_EQ(StopRunsForClose(doc, extras), CloseStop::Worker);
        EXPECT_TRUE(doc.m_evContinue.IsSet());
        EXPECT_TRUE(doc.m_evStop.IsSet());
        EXPECT_EQ(extras.queueRunFlag, 0);
        EXPECT_TRUE(doc.m_itemQueue.empty());
    }
    EXPECT_TRUE(log.hints.empty());
}

// Runs of their own (a batch, a pane's run) that end as soon as they are told end before the
// document's runs stop and before anything is saved or asked, each told once, whichever way
// they end one another; runs that have ended are left alone.
TEST_F(CloseSequence, RegisteredRunsEndBeforeEverythingElse)
{
    Steps steps;
    steps.answer = false;
    CRunStops::Registration batch, pane, gone;
    auto reg = [&](const char* name, CRunStops::Registration& self,
                   CRunStops::Registration* also = nullptr) {
        self = RunStops().Add([&steps, &self, also, name] {
            steps.log.push_back(std::string("stop ") + name);
            if (also)
                also->Release();
            self.Release();
        });
    };
    reg("gone", gone);
    // The batch's end ends the pane's run too (a batch steps a pane): told once.
    reg("batch", batch, &pane);
    reg("pane", pane);
    gone.Release();
    doc.m_bRunning = 2;
    log.hints.clear();
    int closedAgain = 0;
    EXPECT_FALSE(RunCloseSequence(doc, extras, steps, [&] { ++closedAgain; }));
    EXPECT_EQ(steps.log, (std::vector<std::string>{"stop batch", "steps", "save", "ask"}));
    EXPECT_EQ(doc.m_bRunning, 0);
    // A second close finds nothing going.
    steps.log.clear();
    reg("pane", pane);
    EXPECT_FALSE(RunCloseSequence(doc, extras, steps, [&] { ++closedAgain; }));
    EXPECT_EQ(steps.log, (std::vector<std::string>{"stop pane", "steps", "save", "ask"}));
    EXPECT_EQ(closedAgain, 0);
    EXPECT_TRUE(RunStops().Empty());
}

// A batch told to stop finishes its file in hand first, as its 中止 has it: the close does
// nothing more until the batch has ended (nothing saved, asked, or stopped of the document's
// own), then comes again once and goes on. A close repeated meanwhile tells the batch again
// and still comes again only once; a run that ends without a close waiting calls nothing.
TEST_F(CloseSequence, ACloseWaitsForARunToFinishItsFileInHand)
{
    Steps steps;
    int told = 0;
    CRunStops::Registration batch = RunStops().Add([&] { ++told; });
    CRunStops::Registration quick;
    quick = RunStops().Add([&] { quick.Release(); });
    doc.m_bRunning = 2;
    log.hints.clear();
    std::vector<std::string> again;
    EXPECT_FALSE(RunCloseSequence(doc, extras, steps, [&] { again.push_back("first"); }));
    EXPECT_FALSE(RunCloseSequence(doc, extras, steps, [&] { again.push_back("second"); }));
    EXPECT_EQ(told, 2);
    EXPECT_TRUE(steps.log.empty());
    EXPECT_TRUE(log.hints.empty());
    EXPECT_EQ(doc.m_bRunning, 2);
    EXPECT_TRUE(again.empty());
    // The batch's loop has written its file and ends.
    batch.Release();
    EXPECT_EQ(again, std::vector<std::string>{"second"});
    EXPECT_TRUE(RunCloseSequence(doc, extras, steps, [&] { again.push_back("third"); }));
    EXPECT_EQ(steps.log, (std::vector<std::string>{"steps", "save", "ask"}));
    EXPECT_EQ(doc.m_bRunning, 0);

    CRunStops::Registration later = RunStops().Add([] {});
    later.Release();
    EXPECT_EQ(again, std::vector<std::string>{"second"});
}

TEST_F(CloseSequence, ProfileIsWrittenBeforeTheQuestionsAndCancelKeepsRunning)
{
    Steps steps;
    steps.answer = false;
    EXPECT_FALSE(RunCloseSequence(doc, extras, steps, {}));
    EXPECT_EQ(steps.log, (std::vector<std::string>{"steps", "save", "ask"}));
    EXPECT_EQ(log.hints, std::vector<int>{HINT_RELEASE_IMAGE_SOURCES});
    steps.answer = true;
    EXPECT_TRUE(RunCloseSequence(doc, extras, steps, {}));
}
