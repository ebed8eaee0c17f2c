#include "graph/PlotScale.h"

#include "document/FigureList.h"
#include "figure/Line.h"
#include "figure/Polyline.h"

#include <cmath>
#include <memory>

namespace {

// A flat or undefined range would make the scale divide by zero.
void WidenRange(double& from, double& to)
{
    if (!std::isfinite(from) || !std::isfinite(to)) {
        from = 0.0;
        to = 1.0;
    } else if (from == to) {
        from -= 0.5;
        to += 0.5;
    }
}

void AppendLine(CFigureList& list, Vec2 a, Vec2 b, COLORREF color, int width)
{
    list.Append(std::make_unique<CLine>(a.real(), a.imag(), b.real(), b.imag(), color, width));
}

}  // namespace

CPlotScale::CPlotScale(int nx, int ny, double x0, double x1, double y0, double y1)
{
    Set(nx, ny, x0, x1, y0, y1);
}

void CPlotScale::Set(int width, int height, double u0, double u1, double v0, double v1)
{
    WidenRange(u0, u1);
    WidenRange(v0, v1);
    nx = std::max(1, width);
    ny = std::max(1, height);
    x0 = u0;
    x1 = u1;
    y0 = v0;
    y1 = v1;
    sx = (nx - 1) / (x1 - x0);
    sy = (ny - 1) / (y1 - y0);
}

Vec2 CPlotScale::Map(double u, double v) const
{
    return {(y1 - v) * sy, (u - x0) * sx};
}

void CPlotScale::AddLine(CFigureList& list, double u0, double v0, double u1, double v1,
                         COLORREF color, int width) const
{
    AppendLine(list, Map(u0, v0), Map(u1, v1), color, width);
}

void CPlotScale::BuildAxes(CFigureList& list, COLORREF color5, COLORREF color10, COLORREF frame,
                           int width) const
{
    list.Clear();
    // Each group of grid lines is one figure of separate strokes, in the order they overlap.
    std::vector<Vec2> ends;
    auto group = [&](COLORREF color) {
        if (!ends.empty())
            list.Append(std::make_unique<CPolyline>(std::move(ends), CPolyline::Joins::Pairs, color,
                                                    width));
        ends.clear();
    };
    auto stroke = [&](double u0, double v0, double u1, double v1) {
        ends.push_back(Map(u0, v0));
        ends.push_back(Map(u1, v1));
    };
    auto verticals = [&](double step, COLORREF color) {
        for (double u = -step; u > x0; u -= step)
            stroke(u, y0, u, y1);
        for (double u = step; u < x1; u += step)
            stroke(u, y0, u, y1);
        group(color);
    };
    auto horizontals = [&](double step, COLORREF color) {
        for (double v = -step; v > y0; v -= step)
            stroke(x0, v, x1, v);
        for (double v = step; v < y1; v += step)
            stroke(x0, v, x1, v);
        group(color);
    };
    // Every multiple of 10 is also a multiple of 5, and the 5-unit lines are drawn after the
    // 10-unit ones over the very same pixels: the 10-unit colour never shows, and a wide graph
    // would draw a third of its grid for nothing. Only the lines that show are built.
    (void)color10;
    verticals(5.0, color5);
    horizontals(5.0, color5);
    stroke(0.0, y0, 0.0, y1);
    group(kGraphZeroLine);
    // The frame: bottom, right, top and left edge.
    list.Append(std::make_unique<CPolyline>(
        std::vector<Vec2>{Map(x0, y0), Map(x1, y0), Map(x1, y1), Map(x0, y1), Map(x0, y0)},
        CPolyline::Joins::Connected, frame, width));
}

void CPlotScale::AddPolyline(CFigureList& list, const double* values, int count, COLORREF color,
                             int width) const
{
    if (!values || count < 2)
        return;
    std::vector<Vec2> points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        points[static_cast<std::size_t>(i)] = Map(i, values[i]);
    list.Append(
        std::make_unique<CPolyline>(std::move(points), CPolyline::Joins::Connected, color, width));
}

void CPlotScale::AddPolylineXY(CFigureList& list, const double* x, const double* y, int count,
                               COLORREF color, int width) const
{
    if (!x || !y || count < 2)
        return;
    list.Append(MakeRun(x, y, count, CPolyline::Joins::Connected, color, width));
}

void CPlotScale::AddSegments(CFigureList& list, const double* x, const double* y, int count,
                             COLORREF color, int width) const
{
    if (!x || !y || count < 2)
        return;
    list.Append(MakeRun(x, y, count & ~1, CPolyline::Joins::Pairs, color, width));
}

std::unique_ptr<CPolyline> CPlotScale::MakeRun(const double* x, const double* y, int count,
                                               CPolyline::Joins joins, COLORREF color,
                                               int width) const
{
    std::vector<Vec2> points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        points[static_cast<std::size_t>(i)] = Map(x[i], y[i]);
    return std::make_unique<CPolyline>(std::move(points), joins, color, width);
}
