/*
 * Runs of lines and markers are drawn by default by repeating the surface's single drawing calls.
 */
#include "figure/DrawSurface.h"

void CDrawSurface::Polyline(const ViewPoint* points, int count)
{
    if (!points || count < 1)
        return;
    MoveTo(points[0]);
    for (int i = 1; i < count; ++i)
        LineTo(points[i]);
}

void CDrawSurface::Segments(const ViewPoint* points, int count)
{
    if (!points)
        return;
    for (int k = 0; 2 * k + 1 < count; ++k) {
        MoveTo(points[2 * k]);
        LineTo(points[2 * k + 1]);
    }
}

void CDrawSurface::Markers(const FigureMarker* markers, int count)
{
    if (!markers)
        return;
    for (int i = 0; i < count; ++i) {
        const FigureMarker& m = markers[i];
        ScopedBrush brush(*this, DrawBrush::Null());
        // A marker whose null brush cannot be selected is skipped. The scoped brush and pen are
        // put back at the end of each marker.
        if (!brush)
            continue;
        if (m.pixel) {
            SetPixel(m.centre, m.color);
        } else {
            ScopedPen pen(*this, DrawPen::Solid(m.penWidth, m.color));
            if (pen)
                DrawMarker(*this, m.centre);
        }
    }
}

void DrawMarker(CDrawSurface& dc, ViewPoint centre)
{
    dc.Ellipse(MarkerBounds(centre));
}
