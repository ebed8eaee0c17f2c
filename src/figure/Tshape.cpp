#include "figure/Tshape.h"

CTshape::CTshape(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth)
    : CBox(x1, y1, x2, y2, penColor, penWidth)
{
    // The box constructor laid out the rectangle around the first point; the T keeps its
    // grid (W = 2h, H = 2L) and puts the bar through the first point.
    LayOutT(Vec2(x2 - x1, y2 - y1));
}

const CFigureClass* CTshape::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::Tshape);
}

void CTshape::LayOutT(Vec2 corner2)
{
    // As a box: the sizes, twice the corner, stay within kMaxFigureCoordinate.
    const double l = ClampFigureValue(corner2.real(), kMaxFigureCoordinate / 2);
    const double h = ClampFigureValue(corner2.imag(), kMaxFigureCoordinate / 2);
    m_corners = {Vec2(0.0, -h), Vec2(l, -h), Vec2(l, h), Vec2(0.0, h)};
    KeepSizesInFileRange();
}

void CTshape::DragHandleTo(double x, double y)
{
    CBox::DragHandleTo(x, y);
    LayOutT(GetExtent());
}

void CTshape::DrawShape(CDrawSurface& dc, double zoom, const CElement*)
{
    const ViewPoint base = ImageToView(m_position, zoom);
    dc.MoveTo(base);
    dc.LineTo(ViewPointOf(Vec2(GetExtent().real(), 0.0), zoom));
    dc.MoveTo(ViewPointOf(m_corners[0], zoom));
    dc.LineTo(ViewPointOf(m_corners[3], zoom));
    if (!m_filled)
        DrawMarker(dc, base);
}

ViewPoint CTshape::GetPivotPoint(double zoom) const
{
    switch (m_editMode) {
        case EDIT_ROTATE:
        case EDIT_V_EXPAND:
            return ViewPointOf(Vec2(GetExtent().real(), 0.0), zoom);
        case EDIT_H_EXPAND:
            return ViewPointOf(m_corners[3], zoom);
        default:
            return ImageToView(m_position, zoom);
    }
}

void CTshape::DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom)
{
    dc.MoveTo(ViewPointOf(m_corners[0], zoom));
    for (int i = 1; i < 4; ++i)
        dc.LineTo(ViewPointOf(m_corners[static_cast<std::size_t>(i)], zoom));
    dc.MoveTo(from);
    dc.LineTo(to);
}

int CTshape::GetPointCount() const
{
    return 4;
}

void CTshape::FormatFields(CFigureFields& fields, int scaled, double scale) const
{
    CBox::FormatFields(fields, scaled, scale);
    SetLabels(fields, "W", "L");
    fields.value1 = FormatCoordinate(m_width, scaled, scale);
    fields.value2 = FormatCoordinate(m_height / 2, scaled, scale);
}

int CTshape::ParseFields(CFigureFields& fields, int scaled, double scale)
{
    // The stem field is checked first. Its text stays as typed: a later failure must not
    // leave a doubled length behind for the next apply to double again.
    double stem = 0;
    if (!ReadField(fields.value2, stem))
        return 0;
    if (!CSegment::ParseFields(fields, scaled, scale))
        return 0;
    double width = 0, height = 0;
    if (!ReadSize(fields.value1, scaled, scale, width))
        return 0;
    if (!FieldToPixels(fields.value2, 2 * stem, scaled, scale, height))
        return 0;
    const int columns = GridCount(width, 1), rows = GridCount(height, 1);
    if (!GridFits(fields, columns, rows))
        return 0;
    m_width = width;
    m_height = height;
    m_columns = columns;
    m_rows = rows;
    LayOutT(Vec2(height / 2, width / 2));
    return 1;
}

const CFigureClass* CTshapeRef::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::TshapeRef);
}

Vec2 CTshapeRef::GetPoint(int selector, int flag) const
{
    return selector == 3 ? Vec2(0.0, 0.0) : CTshape::GetPoint(selector, flag);
}

const CFigureClass* CTshapeRefRef::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::TshapeRefRef);
}

Vec2 CTshapeRefRef::GetPoint(int selector, int flag) const
{
    return selector == 3 ? Vec2(1.0, 0.0) : CTshape::GetPoint(selector, flag);
}
