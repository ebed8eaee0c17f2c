#pragma once
// The H-shaped ruler: two parallel bars of length 2H joined at their middles by a connector of
// length W across them. The first bar lies along the figure's axis, centred on the position:
// corners (-H, 0), (H, 0), (H, W), (-H, W), with H = m_height and W = m_width. The scale figure
// is an H laid on an object of known length; its W is that length in pixels.

#include "figure/Box.h"

class CHshape : public CBox {
public:
    CHshape() = default;
    // A single bar from the first point to the second.
    CHshape(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth);

    // Half bar length H and bar distance W as given, keeping the position and the angle (an H
    // built again from its measuring points: point 2 - point 0 is (H, W)).
    void SetBars(double height, double width);

    const CFigureClass* GetRuntimeClass() const override;
    ViewPoint GetExpandHandle(double zoom) const override;
    ViewPoint GetMoveHandle(double zoom) const override;
    ViewPoint GetHExpandHandle(double zoom) const override;
    ViewPoint GetVExpandHandle(double zoom) const override;
    ViewPoint GetRotateHandleDP(const CDrawSurface& dc, double zoom) const override;
    // Turns the H so that the middle of its second bar lies towards the point.
    void RotateTo(double x, double y) override;
    // "Expand" turns and sizes the first bar, "V_Expand" sizes it, "H_Expand" sets the bar
    // distance (Shift or Caps Lock: along the nearest image axis).
    void DragHandleTo(double x, double y) override;
    void DrawShape(CDrawSurface& dc, double zoom, const CElement* selected) override;
    ViewPoint GetPivotPoint(double zoom) const override;
    void DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom) override;
    int GetPointCount() const override;
    Vec2 GetPoint(int selector, int flag) const override;
    void FormatFields(CFigureFields& fields, int scaled, double scale) const override;
    // "L" is the bar distance, "h" the bar length.
    int ParseFields(CFigureFields& fields, int scaled, double scale) override;

protected:
    // The corners from H and W.
    void LayOutH();
    // Corner 2 holds (H, W), so W and H are read back from it as they are.
    void TakeSizesFromCorners() override;
};

class CHshapeScale : public CHshape {
public:
    using CHshape::CHshape;
    const CFigureClass* GetRuntimeClass() const override;
};
