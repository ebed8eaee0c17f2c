/*
 * Draws into a CDib's pixel rows in software. The select calls keep the pen and brush as plain
 * state. Every pixel is finally written by Span, which clips part of one row to the image. Stroke
 * cuts far-off lines to a window around the image and then steps Bresenham. Polygon fills by
 * scanline crossings, Ellipse by testing pixel centres, and Rectangle by spans. 8-bit images get a
 * palette or grey index from IndexFor; 24- and 32-bit images get blue, green, red bytes; other
 * depths and compressed images are left unchanged.
 */
#include "figure/RasterSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

CRasterSurface::CRasterSurface(CDib& image) : m_image(image)
{
}

bool CRasterSurface::SelectPen(const DrawPen& pen, DrawPen& previous)
{
    // Always succeeds and hands back the old pen, so a caller can restore it.
    previous = m_pen;
    m_pen = pen;
    return true;
}

bool CRasterSurface::SelectBrush(const DrawBrush& brush, DrawBrush& previous)
{
    previous = m_brush;
    m_brush = brush;
    return true;
}

int CRasterSurface::IndexFor(COLORREF color) const
{
    int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    if (m_image.IsGrey() || !m_image.GetColorTable())
        return (r + g + b + 1) / 3;  // the nearest grey to (r, g, b)
    const RGBQUAD* table = m_image.GetColorTable();
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < m_image.GetColorCount(); ++i) {
        long dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
        long d = dr * dr + dg * dg + db * db;
        // Nearest palette entry by squared RGB distance; only a strictly smaller distance replaces
        // the best, so ties keep the lower index.
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void CRasterSurface::Put(int x, int y, COLORREF color)
{
    // A pixel is a span one pixel wide, so it gets the same clipping.
    Span(y, x, x + 1, color);
}

void CRasterSurface::Span(int y, int x0, int x1, COLORREF color)
{
    // Rows outside the image, images without pixels and compressed images draw nothing.
    if (!m_image.HasPixels() || m_image.IsCompressed() || y < 0 || y >= m_image.GetHeight())
        return;
    // Columns are clipped to [0, width): a span of -3 .. 2 becomes 0 .. 2.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, m_image.GetWidth());
    if (x0 >= x1)
        return;
    std::uint8_t* row = m_image.RowPtr(y);
    switch (m_image.GetBitCount()) {
        case 8:
            // The index is computed once for the whole span.
            std::fill(row + x0, row + x1, static_cast<std::uint8_t>(IndexFor(color)));
            break;
        case 24:
        case 32: {
            // 3 or 4 bytes per pixel; in a 32-bit pixel the fourth byte is not written.
            int step = m_image.GetBitCount() / 8;
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* p = row + static_cast<std::size_t>(x) * step;
                p[0] = static_cast<std::uint8_t>(GetBValue(color));
                p[1] = static_cast<std::uint8_t>(GetGValue(color));
                p[2] = static_cast<std::uint8_t>(GetRValue(color));
            }
            break;
        }
        default:
            break;
    }
}

void CRasterSurface::Stroke(ViewPoint from, ViewPoint to)
{
    if (m_pen.style == PenStyle::Null)
        return;
    // Far-off ends are first cut to a window just around the image, so a stray line costs no
    // more than one across the image.
    const double w = m_image.GetWidth() + 1.0, h = m_image.GetHeight() + 1.0;
    // The window reaches one pixel past the image on each side, from -1 to width + 1.
    auto far = [&](ViewPoint p) { return p.x < -1 || p.y < -1 || p.x > w || p.y > h; };
    if (far(from) || far(to)) {
        double t0 = 0.0, t1 = 1.0;
        const double fx = from.x, fy = from.y;
        const double dxd = static_cast<double>(to.x) - fx, dyd = static_cast<double>(to.y) - fy;
        // Parametric cut against the left, right, top and bottom edges; entering edges raise t0
        // and leaving edges lower t1. From (-100, 5) to (100, 5) on a 10-wide image: t0 = 0.495
        // and t1 = 0.555, giving x from -1 to 11.
        const double p[4] = {-dxd, dxd, -dyd, dyd};
        const double q[4] = {fx + 1.0, w - fx, fy + 1.0, h - fy};
        for (int i = 0; i < 4; ++i) {
            // An edge parallel to the line with negative q means the line lies wholly outside that
            // edge.
            if (p[i] == 0.0) {
                if (q[i] < 0.0)
                    return;
                continue;
            }
            const double r = q[i] / p[i];
            if (p[i] < 0.0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
        }
        // An empty parameter range means the line misses the window.
        if (t0 > t1)
            return;
        // Both ends are computed from the copies fx and fy, so overwriting to before from is
        // harmless.
        to = {static_cast<int>(std::lround(fx + t1 * dxd)),
              static_cast<int>(std::lround(fy + t1 * dyd))};
        from = {static_cast<int>(std::lround(fx + t0 * dxd)),
                static_cast<int>(std::lround(fy + t0 * dyd))};
    }
    // Bresenham, the last point left out; a dotted pen sets every other pixel.
    long x = from.x, y = from.y;
    const long dx = std::labs(static_cast<long>(to.x) - x), sx = x < to.x ? 1 : -1;
    const long dy = -std::labs(static_cast<long>(to.y) - y), sy = y < to.y ? 1 : -1;
    long err = dx + dy;
    const int height = m_image.GetHeight(), width = m_image.GetWidth();
    // n counts steps from the start, which fixes the dot phase. Pixels off the image are skipped,
    // but stepping continues through them.
    for (long n = 0; x != to.x || y != to.y; ++n) {
        if ((m_pen.style == PenStyle::Solid || n % 2 == 0) && y >= 0 && y < height && x >= 0 &&
            x < width)
            Put(static_cast<int>(x), static_cast<int>(y), m_pen.color);
        // err holds dx + dy; e2 >= dy steps x, e2 <= dx steps y, and both step on a diagonal.
        long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void CRasterSurface::LineTo(ViewPoint p)
{
    Stroke(m_at, p);
    m_at = p;
}

void CRasterSurface::Polygon(const ViewPoint* points, int count)
{
    if (count < 2)
        return;
    // Only a solid brush with at least three points fills; the pen outline is stroked in any case.
    if (m_brush.style == BrushStyle::Solid && count >= 3) {
        int top = points[0].y, bottom = points[0].y;
        for (int i = 1; i < count; ++i) {
            top = std::min(top, points[i].y);
            bottom = std::max(bottom, points[i].y);
        }
        top = std::max(top, 0);
        bottom = std::min(bottom, m_image.GetHeight());
        std::vector<double> crossings;
        for (int y = top; y < bottom; ++y) {
            // Each row is sampled at its centre. The half-open test counts each edge crossing once
            // and never counts a horizontal edge.
            const double yc = y + 0.5;
            crossings.clear();
            for (int i = 0, j = count - 1; i < count; j = i++) {
                const double yi = points[i].y, yj = points[j].y;
                if ((yi <= yc) != (yj <= yc)) {
                    const double xi = points[i].x, xj = points[j].x;
                    crossings.push_back(xi + (yc - yi) * (xj - xi) / (yj - yi));
                }
            }
            std::sort(crossings.begin(), crossings.end());
            // Crossings pair up by the even-odd rule: 2.3 and 7.6 give x0 = ceil(1.8) = 2 and x1 =
            // ceil(7.1) = 8, so pixels 2 .. 7 are filled.
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
                // pixels whose centre x + 0.5 lies in [a, b)
                int x0 = TruncToInt(std::ceil(crossings[k] - 0.5));
                int x1 = TruncToInt(std::ceil(crossings[k + 1] - 0.5));
                Span(y, x0, x1, m_brush.color);
            }
        }
    }
    // The modulo joins the last point back to the first, closing the outline.
    for (int i = 0; i < count; ++i)
        Stroke(points[i], points[(i + 1) % count]);
}

void CRasterSurface::Ellipse(const ViewRect& bounds)
{
    ViewPoint centre;
    // Marker-sized bounds draw as a single centre pixel plus the fixed kMarkerOutline offsets, not
    // as an ellipse.
    if (IsMarkerBounds(bounds, centre)) {
        if (m_brush.style == BrushStyle::Solid)
            Put(centre.x, centre.y, m_brush.color);
        if (m_pen.style != PenStyle::Null)
            for (const ViewPoint& d : kMarkerOutline)
                Put(centre.x + d.x, centre.y + d.y, m_pen.color);
        return;
    }
    const double cx = (bounds.left + bounds.right) / 2.0, cy = (bounds.top + bounds.bottom) / 2.0;
    const double rx = std::fabs(bounds.right - bounds.left) / 2.0;
    const double ry = std::fabs(bounds.bottom - bounds.top) / 2.0;
    // Bounds of zero width or height draw nothing.
    if (rx <= 0 || ry <= 0)
        return;
    // Tests a point against the ellipse with both radii shrunk by `shrink`. A pixel inside the
    // full ellipse but outside the one shrunk by 1 is on the one-pixel-wide outline.
    auto inside = [&](double px, double py, double shrink) {
        double ax = rx - shrink, ay = ry - shrink;
        if (ax <= 0 || ay <= 0)
            return false;
        double u = (px - cx) / ax, v = (py - cy) / ay;
        return u * u + v * v <= 1.0;
    };
    // The scan box is the bounds clipped to the image.
    const int top = std::max(std::min(bounds.top, bounds.bottom), 0);
    const int bottom = std::min(std::max(bounds.top, bounds.bottom), m_image.GetHeight());
    const int left = std::max(std::min(bounds.left, bounds.right), 0);
    const int right = std::min(std::max(bounds.left, bounds.right), m_image.GetWidth());
    const bool outline = m_pen.style != PenStyle::Null;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (!inside(x + 0.5, y + 0.5, 0.0))
                continue;
            if (outline && !inside(x + 0.5, y + 0.5, 1.0))
                Put(x, y, m_pen.color);
            else if (m_brush.style == BrushStyle::Solid)
                Put(x, y, m_brush.color);
        }
    }
}

void CRasterSurface::Rectangle(const ViewRect& bounds)
{
    const int x0 = std::min(bounds.left, bounds.right), x1 = std::max(bounds.left, bounds.right);
    const int y0 = std::min(bounds.top, bounds.bottom), y1 = std::max(bounds.top, bounds.bottom);
    // The fill covers rows y0 .. y1 - 1; Span clips the columns.
    if (m_brush.style == BrushStyle::Solid)
        for (int y = std::max(y0, 0); y < std::min(y1, m_image.GetHeight()); ++y)
            Span(y, x0, x1, m_brush.color);
    // The outline is drawn only for a non-empty box. Bounds (2, 2)-(5, 4) outline rows 2 and 3 and
    // columns 2 and 4.
    if (m_pen.style != PenStyle::Null && x1 > x0 && y1 > y0) {
        Span(y0, x0, x1, m_pen.color);
        Span(y1 - 1, x0, x1, m_pen.color);
        for (int y = std::max(y0, 0); y < std::min(y1, m_image.GetHeight()); ++y) {
            Put(x0, y, m_pen.color);
            Put(x1 - 1, y, m_pen.color);
        }
    }
}
