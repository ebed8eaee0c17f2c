// Loading rows: clicks and double clicks, the image, frame or page a row names, its neighbours,
// the selection queue, track rows, the figures of a row, adding files and the frames of a track
// for the batch run.

#include "RowListFixture.h"

#include "browser/BatchSequence.h"
#include "figure/ToolTable.h"
#include "image/MovieReader.h"
#include "rowlist/TrackFrames.h"
#include "tracking/BoxTraceRun.h"

namespace {

// The image view's side of loading, the simplest way: every replaced image is "loaded".
class LoadingView : public CDocObserver {
public:
    explicit LoadingView(CZorvelDoc& doc) : m_doc(doc) { doc.AddObserver(this); }
    ~LoadingView() override { m_doc.RemoveObserver(this); }
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        if (hint == HINT_IMAGE_REPLACED) {
            const std::string* path = HintAs<const std::string*>(payload);
            loads.push_back(path ? *path : std::string("<source>"));
            m_doc.m_bImageLoaded = 1;
        }
        if (hint == HINT_IMAGE_REINIT)
            ++reinits;
    }
    std::vector<std::string> loads;
    int reinits = 0;

private:
    CZorvelDoc& m_doc;
};

constexpr const char* kImages =
    "data number    number of points\r\n"
    "         0              0 [a.bmp ]\r\n"
    "         1              0 [b.bmp ]\r\n"
    "         2              0 [c.bmp ]\r\n"
    "         3              0 [d.bmp ]\r\n";

struct RowActivation : RowListFixture {
    LoadingView view{doc};
    HintLog log{doc};

    void OpenImages(const char* text = kImages)
    {
        ASSERT_TRUE(OpenText(text));
        doc.m_strInputDir = dir.Path().string() + "/";
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
            testsupport::WriteFile(dir / name, "x");
        ui.Clear();
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    bool Said(std::string_view text) const
    {
        for (const auto& m : ui.messages)
            if (m.text.find(text) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(RowActivation, DoubleClickLoadsTheRowAndNotesItsNeighbours)
{
    OpenImages();
    list.OnLButtonDblClk(1);
    ASSERT_EQ(list.m_nLoadedRow, 1);
    EXPECT_EQ(view.loads.back(), Path("b.bmp"));
    EXPECT_EQ(doc.m_nRowAbove, 0);
    EXPECT_EQ(doc.m_nRowBelow, 2);
    EXPECT_EQ(doc.m_pCurrentRow, &Row(1));
    EXPECT_EQ(doc.m_nCurRow, 1);
    // A plain image is no movie frame: no box trace starts from it.
    EXPECT_EQ(doc.m_nTrackFirstRow, -1);
    EXPECT_EQ(StateOfImage(Row(1).m_nKind, list.GetItemState(1)), kStateLoaded);
    EXPECT_EQ(UnitScale, 1000.0);
    EXPECT_EQ(log.Count(HINT_ACTIVATE_IMAGE_VIEW), 1);
    // The loaded row parks the edit flags.
    EXPECT_EQ(list.m_bEditSuspended, 1);

    // The last image row: the "Select Image" row is no row below.
    list.OnLButtonDblClk(3);
    EXPECT_EQ(list.m_nLoadedRow, 3);
    EXPECT_EQ(StateOfImage(Row(1).m_nKind, list.GetItemState(1)), kStatePlain);
    EXPECT_EQ(doc.m_nRowAbove, 2);
    EXPECT_EQ(doc.m_nRowBelow, -1);

    // The loaded row again: its figures are registered, nothing is loaded, the view starts over.
    const std::size_t loads = view.loads.size();
    const int reinits = view.reinits;
    list.OnLButtonDblClk(3);
    EXPECT_EQ(list.m_nLoadedRow, -1);
    EXPECT_EQ(host.registrations, std::vector<int>{0});
    EXPECT_EQ(view.loads.size(), loads);
    EXPECT_EQ(view.reinits, reinits + 1);
    EXPECT_EQ(list.m_bEditSuspended, 0);
}

TEST_F(RowActivation, RowsThatCannotLoadLeaveNothingLoaded)
{
    OpenImages();
    std::filesystem::remove(dir / "b.bmp");
    const std::vector<std::string> before = SavedRows();
    list.OnLButtonDblClk(1);
    EXPECT_EQ(list.m_nLoadedRow, -1);
    EXPECT_FALSE(ui.messages.empty());
    EXPECT_EQ(doc.m_bImageLoaded, 0);
    EXPECT_EQ(doc.m_nRowBelow, -1);
    EXPECT_GE(view.reinits, 1);
    EXPECT_EQ(SavedRows(), before);

    // A movie that does not open and a stack page out of range: their messages, nothing loaded.
    struct Case {
        const char* name;
        const char* content;
        const char* message;
    };
    for (const Case& c : {Case{"gone.avi", nullptr, "ビデオストリーム"},
                          Case{"junk.mp4", "not a movie", "ビデオストリーム"}}) {
        ui.Clear();
        if (c.content)
            testsupport::WriteFile(dir / c.name, c.content);
        Row(2).m_strName = c.name;
        list.OnLButtonDblClk(2);
        EXPECT_EQ(list.m_nLoadedRow, -1) << c.name;
        EXPECT_TRUE(Said(c.message)) << c.name;
        EXPECT_EQ(doc.m_pMovieReader, nullptr) << c.name;
    }
}

TEST_F(RowActivation, SpecialRowsOpenTheAddFilesDialog)
{
    OpenImages();
    doc.m_nFilterIndex = 3;
    list.OnLButtonDblClk(4);  // "Select Image"
    EXPECT_EQ(host.filterShown, 4);
    EXPECT_EQ(list.m_nLoadedRow, -1);
    EXPECT_EQ(Rows(), 6);

    // Five files with the field check: five names (and their fields) become rows.
    const auto sub = dir / "more";
    std::filesystem::create_directories(sub);
    for (int i = 0; i < 5; ++i) {
        const std::string name = "p" + std::to_string(i) + ".bmp";
        testsupport::WriteFile(sub / name, "x");
        host.filePaths.push_back((sub / name).string());
    }
    host.fileSplit = 1;
    list.OnLButtonDblClk(5);  // "No. Intval"
    EXPECT_EQ(doc.m_strInputDir, sub.string() + "/");
    EXPECT_EQ(Rows(), 6 + 10);
    EXPECT_EQ(Row(4).m_strName, "p0.bmp");
    EXPECT_EQ(Row(5).m_strName, "p0.bmp");
    EXPECT_EQ(list.ItemCount(), Rows());
}

TEST_F(RowActivation, LoadingPeeksAtTheQueueAndOnlyAStepTakesFromIt)
{
    OpenImages();
    doc.m_bSelectionRun = 1;
    doc.m_selectedRows = {3, 0};
    list.LoadRowFromCommand(1);
    EXPECT_EQ(doc.m_nRowBelow, 3);
    EXPECT_EQ(doc.m_selectedRows, (std::vector<int>{3, 0}));
    // A refresh loads the row again and eats nothing.
    doc.UpdateAllViews(nullptr, HINT_REFRESH_CURRENT_ROW);
    EXPECT_EQ(list.m_nLoadedRow, 1);
    EXPECT_EQ(doc.m_selectedRows, (std::vector<int>{3, 0}));
    // The step goes to the queued row and takes it.
    doc.UpdateAllViews(nullptr, HINT_REGISTER_STEP_DOWN);
    EXPECT_EQ(list.m_nLoadedRow, 3);
    EXPECT_EQ(doc.m_selectedRows, (std::vector<int>{0}));
    EXPECT_EQ(doc.m_nRowBelow, 0);
    doc.SelectRowBelow();
    EXPECT_EQ(list.m_nLoadedRow, 0);
    EXPECT_TRUE(doc.m_selectedRows.empty());
}

TEST_F(RowActivation, ClicksSetTheClickedRowAndTheCutEnable)
{
    OpenImages();
    list.OnLButtonDown(2);
    EXPECT_EQ(list.m_nClickedRow, 2);
    EXPECT_EQ(list.m_bCanCut, 1);
    list.OnLButtonDown(4);  // "Select Image"
    EXPECT_EQ(list.m_bCanCut, 0);
    list.OnLButtonDown(-1);
    EXPECT_EQ(list.m_nClickedRow, -1);
    list.LoadRowFromCommand(0);
    list.OnLButtonDown(2);
    EXPECT_EQ(list.m_bCanCut, 0);
}

TEST_F(RowActivation, RowFiguresComeBackOnTheImage)
{
    OpenImages();
    CRowRecord& row = Row(1);
    row.m_dots = {{1000, 1000}, {2000, 2000}, {3000, 3000}};
    for (int i = 0; i < 2; ++i) {
        CPointRun line;
        line.m_points = {{1000, 1000 + 1000.0 * i}, {5000, 5000}};
        row.m_lines.push_back(line);
    }
    CPointRun chain;
    chain.m_points = {{1000, 1000}, {2000, 3000}, {4000, 4000}};
    row.m_chains.push_back(chain);
    row.m_refPoints = {{1000, 1000}, {9000, 1000}};
    row.UpdateKindFlags();
    list.OnLButtonDblClk(1);
    ASSERT_EQ(list.m_nLoadedRow, 1);
    auto count = [&](int kind, int layer) {
        const CFigureList* l = doc.GetFigureList(kind, layer);
        return l ? static_cast<int>(l->size()) : -1;
    };
    EXPECT_EQ(count(ID_FIG_LINE, LAYER_BMP), 2);
    EXPECT_GE(count(ID_FIG_DOT, LAYER_BMP), 1);
    EXPECT_GE(count(ID_FIG_CHAIN, LAYER_BMP), 1);
    EXPECT_EQ(std::max(count(ID_FIG_LREF, LAYER_REF), count(ID_FIG_LREF, LAYER_BMP)), 1);
}

TEST_F(RowActivation, TrackRowsOverImageFilesLoadTheFrameAfterTheEnd)
{
    OpenImages(
        "data number    number of points\r\n"
        "         0              0 [a.bmp ]\r\n"
        "         1              0 [b.bmp ]\r\n"
        "         2              0 [c.bmp ]\r\n"
        "         3              0 [d.bmp ]\r\n"
        "        20              3 [*Cell_00001*a.bmp*c.bmp]<a.bmp - c.bmp>\r\n"
        "0: 1000 1000 B\r\n"
        "1: 2000 2000\r\n"
        "2: 3000 3000 T\r\n");
    const int track = Item("*Cell_00001");
    ASSERT_GE(track, 0);
    Row(track).m_nKind = kRowKindChain;
    Row(track).m_nChainTip = 3;
    doc.m_docParams.chain_truncate = 1;
    host.tailAnswers = {0u};
    list.OnLButtonDblClk(track);
    ASSERT_EQ(host.tails.size(), 1u);
    EXPECT_EQ(host.tails[0].rangeText, "0 <= n <= 2 の範囲で Tail を削除  ");
    // a, b, c and d: tip + 1 entries; tracing goes on from d.
    EXPECT_EQ(list.m_nLoadedRow, 3);
    EXPECT_EQ(doc.m_nRangeFirst, 0);
    EXPECT_EQ(doc.m_nRangeLast, 2);
    EXPECT_EQ(list.m_nTrackRow, track);
    EXPECT_EQ(theRGBquad.m_rgbToMonoOnLoad, 1);
    const CFigureList* traced = doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF);
    ASSERT_NE(traced, nullptr);
    EXPECT_EQ(traced->size(), 3u);
    EXPECT_EQ(host.referenceTools, 1);
    theRGBquad.m_rgbToMonoOnLoad = 0;

    // The count must fit the chain.
    doc.m_docParams.chain_truncate = 0;
    list.ReleaseLoadedRow();
    doc.m_nRangeFirst = doc.m_nRangeLast = -1;
    Row(track).m_nChainTip = 5;
    ui.Clear();
    list.ActivateRow(track);
    EXPECT_TRUE(Said("チェインの点の数が一致しません"));
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    EXPECT_EQ(list.m_nLoadedRow, -1);
}

TEST_F(RowActivation, TrackRowsOverMovieFramesAskForTheTail)
{
    std::string text = "data number    number of points\r\n";
    for (int f = 10; f <= 14; ++f)
        text += platform::Format("        %2d              0 [clip.avi |%d|]\r\n", f, f);
    text +=
        "        20              0 [*Cell_00001*clip.avi<10>*clip.avi<14>]<x>\r\n"
        "        21              0 [*Cell_00002*clip.avi<10>*clip.avi]<x>\r\n"
        "        22              0 [*Cell_00003*clip.mkx<10>*clip.mkx<14>]<x>\r\n";
    OpenImages(text.c_str());
    const int track = Item("*Cell_00001");
    Row(track).m_nKind = kRowKindChain;
    Row(track).m_chainPoints.assign(5, Vec2(1000, 1000));
    Row(track).m_nChainTip = 5;
    doc.m_docParams.chain_truncate = 1;
    // Frames 10 .. 14 and no frame 15: the last entry is none, the cut at least 1.
    host.tailAnswers = {std::nullopt, 1u};
    list.ActivateRow(track);
    ASSERT_EQ(host.tails.size(), 1u);
    EXPECT_EQ(host.tails[0].rangeText, "1 <= n <= 4 の範囲で Tail を削除  ");
    EXPECT_EQ(host.tails[0].n, 1u);
    EXPECT_EQ(host.tails[0].lower, 1u);
    EXPECT_EQ(host.tails[0].upper, 4u);
    // Cancel: no range, nothing loaded.
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    EXPECT_EQ(list.m_nLoadedRow, -1);

    ui.Clear();
    doc.m_docParams.chain_truncate = 0;
    list.ActivateRow(track);
    EXPECT_EQ(list.m_nTailCut, 0);  // used by the figure shown
    EXPECT_EQ(doc.m_nRangeFirst, ItemOf("clip.avi", 10));
    EXPECT_EQ(doc.m_nRangeLast, ItemOf("clip.avi", 13));
    // The resume frame 14 is loaded from a movie that is not there: its message.
    EXPECT_TRUE(Said("ビデオストリーム"));
    const CFigureList* traced = doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF);
    ASSERT_NE(traced, nullptr);
    EXPECT_EQ(traced->size(), 4u);  // five points less the tail of one
    doc.m_nRangeFirst = doc.m_nRangeLast = -1;

    ui.Clear();
    list.ActivateRow(Item("*Cell_00002"));
    EXPECT_TRUE(Said("Invalid format: start & end files!\n"));
    ui.Clear();
    list.ActivateRow(Item("*Cell_00003"));
    EXPECT_TRUE(Said("Movie files other than AVI or stacked TIFF files are not supported!\n"));
    doc.m_docParams.chain_truncate = 0;
    theRGBquad.m_rgbToMonoOnLoad = 0;
}

// A track under edit: the list keeps its order (sort and its undo wait), the loaded row, the
// track row and the frame range stay; the next point traced on c.bmp extends the track, and
// its registration writes a chain of three points from a.bmp to c.bmp.
TEST_F(RowActivation, SortWhileATrackIsEditedKeepsItsFrameRows)
{
    OpenImages(
        "data number    number of points\r\n"
        "         4              0 [a.bmp ]\r\n"
        "         3              0 [b.bmp ]\r\n"
        "         2              0 [c.bmp ]\r\n"
        "         0              2 [*Cell_00001*a.bmp*b.bmp]<a.bmp - b.bmp>\r\n"
        "0: 1000 1000 B\r\n"
        "1: 2000 2000 T\r\n"
        "         1              0 [d.bmp ]\r\n");
    const int track = Item("*Cell_00001");
    Row(track).m_nKind = kRowKindChain;
    Row(track).m_nChainTip = 2;
    CRowRecord* cell = &Row(track);
    doc.m_docParams.chain_truncate = 0;
    list.OnLButtonDblClk(track);
    // a and b traced, tracing goes on from c.
    ASSERT_EQ(list.m_nLoadedRow, Item("c.bmp"));
    ASSERT_EQ(doc.m_nRangeFirst, Item("a.bmp"));
    ASSERT_EQ(doc.m_nRangeLast, Item("b.bmp"));

    EXPECT_FALSE(list.CanSort());
    list.OnColumnClick(kColNumber);
    list.OnSortRows();
    EXPECT_EQ(Item("a.bmp"), 0);
    EXPECT_EQ(Item("*Cell_00001"), track);
    EXPECT_EQ(list.m_nLoadedRow, Item("c.bmp"));
    EXPECT_EQ(list.m_nTrackRow, track);
    EXPECT_EQ(doc.m_nRangeFirst, Item("a.bmp"));
    EXPECT_EQ(doc.m_nRangeLast, Item("b.bmp"));

    // The third point, traced on c.bmp; c.bmp ends the frames (the track row follows it).
    const CFigureList* traced = doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF);
    ASSERT_NE(traced, nullptr);
    ASSERT_EQ(traced->size(), 2u);
    doc.SetActiveLayer(LAYER_REF);
    ASSERT_NE(doc.RegisterFigure(std::make_unique<CChainTrace>(30, 30, 0, 1, traced->back()), 0, 0),
              nullptr);
    ASSERT_EQ(traced->size(), 3u);
    int next = -1;
    doc.UpdateAllViews(nullptr, HINT_STEP_DOWN_RANGE, &next);
    EXPECT_EQ(doc.m_nRangeFirst, Item("a.bmp"));
    EXPECT_EQ(doc.m_nRangeLast, Item("c.bmp"));
    const FigureList figures = traced->Pointers();
    doc.UpdateAllViews(nullptr, HINT_REGISTER_TRACE_CHAINS, &figures);
    EXPECT_EQ(&Row(track), cell) << "the track row itself took the chain";
    EXPECT_EQ(cell->ChainPointCount(), 3);
    EXPECT_EQ(cell->m_strItemText2, "a.bmp");
    EXPECT_EQ(cell->m_strItemText1, "c.bmp");
    EXPECT_EQ(cell->m_strComment, "a.bmp - c.bmp");
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    list.ReleaseLoadedRow();
    EXPECT_TRUE(list.CanSort()) << "the edit is over";
    theRGBquad.m_rgbToMonoOnLoad = 0;
}

// A box trace under way marks its frame range from its first row: a sort that put the next
// frames before it would lose the track, so the sort and its undo wait.
TEST_F(RowActivation, SortAndItsUndoWaitWhileABoxTraceRuns)
{
    OpenImages(
        "data number    number of points\r\n"
        "         3              0 [a.bmp ]\r\n"
        "         2              0 [b.bmp ]\r\n"
        "         1              0 [c.bmp ]\r\n"
        "         0              0 [d.bmp ]\r\n");
    auto startTrace = [&](const char* first) {
        doc.m_nCurRow = Item(first);
        doc.m_nRangeFirst = doc.m_nRangeLast = doc.m_nCurRow;  // the first box placed
    };
    startTrace("b.bmp");
    EXPECT_FALSE(list.CanSort());
    list.OnColumnClick(kColNumber);
    list.OnSortRows();
    EXPECT_EQ(Item("a.bmp"), 0);
    EXPECT_EQ(Item("b.bmp"), 1);
    SetTrackLastRow(doc, Item("c.bmp"));  // the next frame
    EXPECT_EQ(doc.m_nRangeFirst, Item("b.bmp"));
    EXPECT_EQ(doc.m_nRangeLast, Item("c.bmp"));

    // After the trace: sorted, then a trace again; the undo waits as well.
    doc.m_nRangeFirst = doc.m_nRangeLast = -1;
    ASSERT_TRUE(list.CanSort());
    list.OnSortRows();
    ASSERT_EQ(Item("d.bmp"), 0);
    ASSERT_TRUE(list.CanUndoSort());
    startTrace("c.bmp");
    EXPECT_FALSE(list.CanUndoSort());
    list.OnUndoSort();
    EXPECT_EQ(Item("d.bmp"), 0);
    SetTrackLastRow(doc, Item("b.bmp"));
    EXPECT_EQ(doc.m_nRangeFirst, Item("c.bmp"));
    EXPECT_EQ(doc.m_nRangeLast, Item("b.bmp"));
    doc.m_nRangeFirst = doc.m_nRangeLast = -1;
    EXPECT_TRUE(list.CanUndoSort());
}

// A track over two movies, a.avi frames 2..4 and b.avi frames 0..1: its frame rows are found
// from the start movie's start frame to the end movie's end frame, and tracing goes on from
// b.avi frame 2. A track whose end frame has no row is refused.
TEST_F(RowActivation, TrackOverTwoMoviesStartsAtItsStartFrame)
{
    std::string text = "data number    number of points\r\n";
    for (const char* movie : {"a.avi", "b.avi"})
        for (int f = 0; f <= 4; ++f)
            text += platform::Format("        %2d              0 [%s |%d|]\r\n",
                                     10 * (movie[0] - 'a') + f, movie, f);
    text += "        90              0 [*Cell_00001*a.avi<2>*b.avi<1>]<x>\r\n";
    text += "        91              0 [*Cell_00002*a.avi<2>*b.avi<6>]<x>\r\n";
    OpenImages(text.c_str());
    doc.m_docParams.chain_truncate = 0;
    for (const char* name : {"*Cell_00001", "*Cell_00002"}) {
        CRowRecord& row = Row(Item(name));
        row.m_nKind = kRowKindChain;
        row.m_chainPoints.assign(5, Vec2(1000, 1000));
        row.m_nChainTip = 5;
    }
    list.ActivateRow(Item("*Cell_00001"));
    EXPECT_FALSE(Said("一致しません"));
    EXPECT_EQ(doc.m_nRangeFirst, ItemOf("a.avi", 2));
    EXPECT_EQ(doc.m_nRangeLast, ItemOf("b.avi", 1));
    EXPECT_EQ(list.m_nTailCut, 0);
    const CFigureList* traced = doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF);
    ASSERT_NE(traced, nullptr);
    EXPECT_EQ(traced->size(), 5u);
    doc.m_nRangeFirst = doc.m_nRangeLast = -1;

    ui.Clear();
    list.ActivateRow(Item("*Cell_00002"));
    EXPECT_TRUE(Said("有効なビデオフレーム数と、\nチェインの点の数が一致しません！\n"));
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    EXPECT_EQ(doc.m_nRangeLast, -1);
    theRGBquad.m_rgbToMonoOnLoad = 0;
}

// A tracking pane's queue run over a and b, sorted while a is traced: the queue stays on its
// rows, so b is traced next and c, which nobody chose, is neither loaded nor checked.
TEST_F(RowActivation, SortDuringAQueueRunKeepsTheQueueOnItsRows)
{
    OpenImages(
        "data number    number of points\r\n"
        "         3              0 [a.bmp ]\r\n"
        "         2              0 [b.bmp ]\r\n"
        "         1              0 [c.bmp ]\r\n"
        "         0              0 [d.bmp ]\r\n");
    const CRowRecord* b = &Row(Item("b.bmp"));
    const CRowRecord* c = &Row(Item("c.bmp"));
    doc.m_itemQueue = {Item("a.bmp"), Item("b.bmp")};
    // The run's step: the front of the queue is taken off and loaded.
    auto traceNext = [&] {
        int row = doc.m_itemQueue.front();
        doc.m_itemQueue.pop_front();
        doc.UpdateAllViews(nullptr, HINT_LOAD_NEXT_QUEUED_ROW, &row);
    };
    traceNext();
    ASSERT_EQ(list.m_nLoadedRow, Item("a.bmp"));
    const int unchosen = list.GetItemState(Item("c.bmp"));

    list.OnColumnClick(kColNumber);
    ASSERT_EQ(Item("d.bmp"), 0);
    EXPECT_EQ(list.m_nLoadedRow, Item("a.bmp"));
    ASSERT_EQ(doc.m_itemQueue.size(), 1u);
    traceNext();
    EXPECT_EQ(list.ItemRow(list.m_nLoadedRow), b);
    EXPECT_NE(list.ItemRow(list.m_nLoadedRow), c);
    EXPECT_EQ(list.GetItemState(Item("c.bmp")), unchosen);
    EXPECT_TRUE(doc.m_itemQueue.empty());
}

// Movie rows renumbered: their frames no longer equal their numbers, and the frame after the
// track's end is still found by its frame, so nothing is cut from the track's tail.
TEST_F(RowActivation, RenumberedMovieRowsKeepTheTracksLastPoint)
{
    std::string text = "data number    number of points\r\n";
    for (int f = 10; f <= 15; ++f)
        text += platform::Format("       %3d              0 [clip.avi |%d|]\r\n", 100 + f, f);
    text += "       200              0 [*Cell_00001*clip.avi<10>*clip.avi<14>]<x>\r\n";
    OpenImages(text.c_str());
    const int track = Item("*Cell_00001");
    Row(track).m_nKind = kRowKindChain;
    Row(track).m_chainPoints.assign(5, Vec2(1000, 1000));
    Row(track).m_nChainTip = 5;
    doc.m_docParams.chain_truncate = 0;
    list.ActivateRow(track);
    EXPECT_EQ(list.m_nTailCut, 0);
    EXPECT_EQ(doc.m_nRangeFirst, ItemOf("clip.avi", 10));
    EXPECT_EQ(doc.m_nRangeLast, ItemOf("clip.avi", 14));
    const CFigureList* traced = doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF);
    ASSERT_NE(traced, nullptr);
    EXPECT_EQ(traced->size(), 5u);
    EXPECT_EQ(list.FindNextFrameRow(ItemOf("clip.avi", 12), "clip.avi", 12),
              ItemOf("clip.avi", 13));
    EXPECT_EQ(list.FindNextFrameRow(ItemOf("clip.avi", 15), "clip.avi", 15), -1);
    theRGBquad.m_rgbToMonoOnLoad = 0;
}

TEST_F(RowActivation, TrackFramesForTheBatchRun)
{
    std::string text = "data number    number of points\r\n";
    for (int f = 8; f <= 16; ++f)
        text += platform::Format("        %2d              0 [clip.avi |%d|]\r\n", f, f);
    text +=
        "        30              0 [a.bmp ]\r\n"
        "        31              0 [x.bmp ]\r\n"
        "        32              0 [c.bmp ]\r\n"
        "        33              0 [d.bmp ]\r\n";
    for (const char* movie : {"a.avi", "b.avi"})
        for (int f = 0; f <= 4; ++f)
            text += platform::Format("        %2d              0 [%s |%d|]\r\n",
                                     40 + 10 * (movie[0] - 'a') + f, movie, f);
    OpenImages(text.c_str());
    const TextPair movie{"clip.avi<10>", "clip.avi<14>"};
    doc.m_trackFrames.Allocate(5);
    list.CollectTrackFrames(&movie);
    EXPECT_EQ(doc.m_trackFrames.frames, (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(doc.m_trackFrames.names[4], "clip.avi");
    EXPECT_TRUE(ui.messages.empty());

    doc.m_trackFrames.Allocate(6);
    list.CollectTrackFrames(&movie);
    EXPECT_TRUE(Said("Movie chain *Cell_xxx is broken!\n"));
    EXPECT_FALSE(doc.m_trackFrames.allocated);
    EXPECT_TRUE(doc.m_trackFrames.frames.empty());

    // Separate files: from the start file through the end file in list order.
    doc.m_trackFrames.Allocate(3);
    const TextPair files{"a.bmp", "c.bmp"};
    list.CollectTrackFrames(&files);
    EXPECT_EQ(doc.m_trackFrames.names, (std::vector<std::string>{"a.bmp", "x.bmp", "c.bmp"}));

    // A track over two movies runs from the start movie's row of the start frame through the
    // end movie's row of the end frame; a track whose rows are not all there, or more rows than
    // points, is refused and never measured on other frames.
    struct Case {
        const char* start;
        const char* end;
        int n;
        std::vector<std::string> names;  // empty: refused
        std::vector<int> frames;
    } cases[] = {
        {"a.avi<2>", "b.avi<1>", 5, {"a.avi", "a.avi", "a.avi", "b.avi", "b.avi"}, {2, 3, 4, 0, 1}},
        {"a.avi<0>",
         "b.avi<0>",
         6,
         {"a.avi", "a.avi", "a.avi", "a.avi", "a.avi", "b.avi"},
         {0, 1, 2, 3, 4, 0}},
        {"a.avi<4>", "b.avi<0>", 2, {"a.avi", "b.avi"}, {4, 0}},
        {"a.avi<2>", "b.avi<3>", 5, {}, {}},  // seven rows for five points
        {"a.avi<2>", "b.avi<7>", 5, {}, {}},  // the end frame has no row
        {"a.avi<6>", "b.avi<1>", 3, {}, {}},  // nor the start frame
        {"clip.avi<10>", "clip.avi<14>", 4, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end + " " + std::to_string(c.n));
        ui.Clear();
        doc.m_trackFrames.Allocate(c.n);
        const TextPair texts{c.start, c.end};
        list.CollectTrackFrames(&texts);
        if (c.names.empty()) {
            EXPECT_TRUE(Said("Movie chain *Cell_xxx is broken!\n"));
            EXPECT_FALSE(doc.m_trackFrames.allocated);
            continue;
        }
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_TRUE(doc.m_trackFrames.allocated);
        EXPECT_EQ(doc.m_trackFrames.names, c.names);
        EXPECT_EQ(doc.m_trackFrames.frames, c.frames);
    }
    doc.m_trackFrames.Allocate(4);
    const TextPair movies{"a.avi<0>", "a.avi<3>"};
    list.CollectTrackFrames(&movies);

    // One frame number only: refused, the table as it was.
    ui.Clear();
    const TextPair bad{"clip.avi<10>", "clip.avi"};
    list.CollectTrackFrames(&bad);
    EXPECT_TRUE(Said("Invalid format: start & end files!\n"));
    EXPECT_TRUE(doc.m_trackFrames.allocated);
    EXPECT_EQ(doc.m_trackFrames.names[1], "a.avi");

    ui.Clear();
    const TextPair other{"shot.bmp<1>", "shot.bmp<3>"};
    list.CollectTrackFrames(&other);
    EXPECT_TRUE(Said("are not supported!\n"));
    EXPECT_FALSE(doc.m_trackFrames.allocated);

    // Nothing to fill: nothing happens.
    ui.Clear();
    list.CollectTrackFrames(&movie);
    EXPECT_TRUE(ui.messages.empty());
    doc.m_trackFrames = TrackFrameTable{};
}

// The batch run that moves its cut-out box with a cell asks the row list for the frames of the
// checked track; a track the list cannot follow is reported and gives no moves.
TEST_F(RowActivation, TheBatchRunTakesATracksFramesFromTheList)
{
    std::string text = "data number    number of points\r\n";
    for (int f = 8; f <= 16; ++f)
        text += platform::Format("        %2d              0 [clip.avi |%d|]\r\n", f, f);
    text += "        90              5 [*Cell_00001*clip.avi<10>*clip.avi<14>]<x>\r\n";
    for (int p = 0; p < 5; ++p)
        text += platform::Format("%d: %d %d%s\r\n", p, 10000 + 2000 * p, 30000 - 1000 * p,
                                 p == 0   ? " B"
                                 : p == 4 ? " T"
                                          : "");
    OpenImages(text.c_str());
    const int cell = Item("*Cell_00001");
    ASSERT_GE(cell, 0);
    list.ToggleRowCheck(cell);
    // As after loading a movie frame: stored points are pixels times 1000.
    UnitScale = 1000.0;
    UnitScaleInverse = 0.001;
    CBoxTrack track;
    ASSERT_TRUE(BuildBoxTrack(doc, track));
    EXPECT_TRUE(track.active);
    EXPECT_EQ(track.frames, (std::vector<int>{10, 11, 12, 13, 14}));
    EXPECT_EQ(track.names, std::vector<std::string>(5, "clip.avi"));
    // The moves in pixels: (18, 26) from (10, 30).
    EXPECT_EQ(track.offsets.back(), (std::pair<double, double>{8.0, -4.0}));
    EXPECT_TRUE(ui.messages.empty());

    // Six frames for five points: the chain is broken, and the user is told so.
    Row(cell).m_strItemText1 = "clip.avi<15>";
    EXPECT_FALSE(BuildBoxTrack(doc, track));
    EXPECT_FALSE(track.active);
    EXPECT_TRUE(Said("Movie chain *Cell_xxx is broken!\n"));
    // One frame number only.
    ui.Clear();
    Row(cell).m_strItemText1 = "clip.avi";
    EXPECT_FALSE(BuildBoxTrack(doc, track));
    EXPECT_TRUE(Said("Invalid format: start & end files!\n"));
}
