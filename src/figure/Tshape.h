#pragma once
// The T-shaped ruler: a bar through the position across the figure's axis and a stem from the
// position along it. With stem length L and half bar width h the corners are (0, -h), (L, -h),
// (L, h), (0, h); W = 2h and H = 2L keep their signs. The reference T-shapes differ in kind
// and in their third measuring point only.

#include "figure/Box.h"

class CTshape : public CBox {
public:
    CTshape() = default;
    // Unturned, the bar centred on the first point, the stem reaching the second point's row
    // and the half bar width its column distance.
    CTshape(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth);

    const CFigureClass* GetRuntimeClass() const override;
    // The box drag, then the T corners from the new corner 2.
    void DragHandleTo(double x, double y) override;
    void DrawShape(CDrawSurface& dc, double zoom, const CElement* selected) override;
    ViewPoint GetPivotPoint(double zoom) const override;
    void DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom) override;
    int GetPointCount() const override;
    void FormatFields(CFigureFields& fields, int scaled, double scale) const override;
    // "W" is the bar's full width, "L" the stem length.
    int ParseFields(CFigureFields& fields, int scaled, double scale) override;

protected:
    // The T corners from corner 2 = (L, h).
    void LayOutT(Vec2 corner2);
};

// The reference normal of the image layer: its point 3 is always (0, 0).
class CTshapeRef : public CTshape {
public:
    using CTshape::CTshape;
    const CFigureClass* GetRuntimeClass() const override;
    Vec2 GetPoint(int selector, int flag) const override;
};

// The reference normal of the reference layer: its point 3 is always (1, 0).
class CTshapeRefRef : public CTshape {
public:
    using CTshape::CTshape;
    const CFigureClass* GetRuntimeClass() const override;
    Vec2 GetPoint(int selector, int flag) const override;
};
