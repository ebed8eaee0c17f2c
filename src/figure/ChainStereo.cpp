/*
 * Stereo-pair points are kept linked in a chain and drawn with their links. Each point draws links
 * from its position and end point to those of the previous point, then its own pair line in the
 * fill colour. The links are raw pointers, set by the constructor and CloneAfter and removed by
 * the destructor. DrawGuideLine, used while dragging, hides the next point's link for one
 * DrawShape, which then shows it again.
 */
#include "figure/ChainStereo.h"

CChainStereo::CChainStereo(double x1, double y1, double x2, double y2, COLORREF penColor,
                           int penWidth, CElement* prev)
    : CLine(x1, y1, x2, y2, penColor, penWidth)
{
    m_prev = prev;
    // Only prev's next link is set here; the constructor gives this point no next link.
    if (prev)
        prev->SetNext(this);
}

CChainStereo::~CChainStereo()
{
    UnlinkFromNeighbours();
}

const CFigureClass* CChainStereo::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::ChainStereo);
}

void CChainStereo::Serialize(platform::CArchive& ar)
{
    CSegment::Serialize(ar);
    SerializeChainPart(ar);
}

void CChainStereo::SetColor(COLORREF color)
{
    m_fillColor = color;
}

std::unique_ptr<CElement> CChainStereo::CloneAfter()
{
    std::unique_ptr<CElement> copy = Clone();
    if (!copy)
        return copy;
    CElement* next = m_next;
    copy->SetPrev(this);
    copy->SetNext(next);
    if (next)
        next->SetPrev(copy.get());
    m_next = copy.get();
    return copy;
}

ViewPoint CChainStereo::GetHExpandHandle(double zoom) const
{
    return ImageToView(GetEndPoint(), zoom);
}

void CChainStereo::DragHandleTo(double, double y)
{
    m_length = y - m_position.imag();
    // Only y is used, and the handle offset follows the new length along the stored direction.
    m_handleOffset = m_length * m_direction;
}

ViewRect CChainStereo::GetInvalidRect(double zoom, int) const
{
    Vec2 low = m_position, high = m_position;
    WidenBox(low, high, GetEndPoint());
    for (const CElement* neighbour : {m_prev, m_next}) {
        if (neighbour) {
            WidenBox(low, high, neighbour->GetPosition());
            WidenBox(low, high, neighbour->GetEndPoint());
        }
    }
    return InvalidRectAround(low, high, 10.0, zoom);
}

int CChainStereo::IsDot() const
{
    return 0;
}

int CChainStereo::IsChain() const
{
    return 1;
}

void CChainStereo::DrawShape(CDrawSurface& dc, double zoom, const CElement* selected)
{
    const ViewPoint p = ImageToView(m_position, zoom);
    const ViewPoint e = ImageToView(GetEndPoint(), zoom);
    bool marker = true;
    DrawPen previous;
    bool inverted = false;
    if (m_prev) {
        const ViewPoint q1 = ImageToView(m_prev->GetPosition(), zoom);
        if (m_showLink) {
            dc.MoveTo(p);
            dc.LineTo(q1);
            dc.MoveTo(e);
            dc.LineTo(ImageToView(m_prev->GetEndPoint(), zoom));
        } else {
            // A hidden link is left out of one drawing only.
            if (m_editMode != EDIT_MOVE) {
                dc.MoveTo(p);
                dc.LineTo(q1);
            }
            m_showLink = 1;
        }
        // Links use the current pen, and the marker needs the inverted pen (pen 0x0000FF gives
        // 0xFFFF00). If that pen cannot be made, no marker is drawn.
        inverted = dc.SelectPen(DrawPen::Solid(m_penWidth, ~m_penColor & 0x00FFFFFF), previous);
        marker = inverted;
    }
    if (marker && !m_filled)
        DrawMarker(dc, p);
    if (inverted) {
        DrawPen ignored;
        dc.SelectPen(previous, ignored);
    }

    // The pair's own line in its fill colour; the selected point keeps the pen of Draw.
    DrawPen before;
    // The selected point draws its line with the pen already current; any other point draws it
    // only if its fill-colour pen can be made.
    const bool own = selected != this &&
                     dc.SelectPen(DrawPen::Solid(m_penWidth, m_fillColor & 0x00FFFFFF), before);
    if (selected == this || own) {
        dc.MoveTo(p);
        dc.LineTo(e);
    }
    if (own) {
        DrawPen ignored;
        dc.SelectPen(before, ignored);
    }
}

ViewPoint CChainStereo::GetPivotPoint(double zoom) const
{
    // A first point pivots on itself. A later one pivots on the previous point: on its position
    // while moving and on its far end otherwise.
    if (!m_prev)
        return ImageToView(m_position, zoom);
    if (m_editMode == EDIT_MOVE)
        return ImageToView(m_prev->GetPosition(), zoom);
    return m_prev->GetFarEndPoint(zoom);
}

ViewPoint CChainStereo::GetFarEndPoint(double zoom) const
{
    return ImageToView(GetEndPoint(), zoom);
}

void CChainStereo::DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom)
{
    if (!(from == to)) {
        dc.MoveTo(from);
        dc.LineTo(to);
    }
    // While moving, the end points are joined as well, to the previous and next points' far ends.
    if (m_prev && m_editMode == EDIT_MOVE) {
        dc.MoveTo(GetFarEndPoint(zoom));
        dc.LineTo(m_prev->GetFarEndPoint(zoom));
    }
    if (m_next) {
        ViewPoint n;
        if (m_editMode == EDIT_MOVE) {
            dc.MoveTo(GetFarEndPoint(zoom));
            dc.LineTo(m_next->GetFarEndPoint(zoom));
            n = ImageToView(m_next->GetPosition(), zoom);
        } else {
            n = m_next->GetFarEndPoint(zoom);
        }
        dc.MoveTo(to);
        dc.LineTo(n);
        // The next point leaves out its link in its next DrawShape, which then shows it again.
        m_next->HideLink();
    }
}
