// Figures built again from the points stored in rows, and spreading the checked rows.

#include "RowListFixture.h"

#include "figure/Box.h"
#include "figure/BoxPaint.h"
#include "figure/ChainStereo.h"
#include "figure/Ellipse.h"
#include "figure/Hshape.h"
#include "figure/Line.h"
#include "figure/LineWithChain.h"
#include "figure/Tshape.h"

namespace {

// Fixture helpers used by every test below. List dereferences the document's figure list for a
// kind and layer without a null check, so it is only called for kinds and layers that have a list.
// Stored turns pixel points into the row's stored form. Build hands a stored point array and its
// count to CreateFigureFromRow, just as a row would.
struct RowFigures : RowListFixture {
    CFigureList& List(int kind, int layer) { return *doc.GetFigureList(kind, layer); }
    // Each coordinate is multiplied by 1000, so Vec2(2, 3) is stored as (2000, 3000). This is the
    // scale that ToStoredPoint gives back in the stereo test.
    static std::vector<Vec2> Stored(std::initializer_list<Vec2> pixels)
    {
        std::vector<Vec2> out;
        for (Vec2 p : pixels)
            out.push_back(p * 1000.0);
        return out;
    }
    // Option -1 builds the plain figure of the kind. The sampling test shows this: a box built
    // with -1 stays a Box, while ID_FIG_SAMPLING turns it into a sampling box.
    void Build(int kind, const std::vector<Vec2>& stored, int layer = LAYER_BMP, int option = -1)
    {
        list.CreateFigureFromRow(kind, stored.data(), static_cast<int>(stored.size()), layer,
                                 option);
    }
};

// Every kind the factory builds gives its measuring points back: the stored points of a row
// survive being shown and registered again.
TEST_F(RowFigures, EveryKindGivesItsPointsBack)
{
    // Each case names the kind passed to Build, the class it must produce and how many points are
    // compared.
    struct Case {
        int kind;
        int layer;  // where the figure lands
        FigureClassId cls;
        int points;  // measuring points compared (0: positions of one figure per point)
    } cases[] = {
        {ID_FIG_LINE, LAYER_BMP, FigureClassId::Line, 2},
        {ID_FIG_LREF, LAYER_BMP, FigureClassId::LineRef, 2},
        {ID_FIG_BOX, LAYER_BMP, FigureClassId::Box, 3},
        {ID_FIG_ELLIPSE, LAYER_BMP, FigureClassId::Ellipse, 3},
        {ID_FIG_TSHAPE, LAYER_BMP, FigureClassId::Tshape, 3},
        {ID_FIG_HSHAPE, LAYER_BMP, FigureClassId::Hshape, 3},
        {ID_FIG_TREF, LAYER_BMP, FigureClassId::TshapeRef, 3},
        {ID_FIG_TREFREF, LAYER_REF, FigureClassId::TshapeRefRef, 3},
        {ID_FIG_BXPAINTSMPL, LAYER_BMP, FigureClassId::BoxPaintSmpl, 3},
        {ID_FIG_ELPAINTSMPL, LAYER_BMP, FigureClassId::EllipsePaintSmpl, 3},
        {ID_FIG_BXPAINTVAL, LAYER_BMP, FigureClassId::BoxPaintVal, 3},
        {ID_FIG_ELPAINTVAL, LAYER_BMP, FigureClassId::EllipsePaintVal, 3},
        {ID_FIG_BOXTRACE, LAYER_BMP, FigureClassId::BoxTrace, 3},
        {ID_FIG_ELLIPSETRACE, LAYER_BMP, FigureClassId::EllipseTrace, 3},
        {ID_FIG_DOT, LAYER_BMP, FigureClassId::Dot, 0},
        {ID_FIG_DEND, LAYER_BMP, FigureClassId::DotEnd, 0},
        {ID_FIG_CHAIN, LAYER_BMP, FigureClassId::Chain, 0},
        {ID_FIG_COSCON, LAYER_BMP, FigureClassId::ChainOscon, 0},
        {ID_FIG_CBASE, LAYER_BMP, FigureClassId::ChainBase, 0},
        {ID_FIG_CRESTART, LAYER_BMP, FigureClassId::ChainRestart, 0},
        {ID_FIG_CTRACE, LAYER_REF, FigureClassId::ChainTrace, 0},
    };
    // Box-like points: anchor, the end of the turned axis, the opposite corner unturned; an H
    // with its bar distance along the turned axis.
    const std::vector<Vec2> box = {Vec2(10.5, 20), Vec2(10.5 + 3 * 0.6, 20 + 3 * 0.8),
                                   Vec2(13.5, 27)};
    // (0.6, 0.8) has length 1, so the second point lies exactly 4 pixels along the turned axis, at
    // (12.4, 23.2). For the box above, the same direction with length 3 gives (12.3, 22.4).
    const std::vector<Vec2> hshape = {Vec2(10, 20), Vec2(10 + 4 * 0.6, 20 + 4 * 0.8), Vec2(13, 24)};
    // Fractional and negative coordinates check that the stored form keeps sub-pixel positions and
    // signs.
    const std::vector<Vec2> line = {Vec2(1.25, 2.5), Vec2(7, -3)};
    const std::vector<Vec2> dots = {Vec2(1, 2), Vec2(3.5, 4), Vec2(5, 6.75)};
    // Both layers are emptied first, so front() and the indices see only the figures of this case.
    for (const Case& c : cases) {
        doc.ClearImageFigures();
        doc.ClearReferenceFigures();
        // Two-point kinds take the line, per-point kinds take the three dots, the H shape takes
        // its own points, and every other kind takes the box points.
        const std::vector<Vec2>& pixels = c.points == 2             ? line
                                          : c.points == 0           ? dots
                                          : c.kind == ID_FIG_HSHAPE ? hshape
                                                                    : box;
        std::vector<Vec2> stored;
        for (Vec2 p : pixels)
            stored.push_back(ToStoredPoint(p));
        // Every kind is built with LAYER_BMP and option 0x404040. Kinds such as ID_FIG_TREFREF and
        // ID_FIG_CTRACE still land on LAYER_REF, which is why c.layer is looked up and the active
        // layer is expected to follow it.
        Build(c.kind, stored, LAYER_BMP, 0x404040);
        const CFigureList& figures = List(c.kind, c.layer);
        // Per-point kinds make one figure for each stored point, so three here. Every other kind
        // makes a single figure.
        ASSERT_EQ(figures.size(), c.points == 0 ? pixels.size() : 1u) << c.kind;
        EXPECT_EQ(figures.front()->GetRuntimeClass()->id, c.cls) << c.kind;
        EXPECT_EQ(doc.m_nActiveLayer, c.layer) << c.kind;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // For per-point kinds the i-th figure's position is compared. For the others it is the
            // single figure's i-th measuring point, read with second argument 0.
            const Vec2 back = c.points == 0 ? figures[i]->GetPosition()
                                            : figures.front()->GetPoint(static_cast<int>(i), 0);
            EXPECT_EQ(ToStoredPoint(back), stored[i]) << c.kind << " point " << i;
        }
        // Chain kinds link their figures in build order, so the second figure points back to the
        // first and the first points on to the second.
        if (c.points == 0 && figures.front()->IsChain()) {
            EXPECT_EQ(figures[1]->GetPrev(), figures[0]) << c.kind;
            EXPECT_EQ(figures[0]->GetNext(), figures[1]) << c.kind;
        }
    }
    // Paint figures take the option as their fill.
    doc.ClearImageFigures();
    // For paint kinds the option is not a layer or kind switch; it becomes the fill colour that is
    // read back.
    Build(ID_FIG_ELPAINTVAL, Stored({Vec2(1, 1), Vec2(2, 1), Vec2(2, 3)}), LAYER_BMP, 0x123456);
    EXPECT_EQ(List(ID_FIG_ELPAINTVAL, LAYER_BMP).front()->GetFillColor(), 0x123456u);
}

// Each figure built from a row sends its own redraw hint, adds an undo entry and raises the tool
// entry's count. Two dots give two of each. Builds that fail send nothing.
TEST_F(RowFigures, EachFigureIsAddedWithUndoAndRedrawn)
{
    // The log keeps counting across the failed builds below, so a count still at 2 at the end
    // proves they drew nothing.
    HintLog log(doc);
    Build(ID_FIG_DOT, Stored({Vec2(1, 1), Vec2(2, 2)}));
    EXPECT_EQ(log.Count(HINT_REDRAW_FIGURE), 2);
    EXPECT_EQ(doc.m_undoBmp.size(), 2u);
    ToolEntry* dot = doc.FindToolEntry(ID_FIG_DOT, LAYER_BMP);
    EXPECT_EQ(dot->count, 2);
    EXPECT_EQ(dot->shown, 1);
    EXPECT_EQ(docHost.addedKinds.back(), ID_FIG_DOT);
    // Too few points build nothing; a kind without an entry neither.
    Build(ID_FIG_BOX, Stored({Vec2(1, 1), Vec2(2, 2)}));
    // ID_FIG_SCALE + 1000 is a kind with no tool entry; a single point would otherwise be enough
    // for a per-point kind.
    Build(ID_FIG_SCALE + 1000, Stored({Vec2(1, 1)}));
    EXPECT_TRUE(List(ID_FIG_BOX, LAYER_BMP).empty());
    EXPECT_EQ(log.Count(HINT_REDRAW_FIGURE), 2);
}

// An ordinary dot takes the document's pen width (3 here). kOnePixelDot builds a dot of width 0
// that still goes into the ID_FIG_DOT list.
TEST_F(RowFigures, OnePixelDotsAndPenWidths)
{
    doc.m_nPenWidth = 3;
    Build(ID_FIG_DOT, Stored({Vec2(1, 1)}));
    Build(kOnePixelDot, Stored({Vec2(2, 2)}));
    const CFigureList& dots = List(ID_FIG_DOT, LAYER_BMP);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0]->GetPenWidth(), 3);
    EXPECT_EQ(dots[1]->GetPenWidth(), 0);
}

// With option ID_FIG_SAMPLING, the box and the ellipse become sampling classes in the sampling
// list of LAYER_REF. They take that entry's pen colour and no filter. Only the build with -1
// reaches the plain box list.
TEST_F(RowFigures, SamplingBoxesTakeTheSamplingEntry)
{
    const std::vector<Vec2> pts = Stored({Vec2(1, 1), Vec2(2, 1), Vec2(2, 3)});
    Build(ID_FIG_BOX, pts, LAYER_BMP, ID_FIG_SAMPLING);
    Build(ID_FIG_ELLIPSE, pts, LAYER_BMP, ID_FIG_SAMPLING);
    Build(ID_FIG_BOX, pts, LAYER_BMP, -1);
    const CFigureList& sampling = List(ID_FIG_SAMPLING, LAYER_REF);
    ASSERT_EQ(sampling.size(), 2u);
    EXPECT_EQ(sampling[0]->GetRuntimeClass()->id, FigureClassId::BoxSampling);
    EXPECT_EQ(sampling[1]->GetRuntimeClass()->id, FigureClassId::EllipseSampling);
    EXPECT_EQ(sampling[0]->GetPenColor(), doc.FindToolEntry(ID_FIG_SAMPLING, LAYER_REF)->color);
    EXPECT_EQ(sampling[0]->UsesFilter(), 0);
    ASSERT_EQ(List(ID_FIG_BOX, LAYER_BMP).size(), 1u);
    EXPECT_EQ(List(ID_FIG_BOX, LAYER_BMP).front()->GetRuntimeClass()->id, FigureClassId::Box);
}

TEST_F(RowFigures, StereoPairsFromEvenCountsOnly)
{
    // Five points cannot be split into pairs, so nothing is built.
    Build(ID_FIG_CSTEREO, Stored({Vec2(1, 1), Vec2(2, 1), Vec2(3, 1), Vec2(1, 5), Vec2(2, 6)}));
    EXPECT_TRUE(List(ID_FIG_CSTEREO, LAYER_BMP).empty());
    doc.m_stereoColorIndex.Set(0);
    Build(ID_FIG_CSTEREO,
          Stored({Vec2(1, 1), Vec2(2, 1), Vec2(3, 1), Vec2(9, 5), Vec2(9, 6), Vec2(9, -2)}));
    const CFigureList& pairs = List(ID_FIG_CSTEREO, LAYER_BMP);
    // The first half pairs with the second half in order. Point i joins point i+3, so pair 0 runs
    // from (1,1) at the left point's column down to the right point's row, 5, ending at (1,5).
    // Pair 2 ends at (3,-2).
    ASSERT_EQ(pairs.size(), 3u);
    // Vertical lines from the left point, as long as the right point's column is away.
    EXPECT_EQ(pairs[0]->GetPosition(), Vec2(1, 1));
    EXPECT_EQ(ToStoredPoint(pairs[0]->GetEndPoint()), Vec2(1000, 5000));
    EXPECT_EQ(ToStoredPoint(pairs[2]->GetEndPoint()), Vec2(3000, -2000));
    EXPECT_EQ(pairs[1]->GetPrev(), pairs[0]);
    EXPECT_EQ(pairs[0]->GetFillColor(), doc.m_stereoColors[0]);
    EXPECT_EQ(pairs[2]->GetFillColor(), doc.m_stereoColors[2]);
    // The colour index starts at the value set before the build and moves on once per pair, so
    // three pairs take colours 0 to 2 and leave it at 3.
    EXPECT_EQ(doc.m_stereoColorIndex.Get(), 3);
}

// Each ID_FIG_CHAIN build starts a new chain: the third figure has no predecessor and the entry
// counts two chains. ID_FIG_CBASE builds go on from the previous base, so the third base links to
// the second.
TEST_F(RowFigures, ChainsStartAnewBasesGoOn)
{
    Build(ID_FIG_CHAIN, Stored({Vec2(1, 1), Vec2(2, 2)}));
    Build(ID_FIG_CHAIN, Stored({Vec2(5, 5), Vec2(6, 6)}));
    const CFigureList& chain = List(ID_FIG_CHAIN, LAYER_BMP);
    ASSERT_EQ(chain.size(), 4u);
    EXPECT_EQ(chain[2]->GetPrev(), nullptr) << "two chains";
    EXPECT_EQ(doc.FindToolEntry(ID_FIG_CHAIN, LAYER_BMP)->count, 2);
    Build(ID_FIG_CBASE, Stored({Vec2(1, 1), Vec2(2, 2)}));
    Build(ID_FIG_CBASE, Stored({Vec2(5, 5)}));
    const CFigureList& bases = List(ID_FIG_CBASE, LAYER_BMP);
    ASSERT_EQ(bases.size(), 3u);
    EXPECT_EQ(bases[2]->GetPrev(), bases[1]) << "one chain";
    // A chain's pen colour may come with it.
    Build(ID_FIG_CHAIN, Stored({Vec2(7, 7)}), LAYER_REF, 0x0000ff);
    EXPECT_EQ(List(ID_FIG_CHAIN, LAYER_REF).front()->GetPenColor(), 0x0000ffu);
}

TEST_F(RowFigures, LineWithChain)
{
    Build(ID_FIG_LCHAIN, Stored({Vec2(0, 0), Vec2(3, 4), Vec2(6, 8)}));
    // The length of 10 is the distance from the first point to the last. The curve is kept in the
    // line's own frame: the middle point (3,4) lies 5 along the line with 0 offset, and
    // CurveImagePoint maps it back to image pixels.
    const auto* line = dynamic_cast<const CLineWithChain*>(List(ID_FIG_LCHAIN, LAYER_BMP).front());
    ASSERT_NE(line, nullptr);
    EXPECT_DOUBLE_EQ(line->GetLength(), 10.0);
    ASSERT_EQ(line->GetCurve().size(), 3u);
    EXPECT_NEAR(line->GetCurve()[1].real(), 5.0, 1e-12);
    EXPECT_NEAR(line->GetCurve()[1].imag(), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(line->CurveImagePoint(1) - Vec2(3, 4)), 0.0, 1e-12);
    // First and last point alike: a 20-pixel line at angle 0.
    doc.ClearImageFigures();
    Build(ID_FIG_LCHAIN, Stored({Vec2(2, 2), Vec2(3, 5), Vec2(2, 2)}));
    const CElement* closed = List(ID_FIG_LCHAIN, LAYER_BMP).front();
    EXPECT_DOUBLE_EQ(closed->GetLength(), 20.0);
    EXPECT_DOUBLE_EQ(closed->GetAngle(), 0.0);
    // The fallback line starts at the first point, so it ends 20 pixels to the right: (2 + 20, 2).
    EXPECT_EQ(closed->GetEndPoint(), Vec2(22, 2));
}

// Building the same reference-of-reference figure twice leaves one figure in its list, and the
// reference layer's last undo entry is still an addition.
TEST_F(RowFigures, OnlyOneReferenceOfTheReferenceLayer)
{
    const std::vector<Vec2> t = Stored({Vec2(1, 1), Vec2(2, 1), Vec2(2, 3)});
    Build(ID_FIG_TREFREF, t);
    Build(ID_FIG_TREFREF, t);
    EXPECT_EQ(List(ID_FIG_TREFREF, LAYER_REF).size(), 1u);
    EXPECT_EQ(doc.m_undoRef.back().action, UNDO_ADDED);
}

TEST_F(RowFigures, SetRowKindKeepsTheStateColumn)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    const int item = Item("img_000.bmp");
    list.SetItemState(item, 12);  // loaded and checked
    // A run of two default points gives the row a drawn line, which changes the kind SetRowKind
    // chooses.
    Row(item).m_lines.push_back(CPointRun{{Vec2(), Vec2()}});
    list.SetRowKind(item, Row(item), -1);
    // With a line present and option -1 the kind becomes 6 and the state column keeps 12. With
    // option 1 the kind is 5 and the state drops to 8. With no lines the kind is 1 and the state
    // stays 5.
    EXPECT_EQ(Row(item).m_nKind, 6);
    EXPECT_EQ(list.GetItemState(item), 12);
    list.SetRowKind(item, Row(item), 1);
    EXPECT_EQ(Row(item).m_nKind, 5);
    EXPECT_EQ(list.GetItemState(item), 8);
    Row(item).m_lines.clear();
    list.SetItemState(item, 5);
    list.SetRowKind(item, Row(item), -1);
    EXPECT_EQ(Row(item).m_nKind, 1);
    EXPECT_EQ(list.GetItemState(item), 5);
}

// Spreading the drawn figures of rows and registering them again gives the same point file.
TEST_F(RowFigures, SpreadAndRegisterAgainRoundTrip)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    doc.m_bConfirmRegistration = 0;
    // The rows as saved before any change are what every case must reproduce.
    const std::vector<std::string> before = SavedRows();
    const int full = Item("img_003.bmp");
    CRowRecord& row = Row(full);
    list.MarkRowLoaded(full);
    // This request must make HINT_COLLECT_WORK_ROWS collect exactly one work row, which is checked
    // on every pass.
    WorkRowRequest drawn{6, 0x7F8};
    struct Case {
        int kind;
        std::function<void()> clear;
    } cases[] = {
        {ID_FIG_DOT, [&] { row.m_dots.clear(); }},
        {ID_FIG_LINE, [&] { row.m_lines.clear(); }},
        {ID_FIG_BOX, [&] { row.m_boxes.clear(); }},
        {ID_FIG_ELLIPSE, [&] { row.m_ellipses.clear(); }},
        {ID_FIG_TSHAPE, [&] { row.m_tshapes.clear(); }},
        {ID_FIG_HSHAPE, [&] { row.m_hshapes.clear(); }},
        {ID_FIG_CHAIN, [&] { row.m_chains.clear(); }},
    };
    // The order matters. The row's figures are spread onto LAYER_REF first, then the row's own
    // store for that kind is emptied, then the figures are registered back. Equal saved rows prove
    // that registration rebuilt exactly what was removed.
    for (const Case& c : cases) {
        doc.ClearReferenceFigures();
        doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &drawn);
        ASSERT_EQ(doc.m_workList.size(), 1u);
        int kind = c.kind;
        doc.UpdateAllViews(nullptr, HINT_SPREAD_ROW_FIGURES, &kind);
        ASSERT_FALSE(List(c.kind, LAYER_REF).empty()) << c.kind;
        c.clear();
        ASSERT_EQ(doc.RegisterToolFigures(doc.FindToolEntry(c.kind, LAYER_REF)), 1);
        EXPECT_EQ(SavedRows(), before) << c.kind;
    }
}

// Rows of 4, 3 and 2 points are spread with pane 5. Each even row gives two chains, so the 3-point
// row gives none. Colours follow the row, not the chain: chains 0 to 3 share colour 0 and the
// third row's chains take colour 1.
TEST_F(RowFigures, SpreadingStereoRowsColoursEachRow)
{
    const std::string text =
        "data number    number of points\r\n"
        "         1              4 [*Stereo_00001*a*a]\r\n0: 1000 1000 B\r\n1: 2000 1000\r\n"
        "2: 1000 3000\r\n3: 2000 3000 T\r\n"
        "         2              3 [*Stereo_00002*a*a]\r\n0: 1000 1000 B\r\n1: 2000 1000\r\n"
        "2: 1000 3000 T\r\n"
        "         3              2 [*Stereo_00003*a*a]\r\n0: 5000 5000 B\r\n1: 6000 6000 T\r\n";
    // Stored values are thousandths of a pixel, so "6000 6000" becomes (6,6), as chains[5] shows.
    ASSERT_TRUE(OpenText(text));
    ToolEntry* chainRef = doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF);
    const COLORREF own = chainRef->color;
    int pane = 5;
    doc.UpdateAllViews(nullptr, HINT_SPREAD_FIXED_POINTS, &pane);
    const CFigureList& chains = List(ID_FIG_CHAIN, LAYER_REF);
    // Two chains for the first row, none for the odd one, two for the third.
    ASSERT_EQ(chains.size(), 6u);
    EXPECT_EQ(chains[0]->GetPenColor(), doc.m_stereoColors[0]);
    EXPECT_EQ(chains[2]->GetPenColor(), doc.m_stereoColors[0]);
    EXPECT_EQ(chains[4]->GetPenColor(), doc.m_stereoColors[1]);
    EXPECT_EQ(chains[5]->GetPosition(), Vec2(6, 6));
    // The chain entry's own colour is the same after spreading as before, even though the spread
    // chains took stereo colours.
    EXPECT_EQ(chainRef->color, own);
}

// The pane value chosen before each hint selects what is spread: 4 for the tracks, 0 for dots, 7
// for boxes.
TEST_F(RowFigures, SpreadingChainsBoxesAndDots)
{
    ASSERT_TRUE(OpenData("tracks.zvh"));
    int pane = 4;
    doc.UpdateAllViews(nullptr, HINT_SPREAD_FIXED_POINTS, &pane);
    // Both swimming tracks were collected and shown as chains of 10 and 8 points.
    EXPECT_EQ(List(ID_FIG_CHAIN, LAYER_REF).size(), 18u);
    EXPECT_EQ(doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF)->count, 2);
    pane = 0;
    doc.UpdateAllViews(nullptr, HINT_SPREAD_DOTS, &pane);
    // The chain of the full row up to its tip (3 points).
    EXPECT_EQ(List(ID_FIG_DOT, LAYER_REF).size(), 3u);
    // With terminate set, the pixel-dot spread adds 4 more dots to the 3 already there, and the
    // last one has pen width 0. The flag is reset so the box spread below runs with it off.
    doc.m_params.terminate = 1;
    doc.UpdateAllViews(nullptr, HINT_SPREAD_PIXEL_DOTS, &pane);
    const CFigureList& dots = List(ID_FIG_DOT, LAYER_REF);
    EXPECT_EQ(dots.size(), 7u);
    EXPECT_EQ(dots.back()->GetPenWidth(), 0);
    doc.m_params.terminate = 0;
    // Boxes from the S points of prepared tracks (kind 1 "*Cell" rows): none here.
    pane = 7;
    doc.UpdateAllViews(nullptr, HINT_SPREAD_BOXES, &pane);
    EXPECT_TRUE(List(ID_FIG_BOX, LAYER_REF).empty());
}

}  // namespace
