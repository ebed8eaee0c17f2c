/*
 * Checks how CPlotScale turns data values into graph positions and fills a CFigureList with grid,
 * zero line, frame and curves, then how CZorvelDoc keeps graph curves and their figures. Strokes
 * flattens any figure list into plain line segments, so every check compares endpoints, colour and
 * width rather than figure types. A position is a Vec2 whose real part runs down the graph from
 * the top and whose imaginary part runs across, which is why vertical lines are found by comparing
 * imaginary parts. Several tests reuse one list across BuildAxes calls and expect the counts of a
 * single build, so each build must replace what the list held.
 */
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/Polyline.h"
#include "figure/RecordingSurface.h"
#include "graph/PlotScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One drawn line with its pen, so geometry and style are compared together.
struct Stroke {
    Vec2 a, b;
    COLORREF color;
    int width;
};

// Every line the figures of a graph list draw, in drawing order.
std::vector<Stroke> Strokes(const CFigureList& list)
{
    std::vector<Stroke> strokes;
    for (const auto& f : list) {
        // A CPolyline contributes each of its lines in order; every other figure counts as one
        // line from its position to its end point.
        const auto* run = dynamic_cast<const CPolyline*>(f.get());
        if (!run) {
            strokes.push_back(
                {f->GetPosition(), f->GetEndPoint(), f->GetPenColor(), f->GetPenWidth()});
            continue;
        }
        for (int i = 0; i < run->LineCount(); ++i)
            strokes.push_back(
                {run->LineStart(i), run->LineEnd(i), run->GetPenColor(), run->GetPenWidth()});
    }
    return strokes;
}

// Vertical lines at u (same second coordinate at both ends) in a colour.
int VerticalLinesAt(const CFigureList& list, const CPlotScale& s, double u, COLORREF color)
{
    int n = 0;
    // The column of u is the imaginary part of u mapped at any y; both ends must lie within 1e-9
    // of it and the colour must match, so a line of another colour at the same place is not
    // counted.
    const double col = s.Map(u, 0).imag();
    for (const Stroke& l : Strokes(list))
        if (std::abs(l.a.imag() - col) < 1e-9 && std::abs(l.b.imag() - col) < 1e-9 &&
            l.color == color)
            ++n;
    return n;
}

TEST(PlotScale, MapsValuesTopDownAndLeftToRight)
{
    // 41 columns over -20..20 and 256 rows over 0..255 give one pixel per unit: x = 20 lands in
    // column 40, y = 0 on row 255 at the bottom, and y = 255 on row 0.
    CPlotScale s(41, 256, -20, 20, 0, 255);
    EXPECT_DOUBLE_EQ(s.sx, 1.0);
    EXPECT_DOUBLE_EQ(s.sy, 1.0);
    EXPECT_EQ(s.Map(-20, 255), Vec2(0, 0));
    EXPECT_EQ(s.Map(20, 0), Vec2(255, 40));
    // Above the range maps above the graph.
    EXPECT_LT(s.Map(0, 300).real(), 0.0);
}

TEST(PlotScale, GridStopsStrictlyInsideTheRange)
{
    CFigureList list;
    // Whether the range ends at 9 or at 10, only 5 gets a grid line; a range end never gets one,
    // so grid lines stop strictly inside.
    for (double x1 : {9.0, 10.0}) {
        CPlotScale s(100, 50, 0, x1, 0, 1);
        s.BuildAxes(list, kGraphGrid5, kGraphGrid10, kGraphFrame, 1);
        EXPECT_EQ(VerticalLinesAt(list, s, 5, kGraphGrid5), 1) << x1;
        EXPECT_EQ(VerticalLinesAt(list, s, 10, kGraphGrid10), 0) << x1;
        EXPECT_EQ(VerticalLinesAt(list, s, 10, kGraphGrid5), 0) << x1;
        // one grid line, the zero line and the four frame edges
        EXPECT_EQ(Strokes(list).size(), 6u) << x1;
    }
    CPlotScale wide(100, 50, -25, 25, 0, 1);
    wide.BuildAxes(list, kGraphGrid5, kGraphGrid10, kGraphFrame, 1);
    // Multiples of 10 show the 5-unit colour (it covers the 10-unit one), once.
    EXPECT_EQ(VerticalLinesAt(list, wide, -20, kGraphGrid5), 1);
    EXPECT_EQ(VerticalLinesAt(list, wide, -20, kGraphGrid10), 0);
    EXPECT_EQ(VerticalLinesAt(list, wide, -15, kGraphGrid5), 1);
    EXPECT_EQ(VerticalLinesAt(list, wide, 0, kGraphZeroLine), 1);
    // The zero line and the frame come last; the frame runs bottom, right, top, left.
    const auto strokes = Strokes(list);
    ASSERT_GE(strokes.size(), 5u);
    // The frame is expected as the last four strokes, after the zero line.
    const Stroke* frame = &strokes[strokes.size() - 4];
    // The fifth corner repeats the first so corners i and i+1 bound edge i, closing the rectangle
    // bottom, right, top, left.
    const Vec2 corners[5] = {wide.Map(-25, 0), wide.Map(25, 0), wide.Map(25, 1), wide.Map(-25, 1),
                             wide.Map(-25, 0)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(frame[i].a, corners[i]) << i;
        EXPECT_EQ(frame[i].b, corners[i + 1]) << i;
        EXPECT_EQ(frame[i].color, kGraphFrame);
    }
    // A grid group is one figure however wide the graph.
    CPlotScale wider(10000, 256, 0, 9999, 0, 255);
    wider.BuildAxes(list, kGraphGrid5, kGraphGrid10, kGraphFrame, 1);
    // Four figures for a 10000-column graph show that each grid group stays one figure however
    // many lines it holds; the line at 9995 confirms the last grid position is still drawn.
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(VerticalLinesAt(list, wider, 9995, kGraphGrid5), 1);
}

TEST(PlotScale, ACurveIsOneFigureThroughItsPoints)
{
    CFigureList list;
    CPlotScale s(10, 10, 0, 9, 0, 9);
    const double one[1] = {3};
    // AddPolyline plots value i at x = i, so a single value gives no line and adds no figure.
    s.AddPolyline(list, one, 1, 0xFF, 1);
    EXPECT_TRUE(list.empty());
    const double three[3] = {1, 2, 3};
    s.AddPolyline(list, three, 3, 0xFF, 1);
    ASSERT_EQ(list.size(), 1u);
    auto strokes = Strokes(list);
    ASSERT_EQ(strokes.size(), 2u);
    // Values {1, 2, 3} become points (0,1), (1,2), (2,3); the second line runs from (1,2) to
    // (2,3).
    EXPECT_EQ(strokes[1].a, s.Map(1, 2));
    EXPECT_EQ(strokes[1].b, s.Map(2, 3));
    list.Clear();

    const double x[5] = {0, 1, 2, 3, 4}, y[5] = {0, 1, 2, 3, 4};
    // AddSegments joins points in pairs, 0-1 and 2-3, as separate lines in one figure; with 5
    // points the unpaired last one is dropped.
    s.AddSegments(list, x, y, 5, 0xFF, 3);
    ASSERT_EQ(list.size(), 1u);
    strokes = Strokes(list);
    ASSERT_EQ(strokes.size(), 2u);  // 0-1 and 2-3; the fifth point is left out
    EXPECT_EQ(strokes[1].a, s.Map(2, 2));
    EXPECT_EQ(strokes[1].b, s.Map(3, 3));
    EXPECT_EQ(strokes[1].width, 3);
    list.Clear();

    // AddPolylineXY joins every consecutive pair, so 5 points give 4 lines.
    s.AddPolylineXY(list, x, y, 5, 0x00FF00, 1);
    ASSERT_EQ(list.size(), 1u);
    strokes = Strokes(list);
    ASSERT_EQ(strokes.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strokes[i].a, s.Map(x[i], y[i]));
        EXPECT_EQ(strokes[i].b, s.Map(x[i + 1], y[i + 1]));
        EXPECT_EQ(strokes[i].color, 0x00FF00u);
    }
    list.Clear();
    // Fewer than two points, or a null x array, add no figure.
    s.AddPolylineXY(list, x, y, 1, 0xFF, 1);
    s.AddPolylineXY(list, nullptr, y, 5, 0xFF, 1);
    s.AddSegments(list, x, y, 1, 0xFF, 1);
    EXPECT_TRUE(list.empty());
}

TEST(PlotScale, FlatOrUndefinedRangesNeverDivideByZero)
{
    struct Case {
        double x0, x1, y0, y1;
    } cases[] = {{5, 5, 0, 1}, {0, 1, 7, 7}, {NAN, 1, 0, 1}, {0, INFINITY, 0, 1}};
    for (const Case& c : cases) {
        CPlotScale s(256, 101, c.x0, c.x1, c.y0, c.y1);
        EXPECT_TRUE(std::isfinite(s.sx) && std::isfinite(s.sy));
        CFigureList list;
        s.BuildAxes(list, kGraphGrid5, kGraphGrid10, kGraphFrame, 1);
        for (const Stroke& l : Strokes(list))
            EXPECT_TRUE(std::isfinite(l.a.real()) && std::isfinite(l.a.imag()) &&
                        std::isfinite(l.b.real()) && std::isfinite(l.b.imag()));
    }
    // A zero-sized graph is expected to have nx raised to 1 and sx equal to 0.
    CPlotScale zero(0, 0, 0, 1, 0, 1);
    EXPECT_EQ(zero.nx, 1);
    EXPECT_DOUBLE_EQ(zero.sx, 0.0);
}

TEST(GraphDocument, CurvesScaleAndClear)
{
    CZorvelDoc doc;
    std::vector<int> hints;
    // Records only the hint codes, in arrival order.
    struct Spy : CDocObserver {
        std::vector<int>* hints;
        void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
        {
            hints->push_back(hint);
        }
    } spy;
    spy.hints = &hints;
    doc.AddObserver(&spy);
    ASSERT_NE(doc.SetGraphScale(41, 256, -20, 20, 0, 255), nullptr);
    // Setting the scale notifies new data, then the scale, then a redraw, in that order.
    EXPECT_EQ(hints,
              (std::vector<int>{HINT_GRAPH_NEW_DATA, HINT_GRAPH_SCALE, HINT_DIBVIEW_REDRAW}));
    const std::size_t axes = doc.m_axisFigures.size();
    // Before any curve is added, the graph figures are exactly the axis figures.
    EXPECT_EQ(doc.m_graphFigures.size(), axes);
    const double x[3] = {-1, 0, 1}, y[3] = {10, 20, 30};
    // Zero points record no curve; one point records a curve with id 0 but, having no line, no
    // figure.
    doc.AddGraphCurve(x, y, 0, 0xFF, 1);
    EXPECT_TRUE(doc.m_graphList.empty());
    doc.AddGraphCurve(x, y, 1, 0xFF, 1);
    doc.AddGraphCurve(x, y, 3, 0xFF00, 1);
    ASSERT_EQ(doc.m_graphList.size(), 2u);
    EXPECT_EQ(doc.m_graphList[0].m_nId, 0);
    EXPECT_EQ(doc.m_graphList[1].m_nId, 1);
    EXPECT_EQ(doc.m_graphList[1].m_points[2].y, 30);
    // One figure per curve of two points or more.
    EXPECT_EQ(doc.m_curveFigures.size(), 1u);
    EXPECT_EQ(Strokes(doc.m_curveFigures).size(), 2u);
    EXPECT_EQ(doc.m_graphFigures.size(), axes + 1);
    // The curve figure is appended after the axis figures.
    EXPECT_EQ(doc.m_graphFigures.back(), doc.m_curveFigures.back());
    doc.ClearGraph();
    EXPECT_TRUE(doc.m_graphFigures.empty() && doc.m_graphList.empty() && !doc.m_pPlotScale);
    // ClearGraph also restarts curve ids from 0.
    EXPECT_EQ(doc.m_nNextGraphId, 0);
    doc.RemoveObserver(&spy);
}

}  // namespace

namespace {

TEST(GraphDocument, LongCurvesAreKeptAndDrawnWhole)
{
    // No fixed limit on the points of a curve: all of them are recorded, and the one figure
    // draws every line, where the spectrum of the largest transform or a long profile needs it.
    CZorvelDoc doc;
    // Each x is its index and y cycles through 0..255, so the curve spans the whole scale.
    constexpr int kCount = 12000;
    std::vector<double> x(kCount), y(kCount);
    for (int i = 0; i < kCount; ++i) {
        x[i] = i;
        y[i] = i % 256;
    }
    doc.SetGraphScale(kCount, 256, 0, kCount - 1, 0, 255);
    doc.AddGraphCurve(x.data(), y.data(), kCount, 0x00FFFF, 1);
    ASSERT_EQ(doc.m_graphList.size(), 1u);
    EXPECT_EQ(doc.m_graphList[0].Count(), kCount);
    EXPECT_EQ(doc.m_graphList[0].m_points.back().x, kCount - 1);
    ASSERT_EQ(doc.m_curveFigures.size(), 1u);
    CRecordingSurface dc;
    doc.m_curveFigures.front()->Draw(dc, 1.0, nullptr, 0);
    const auto lines = dc.Lines();
    // 12000 points draw as 11999 lines, one per consecutive pair, and the last ends at the last
    // point mapped and converted with the same 1.0 factor passed to Draw.
    ASSERT_EQ(lines.size(), std::size_t(kCount - 1));
    EXPECT_EQ(lines.back().to, ImageToView(doc.m_pPlotScale->Map(kCount - 1, y.back()), 1.0));
}

}  // namespace
