#pragma once
// A drawing surface that paints straight into an image: how paint figures are rendered into the
// pixels. Logical and device points are both pixel positions (column X, row Y). Filled shapes
// cover the pixels whose centres lie inside them (polygons by the even-odd rule); lines are one
// pixel wide and leave out their last point; a point marker is the one the views draw
// (kMarkerOutline). On an 8-bit grey image a colour paints its grey
// level, on another 8-bit image the nearest colour of its table, on 24- and 32-bit images the
// colour itself; other images are left alone.

#include "figure/DrawSurface.h"

class CRasterSurface : public CDrawSurface {
public:
    explicit CRasterSurface(CDib& image);

    bool SelectPen(const DrawPen& pen, DrawPen& previous) override;
    bool SelectBrush(const DrawBrush& brush, DrawBrush& previous) override;
    void SetTransparentBackground(bool) override {}
    bool IsXorMode() const override { return false; }
    void MoveTo(ViewPoint p) override { m_at = p; }
    void LineTo(ViewPoint p) override;
    void Polygon(const ViewPoint* points, int count) override;
    void Ellipse(const ViewRect& bounds) override;
    void Rectangle(const ViewRect& bounds) override;
    void SetPixel(ViewPoint p, COLORREF color) override { Put(p.x, p.y, color); }
    ViewPoint LogicalToDevice(ViewPoint p) const override { return p; }
    ViewPoint DeviceToLogical(ViewPoint p) const override { return p; }

    // The byte an 8-bit image stores for a colour (grey level or nearest table entry).
    int IndexFor(COLORREF color) const;

private:
    void Put(int x, int y, COLORREF color);
    void Span(int y, int x0, int x1, COLORREF color);  // pixels x0 .. x1 - 1 of row y
    void Stroke(ViewPoint from, ViewPoint to);

    CDib& m_image;
    DrawPen m_pen;
    DrawBrush m_brush;
    ViewPoint m_at;
};
