/*
 * Each override appends a Call through Record, stamped with the transparency, pen and brush
 * current at that moment, so a state change must come before the drawing calls it should show on.
 * Polygon points share one vector, and each Polygon call keeps its slice as first and count. Clear
 * empties both together, so no slice outlives its points.
 */
#include "figure/RecordingSurface.h"

void CRecordingSurface::Record(Op op, ViewPoint p, ViewRect r, COLORREF color)
{
    calls.push_back({op, transparent, pen, brush, p, r, color, 0, 0});
}

bool CRecordingSurface::SelectPen(const DrawPen& newPen, DrawPen& previous)
{
    // A null pen always succeeds. Any other pen fails while failingPens is positive, recording
    // nothing and leaving both pens as they were; with failingPens = 2 the first two such selects
    // fail and the third succeeds.
    if (newPen.style != PenStyle::Null && failingPens > 0) {
        --failingPens;
        return false;
    }
    previous = pen;
    pen = newPen;
    // Recorded after the swap, so this call's pen is the one just selected.
    Record(Op::SelectPen);
    return true;
}

bool CRecordingSurface::SelectBrush(const DrawBrush& newBrush, DrawBrush& previous)
{
    if (newBrush.style != BrushStyle::Null && failingBrushes > 0) {
        --failingBrushes;
        return false;
    }
    previous = brush;
    brush = newBrush;
    Record(Op::SelectBrush);
    return true;
}

void CRecordingSurface::SetTransparentBackground(bool value)
{
    transparent = value;
    Record(Op::Background);
}

void CRecordingSurface::MoveTo(ViewPoint p)
{
    Record(Op::MoveTo, p);
}
void CRecordingSurface::LineTo(ViewPoint p)
{
    Record(Op::LineTo, p);
}

void CRecordingSurface::Polygon(const ViewPoint* points, int count)
{
    Record(Op::Polygon);
    // first is the vector's size before the insert below: after a 3-point polygon, a 4-point one
    // gets first = 3, count = 4.
    calls.back().first = static_cast<int>(polygonPoints.size());
    calls.back().count = count;
    polygonPoints.insert(polygonPoints.end(), points, points + count);
}

void CRecordingSurface::Ellipse(const ViewRect& bounds)
{
    Record(Op::Ellipse, {}, bounds);
}
void CRecordingSurface::Rectangle(const ViewRect& bounds)
{
    Record(Op::Rectangle, {}, bounds);
}
void CRecordingSurface::SetPixel(ViewPoint p, COLORREF color)
{
    Record(Op::SetPixel, p, {}, color);
}

ViewPoint CRecordingSurface::LogicalToDevice(ViewPoint p) const
{
    return {p.x + deviceOffset.x, p.y + deviceOffset.y};
}

ViewPoint CRecordingSurface::DeviceToLogical(ViewPoint p) const
{
    return {p.x - deviceOffset.x, p.y - deviceOffset.y};
}

void CRecordingSurface::Clear()
{
    calls.clear();
    polygonPoints.clear();
}

std::vector<CRecordingSurface::Call> CRecordingSurface::CallsOf(Op op) const
{
    std::vector<Call> out;
    for (const auto& c : calls)
        if (c.op == op)
            out.push_back(c);
    return out;
}

std::vector<CRecordingSurface::Line> CRecordingSurface::Lines() const
{
    std::vector<Line> out;
    // A LineTo before any MoveTo starts from a default point; each LineTo then becomes the start
    // of the next line.
    ViewPoint at;
    for (const auto& c : calls) {
        if (c.op == Op::MoveTo) {
            at = c.point;
        } else if (c.op == Op::LineTo) {
            out.push_back({at, c.point, c.pen});
            at = c.point;
        }
    }
    return out;
}

std::vector<ViewPoint> CRecordingSurface::PolygonPoints(const Call& call) const
{
    return {polygonPoints.begin() + call.first, polygonPoints.begin() + call.first + call.count};
}
