// The items of the row list and the hints that are neither registrations nor spreading.

#include "RowListFixture.h"

#include "document/ParamRecord.h"
#include "shell/PaneIdle.h"
#include "shell/ShellDoc.h"

namespace {

using RowListItems = RowListFixture;
using RowListHints = RowListFixture;

}  // namespace

TEST_F(RowListItems, NewDocumentShowsTheTwoSpecialRows)
{
    ASSERT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.ItemText(0, kColImage), "Select Image");
    EXPECT_EQ(list.ItemText(0, kColNumber), "0");
    EXPECT_EQ(list.ItemText(1, kColImage), "No. Intval");
    EXPECT_EQ(list.ItemText(1, kColNumber), "+1");
    // Perch branch and delta, with their blank state boxes.
    EXPECT_EQ(list.GetItemState(0), 9);
    EXPECT_EQ(list.GetItemState(1), 9);
    // Rebuilding an empty document leaves every counter at 0.
    EXPECT_EQ(list.m_nMaxCellNo, 0);
    EXPECT_EQ(list.m_nMaxStereoNo, 0);
    EXPECT_EQ(list.m_nMaxSamplingNo, 0);
}

TEST_F(RowListItems, OpenedFileIsShownWithSplitNamesAndCounters)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    ASSERT_EQ(list.ItemCount(), Rows());
    ASSERT_EQ(list.ItemCount(), 16 + 4 + 4 + 2);
    const int cell = Item("*Cell_00003");
    ASSERT_GE(cell, 0);
    EXPECT_EQ(Row(cell).m_strItemText2, "clip.avi<1>");
    EXPECT_EQ(Row(cell).m_strItemText1, "clip.avi<10>");
    EXPECT_EQ(list.ItemText(cell, kColChain), "10");
    EXPECT_EQ(list.ItemText(cell, kColBase), "Box");
    EXPECT_EQ(list.ItemText(cell, kColComment), "clip.avi<1> - clip.avi<10>");
    // One more than the highest number of each kind of name.
    EXPECT_EQ(list.m_nMaxCellNo, 8);
    EXPECT_EQ(list.m_nMaxStereoNo, 3);
    EXPECT_EQ(list.m_nMaxSamplingNo, 5);
    // A name whose second star is its last character keeps nothing after it.
    const int sampling = Item("*Sampling_00004");
    ASSERT_GE(sampling, 0);
    EXPECT_EQ(Row(sampling).m_strItemText2, "");
    EXPECT_EQ(Row(sampling).m_nKind, kRowKindSelect);

    const int full = Item("img_003.bmp");
    const std::vector<std::string> texts = {"103", "img_003.bmp", "fld1", "3", "Tb", "2",
                                            "2",   "1",           "3",    "2", "",   "2",
                                            "1",   "1",           "1",    "1", "1",  "1"};
    for (int c = 0; c < kRowColumnCount; ++c)
        EXPECT_EQ(list.ItemText(full, c), texts[static_cast<std::size_t>(c)]) << c;
    // Kinds: movie rows 2, the full row 4 (chain and figures), the sampling row 3.
    EXPECT_EQ(list.GetItemState(0), 9);
    EXPECT_EQ(list.GetItemState(full), 1);
    EXPECT_EQ(list.GetItemState(cell), 1);
}

TEST_F(RowListItems, ThreeStarNamesAndCountersOnInsert)
{
    // A row still named with its two texts is split when it becomes an item, and its number
    // feeds the counter; a name whose second star ends it stays as it is.
    auto row = std::make_unique<CRowRecord>(0, "*Cell_00012*start.bmp*end.bmp", 5, "");
    auto kept = std::make_unique<CRowRecord>(0, "*Cell_00001*", 6, "");
    CRowRecord* r = row.get();
    CRowRecord* k = kept.get();
    doc.m_rowList.insert(doc.m_rowList.begin(), std::move(kept));
    doc.m_rowList.insert(doc.m_rowList.begin(), std::move(row));
    list.RebuildRowItems();
    EXPECT_EQ(r->m_strName, "*Cell_00012");
    EXPECT_EQ(r->m_strSavedName, "*Cell_00012");
    EXPECT_EQ(r->m_strItemText2, "start.bmp");
    EXPECT_EQ(r->m_strItemText1, "end.bmp");
    EXPECT_EQ(k->m_strName, "*Cell_00001*");
    EXPECT_GE(list.m_nMaxCellNo, 13);
}

TEST_F(RowListItems, AddedPointFileAppendsItemsAndKeepsCounters)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    const int before = list.ItemCount();
    const int promotions = host.promotions;
    list.SetItemState(0, 10);
    window.events.clear();
    // A second file with a higher cell number is added: its items come behind the old rows.
    const std::string text =
        "data number    number of points\r\n"
        "       300              0 [*Cell_00020*a*b]\r\n"
        "       301              0 [later.bmp ]\r\n";
    testsupport::WriteFile(dir / "more.zvh", text);
    ASSERT_TRUE(doc.OpenDocumentFile((dir / "more.zvh").string(), 1));
    EXPECT_EQ(list.ItemCount(), before + 2);
    EXPECT_EQ(list.ItemCount(), Rows());
    EXPECT_EQ(list.GetItemState(0), 10) << "old items keep their state";
    EXPECT_EQ(window.events,
              (std::vector<std::string>{"remove " + std::to_string(before - 2) + "+2",
                                        "insert " + std::to_string(before - 2) + "+4"}));
    EXPECT_EQ(list.ItemText(before - 2, kColImage), "*Cell_00020");
    EXPECT_EQ(list.ItemText(list.ItemCount() - 2, kColImage), "Select Image");
    // Appended names feed the counters the same way: no new row reuses a name.
    EXPECT_EQ(list.m_nMaxCellNo, 21);
    EXPECT_EQ(host.promotions, promotions + 1);
}

TEST_F(RowListItems, AppendOfRowsThatDoNotFollowRebuilds)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    RowPtrList stray = {doc.m_rowList.front().get()};
    window.events.clear();
    list.AppendRowItems(&stray);
    EXPECT_EQ(window.events.front(), "reset");
    EXPECT_EQ(list.ItemCount(), Rows());
    EXPECT_EQ(list.AppendRowItems(nullptr), list.GetLastItemIndex());
}

TEST_F(RowListHints, ResetSendsThePaneLoadsInOrder)
{
    HintLog log(doc);
    doc.m_checkCounts.fill(3);
    list.m_nTrackRow = 4;
    list.m_bCanCut = 1;
    doc.m_nRangeFirst = 2;
    doc.UpdateAllViews(nullptr, HINT_LIST_RESET);
    // The list (attached first) sends them while it handles the reset.
    const std::vector<int> expected = {
        HINT_CALC_PANE_LOAD,    HINT_CALCM_PANE_LOAD,   HINT_CALCS_PANE_LOAD,
        HINT_CALCD_PANE_LOAD,   HINT_TRACK_PANE_LOAD,   HINT_TRACKM_PANE_LOAD,
        HINT_PROCESS_PANE_LOAD, HINT_TRACK_PANE_ENABLE, HINT_LIST_RESET};
    EXPECT_EQ(log.hints, expected);
    EXPECT_EQ(log.ValueOf(HINT_TRACK_PANE_ENABLE), 0);
    EXPECT_EQ(doc.m_checkCounts, (std::array<int, 7>{}));
    EXPECT_EQ(list.m_nTrackRow, -1);
    EXPECT_EQ(list.m_bCanCut, 0);
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    EXPECT_FALSE(doc.IsModified()) << "a reset changes nothing that is saved";
}

TEST_F(RowListHints, ResetScrollsToTheStoredTopRow)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    window.itemCount = list.ItemCount();
    theProcessParams.zorvel_view_top_index = 12;
    window.shown.clear();
    doc.UpdateAllViews(nullptr, HINT_LIST_RESET);
    // The last item first (the rebuild), then the stored top row.
    EXPECT_EQ(window.shown, (std::vector<int>{list.ItemCount() - 1, 12}));
    theProcessParams.zorvel_view_top_index = 500;
    window.shown.clear();
    doc.UpdateAllViews(nullptr, HINT_LIST_RESET);
    EXPECT_EQ(window.shown, (std::vector<int>{list.ItemCount() - 1, 500, 0}));
    EXPECT_EQ(theProcessParams.zorvel_view_top_index, 0);
    window.top = 7;
    doc.UpdateAllViews(nullptr, HINT_GET_TOP_INDEX);
    EXPECT_EQ(theProcessParams.zorvel_view_top_index, 7);
    theProcessParams.zorvel_view_top_index = 0;
}

TEST_F(RowListHints, InitialUpdateWhileAddingDoesNotReset)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    list.SetItemState(3, 2);
    host.pane = 6;
    doc.m_nLoadMode = 1;
    list.OnInitialUpdate();
    doc.m_nLoadMode = 0;
    EXPECT_EQ(list.GetItemState(3), 2);
    ASSERT_EQ(window.orders.size(), 1u);
    EXPECT_EQ(window.orders.back(), ColumnOrderOf(6));
    list.OnInitialUpdate();
    EXPECT_EQ(list.GetItemState(3), StateImageOf(2, kStatePlain));
}

TEST_F(RowListHints, UnknownCodesOnlyRepaint)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    const std::vector<std::string> before = SavedRows();
    for (int code : {0, 129, 174, 201, 300}) {
        const int repaints = window.invalidations;
        doc.UpdateAllViews(nullptr, code);
        EXPECT_EQ(window.invalidations, repaints + 1) << code;
    }
    EXPECT_EQ(SavedRows(), before);
}

TEST_F(RowListHints, ColumnOrderFollowsThePane)
{
    int kind = 6;
    doc.UpdateAllViews(nullptr, HINT_TOOL_PANE_SWITCHED, &kind);
    kind = 7;
    doc.UpdateAllViews(nullptr, HINT_TOOL_PANE_SWITCHED, &kind);
    doc.UpdateAllViews(nullptr, HINT_TOOL_PANE_SWITCHED, &kind);
    kind = 3;
    doc.UpdateAllViews(nullptr, HINT_TOOL_PANE_SWITCHED, &kind);
    ASSERT_EQ(window.orders.size(), 3u) << "the same kind twice applies once";
    EXPECT_EQ(window.orders[0], ColumnOrderOf(6));
    EXPECT_EQ(window.orders[1], ColumnOrderOf(7));
    EXPECT_EQ(window.orders[2], ColumnOrderOf(0));
    EXPECT_EQ(list.m_nLayoutKind, 3);
}

TEST_F(RowListHints, ToggleChecksTwiceChecksThenUnchecksEligibleRows)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    // The still images and movie frames are kind 2: selector 2 of the bending pane.
    WorkRowRequest request{0, 2};
    doc.UpdateAllViews(nullptr, HINT_TOGGLE_WORK_ROW_CHECKS, &request);
    EXPECT_EQ(doc.m_checkCounts[4], 19);
    EXPECT_EQ(list.GetItemState(0), 10);
    EXPECT_EQ(list.GetItemState(Item("img_000.bmp")), 10);
    EXPECT_EQ(list.GetItemState(Item("*Cell_00003")), 1) << "item rows never take part";
    doc.UpdateAllViews(nullptr, HINT_TOGGLE_WORK_ROW_CHECKS, &request);
    EXPECT_EQ(doc.m_checkCounts[4], 0);
    EXPECT_EQ(list.GetItemState(0), 9);
}

TEST_F(RowListHints, ToggleChecksTakesOnlySelectedRowsButUnchecksAll)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    WorkRowRequest request{0, 2};
    window.selected = {1, 2, Item("*Cell_00003")};
    doc.UpdateAllViews(nullptr, HINT_TOGGLE_WORK_ROW_CHECKS, &request);
    EXPECT_EQ(doc.m_checkCounts[4], 2);
    EXPECT_EQ(list.GetItemState(0), 9);
    EXPECT_EQ(list.GetItemState(1), 10);
    list.SetItemState(5, 10);  // checked some other way
    window.selected.clear();
    doc.UpdateAllViews(nullptr, HINT_TOGGLE_WORK_ROW_CHECKS, &request);
    EXPECT_EQ(list.GetItemState(1), 9);
    EXPECT_EQ(list.GetItemState(5), 9);
}

TEST_F(RowListHints, CollectWithoutChecksTakesAndChecksEveryEligibleRow)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    HintLog log(doc);
    // Swimming tracks: "*Cell" rows of kind 0.
    WorkRowRequest request{4, 0};
    doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &request);
    ASSERT_EQ(doc.m_workList.size(), 2u);
    EXPECT_EQ(doc.m_workList[0]->m_strName, "*Cell_00003");
    EXPECT_EQ(doc.m_itemQueue, (std::deque<int>{Item("*Cell_00003"), Item("*Cell_00007")}));
    EXPECT_EQ(log.ValueOf(HINT_CALC_SET_COUNT), 2);
    EXPECT_EQ(doc.m_checkCounts[1], 2);
    EXPECT_EQ(list.GetItemState(Item("*Cell_00007")), 2);
    // With checks present only the checked rows are taken.
    list.ToggleRowCheck(Item("*Cell_00003"));
    EXPECT_EQ(doc.m_checkCounts[1], 1);
    doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &request);
    ASSERT_EQ(doc.m_workList.size(), 1u);
    EXPECT_EQ(doc.m_workList[0]->m_strName, "*Cell_00007");
}

TEST_F(RowListHints, CollectNeverTakesTheIntervalRow)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    // The bending pane's rows of kind 0 (chains): by its low bits "No. Intval" (kind 8) would
    // be one of them, and it is no image row.
    const int interval = list.ItemCount() - 1;
    ASSERT_EQ(Row(interval).m_nKind & 3, 0);
    const int stateBefore = list.GetItemState(interval);
    WorkRowRequest chains{0, 0};
    doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &chains);
    ASSERT_EQ(doc.m_workList.size(), 1u);
    EXPECT_EQ(doc.m_workList[0]->m_strName, "img_003.bmp");
    EXPECT_EQ(doc.m_itemQueue, (std::deque<int>{Item("img_003.bmp")}));
    EXPECT_EQ(list.GetItemState(interval), stateBefore);
    EXPECT_EQ(doc.m_checkCounts[0], 1);

    WorkRowRequest select{0, 3};
    doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &select);
    ASSERT_EQ(doc.m_workList.size(), 1u);
    EXPECT_EQ(doc.m_workList[0]->m_strName, "Select Image");
    // The drawn-figure pane by figure groups: dots (0x8) only in the full row.
    WorkRowRequest drawn{6, 0x8};
    doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &drawn);
    ASSERT_EQ(doc.m_workList.size(), 1u);
    EXPECT_EQ(doc.m_workList[0]->m_strName, "img_003.bmp");
    // Fewer than three items: nothing is collected and no count is sent.
    doc.OnNewDocument();
    HintLog log(doc);
    doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &select);
    EXPECT_TRUE(doc.m_workList.empty());
    EXPECT_EQ(log.Count(HINT_CALC_SET_COUNT), 0);
}

TEST_F(RowListHints, ToggleRowCheckCountsByKindAndName)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    struct Case {
        const char* name;
        std::array<int, 7> counts;
        int checked;
    } cases[] = {
        {"img_003.bmp", {1, 0, 0, 1, 0, 0, 0}, 2},    // kind 4: plain and figure counters
        {"*Cell_00003", {0, 1, 0, 0, 0, 0, 0}, 2},    // kind 0 cell
        {"*Stereo_00002", {0, 0, 1, 0, 0, 0, 0}, 2},  // kind 0 stereo
        {"img_000.bmp", {0, 0, 0, 0, 0, 0, 0}, 9},    // kind 2 cannot be checked
    };
    for (const Case& c : cases) {
        doc.m_checkCounts.fill(0);
        const int item = Item(c.name);
        list.ToggleRowCheck(item);
        EXPECT_EQ(doc.m_checkCounts, c.counts) << c.name;
        EXPECT_EQ(list.GetItemState(item), c.checked) << c.name;
        list.ToggleRowCheck(item);
        EXPECT_EQ(doc.m_checkCounts, (std::array<int, 7>{})) << c.name;
    }
    // A kind 6 row counts in the figure counter only; a state of another kind stays.
    const int item = Item("img_001.bmp");
    Row(item).m_dots.push_back(Vec2());
    list.SetRowKind(item, Row(item), -1);
    EXPECT_EQ(Row(item).m_nKind, 6);
    EXPECT_EQ(list.GetItemState(item), 13);
    doc.m_checkCounts.fill(0);
    list.ToggleRowCheck(item);
    EXPECT_EQ(doc.m_checkCounts, (std::array<int, 7>{0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(list.GetItemState(item), 14);
    list.SetItemState(item, 5);
    list.ToggleRowCheck(item);
    EXPECT_EQ(list.GetItemState(item), 5);
}

// What a pane's select check box sends, the list counts, and the pane's idle update reads back:
// rows checked for a pane tick that pane's box (and enable the tracking panes' Start).
TEST_F(RowListHints, RowsCheckedForAPaneTickThatPanesSelection)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    // Rows ready to be traced: an image row with base and end points, a "*Cell" item with its box.
    list.SetRowKind(Item("img_001.bmp"), Row(Item("img_001.bmp")), kRowKindTracePrepared);
    list.SetRowKind(Item("*Cell_00007"), Row(Item("*Cell_00007")), kRowKindTracePrepared);
    struct Case {
        const char* pane;
        int kind;
        WorkRowRequest request;
        int movieSelect;
        int check;
        int start;  // 0: the pane has none
    } cases[] = {
        {"bending", 0, {0, 0}, 0, 1050, 0},
        {"bending, movie selection", 0, {4, 0}, 1, 1197, 0},
        {"flagellum", 1, {1, 1}, 0, 1172, 1168},
        {"flagellum, finished rows", 1, {1, 0}, 0, 1050, 0},
        {"swimming path", 4, {4, 0}, 0, 1050, 0},
        {"stereo", 5, {5, 0}, 0, 1050, 0},
        {"drawn figures", 6, {6, 0x8}, 0, 1050, 0},
        {"swimming cell", 7, {7, 1}, 0, 1172, 1170},
    };
    auto flag = [](const std::vector<ControlFlag>& flags, int id) {
        for (const ControlFlag& f : flags)
            if (f.id == id)
                return f.on;
        ADD_FAILURE() << "no flag for " << id;
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        CShellDocExtras extras;
        extras.movieSelect = c.movieSelect;
        WorkRowRequest request = c.request;
        doc.UpdateAllViews(nullptr, HINT_TOGGLE_WORK_ROW_CHECKS, &request);
        PaneIdleState s = ComputePaneIdleState(c.kind, CollectPaneIdleInputs(doc, extras), {});
        EXPECT_TRUE(flag(s.checks, c.check));
        if (c.start)
            EXPECT_TRUE(flag(s.enables, c.start));
        // The same click again unchecks them all, and the box follows.
        doc.UpdateAllViews(nullptr, HINT_TOGGLE_WORK_ROW_CHECKS, &request);
        s = ComputePaneIdleState(c.kind, CollectPaneIdleInputs(doc, extras), {});
        EXPECT_FALSE(flag(s.checks, c.check));
        if (c.start)
            EXPECT_FALSE(flag(s.enables, c.start));
        EXPECT_EQ(doc.m_checkCounts, (std::array<int, 7>{}));
    }
}

TEST_F(RowListHints, LoadedRowStatesAndRelease)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    HintLog log(doc);
    const int full = Item("img_003.bmp");
    list.ToggleRowCheck(full);
    list.m_bCanCut = 1;
    list.MarkRowLoaded(full);
    EXPECT_EQ(list.GetItemState(full), 4);
    EXPECT_EQ(list.m_nLoadedRow, full);
    EXPECT_EQ(list.m_bCanCut, 0);
    EXPECT_EQ(list.m_bEditSuspended, 1);
    EXPECT_EQ(log.ValueOf(HINT_TRACK_PANE_ENABLE), 1);
    // A kind 6 row when loaded shows the black box filled red.
    const int dots = Item("img_001.bmp");
    Row(dots).m_dots.push_back(Vec2());
    list.SetRowKind(dots, Row(dots), -1);
    list.ReleaseLoadedRow();
    EXPECT_EQ(list.GetItemState(full), 2);
    EXPECT_EQ(list.m_bCanCut, 1);
    EXPECT_EQ(log.ValueOf(HINT_TRACK_PANE_ENABLE), 0);
    list.MarkRowLoaded(dots);
    EXPECT_EQ(list.GetItemState(dots), 11);
    EXPECT_EQ(window.selections.back(), std::make_pair(dots, true));
}

TEST_F(RowListHints, SelectionQueue)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    HintLog log(doc);
    const int last = list.ItemCount() - 1;
    // One ordinary row and the two special rows: an empty queue.
    window.selected = {3, last - 1, last};
    doc.UpdateAllViews(nullptr, HINT_SELECTION_CHANGED);
    EXPECT_TRUE(doc.m_selectedRows.empty());
    EXPECT_EQ(log.ValueOf(HINT_TONE_PANE_ENABLE), 0);
    EXPECT_EQ(log.ValueOf(HINT_PROCESS_PANE_ENABLE_B), 0);
    window.selected = {3, 4, Item("*Cell_00003"), last};
    doc.UpdateAllViews(nullptr, HINT_SELECTION_CHANGED);
    EXPECT_EQ(doc.m_selectedRows, (std::vector<int>{3, 4}));
    EXPECT_EQ(log.ValueOf(HINT_TONE_PANE_ENABLE), 1);
}

TEST_F(RowListHints, ReleaseOfImageSources)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    HintLog log(doc);
    int zero = 0;
    doc.UpdateAllViews(nullptr, HINT_RELEASE_IMAGE_SOURCES, &zero);
    EXPECT_EQ(log.hints, (std::vector<int>{HINT_RELEASE_IMAGE_SOURCES}));
    EXPECT_TRUE(host.registrations.empty());

    // With figures kept only the image view is told.
    doc.SetActiveLayer(LAYER_BMP);
    doc.RegisterFigure(std::make_unique<CDot>(1, 1, 0, 1), 0, 0);
    doc.m_bKeepFigures = 1;
    int one = 1;
    doc.UpdateAllViews(nullptr, HINT_RELEASE_IMAGE_SOURCES, &one);
    EXPECT_EQ(log.Count(HINT_IMAGE_REINIT), 1);
    EXPECT_EQ(doc.m_visibleFigures.size(), 1u);
    doc.m_bKeepFigures = 0;

    // A loaded row is released after the selected kinds were registered; figures go.
    list.MarkRowLoaded(3);
    doc.m_nChainTailMark = 5;
    doc.m_nTracerRestartMark = 3;
    doc.UpdateAllViews(nullptr, HINT_RELEASE_IMAGE_SOURCES, &one);
    EXPECT_EQ(host.registrations, (std::vector<int>{0}));
    EXPECT_EQ(list.m_nLoadedRow, -1);
    EXPECT_TRUE(doc.m_visibleFigures.empty());
    EXPECT_EQ(doc.m_nChainTailMark, 0);
    EXPECT_EQ(doc.m_nTracerRestartMark, -1);
    EXPECT_EQ(log.Count(HINT_IMAGE_REINIT), 2);
}

TEST_F(RowListHints, TshapeReferenceQuestion)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    int answer = 1;
    // No row loaded: no question.
    doc.UpdateAllViews(nullptr, HINT_REGISTER_TSHAPE_REFERENCE, &answer);
    EXPECT_TRUE(ui.messages.empty());
    list.MarkRowLoaded(Item("img_003.bmp"));
    ui.QueueAnswer(platform::Answer::No);
    doc.UpdateAllViews(nullptr, HINT_REGISTER_TSHAPE_REFERENCE, &answer);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(ui.beeps, (std::vector<int>{2}));
    EXPECT_EQ(answer, 0);
    answer = 1;
    ui.QueueAnswer(platform::Answer::Yes);
    doc.UpdateAllViews(nullptr, HINT_REGISTER_TSHAPE_REFERENCE, &answer);
    EXPECT_EQ(answer, 1);
}

TEST_F(RowListHints, RowNotEditableBeepsAndSelectsTheCurrentRowAgain)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    doc.m_nCurRow = 4;
    window.selections.clear();
    window.shown.clear();
    int sound = 0;
    doc.UpdateAllViews(nullptr, HINT_ROW_NOT_EDITABLE, &sound);
    EXPECT_EQ(ui.beeps, (std::vector<int>{0}));
    EXPECT_EQ(window.selections, (std::vector<std::pair<int, bool>>{{4, true}}));
    EXPECT_EQ(window.shown, (std::vector<int>{4}));
    // No current row: the beep alone.
    doc.m_nCurRow = -1;
    doc.UpdateAllViews(nullptr, HINT_ROW_NOT_EDITABLE, &sound);
    EXPECT_EQ(ui.beeps.size(), 2u);
    EXPECT_EQ(window.selections.size(), 1u);
}

TEST_F(RowListHints, StepDownRangeMarksTheTracedFrames)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    list.MarkRowLoaded(4);
    int first = 1;
    doc.UpdateAllViews(nullptr, HINT_STEP_DOWN_RANGE, &first);
    EXPECT_EQ(doc.m_nRangeFirst, 4);
    EXPECT_EQ(doc.m_nRangeLast, 4);
    // No row below: the selected kinds are registered and the beep sounds.
    EXPECT_EQ(host.registrations, (std::vector<int>{0}));
    EXPECT_EQ(ui.beeps, (std::vector<int>{2}));
    list.ReleaseLoadedRow();
    list.MarkRowLoaded(9);
    int later = 0;
    doc.UpdateAllViews(nullptr, HINT_STEP_DOWN_RANGE, &later);
    EXPECT_EQ(doc.m_nRangeLast, 9);
    list.ReleaseLoadedRow();
    list.MarkRowLoaded(2);
    doc.UpdateAllViews(nullptr, HINT_STEP_DOWN_RANGE, &later);
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    EXPECT_EQ(doc.m_nRangeLast, -1);
}

TEST_F(RowListHints, RegisterAndStepEndsWhenTheUserCancels)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    host.registerAnswer = 0;
    doc.m_nRowBelow = 5;
    doc.m_bSelectionRun = 1;
    doc.UpdateAllViews(nullptr, HINT_REGISTER_STEP_DOWN);
    EXPECT_EQ(doc.m_nCurRow, -1);
    EXPECT_EQ(doc.m_bSelectionRun, 1);
    host.registerAnswer = 1;
    doc.m_nRowBelow = -1;
    doc.UpdateAllViews(nullptr, HINT_REGISTER_STEP_DOWN);
    EXPECT_EQ(doc.m_bSelectionRun, 0);
    EXPECT_EQ(ui.beeps, (std::vector<int>{0x30}));
    doc.m_nRowBelow = 5;
    doc.m_docParams.chain_truncate = 1;
    doc.UpdateAllViews(nullptr, HINT_REGISTER_STEP_DOWN);
    EXPECT_EQ(doc.m_nCurRow, 5);
    EXPECT_EQ(doc.m_docParams.chain_truncate, 1);
}
