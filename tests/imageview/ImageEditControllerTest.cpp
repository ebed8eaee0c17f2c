// The image view's figure factory, mouse and key handling, tool commands, erasing, stamps,
// status texts and playback steps, driven without a window.

#include "ImageViewTestSupport.h"

#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/ChainStereo.h"
#include "figure/Dot.h"
#include "figure/Element.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/FigureFactory.h"
#include "imageview/ImageEditController.h"
#include "platform/Ui.h"

#include <atomic>
#include <numbers>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <span>
#include <sstream>
#include <thread>
#include <tuple>

namespace {

// Stands in for the view's bars: the paint colour and the speed interval are read back from its
// fields, and every report from the controller is stored or counted so a test can check what
// reached the bars.
class FakeBars : public CImageViewBars {
public:
    COLORREF GetPaintColor() const override { return paint; }
    void SetPaintColor(COLORREF c) override { paint = c; }
    int SpeedIntervalMs() const override { return interval; }
    void ShowFrameTime(int ms) override { frameTimes.push_back(ms); }
    void ShowIntensity(int value, COLORREF) override { intensity = value; }
    void SpeedUp() override { ++speed; }
    void SlowDown() override { --speed; }
    void DeleteBoxTracker() override { ++trackersDeleted; }
    COLORREF paint = 0x123456;
    int interval = 100;
    int speed = 0;
    // Starts at -2, a value the controller is not expected to write, so the status test can tell
    // that the -1 it expects was really written.
    int intensity = -2;
    int trackersDeleted = 0;
    // Appended on each ShowFrameTime call, so the playback test reads the most recent frame time
    // from the back.
    std::vector<int> frameTimes;
};

// Rows 0 .. rows-1 that the "row list" steps through: selecting a row makes its neighbours the
// rows below and above.
class FakeRows : public CDocObserver {
public:
    // Registers as an observer before calling Select(0), so row 0 is always the first entry in
    // shown and every later selection is appended after it.
    FakeRows(CZorvelDoc& doc, int rows) : m_doc(doc), m_rows(rows)
    {
        doc.AddObserver(this);
        Select(0);
    }
    // The rows object lives on a test's stack while the document belongs to the fixture, so it
    // must leave the observer list before it is destroyed.
    ~FakeRows() override { m_doc.RemoveObserver(this); }
    void Select(int row)
    {
        m_doc.m_nCurRow = row;
        // With 6 rows, Select(5) gives below -1 and above 4. With 1 row, Select(0) gives -1 for
        // both, which leaves the step keys nothing to move to.
        m_doc.m_nRowBelow = row + 1 < m_rows ? row + 1 : -1;
        m_doc.m_nRowAbove = row > 0 ? row - 1 : -1;
        shown.push_back(row);
    }
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
    {
        // Only the select hint changes state: it re-selects whatever m_nCurRow now holds, so code
        // that sets the row and then sends this hint gets the neighbours recomputed and the row
        // recorded. The other three hints are only counted.
        if (hint == HINT_SELECT_CURRENT_ROW)
            Select(m_doc.m_nCurRow);
        else if (hint == HINT_ENSURE_ROW_VISIBLE)
            ++ensured;
        else if (hint == HINT_RELEASE_IMAGE_SOURCES)
            ++released;
        else if (hint == HINT_REGISTER_STEP_DOWN)
            ++registerDown;
    }
    std::vector<int> shown;
    int ensured = 0;
    int released = 0;
    int registerDown = 0;

private:
    CZorvelDoc& m_doc;
    int m_rows;
};

// Each test gets a view with a 200 x 150 grey image at zoom 1, fake bars, and a clock the test
// controls. The global process parameters are saved first because several tests write stamp sizes
// into them.
struct EditFixture : ::testing::Test {
    EditFixture()
    {
        saved = theProcessParams;
        view.SetHost(&host);
        view.OnInitialUpdate();
        CDib* frame = view.MakeDisplayImage(GreyImage(200, 150));
        view.SetDisplayImage(frame);
        view.ResetView(true);
        edit().SetBars(&bars);
        // The lambda reads the clock field each time it is called, so a test that advances clock
        // changes the time the controller sees on its next call.
        edit().SetClock([this] { return clock; });
        doc.m_nPenWidth = 1;
    }
    ~EditFixture() override
    {
        view.SetHost(nullptr);
        // Puts back the global parameters, so stamp sizes written by one test never reach the
        // next.
        theProcessParams = saved;
    }
    CImageEditController& edit() { return view.Edit(); }
    // A press, moves and a release at logical points (zoom 1: image point = (y, x)).
    void Drag(ViewPoint from, ViewPoint to, EditMods mods = {})
    {
        // A move without the button first sets the hover point at from, so the press finds the
        // same figure or handle a real pointer would.
        edit().OnMouseMove(from, mods);
        mods.left = true;
        edit().OnLButtonDown(from, mods);
        // The integer midpoint gives the tool one move in between. For example, (30, 30) to (40,
        // 36) passes through (35, 33).
        edit().OnMouseMove({(from.x + to.x) / 2, (from.y + to.y) / 2}, mods);
        edit().OnMouseMove(to, mods);
        mods.left = false;
        edit().OnLButtonUp(to, mods);
    }
    // A press and a release at one point, without a move between them.
    void Click(ViewPoint at, EditMods mods = {})
    {
        // There is no move between press and release, so tools that need a drag make nothing,
        // while click tools such as the chain add a point.
        edit().OnMouseMove(at, mods);
        mods.left = true;
        edit().OnLButtonDown(at, mods);
        mods.left = false;
        edit().OnLButtonUp(at, mods);
    }
    // Dereferences the list without a check, so it is only used with kinds the document has a list
    // for.
    CFigureList& List(int kind, int layer) { return *doc.GetFigureList(kind, layer); }
    // Every figure's kind, position, sizes and angle, in list order.
    std::string Dump()
    {
        std::ostringstream out;
        out.precision(6);
        for (int layer : {LAYER_BMP, LAYER_REF})
            for (const CFigureList& list : layer == LAYER_BMP
                                               ? std::span<CFigureList>(doc.m_bmpFigures)
                                               : std::span<CFigureList>(doc.m_refFigures))
                for (const auto& f : list)
                    out << f->GetKind() << ' ' << f->GetPosition().real() << ','
                        << f->GetPosition().imag() << ' ' << f->GetWidth() << 'x' << f->GetHeight()
                        << ' ' << f->GetAngle() << ' ' << f->GetFillColor() << ' '
                        << f->GetPenColor() << (f->GetPrev() ? " p" : "")
                        << (f->GetNext() ? " n" : "") << '\n';
        return out.str();
    }

    CProcessParams saved;
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    RecordingZoomHost host;
    // Members are initialised in declaration order, so doc must stay above view, which keeps a
    // reference to it.
    CCiliaViewLogic view{doc};
    FakeBars bars;
    // Starts at 1000 and changes only when a test adds to it.
    std::uint32_t clock = 1000;
};

FigureRequest Request(int tool, Vec2 start, Vec2 end)
{
    // Only the tool and the two points are set. Everything else keeps its default, including a
    // stamp mode that is off.
    FigureRequest r;
    r.tool = tool;
    r.start = start;
    r.end = end;
    return r;
}

}  // namespace

// ----- figure factory and point mapping --------------------------------------------------------

TEST_F(EditFixture, FactoryGeometryAndPointMapping)
{
    // Image points are (row, column); the cases give (x, y) = (column, row).
    doc.SetActiveLayer(LAYER_BMP);
    // The start is the centre and the end a corner, given as (row, column). Width = 2·(110−100) =
    // 20 and height = 2·(104−100) = 8. The columns and rows are one more than these sizes: 21 and
    // 9.
    auto box = CreateFigure(doc, Request(ID_FIG_BOX, {100, 100}, {104, 110}));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetPosition(), Vec2(100, 100));
    EXPECT_DOUBLE_EQ(box->GetWidth(), 20.0);
    EXPECT_DOUBLE_EQ(box->GetHeight(), 8.0);
    EXPECT_EQ(box->GetColumns(), 21);
    EXPECT_EQ(box->GetRows(), 9);

    // Unlike the box, the two points are opposite corners. Width 10 and height 4 are the plain
    // differences, and the columns and rows equal them with no +1. Making this figure also
    // switches the document to the REF layer.
    auto select = CreateFigure(doc, Request(ID_FIG_BOXSELECT, {100, 100}, {104, 110}));
    ASSERT_TRUE(select);
    EXPECT_EQ(doc.m_nActiveLayer, LAYER_REF);  // Box-Select lives on the REF layer only
    EXPECT_EQ(select->GetPosition() + select->GetCorner(0), Vec2(100, 100));
    EXPECT_EQ(select->GetPosition() + select->GetCorner(2), Vec2(104, 110));
    EXPECT_DOUBLE_EQ(select->GetWidth(), 10.0);
    EXPECT_DOUBLE_EQ(select->GetHeight(), 4.0);
    EXPECT_EQ(select->GetColumns(), 10);
    EXPECT_EQ(select->GetRows(), 4);

    // (0,0) to (10,0): the position is the midpoint (5,0), the length is half the span (5), the
    // height equals the length, and the angle is 0 along the row axis.
    auto h = CreateFigure(doc, Request(ID_FIG_HSHAPE, {0, 0}, {10, 0}));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetPosition(), Vec2(5, 0));
    EXPECT_DOUBLE_EQ(h->GetLength(), 5.0);
    EXPECT_DOUBLE_EQ(h->GetHeight(), 5.0);
    EXPECT_DOUBLE_EQ(h->GetAngle(), 0.0);

    // Box-Select has just moved the active layer to REF, so BMP is chosen again before the stereo
    // figure is made.
    doc.SetActiveLayer(LAYER_BMP);
    // From (80,50) to (95,20) the length is the column difference 20−50 = −30, and the angle is a
    // quarter turn.
    auto stereo = CreateFigure(doc, Request(ID_FIG_CSTEREO, {80, 50}, {95, 20}));
    ASSERT_TRUE(stereo);
    EXPECT_DOUBLE_EQ(stereo->GetLength(), -30.0);
    EXPECT_DOUBLE_EQ(stereo->GetAngle(), std::numbers::pi / 2);
    EXPECT_NEAR(stereo->GetAngleDegrees(), 90.0, 1e-3);  // the stored degree factor

    struct Mapping {
        double zoom;
        Vec2 image;
    };
    // View (10,6) means x=10, y=6. At x1 this gives (6,10) and at x0.5 it gives (12,20), a plain
    // division by the zoom. At x2 it gives (2.5,4.5), half a pixel below 6/2 and 10/2.
    for (const Mapping& m :
         {Mapping{2.0, {2.5, 4.5}}, Mapping{1.0, {6, 10}}, Mapping{0.5, {12, 20}}})
        EXPECT_EQ(ViewToImage({10, 6}, m.zoom), m.image) << m.zoom;
}

TEST_F(EditFixture, FactoryRefusalsStampsAndColourCycles)
{
    // No tool makes no figure and shows no message. The LCHAIN tool also makes none, but it shows
    // the bad-element message exactly once.
    EXPECT_EQ(CreateFigure(doc, Request(ID_FIG_NONE, {1, 1}, {2, 2})), nullptr);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(CreateFigure(doc, Request(ID_FIG_LCHAIN, {1, 1}, {2, 2})), nullptr);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kBadElementMessage);

    // Stamp sizes are kept separately for each layer, so one set of values per layer is chosen
    // that each result can be matched against.
    theProcessParams.box_stamp_height = 10;
    theProcessParams.box_stamp_width = 20;
    theProcessParams.box_stamp_angle = 0.5;
    theProcessParams.box_stamp_height_ref = 40;
    theProcessParams.box_stamp_width_ref = 60;
    theProcessParams.box_stamp_angle_ref = 0.25;
    doc.SetActiveLayer(LAYER_REF);
    // In stamp mode the end point has no effect: the position is the start, and height, width and
    // angle come from the parameters of the active layer.
    FigureRequest stamp = Request(ID_FIG_BOX, {50, 50}, {51, 51});
    stamp.stampMode = true;
    auto ref = CreateFigure(doc, stamp);
    EXPECT_DOUBLE_EQ(ref->GetHeight(), 40.0);
    EXPECT_DOUBLE_EQ(ref->GetWidth(), 60.0);
    EXPECT_DOUBLE_EQ(ref->GetAngle(), 0.25);
    EXPECT_EQ(ref->GetPosition(), Vec2(50, 50));
    doc.SetActiveLayer(LAYER_BMP);
    auto bmp = CreateFigure(doc, stamp);
    EXPECT_DOUBLE_EQ(bmp->GetHeight(), 10.0);
    EXPECT_DOUBLE_EQ(bmp->GetAngle(), 0.5);

    // Profile colours are set to distinct consecutive values, so the test can see each new profile
    // box take the next colour and the tool entry remember the last one used.
    for (std::size_t i = 0; i < doc.m_profileColors.size(); ++i)
        doc.m_profileColors[i] = 0x100 + static_cast<COLORREF>(i);
    auto first = CreateFigure(doc, Request(ID_FIG_BXPROFILE, {5, 5}, {8, 8}));
    auto second = CreateFigure(doc, Request(ID_FIG_BXPROFILE, {5, 5}, {8, 8}));
    EXPECT_EQ(second->GetPenColor(), first->GetPenColor() + 1);
    EXPECT_EQ(doc.FindToolEntry(ID_FIG_BXPROFILE, LAYER_BMP)->color, second->GetPenColor());
}

// ----- mouse ---------------------------------------------------------------------------------

TEST_F(EditFixture, DrawingToolsMakeTheirFiguresAndRestoreTheTool)
{
    doc.SetActiveLayer(LAYER_BMP);
    edit().OnToolCommand(ID_FIG_BOX, false);
    // The box tool needs a drag, so a bare click adds nothing. The tool stays selected, with edit
    // mode 1.
    Click({30, 30});  // press and release without a move: nothing
    EXPECT_TRUE(List(ID_FIG_BOX, LAYER_BMP).empty());
    EXPECT_EQ(view.m_nTool, ID_FIG_BOX);
    EXPECT_EQ(view.m_nEditMode, 1);
    // View (30,30)→(40,36) is image (30,30)→(36,40), so the width is 2·(40−30) = 20. The release
    // records one UNDO_ADDED entry and clears the figure under edit.
    Drag({30, 30}, {40, 36});
    ASSERT_EQ(List(ID_FIG_BOX, LAYER_BMP).size(), 1u);
    CElement* box = List(ID_FIG_BOX, LAYER_BMP)[0];
    EXPECT_EQ(box->GetPosition(), Vec2(30, 30));
    EXPECT_DOUBLE_EQ(box->GetWidth(), 20.0);
    EXPECT_EQ(doc.m_undoBmp.back().action, UNDO_ADDED);
    EXPECT_EQ(view.m_pEditFigure, nullptr);
    EXPECT_EQ(view.m_nTool, ID_FIG_BOX);

    edit().OnToolCommand(ID_FIG_DOT, false);
    EditMods left{true};
    // The dot is created when the button is pressed, so the move drags it. The release at view
    // (14,25) leaves it at image (25,14), that is (y, x).
    edit().OnLButtonDown({10, 20}, left);
    ASSERT_NE(view.m_pEditFigure, nullptr);  // made at the press
    edit().OnMouseMove({14, 25}, left);
    edit().OnLButtonUp({14, 25}, {});
    ASSERT_EQ(List(ID_FIG_DOT, LAYER_BMP).size(), 1u);
    EXPECT_EQ(List(ID_FIG_DOT, LAYER_BMP)[0]->GetPosition(), Vec2(25, 14));
    EXPECT_EQ(view.m_nTool, ID_FIG_DOT);
    EXPECT_EQ(view.m_nEditMode, 2);

    edit().OnToolCommand(ID_FIG_HSHAPE, false);
    Drag({60, 60}, {60, 80});
    EXPECT_EQ(List(ID_FIG_HSHAPE, LAYER_BMP).size(), 1u);
    // After an H-shape is drawn, the tool changes to capture in H-Expand mode, unlike box and dot,
    // which keep their tool.
    EXPECT_EQ(view.m_nTool, ID_TOOL_CAPTURE);
    EXPECT_EQ(view.m_nEditMode, kModeHExpand);

    // Chain: a click per point, each linked after the last; Tab ends the chain.
    edit().OnToolCommand(ID_FIG_CHAIN, false);
    for (int i = 0; i < 3; ++i)
        Click({100 + 5 * i, 100});
    edit().OnKeyDown(EditKey::Tab, false, {});
    Click({10, 140});
    CFigureList& chain = List(ID_FIG_CHAIN, LAYER_BMP);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[1]->GetPrev(), chain[0]);
    EXPECT_EQ(chain[2]->GetPrev(), chain[1]);
    EXPECT_EQ(chain[3]->GetPrev(), nullptr);
    // Four points in two chains give a count of 2, so the entry counts chains, not points.
    EXPECT_EQ(doc.FindToolEntry(ID_FIG_CHAIN, LAYER_BMP)->count, 2);
}

TEST_F(EditFixture, EveryEditModeUndoesBackToTheStart)
{
    doc.SetActiveLayer(LAYER_BMP);
    edit().OnToolCommand(ID_FIG_BOX, false);
    Drag({50, 50}, {60, 56});
    edit().OnToolCommand(ID_FIG_LINE, false);
    Drag({100, 40}, {130, 70});
    edit().OnToolCommand(ID_FIG_ELLIPSE, false);
    Drag({150, 100}, {160, 110});
    const std::string start = Dump();
    // Each drag below must add exactly one undo record, because only one undo follows it, and at
    // the end the undo list must be back to this size.
    const std::size_t undoAtStart = doc.m_undoBmp.size();

    int undos = 0;
    for (int mode : {kModeExpand, kModeMove, kModeRotate, kModeHExpand, kModeVExpand, kModeRepaint,
                     kModeCopyMove, kModeErase}) {
        for (CElement* f : FigureList(doc.m_visibleFigures)) {
            // Visible figures that are not in the BMP list for their kind are skipped, since every
            // undo here works on the BMP layer.
            if (!doc.GetFigureList(f->GetKind(), LAYER_BMP)->Contains(f))
                continue;
            edit().SelectEditMode(mode);
            // Hover finds the figure by its handle in this mode.
            const ViewPoint at = edit().HandlePointOf(f);
            edit().OnMouseMove(at, {});
            ASSERT_EQ(view.m_pPickedFigure, f) << "mode " << mode;
            // A drag of (7,4) pixels from the mode's handle has to change the dump, and the single
            // undo after it has to restore it exactly.
            Drag(at, {at.x + 7, at.y + 4});
            ++undos;
            EXPECT_NE(Dump(), start) << "mode " << mode;
            edit().OnUndo(LAYER_BMP);
            EXPECT_EQ(Dump(), start) << "mode " << mode << " kind " << f->GetKind();
        }
    }
    EXPECT_EQ(doc.m_undoBmp.size(), undoAtStart);
    EXPECT_GT(undos, 0);
}

TEST_F(EditFixture, EscDiscardsANewFigureAndRemovesAMovedOneWithUndo)
{
    doc.SetActiveLayer(LAYER_BMP);
    edit().OnToolCommand(ID_FIG_BOX, false);
    EditMods left{true};
    edit().OnLButtonDown({20, 20}, left);
    edit().OnMouseMove({30, 30}, left);
    // While the button is down, the box exists only as a new figure, not yet in its list and with
    // no undo record.
    ASSERT_TRUE(view.m_bNewFigure);
    const std::size_t undo = doc.m_undoBmp.size();
    // Escape drops the new figure and the mouse capture without adding an undo record, so the
    // release that follows finds nothing to add.
    edit().OnKeyDown(EditKey::Escape, false, {});
    EXPECT_EQ(view.m_pEditFigure, nullptr);
    EXPECT_FALSE(edit().HasCapture());
    EXPECT_EQ(doc.m_undoBmp.size(), undo);
    edit().OnLButtonUp({30, 30}, {});
    EXPECT_TRUE(List(ID_FIG_BOX, LAYER_BMP).empty());

    Drag({20, 20}, {30, 30});
    CElement* box = List(ID_FIG_BOX, LAYER_BMP)[0];
    edit().SelectEditMode(kModeMove);
    const ViewPoint at = edit().HandlePointOf(box);
    edit().OnMouseMove(at, {});
    // This time the box is already in its list, so the press records its change first, and Escape
    // then removes it with its own UNDO_REMOVED record.
    edit().OnLButtonDown(at, left);
    edit().OnMouseMove({at.x + 3, at.y}, left);
    edit().OnKeyDown(EditKey::Escape, false, {});
    EXPECT_TRUE(List(ID_FIG_BOX, LAYER_BMP).empty());
    EXPECT_EQ(doc.m_undoBmp.back().action, UNDO_REMOVED);
    edit().OnLButtonUp(at, {});
    // Undo takes back the removal, then the change of the press: the box is where it was.
    edit().OnUndo(LAYER_BMP);
    edit().OnUndo(LAYER_BMP);
    ASSERT_EQ(List(ID_FIG_BOX, LAYER_BMP).size(), 1u);
    EXPECT_EQ(List(ID_FIG_BOX, LAYER_BMP)[0]->GetPosition(), Vec2(20, 20));
    // Nothing left to undo but the drawing; an empty list does nothing.
    edit().OnUndo(LAYER_BMP);
    edit().OnUndo(LAYER_BMP);
    edit().OnUndo(LAYER_BMP);
    EXPECT_TRUE(List(ID_FIG_BOX, LAYER_BMP).empty());
}

TEST_F(EditFixture, EraseWithShiftCutsTheChainTailAndOneUndoBringsItBack)
{
    doc.SetActiveLayer(LAYER_BMP);
    edit().OnToolCommand(ID_FIG_CHAIN, false);
    for (int i = 0; i < 5; ++i)
        Click({20 + 10 * i, 50});
    CFigureList& chain = List(ID_FIG_CHAIN, LAYER_BMP);
    ASSERT_EQ(chain.size(), 5u);
    CElement* third = chain[2];
    const std::string before = Dump();
    edit().RunCommand(ID_CMD_ERASE, {});
    const ViewPoint at = edit().HandlePointOf(third);
    edit().OnMouseMove(at, {});
    ASSERT_EQ(view.m_pPickedFigure, third);
    // Left with Shift in erase mode cuts everything after the picked point. The third point
    // becomes the chain's last point and is held in chain slot 0, and one undo brings back both
    // removed points together with their links.
    edit().OnLButtonDown(at, {true, true});
    edit().OnLButtonUp(at, {false, true});
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(doc.m_chainSlots[0], third);
    EXPECT_EQ(third->GetNext(), nullptr);
    edit().OnUndo(LAYER_BMP);
    EXPECT_EQ(chain.size(), 5u);
    EXPECT_EQ(Dump(), before);

    // A plain erase removes one figure; a stereo point only itself even with Shift.
    edit().OnMouseMove(edit().HandlePointOf(chain[4]), {});
    // Erases only the figure picked by the hover. Once it is gone nothing is picked, so the second
    // call returns 0.
    EXPECT_EQ(edit().EraseFigure(0, false), 1);
    EXPECT_EQ(chain.size(), 4u);
    EXPECT_EQ(edit().EraseFigure(0, false), 0);  // nothing picked
}

TEST_F(EditFixture, SetAsStampMarksChangesOnlyOnce)
{
    doc.SetActiveLayer(LAYER_REF);
    edit().OnToolCommand(ID_FIG_BOX, false);
    // A REF box from view (40,40) to (50,46) has width 2·10 = 20 and height 2·6 = 12, which are
    // the values expected in the REF stamp fields.
    Drag({40, 40}, {50, 46});
    ASSERT_EQ(List(ID_FIG_BOX, LAYER_REF).size(), 1u);
    theProcessParams.box_stamp_width = 30;
    edit().SelectEditMode(kModeExpand);
    edit().OnMouseMove(edit().HandlePointOf(List(ID_FIG_BOX, LAYER_REF)[0]), {});
    ASSERT_NE(view.m_pPickedFigure, nullptr);
    doc.SetHeaderModified(0);
    // Only the REF stamp fields follow a REF box. The image-layer width set to 30 just before must
    // survive.
    edit().SetAsStamp();
    EXPECT_DOUBLE_EQ(theProcessParams.box_stamp_width_ref, 20.0);
    EXPECT_DOUBLE_EQ(theProcessParams.box_stamp_height_ref, 12.0);
    EXPECT_DOUBLE_EQ(theProcessParams.box_stamp_width, 30.0);  // a REF box leaves these
    EXPECT_TRUE(doc.IsModified());
    doc.SetHeaderModified(0);
    doc.SetCfgModified(0);
    doc.SetModifiedFlag(0);
    // The stamp already holds this box's sizes, so the second call changes nothing and must not
    // mark the document as modified again.
    edit().SetAsStamp();
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(EditFixture, StatusPaneAndCursorFollowTheState)
{
    edit().OnMouseMove({12, 7}, {});
    // Grey ramp: pixel (7, 12) = (7*7 + 12*3) & 255 = 85.
    EXPECT_EQ(edit().FigureStatusText(), " X: 12.0/200 Y: 7.0/150 R:  85 G:  85 B:  85");
    EXPECT_EQ(bars.intensity, -1);  // an 8-bit image has no 16-bit sample
    EXPECT_EQ(edit().CursorResource(), IDC_CURSOR_ARROW);
    edit().RunCommand(ID_CMD_ERASE, {});
    EXPECT_EQ(edit().CursorResource(), IDC_CURSOR_ERASE);
    // The box-stamp command selects the box tool with a stamp cursor. Both stamp items show as
    // checked, but only the box item keeps its check.
    edit().RunCommand(ID_FIG_BOXSTAMP, {});
    EXPECT_EQ(view.m_nTool, ID_FIG_BOX);
    EXPECT_EQ(edit().CursorResource(), IDC_CURSOR_BOX_STAMP);
    EXPECT_TRUE(edit().CommandState(ID_FIG_BOXSTAMP).checked);
    EXPECT_TRUE(edit().CommandState(ID_FIG_BOXSTAMPR).checked);
    EXPECT_TRUE(edit().CommandState(ID_FIG_BOX).keepCheck);
    EXPECT_FALSE(edit().CommandState(ID_FIG_BOXSTAMPR).keepCheck);
    // LCHAIN cannot make a figure, so its command leaves the tool set to none.
    edit().RunCommand(ID_FIG_LCHAIN, {});
    EXPECT_EQ(view.m_nTool, ID_FIG_NONE);
    // Neither has a rule of its own: enabled, and never ticked as the tool.
    for (const int id : {ID_FIG_LCHAIN, ID_FIG_NONE}) {
        EXPECT_TRUE(edit().CommandState(id).enabled);
        EXPECT_FALSE(edit().CommandState(id).checked);
    }
    EXPECT_EQ(view.m_nEditMode, 0);
    // Mode 0 does not tick the first item of the Mode menu.
    EXPECT_FALSE(edit().CommandState(ID_CMD_MODE_FIRST).checked);

    doc.SetActiveLayer(LAYER_BMP);
    edit().OnToolCommand(ID_FIG_BOX, false);
    EditMods left{true};
    edit().OnLButtonDown({20, 20}, left);
    edit().OnMouseMove({30, 25}, left);
    // A drag from view (20,20) to (30,25) gives H = 2·(25−20) = 10 and W = 2·(30−20) = 20, with
    // angle 0.
    EXPECT_EQ(edit().FigureStatusText(), " X: 30.0/200 Y: 25.0/150 H: 10.0  W:20.0  A: 0.00 deg");
    edit().OnLButtonUp({30, 25}, {});
}

TEST_F(EditFixture, KeysSwitchModesAndIgnoreUnmetConditions)
{
    // E with the capture tool already current changes nothing.
    edit().RunCommand(ID_CMD_CAPTURE, {});
    edit().SelectEditMode(kModeMove);
    edit().OnKeyDown(EditKey::E, false, {});
    EXPECT_EQ(view.m_nEditMode, kModeMove);
    // Right in V-Expand during a drag gives Expand, Left from Expand gives V-Expand.
    doc.SetActiveLayer(LAYER_BMP);
    edit().OnToolCommand(ID_FIG_BOX, false);
    EditMods left{true};
    edit().OnLButtonDown({20, 20}, left);
    edit().OnMouseMove({30, 25}, left);
    view.m_nEditMode = kModeVExpand;
    edit().OnKeyDown(EditKey::Right, false, {});
    EXPECT_EQ(view.m_nEditMode, kModeExpand);
    edit().OnKeyDown(EditKey::Left, false, {});
    EXPECT_EQ(view.m_nEditMode, kModeVExpand);
    edit().OnLButtonUp({30, 25}, {});

    // Keys whose condition is not met do nothing.
    FakeRows rows(doc, 1);
    // With a single row there is no row above or below, so neither the step keys nor the
    // Shift-Down that would start playback can do anything.
    edit().OnKeyDown(EditKey::Z, false, {});
    edit().OnKeyDown(EditKey::X, false, {});
    edit().OnKeyDown(EditKey::Down, false, {true, true});
    EXPECT_EQ(doc.m_bRunning, 0);
    edit().OnKeyDown(EditKey::Backspace, false, {});
    EXPECT_EQ(rows.shown.size(), 1u);
    // Space registers and steps.
    edit().OnKeyDown(EditKey::Space, false, {});
    EXPECT_EQ(rows.registerDown, 1);
    EXPECT_EQ(doc.m_bStopRequest, 1);
}

TEST_F(EditFixture, LAndPKeysMeasureTheFigureUnderEditWithItsOwnTool)
{
    std::vector<std::pair<char, CElement*>> calls;
    // The measure hooks are replaced by recorders, so the test sees which figure each key passes
    // on without running a real measurement.
    view.m_walkRidge = [&](CElement* line) { calls.push_back({'L', line}); };
    view.m_scanBoxDensity = [&](CElement* box) { calls.push_back({'P', box}); };
    doc.SetActiveLayer(LAYER_BMP);
    EditMods left{true};
    // Each key works only on its own tool's figure; the other key does nothing.
    for (auto [tool, key, other, name] :
         {std::tuple{ID_FIG_LPEAK, EditKey::L, EditKey::P, 'L'},
          std::tuple{ID_FIG_BXPROFILE, EditKey::P, EditKey::L, 'P'}}) {
        calls.clear();
        edit().OnToolCommand(tool, false);
        // The figure is kept under edit by leaving the button down, because the keys only act on a
        // figure that is still being drawn.
        edit().OnLButtonDown({20, 20}, left);
        edit().OnMouseMove({60, 50}, left);
        ASSERT_NE(view.m_pEditFigure, nullptr);
        edit().OnKeyDown(other, false, {});
        EXPECT_TRUE(calls.empty());
        edit().OnKeyDown(key, false, {});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, name);
        EXPECT_EQ(calls[0].second, view.m_pEditFigure);
        edit().OnLButtonUp({60, 50}, {});
    }
    // Without a figure under edit the keys measure nothing.
    calls.clear();
    edit().OnKeyDown(EditKey::L, false, {});
    edit().OnKeyDown(EditKey::P, false, {});
    EXPECT_TRUE(calls.empty());
}

TEST_F(EditFixture, BShowsTheBoxAndPlotsTheProfileOfAScanBox)
{
    std::vector<CElement*> plotted;
    // The profile must already exist when the plot hook is called, so B builds the profile before
    // plotting.
    view.m_plotBoxProfile = [&](CElement* box) {
        ASSERT_NE(box->GetProfile(), nullptr);
        plotted.push_back(box);
    };
    struct Hints : CDocObserver {
        std::vector<int> seen;
        void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
        {
            if (hint == HINT_DIBVIEW_NEW_IMAGE || hint == HINT_GRAPH_NEW_DATA)
                seen.push_back(hint);
        }
    } hints;
    doc.AddObserver(&hints);
    doc.SetActiveLayer(LAYER_BMP);
    EditMods left{true};
    // Draws a figure with the given tool, presses B while the button is still down, then releases.
    // The figure is returned so the test can compare it with the one that was plotted.
    const auto pressB = [&](int tool) {
        edit().OnToolCommand(tool, false);
        edit().OnLButtonDown({20, 20}, left);
        edit().OnMouseMove({60, 50}, left);
        CElement* figure = view.m_pEditFigure;
        edit().OnKeyDown(EditKey::B, false, {});
        edit().OnLButtonUp({60, 50}, {});
        return figure;
    };
    // A scan box: its content, its profile plotted, the graph told.
    CElement* scan = pressB(ID_FIG_BXPROFILE);
    ASSERT_EQ(plotted, std::vector<CElement*>{scan});
    EXPECT_EQ(hints.seen, (std::vector<int>{HINT_DIBVIEW_NEW_IMAGE, HINT_GRAPH_NEW_DATA}));
    // A plain box: its content, and its profile made but not plotted.
    hints.seen.clear();
    pressB(ID_FIG_BOX);
    EXPECT_EQ(plotted.size(), 1u);
    EXPECT_EQ(hints.seen, (std::vector<int>{HINT_DIBVIEW_NEW_IMAGE, HINT_GRAPH_NEW_DATA}));
    // Not a box tool, or a colour image: nothing.
    hints.seen.clear();
    pressB(ID_FIG_LPEAK);
    // Swapping in a colour image makes B do nothing even for a scan box: no hint is sent and
    // nothing is plotted.
    view.SetDisplayImage(view.MakeDisplayImage(ColourImage(200, 150)));
    pressB(ID_FIG_BXPROFILE);
    EXPECT_TRUE(hints.seen.empty());
    EXPECT_EQ(plotted.size(), 1u);
    doc.RemoveObserver(&hints);
}

TEST_F(EditFixture, EscSetsStopBeforeContinueForTheWorker)
{
    // With the worker flag set, Escape signals the worker's events. The thread records whether
    // stop was already set at the moment continue woke it.
    doc.m_bWorkerRunning = 1;
    std::atomic<int> sawStop{-1};
    std::thread worker([&] {
        doc.m_evContinue.Wait();
        sawStop = doc.m_evStop.IsSet() ? 1 : 0;
    });
    std::this_thread::yield();
    edit().OnKeyDown(EditKey::Escape, false, {});
    worker.join();
    // Seeing 1 means Escape set stop before continue. If the order were reversed, the woken worker
    // could read stop as still clear.
    EXPECT_EQ(sawStop, 1);
    doc.m_bWorkerRunning = 0;
}

TEST_F(EditFixture, ShiftStopsPlaybackButNotBoxTracing)
{
    FakeRows rows(doc, 10);
    // Shift-Down with ten rows starts playback. Releasing Shift stops it again and asks once for
    // the current row to be made visible.
    edit().OnKeyDown(EditKey::Down, false, {false, true});
    EXPECT_EQ(doc.m_bRunning, 1);
    edit().OnKeyUp(EditKey::Shift, {});
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(rows.ensured, 1);

    doc.m_bRunning = 1;
    // While boxes are being traced, releasing Shift leaves playback running. Only Escape stops it,
    // and that full stop also marks the document stopped and deletes the box tracker once.
    doc.m_bBoxTracing = 1;
    edit().OnKeyUp(EditKey::Shift, {});
    EXPECT_EQ(doc.m_bRunning, 1);  // Shift did not start it
    edit().OnKeyDown(EditKey::Escape, false, {});
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    EXPECT_EQ(doc.m_bStopped, 1);
    EXPECT_EQ(bars.trackersDeleted, 1);  // the full stop with its clean-up
}

TEST_F(EditFixture, PlaybackShowsEveryRowOnceAtTheChosenSpeed)
{
    FakeRows rows(doc, 6);
    bars.interval = 100;
    // Starting the movie posts exactly one step to the host. Each later step is driven here by
    // calling PlaybackStep directly.
    edit().StartMovie(1, false);
    EXPECT_EQ(host.steps_posted, 1);
    std::vector<int> waits;
    // A positive return is the wait in milliseconds before the next step. Adding it to the clock
    // makes the next step see that much time pass, and the guard bounds the loop if playback never
    // stops.
    for (int guard = 0; guard < 100 && doc.m_bRunning; ++guard) {
        const int r = edit().PlaybackStep(false);
        if (r > 0) {
            waits.push_back(r);
            clock += static_cast<std::uint32_t>(r);
        }
    }
    // Six rows are shown once each, every wait equals the 100 ms interval, and the last reported
    // frame time is 100 because the clock moved by exactly that much.
    EXPECT_EQ(rows.shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(rows.ensured, 1);
    for (int w : waits)
        EXPECT_EQ(w, 100);
    ASSERT_FALSE(bars.frameTimes.empty());
    EXPECT_EQ(bars.frameTimes.back(), 100);
    // On the last row the movie does not start.
    edit().StartMovie(1, false);
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(rows.ensured, 2);
    // Reverse with Ctrl runs without waiting at a zoom of at least x1.0.
    view.ChangeZoom(1);
    // With the zoom raised one step, a reverse start with Ctrl returns -1 from the step, meaning
    // no wait, and moves one row up, from 5 to 4.
    edit().StartMovie(-1, true);
    EXPECT_EQ(edit().PlaybackStep(true), -1);
    EXPECT_EQ(view.ZoomIndex(), 4);
    EXPECT_EQ(rows.shown.back(), 4);
    edit().RunCommand(ID_CMD_STOP_MOVIE, {});
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(view.m_bFastDisplay, 0);
}

// A random stream of mouse, key and command events never breaks the document: every figure
// the view names is in a list or its own new figure, counts stay sane and undo runs out.
TEST_F(EditFixture, RandomEventStreamKeepsTheDocumentSound)
{
    FakeRows rows(doc, 4);
    // A fixed seed makes the 100000 events the same on every run, so a failure can be reproduced.
    std::mt19937 random(20261213);
    const std::vector<int> tools = {
        ID_FIG_DOT,    ID_FIG_LINE,      ID_FIG_BOX,        ID_FIG_ELLIPSE,  ID_FIG_CHAIN,
        ID_FIG_TSHAPE, ID_FIG_HSHAPE,    ID_FIG_SCALE,      ID_FIG_CSTEREO,  ID_FIG_BXPAINT,
        ID_FIG_COSCON, ID_FIG_CBASE,     ID_FIG_BOXSELECT,  ID_FIG_BOXSTAMP, ID_FIG_DEND,
        ID_FIG_LCHAIN, ID_FIG_BXPROFILE, ID_FIG_BOXSAMPLING};
    const std::vector<int> commands = {ID_CMD_CAPTURE,      ID_CMD_CAPTURE + 2, ID_CMD_CAPTURE + 3,
                                       ID_CMD_ERASE,        ID_CMD_REPAINT,     ID_CMD_COPYMOVE,
                                       ID_CMD_UNDO_BMP,     ID_CMD_UNDO_REF,    ID_CMD_STOP_CHAIN,
                                       ID_CMD_MODE_FIRST,   ID_CMD_MODE_ERASE,  ID_CMD_MODE_LAST,
                                       ID_CMD_SET_AS_STAMP, ID_CMD_EYEDROP};
    const std::vector<EditKey> keys = {EditKey::Escape, EditKey::Delete,    EditKey::Left,
                                       EditKey::Right,  EditKey::E,         EditKey::M,
                                       EditKey::R,      EditKey::H,         EditKey::V,
                                       EditKey::Tab,    EditKey::Backspace, EditKey::C};
    ViewPoint at{50, 50};
    bool down = false;
    auto sound = [&](int event) {
        // A helper that checks the document after each event: every visible figure's kind must be
        // in the tool table for one of the two layers, the figure under edit must be either new or
        // found in a list, and no tool count may go below zero.
        for (CElement* f : doc.m_visibleFigures)
            ASSERT_TRUE(doc.FindToolEntry(f->GetKind(), LAYER_BMP) ||
                        doc.FindToolEntry(f->GetKind(), LAYER_REF))
                << event;
        if (CElement* f = view.m_pEditFigure) {
            int layer = 0;
            // The active layer is saved and set back around FindFigureList, so the check itself
            // cannot change the layer that the next event sees.
            const int active = doc.m_nActiveLayer;
            ASSERT_TRUE(view.m_bNewFigure || doc.FindFigureList(f, layer)) << event;
            doc.SetActiveLayer(active);
        }
        for (const ToolEntry& e : theToolTable)
            ASSERT_GE(e.count, 0) << event;
    };
    for (int event = 0; event < 100000; ++event) {
        const int what = static_cast<int>(random() % 100);
        // The button state is carried into every event so moves between press and release count as
        // drags. Shift is set on one event in five.
        EditMods mods{down, random() % 5 == 0, false};
        // About 45% of events are moves of up to 10 pixels each way. The clamps keep the pointer
        // up to 30 pixels beyond the 200 x 150 image on each side, so edges and off-image points
        // are covered too.
        if (what < 45) {
            at = {std::clamp(at.x + static_cast<int>(random() % 21) - 10, -20, 230),
                  std::clamp(at.y + static_cast<int>(random() % 21) - 10, -20, 180)};
            edit().OnMouseMove(at, mods);
        } else if (what < 57) {
            down = true;
            mods.left = true;
            edit().OnLButtonDown(at, mods);
        } else if (what < 69) {
            down = false;
            mods.left = false;
            edit().OnLButtonUp(at, mods);
        } else if (what < 78) {
            edit().RunCommand(tools[random() % tools.size()], mods);
        } else if (what < 88) {
            edit().RunCommand(commands[random() % commands.size()], mods);
        } else if (what < 97) {
            // Keys get their second argument as true on one event in seven.
            edit().OnKeyDown(keys[random() % keys.size()], random() % 7 == 0, mods);
        } else if (what < 98) {
            doc.SetActiveLayer(random() % 2 ? LAYER_REF : LAYER_BMP);
        } else if (doc.m_visibleFigures.size() > 60) {
            // Keep the drawing small: a new image empties the image layer.
            edit().Discard();
            doc.ClearImageFigures();
            view.ResetView(false);
        }
        sound(event);
        // A failed ASSERT only leaves the helper's lambda, so the loop checks for a fatal failure
        // itself and stops at the first broken event.
        if (HasFatalFailure())
            return;
    }
    for (int layer : {LAYER_BMP, LAYER_REF})
        while (!doc.GetUndoList(layer).empty())
            edit().OnUndo(layer);
    sound(-1);
}

TEST_F(EditFixture, ClearingAKindDropsTheUndoRecordsOfItsFigures)
{
    doc.SetActiveLayer(LAYER_BMP);
    edit().OnToolCommand(ID_FIG_BOX, false);
    Drag({20, 20}, {30, 30});
    CElement* box = List(ID_FIG_BOX, LAYER_BMP)[0];
    edit().SelectEditMode(kModeRepaint);
    const ViewPoint at = edit().HandlePointOf(box);
    edit().OnMouseMove(at, {});
    // In repaint mode a click on the box records UNDO_CHANGED, so an undo record exists that
    // points at a figure which is about to be cleared.
    Click(at);
    ASSERT_EQ(doc.m_undoBmp.back().action, UNDO_CHANGED);
    // Clearing the box kind must also remove every undo record for its figures, so the undos that
    // follow never reach a deleted box.
    doc.ClearKindFigures(doc.FindToolEntry(ID_FIG_BOX, LAYER_BMP), 1);
    for (const CUndoRecord& r : doc.m_undoBmp)
        EXPECT_NE(r.figure, box);
    // What is left undoes without reaching a freed figure.
    while (!doc.m_undoBmp.empty())
        edit().OnUndo(LAYER_BMP);
    EXPECT_TRUE(List(ID_FIG_BOX, LAYER_BMP).empty());
}

// A change of edit mode during an edit (a mode key, or the Mode menu chosen while the pointer
// went to the menu) never makes the figure jump to where the pointer is: the move after the
// change takes hold of the new mode's handle where it lies, every later move pulls it by the
// mouse's own movement.
TEST_F(EditFixture, AModeChangeMidDragNeverMakesTheFigureJump)
{
    struct Shape {
        Vec2 position;
        double width, height, angle;
    };
    auto shape = [](const CElement& f) {
        return Shape{f.GetPosition(), f.GetWidth(), f.GetHeight(), f.GetAngle()};
    };
    // What one move of (1, 1) view pixels may change at x1.0 (a box is its centre and twice
    // the handle's distance from it).
    auto near = [](const Shape& a, const Shape& b, double pixels, double radians) {
        return std::abs(a.position - b.position) <= pixels &&
               std::abs(a.width - b.width) <= 2 * pixels &&
               std::abs(a.height - b.height) <= 2 * pixels &&
               std::abs(a.angle - b.angle) <= radians;
    };
    struct Case {
        const char* name;
        // The keys in each case, and the menu item, are applied one after another while the button
        // stays down.
        std::vector<EditKey> keys;  // each followed by four steps of (1, 1)
        int menu;                   // then a Mode menu item, the pointer coming back from afar
        // The first branch draws a box and then grabs its Expand handle. The other starts a new
        // box at (40,40), with the first move going to (80,70).
        bool registered;            // the edit of a drawn box, else the drawing of a new one
    } cases[] = {
        {"R", {EditKey::R}, 0, false},
        {"H, then E after the pointer left the handle", {EditKey::H, EditKey::E}, 0, false},
        {"V, then Right", {EditKey::V, EditKey::Right}, 0, false},
        {"M, then R", {EditKey::M, EditKey::R}, 0, true},
        {"menu Rotate", {}, ID_CMD_MODE_FIRST + 2, false},
        {"H, then menu Expand", {EditKey::H}, ID_CMD_MODE_FIRST, true},
    };
    doc.SetActiveLayer(LAYER_BMP);
    const EditMods left{true};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        doc.ClearImageFigures();
        ViewPoint mouse;
        if (k.registered) {
            edit().OnToolCommand(ID_FIG_BOX, false);
            Drag({40, 40}, {80, 70});
            ASSERT_EQ(List(ID_FIG_BOX, LAYER_BMP).size(), 1u);
            CElement* box = List(ID_FIG_BOX, LAYER_BMP)[0];
            edit().SelectEditMode(kModeExpand);
            mouse = edit().HandlePointOf(box);
            edit().OnMouseMove(mouse, {});
            ASSERT_EQ(view.m_pPickedFigure, box);
            edit().OnLButtonDown(mouse, left);
        } else {
            edit().OnToolCommand(ID_FIG_BOX, false);
            edit().OnLButtonDown({40, 40}, left);
            mouse = {80, 70};
        }
        edit().OnMouseMove(mouse, left);
        CElement* figure = view.m_pEditFigure;
        ASSERT_NE(figure, nullptr);
        auto steps = [&](int n) {
            for (int i = 0; i < n; ++i) {
                const Shape before = shape(*figure);
                mouse = {mouse.x + 1, mouse.y + 1};
                edit().OnMouseMove(mouse, left);
                const Shape after = shape(*figure);
                // One diagonal step must stay within 1.5 pixels and 0.06 radians. A jump of the
                // figure to the pointer would break this.
                ASSERT_TRUE(near(before, after, 1.5, 0.06))
                    << "step " << i << " in mode " << view.m_nEditMode << ": " << before.position
                    << ' ' << before.width << 'x' << before.height << ' ' << before.angle << " -> "
                    << after.position << ' ' << after.width << 'x' << after.height << ' '
                    << after.angle;
            }
        };
        steps(4);
        for (EditKey key : k.keys) {
            edit().OnKeyDown(key, false, {});
            steps(4);
        }
        if (k.menu) {
            // The menu is chosen, and then the pointer comes back 57 pixels right and 33 pixels
            // up, as if from the menu item. That first move must only take hold of the new handle
            // and leave the figure exactly as it was.
            edit().OnEditModeCommand(k.menu);
            const Shape before = shape(*figure);
            mouse = {mouse.x + 57, mouse.y - 33};  // where the menu item was
            edit().OnMouseMove(mouse, left);
            EXPECT_TRUE(near(before, shape(*figure), 1e-9, 1e-9));
            steps(4);
        }
        edit().OnLButtonUp(mouse, {});
        if (HasFatalFailure())
            return;
    }
}

TEST_F(EditFixture, FigureMenuItemsFollowThePickedFigure)
{
    doc.SetActiveLayer(LAYER_BMP);
    edit().OnToolCommand(ID_FIG_LINE, false);
    Drag({20, 100}, {60, 120});
    edit().OnToolCommand(ID_FIG_ELLIPSE, false);
    Drag({100, 40}, {130, 60});
    ASSERT_EQ(List(ID_FIG_LINE, LAYER_BMP).size(), 1u);
    ASSERT_EQ(List(ID_FIG_ELLIPSE, LAYER_BMP).size(), 1u);
    CElement* line = List(ID_FIG_LINE, LAYER_BMP)[0];
    CElement* ellipse = List(ID_FIG_ELLIPSE, LAYER_BMP)[0];
    edit().SelectEditMode(kModeExpand);
    // Nothing under the mouse: the item has no rule of its own and is offered.
    EXPECT_TRUE(edit().CommandState(ID_CMD_SET_AS_STAMP).enabled);
    // Over a line the stamp is greyed; over the ellipse it is offered and takes its sizes.
    edit().OnMouseMove(edit().HandlePointOf(line), {});
    ASSERT_EQ(edit().PickedFigure(), line);
    // Both the context menu chosen and the items' states depend on the figure under the mouse.
    EXPECT_EQ(edit().ContextMenuId(), 157);
    EXPECT_FALSE(edit().CommandState(ID_CMD_SET_AS_STAMP).enabled);
    EXPECT_TRUE(edit().CommandState(ID_CMD_FIGURE_EDIT).enabled);
    edit().OnMouseMove(edit().HandlePointOf(ellipse), {});
    ASSERT_EQ(edit().PickedFigure(), ellipse);
    EXPECT_TRUE(edit().CommandState(ID_CMD_SET_AS_STAMP).enabled);
    // Stamping an ellipse writes its width and its height into the stored ellipse stamp sizes,
    // including the REF height field.
    edit().RunCommand(ID_CMD_SET_AS_STAMP);
    EXPECT_DOUBLE_EQ(theProcessParams.ellipse_stamp_width, ellipse->GetWidth());
    EXPECT_DOUBLE_EQ(theProcessParams.ellipse_stamp_height_ref, ellipse->GetHeight());
    // A picked figure that an undo took away is not read: nothing is picked, and the stamp
    // changes nothing.
    edit().OnUndo(LAYER_BMP);
    // The pointer is set by hand to the ellipse the undo just removed. PickedFigure must refuse it
    // and return nothing, so the stamp command leaves the stored width unchanged.
    view.m_pPickedFigure = ellipse;
    EXPECT_TRUE(edit().CommandState(ID_CMD_SET_AS_STAMP).enabled);
    EXPECT_EQ(edit().PickedFigure(), nullptr);
    const double stampWidth = theProcessParams.ellipse_stamp_width;
    edit().RunCommand(ID_CMD_SET_AS_STAMP);
    EXPECT_DOUBLE_EQ(theProcessParams.ellipse_stamp_width, stampWidth);
}

// The tracking pane's scan box asks the view for Select & Move; the previous tool stays.
TEST_F(EditFixture, SelectMoveHintChoosesTheMoveTool)
{
    edit().OnToolCommand(ID_FIG_LINE, false);
    const std::size_t activations = static_cast<std::size_t>(host.activations);
    // The hint switches to the capture tool in Move mode and remembers the line tool as the
    // previous one. It also activates the host exactly once.
    doc.UpdateAllViews(nullptr, HINT_SELECT_MOVE_TOOL);
    EXPECT_EQ(view.m_nTool, ID_TOOL_CAPTURE);
    EXPECT_EQ(view.m_nEditMode, kModeMove);
    EXPECT_EQ(view.m_nPrevTool, ID_FIG_LINE);
    EXPECT_EQ(static_cast<std::size_t>(host.activations), activations + 1);
    // The Mode items are numbered from ID_CMD_CAPTURE by mode, so capture plus kModeMove is the
    // item that shows as checked.
    EXPECT_TRUE(edit().CommandState(ID_CMD_CAPTURE + kModeMove).checked);
}
