#pragma once
// A curve made from a chain: a line whose curve points q_i lie in its own frame, at position +
// q_i turned by its direction, drawn as a polyline from the position through them in order.
// The curve is kept apart from the sample points, so that sampling along the line never
// touches it.

#include "figure/Line.h"

#include <vector>

class CLineWithChain : public CLine {
public:
    CLineWithChain() = default;
    CLineWithChain(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth);

    const CFigureClass* GetRuntimeClass() const override;
    void Serialize(platform::CArchive& ar) override;
    // The line's fields and a copy of the other's curve in place of its own.
    void CopyFrom(const CElement& other) override;
    // Moves the whole figure so that the last curve point follows the mouse; nothing without
    // a curve.
    void DragHandleTo(double x, double y) override;
    ViewRect GetInvalidRect(double zoom, int dragging) const override;
    void DrawShape(CDrawSurface& dc, double zoom, const CElement* selected) override;
    ViewPoint GetPivotPoint(double zoom) const override;
    void DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom) override;

    // Appends a point given relative to the start, in the line's frame.
    void AppendCurvePoint(Vec2 point) { m_curve.push_back(point); }
    const std::vector<Vec2>& GetCurve() const { return m_curve; }
    // The image point of curve point i.
    Vec2 CurveImagePoint(std::size_t i) const
    {
        return m_position + VecRotate(m_curve[i], m_direction);
    }

private:
    std::vector<Vec2> m_curve;
};
