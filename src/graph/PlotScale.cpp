#include "graph/PlotScale.h"

#include "document/FigureList.h"
#include "figure/Line.h"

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
    auto verticals = [&](double step, COLORREF color) {
        for (double u = -step; u > x0; u -= step)
            AddLine(list, u, y0, u, y1, color, width);
        for (double u = step; u < x1; u += step)
            AddLine(list, u, y0, u, y1, color, width);
    };
    auto horizontals = [&](double step, COLORREF color) {
        for (double v = -step; v > y0; v -= step)
            AddLine(list, x0, v, x1, v, color, width);
        for (double v = step; v < y1; v += step)
            AddLine(list, x0, v, x1, v, color, width);
    };
    verticals(10.0, color10);
    verticals(5.0, color5);
    horizontals(10.0, color10);
    horizontals(5.0, color5);
    AddLine(list, 0.0, y0, 0.0, y1, kGraphZeroLine, width);
    AddLine(list, x0, y0, x1, y0, frame, width);
    AddLine(list, x1, y0, x1, y1, frame, width);
    AddLine(list, x1, y1, x0, y1, frame, width);
    AddLine(list, x0, y1, x0, y0, frame, width);
}

void CPlotScale::AddPolyline(CFigureList& list, const double* values, int count, COLORREF color,
                             int width) const
{
    if (!values || count <= 0)
        return;
    for (int i = 1; i < count; ++i)
        AddLine(list, i - 1.0, values[i - 1], i, values[i], color, width);
}

void CPlotScale::AddPolylineXY(CFigureList& list, const double* x, const double* y, int count,
                               COLORREF color, int width) const
{
    if (!x || !y || count < 2)
        return;
    for (int i = 0; i + 1 < count; ++i)
        AddLine(list, x[i], y[i], x[i + 1], y[i + 1], color, width);
}

void CPlotScale::AddSegments(CFigureList& list, const double* x, const double* y, int count,
                             COLORREF color, int width) const
{
    if (!x || !y || count < 2)
        return;
    for (int k = 0; 2 * k + 1 < count; ++k)
        AddLine(list, x[2 * k], y[2 * k], x[2 * k + 1], y[2 * k + 1], color, width);
}
