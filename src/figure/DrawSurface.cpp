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
