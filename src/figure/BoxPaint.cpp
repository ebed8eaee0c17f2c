/*
 * Paint boxes keep their fill colour as a fill value: SetColor converts a display colour into one
 * and GetBrushColor converts it back. The sampling kind takes a grey level from the border of its
 * grid on a grey image and passes it through SetColor.
 */
#include "figure/BoxPaint.h"

#include "figure/FillValue.h"

CBoxPaint::CBoxPaint(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth,
                     COLORREF fillValue)
    : CBox(x1, y1, x2, y2, penColor, penWidth)
{
    // The box is filled from the start and marked edited, and the fill value is stored raw,
    // without SetColor's conversion.
    m_filled = 1;
    MarkEdited();
    m_fillColor = fillValue;
}

const CFigureClass* CBoxPaint::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::BoxPaint);
}

void CBoxPaint::SetColor(COLORREF color)
{
    m_fillColor = FillValueForDisplay(color, theRGBquad);
}

int CBoxPaint::IsPaint() const
{
    return 1;
}

COLORREF CBoxPaint::GetBrushColor(int) const
{
    return DisplayOfFillValue(m_fillColor, theRGBquad);
}

const CFigureClass* CBoxPaintSmpl::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::BoxPaintSmpl);
}

void CBoxPaintSmpl::SampleFillColor(const CDib* image)
{
    if (!image || image->m_colorFlag)
        return;
    CFillLevelSampler sampler(*image);
    const Vec2 origin = GridOrigin();
    const int rows = m_rows, columns = m_columns;
    // With 4 rows and 5 columns, rows 0 and 3 give 5 points each and rows 1 and 2 give columns 0
    // and 4, so 14 points are sampled in all.
    for (int i = 0; i < rows; ++i) {
        const bool edgeRow = i == 0 || i == rows - 1;
        // Inner rows meet the border only in their first and last column.
        const int step = edgeRow || columns < 2 ? 1 : columns - 1;
        for (int j = 0; j < columns; j += step)
            sampler.Add(ImagePointOf(origin + Vec2(i, j)));
    }
    const int level = sampler.Level();
    // Equal red, green and blue bytes: level 128 gives 0x808080.
    m_fillColor = static_cast<COLORREF>(level) * 0x010101u;
    SetColor(m_fillColor);
}

const CFigureClass* CBoxPaintVal::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::BoxPaintVal);
}
