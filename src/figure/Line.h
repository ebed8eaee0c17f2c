#pragma once
// The straight line and its kin. A line runs from its position (the start) over m_length in the
// direction of its angle; its pen width is also the number of parallel strips it samples. The
// reference, FFT and peak lines behave exactly like a line and differ in class and kind only.

#include "figure/Segment.h"

class CLine : public CSegment {
public:
    CLine() = default;
    // The angle is atan2 of p2 - p1.
    CLine(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth);

    const CFigureClass* GetRuntimeClass() const override;
    ViewPoint GetExpandHandle(double zoom) const override;
    // Pulls the end to the mouse; Shift or Caps Lock keep only the larger component.
    void DragHandleTo(double x, double y) override;
    ViewRect GetInvalidRect(double zoom, int dragging) const override;
    int IsLine() const override;
    void DrawShape(CDrawSurface& dc, double zoom, const CElement* selected) override;
    ViewPoint GetPivotPoint(double zoom) const override;
    void DrawOutlineAt(CDrawSurface& dc, double x, double y, double zoom) override;
    // Drawn only while the grabbed point lies beyond the line's end.
    void DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom) override;
    int GetPointCount() const override;
    Vec2 GetPoint(int selector, int flag) const override;
    // Samples at the whole distances 0 .. trunc(length) from the start in `rows` strips one
    // pixel apart, centred on the line, strip after strip. A negative length has none.
    int BuildLineSamples(int rows) override;
    double MeanBrightness(const CDib* image, double& sum) override;

    // The samples along the line as an 8-bit image, one strip per row; the line owns it. Null
    // when there is nothing to sample or the image cannot be made. `passThrough` goes to the
    // image fill and is not read here.
    virtual CDib* MakeProfileImage(const CDib* image, int passThrough);
    virtual int DeleteAttachment();

private:
    // m_rows, m_columns and m_sampleCount of the grid with `rows` strips; returns the count.
    int SizeLineGrid(int rows);
    // The offset of the first strip across the line.
    double FirstStrip() const;
};

class CLineRef : public CLine {
public:
    using CLine::CLine;
    const CFigureClass* GetRuntimeClass() const override;
};

class CLineFFT : public CLine {
public:
    using CLine::CLine;
    const CFigureClass* GetRuntimeClass() const override;
};

class CLinePeak : public CLine {
public:
    using CLine::CLine;
    const CFigureClass* GetRuntimeClass() const override;
};
