#pragma once
// A drawing surface that records every call, for tests and benchmarks. Each drawing call is kept
// with the pen and brush current at that moment; pen and brush creation can be made to fail.

#include "figure/DrawSurface.h"

#include <vector>

class CRecordingSurface : public CDrawSurface {
public:
    enum class Op : std::uint8_t {
        SelectPen,
        SelectBrush,
        Background,
        MoveTo,
        LineTo,
        Polygon,
        Ellipse,
        Rectangle,
        SetPixel,
    };

    struct Call {
        Op op;
        bool transparent;  // Background
        DrawPen pen;       // the current pen (for SelectPen: the one selected)
        DrawBrush brush;   // the current brush (for SelectBrush: the one selected)
        ViewPoint point;   // MoveTo, LineTo, SetPixel
        ViewRect rect;     // Ellipse, Rectangle
        COLORREF color;    // SetPixel
        int first;         // Polygon: its points are polygonPoints[first, first + count)
        int count;
    };

    // A line drawn with a pen: a LineTo and the point the pen came from.
    struct Line {
        ViewPoint from;
        ViewPoint to;
        DrawPen pen;
    };

    bool SelectPen(const DrawPen& pen, DrawPen& previous) override;
    bool SelectBrush(const DrawBrush& brush, DrawBrush& previous) override;
    void SetTransparentBackground(bool transparent) override;
    bool IsXorMode() const override { return xorMode; }
    void MoveTo(ViewPoint p) override;
    void LineTo(ViewPoint p) override;
    void Polygon(const ViewPoint* points, int count) override;
    void Ellipse(const ViewRect& bounds) override;
    void Rectangle(const ViewRect& bounds) override;
    void SetPixel(ViewPoint p, COLORREF color) override;
    ViewPoint LogicalToDevice(ViewPoint p) const override;
    ViewPoint DeviceToLogical(ViewPoint p) const override;

    void Clear();
    std::vector<Call> CallsOf(Op op) const;
    std::vector<Line> Lines() const;
    std::vector<ViewPoint> PolygonPoints(const Call& call) const;

    std::vector<Call> calls;
    std::vector<ViewPoint> polygonPoints;
    DrawPen pen;
    DrawBrush brush;
    bool transparent = false;
    bool xorMode = false;
    // Added to logical points to give device points.
    ViewPoint deviceOffset;
    // Pens or brushes (not null ones) that cannot be made: each failed creation counts down.
    int failingPens = 0;
    int failingBrushes = 0;

private:
    void Record(Op op, ViewPoint p = {}, ViewRect r = {}, COLORREF color = 0);
};
