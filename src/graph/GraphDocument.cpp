// The document's graph operations: the graph window's data lives in the document so that the
// image view's analyses, the auxiliary image pane and the graph view share it.

#include "document/ZorvelDoc.h"
#include "graph/PlotScale.h"

// Keeps the graph window's figures in the document. Axis figures and curve figures live in two
// owning lists, and a flat pointer list (axes first, then curves) is rebuilt after each change, so
// the graph view draws both in that order. SetGraphScale clears everything, makes a new plot scale
// with its axes and notifies the views. AddGraphCurve then draws curves through that scale and
// records each one's points in the graph list under a running id.
void CZorvelDoc::RebuildGraphFigures()
{
    m_graphFigures.clear();
    for (const auto& figure : m_axisFigures)
        m_graphFigures.push_back(figure.get());
    for (const auto& figure : m_curveFigures)
        m_graphFigures.push_back(figure.get());
}

void CZorvelDoc::AddGraphCurve(const double* x, const double* y, int count, COLORREF color,
                               int width)
{
    if (count < 1 || !x || !y)
        return;
    // A single point is still recorded in the graph list. Drawing needs two points and a plot
    // scale, though, so without SetGraphScale first a curve is recorded but never drawn.
    if (count >= 2 && m_pPlotScale) {
        m_pPlotScale->AddPolylineXY(m_curveFigures, x, y, count, color, width);
        RebuildGraphFigures();
    }
    std::vector<GraphPoint> points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        points[static_cast<std::size_t>(i)] = {x[i], y[i]};
    m_graphList.emplace_back(std::move(points), m_nNextGraphId++, color);
}

void CZorvelDoc::ClearGraph()
{
    m_axisFigures.Clear();
    m_curveFigures.Clear();
    RebuildGraphFigures();
    m_nNextGraphId = 0;
    m_graphList.clear();
    m_pPlotScale.reset();
}

CPlotScale* CZorvelDoc::SetGraphScale(int nx, int ny, double x0, double x1, double y0, double y1)
{
    ClearGraph();
    m_nGraphWidth = nx;
    m_nGraphHeight = ny;
    m_pPlotScale = std::make_unique<CPlotScale>(nx, ny, x0, x1, y0, y1);
    m_pPlotScale->BuildAxes(m_axisFigures, kGraphGrid5, kGraphGrid10, kGraphFrame, 1);
    RebuildGraphFigures();
    UpdateAllViews(nullptr, HINT_GRAPH_NEW_DATA);
    UpdateAllViews(nullptr, HINT_GRAPH_SCALE);
    UpdateAllViews(nullptr, HINT_DIBVIEW_REDRAW, &m_nGraphWidth);
    return m_pPlotScale.get();
}
