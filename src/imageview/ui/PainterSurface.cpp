/*
 * Draws through a QPainter with a GDI-like model: a selected pen and brush, a current position
 * used by LineTo and Polyline, and logical coordinates shifted by the scroll offset. SelectPen and
 * SelectBrush only record the new state. Sync pushes the state to the painter just before a draw,
 * and only when it differs from what was last pushed, so each draw that uses the pen or brush
 * calls Sync first. SetPixel fills with its own colour and so needs no Sync.
 */
#include "imageview/ui/PainterSurface.h"

#include <QPainter>
#include <QPolygon>
#include <vector>

namespace {

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

CPainterSurface::CPainterSurface(QPainter& painter, ViewPoint scroll)
    : m_painter(painter), m_scroll(scroll)
{
    // With antialiasing off, lines and fills cover whole pixels, as GDI drawing does.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(Qt::NoBrush);
}

void CPainterSurface::Sync()
{
    // Width below 1 is drawn as 1, Dot becomes a dotted line and any other non-null style becomes
    // solid. Square caps extend each end by half the width.
    if (!(m_pen == m_appliedPen)) {
        m_appliedPen = m_pen;
        if (m_pen.style == PenStyle::Null) {
            m_painter.setPen(Qt::NoPen);
        } else {
            m_painter.setPen(QPen(ToQColor(m_pen.color), std::max(1, m_pen.width),
                                  m_pen.style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine,
                                  Qt::SquareCap, Qt::MiterJoin));
        }
    }
    if (!(m_brush == m_appliedBrush)) {
        m_appliedBrush = m_brush;
        if (m_brush.style == BrushStyle::Null)
            m_painter.setBrush(Qt::NoBrush);
        else
            m_painter.setBrush(ToQColor(m_brush.color));
    }
}

// Never fails. The old pen goes to previous so the caller can select it again.
bool CPainterSurface::SelectPen(const DrawPen& pen, DrawPen& previous)
{
    previous = m_pen;
    m_pen = pen;
    return true;
}

bool CPainterSurface::SelectBrush(const DrawBrush& brush, DrawBrush& previous)
{
    previous = m_brush;
    m_brush = brush;
    return true;
}

void CPainterSurface::SetTransparentBackground(bool transparent)
{
    // In opaque mode, the white background fills the gaps of patterned pens.
    m_painter.setBackgroundMode(transparent ? Qt::TransparentMode : Qt::OpaqueMode);
    m_painter.setBackground(Qt::white);
}

// For example, a scroll of (100, 50) maps logical (120, 60) to device (20, 10).
ViewPoint CPainterSurface::LogicalToDevice(ViewPoint p) const
{
    return {p.x - m_scroll.x, p.y - m_scroll.y};
}

ViewPoint CPainterSurface::DeviceToLogical(ViewPoint p) const
{
    return {p.x + m_scroll.x, p.y + m_scroll.y};
}

void CPainterSurface::LineTo(ViewPoint p)
{
    const ViewPoint a = LogicalToDevice(m_at);
    const ViewPoint b = LogicalToDevice(p);
    if (m_pen.style != PenStyle::Null) {
        Sync();
        m_painter.drawLine(a.x, a.y, b.x, b.y);
    }
    // The position moves even with a null pen, so the next LineTo starts from p.
    m_at = p;
}

void CPainterSurface::Polygon(const ViewPoint* points, int count)
{
    // Fewer than two points draws nothing. The fill uses the odd-even rule.
    if (!points || count < 2)
        return;
    QPolygon polygon;
    polygon.reserve(count);
    for (int i = 0; i < count; ++i) {
        const ViewPoint d = LogicalToDevice(points[i]);
        polygon << QPoint(d.x, d.y);
    }
    Sync();
    m_painter.drawPolygon(polygon, Qt::OddEvenFill);
}

void CPainterSurface::Ellipse(const ViewRect& bounds)
{
    const ViewPoint a = LogicalToDevice({bounds.left, bounds.top});
    Sync();
    // Passing right-left-1 makes the outline end at right-1 with a one-pixel pen. For example,
    // left 0 and right 10 give width 9 and pixels 0 through 9.
    m_painter.drawEllipse(
        QRect(a.x, a.y, bounds.right - bounds.left - 1, bounds.bottom - bounds.top - 1));
}

void CPainterSurface::Rectangle(const ViewRect& bounds)
{
    const ViewPoint a = LogicalToDevice({bounds.left, bounds.top});
    Sync();
    m_painter.drawRect(
        QRect(a.x, a.y, bounds.right - bounds.left - 1, bounds.bottom - bounds.top - 1));
}

void CPainterSurface::SetPixel(ViewPoint p, COLORREF color)
{
    const ViewPoint d = LogicalToDevice(p);
    // Ignores the pen and brush and fills exactly one device pixel.
    m_painter.fillRect(d.x, d.y, 1, 1, ToQColor(color));
}

void CPainterSurface::Polyline(const ViewPoint* points, int count)
{
    if (!points || count < 1)
        return;
    // The current position becomes the last point even when nothing is drawn, because the pen is
    // null or there is only one point.
    m_at = points[count - 1];
    if (m_pen.style == PenStyle::Null || count < 2)
        return;
    // The painter draws a run of real points faster than one of integer points, to the same
    // pixels.
    thread_local QPolygonF polygon;  // kept: a long run would allocate it on each paint
    // resize keeps the buffer's capacity, so repeated paints on one thread reuse it.
    polygon.resize(count);
    for (int i = 0; i < count; ++i) {
        const ViewPoint d = LogicalToDevice(points[i]);
        polygon[i] = QPointF(d.x, d.y);
    }
    Sync();
    m_painter.drawPolyline(polygon);
}

void CPainterSurface::Segments(const ViewPoint* points, int count)
{
    if (!points || count < 2)
        return;
    // count & ~1 drops an odd trailing point, so the position is the end of the last full pair.
    // For example, count 5 gives index 3.
    m_at = points[(count & ~1) - 1];
    if (m_pen.style == PenStyle::Null)
        return;
    Sync();
    // A thin solid line along a pixel row or column covers exactly the pixels of a one-pixel
    // rectangle from end to end: the painter fills those far faster than it steps a line.
    const bool thin = m_pen.style == PenStyle::Solid && m_pen.width <= 1;
    const QColor color = ToQColor(m_pen.color);
    std::vector<QLine> lines;
    lines.reserve(static_cast<std::size_t>(count / 2));
    for (int k = 0; 2 * k + 1 < count; ++k) {
        const ViewPoint a = LogicalToDevice(points[2 * k]);
        const ViewPoint b = LogicalToDevice(points[2 * k + 1]);
        // For example, a=(3,7) and b=(0,7) become fillRect(0, 7, 4, 1), which includes both end
        // pixels.
        if (thin && (a.x == b.x || a.y == b.y))
            m_painter.fillRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1,
                               std::abs(b.y - a.y) + 1, color);
        else
            lines.emplace_back(a.x, a.y, b.x, b.y);
    }
    // All sloped or wide segments are drawn in one call.
    if (!lines.empty())
        m_painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}
