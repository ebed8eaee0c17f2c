/*
 * Tests the figure kind bar against a real document. The document's host passes kind additions,
 * updates and removals on to the bar, a fake view records what the bar asks its window to redraw,
 * and an observer logs the document's hints. SetUp resets both layers' tool entries and wires
 * host, view and document together. Each test then adds figures or edits entries through
 * FindToolEntry and checks rows, counts, state images and layer boxes. The registration tests swap
 * in dialogs that answer yes and put the previous dialogs back at the end.
 */
#include "shell/FigureKindBar.h"

#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "platform/Ui.h"
#include "shell/ShellDoc.h"

#include <gtest/gtest.h>

namespace {

// Records every hint the document sends, in order, so tests can count redraws or look for one
// hint.
struct HintLog : CDocObserver {
    std::vector<int> hints;
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override { hints.push_back(hint); }
};

// The document's host hands the kind bar's calls to the bar under test.
struct BarHost : CDocumentHost {
    // Set in SetUp; the forwarders below dereference it without a check, so the document must not
    // call them before then.
    CFigureKindBar* bar = nullptr;
    // Passes the table's own entry, found again by kind and layer, rather than e itself, so the
    // bar's rows point into the table; RowOf, FindRow and RowAt(...).entry compare by that
    // pointer. FindToolEntry must find it, since its result is dereferenced.
    void AddKind(const ToolEntry& e) override { bar->AddKind(*FindToolEntry(e.kind, e.layer)); }
    void UpdateKind(const ToolEntry& e) override
    {
        bar->UpdateKind(*FindToolEntry(e.kind, e.layer));
    }
    void RemoveKind(int kind, int layer) override { bar->RemoveKind(kind, layer); }
    void RemoveLayerKinds(int layer) override { bar->RemoveLayerKinds(layer); }
    void ShowLayer(int layer) override { bar->ShowLayer(layer); }
};

// Counts what the bar asks of its window: full resets, changed rows, refreshes of the layer values
// and each layer whose check box was redrawn.
struct FakeView : CFigureKindBar::View {
    int resets = 0;
    std::vector<int> changed;
    int layerShows = 0;
    std::vector<int> boxShows;
    void RowsReset() override { ++resets; }
    void RowChanged(int row) override { changed.push_back(row); }
    void EnsureVisible(int) override {}
    void ShowLayerValues() override { ++layerShows; }
    void ShowLayerCheck(int layer) override { boxShows.push_back(layer); }
};

// Confirms every registration question.
struct YesDialogs : CDocumentDialogs {
    // Counts both registration questions together; the colour and video choices always decline.
    int registered = 0;
    int RegisterConfirm(const std::string&, int&) override
    {
        ++registered;
        return kDialogYes;
    }
    int RegisterRows(const std::string&, int&) override
    {
        ++registered;
        return kDialogYes;
    }
    std::optional<COLORREF> ChooseColor(COLORREF, CustomColors&) override { return {}; }
    bool ChooseAviCodec(CAviGraphWriter&) override { return false; }
    bool ChooseAviCompression(AviCompressOptions&) override { return false; }
};

// Member order matters: host is built before doc, which takes its address, and in reverse order
// log dies before doc, which is why TearDown detaches it.
struct Fixture : ::testing::Test {
    BarHost host;
    CZorvelDoc doc{&host};
    CShellDocExtras extras;
    CFigureKindBar bar;
    FakeView view;
    HintLog log;
    platform::ScopedRecordingUi ui;
    void SetUp() override
    {
        // The entries live outside the fixture, so counts and flags left by an earlier test would
        // carry over without the reset.
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        host.bar = &bar;
        bar.SetView(&view);
        bar.SetDocument(&doc, &extras);
        // Attached last, so the log holds only hints from the test's own steps.
        doc.AddObserver(&log);
    }
    // Detached here because log is destroyed before doc, and the document must not notify a
    // destroyed observer.
    void TearDown() override { doc.RemoveObserver(&log); }

    // Makes the layer active first, because RegisterFigure puts the new dot on the active layer;
    // callers pass another x for a second dot.
    CElement* AddDot(int layer, double x = 5)
    {
        doc.SetActiveLayer(layer);
        return doc.RegisterFigure(std::make_unique<CDot>(x, 5, 0, 1), 1, 0);
    }
    // Row index for the table entry of a kind and layer, below 0 when the bar has no row for it.
    int RowOf(int kind, int layer) { return bar.FindRow(FindToolEntry(kind, layer)); }
};

}  // namespace

using FigureKind = Fixture;

// Two dots of one kind share one row whose count reads 2, while a dot on the reference layer gets
// a row of its own.
TEST_F(FigureKind, AddedFiguresGetOneRowWithCountAndStateImage)
{
    AddDot(LAYER_BMP);
    AddDot(LAYER_BMP, 7);
    ASSERT_EQ(bar.RowCount(), 1);
    EXPECT_EQ(bar.NameText(0), "Dot");
    EXPECT_EQ(bar.CountText(0), "2");
    // Image layer, shown and (selected on adding) marked: image 4; a reference row has a green
    // frame (images 5 to 8).
    EXPECT_EQ(bar.StateImage(0), 4);
    EXPECT_TRUE(bar.RowAt(0).selected);
    AddDot(LAYER_REF);
    const int ref = RowOf(ID_FIG_DOT, LAYER_REF);
    ASSERT_GE(ref, 0);
    EXPECT_EQ(bar.StateImage(ref), 6);
    // A selected row is shown with its red fill and list selection.
    ToolEntry* e = FindToolEntry(ID_FIG_DOT, LAYER_REF);
    // Selecting through the entry shows in the bar only once UpdateKind hands it on.
    e->selected = 1;
    bar.UpdateKind(*e);
    EXPECT_EQ(bar.StateImage(ref), 8);
    EXPECT_TRUE(bar.RowAt(ref).selected);
}

// Whether an emptied row stays is up to KeepsEmptyKindRow: an image-layer dot keeps its row at
// count 0, while a scale whose count drops to 0 loses it.
TEST_F(FigureKind, EmptyRowsStayOnlyForKindsThatKeepThem)
{
    CElement* dot = AddDot(LAYER_BMP);
    ToolEntry* scale = FindToolEntry(ID_FIG_SCALE, LAYER_BMP);
    ASSERT_NE(scale, nullptr);
    bar.AddKind(*scale);
    ASSERT_EQ(bar.RowCount(), 2);
    doc.RemoveFigure(dot);
    EXPECT_GE(RowOf(ID_FIG_DOT, LAYER_BMP), 0);  // an image-layer Dot row stays at 0
    EXPECT_EQ(bar.CountText(RowOf(ID_FIG_DOT, LAYER_BMP)), "0");
    // Only the entry's count is zeroed here; UpdateKind is what drops the row.
    scale->count = 0;
    bar.UpdateKind(*scale);
    EXPECT_LT(RowOf(ID_FIG_SCALE, LAYER_BMP), 0);  // "Scale" goes
    for (int kind : {ID_FIG_LREF, ID_FIG_CRESTART, ID_FIG_TREFREF})
        EXPECT_TRUE(KeepsEmptyKindRow(kind, LAYER_REF)) << kind;
    EXPECT_FALSE(KeepsEmptyKindRow(ID_FIG_DOT, LAYER_REF));
    EXPECT_TRUE(KeepsEmptyKindRow(ID_FIG_DOT, LAYER_BMP));
}

TEST_F(FigureKind, ClickingACheckImageTicksAndUnticksTheLayerBox)
{
    AddDot(LAYER_BMP);
    const int row = RowOf(ID_FIG_DOT, LAYER_BMP);
    // Start with nothing of the image layer shown.
    bar.ToggleRow(row);
    EXPECT_FALSE(bar.LayerShown(LAYER_BMP));
    EXPECT_EQ(bar.ShownRowCount(LAYER_BMP), 0);
    EXPECT_EQ(FindToolEntry(ID_FIG_DOT, LAYER_BMP)->shown, 0);
    EXPECT_TRUE(doc.m_visibleFigures.empty());
    bar.ToggleRow(row);
    EXPECT_TRUE(bar.LayerShown(LAYER_BMP));
    EXPECT_EQ(bar.ShownRowCount(LAYER_BMP), 1);
    bar.ToggleRow(row);
    EXPECT_FALSE(bar.LayerShown(LAYER_BMP));
    // Every toggle redraws the image.
    EXPECT_EQ(std::count(log.hints.begin(), log.hints.end(), HINT_REDRAW_IMAGE), 3);
    // The count never drifts: removing the rows and toggling more cannot take it below 0.
    bar.RemoveLayerKinds(LAYER_BMP);
    EXPECT_EQ(bar.ShownRowCount(LAYER_BMP), 0);
    // Row 0 is gone after the removal, so this toggle must do nothing rather than move the count.
    bar.ToggleRow(0);  // no row: nothing
    EXPECT_EQ(bar.ShownRowCount(LAYER_BMP), 0);
}

// Unticking the image layer hides both of its rows and their figures, while the reference dot
// stays, so 3 visible figures drop to 1 and come back to 3.
TEST_F(FigureKind, TheLayerCheckBoxesHideAndShowAllRowsOfTheirLayer)
{
    AddDot(LAYER_BMP);
    doc.SetActiveLayer(LAYER_BMP);
    doc.RegisterFigure(std::make_unique<CBox>(2, 2, 4, 4, 0, 1), 1, 0);
    AddDot(LAYER_REF);
    ASSERT_EQ(doc.m_visibleFigures.size(), 3u);
    bar.OnLayerCheck(LAYER_BMP, false);
    EXPECT_FALSE(bar.LayerShown(LAYER_BMP));
    EXPECT_EQ(bar.ShownRowCount(LAYER_BMP), 0);
    EXPECT_EQ(doc.m_visibleFigures.size(), 1u);
    bar.OnLayerCheck(LAYER_BMP, true);
    EXPECT_TRUE(bar.LayerShown(LAYER_BMP));
    EXPECT_EQ(bar.ShownRowCount(LAYER_BMP), 2);
    EXPECT_EQ(doc.m_visibleFigures.size(), 3u);
}

// A layer without rows: the tick stands, and only the clicked box is shown again.
TEST_F(FigureKind, ATickedLayerBoxStaysTickedWithoutRows)
{
    // Cleared so that the comparison sees only the redraws from this loop.
    view.boxShows.clear();
    // The number of layer-value refreshes so far; with no rows, none of the clicks may add one.
    const int refreshes = view.layerShows;
    for (int layer : {LAYER_BMP, LAYER_REF}) {
        SCOPED_TRACE(layer);
        bar.OnLayerCheck(layer, false);
        EXPECT_FALSE(bar.LayerShown(layer));
        bar.OnLayerCheck(layer, true);
        EXPECT_TRUE(bar.LayerShown(layer));
        // Each click redraws its own layer's box, once per click.
        EXPECT_EQ(view.boxShows, (std::vector<int>{layer, layer}));
        view.boxShows.clear();
    }
    EXPECT_EQ(view.layerShows, refreshes);
}

// Picking a layer on the bar sets the document's active layer, and setting it on the document
// shows in the bar.
TEST_F(FigureKind, LayerRadioSetsTheDocumentsLayer)
{
    bar.OnLayerRadio(LAYER_BMP);
    EXPECT_EQ(doc.m_nActiveLayer, LAYER_BMP);
    EXPECT_EQ(bar.Layer(), LAYER_BMP);
    doc.SetActiveLayer(LAYER_REF);
    EXPECT_EQ(bar.Layer(), LAYER_REF);
}

TEST_F(FigureKind, MarksAndChecksOfRows)
{
    AddDot(LAYER_REF);
    // A new row is already ticked, so CheckRow reports no change; each of these calls returns
    // whether it changed anything.
    EXPECT_FALSE(bar.CheckRow(0));  // already checked
    EXPECT_TRUE(bar.UncheckRow(0));
    EXPECT_EQ(FindToolEntry(ID_FIG_DOT, LAYER_REF)->shown, 0);
    EXPECT_TRUE(bar.MarkRow(0));
    EXPECT_FALSE(bar.MarkRow(0));
    EXPECT_TRUE(bar.IsRowMarked(0));
    // The red fill does not touch the entry.
    EXPECT_EQ(FindToolEntry(ID_FIG_DOT, LAYER_REF)->selected, 0);
    EXPECT_TRUE(bar.UnmarkRow(0));
    // No chain kind is visible until a chain is registered on the reference layer.
    EXPECT_EQ(bar.AnyChainKindVisible(), 0);
    doc.SetActiveLayer(LAYER_REF);
    doc.RegisterFigure(std::make_unique<CChain>(1, 1, 0, 1), 1, 0);
    EXPECT_EQ(bar.AnyChainKindVisible(), 1);
}

// With no row selected, registration still returns 1 but starts no registration pass and sends no
// hint.
TEST_F(FigureKind, RegisteringWithNothingSelectedTouchesNothing)
{
    AddDot(LAYER_REF);
    log.hints.clear();
    EXPECT_EQ(bar.RegisterSelectedKinds(0), 1);
    EXPECT_EQ(doc.m_bRegistrationPass, 0);
    EXPECT_TRUE(log.hints.empty());
}

// Two linked traced chains are registered after one confirmation; the list empties, the row goes,
// and the entry's count and shown flag drop to 0.
TEST_F(FigureKind, RegisteringTracedChainsEmptiesTheListAndRemovesTheRow)
{
    YesDialogs dialogs;
    CDocumentDialogs* previous = SetDocumentDialogs(&dialogs);
    doc.SetActiveLayer(LAYER_REF);
    CElement* first = doc.RegisterFigure(std::make_unique<CChainTrace>(1, 1, 0, 1), 1, 0);
    doc.RegisterFigure(std::make_unique<CChainTrace>(2, 2, 0, 1, first), 1, 0);
    ToolEntry* traced = FindToolEntry(ID_FIG_CTRACE, LAYER_REF);
    ASSERT_NE(traced, nullptr);
    traced->selected = 1;
    bar.UpdateKind(*traced);
    ASSERT_EQ(bar.SelectedAndShownCount(), 1);
    EXPECT_EQ(bar.RegisterSelectedKinds(0), 1);
    EXPECT_EQ(doc.m_bRegistrationPass, 1);
    EXPECT_EQ(dialogs.registered, 1);
    EXPECT_TRUE(doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF)->empty());
    EXPECT_LT(bar.FindRow(traced), 0);
    EXPECT_EQ(traced->count, 0);
    EXPECT_EQ(traced->shown, 0);
    SetDocumentDialogs(previous);
}

TEST_F(FigureKind, RegistrationVisitsEverySelectedRowEvenWhenOneGoes)
{
    // Two emptied kinds selected one after the other, then a kept kind: the removal of the
    // first row must not make the walk skip the second.
    YesDialogs dialogs;
    CDocumentDialogs* previous = SetDocumentDialogs(&dialogs);
    doc.SetActiveLayer(LAYER_BMP);
    for (int kind : {ID_FIG_BOXTRACE, ID_FIG_ELLIPSETRACE}) {
        ToolEntry* e = FindToolEntry(kind, LAYER_BMP);
        ASSERT_NE(e, nullptr) << kind;
        // Set by hand, so each row is shown, counted and selected without any figures behind it.
        e->shown = 1;
        e->count = 1;
        e->selected = 1;
        bar.AddKind(*e);
    }
    AddDot(LAYER_BMP);
    ToolEntry* dot = FindToolEntry(ID_FIG_DOT, LAYER_BMP);
    dot->selected = 1;
    bar.UpdateKind(*dot);
    ASSERT_EQ(bar.SelectedAndShownCount(), 3);
    EXPECT_EQ(bar.RegisterSelectedKinds(0), 1);
    // One confirmation per selected row, so a count of 3 shows that no row was skipped.
    EXPECT_EQ(dialogs.registered, 3);
    EXPECT_LT(bar.FindRow(FindToolEntry(ID_FIG_BOXTRACE, LAYER_BMP)), 0);
    EXPECT_LT(bar.FindRow(FindToolEntry(ID_FIG_ELLIPSETRACE, LAYER_BMP)), 0);
    // The kept kind is deselected and its red fill cleared.
    const int row = bar.FindRow(dot);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(bar.RowAt(row).selected);
    EXPECT_FALSE(bar.RowAt(row).marked);
    EXPECT_EQ(bar.SelectedAndShownCount(), 0);
    SetDocumentDialogs(previous);
}

TEST_F(FigureKind, TheFixedSizeSwitchIsClearedByATrackingBoxRegistration)
{
    YesDialogs dialogs;
    CDocumentDialogs* previous = SetDocumentDialogs(&dialogs);
    ToolEntry* e = FindToolEntry(ID_FIG_BOXTRACE, LAYER_BMP);
    e->shown = 1;
    e->count = 1;
    e->selected = 1;
    bar.AddKind(*e);
    // Set beforehand, so the test can see that registering the tracking box kind clears it.
    extras.fixedSizeSet = 1;
    log.hints.clear();
    EXPECT_EQ(bar.RegisterSelectedKinds(0), 1);
    EXPECT_EQ(extras.fixedSizeSet, 0);
    // The enable hint for tracking must appear somewhere in the pass.
    EXPECT_NE(std::find(log.hints.begin(), log.hints.end(), HINT_TRACKM_ENABLE), log.hints.end());
    // The row stays: its figures were taken as the fixed size.
    EXPECT_GE(bar.FindRow(e), 0);
    SetDocumentDialogs(previous);
}

// Removing the reference layer's dot and chain rows leaves only the image dot, now at row 0.
TEST_F(FigureKind, RemovingALayerKeepsTheOtherRowsInOrder)
{
    AddDot(LAYER_REF);
    AddDot(LAYER_BMP);
    doc.SetActiveLayer(LAYER_REF);
    doc.RegisterFigure(std::make_unique<CChain>(1, 1, 0, 1), 1, 0);
    ASSERT_EQ(bar.RowCount(), 3);
    bar.RemoveLayerKinds(LAYER_REF);
    ASSERT_EQ(bar.RowCount(), 1);
    EXPECT_EQ(bar.RowAt(0).entry, FindToolEntry(ID_FIG_DOT, LAYER_BMP));
    // Without a window the bar keeps its rows.
    bar.SetView(nullptr);
    bar.RemoveLayerKinds(LAYER_BMP);
    EXPECT_EQ(bar.RowCount(), 1);
}
