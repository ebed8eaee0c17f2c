/*
 * Single points report their drawing as a marker so views can draw them in runs, and they sample
 * the image at their position. Chain points link to their neighbours through raw previous and next
 * pointers, set by the constructor and CloneAfter and removed by the destructor. Chain points draw
 * through DrawShape: the link to the previous point with the current pen, then the marker with the
 * inverted pen. DrawGuideLine, used while dragging, hides the next point's link for one drawing.
 */
#include "figure/Dot.h"

#include "figure/Sampling.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"

CDot::CDot(double x, double y, COLORREF penColor, int penWidth) : CElement(x, y, penColor, penWidth)
{
}

const CFigureClass* CDot::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::Dot);
}
int CDot::IsDot() const
{
    return 1;
}

bool CDot::GetMarker(double zoom, FigureMarker& marker) const
{
    // As Draw draws an unfilled point with the base DrawShape.
    if (m_filled)
        return false;
    marker.centre = ImageToView(m_position, zoom);
    // Only a plain dot with no pen width is a single pixel, and highlighting does not change that
    // pixel's colour.
    marker.pixel = m_penWidth == 0 && GetKind() == ID_FIG_DOT;
    marker.color = !marker.pixel && m_highlighted ? HIGHLIGHT_COLOR : m_penColor;
    marker.penWidth = m_penWidth;
    return true;
}

double CDot::GetMeanBrightness(const CDib* image)
{
    if (!image)
        return 0.0;
    int outside = 0;
    // The count of outside samples is not used.
    return SampleGreyAt(*image, m_position, KernelApplies(m_useFilter), outside);
}

const CFigureClass* CDotEnd::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::DotEnd);
}

CChain::CChain(double x, double y, COLORREF penColor, int penWidth, CElement* prev, CElement* next)
    : CDot(x, y, penColor, penWidth)
{
    m_prev = prev;
    m_next = next;
    if (prev)
        prev->SetNext(this);
}

CChain::~CChain()
{
    UnlinkFromNeighbours();
}

const CFigureClass* CChain::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::Chain);
}

void CChain::Serialize(platform::CArchive& ar)
{
    CElement::Serialize(ar);
    SerializeChainPart(ar);
}

std::unique_ptr<CElement> CChain::CloneAfter()
{
    std::unique_ptr<CElement> copy = Clone();
    // A failed clone comes back empty and changes no link. Otherwise the copy goes between this
    // point and its old next, and ownership passes to the caller.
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

ViewRect CChain::GetInvalidRect(double zoom, int) const
{
    Vec2 low = m_position, high = m_position;
    // Only the neighbours' positions widen the box, since chain points have no end points.
    if (m_prev)
        WidenBox(low, high, m_prev->GetPosition());
    if (m_next)
        WidenBox(low, high, m_next->GetPosition());
    return InvalidRectAround(low, high, 10.0, zoom);
}

int CChain::IsDot() const
{
    return 0;
}
int CChain::IsChain() const
{
    return 1;
}
bool CChain::GetMarker(double, FigureMarker&) const
{
    // Never a marker, so views draw chain points through DrawShape and their links are kept.
    return false;
}

void CChain::DrawShape(CDrawSurface& dc, double zoom, const CElement*)
{
    const ViewPoint v = ImageToView(m_position, zoom);
    bool inverted = false;
    DrawPen previous;
    if (m_prev) {
        if (m_showLink) {
            dc.MoveTo(v);
            dc.LineTo(ImageToView(m_prev->GetPosition(), zoom));
        } else {
            m_showLink = 1;  // a hidden link is left out of one drawing only
        }
        // Later points draw their marker with the inverted pen (0x0000FF gives 0xFFFF00), and
        // nothing more is drawn if that pen cannot be made. A first point draws its marker with
        // the current pen.
        inverted = dc.SelectPen(DrawPen::Solid(m_penWidth, ~m_penColor & 0x00FFFFFF), previous);
        if (!inverted)
            return;
    }
    if (!m_filled)
        DrawMarker(dc, v);
    if (inverted) {
        DrawPen ignored;
        dc.SelectPen(previous, ignored);
    }
}

ViewPoint CChain::GetPivotPoint(double zoom) const
{
    return ImageToView(m_prev ? m_prev->GetPosition() : m_position, zoom);
}

void CChain::DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom)
{
    if (!(from == to)) {
        dc.MoveTo(from);
        dc.LineTo(to);
    }
    if (m_next) {
        dc.MoveTo(to);
        dc.LineTo(ImageToView(m_next->GetPosition(), zoom));
        // The next point skips its link in its next DrawShape, which then shows it again.
        m_next->HideLink();
    }
}

const CFigureClass* CChainBase::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::ChainBase);
}

const CFigureClass* CChainGuide::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::ChainGuide);
}

const CFigureClass* CChainOscon::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::ChainOscon);
}

const CFigureClass* CChainRestart::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::ChainRestart);
}

const CFigureClass* CChainTrace::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::ChainTrace);
}
