#pragma once
// Ellipses painted into the image, the twins of the painted boxes (BoxPaint.h); the "by
// sampling" ellipse takes its value from the image along its 360-point outline.

#include "figure/Ellipse.h"

class CEllipsePaint : public CEllipse {
public:
    CEllipsePaint() = default;
    // A filled ellipse whose fill value is `fillValue` as given.
    CEllipsePaint(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth,
                  COLORREF fillValue);

    const CFigureClass* GetRuntimeClass() const override;
    void SetColor(COLORREF color) override;
    int IsPaint() const override;
    COLORREF GetBrushColor(int selector) const override;
};

class CEllipsePaintSmpl : public CEllipsePaint {
public:
    using CEllipsePaint::CEllipsePaint;
    const CFigureClass* GetRuntimeClass() const override;
    // The mean grey level along the outline, taken as a display level; nothing on a colour
    // image.
    void SampleFillColor(const CDib* image) override;
};

class CEllipsePaintVal : public CEllipsePaint {
public:
    using CEllipsePaint::CEllipsePaint;
    const CFigureClass* GetRuntimeClass() const override;
};
