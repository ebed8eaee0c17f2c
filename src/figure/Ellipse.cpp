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
        for (int i = 0; i < m_rows; ++i) {
            for (int j = 0; j < m_columns; ++j) {
                const Vec2 s(origin.real() + i, origin.imag() + j);
                const double t = std::atan2(s.imag(), s.real());
                const double boundary = std::hypot(a * std::cos(t), b * std::sin(t));
                if (std::abs(s) < boundary)
                    m_samplePoints.push_back(s);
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
