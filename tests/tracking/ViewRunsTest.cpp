// The tracking runs as the image view drives them: the view's tool while chain tracing starts,
// and Esc of a box-traced chain.

#include "TrackingTestSupport.h"

#include "imageview/ImageViewTestSupport.h"

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "imageview/CiliaViewLogic.h"
#include "platform/Ui.h"
#include "shell/CommandMap.h"
#include "shell/ShellDoc.h"
#include "tracking/BoxTraceRun.h"
#include "tracking/ChainRun.h"
#include "tracking/ViewRuns.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kEscChainTrace = 32972;

struct Hints : CDocObserver {
    std::vector<int> hints;
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override { hints.push_back(hint); }
    int Count(int hint) const
    {
        return static_cast<int>(std::count(hints.begin(), hints.end(), hint));
    }
};

struct ViewRuns : ::testing::Test {
    ViewRuns()
    {
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        ui.queuePosts = true;
        InstallViewRuns();
        view = std::make_unique<CCiliaViewLogic>(doc);
        view->SetHost(&host);
        view->OnInitialUpdate();
        runs = dynamic_cast<CTrackingViewRuns*>(view->Runs());
        if (runs)
            runs->SetCommands(commands);
        doc.AddObserver(&log);
    }
    ~ViewRuns() override
    {
        CShellDocExtras& extras = DocExtras();
        if (extras.chainWorker) {
            StopChainWorker(doc, extras, true);
            extras.chainWorker.reset();
        }
        doc.m_bWorkerRunning = 0;
        extras.queueRunFlag = 0;
        ui.RunPosted();
        doc.RemoveObserver(&log);
        doc.m_nRangeFirst = doc.m_nRangeLast = -1;
        view->SetHost(nullptr);
        SetViewRunFactory({});
    }
    void Show(std::unique_ptr<CDib> image)
    {
        CDib* frame = view->MakeDisplayImage(std::move(image));
        ASSERT_TRUE(view->SetDisplayImage(frame));
    }

    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    RecordingZoomHost host;
    std::unique_ptr<CCiliaViewLogic> view;
    CTrackingViewRuns* runs = nullptr;
    CCommandMap commands;
    Hints log;
};

}  // namespace

TEST_F(ViewRuns, ChainTracingThatStartsPutsTheDrawingToolDown)
{
    ASSERT_NE(runs, nullptr);
    // A bright line along row 40 of a grey image, base points at its left and the end at its right.
    Show(trackingtest::MakeGrey(160, 80, [](int row, int) {
        return 20 + 160 * std::exp(-(row - 40.0) * (row - 40.0) / 4.5);
    }));
    for (double column : {20.0, 30.0})
        ASSERT_NE(doc.RegisterFigure(std::make_unique<CChainBase>(40.0, column, 0, 1), 1, 0),
                  nullptr);
    ASSERT_NE(doc.RegisterFigure(std::make_unique<CDotEnd>(40.0, 140.0, 0, 1), 1, 0), nullptr);
    view->m_nTool = ID_FIG_DEND;
    // "Do Track, Running" waits for the document's tracking-enabled (image-loaded) flag.
    doc.m_bImageLoaded = 0;
    EXPECT_FALSE(commands.Query(32941).enabled);
    doc.m_bImageLoaded = 1;
    ASSERT_TRUE(commands.Query(32941).enabled);
    ASSERT_TRUE(commands.Execute(32941));
    EXPECT_NE(DocExtras().chainWorker, nullptr);
    EXPECT_EQ(view->m_nTool, ID_FIG_NONE);

    // An image that cannot be traced starts nothing and leaves the tool as it was.
    StopChainWorker(doc, DocExtras(), true);
    DocExtras().chainWorker.reset();
    doc.m_bWorkerRunning = 0;
    ui.RunPosted();
    Show(ColourImage(160, 80));
    view->m_nTool = ID_FIG_DEND;
    runs->StartChainTracing();
    EXPECT_EQ(DocExtras().chainWorker, nullptr);
    EXPECT_EQ(view->m_nTool, ID_FIG_DEND);
}

TEST_F(ViewRuns, EscOfTheChainTraceEmptiesTheTrackAndPutsTheToolDown)
{
    ASSERT_NE(runs, nullptr);
    // A box-traced track of three points on the reference layer.
    ToolEntry* entry = doc.FindToolEntry(ID_FIG_CTRACE, LAYER_REF);
    ASSERT_NE(entry, nullptr);
    for (int i = 0; i < 3; ++i) {
        CElement** slot = doc.GetChainSlot(ID_FIG_CTRACE, LAYER_REF);
        ASSERT_NE(doc.RegisterFigure(std::make_unique<CChainTrace>(10.0 + i, 20.0, entry->color, 1,
                                                                   slot ? *slot : nullptr, nullptr),
                                     1, 0),
                  nullptr);
    }
    doc.m_nRangeFirst = 0;
    doc.m_nRangeLast = 2;
    view->m_nTool = ID_FIG_BOXTRACE;
    view->m_nPrevTool = ID_FIG_BOX;
    view->m_nEditMode = 3;
    ASSERT_TRUE(commands.Query(kEscChainTrace).enabled);
    ASSERT_TRUE(commands.Execute(kEscChainTrace));
    EXPECT_EQ(view->m_nTool, ID_FIG_NONE);
    EXPECT_EQ(view->m_nPrevTool, ID_FIG_NONE);
    EXPECT_EQ(view->m_nEditMode, 0);
    EXPECT_TRUE(doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF)->empty());
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    EXPECT_EQ(doc.m_nRangeLast, -1);
    EXPECT_EQ(log.Count(HINT_SET_ROW_TEXT), 1);
    for (const CUndoRecord& r : doc.GetUndoList(LAYER_REF))
        EXPECT_FALSE(r.action == UNDO_ADDED && r.kind == ID_FIG_CTRACE);
    // With the track gone the command is off again.
    EXPECT_FALSE(commands.Query(kEscChainTrace).enabled);
}

TEST_F(ViewRuns, QueueRunWhoseTracingSettingsAreRefusedEnds)
{
    ASSERT_NE(runs, nullptr);
    Show(trackingtest::MakeGrey(160, 80, [](int, int) { return 50; }));
    // A step of 0 passes the pane's limits but no run can take it.
    doc.m_params.advance_in_tracking = 0.0;
    DocExtras().queueRunFlag = 1;
    doc.m_itemQueue = {3, 4};
    view->OnUpdate(nullptr, HINT_TRACKING_PREPARE, {});
    view->OnUpdate(nullptr, HINT_START_TRACKING, {});
    ui.RunPosted();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("advance_in_tracking"), std::string::npos);
    EXPECT_EQ(DocExtras().chainWorker, nullptr);
    EXPECT_EQ(doc.m_bWorkerRunning, 0);
    // The queue run is over: Start can be pressed again once the step is mended.
    EXPECT_EQ(DocExtras().queueRunFlag, 0);
}
