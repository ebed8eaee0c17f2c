/*
 * Every path that changes the selection's extent ends in LayOutSelection: construction, loading,
 * handle drags and parsing. LayOutSelection rebuilds the corners, sizes and grid counts from the
 * clamped extent. Handles and pivots sit at fixed spots of that layout. GetImageRect and
 * GetImageOrigin turn the layout into a rectangle and a start point in the image.
 */
#include "figure/BoxSelect.h"

#include <algorithm>
#include <cmath>

CBoxSelect::CBoxSelect(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth)
    : CBox(x1, y1, x2, y2, penColor, penWidth)
{
    LayOutSelection(Vec2(x2 - x1, y2 - y1));
}

const CFigureClass* CBoxSelect::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::BoxSelect);
}

void CBoxSelect::LayOutSelection(Vec2 extent)
{
    // W and H are the extent, held within kMaxFigureCoordinate as a file carries them.
    const double ex = ClampFigureValue(extent.real(), kMaxFigureCoordinate);
    const double ey = ClampFigureValue(extent.imag(), kMaxFigureCoordinate);
    m_corners = {Vec2(0.0, 0.0), Vec2(ex, 0.0), Vec2(ex, ey), Vec2(0.0, ey)};
    m_width = ey;
    m_height = ex;
    // Sizes are limited before the grid counts are taken, so the counts always follow the limited
    // sizes.
    KeepSizesInFileRange();
    m_columns = GridCount(m_width, 0);
    m_rows = GridCount(m_height, 0);
    m_sampleCount = GridProduct(m_columns, m_rows);
}

void CBoxSelect::Serialize(platform::CArchive& ar)
{
    CBox::Serialize(ar);
    // Whichever way the record went, the extent is laid out again, so sizes and grid counts follow
    // the selection's layout.
    LayOutSelection(GetExtent());
}

ViewPoint CBoxSelect::GetMoveHandle(double zoom) const
{
    return GetExpandHandle(zoom);
}

ViewPoint CBoxSelect::GetHExpandHandle(double zoom) const
{
    const Vec2 e = GetExtent();
    return ViewPointOf(Vec2(e.real() / 2, e.imag()), zoom);
}

ViewPoint CBoxSelect::GetVExpandHandle(double zoom) const
{
    const Vec2 e = GetExtent();
    return ViewPointOf(Vec2(e.real(), e.imag() / 2), zoom);
}

ViewPoint CBoxSelect::GetRotateHandleDP(const CDrawSurface& dc, double zoom) const
{
    return dc.LogicalToDevice(ViewPointOf(Vec2(GetExtent().real(), 0.0), zoom));
}

void CBoxSelect::DragHandleTo(double x, double y)
{
    CBox::DragHandleTo(x, y);
    LayOutSelection(GetExtent());
}

ViewPoint CBoxSelect::GetPivotPoint(double zoom) const
{
    const Vec2 e = GetExtent();
    switch (m_editMode) {
        case EDIT_ROTATE:
            return ViewPointOf(Vec2(e.real(), 0.0), zoom);
        case EDIT_H_EXPAND:
            // Each expand pivot is the middle of the edge opposite its handle: the H handle sits
            // at (ex/2, ey) and its pivot at (ex/2, 0).
            return ViewPointOf(Vec2(e.real() / 2, 0.0), zoom);
        case EDIT_V_EXPAND:
            return ViewPointOf(Vec2(0.0, e.imag() / 2), zoom);
        default:
            return ImageToView(m_position, zoom);
    }
}

ViewRect CBoxSelect::GetImageRect(const CDib* image, double zoom) const
{
    if (m_angleDegrees != 0)
        return {0, 0, 1, 1};
    const Vec2 e = GetExtent();
    const double x = m_position.real(), y = m_position.imag();
    // Top and bottom come from the x extent and left and right from the y extent, matching H = ex
    // and W = ey. Each starts at the smaller coordinate, so a selection dragged back past its
    // anchor is not inverted.
    double top = std::min(x, x + e.real());
    double left = std::min(y, y + e.imag());
    double bottom = top + std::fabs(m_height);
    double right = left + std::fabs(m_width);
    // Coordinates scale only when zooming out; at zoom 1 or more they stay in image pixels.
    if (zoom < 1) {
        top *= zoom;
        left *= zoom;
        bottom *= zoom;
        right *= zoom;
    }
    // Rounded to nearest: a top of 2.4 and a bottom of 5.6 give 2 and 6.
    ViewRect r{FloorToInt(left + 0.5), FloorToInt(top + 0.5), FloorToInt(right + 0.5),
               FloorToInt(bottom + 0.5)};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    if (image) {
        r.right = std::min(r.right, image->GetWidth());
        r.bottom = std::min(r.bottom, image->GetHeight());
        // A selection wholly beside the image is empty at the image's edge, not inverted.
        r.left = std::min(r.left, image->GetWidth());
        r.top = std::min(r.top, image->GetHeight());
    }
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

Vec2 CBoxSelect::GetImageOrigin() const
{
    const Vec2 e = GetExtent();
    const double x = m_position.real(), y = m_position.imag();
    // A corner at x = 10 with ex = -3.6 starts at 6.4, which rounds to 6; a negative start becomes
    // 0.
    return {std::max(0.0, std::floor(std::min(x, x + e.real()) + 0.5)),
            std::max(0.0, std::floor(std::min(y, y + e.imag()) + 0.5))};
}

int CBoxSelect::ParseFields(CFigureFields& fields, int scaled, double scale)
{
    if (!CSegment::ParseFields(fields, scaled, scale))
        return 0;
    double width = 0, height = 0;
    if (!ReadSize(fields.value1, scaled, scale, width))
        return 0;
    if (!ReadSize(fields.value2, scaled, scale, height))
        return 0;
    // The grid the two sizes would make is checked before anything is laid out; any failure
    // returns 0.
    if (!GridFits(fields, GridCount(width, 0), GridCount(height, 0)))
        return 0;
    // The extent goes in as (height, width), so value1 ends up as W = ey and value2 as H = ex.
    LayOutSelection(Vec2(height, width));
    return 1;
}
