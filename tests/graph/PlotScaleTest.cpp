#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "graph/PlotScale.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Vertical grid lines (same second coordinate at both ends, strictly inside the frame).
int VerticalLinesAt(const CFigureList& list, const CPlotScale& s, double u, COLORREF color)
{
    int n = 0;
    const double col = s.Map(u, 0).imag();
    for (const auto& f : list) {
        const Vec2 a = f->GetPosition(), b = f->GetEndPoint();
        if (std::abs(a.imag() - col) < 1e-9 && std::abs(b.imag() - col) < 1e-9 &&
            f->GetPenColor() == color)
            ++n;
    }
    return n;
}

TEST(PlotScale, MapsValuesTopDownAndLeftToRight)
{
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
    for (double x1 : {9.0, 10.0}) {
        CPlotScale s(100, 50, 0, x1, 0, 1);
        s.BuildAxes(list, kGraphGrid5, kGraphGrid10, kGraphFrame, 1);
        EXPECT_EQ(VerticalLinesAt(list, s, 5, kGraphGrid5), 1) << x1;
        EXPECT_EQ(VerticalLinesAt(list, s, 10, kGraphGrid10), 0) << x1;
        EXPECT_EQ(VerticalLinesAt(list, s, 10, kGraphGrid5), 0) << x1;
        // one grid line, the zero line and the four frame edges
        EXPECT_EQ(list.size(), 6u) << x1;
    }
    CPlotScale wide(100, 50, -25, 25, 0, 1);
    wide.BuildAxes(list, kGraphGrid5, kGraphGrid10, kGraphFrame, 1);
    // Multiples of 10 are drawn in both colours, the 10-unit one first.
    EXPECT_EQ(VerticalLinesAt(list, wide, -20, kGraphGrid10), 1);
    EXPECT_EQ(VerticalLinesAt(list, wide, -20, kGraphGrid5), 1);
    EXPECT_EQ(VerticalLinesAt(list, wide, 0, kGraphZeroLine), 1);
}

TEST(PlotScale, PolylinesAndSegments)
{
    CFigureList list;
    CPlotScale s(10, 10, 0, 9, 0, 9);
    const double one[1] = {3};
    s.AddPolyline(list, one, 1, 0xFF, 1);
    EXPECT_TRUE(list.empty());
    const double three[3] = {1, 2, 3};
    s.AddPolyline(list, three, 3, 0xFF, 1);
    EXPECT_EQ(list.size(), 2u);
    list.Clear();
    const double x[5] = {0, 1, 2, 3, 4}, y[5] = {0, 1, 2, 3, 4};
    s.AddSegments(list, x, y, 5, 0xFF, 3);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->GetPosition(), s.Map(2, 2));
    EXPECT_EQ(list[1]->GetPenWidth(), 3);
    list.Clear();
    s.AddPolylineXY(list, x, y, 1, 0xFF, 1);
    s.AddPolylineXY(list, nullptr, y, 5, 0xFF, 1);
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
        for (const auto& f : list)
            EXPECT_TRUE(std::isfinite(f->GetPosition().real()) &&
                        std::isfinite(f->GetEndPoint().imag()));
    }
    CPlotScale zero(0, 0, 0, 1, 0, 1);
    EXPECT_EQ(zero.nx, 1);
    EXPECT_DOUBLE_EQ(zero.sx, 0.0);
}

TEST(GraphDocument, CurvesScaleAndClear)
{
    CZorvelDoc doc;
    std::vector<int> hints;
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
    EXPECT_EQ(hints,
              (std::vector<int>{HINT_GRAPH_NEW_DATA, HINT_GRAPH_SCALE, HINT_DIBVIEW_REDRAW}));
    const std::size_t axes = doc.m_axisFigures.size();
    EXPECT_EQ(doc.m_graphFigures.size(), axes);
    const double x[3] = {-1, 0, 1}, y[3] = {10, 20, 30};
    doc.AddGraphCurve(x, y, 0, 0xFF, 1);
    EXPECT_TRUE(doc.m_graphList.empty());
    doc.AddGraphCurve(x, y, 1, 0xFF, 1);
    doc.AddGraphCurve(x, y, 3, 0xFF00, 1);
    ASSERT_EQ(doc.m_graphList.size(), 2u);
    EXPECT_EQ(doc.m_graphList[0].m_nId, 0);
    EXPECT_EQ(doc.m_graphList[1].m_nId, 1);
    EXPECT_EQ(doc.m_graphList[1].m_points[2].y, 30);
    EXPECT_EQ(doc.m_curveFigures.size(), 2u);
    EXPECT_EQ(doc.m_graphFigures.size(), axes + 2);
    EXPECT_EQ(doc.m_graphFigures.back(), doc.m_curveFigures.back());
    doc.ClearGraph();
    EXPECT_TRUE(doc.m_graphFigures.empty() && doc.m_graphList.empty() && !doc.m_pPlotScale);
    EXPECT_EQ(doc.m_nNextGraphId, 0);
    doc.RemoveObserver(&spy);
}

}  // namespace
