#include "DocFakes.h"

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/Line.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <sys/stat.h>
#include <thread>

namespace {

// A figure of any kind, for the lists' bookkeeping.
class KindFigure : public CElement {
public:
    explicit KindFigure(int kind, double x = 0, double y = 0) : CElement(x, y, 0, 1), m_kind(kind)
    {
    }
    int GetKind() const override { return m_kind; }

private:
    int m_kind;
};

class ZorvelDocTest : public ::testing::Test {
protected:
    ZorvelDocTest() { doc->AddObserver(&hints); }

    CElement* Add(std::unique_ptr<CElement> f, int select = 1, int keepSlot = 0)
    {
        return doc->RegisterFigure(std::move(f), select, keepSlot);
    }
    CElement* AddChainPoint(int kind, CElement* prev, double x)
    {
        std::unique_ptr<CElement> p;
        if (kind == ID_FIG_CHAIN)
            p = std::make_unique<CChain>(x, x, 0, 1, prev);
        else if (kind == ID_FIG_COSCON)
            p = std::make_unique<CChainOscon>(x, x, 0, 1, prev);
        else
            p = std::make_unique<CChainTrace>(x, x, 0, 1, prev);
        return Add(std::move(p));
    }
    const ToolEntry& Entry(int kind, int layer) { return *doc->FindToolEntry(kind, layer); }
    FigureList Figures(int kind, int layer) { return doc->GetFigureList(kind, layer)->Pointers(); }

    ScopedProfile profile;
    platform::ScopedRecordingUi ui;
    FakeHost host;
    std::unique_ptr<CZorvelDoc> doc = std::make_unique<CZorvelDoc>(&host);
    HintRecorder hints;
};

// ---------------------------------------------------------------------------------------------
// The document object

TEST_F(ZorvelDocTest, ConstructionAndNewDocument)
{
    EXPECT_EQ(doc->m_nActiveLayer, LAYER_REF);
    EXPECT_EQ(doc->m_nBmpEnd - doc->m_nBmpFirst, kBmpKindCount);
    EXPECT_EQ(doc->m_nRefEnd - doc->m_nRefFirst, kRefKindCount);
    EXPECT_EQ(doc->m_strInputFilter, "*.*");
    EXPECT_EQ(doc->m_params.Image_file_ext, "*");
    EXPECT_EQ(doc->m_params.Image_file_path, doc->m_strInputDir);
    EXPECT_EQ(doc->GetSamplingText(), "val / average");
    ASSERT_EQ(doc->m_rowList.size(), 2u);
    EXPECT_FALSE(doc->IsModified());

    doc->m_nCurRow = doc->m_nRowBelow = doc->m_nRowAbove = 4;
    doc->m_bImageLoaded = 1;
    doc->m_bRunning = 1;
    doc->OnNewDocument();
    EXPECT_EQ(doc->m_nCurRow, -1);
    EXPECT_EQ(doc->m_nRowBelow, -1);
    EXPECT_EQ(doc->m_nRowAbove, -1);
    EXPECT_EQ(doc->m_bImageLoaded, 0);
    EXPECT_EQ(doc->m_bRunning, 0);
    EXPECT_EQ(doc->m_rowList[0]->m_strName, "Select Image");
    EXPECT_EQ(doc->m_rowList[0]->m_nNumber, 0);
    EXPECT_EQ(doc->m_rowList[1]->m_strName, "No. Intval");
    EXPECT_EQ(doc->m_rowList[1]->m_nNumber, 1);
}

TEST_F(ZorvelDocTest, InputFolderComesFromTheBarHistoryWhenItExists)
{
    testsupport::TempDir dir;
    const std::string existing = dir.Path().string() + "/";
    {
        FakeHost h;
        h.FolderHistory("DirHistBar") = {existing, "/else/"};
        CZorvelDoc d(&h);
        EXPECT_EQ(d.m_strInputDir, existing);
        EXPECT_EQ(d.m_params.Image_file_path, existing);
    }
    {
        FakeHost h;
        h.FolderHistory("DirHistBar") = {existing + "gone/", "/else/"};
        CZorvelDoc d(&h);
        EXPECT_EQ(d.m_strInputDir, d.m_strPointDir);
        EXPECT_EQ(h.FolderHistory("DirHistBar").front(), d.m_strPointDir);
        EXPECT_EQ(h.FolderHistory("DirHistBar")[1], "/else/");
    }
}

TEST_F(ZorvelDocTest, CloseWithoutSavingAsksNothingAndRenewsTheDocument)
{
    doc->m_rowList.insert(doc->m_rowList.begin(),
                          std::make_unique<CRowRecord>(kRowKindImage, "a.bmp", 0, ""));
    doc->SetPointModified(1);
    ASSERT_TRUE(doc->IsModified());
    doc->OnCloseNoSave();
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(doc->m_rowList.size(), 2u);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_bCloseNoSave, 0);
}

TEST_F(ZorvelDocTest, DestroyedDocumentSendsNothingToViewsThatAreGone)
{
    auto view = std::make_unique<HintRecorder>();
    doc->AddObserver(view.get());
    Add(std::make_unique<KindFigure>(ID_FIG_DOT));
    view.reset();  // a view destroyed without detaching itself
    hints.received.clear();
    doc.reset();
    EXPECT_TRUE(hints.received.empty());
    // The shared tool table is left without run-time state.
    EXPECT_EQ(FindToolEntry(ID_FIG_DOT, LAYER_REF)->count, 0);
    EXPECT_EQ(FindToolEntry(ID_FIG_DOT, LAYER_REF)->shown, 0);
}

TEST_F(ZorvelDocTest, FileCommandHooksBroadcast)
{
    std::vector<int> loads;
    hints.onHint = [&](int code, const HintPayload&) { loads.push_back(code); };
    testsupport::TempDir dir;
    ASSERT_EQ(doc->WriteParameterFile((dir / "p.cfg").string()), 1);
    ScriptedFilePrompts prompts;
    prompts.paths.push_back((dir / "p.cfg").string());
    loads.clear();
    doc->OnReadParameterFile();
    const std::vector<int> paneLoads = {
        HINT_CALC_PANE_LOAD,  HINT_TRACK_PANE_LOAD, HINT_TRACKM_PANE_LOAD, HINT_CALCM_PANE_LOAD,
        HINT_CALCS_PANE_LOAD, HINT_CALCD_PANE_LOAD, HINT_TONE_PANE_LOAD,   HINT_PROCESS_PANE_LOAD};
    ASSERT_GE(loads.size(), paneLoads.size());
    EXPECT_EQ(std::vector<int>(loads.end() - 8, loads.end()), paneLoads);

    // Before a point file is written: the pane's edits and the list's top row.
    loads.clear();
    ASSERT_EQ(doc->WritePointFile((dir / "a.zvh").string(), nullptr, 0), 1);
    EXPECT_EQ(std::count(loads.begin(), loads.end(), HINT_GET_TOP_INDEX), 1);
}

TEST_F(ZorvelDocTest, RequestHintsAreAnsweredThroughTheirPayloads)
{
    // The row list answers a work-row request and a question put through an int.
    CRowRecord* checked = doc->m_rowList[0].get();
    hints.onHint = [&](int code, const HintPayload& p) {
        if (code == HINT_COLLECT_WORK_ROWS && HintAs<WorkRowRequest*>(p)->paneKind == 4)
            doc->m_workList.push_back(checked);
        if (code == HINT_REGISTER_TSHAPE_REFERENCE)
            *HintAs<int*>(p) = 0;
    };
    WorkRowRequest request{4, 1};
    doc->UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &request);
    EXPECT_EQ(doc->m_workList, RowPtrList{checked});
    int goOn = 1;
    doc->UpdateAllViews(nullptr, HINT_REGISTER_TSHAPE_REFERENCE, &goOn);
    EXPECT_EQ(goOn, 0);
    // A sender that passes itself is not asked.
    goOn = 1;
    doc->UpdateAllViews(&hints, HINT_REGISTER_TSHAPE_REFERENCE, &goOn);
    EXPECT_EQ(goOn, 1);
}

TEST_F(ZorvelDocTest, WorkerWaitsOnContinueAndStopsOnStop)
{
    // The chain-tracing worker's protocol: post a point, wait for the go-on; the stop request
    // is polled, and the user-interface thread sets stop, then continue.
    std::atomic<int> posted = 0;
    std::atomic<bool> sawStop = false;
    platform::Event pointPosted(false, false);
    doc->m_evStop.Reset();
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) {
            if (doc->m_evStop.IsSet()) {
                sawStop = true;
                break;
            }
            ++posted;
            pointPosted.Set();
            doc->m_evContinue.Wait();
        }
    });
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pointPosted.Wait(std::chrono::seconds(10)));
        doc->m_evContinue.Set();
    }
    ASSERT_TRUE(pointPosted.Wait(std::chrono::seconds(10)));
    doc->m_evStop.Set();
    doc->m_evContinue.Set();
    worker.join();
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(posted, 4);
    EXPECT_FALSE(doc->m_evContinue.IsSet());  // taken by the worker (automatic reset)
}

// ---------------------------------------------------------------------------------------------
// Figure lists and layers

TEST_F(ZorvelDocTest, UnknownKindsAndFiguresAreRefusedWithoutHarm)
{
    EXPECT_EQ(doc->GetFigureList(ID_FIG_CTRACE, LAYER_BMP), nullptr);  // a reference-only kind
    EXPECT_EQ(doc->GetFigureList(ID_FIG_NONE, LAYER_REF), nullptr);
    EXPECT_EQ(doc->GetFigureList(12345, LAYER_BMP), nullptr);
    EXPECT_EQ(doc->RemoveFigure(nullptr), 0);
    KindFigure stranger(ID_FIG_DOT);
    EXPECT_EQ(doc->RemoveFigure(&stranger), 0);
    EXPECT_EQ(Add(std::make_unique<KindFigure>(ID_FIG_NONE)), nullptr);
    EXPECT_TRUE(doc->m_undoBmp.empty());
    EXPECT_TRUE(doc->m_undoRef.empty());
}

TEST_F(ZorvelDocTest, KindsGoToTheirLayerAndSwitchIt)
{
    // Dot is on both layers: the active one (reference at start) takes it.
    CElement* refDot = Add(std::make_unique<CDot>(1, 1, 0, 1));
    EXPECT_EQ(Figures(ID_FIG_DOT, LAYER_REF), FigureList{refDot});
    EXPECT_EQ(doc->m_undoRef.size(), 1u);

    doc->OnLayerBmp();
    EXPECT_EQ(doc->m_nActiveLayer, LAYER_BMP);
    EXPECT_EQ(ActiveLayer, LAYER_BMP);
    EXPECT_EQ(host.toolSetLayers.back(), LAYER_BMP);
    CElement* bmpDot = Add(std::make_unique<CDot>(2, 2, 0, 1));
    EXPECT_EQ(Figures(ID_FIG_DOT, LAYER_BMP), FigureList{bmpDot});

    // A kind only the reference layer holds switches to it.
    Add(std::make_unique<CChainTrace>(3, 3, 0, 1));
    EXPECT_EQ(doc->m_nActiveLayer, LAYER_REF);
    EXPECT_EQ(host.toolSetLayers.back(), LAYER_REF);
    EXPECT_EQ(doc->m_visibleFigures.size(), 3u);
    EXPECT_EQ(doc->m_visibleFigures.front(), bmpDot);  // image layer first

    int layer = -1;
    doc->OnLayerBmp();
    EXPECT_EQ(doc->FindFigureList(refDot, layer), doc->GetFigureList(ID_FIG_DOT, LAYER_REF));
    EXPECT_EQ(layer, LAYER_REF);
    EXPECT_EQ(doc->m_nActiveLayer, LAYER_REF);
}

TEST_F(ZorvelDocTest, ChainPointsFollowTheirPreviousPointAndCountOnce)
{
    doc->OnLayerBmp();
    CElement* a1 = AddChainPoint(ID_FIG_CHAIN, nullptr, 1);
    CElement* b1 = AddChainPoint(ID_FIG_CHAIN, nullptr, 10);  // a second chain
    CElement* a2 = AddChainPoint(ID_FIG_CHAIN, a1, 2);
    EXPECT_EQ(Figures(ID_FIG_CHAIN, LAYER_BMP), (FigureList{a1, a2, b1}));
    EXPECT_EQ(Entry(ID_FIG_CHAIN, LAYER_BMP).count, 2);
    EXPECT_EQ(*doc->GetChainSlot(ID_FIG_CHAIN, LAYER_BMP), a2);

    // keep slot: the point is added but the current chain stays
    CElement* a3 = doc->RegisterFigure(std::make_unique<CChain>(3, 3, 0, 1, a2), 1, 1);
    EXPECT_EQ(*doc->GetChainSlot(ID_FIG_CHAIN, LAYER_BMP), a2);
    EXPECT_EQ(Figures(ID_FIG_CHAIN, LAYER_BMP), (FigureList{a1, a2, a3, b1}));

    // Each chain kind has its own slot; other kinds have none.
    CElement* o1 = AddChainPoint(ID_FIG_COSCON, nullptr, 5);
    EXPECT_EQ(*doc->GetChainSlot(ID_FIG_COSCON, LAYER_BMP), o1);
    EXPECT_EQ(*doc->GetChainSlot(ID_FIG_CHAIN, LAYER_BMP), a2);
    EXPECT_EQ(doc->GetChainSlot(ID_FIG_DOT, LAYER_BMP), nullptr);
}

TEST_F(ZorvelDocTest, RemovingChainPointsStepsTheSlotAndUndoPutsThemBack)
{
    doc->OnLayerBmp();
    CElement* p1 = AddChainPoint(ID_FIG_CHAIN, nullptr, 1);
    CElement* p2 = AddChainPoint(ID_FIG_CHAIN, p1, 2);
    CElement* p3 = AddChainPoint(ID_FIG_CHAIN, p2, 3);
    CElement** slot = doc->GetChainSlot(ID_FIG_CHAIN, LAYER_BMP);
    ASSERT_EQ(*slot, p3);

    // A middle point: the slot stays, the neighbours close the gap.
    EXPECT_EQ(doc->RemoveFigure(p2), 1);
    EXPECT_EQ(*slot, p3);
    EXPECT_EQ(p1->GetNext(), p3);
    EXPECT_EQ(p3->GetPrev(), p1);
    EXPECT_EQ(doc->m_undoBmp.back().action, UNDO_REMOVED);
    EXPECT_EQ(doc->m_undoBmp.back().owned.get(), p2);  // the record owns it now
    EXPECT_EQ(Entry(ID_FIG_CHAIN, LAYER_BMP).count, 1);

    // The last point: the slot steps back.
    EXPECT_EQ(doc->RemoveFigure(p3), 1);
    EXPECT_EQ(*slot, p1);
    EXPECT_EQ(Figures(ID_FIG_CHAIN, LAYER_BMP), FigureList{p1});

    // Undo brings them back in place and order, one at a time.
    EXPECT_EQ(doc->UndoLayer(LAYER_BMP), 1);
    EXPECT_EQ(Figures(ID_FIG_CHAIN, LAYER_BMP), (FigureList{p1, p3}));
    EXPECT_EQ(*slot, p3);
    EXPECT_EQ(doc->UndoLayer(LAYER_BMP), 1);
    EXPECT_EQ(Figures(ID_FIG_CHAIN, LAYER_BMP), (FigureList{p1, p2, p3}));
    EXPECT_EQ(p1->GetNext(), p2);
    EXPECT_EQ(p2->GetNext(), p3);
    EXPECT_EQ(p3->GetPrev(), p2);
    EXPECT_EQ(Entry(ID_FIG_CHAIN, LAYER_BMP).count, 1);

    // Undoing the additions removes the points from the end and steps the slot back.
    EXPECT_EQ(doc->UndoLayer(LAYER_BMP), 1);
    EXPECT_EQ(*slot, p2);
    EXPECT_EQ(p2->GetNext(), nullptr);
    EXPECT_EQ(doc->UndoLayer(LAYER_BMP), 1);
    EXPECT_EQ(doc->UndoLayer(LAYER_BMP), 1);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_TRUE(Figures(ID_FIG_CHAIN, LAYER_BMP).empty());
    EXPECT_EQ(Entry(ID_FIG_CHAIN, LAYER_BMP).count, 0);
    EXPECT_EQ(doc->UndoLayer(LAYER_BMP), 0);
    EXPECT_EQ(hints.Count(HINT_REDRAW_IMAGE), 5);
}

TEST_F(ZorvelDocTest, UndoOfGroupsSlotChangesAndEdits)
{
    doc->OnLayerBmp();
    CElement* p1 = AddChainPoint(ID_FIG_CHAIN, nullptr, 1);
    CElement* p2 = AddChainPoint(ID_FIG_CHAIN, p1, 2);
    CElement* p3 = AddChainPoint(ID_FIG_CHAIN, p2, 3);
    CElement** slot = doc->GetChainSlot(ID_FIG_CHAIN, LAYER_BMP);
    UndoList& undo = doc->m_undoBmp;

    // Cutting the tail as one group: one undo brings both points back.
    doc->PushUndoRecord(undo, UNDO_GROUP_START, ID_FIG_NONE, nullptr, nullptr, nullptr, nullptr);
    doc->RemoveFigure(p3);
    doc->RemoveFigure(p2);
    doc->PushUndoRecord(undo, UNDO_GROUP_END, ID_FIG_NONE, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(*slot, p1);
    const std::size_t records = undo.size();
    EXPECT_EQ(doc->UndoLayer(LAYER_BMP), 1);
    EXPECT_EQ(undo.size(), records - 4);
    EXPECT_EQ(Figures(ID_FIG_CHAIN, LAYER_BMP), (FigureList{p1, p2, p3}));
    EXPECT_EQ(*slot, p3);

    // Ending a chain, and taking the end back, changes no count.
    doc->PushUndoRecord(undo, UNDO_SLOT, ID_FIG_NONE, nullptr, nullptr, *slot, slot);
    *slot = nullptr;
    const int count = Entry(ID_FIG_CHAIN, LAYER_BMP).count;
    doc->UndoLayer(LAYER_BMP);
    EXPECT_EQ(*slot, p3);
    EXPECT_EQ(Entry(ID_FIG_CHAIN, LAYER_BMP).count, count);

    // A change keeps the earlier state in the record.
    CElement* line = Add(std::make_unique<CLine>(0, 0, 10, 0, 0x123456, 1));
    doc->PushUndoRecord(undo, UNDO_CHANGED, ID_FIG_LINE, doc->GetFigureList(ID_FIG_LINE, 0),
                        line->Clone(), line, nullptr);
    line->MoveBy(5, 5);
    line->SetPenColor(0xFF);
    doc->UndoLayer(LAYER_BMP);
    EXPECT_EQ(line->GetPosition(), Vec2(0, 0));
    EXPECT_EQ(line->GetPenColor(), 0x123456u);
}

TEST_F(ZorvelDocTest, RecordsNeverReachFiguresDeletedSince)
{
    doc->OnLayerBmp();
    CElement* p1 = AddChainPoint(ID_FIG_CHAIN, nullptr, 1);
    CElement* p2 = AddChainPoint(ID_FIG_CHAIN, p1, 2);
    AddChainPoint(ID_FIG_CHAIN, p2, 3);
    CElement* dot = Add(std::make_unique<CDot>(4, 4, 0, 1));
    doc->RemoveFigure(p2);

    // The kind's figures are deleted without taking back their records (as a conversion does).
    doc->ClearKindFigures(doc->FindToolEntry(ID_FIG_CHAIN, LAYER_BMP), 0);
    EXPECT_EQ(*doc->GetChainSlot(ID_FIG_CHAIN, LAYER_BMP), nullptr);
    EXPECT_EQ(host.removedKinds.back(), ID_FIG_CHAIN);

    // Taking everything back touches only what is still there: the removed point comes back
    // alone, the additions of deleted points do nothing.
    while (doc->UndoLayer(LAYER_BMP)) {
    }
    EXPECT_TRUE(doc->m_undoBmp.empty());
    FigureList chain = Figures(ID_FIG_CHAIN, LAYER_BMP);
    EXPECT_TRUE(chain.empty());
    EXPECT_TRUE(Figures(ID_FIG_DOT, LAYER_BMP).empty());
    (void)dot;
}

TEST_F(ZorvelDocTest, NewImageDropsTheImageLayerUnlessFiguresAreKept)
{
    doc->OnLayerBmp();
    Add(std::make_unique<CDot>(1, 1, 0, 1));
    CElement* p1 = AddChainPoint(ID_FIG_CHAIN, nullptr, 1);
    doc->RemoveFigure(p1);
    doc->OnLayerRef();
    CElement* ref = Add(std::make_unique<CDot>(2, 2, 0, 1));

    doc->m_bKeepFigures = 1;
    doc->ClearImageFigures();
    EXPECT_EQ(Figures(ID_FIG_DOT, LAYER_BMP).size(), 1u);
    doc->m_bKeepFigures = 0;
    doc->ClearImageFigures();
    EXPECT_TRUE(Figures(ID_FIG_DOT, LAYER_BMP).empty());
    EXPECT_TRUE(doc->m_undoBmp.empty());
    EXPECT_EQ(Entry(ID_FIG_DOT, LAYER_BMP).count, 0);
    EXPECT_EQ(host.removedLayers.back(), LAYER_BMP);
    EXPECT_EQ(doc->m_visibleFigures, FigureList{ref});
}

TEST_F(ZorvelDocTest, DustRemovalKindsAreSelectedTogether)
{
    doc->OnLayerBmp();
    Add(std::make_unique<KindFigure>(ID_FIG_ELPAINTVAL));
    for (int kind = ID_FIG_BXPAINTSMPL; kind <= ID_FIG_ELPAINTVAL; ++kind)
        EXPECT_EQ(Entry(kind, LAYER_BMP).selected, 1) << kind;
    EXPECT_EQ(Entry(ID_FIG_ELPAINTVAL, LAYER_BMP).count, 1);
    EXPECT_EQ(Entry(ID_FIG_BXPAINTSMPL, LAYER_BMP).count, 0);
    // Kinds without the auto-select flag are not selected by drawing.
    Add(std::make_unique<KindFigure>(ID_FIG_LFFT));
    EXPECT_EQ(Entry(ID_FIG_LFFT, LAYER_BMP).selected, 0);
    EXPECT_EQ(Entry(ID_FIG_LFFT, LAYER_BMP).shown, 1);
}

TEST_F(ZorvelDocTest, PlacementReferenceIsTheLastReferenceFigure)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "xy.txt", "10 0\r\n");
    doc->OnLayerBmp();
    Add(std::make_unique<CLineRef>(0, 0, 10, 0, 0, 1));
    Add(std::make_unique<CLineRef>(100, 50, 100, 60, 0, 1));  // drawn last: the reference
    ASSERT_EQ(doc->ImportXYDataFile((dir / "xy.txt").string(), 1, 0), 1);
    EXPECT_NEAR(doc->m_placements[0].real(), 100.0, 1e-9);
    EXPECT_NEAR(doc->m_placements[0].imag(), 60.0, 1e-9);
}

// ---------------------------------------------------------------------------------------------
// Registration of drawn figures

class RegistrationTest : public ZorvelDocTest {
protected:
    void SetUp() override { doc->OnLayerBmp(); }
    ScriptedDialogs dialogs;
};

TEST_F(RegistrationTest, EachKindGoesToItsHintWithItsList)
{
    doc->m_bConfirmRegistration = 0;
    CElement* d1 = Add(std::make_unique<CDot>(1, 1, 0, 1));
    CElement* d2 = Add(std::make_unique<CDot>(2, 2, 0, 1));
    FigureList sent;
    hints.onHint = [&](int code, const HintPayload& p) {
        if (code == HINT_REGISTER_DOTS)
            sent = *HintAs<const FigureList*>(p);
    };
    ToolEntry* dots = doc->FindToolEntry(ID_FIG_DOT, LAYER_BMP);
    ASSERT_EQ(dots->selected, 1);
    EXPECT_EQ(doc->RegisterToolFigures(dots), 1);
    EXPECT_EQ(sent, (FigureList{d1, d2}));
    EXPECT_EQ(dots->selected, 0);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_TRUE(ui.beeps.empty());

    // Reference kinds send their first figure, or none.
    ToolEntry* tref = doc->FindToolEntry(ID_FIG_TREF, LAYER_BMP);
    hints.received.clear();
    doc->RegisterToolFigures(tref);
    ASSERT_NE(hints.Last(HINT_REGISTER_REFERENCE), nullptr);
    EXPECT_EQ(HintAs<CElement*>(hints.Last(HINT_REGISTER_REFERENCE)->payload), nullptr);

    // Moving boxes set the fixed box size while the option is on.
    host.fixedBoxes = true;
    hints.received.clear();
    doc->RegisterToolFigures(doc->FindToolEntry(ID_FIG_BOXTRACE, LAYER_BMP));
    EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_TRACKM_FIXED_BOX});
    host.fixedBoxes = false;
    hints.received.clear();
    doc->RegisterToolFigures(doc->FindToolEntry(ID_FIG_ELLIPSETRACE, LAYER_BMP));
    EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_REGISTER_MOVING_BOXES});

    // A kind without registration sends nothing.
    hints.received.clear();
    doc->RegisterToolFigures(doc->FindToolEntry(ID_FIG_LFFT, LAYER_BMP));
    EXPECT_TRUE(hints.received.empty());
}

TEST_F(RegistrationTest, QuestionsCancelAndSwitchingTheQuestionOff)
{
    Add(std::make_unique<CDot>(1, 1, 0, 1));
    Add(std::make_unique<CLine>(0, 0, 5, 5, 0, 1));
    Add(std::make_unique<KindFigure>(ID_FIG_DEND));
    ToolEntry* kinds[] = {doc->FindToolEntry(ID_FIG_DOT, 0), doc->FindToolEntry(ID_FIG_LINE, 0),
                          doc->FindToolEntry(ID_FIG_DEND, 0)};

    // Yes to the first, Cancel at the second: the first only is registered.
    dialogs.registrations = {{kDialogYes}, {kDialogCancel}};
    int registered = 0;
    for (ToolEntry* e : kinds) {
        if (!doc->RegisterToolFigures(e))
            break;
        ++registered;
    }
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_REGISTER_DOTS});
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_FALSE(dialogs.asked[0].rowsDialog);
    EXPECT_EQ(dialogs.asked[0].message, "図形情報\nDot  (1)\nを取り込みます。\n");
    EXPECT_EQ(dialogs.asked[0].shownCheck, 1);
    EXPECT_EQ(ui.beeps.size(), 2u);
    EXPECT_EQ(kinds[1]->selected, 1);  // cancelled: still selected

    // No: declined, nothing registered, the kind is no longer selected.
    hints.received.clear();
    dialogs.registrations = {{kDialogNo}};
    EXPECT_EQ(doc->RegisterToolFigures(kinds[1]), 1);
    EXPECT_EQ(hints.Codes(), (std::vector<int>{HINT_FIGURE_INFO_DECLINED, HINT_REDRAW_IMAGE}));
    EXPECT_EQ(kinds[1]->selected, 0);

    // Yes with the box unchecked: this kind and every later one without a question.
    hints.received.clear();
    dialogs.registrations = {{kDialogYes, 0}};
    doc->RegisterToolFigures(kinds[2]);
    doc->RegisterToolFigures(kinds[0]);
    EXPECT_EQ(hints.Codes(), (std::vector<int>{HINT_REGISTER_END_POINTS, HINT_REGISTER_DOTS}));
    EXPECT_EQ(doc->m_bConfirmRegistration, 0);
    EXPECT_EQ(dialogs.asked.size(), 4u);
}

TEST_F(RegistrationTest, SelectedRowsAskWithTheRowsDialog)
{
    Add(std::make_unique<CDot>(1, 1, 0, 1));
    doc->m_selectedRows = {0, 1};
    dialogs.registrations = {{kDialogYes, 1}};
    doc->RegisterToolFigures(doc->FindToolEntry(ID_FIG_DOT, LAYER_BMP));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_TRUE(dialogs.asked[0].rowsDialog);
    EXPECT_EQ(dialogs.asked[0].shownCheck, 0);
    EXPECT_EQ(doc->m_bRegisterSelected, 1);
    EXPECT_EQ(doc->m_bConfirmRegistration, 1);

    // Kinds not stored row by row, and runs through the selection, ask the plain question.
    dialogs.registrations = {{kDialogYes}, {kDialogYes}};
    doc->RegisterToolFigures(doc->FindToolEntry(ID_FIG_DEND, LAYER_BMP));
    doc->m_bSelectionRun = 1;
    doc->RegisterToolFigures(doc->FindToolEntry(ID_FIG_DOT, LAYER_BMP));
    EXPECT_FALSE(dialogs.asked[1].rowsDialog);
    EXPECT_FALSE(dialogs.asked[2].rowsDialog);
}

TEST_F(RegistrationTest, ScaleGoesToTheCalculationPane)
{
    doc->m_bConfirmRegistration = 0;
    Add(std::make_unique<KindFigure>(ID_FIG_SCALE));
    Add(std::make_unique<KindFigure>(ID_FIG_SCALE));
    CElement* h3 = Add(std::make_unique<KindFigure>(ID_FIG_SCALE));
    ToolEntry* scale = doc->FindToolEntry(ID_FIG_SCALE, LAYER_BMP);

    // Cancelled: nothing sent, the pane stays.
    doc->RegisterToolFigures(scale);
    EXPECT_EQ(host.scaleAsked, std::vector<double>{10.0});
    EXPECT_TRUE(host.paneSwitches.empty());
    EXPECT_TRUE(hints.received.empty());

    // Without averaging only the last figure drawn, the latest measurement, is sent; the shown
    // pane comes back.
    host.scale = ScaleDialogResult{25.0, false};
    FigureList sent;
    hints.onHint = [&](int code, const HintPayload& p) {
        if (code == HINT_CALC_SET_SCALE) {
            sent = *HintAs<const FigureList*>(p);
            EXPECT_EQ(host.pane, 0);
        }
    };
    doc->RegisterToolFigures(scale);
    EXPECT_EQ(sent, FigureList{h3});
    EXPECT_EQ(doc->m_dScaleLength, 25.0);
    EXPECT_EQ(host.paneSwitches, (std::vector<int>{0, 3}));
    host.scale = ScaleDialogResult{30.0, true};
    doc->RegisterToolFigures(scale);
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(RegistrationTest, TracedChainsDropTheirUndoRecords)
{
    doc->m_bConfirmRegistration = 0;
    Add(std::make_unique<CDot>(1, 1, 0, 1), 1);
    doc->OnLayerRef();
    Add(std::make_unique<CDot>(1, 1, 0, 1));
    CElement* t1 = AddChainPoint(ID_FIG_CTRACE, nullptr, 1);
    AddChainPoint(ID_FIG_CTRACE, t1, 2);
    ASSERT_EQ(doc->m_undoRef.size(), 3u);
    doc->RegisterToolFigures(doc->FindToolEntry(ID_FIG_CTRACE, LAYER_REF));
    EXPECT_EQ(doc->m_undoRef.size(), 1u);
    EXPECT_EQ(Figures(ID_FIG_CTRACE, LAYER_REF).size(), 2u);
    EXPECT_EQ(hints.Codes(), std::vector<int>{HINT_REGISTER_TRACE_CHAINS});
}

TEST_F(ZorvelDocTest, CollectingItemRows)
{
    auto row = [&](int kind, const std::string& name, int tip = 0) {
        auto r = std::make_unique<CRowRecord>(kind, name, 0, "");
        r->m_nChainTip = tip;
        doc->m_rowList.insert(doc->m_rowList.end() - 2, std::move(r));
        return doc->m_rowList[doc->m_rowList.size() - 3].get();
    };
    CRowRecord* cell = row(kRowKindImage, "*Cell00001*abc*de");
    CRowRecord* open = row(kRowKindImage, "*Cell00002*abc*");
    row(kRowKindImage, "*Stereo_00001");
    CRowRecord* image = row(kRowKindImage, "a.bmp", 5);
    row(kRowKindImage, "b.bmp", 2);

    EXPECT_EQ(doc->CollectCellAndStereoRows(4, kRowKindImage), 2);
    EXPECT_EQ(doc->m_workList, (RowPtrList{cell, open}));
    EXPECT_EQ(cell->GetItemText2(), "abc");
    EXPECT_EQ(cell->GetItemText1(), "de");
    EXPECT_EQ(open->GetItemText2(), "");  // the last star ends the name: nothing taken
    EXPECT_EQ(doc->CollectCellAndStereoRows(5, kRowKindImage), 1);
    EXPECT_EQ(doc->CollectCellAndStereoRows(0, 3), 1);
    EXPECT_EQ(doc->m_workList, RowPtrList{image});
    image->m_dots = {Vec2(1, 1)};
    image->m_refPoints = {Vec2(1, 1)};
    EXPECT_EQ(doc->CollectCellAndStereoRows(6, 0x8), 1);
    EXPECT_EQ(doc->CollectCellAndStereoRows(6, 0x200), 1);
    EXPECT_EQ(doc->CollectCellAndStereoRows(6, 0x10), 0);
}

// ---------------------------------------------------------------------------------------------
// Colours and layer commands

TEST_F(ZorvelDocTest, ProfileBoxColourFollowsTheCycle)
{
    ScriptedDialogs dialogs;
    ToolEntry* box = doc->FindToolEntry(ID_FIG_BXPROFILE, LAYER_BMP);
    EXPECT_EQ(box->color, doc->m_profileColors[0]);
    doc->m_pPickedTool = box;

    // A colour of the cycle: its index becomes current, the cycle is unchanged.
    const CustomColors before = doc->m_profileColors;
    dialogs.colors = {doc->m_profileColors[5]};
    doc->OnPaletteEx();
    EXPECT_EQ(doc->m_profileColorIndex.Get(), 5);
    EXPECT_EQ(doc->m_profileColors, before);
    EXPECT_EQ(box->color, before[5]);
    EXPECT_EQ(dialogs.customSeen.back(), before);

    // A new colour replaces the cycle's colour at the current index; a reset of the cycle
    // gives the box the colour at the start.
    dialogs.colors = {0x123456};
    doc->OnPaletteEx();
    EXPECT_EQ(doc->m_profileColors[5], 0x123456u);
    EXPECT_EQ(box->color, 0x123456u);
    doc->OnResetCycle();
    EXPECT_EQ(doc->m_profileColorIndex.Get(), 0);
    EXPECT_EQ(box->color, doc->m_profileColors[0]);

    // Cancelled: nothing changes.
    dialogs.colors = {std::nullopt};
    doc->OnPaletteEx();
    EXPECT_EQ(box->color, doc->m_profileColors[0]);

    // Other kinds take the custom colours; no picked tool edits the paint colour with the
    // stereo colours.
    doc->m_pPickedTool = doc->FindToolEntry(ID_FIG_DOT, LAYER_BMP);
    dialogs.colors = {0x00FF00};
    doc->OnPalette();
    EXPECT_EQ(doc->m_pPickedTool->color, 0x00FF00u);
    EXPECT_EQ(dialogs.customSeen.back(), doc->m_customColors);
    doc->m_pPickedTool = nullptr;
    dialogs.colors = {0x0000AA, std::nullopt};
    doc->OnPaletteEx();
    EXPECT_EQ(host.GetPaintColor(), 0x0000AAu);
    EXPECT_EQ(dialogs.customSeen.back(), doc->m_stereoColors);
    doc->OnPaletteEx();
    EXPECT_EQ(host.GetPaintColor(), 0x0000AAu);
}

TEST_F(ZorvelDocTest, ColoursAreFoundAgainAfterARestart)
{
    ScriptedDialogs dialogs;
    doc->m_pPickedTool = doc->FindToolEntry(ID_FIG_LINE, LAYER_REF);
    dialogs.colors = {0x0A0B0C};
    doc->OnPalette();
    doc->m_customColors[3] = 0x010203;
    doc.reset();
    ResetToolColors();
    EXPECT_NE(FindToolEntry(ID_FIG_LINE, LAYER_REF)->color, 0x0A0B0Cu);
    EXPECT_EQ(platform::GetProfile().GetInt("PenColor", "Line-REF", 0), 0x0A0B0C);

    CZorvelDoc again(&host);
    EXPECT_EQ(FindToolEntry(ID_FIG_LINE, LAYER_REF)->color, 0x0A0B0Cu);
    EXPECT_EQ(again.m_customColors[3], 0x010203u);
    EXPECT_EQ(again.m_customColors[0], 0x800040u);
    EXPECT_EQ(again.m_stereoColors[15], 0x00B400u);
    ResetToolColors();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Holders of rows when the rows are replaced

namespace {

const char* const kThreeRows =
    "data number    number of points\r\n"
    "         1              2 [a.bmp ]\r\n0: 1000 2000 B\r\n1: 1500 2500 T\r\n"
    "         2              1 [*Cell_00001*a.bmp*c.bmp]\r\n0: 10 20 S\r\n"
    "         3              1 [c.bmp ]\r\n0: 30 40 T\r\n";

// What a view or a run could reach through the document: the rows and every holder of them.
std::string RowState(const CZorvelDoc& d)
{
    std::string s;
    for (const auto& row : d.m_rowList)
        s += row->m_strName + "*" + row->m_strItemText2 + "*" + row->m_strItemText1 + ";";
    s += platform::Format("|%d %zu %zu %zu %d|%d %d %d %d %d|%d|%zu", d.m_pCurrentRow != nullptr,
                          d.m_workList.size(), d.m_itemQueue.size(), d.m_selectedRows.size(),
                          d.m_bSelectionRun, d.m_nCurRow, d.m_nRowBelow, d.m_nRowAbove,
                          d.m_nRangeFirst, d.m_nRangeLast, d.m_bImageLoaded, d.m_savedRows.size());
    return s;
}

}  // namespace

TEST_F(ZorvelDocTest, ReadingAgainDuringARunLeavesNoPointerToTheOldRows)
{
    testsupport::TempDir dir;
    const std::string path = (dir / "p.zvh").string();
    testsupport::WriteFile(path, kThreeRows);
    FakeHost freshHost;
    CZorvelDoc fresh(&freshHost);
    ASSERT_TRUE(fresh.OpenDocumentFile(path, 0));

    ASSERT_TRUE(doc->OpenDocumentFile(path, 0));
    EXPECT_EQ(hints.initialUpdates, 1);
    // A run in progress: a row is current, rows are queued and selected, a range is marked.
    auto start = [&] {
        doc->m_pCurrentRow = doc->m_rowList[1].get();
        doc->m_nCurRow = 1;
        doc->m_nRowBelow = 2;
        doc->m_nRowAbove = 0;
        doc->m_nRangeFirst = 0;
        doc->m_nRangeLast = 2;
        doc->m_bImageLoaded = 1;
        doc->CollectCellAndStereoRows(0, 0);
        doc->m_itemQueue = {0, 1, 2};
        doc->m_selectedRows = {0, 2};
        doc->m_bSelectionRun = 1;
    };
    start();
    EXPECT_EQ(doc->m_workList.size(), 2u);
    // The same rows again, from a copy: the file open already would only be brought forward.
    const std::string copy = (dir / "copy.zvh").string();
    testsupport::WriteFile(copy, testsupport::ReadFile(path));
    ASSERT_TRUE(doc->OpenDocumentFile(copy, 0));
    EXPECT_EQ(hints.initialUpdates, 2);

    // Every pointer left is a row of the document. Each is read through first: a stale one is
    // a use after free that the address sanitizer reports.
    auto live = [&](const CRowRecord* row) {
        const bool named = !row->m_strName.empty();
        for (const auto& r : doc->m_rowList)
            if (r.get() == row)
                return named;
        return false;
    };
    if (doc->m_pCurrentRow) {
        EXPECT_TRUE(live(doc->m_pCurrentRow));
    }
    for (const CRowRecord* row : doc->m_workList)
        EXPECT_TRUE(live(row));
    EXPECT_EQ(RowState(*doc), RowState(fresh));

    // A refused read changes nothing; a new document lets go of everything as well.
    start();
    const std::string running = RowState(*doc);
    testsupport::WriteFile(dir / "bad.zvh", "no header\r\n");
    EXPECT_FALSE(doc->OpenDocumentFile((dir / "bad.zvh").string(), 0));
    EXPECT_EQ(RowState(*doc), running);
    doc->OnNewDocument();
    EXPECT_EQ(hints.initialUpdates, 3);
    EXPECT_EQ(doc->m_pCurrentRow, nullptr);
    EXPECT_TRUE(doc->m_workList.empty());
    EXPECT_TRUE(doc->m_itemQueue.empty());

    // The batch read replaces the rows without the special rows and without the views.
    start();
    CParamRecord record;
    EXPECT_EQ(doc->ReadPointFileRows(path, record, PointFileKeyTable), 1);
    EXPECT_EQ(doc->m_pCurrentRow, nullptr);
    EXPECT_TRUE(doc->m_workList.empty());
    EXPECT_TRUE(doc->m_savedRows.empty());
    EXPECT_EQ(hints.initialUpdates, 3);
}

TEST_F(ZorvelDocTest, AddingRowsForgetsTheSpecialRowsItReplaces)
{
    testsupport::TempDir dir;
    const std::string path = (dir / "p.zvh").string();
    testsupport::WriteFile(path, kThreeRows);
    ASSERT_TRUE(doc->OpenDocumentFile(path, 0));
    // "Select Image" is current and queued, "No. Intval" is the row below.
    doc->m_pCurrentRow = doc->m_rowList[3].get();
    doc->m_nCurRow = 3;
    doc->m_nRowBelow = 4;
    doc->m_nRowAbove = 2;
    doc->m_nRangeFirst = 1;
    doc->m_nRangeLast = 3;
    doc->m_itemQueue = {1, 3};
    doc->m_workList = {doc->m_rowList[0].get(), doc->m_rowList[3].get()};
    const CRowRecord* first = doc->m_rowList[0].get();

    ASSERT_TRUE(doc->OpenDocumentFile(path, 1));
    EXPECT_EQ(doc->m_rowList.size(), 8u);
    EXPECT_EQ(hints.initialUpdates, 1);  // adding is told by HINT_ROWS_LOADED
    EXPECT_EQ(doc->m_pCurrentRow, nullptr);
    EXPECT_EQ(doc->m_workList, RowPtrList{doc->m_rowList[0].get()});
    EXPECT_EQ(doc->m_rowList[0].get(), first);
    EXPECT_EQ(doc->m_itemQueue, std::deque<int>{1});
    EXPECT_EQ(doc->m_nCurRow, -1);
    EXPECT_EQ(doc->m_nRowBelow, -1);
    EXPECT_EQ(doc->m_nRowAbove, 2);
    EXPECT_EQ(doc->m_nRangeFirst, -1);  // a range that reached a special row is gone
    EXPECT_EQ(doc->m_nRangeLast, -1);
    // Rows the file does not hold: both marks, whatever the list does next.
    EXPECT_EQ(doc->m_bPointModified, 1);
    EXPECT_EQ(doc->m_bRowsEdited, 1);

    // Rows made from image names replace the special rows the same way.
    doc->m_pCurrentRow = doc->m_rowList.back().get();
    doc->m_workList = {doc->m_rowList.back().get()};
    doc->AddRowsFromNames({"d.bmp"}, 0);
    EXPECT_EQ(doc->m_pCurrentRow, nullptr);
    EXPECT_TRUE(doc->m_workList.empty());
}

// An image extension that no input pattern has: reported, and the first pattern is taken by
// the index, the filter and the bar's combo alike; the file's own extension stays in the
// parameters (saving writes it back).
TEST_F(ZorvelDocTest, AnUnknownImageExtensionIsReportedAndGivesOnlyTheFirstIndex)
{
    testsupport::TempDir dir;
    const std::string known = (dir / "known.zvh").string();
    testsupport::WriteFile(known, std::string("[Image_file_ext = BMP]\r\n") + kThreeRows);
    ASSERT_TRUE(doc->OpenDocumentFile(known, 0));
    EXPECT_EQ(doc->m_nFilterIndex, 2);
    EXPECT_EQ(doc->m_strInputFilter, "*.bmp");
    EXPECT_EQ(host.patternSelected, 2);

    ui.Clear();
    const std::string unknown = (dir / "unknown.zvh").string();
    testsupport::WriteFile(unknown, std::string("[Image_file_ext = xyz]\r\n") + kThreeRows);
    ASSERT_TRUE(doc->OpenDocumentFile(unknown, 0));
    bool reported = false;
    for (const auto& m : ui.messages)
        reported = reported ||
                   m.text.find("<*.xyz>\nこのファイル形式は、未対応です。") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(doc->m_nFilterIndex, 0);
    EXPECT_EQ(doc->m_strInputFilter, "*.xyz");  // only the index is the first pattern's
    EXPECT_EQ(host.patternSelected, 0);
    EXPECT_EQ(doc->m_params.Image_file_ext, "xyz");
}

// Reference drawings, TIFF stacks and single images given a folder, a fifo or a device: the
// reader's message, at once, and nothing of the document changes.
TEST_F(ZorvelDocTest, SourcesAndDrawingsRefuseWhatIsNoRegularFile)
{
    testsupport::TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "folder.ref");
    for (const std::string& path :
         {(dir / "folder.ref").string(), (dir / "fifo").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        ui.Clear();
        EXPECT_EQ(doc->AddReferenceDrawings(path, 1), 0);
        EXPECT_EQ(doc->OpenStackFile(path, 1), 0);
        EXPECT_EQ(doc->LoadSingleImage(path), 0);
        ASSERT_EQ(ui.messages.size(), 3u);
        EXPECT_NE(ui.messages[0].text.find("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"), std::string::npos);
        EXPECT_NE(ui.messages[1].text.find("が開きません。"), std::string::npos);
        EXPECT_NE(ui.messages[2].text.find("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"), std::string::npos);
        EXPECT_TRUE(doc->GetOpenSourceName().empty());
        EXPECT_TRUE(doc->m_strRefTitle.empty());
    }
}

// A parameter or reference-drawing file that cannot be opened for writing (the name is a
// folder's, its folder is gone, or the user may write neither the file nor its folder) is told
// as a file that could not be opened, not as a failed save, and is left as it was.
TEST_F(ZorvelDocTest, AFileThatCannotBeOpenedForWritingIsToldSo)
{
    namespace fs = std::filesystem;
    testsupport::TempDir dir;
    const fs::path locked = dir / "locked";
    fs::create_directories(locked);
    const struct {
        const char* name;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        {"q.cfg", [&](const std::string& p) { return doc->WriteParameterFile(p) != 0; }},
        {"fig.ref", [&](const std::string& p) { return doc->WriteReferenceDrawings(p); }},
    };
    for (const auto& writer : writers) {
        fs::create_directories(dir / "folder" / writer.name);
        testsupport::WriteFile(locked / writer.name, "old");
        ASSERT_EQ(::chmod((locked / writer.name).c_str(), 0444), 0);
    }
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    // 0: refused with the open failure alone; 1: written; 2: refused with other words
    const auto attempt = [&](const auto& writer, const fs::path& path) {
        ui.Clear();
        if (writer.write(path.string()))
            return 1;
        return ui.messages.size() == 1 &&
                       ui.messages[0].text == "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。\n" + path.string()
                   ? 0
                   : 2;
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        EXPECT_EQ(attempt(writer, dir / "folder" / writer.name), 0);
        EXPECT_EQ(attempt(writer, dir / "gone" / writer.name), 0);
        // A user who may write neither the file nor its folder (root gives its rights up).
        EXPECT_EQ(
            testsupport::RunUnprivileged([&] { return attempt(writer, locked / writer.name); }), 0);
        EXPECT_EQ(testsupport::ReadFile(locked / writer.name), "old");
        EXPECT_TRUE(fs::is_empty(dir / "folder" / writer.name));
        EXPECT_FALSE(fs::exists(dir / "gone"));
    }
    ::chmod(locked.c_str(), 0755);
}
