#pragma once
// The graph window's plots: CPlotScale maps value pairs onto the graph's pixels and builds the
// axes as line figures and each curve as one polyline figure; CGraphCurve keeps a plotted
// curve's numbers for export. The figures are drawn by the graph view over a plain background
// of the graph's size.
//
// Plot coordinates: the value pair (u, v) maps to the figure point whose first (vertical)
// coordinate is (y1 - v) * sy, counted from the top, and whose second (horizontal) coordinate
// is (u - x0) * sx.

#include "figure/Polyline.h"
#include "figure/Vec2.h"
#include "image/Dib.h"

#include <memory>
#include <vector>

class CFigureList;

// Grid colours of every graph of the program.
inline constexpr COLORREF kGraphGrid5 = 0x004000;
inline constexpr COLORREF kGraphGrid10 = 0x404040;
inline constexpr COLORREF kGraphFrame = 0xFFFFFF;
inline constexpr COLORREF kGraphZeroLine = 0x909090;

class CPlotScale {
public:
    CPlotScale(int nx, int ny, double x0, double x1, double y0, double y1);
    virtual ~CPlotScale() = default;

    // Stores the ranges and sizes and computes the scales. A range of zero width (or one that is
    // not a number) is widened by a half unit on either side so that nothing divides by zero;
    // a size below 1 counts as 1.
    void Set(int nx, int ny, double x0, double x1, double y0, double y1);
    Vec2 Map(double u, double v) const;

    // Empties the list and appends the grid, the zero line and the frame.
    void BuildAxes(CFigureList& list, COLORREF color5, COLORREF color10, COLORREF frame,
                   int width) const;
    // One polyline through (i, values[i]) for i = 0 .. count - 1; nothing below two values.
    void AddPolyline(CFigureList& list, const double* values, int count, COLORREF color,
                     int width) const;
    // One polyline through the points; nothing below two points.
    void AddPolylineXY(CFigureList& list, const double* x, const double* y, int count,
                       COLORREF color, int width) const;
    // One figure of separate lines from point 2k to 2k + 1; an odd last point is left out.
    void AddSegments(CFigureList& list, const double* x, const double* y, int count, COLORREF color,
                     int width) const;
    // One line between two value pairs.
    void AddLine(CFigureList& list, double u0, double v0, double u1, double v1, COLORREF color,
                 int width) const;

    double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    int nx = 1, ny = 1;
    double offsetX = -0.5, offsetY = -0.5;
    double sx = 0, sy = 0;

private:
    std::unique_ptr<CPolyline> MakeRun(const double* x, const double* y, int count,
                                       CPolyline::Joins joins, COLORREF color, int width) const;
};

struct GraphPoint {
    double x = 0;
    double y = 0;
};

class CGraphCurve {
public:
    CGraphCurve(std::vector<GraphPoint> points, int id, COLORREF color)
        : m_points(std::move(points)), m_nId(id), m_color(color)
    {
    }
    virtual ~CGraphCurve() = default;
    int Count() const { return static_cast<int>(m_points.size()); }

    std::vector<GraphPoint> m_points;
    int m_nId = 0;
    COLORREF m_color = 0;
};
