#pragma once
// Boxes painted into the image. Their fill colour is a fill value (FillValue.h): an image level
// with a fraction, shown through the tone curve. "By sampling" boxes take the value from the
// image along the border of their grid, "by value" boxes from the chosen paint colour (through
// SetColor, as every paint figure).

#include "figure/Box.h"

class CBoxPaint : public CBox {
public:
    CBoxPaint() = default;
    // A filled box whose fill value is `fillValue` as given.
    CBoxPaint(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth,
              COLORREF fillValue);

    const CFigureClass* GetRuntimeClass() const override;
    // Stores the fill value whose display is `color`.
    void SetColor(COLORREF color) override;
    int IsPaint() const override;
    // The display colour of the fill value.
    COLORREF GetBrushColor(int selector) const override;
};

class CBoxPaintSmpl : public CBoxPaint {
public:
    using CBoxPaint::CBoxPaint;
    const CFigureClass* GetRuntimeClass() const override;
    // The mean grey level along the border of the grid, taken as a display level; nothing on
    // a colour image.
    void SampleFillColor(const CDib* image) override;
};

class CBoxPaintVal : public CBoxPaint {
public:
    using CBoxPaint::CBoxPaint;
    const CFigureClass* GetRuntimeClass() const override;
};
