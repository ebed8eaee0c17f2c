/*
 * Implements the box figure and its grid sampling. A centre-relative extent is turned into four
 * corners, and W, H and the grid counts follow from it by LayOutBox, both when the box is dragged
 * or typed and, through TakeSizesFromCorners, when it is loaded. Sampling builds grid points as
 * offsets in the box's own frame and keeps them while the corners and counts are unchanged. An
 * unturned grid on whole pixels without the kernel is read as one block of pixels; every other
 * grid is read point by point. Sums use four running totals in a fixed order, so the block path
 * and the built-buffer path agree on the same samples.
 */
#include "figure/Box.h"

#include "figure/FigureArchive.h"
#include "figure/KeyState.h"
#include "figure/Sampling.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// |magnitude| with the sign of `sign` (a zero sign counts as positive).
double WithSignOf(double magnitude, double sign)
{
    // For example, WithSignOf(-4, 2) gives 4 and WithSignOf(3, -1) gives -3; a sign of -0.0 is not
    // below 0, so it gives a positive result.
    return sign < 0 ? -std::fabs(magnitude) : std::fabs(magnitude);
}

// The total in four running sums, which the processor adds side by side.
double SumOf(const std::vector<double>& values)
{
    double s[4] = {0, 0, 0, 0};
    // `whole` is n rounded down to a multiple of 4; for n = 10 it is 8, so elements 0 to 7 are
    // spread over the four sums.
    const std::size_t n = values.size(), whole = n - n % 4;
    for (std::size_t i = 0; i < whole; i += 4)
        for (int k = 0; k < 4; ++k)
            s[k] += values[i + static_cast<std::size_t>(k)];
    for (std::size_t i = whole; i < n; ++i)
        s[0] += values[i];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

int AbsInt(int v)
{
    // INT_MIN has no positive int, so it saturates to INT_MAX rather than overflowing std::abs.
    return v == INT_MIN ? INT_MAX : std::abs(v);
}

}  // namespace

CBox::CBox(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth)
    : CSegment(x1, y1, x2, y2, 0.0, penColor, penWidth)
{
    // The extent is the corner minus the centre: centre (10, 10) and corner (13, 15) give extent
    // (3, 5), so W = 10 and H = 6.
    LayOutBox(Vec2(x2 - x1, y2 - y1), true);
}

const CFigureClass* CBox::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::Box);
}

int CBox::GridCount(double size, int extra)
{
    // For example, size -3.4 with extra 1 gives floor(4.9) = 4; the result never drops below 0.
    return std::max(FloorToInt(std::fabs(size) + 0.5 + extra), 0);
}

int CBox::GridProduct(int columns, int rows)
{
    // The product is formed in 64 bits, so 100000 x 100000 cannot overflow int; negative sides
    // count as 0.
    const long long product =
        static_cast<long long>(std::max(columns, 0)) * static_cast<long long>(std::max(rows, 0));
    // A product of 0 stands for a refused grid; callers treat a sample count of 0 as nothing to
    // sample.
    return product > kMaxFigureSamples ? 0 : static_cast<int>(product);
}

void CBox::LayOutBox(Vec2 extent, bool setCount)
{
    // W and H are twice the extent: held within kMaxFigureCoordinate, as a file carries them.
    const double ex = ClampFigureValue(extent.real(), kMaxFigureCoordinate / 2);
    // Each half extent is held to half the coordinate limit, so that W and H, which are twice it,
    // stay within the limit.
    const double ey = ClampFigureValue(extent.imag(), kMaxFigureCoordinate / 2);
    // The corners run (-,-), (+,-), (+,+), (-,+) in the box's frame; corner 2 is the extent
    // itself, which GetExtent returns.
    m_corners = {Vec2(-ex, -ey), Vec2(ex, -ey), Vec2(ex, ey), Vec2(-ex, ey)};
    // W comes from the y extent and H from the x extent, with their signs kept: extent (3, -5)
    // gives W = -10 and H = 6.
    m_width = 2 * ey;
    m_height = 2 * ex;
    KeepSizesInFileRange();
    // With W = 10 this gives 11 columns, and H = 6 gives 7 rows.
    m_columns = GridCount(m_width, 1);
    m_rows = GridCount(m_height, 1);
    // When setCount is false, the previous sample count stays until the next build.
    if (setCount)
        m_sampleCount = GridProduct(m_columns, m_rows);
}

Vec2 CBox::GridOrigin() const
{
    // Each axis takes its minimum separately; for a laid-out box this is (-|ex|, -|ey|), but
    // corners read from a file need not be symmetric.
    double x0 = m_corners[0].real(), y0 = m_corners[0].imag();
    for (const Vec2& c : m_corners) {
        x0 = std::min(x0, c.real());
        y0 = std::min(y0, c.imag());
    }
    return {x0, y0};
}

void CBox::TakeSizesFromCorners()
{
    // Only corner 2 decides the sizes, so the other three loaded corners do not affect W, H or the
    // grid.
    m_width = 2 * m_corners[2].imag();
    m_height = 2 * m_corners[2].real();
    m_columns = GridCount(m_width, 1);
    m_rows = GridCount(m_height, 1);
    // An oversized loaded grid gets a sample count of 0 here.
    m_sampleCount = GridProduct(m_columns, m_rows);
}

void CBox::Serialize(platform::CArchive& ar)
{
    CSegment::Serialize(ar);
    if (ar.IsStoring()) {
        for (const Vec2& c : m_corners) {
            // Corners are stored as raw doubles after the segment's data; loading reads them back
            // through ReadFigureValue.
            ar.WriteDouble(c.real());
            ar.WriteDouble(c.imag());
        }
        return;
    }
    std::array<Vec2, 4> corners;
    for (Vec2& c : corners) {
        const double x = ReadFigureValue(ar);
        const double y = ReadFigureValue(ar);
        c = Vec2(x, y);
    }
    // The box's corners are replaced only after all eight values have been read.
    m_corners = corners;
    // The sizes follow from the corners; ReadFigure refuses a box whose sizes do not fit.
    TakeSizesFromCorners();
    // The cached samples, the outside count and the remembered image belonged to the state before
    // loading, so they are dropped.
    m_greyBuffer.clear();
    m_outsideCount = 0;
    m_lastImage = nullptr;
}

bool CBox::ValuesFitFile() const
{
    if (!CSegment::ValuesFitFile())
        return false;
    for (const Vec2& c : m_corners)
        if (!IsSaneFigureValue(c.real()) || !IsSaneFigureValue(c.imag()))
            return false;
    return true;
}

void CBox::CopyFrom(const CElement& other)
{
    CSegment::CopyFrom(other);
    // From a figure that is not a box, only the segment part is copied and the box's own fields
    // stay as they were.
    if (const auto* box = dynamic_cast<const CBox*>(&other)) {
        m_lastImage = box->m_lastImage;
        m_corners = box->m_corners;
        m_columns = box->m_columns;
        m_rows = box->m_rows;
        m_sampleCount = box->m_sampleCount;
    }
    m_greyBuffer.clear();
    m_outsideCount = 0;
}

GridSize CBox::GetGridSize(int n) const
{
    // A nonzero n replaces the column count: GetGridSize(-5) gives 5 columns and |m_rows| rows.
    return {n != 0 ? AbsInt(n) : AbsInt(m_columns), AbsInt(m_rows)};
}

ViewPoint CBox::GetExpandHandle(double zoom) const
{
    return ViewPointOf(GetExtent(), zoom);
}

ViewPoint CBox::GetHExpandHandle(double zoom) const
{
    // The handle is at the middle of the side at offset (0, ey); dragging it in EDIT_H_EXPAND
    // changes ey.
    return ViewPointOf(Vec2(0.0, GetExtent().imag()), zoom);
}

ViewPoint CBox::GetVExpandHandle(double zoom) const
{
    return ViewPointOf(Vec2(GetExtent().real(), 0.0), zoom);
}

void CBox::RotateTo(double x, double y)
{
    m_handleOffset = Vec2(x, y) - m_position;
    SetAngleFields(std::atan2(m_handleOffset.imag(), m_handleOffset.real()));
    // With a negative x extent, the direction is flipped so that the half holding corner 2 faces
    // the point.
    if (GetExtent().real() < 0)
        m_direction = -m_direction;
}

void CBox::DragHandleTo(double x, double y)
{
    const Vec2 d = Vec2(x, y) - m_position;
    m_handleOffset = d;
    m_length = std::abs(d);
    const double delta =
        std::atan2(d.imag(), d.real()) - std::atan2(m_direction.imag(), m_direction.real());
    // (u, v) is the drag offset in the box's own frame. For example, direction (0, 1) and a drag
    // of (0, 4) give delta 0, so u = 4 and v = 0.
    const double u = m_length * std::cos(delta), v = m_length * std::sin(delta);

    double hx = GetExtent().real(), hy = GetExtent().imag();
    switch (m_editMode) {
        case EDIT_EXPAND:
            hx = u;
            hy = v;
            if (IsConstrainedDrag()) {
                // The constrained drag makes a square: the larger of |u| and |v| is copied to the
                // other axis, keeping that axis's sign. For example, u = 6 and v = -2 give hx = 6
                // and hy = -6.
                if (std::fabs(u) >= std::fabs(v))
                    hy = WithSignOf(u, v);
                else
                    hx = WithSignOf(v, u);
            }
            break;
        case EDIT_H_EXPAND:
            hy = v;
            // With Shift, |v| is also given to hx, keeping hx's current sign.
            if (IsShiftDown())
                hx = WithSignOf(v, hx);
            break;
        case EDIT_V_EXPAND:
            hx = u;
            if (IsShiftDown())
                hy = WithSignOf(u, hy);
            break;
        default:
            break;
    }
    LayOutBox(Vec2(hx, hy), true);

    // The angle names the half that holds corner 2; the direction itself stays.
    const double c = m_direction.real(), s = m_direction.imag();
    // For a negative hx, the angle is taken from the reversed direction. Direction (1, 0) gives
    // atan2(-0, -1) = -pi, which the next line maps to pi, so the angle stays in (-pi, pi].
    double angle = hx >= 0 ? std::atan2(s, c) : std::atan2(-s, -c);
    if (angle == -std::numbers::pi)
        angle = std::numbers::pi;
    m_angle = angle;
    m_angleDegrees = angle * kRadToDeg;
}

ViewRect CBox::GetInvalidRect(double zoom, int dragging) const
{
    // The margin is 10 when zoomed out or while dragging, and 3 otherwise.
    const double margin = (zoom < 1.0 || dragging) ? 10.0 : 3.0;
    // The redraw rectangle bounds all four corners after they are turned and placed in image
    // coordinates.
    Vec2 low = ImagePointOf(m_corners[0]), high = low;
    for (int i = 1; i < 4; ++i)
        WidenBox(low, high, ImagePointOf(m_corners[static_cast<std::size_t>(i)]));
    return InvalidRectAround(low, high, margin, zoom);
}

int CBox::IsBox() const
{
    return 1;
}

void CBox::DrawPolygonAround(CDrawSurface& dc, Vec2 origin, double zoom) const
{
    ViewPoint points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = ImageToView(
            origin + VecRotate(m_corners[static_cast<std::size_t>(i)], m_direction), zoom);
    dc.Polygon(points, 4);
}

void CBox::DrawShape(CDrawSurface& dc, double zoom, const CElement*)
{
    DrawOutline(dc, zoom);
    // The centre marker is drawn only for an unfilled box.
    if (!m_filled) {
        const ViewPoint v = ImageToView(m_position, zoom);
        DrawMarker(dc, v);
    }
}

void CBox::DrawOutlineAt(CDrawSurface& dc, double x, double y, double zoom)
{
    DrawPolygonAround(dc, Vec2(x, y), zoom);
}

void CBox::DrawOutline(CDrawSurface& dc, double zoom)
{
    DrawPolygonAround(dc, m_position, zoom);
}

int CBox::GetColumns() const
{
    return m_columns;
}
int CBox::GetRows() const
{
    return m_rows;
}

Vec2 CBox::GetPoint(int selector, int flag) const
{
    const double ex = GetExtent().real();
    switch (selector) {
        case 1:
            // Selector 1 is the position moved by ex along the direction, and selector 4 the
            // opposite point. Selector 2 adds the extent without turning it. Selector 3 is (1, 0)
            // or (0, 0) depending on the flag. Selector 5 is the offset of point 4 from the
            // position. Anything else gives the position.
            return m_position + ex * m_direction;
        case 2:
            return m_position + GetExtent();
        case 3:
            return flag != 0 ? Vec2(1.0, 0.0) : Vec2(0.0, 0.0);
        case 4:
            return m_position - ex * m_direction;
        case 5:
            return -ex * m_direction;
        default:
            return m_position;
    }
}

double* CBox::AllocAreaBuffer()
{
    if (m_sampleCount <= 0)
        return nullptr;
    // The buffer is sized to m_sampleCount and zeroed on every call.
    m_greyBuffer.assign(static_cast<std::size_t>(m_sampleCount), 0.0);
    return m_greyBuffer.data();
}

const double* CBox::SampleAreaLimited(const CDib* image, int& outside, int& limit)
{
    if (!AllocAreaBuffer())
        return nullptr;
    // For example, 37 samples give floor(7.9) = 7; `limit` is only ever lowered, never raised.
    const int most = FloorToInt(m_sampleCount * 0.2 + 0.5);
    if (limit > most)
        limit = most;
    outside = SampleGrey(image);
    return m_greyBuffer.data();
}

const double* CBox::SampleArea(const CDib* image, int& outside)
{
    outside = SampleGrey(image);
    // Unlike SampleAreaLimited, this does not allocate: it returns null while the buffer is empty.
    return m_greyBuffer.empty() ? nullptr : m_greyBuffer.data();
}

int CBox::GetOutsideCount() const
{
    return m_outsideCount;
}

bool CBox::GridIsCurrent() const
{
    // Position and direction are not compared, because the points are offsets in the box's own
    // frame.
    return m_gridBuilt && m_gridCorners == m_corners && m_gridColumns == m_columns &&
           m_gridRows == m_rows;
}

void CBox::RememberGrid(bool fullGrid)
{
    m_gridBuilt = true;
    m_fullGrid = fullGrid;
    m_gridCorners = m_corners;
    m_gridColumns = m_columns;
    m_gridRows = m_rows;
}

int CBox::BuildAreaSamples()
{
    // Zero counts are raised to 1 before the comparison, so the remembered counts are never 0
    // after a build.
    if (m_columns == 0)
        m_columns = 1;
    if (m_rows == 0)
        m_rows = 1;
    if (GridIsCurrent()) {
        // When the grid is reused, the sample count is taken from the kept points rather than
        // recomputed.
        m_sampleCount = static_cast<int>(m_samplePoints.size());
        return m_sampleCount;
    }
    m_samplePoints.clear();
    m_sampleCount = GridProduct(m_columns, m_rows);
    if (m_sampleCount > 0) {
        const Vec2 origin = GridOrigin();
        m_samplePoints.reserve(static_cast<std::size_t>(m_sampleCount));
        for (int i = 0; i < m_rows; ++i)
            for (int j = 0; j < m_columns; ++j)
                m_samplePoints.emplace_back(origin.real() + i, origin.imag() + j);
    }
    // The grid is remembered even when it is refused and has no points, so an unchanged oversized
    // box is not rebuilt.
    RememberGrid(true);
    return m_sampleCount;
}

int CBox::BuildRowSamples(int n)
{
    // Row samples are not the full grid, so they are forgotten and the next BuildAreaSamples
    // rebuilds.
    ForgetGrid();
    m_samplePoints.clear();
    if (m_columns == 0)
        m_columns = 1;
    if (m_rows == 0)
        m_rows = 1;
    n = std::max(n, 1);
    m_sampleCount = GridProduct(n, m_rows);
    if (m_sampleCount == 0)
        return 0;
    const Vec2 origin = GridOrigin();
    // Each row gets n points spaced W/n apart. For example, W = 10 and n = 4 from y = -5 give -5,
    // -2.5, 0 and 2.5, so the last point stops short of the far edge.
    const double step = m_width / n;
    m_samplePoints.reserve(static_cast<std::size_t>(m_sampleCount));
    for (int i = 0; i < m_rows; ++i) {
        double y = origin.imag();
        for (int k = 0; k < n; ++k) {
            m_samplePoints.emplace_back(origin.real() + i, y);
            y += step;
        }
    }
    return m_sampleCount;
}

bool CBox::ReadWholePixels(const CDib& image, long long& total)
{
    // The block read matches the points only for a current full grid that is unturned and read
    // without the kernel; the size check rejects points left from another build.
    if (!m_fullGrid || !GridIsCurrent() || m_direction != Vec2(1.0, 0.0) ||
        KernelApplies(m_useFilter) || m_samplePoints.empty() ||
        m_samplePoints.size() != static_cast<std::size_t>(m_rows) * m_columns)
        return false;
    const Vec2 first = m_position + GridOrigin();
    const double row0 = first.real(), column0 = first.imag();
    // The start must be a whole pixel within 1e9, so that the int casts below fit; NaN fails these
    // comparisons and is refused.
    if (row0 != std::floor(row0) || column0 != std::floor(column0) || !(std::fabs(row0) < 1e9) ||
        !(std::fabs(column0) < 1e9))
        return false;
    // Every sample is written below: the buffer needs no clearing first.
    m_greyBuffer.resize(m_samplePoints.size());
    int outside = 0;
    if (!SampleGreyBlock(image, static_cast<int>(row0), static_cast<int>(column0), m_rows,
                         m_columns, m_greyBuffer.data(), outside, &total))
        return false;
    // The outside count is updated only when the block read succeeds.
    m_outsideCount = outside;
    return true;
}

int CBox::SampleGrey(const CDib* image)
{
    long long total = 0;
    // `total` is not needed here; the fast path only fills the grey buffer.
    if (image && ReadWholePixels(*image, total))
        return m_outsideCount;
    // Any other case falls back to the segment's point-by-point sampling.
    return CSegment::SampleGrey(image);
}

double CBox::MeanBrightness(const CDib* image, double& sum)
{
    // The image is remembered even when it is null.
    m_lastImage = image;
    if (!image)
        return 0.0;
    // A subclass that keeps only some grid points builds them and averages that buffer instead.
    if (!SamplesFullGrid())
        return MeanOfBuiltSamples(*image, sum);
    // The full grid is not built: a box far larger than the image costs what of it lies on the
    // image, and the points and buffer that sampling and tracing built stay as they were.
    if (m_columns == 0)
        m_columns = 1;
    if (m_rows == 0)
        m_rows = 1;
    // The count is capped by GridProduct, so an oversized grid takes the zero branch.
    const int count = GridProduct(m_columns, m_rows);
    if (count <= 0) {
        sum = 0.0;  // nothing to sample: no division by zero, no message
        return 0.0;
    }
    const Vec2 origin = GridOrigin();
    long long outside = 0;
    if (SumWholePixels(*image, origin, sum, outside)) {
        m_outsideCount = static_cast<int>(outside);
    } else {
        // Four running sums over the grid's order, as SumOf adds the whole buffer; the samples
        // not read are zeros, which change no sum.
        double s[4] = {0, 0, 0, 0};
        // As in SumOf, indices below `whole` are spread by index % 4 and the tail goes to s[0];
        // count 10 puts indices 8 and 9 into s[0].
        const long long whole = count - count % 4;
        const GridReadCount read = ReadGreyGrid(
            *image, {GridLayout::BoxRows, m_rows, m_columns, origin}, m_position, m_direction,
            KernelApplies(m_useFilter), [&](long long index, const double* values, int n) {
                for (int k = 0; k < n; ++k, ++index)
                    s[index < whole ? index % 4 : 0] += values[k];
            });
        m_outsideCount = static_cast<int>(read.outside);
        sum = (s[0] + s[1]) + (s[2] + s[3]);
    }
    if (m_outsideCount > 0)
        ReportOutsideSampling();
    // The division is by the whole grid count, so samples outside the image lower the mean as
    // zeros.
    return sum / count;
}

bool CBox::SumWholePixels(const CDib& image, Vec2 origin, double& sum, long long& outside) const
{
    if (m_direction != Vec2(1.0, 0.0) || KernelApplies(m_useFilter))
        return false;
    const Vec2 first = m_position + origin;
    const double row0 = first.real(), column0 = first.imag();
    if (row0 != std::floor(row0) || column0 != std::floor(column0) || !(std::fabs(row0) < 1e9) ||
        !(std::fabs(column0) < 1e9))
        return false;
    // Only the part of the grid on the image is read; the rest reads 0 outside.
    const long long top = std::max<long long>(static_cast<long long>(row0), 0);
    // The grid is clipped to the image. For example, row0 = -2 with 5 rows on a 100-row image
    // gives top 0 and bottom 3, so 3 rows are read and the others count as outside.
    const long long bottom =
        std::min<long long>(static_cast<long long>(row0) + m_rows, image.GetHeight());
    const long long left = std::max<long long>(static_cast<long long>(column0), 0);
    const long long right =
        std::min<long long>(static_cast<long long>(column0) + m_columns, image.GetWidth());
    const long long count = static_cast<long long>(m_rows) * m_columns;
    long long total = 0;
    if (bottom > top && right > left) {
        std::vector<double> values(static_cast<std::size_t>((bottom - top) * (right - left)));
        int none = 0;  // the block lies on the image
        if (!SampleGreyBlock(image, static_cast<int>(top), static_cast<int>(left),
                             static_cast<int>(bottom - top), static_cast<int>(right - left),
                             values.data(), none, &total))
            return false;
        // Everything in the grid that was not read counts as outside.
        outside = count - static_cast<long long>(values.size());
    } else {
        // A plain 8-bit image only, as the block read takes: any other reads point by point.
        std::vector<double> none;
        int ignored = 0;
        // This zero-size call only tests whether the image can be block-read; false sends the
        // caller to the point-by-point path.
        if (!SampleGreyBlock(image, 0, 0, 0, 0, none.data(), ignored))
            return false;
        outside = count;
    }
    // Whole numbers: their total is the sum of the samples exactly, in any order.
    sum = static_cast<double>(total);
    return true;
}

double CBox::MeanOfBuiltSamples(const CDib& image, double& sum)
{
    BuildAreaSamples();
    // With limit 0, SampleAreaLimited's cap has nothing to lower.
    int outside = 0, limit = 0;
    if (!SampleAreaLimited(&image, outside, limit)) {
        sum = 0.0;  // nothing to sample: no division by zero, no message
        return 0.0;
    }
    if (outside > 0)
        ReportOutsideSampling();
    sum = SumOf(m_greyBuffer);
    // The division is by the built count, which for a partial grid is the number of points kept.
    return sum / m_sampleCount;
}

void CBox::FormatFields(CFigureFields& fields, int scaled, double scale) const
{
    CElement::FormatFields(fields, scaled, scale);
    // The angle is shown with two decimals after a leading space.
    fields.angle = platform::Format(" %.2f", m_angleDegrees);
    SetLabels(fields, "W", "H");
    fields.value1 = FormatCoordinate(m_width, scaled, scale);
    fields.value2 = FormatCoordinate(m_height, scaled, scale);
}

void CBox::SetLabels(CFigureFields& fields, const char* first, const char* second)
{
    // Built and moved in: assigning the literals trips a false -Wrestrict of GCC 12 at -O3.
    fields.label1 = std::string(first);
    fields.label2 = std::string(second);
}

bool CBox::ReadSize(std::string& field, int scaled, double scale, double& pixels)
{
    double typed = 0;
    // FieldToPixels runs only when ReadField succeeds.
    return ReadField(field, typed) && FieldToPixels(field, typed, scaled, scale, pixels);
}

bool CBox::GridFits(CFigureFields& fields, int columns, int rows)
{
    // The check refuses a size only when both counts are positive and their product exceeds the
    // limit.
    if (columns <= 0 || rows <= 0 || GridProduct(columns, rows) > 0)
        return true;
    // The larger of the two sizes is the one to blame.
    (columns >= rows ? fields.value1 : fields.value2) = "????";
    return false;
}

int CBox::ParseFields(CFigureFields& fields, int scaled, double scale)
{
    if (!CElement::ParseFields(fields, scaled, scale))
        return 0;
    double width = 0;
    if (!ReadSize(fields.value1, scaled, scale, width))
        return 0;
    if (!ParseAngleField(fields))
        return 0;
    // The width field also gives the length, as for every segment.
    m_length = width;
    // The length and handle are set before the height is read, so they are already changed even
    // when the height field fails.
    m_handleOffset = m_length * m_direction;

    double height = 0;
    if (!ReadSize(fields.value2, scaled, scale, height))
        return 0;
    // A grid larger than a figure may sample is refused, not allocated later.
    if (!GridFits(fields, GridCount(width, 1), GridCount(height, 1)))
        return 0;
    // The extent is (H/2, W/2), matching W = 2 ey and H = 2 ex; the sample count is left for the
    // next build.
    LayOutBox(Vec2(height / 2, width / 2), false);
    return 1;
}

const CFigureClass* CBoxTrace::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::BoxTrace);
}

const CFigureClass* CBoxTraceFilter::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::BoxTraceFilter);
}

CBoxSampling::CBoxSampling()
{
    // m_useFilter is forced to 0 here, in the other constructor and after loading, so a file
    // cannot turn the kernel on for a sampling box.
    m_useFilter = 0;
}

CBoxSampling::CBoxSampling(double x1, double y1, double x2, double y2, COLORREF penColor,
                           int penWidth)
    : CBox(x1, y1, x2, y2, penColor, penWidth)
{
    m_useFilter = 0;
}

const CFigureClass* CBoxSampling::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::BoxSampling);
}

void CBoxSampling::Serialize(platform::CArchive& ar)
{
    CBox::Serialize(ar);
    m_useFilter = 0;
}

const CFigureClass* CBoxProfile::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::BoxProfile);
}
