#pragma once
// The ellipse inscribed in a box: semi-axes |ex| along the figure's x axis and |ey| along its y
// axis. It has everything of the box but its outline (360 points of the unit circle), its guide
// (the surrounding rectangle), its sampling grid (only the points inside) and its field labels;
// it does not count as a box.
//
// The tracing seed, the sampling ellipse and the histogram circle behave exactly like an
// ellipse and differ in class and kind only (the sampling ellipse never uses the kernel).

#include "figure/Box.h"

class CEllipse : public CBox {
public:
    CEllipse() = default;
    // (x1, y1) is the centre, (x2, y2) a corner of the surrounding rectangle.
    CEllipse(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth);

    const CFigureClass* GetRuntimeClass() const override;
    int IsBox() const override;
    void DrawOutlineAt(CDrawSurface& dc, double x, double y, double zoom) override;
    void DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom) override;
    void DrawOutline(CDrawSurface& dc, double zoom) override;
    // The grid points strictly inside the curve (a cos t, b sin t), t the point's polar angle.
    int BuildAreaSamples() override;
    void FormatFields(CFigureFields& fields, int scaled, double scale) const override;

protected:
    bool SamplesFullGrid() const override { return false; }

private:
    void DrawOutlineAround(CDrawSurface& dc, Vec2 origin, double zoom) const;
};

class CEllipseTrace : public CEllipse {
public:
    using CEllipse::CEllipse;
    const CFigureClass* GetRuntimeClass() const override;
};

// A tracing ellipse under another name; files decide which of the two a figure is.
class CEllipseTraceFilter : public CEllipseTrace {
public:
    using CEllipseTrace::CEllipseTrace;
    const CFigureClass* GetRuntimeClass() const override;
};

// Brightness sampling for the tone pane: never through the smoothing kernel, also after loading.
class CEllipseSampling : public CEllipse {
public:
    CEllipseSampling();
    CEllipseSampling(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth);
    const CFigureClass* GetRuntimeClass() const override;
    void Serialize(platform::CArchive& ar) override;
};

// The circle of density histograms.
class CEllipseHist : public CEllipse {
public:
    using CEllipse::CEllipse;
    const CFigureClass* GetRuntimeClass() const override;
};
