/*
 * An H-shaped figure is kept in a box's local frame. Corners 0–1 are a bar reaching m_height
 * either side of the position along the direction, and corners 2–3 are the same bar moved m_width
 * across. A line joins the position to the middle of the second bar. Drags, rotations and field
 * edits set m_height, m_width and the grid counts, then LayOutH holds the sizes in file range and
 * rebuilds the corners from them.
 */
#include "figure/Hshape.h"

#include "figure/KeyState.h"

#include <cmath>
#include <numbers>

CHshape::CHshape(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth)
    : CBox(x1, y1, x2, y2, penColor, penWidth)
{
    // The midpoint of the two points becomes the position and (x2, y2) the handle. E.g. (0, 0) and
    // (6, 8) give position (3, 4), handle offset (3, 4), half-length 5 and direction atan2(4, 3).
    m_position = Vec2((x1 + x2) / 2, (y1 + y2) / 2);
    MarkEdited();
    m_handleOffset = Vec2(x2, y2) - m_position;
    m_length = std::abs(m_handleOffset);
    SetAngleFields(std::atan2(m_handleOffset.imag(), m_handleOffset.real()));
    m_height = m_length;
    // With width 0, corners 0 and 3 coincide, so DrawShape draws only one bar.
    m_width = 0.0;
    m_columns = 0;
    m_rows = GridCount(m_height, 0);
    LayOutH();
}

const CFigureClass* CHshape::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::Hshape);
}

void CHshape::SetBars(double height, double width)
{
    m_length = m_height = height;
    m_width = width;
    m_rows = GridCount(m_height, 0);
    m_columns = GridCount(m_width, 0);
    m_handleOffset = ImagePointOf(Vec2(0.0, m_width)) - m_position;
    LayOutH();
}

void CHshape::LayOutH()
{
    // W and H are the corner itself.
    KeepSizesInFileRange();
    const double h = m_height, w = m_width;
    m_corners = {Vec2(-h, 0.0), Vec2(h, 0.0), Vec2(h, w), Vec2(-h, w)};
}

void CHshape::TakeSizesFromCorners()
{
    // An H keeps its sizes in corner 2 as they are, or every stored H would come back twice as
    // large.
    m_width = m_corners[2].imag();
    m_height = m_corners[2].real();
    m_columns = GridCount(m_width, 1);
    m_rows = GridCount(m_height, 1);
    m_sampleCount = GridProduct(m_columns, m_rows);
}

ViewPoint CHshape::GetExpandHandle(double zoom) const
{
    // The expand and vertical-expand handles are both corner 1, the far end of the first bar; the
    // horizontal handle is the middle of the second bar.
    return ViewPointOf(m_corners[1], zoom);
}

ViewPoint CHshape::GetMoveHandle(double zoom) const
{
    return ImageToView(m_position, zoom);
}

ViewPoint CHshape::GetHExpandHandle(double zoom) const
{
    return ViewPointOf(Vec2(0.0, m_width), zoom);
}

ViewPoint CHshape::GetVExpandHandle(double zoom) const
{
    return ViewPointOf(m_corners[1], zoom);
}

ViewPoint CHshape::GetRotateHandleDP(const CDrawSurface& dc, double zoom) const
{
    return dc.LogicalToDevice(GetHExpandHandle(zoom));
}

void CHshape::RotateTo(double x, double y)
{
    m_handleOffset = Vec2(x, y) - m_position;
    // The handle is the middle of the second bar, a quarter turn from the bar direction, so a
    // quarter turn is taken off its angle.
    SetAngleFields(std::atan2(m_handleOffset.imag(), m_handleOffset.real()) - std::numbers::pi / 2);
}

void CHshape::DragHandleTo(double x, double y)
{
    Vec2 d = Vec2(x, y) - m_position;
    switch (m_editMode) {
        // EDIT_EXPAND turns the shape toward the pointer and then, like EDIT_V_EXPAND, makes the
        // pointer distance the half-length; e.g. a pointer 10 pixels away gives bars 20 long.
        case EDIT_EXPAND:
            SetAngleFields(std::atan2(d.imag(), d.real()));
            [[fallthrough]];
        case EDIT_V_EXPAND:
            m_length = m_height = std::abs(d);
            m_rows = GridCount(m_height, 0);
            break;
        case EDIT_H_EXPAND:
            // When IsConstrainedDrag holds, the offset snaps to its longer axis: e.g. d (3, 7)
            // becomes (0, 7), giving width 7 and direction atan2(7, 0) − π/2 = 0.
            if (IsConstrainedDrag()) {
                if (std::fabs(d.imag()) <= std::fabs(d.real()))
                    d.imag(0.0);
                else
                    d.real(0.0);
                SetAngleFields(std::atan2(d.imag(), d.real()) - std::numbers::pi / 2);
            }
            m_length = m_width = std::abs(d);
            m_columns = GridCount(m_width, 0);
            break;
        default:
            break;
    }
    m_handleOffset = d;
    LayOutH();
}

void CHshape::DrawShape(CDrawSurface& dc, double zoom, const CElement*)
{
    dc.MoveTo(ViewPointOf(m_corners[0], zoom));
    dc.LineTo(ViewPointOf(m_corners[1], zoom));
    if (m_corners[0] != m_corners[3]) {
        dc.MoveTo(ViewPointOf(m_corners[2], zoom));
        dc.LineTo(ViewPointOf(m_corners[3], zoom));
    }
    const ViewPoint base = ImageToView(m_position, zoom);
    dc.MoveTo(base);
    dc.LineTo(ViewPointOf((m_corners[2] + m_corners[3]) / 2.0, zoom));
    if (!m_filled)
        DrawMarker(dc, base);
}

ViewPoint CHshape::GetPivotPoint(double zoom) const
{
    // While rotating, the pivot is the same local point (0, m_width) that the rotate handle uses.
    if (m_editMode == EDIT_ROTATE)
        return ViewPointOf(Vec2(0.0, m_width), zoom);
    return ImageToView(m_position, zoom);
}

void CHshape::DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom)
{
    dc.MoveTo(ViewPointOf(m_corners[0], zoom));
    dc.LineTo(ViewPointOf(m_corners[3], zoom));
    dc.MoveTo(ViewPointOf(m_corners[1], zoom));
    dc.LineTo(ViewPointOf(m_corners[2], zoom));
    if (m_editMode == EDIT_ROTATE) {
        dc.MoveTo(from);
        dc.LineTo(to);
    }
}

int CHshape::GetPointCount() const
{
    return 0;
}

Vec2 CHshape::GetPoint(int selector, int flag) const
{
    switch (selector) {
        case 1:
            return ImagePointOf(Vec2(0.0, m_width));
        case 2:
            return m_position + Vec2(m_height, m_width);
        case 3:
            return flag != 0 ? Vec2(1.0, 0.0) : Vec2(0.0, 0.0);
        case 4:
            return m_position - VecRotate(Vec2(m_height, 0.0), m_direction);
        case 5:
            return -VecRotate(Vec2(m_height, 0.0), m_direction);
        default:
            return m_position;
    }
}

void CHshape::FormatFields(CFigureFields& fields, int scaled, double scale) const
{
    CBox::FormatFields(fields, scaled, scale);
    SetLabels(fields, "L", "h");
    fields.value1 = FormatCoordinate(m_width, scaled, scale);
    // The length field shows the full bar, twice the stored half-length: m_height 12 shows as 24
    // before scaling.
    fields.value2 = FormatCoordinate(2 * m_height, scaled, scale);
}

int CHshape::ParseFields(CFigureFields& fields, int scaled, double scale)
{
    // The bar-length field is checked first and keeps its text (see CTshape::ParseFields).
    double bar = 0;
    if (!ReadField(fields.value2, bar))
        return 0;
    if (!CSegment::ParseFields(fields, scaled, scale))
        return 0;
    double width = 0, height = 0;
    if (!ReadSize(fields.value1, scaled, scale, width))
        return 0;
    // bar / 2 is handed on because m_height holds half the shown length, as FormatFields writes 2
    // * m_height.
    if (!FieldToPixels(fields.value2, bar / 2, scaled, scale, height))
        return 0;
    const int columns = GridCount(width, 1), rows = GridCount(height, 1);
    if (!GridFits(fields, columns, rows))
        return 0;
    m_width = width;
    m_height = height;
    m_columns = columns;
    m_rows = rows;
    LayOutH();
    return 1;
}

const CFigureClass* CHshapeScale::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::HshapeScale);
}
