#pragma once
// CSegment, the base of every figure with an orientation: lines, boxes, ellipses and the T- and
// H-shaped rulers. It adds an angle (radians, degrees and its direction (cos, sin)), a length,
// the sizes W and H, an integer sampling grid, grey and colour sample buffers, the count of
// samples that read outside the image and a row-average profile.
//
// A point p of the figure's own frame lies at position + p turned by m_direction.

#include "figure/Element.h"

#include <string_view>
#include <vector>

// Shown on the status bar when a measurement read pixels outside the image.
inline constexpr std::string_view kOutsideSamplingText = "ビットマップ範囲外サンプリング!";

class CSegment : public CElement {
public:
    // The empty segment of the archive: direction (0, 0).
    CSegment() = default;
    // Position (x1, y1), length |p2 - p1|, handle offset p2 - p1; the angle is given, not
    // derived from the points.
    CSegment(double x1, double y1, double x2, double y2, double angle, COLORREF penColor,
             int penWidth);
    ~CSegment() override;

    const CFigureClass* GetRuntimeClass() const override;
    void Serialize(platform::CArchive& ar) override;
    bool ValuesFitFile() const override;
    // The element attributes and the length, angle fields, W, H and filtered-sampling flag; the
    // grid and the outside count start over, the profile goes, buffers and samples stay.
    void CopyFrom(const CElement& other) override;
    Vec2 GetEndPoint() const override;
    void RotateTo(double x, double y) override;
    double NormalizeAngle(double angle) override;
    void BeginRotate() override;
    double GetWidth() const override;
    double GetHeight() const override;
    void SetAngle(double radians) override;
    double GetAngle() const override;
    double GetAngleDegrees() const override;
    double GetLength() const override;
    void SetLength(double length) override;
    int SampleGrey(const CDib* image) override;
    const double* SampleColor(const CDib* image) override;
    double* AllocSampleBuffer() override;
    double* AllocColorBuffer() override;
    int AverageRows() override;
    const double* GetProfile() const override;
    double GetMeanBrightness(const CDib* image) override;
    double GetTotalBrightness(const CDib* image) override;
    void FormatFields(CFigureFields& fields, int scaled, double scale) const override;
    int ParseFields(CFigureFields& fields, int scaled, double scale) override;

    Vec2 GetDirection() const { return m_direction; }
    // The grey samples of the last sampling, m_sampleCount values (empty when there are none).
    const std::vector<double>& GetGreyBuffer() const { return m_greyBuffer; }
    int GetProfileLength() const { return static_cast<int>(m_profile.size()); }

protected:
    // Holds the length, W, H and the handle offset within kMaxFigureCoordinate, as a file
    // carries them: the area figures call it whenever they lay themselves out.
    void KeepSizesInFileRange();
    // m_angle, m_angleDegrees and m_direction from an angle in radians.
    void SetAngleFields(double radians);
    // The angle text field in degrees, folded into (-180, 180) keeping its sign; false (the
    // field then reads "????") when it is no sane number.
    bool ParseAngleField(CFigureFields& fields);
    // The beep and the status text of a measurement that read outside the image.
    static void ReportOutsideSampling();

    int m_outsideCount = 0;
    std::vector<double> m_greyBuffer;   // empty: none
    std::vector<double> m_colorBuffer;  // blue, green, red per sample; empty: none
    double m_angleDegrees = 0.0;
    double m_length = 0.0;
    double m_width = 0.0;
    double m_height = 0.0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<double> m_profile;  // empty: none
    double m_angle = 0.0;
    Vec2 m_direction{0.0, 0.0};
};
