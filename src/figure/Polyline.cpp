#include "figure/Polyline.h"

#include "figure/FigureGlobals.h"

#include <algorithm>

namespace {

// Far beyond any view, near enough that a painter's arithmetic never overflows: a value far
// outside the plot range still draws its line off the graph's edge.
constexpr double kViewLimit = 1 << 22;

// floor(v) limited to the view limit; not a number gives 0. The same as ImageToView's rounding,
// inline: a curve maps every one of its points on each paint.
int LimitedFloor(double v)
{
    if (!(v == v))
        return 0;
    v = std::clamp(v, -kViewLimit, kViewLimit);
    const int i = static_cast<int>(v);
    return i > v ? i - 1 : i;
}

}  // namespace

CPolyline::CPolyline(std::vector<Vec2> points, Joins joins, COLORREF penColor, int penWidth)
    : CElement(points.empty() ? 0.0 : points.front().real(),
               points.empty() ? 0.0 : points.front().imag(), penColor, penWidth),
      m_points(std::move(points)),
      m_joins(joins)
{
    UpdateBox();
}

void CPolyline::UpdateBox()
{
    // Points that are not numbers are left out of the box, as WidenBox leaves them out.
    double top = m_position.real(), left = m_position.imag();
    double bottom = top, right = left;
    for (const Vec2& p : m_points) {
        const double x = p.real(), y = p.imag();
        if (x < top || !(top == top))
            top = x;
        if (x > bottom || !(bottom == bottom))
            bottom = x;
        if (y < left || !(left == left))
            left = y;
        if (y > right || !(right == right))
            right = y;
    }
    m_low = {top, left};
    m_high = {bottom, right};
}

std::unique_ptr<CElement> CPolyline::Clone() const
{
    auto copy = std::make_unique<CPolyline>(m_points, m_joins, m_penColor, m_penWidth);
    copy->CopyFrom(*this);
    return copy;
}

void CPolyline::SetPosition(double x, double y)
{
    MoveBy(x - m_position.real(), y - m_position.imag());
}

Vec2 CPolyline::GetEndPoint() const
{
    return m_points.empty() ? m_position : m_points.back();
}

void CPolyline::MoveBy(double dx, double dy)
{
    const Vec2 d(dx, dy);
    for (Vec2& p : m_points)
        p += d;
    m_position += d;
    MarkEdited();
    UpdateBox();
}

ViewRect CPolyline::GetInvalidRect(double zoom, int dragging) const
{
    const double margin = (zoom < 1.0 || dragging) ? 10.0 : 3.0;
    return InvalidRectAround(m_low, m_high, margin + m_penWidth, zoom);
}

int CPolyline::LineCount() const
{
    const int n = static_cast<int>(m_points.size());
    return m_joins == Joins::Connected ? std::max(0, n - 1) : n / 2;
}

Vec2 CPolyline::LineStart(int i) const
{
    return m_points[static_cast<std::size_t>(m_joins == Joins::Connected ? i : 2 * i)];
}

Vec2 CPolyline::LineEnd(int i) const
{
    return m_points[static_cast<std::size_t>(m_joins == Joins::Connected ? i + 1 : 2 * i + 1)];
}

void CPolyline::DrawShape(CDrawSurface& dc, double zoom, const CElement*)
{
    if (LineCount() == 0)
        return;
    // ImageToView of each point.
    const double half = zoom > 1.0 ? 0.5 : 0.0;
    const double ox = ViewOrigin.real(), oy = ViewOrigin.imag();
    // One buffer for every run drawn on this thread: figures are drawn on the interface thread,
    // one after the other, and a curve of many thousand points would otherwise allocate it on
    // each paint.
    thread_local std::vector<ViewPoint> view;
    view.resize(m_points.size());
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const Vec2 p = m_points[i];
        view[i] = {LimitedFloor(zoom * (p.imag() + half - oy) + 0.5),
                   LimitedFloor(zoom * (p.real() + half - ox) + 0.5)};
    }
    const int count = static_cast<int>(view.size());
    if (m_joins == Joins::Connected)
        dc.Polyline(view.data(), count);
    else
        dc.Segments(view.data(), count);
}
