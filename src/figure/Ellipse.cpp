#include "figure/Ellipse.h"

#include "figure/UnitCircle.h"

#include <cmath>

CEllipse::CEllipse(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth)
    : CBox(x1, y1, x2, y2, penColor, penWidth)
{
}

const CFigureClass* CEllipse::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::Ellipse);
}

int CEllipse::IsBox() const
{
    return 0;
}

void CEllipse::DrawOutlineAround(CDrawSurface& dc, Vec2 origin, double zoom) const
{
    // The view points are this call's own: drawing and sampling may run side by side.
    CUnitCircle::ViewPoints points;
    theUnitCircle.ToViewPoints(origin.real(), origin.imag(), m_direction.real(), m_direction.imag(),
                               std::fabs(GetExtent().real()), std::fabs(GetExtent().imag()), zoom,
                               points);
    dc.Polygon(points.data(), theUnitCircle.Count());
}

void CEllipse::DrawOutlineAt(CDrawSurface& dc, double x, double y, double zoom)
{
    DrawOutlineAround(dc, Vec2(x, y), zoom);
}

void CEllipse::DrawOutline(CDrawSurface& dc, double zoom)
{
    DrawOutlineAround(dc, m_position, zoom);
}

void CEllipse::DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom)
{
    ViewPoint corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = ViewPointOf(m_corners[static_cast<std::size_t>(i)], zoom);
    dc.Polygon(corners, 4);
    dc.MoveTo(from);
    dc.LineTo(to);
}

int CEllipse::BuildAreaSamples()
{
    if (GridIsCurrent()) {
        m_sampleCount = static_cast<int>(m_samplePoints.size());
        return m_sampleCount;
    }
    m_samplePoints.clear();
    m_sampleCount = 0;
    // A grid larger than a figure may sample keeps no point.
    if (GridProduct(m_columns, m_rows) > 0) {
        const Vec2 origin = GridOrigin();
        const double a = std::fabs(GetExtent().real()), b = std::fabs(GetExtent().imag());
        const double a2 = a * a, b2 = b * b;
        // A point s = (x, y) at angle t from the centre is inside when |s| is less than the
        // boundary's radius at t, hypot(a cos t, b sin t). With cos t = x / |s| and
        // sin t = y / |s| that is |s|^4 < a^2 x^2 + b^2 y^2, without any angle; the centre
        // itself (t = 0) is inside when a > 0.
        for (int i = 0; i < m_rows; ++i) {
            const double x = origin.real() + i;
            const double x2 = x * x, ax2 = a2 * x2;
            for (int j = 0; j < m_columns; ++j) {
                const double y = origin.imag() + j;
                const double y2 = y * y, r2 = x2 + y2;
                if (r2 > 0 ? r2 * r2 < ax2 + b2 * y2 : a > 0)
                    m_samplePoints.emplace_back(x, y);
            }
        }
        m_sampleCount = static_cast<int>(m_samplePoints.size());
    }
    RememberGrid(false);
    return m_sampleCount;
}

void CEllipse::FormatFields(CFigureFields& fields, int scaled, double scale) const
{
    CBox::FormatFields(fields, scaled, scale);
    SetLabels(fields, "D1", "D2");
}

const CFigureClass* CEllipseTrace::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::EllipseTrace);
}

const CFigureClass* CEllipseTraceFilter::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::EllipseTraceFilter);
}

CEllipseSampling::CEllipseSampling()
{
    m_useFilter = 0;
}

CEllipseSampling::CEllipseSampling(double x1, double y1, double x2, double y2, COLORREF penColor,
                                   int penWidth)
    : CEllipse(x1, y1, x2, y2, penColor, penWidth)
{
    m_useFilter = 0;
}

const CFigureClass* CEllipseSampling::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::EllipseSampling);
}

void CEllipseSampling::Serialize(platform::CArchive& ar)
{
    CBox::Serialize(ar);
    m_useFilter = 0;
}

const CFigureClass* CEllipseHist::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::EllipseHist);
}
