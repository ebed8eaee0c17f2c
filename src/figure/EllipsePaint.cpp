/*
 * Painted ellipses keep a fill value in m_fillColor, an image level with a fraction, and pass it
 * through the colour table both ways. SetColor turns a display colour into a fill value, and
 * GetBrushColor turns it back for drawing. The sampling variant averages the image along its
 * outline.
 */
#include "figure/EllipsePaint.h"

#include "figure/FillValue.h"
#include "figure/UnitCircle.h"

#include <cmath>

CEllipsePaint::CEllipsePaint(double x1, double y1, double x2, double y2, COLORREF penColor,
                             int penWidth, COLORREF fillValue)
    : CEllipse(x1, y1, x2, y2, penColor, penWidth)
{
    m_filled = 1;
    MarkEdited();
    // Stored directly rather than through SetColor, so the given fill value is kept unconverted.
    m_fillColor = fillValue;
}

const CFigureClass* CEllipsePaint::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::EllipsePaint);
}

void CEllipsePaint::SetColor(COLORREF color)
{
    m_fillColor = FillValueForDisplay(color, theRGBquad);
}

int CEllipsePaint::IsPaint() const
{
    return 1;
}

COLORREF CEllipsePaint::GetBrushColor(int) const
{
    return DisplayOfFillValue(m_fillColor, theRGBquad);
}

const CFigureClass* CEllipsePaintSmpl::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::EllipsePaintSmpl);
}

void CEllipsePaintSmpl::SampleFillColor(const CDib* image)
{
    if (!image || image->m_colorFlag)
        return;
    // The outline points are this call's own, never a buffer shared with drawing.
    CUnitCircle::ImagePoints outline;
    const int count = theUnitCircle.ToImagePoints(
        m_position.real(), m_position.imag(), m_direction.real(), m_direction.imag(),
        std::fabs(GetExtent().real()), std::fabs(GetExtent().imag()), outline);
    CFillLevelSampler sampler(*image);
    for (int i = 0; i < count; ++i)
        sampler.Add(outline[static_cast<std::size_t>(i)]);
    const int level = sampler.Level();
    // The mean is spread into all three bytes, e.g. level 100 gives 0x646464, which SetColor then
    // treats as a display colour.
    m_fillColor = static_cast<COLORREF>(level) * 0x010101u;
    SetColor(m_fillColor);
}

const CFigureClass* CEllipsePaintVal::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::EllipsePaintVal);
}
