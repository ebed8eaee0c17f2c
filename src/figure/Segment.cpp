/*
 * A segment figure is a start point (m_position), a length, and an angle kept in three forms
 * (radians, degrees and unit direction), plus a width and height. SetAngleFields keeps those forms
 * in step, while loading and ParseAngleField set them directly. Sampling turns m_samplePoints by
 * m_direction about m_position into a grey or colour buffer sized from m_sampleCount. AverageRows
 * then folds the grey samples, stored row after row, into one averaged value per column.
 * m_handleOffset holds the dragged end while rotating and is reset from length and direction after
 * edits.
 */
#include "figure/Segment.h"

#include "figure/FigureArchive.h"
#include "figure/Sampling.h"
#include "image/Dib.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

CSegment::CSegment(double x1, double y1, double x2, double y2, double angle, COLORREF penColor,
                   int penWidth)
    : CElement(x1, y1, penColor, penWidth)
{
    // The length comes from the two end points but the angle is taken as passed, so m_direction
    // need not point at (x2, y2); m_handleOffset keeps the real offset.
    m_length = std::hypot(x2 - x1, y2 - y1);
    SetAngleFields(angle);
    m_handleOffset = Vec2(x2 - x1, y2 - y1);
}

CSegment::~CSegment() = default;

const CFigureClass* CSegment::GetRuntimeClass() const
{
    return &GetFigureClass(FigureClassId::Segment);
}

void CSegment::SetAngleFields(double radians)
{
    // Radians are stored unwrapped: 4 stays 4, giving about 229.18 degrees.
    m_angle = radians;
    m_angleDegrees = radians * kRadToDeg;
    m_direction = Vec2(std::cos(radians), std::sin(radians));
}

void CSegment::Serialize(platform::CArchive& ar)
{
    CElement::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteDouble(m_angleDegrees);
        ar.WriteDouble(m_angle);
        ar.WriteDouble(m_length);
        ar.WriteDouble(m_width);
        ar.WriteDouble(m_height);
        ar.WriteDouble(m_direction.real());
        ar.WriteDouble(m_direction.imag());
        return;
    }
    double v[7];
    for (double& value : v)
        value = ReadFigureValue(ar);
    // Taken as stored: the angle forms are not recomputed from one another.
    m_angleDegrees = v[0];
    m_angle = v[1];
    m_length = v[2];
    m_width = v[3];
    m_height = v[4];
    m_direction = Vec2(v[5], v[6]);
    // Loading turns filtered sampling on and empties the buffers, so the next sampling call finds
    // a size mismatch and allocates afresh.
    m_useFilter = 1;
    m_greyBuffer.clear();
    m_colorBuffer.clear();
    m_profile.clear();
}

void CSegment::KeepSizesInFileRange()
{
    // Only sizes and the handle offset are clamped; the angle fields are left as they are.
    m_length = ClampFigureValue(m_length, kMaxFigureCoordinate);
    m_width = ClampFigureValue(m_width, kMaxFigureCoordinate);
    m_height = ClampFigureValue(m_height, kMaxFigureCoordinate);
    m_handleOffset = Vec2(ClampFigureValue(m_handleOffset.real(), kMaxFigureCoordinate),
                          ClampFigureValue(m_handleOffset.imag(), kMaxFigureCoordinate));
}

bool CSegment::ValuesFitFile() const
{
    return CElement::ValuesFitFile() && IsSaneFigureValue(m_angleDegrees) &&
           IsSaneFigureValue(m_angle) && IsSaneFigureValue(m_length) &&
           IsSaneFigureValue(m_width) && IsSaneFigureValue(m_height) &&
           IsSaneFigureValue(m_direction.real()) && IsSaneFigureValue(m_direction.imag());
}

void CSegment::CopyFrom(const CElement& other)
{
    CElement::CopyFrom(other);
    // Segment fields are copied only from another segment; from any other element only the base
    // part is. Either way the grid sizes and profile are reset, so AverageRows returns 0 until a
    // grid is set again.
    if (const auto* s = dynamic_cast<const CSegment*>(&other)) {
        m_length = s->m_length;
        m_angleDegrees = s->m_angleDegrees;
        m_angle = s->m_angle;
        m_direction = s->m_direction;
        m_width = s->m_width;
        m_height = s->m_height;
        m_useFilter = s->m_useFilter;
    }
    m_columns = 0;
    m_rows = 0;
    m_outsideCount = 0;
    m_profile.clear();
}

Vec2 CSegment::GetEndPoint() const
{
    // E.g. position (10, 20), length 5 and angle 0 give (15, 20).
    return m_position + m_length * m_direction;
}

void CSegment::RotateTo(double x, double y)
{
    // Only the direction follows the pointer and the length is kept; position (0, 0) and pointer
    // (0, 3) give angle pi/2.
    m_handleOffset = Vec2(x, y) - m_position;
    SetAngleFields(std::atan2(m_handleOffset.imag(), m_handleOffset.real()));
}

double CSegment::NormalizeAngle(double angle)
{
    constexpr double pi = std::numbers::pi;
    // Depending on the edit mode, `angle` selects a quarter or half turn added to m_angle; in
    // EDIT_EXPAND an angle of -1 (below 0 but not below -pi/2) takes off a quarter turn.
    switch (m_editMode) {
        case EDIT_EXPAND:
            if (angle < -pi / 2)
                m_angle -= pi;
            else if (angle < 0)
                m_angle -= pi / 2;
            else if (angle > pi / 2)
                m_angle += pi / 2;
            break;
        case EDIT_H_EXPAND:
            if (angle < 0.00001)
                m_angle += pi;
            break;
        case EDIT_V_EXPAND:
            if (angle < -pi / 2 || angle > pi / 2)
                m_angle += pi;
            break;
        default:
            break;
    }
    // Rebuilding the direction and taking atan2 wraps m_angle into (-pi, pi]: 1.4 pi comes back as
    // -0.6 pi.
    m_direction = Vec2(std::cos(m_angle), std::sin(m_angle));
    m_angle = std::atan2(m_direction.imag(), m_direction.real());
    m_angleDegrees = m_angle * kRadToDeg;
    // The difference is not wrapped: a handle at angle 3 against a settled angle of -3 gives 6.
    return std::atan2(m_handleOffset.imag(), m_handleOffset.real()) - m_angle;
}

void CSegment::BeginRotate()
{
    // Puts the handle at the segment's current end, so a rotation begins from the figure's own
    // angle.
    m_handleOffset = m_length * m_direction;
}

double CSegment::GetWidth() const
{
    return m_width;
}
double CSegment::GetHeight() const
{
    return m_height;
}
void CSegment::SetAngle(double radians)
{
    SetAngleFields(radians);
}
double CSegment::GetAngle() const
{
    return m_angle;
}
double CSegment::GetAngleDegrees() const
{
    return m_angleDegrees;
}
double CSegment::GetLength() const
{
    return m_length;
}
void CSegment::SetLength(double length)
{
    // Only the length changes; m_handleOffset keeps its old value until BeginRotate or ParseFields
    // resets it.
    m_length = length;
}

double* CSegment::AllocSampleBuffer()
{
    // A non-positive sample count returns null and leaves the buffer as it was; otherwise the
    // buffer is refilled with zeros.
    if (m_sampleCount <= 0)
        return nullptr;
    m_greyBuffer.assign(static_cast<std::size_t>(m_sampleCount), 0.0);
    return m_greyBuffer.data();
}

double* CSegment::AllocColorBuffer()
{
    if (m_sampleCount <= 0)
        return nullptr;
    m_colorBuffer.assign(3 * static_cast<std::size_t>(m_sampleCount), 0.0);
    return m_colorBuffer.data();
}

int CSegment::SampleGrey(const CDib* image)
{
    // Reset first, so a null image or a failed allocation reports 0 outside.
    m_outsideCount = 0;
    if (!image)
        return 0;
    // A buffer made for another grid is made again, so sampling never writes past it.
    if (m_greyBuffer.size() != static_cast<std::size_t>(std::max(m_sampleCount, 0)) &&
        !AllocSampleBuffer())
        return 0;
    // Also reached when m_sampleCount is 0 and the empty buffer already matched it.
    if (m_greyBuffer.empty())
        return 0;
    // Reads no more points than both the buffer and the point list hold; if the list is shorter,
    // the buffer's tail keeps its earlier values.
    const int count = static_cast<int>(std::min(m_greyBuffer.size(), m_samplePoints.size()));
    const bool kernel = KernelApplies(m_useFilter);
    // The wait cursor is shown only for kernel sampling and lasts until the function returns.
    std::optional<platform::WaitCursor> wait;
    if (kernel)
        wait.emplace();
    m_outsideCount = SampleGreyPoints(*image, m_samplePoints.data(), count, m_position, m_direction,
                                      kernel, m_greyBuffer.data());
    return m_outsideCount;
}

const double* CSegment::SampleColor(const CDib* image)
{
    if (!image)
        return nullptr;
    if (m_colorBuffer.size() != 3 * static_cast<std::size_t>(std::max(m_sampleCount, 0)) &&
        !AllocColorBuffer())
        return nullptr;
    if (m_colorBuffer.empty())
        return nullptr;
    // Three doubles (blue, green, red) per sample, so the buffer size is divided by 3.
    const int count = static_cast<int>(std::min(m_colorBuffer.size() / 3, m_samplePoints.size()));
    SampleColorPoints(*image, m_samplePoints.data(), count, m_position, m_direction,
                      KernelApplies(m_useFilter), m_colorBuffer.data());
    return m_colorBuffer.data();
}

int CSegment::AverageRows()
{
    // Returns 0 unless the grey buffer holds exactly m_rows × m_columns samples, with the product
    // taken in 64 bits so it cannot overflow.
    if (m_greyBuffer.empty() || m_columns <= 0 || m_rows <= 0 ||
        static_cast<long long>(m_sampleCount) != static_cast<long long>(m_columns) * m_rows ||
        m_greyBuffer.size() != static_cast<std::size_t>(m_sampleCount))
        return 0;
    m_profile.assign(static_cast<std::size_t>(m_columns), 0.0);
    // E.g. 3 columns and 2 rows, buffer {1, 2, 3, 5, 6, 7}, give profile {3, 4, 5}.
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_columns; ++c)
            m_profile[c] += m_greyBuffer[static_cast<std::size_t>(r) * m_columns + c];
    for (double& v : m_profile)
        v /= m_rows;
    return m_columns;
}

const double* CSegment::GetProfile() const
{
    return m_profile.empty() ? nullptr : m_profile.data();
}

double CSegment::GetMeanBrightness(const CDib* image)
{
    if (image != m_lastImage) {
        m_lastImage = image;
        if (!image)
            return 0.0;
    }
    double sum = 0.0;
    return MeanBrightness(image, sum);
}

double CSegment::GetTotalBrightness(const CDib* image)
{
    if (image != m_lastImage) {
        m_lastImage = image;
        if (!image)
            return 0.0;
    }
    double sum = 0.0;
    // The total is the sum MeanBrightness leaves in its second argument; its mean result is
    // dropped.
    MeanBrightness(image, sum);
    return sum;
}

void CSegment::ReportOutsideSampling()
{
    platform::Beep(2);
    platform::SetStatusText(kOutsideSamplingText, 0);
}

void CSegment::FormatFields(CFigureFields& fields, int scaled, double scale) const
{
    CElement::FormatFields(fields, scaled, scale);
    // Built and moved in: a literal assigned here trips a false -Wrestrict of GCC 12 at -O3.
    fields.label1 = std::string("L");
    // Two decimals after a leading space.
    fields.angle = platform::Format(" %.2f", m_angleDegrees);
    fields.value1 = FormatCoordinate(m_length, scaled, scale);
}

int CSegment::ParseFields(CFigureFields& fields, int scaled, double scale)
{
    double y = 0, x = 0;
    if (!ReadField(fields.hy, y) || !FieldToPixels(fields.hy, y, scaled, scale, y))
        return 0;
    if (!ReadField(fields.vx, x) || !FieldToPixels(fields.vx, x, scaled, scale, x))
        return 0;
    // The position is stored and marked edited before length and angle are read, so a later bad
    // field still leaves the new position.
    m_position = Vec2(x, y);
    MarkEdited();

    double length = 0;
    if (!ReadField(fields.value1, length) ||
        !FieldToPixels(fields.value1, length, scaled, scale, length))
        return 0;
    // A bad length or angle returns 0 before m_length is set, so the old length stays.
    if (!ParseAngleField(fields))
        return 0;
    m_length = length;
    // The handle is put back at the segment's end for the new length and angle.
    m_handleOffset = m_length * m_direction;
    return 1;
}

bool CSegment::ParseAngleField(CFigureFields& fields)
{
    double degrees = 0;
    if (!ReadField(fields.angle, degrees) || !IsSaneFigureValue(degrees)) {
        // The field text is replaced so the bad entry shows.
        fields.angle = "????";
        return false;
    }
    // Into (-180, 180), keeping the sign: 190 gives 10, -190 gives -10, 180 gives 0.
    const double turns = std::trunc(degrees * 0.005555555555555556);
    m_angleDegrees = degrees - turns * 180.0;
    m_angle = m_angleDegrees * kDegToRad;
    m_direction = Vec2(std::cos(m_angle), std::sin(m_angle));
    return true;
}
