/*
 * Adds the chain's curve to the line. It is stored after the segment fields as a 32-bit count
 * followed by x, y doubles. CopyFrom copies it whole. Drag, repaint area and drawing all reach it
 * through CurveImagePoint, so every curve point follows the figure's position and direction.
 */
#include "figure/LineWithChain.h"

#include "figure/FigureArchive.h"
#include "platform/Archive.h"

CLineWithChain::CLineWithChain(double x1, double y1, double x2, double y2, COLORREF penColor,
                               int penWidth)
    : CLine(x1, y1, x2, y2, penColor, penWidth)
{
}

const CFigureClass* CLineWithChain::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::LineWithChain);
}

void CLineWithChain::Serialize(platform::CArchive& ar)
{
    CSegment::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteInt32(static_cast<std::int32_t>(m_curve.size()));
        for (const Vec2& q : m_curve) {
            ar.WriteDouble(q.real());
            ar.WriteDouble(q.imag());
        }
        return;
    }
    // The curve is read into a local vector and replaces m_curve only after every point has been
    // read.
    const int count = ReadFigurePointCount(ar);
    std::vector<Vec2> curve;
    curve.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double x = ReadFigureValue(ar);
        const double y = ReadFigureValue(ar);
        curve.emplace_back(x, y);
    }
    m_curve = std::move(curve);
}

void CLineWithChain::CopyFrom(const CElement& other)
{
    CLine::CopyFrom(other);
    // Replaced, not appended to: undo copies the saved figure back over this one.
    if (const auto* line = dynamic_cast<const CLineWithChain*>(&other)) {
        // Copying a figure onto itself leaves its curve as it is.
        if (line != this)
            m_curve = line->m_curve;
    }
}

void CLineWithChain::DragHandleTo(double x, double y)
{
    if (m_curve.empty())
        return;
    // With the last curve point at (10, 20) and the mouse at (12, 25), the figure moves by (2, 5);
    // the curve moves with it because its points are relative.
    const Vec2 last = CurveImagePoint(m_curve.size() - 1);
    MoveBy(x - last.real(), y - last.imag());
}

ViewRect CLineWithChain::GetInvalidRect(double zoom, int) const
{
    Vec2 low = m_position, high = m_position;
    for (std::size_t i = 0; i < m_curve.size(); ++i)
        WidenBox(low, high, CurveImagePoint(i));
    // A fixed 10-pixel margin, whatever the zoom or drag state.
    return InvalidRectAround(low, high, 10.0, zoom);
}

void CLineWithChain::DrawShape(CDrawSurface& dc, double zoom, const CElement*)
{
    dc.MoveTo(ImageToView(m_position, zoom));
    for (std::size_t i = 0; i < m_curve.size(); ++i)
        dc.LineTo(ImageToView(CurveImagePoint(i), zoom));
}

ViewPoint CLineWithChain::GetPivotPoint(double zoom) const
{
    return ImageToView(m_position, zoom);
}

void CLineWithChain::DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double)
{
    // Unlike the plain line's guide, this one is always drawn.
    dc.MoveTo(from);
    dc.LineTo(to);
}
