/*
 * Handles the line's drag, drawing, repaint area and sampling grid. SizeLineGrid sets m_rows,
 * m_columns and m_sampleCount. BuildLineSamples fills m_samplePoints from that grid.
 * MeanBrightness reads grey values from the image without keeping points. MakeProfileImage builds
 * the points, samples them into m_greyBuffer and turns that buffer into an 8-bit image the line
 * owns. Both sampling paths record the image they were given in m_lastImage, even when it is null.
 */
#include "figure/Line.h"

#include "figure/KeyState.h"
#include "figure/Sampling.h"
#include "platform/Ui.h"
#include "image/Dib.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

CLine::CLine(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth)
    : CSegment(x1, y1, x2, y2, std::atan2(y2 - y1, x2 - x1), penColor, penWidth)
{
}

const CFigureClass* CLine::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::Line);
}

ViewPoint CLine::GetExpandHandle(double zoom) const
{
    return ImageToView(GetEndPoint(), zoom);
}

void CLine::DragHandleTo(double x, double y)
{
    // With the constraint the larger component wins: an offset of (3, 5) becomes (0, 5), so the
    // line snaps to the nearest image axis.
    Vec2 offset = Vec2(x, y) - m_position;
    if (IsConstrainedDrag()) {
        if (std::fabs(offset.imag()) > std::fabs(offset.real()))
            offset.real(0.0);
        else
            offset.imag(0.0);
    }
    // The offset is kept so that DrawGuideLine can compare the grabbed point with the line's
    // length; the length and angle are both derived from it.
    m_handleOffset = offset;
    m_length = std::abs(offset);
    SetAngleFields(std::atan2(offset.imag(), offset.real()));
}

ViewRect CLine::GetInvalidRect(double zoom, int dragging) const
{
    // Margin in view pixels: 3 when zoomed in and still, otherwise 10.
    const double margin = (zoom >= 1.0 && !dragging) ? 3.0 : 10.0;
    Vec2 low = m_position, high = m_position;
    WidenBox(low, high, GetEndPoint());
    return InvalidRectAround(low, high, margin, zoom);
}

int CLine::IsLine() const
{
    return 1;
}

void CLine::DrawShape(CDrawSurface& dc, double zoom, const CElement*)
{
    const ViewPoint start = ImageToView(m_position, zoom);
    dc.MoveTo(start);
    dc.LineTo(ImageToView(GetEndPoint(), zoom));
    if (!m_filled)
        DrawMarker(dc, start);
}

ViewPoint CLine::GetPivotPoint(double zoom) const
{
    return ImageToView(GetEndPoint(), zoom);
}

void CLine::DrawOutlineAt(CDrawSurface& dc, double x, double y, double zoom)
{
    const Vec2 origin(x, y);
    dc.MoveTo(ImageToView(origin, zoom));
    dc.LineTo(ImageToView(origin + m_length * m_direction, zoom));
}

void CLine::DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double)
{
    // Compares the last drag offset with the current length, so the guide shows only when the
    // grabbed point lies past the line's end.
    if (std::abs(m_handleOffset) > m_length) {
        dc.MoveTo(from);
        dc.LineTo(to);
    }
}

int CLine::GetPointCount() const
{
    return 2;
}

Vec2 CLine::GetPoint(int selector, int) const
{
    return selector == 0 ? m_position : GetEndPoint();
}

int CLine::SizeLineGrid(int rows)
{
    rows = std::max(rows, 1);
    m_rows = rows;
    // One column per whole distance: a length of 4.7 gives 5 columns at 0 .. 4, and 3 rows then
    // give 15 samples. The product is checked in double before any int conversion, and the negated
    // comparison also rejects a NaN length.
    const double columns = std::trunc(m_length) + 1.0;
    // A negative length (typed or set) has no samples; a grid too large to hold has none either.
    if (!(m_length >= 0.0) || columns * rows > static_cast<double>(kMaxFigureSamples)) {
        m_columns = 0;
        m_sampleCount = 0;
        return 0;
    }
    m_columns = static_cast<int>(columns);
    m_sampleCount = rows * m_columns;
    return m_sampleCount;
}

double CLine::FirstStrip() const
{
    // Centres the strips on the line: 3 rows start at -1 (strips -1, 0, 1), 2 rows at -0.5 (strips
    // -0.5, 0.5), and one row at 0.
    return m_rows >= 2 ? -(m_rows - 1) / 2.0 : 0.0;
}

int CLine::BuildLineSamples(int rows)
{
    m_samplePoints.clear();
    if (!SizeLineGrid(rows))
        return 0;
    m_samplePoints.reserve(static_cast<std::size_t>(m_sampleCount));
    const double first = FirstStrip();
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_columns; ++j)
            m_samplePoints.emplace_back(j, first + i);
    return m_sampleCount;
}

double CLine::MeanBrightness(const CDib* image, double& sum)
{
    m_lastImage = image;
    if (!image)
        return 0.0;
    // Only the grid's size: its points are made as they are read, and only those that can lie
    // on the image are read (a line far longer than the image costs what of it crosses it).
    // The points and samples of an earlier grid go, so that nothing reads them as this one's.
    m_samplePoints.clear();
    m_greyBuffer.clear();
    m_outsideCount = 0;
    // The pen width is the strip count, with at least one strip.
    if (!SizeLineGrid(std::max(m_penWidth, 1)))
        return 0.0;
    const bool kernel = KernelApplies(m_useFilter);
    // The wait cursor lives in the optional until the method returns, and is shown only when the
    // kernel applies.
    std::optional<platform::WaitCursor> wait;
    if (kernel)
        wait.emplace();
    // Added in grid order, as the whole buffer was: the samples left out are zeros, which
    // change no sum.
    double total = 0.0;
    const GridReadCount count =
        ReadGreyGrid(*image, {GridLayout::LineColumns, m_rows, m_columns, Vec2(0.0, FirstStrip())},
                     m_position, m_direction, kernel, [&](long long, const double* values, int n) {
                         for (int k = 0; k < n; ++k)
                             total += values[k];
                     });
    m_outsideCount = static_cast<int>(count.outside);
    if (m_outsideCount > 0)
        ReportOutsideSampling();
    sum = total;
    // The divisor is the full grid size, so unread samples lower the mean. SizeLineGrid returned a
    // non-zero count, so this never divides by zero.
    return sum / m_sampleCount;
}

CDib* CLine::MakeProfileImage(const CDib* image, int)
{
    m_lastImage = image;
    if (!image)
        return nullptr;
    BuildLineSamples(std::max(m_penWidth, 1));
    // Returns null when the sample buffer cannot be allocated, before any sampling.
    if (!AllocSampleBuffer())
        return nullptr;
    SampleGrey(image);
    // The old profile is dropped first, so a failure below leaves the line with none; the returned
    // pointer lasts until the next call resets it.
    m_profileImage.reset();
    // Width m_columns and height m_rows match the strip-by-strip order of m_greyBuffer, one strip
    // per row.
    auto profile = std::make_unique<CDib>(m_columns, m_rows, 8);
    if (profile->IsEmpty() || !profile->SetGreyFromDoubles(m_greyBuffer.data()))
        return nullptr;
    m_profileImage = std::move(profile);
    return m_profileImage.get();
}

int CLine::DeleteAttachment()
{
    // Drops the attachment and always reports 0.
    m_attachment.reset();
    return 0;
}

const CFigureClass* CLineRef::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::LineRef);
}

const CFigureClass* CLineFFT::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::LineFFT);
}

const CFigureClass* CLinePeak::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::LinePeak);
}
