#pragma once
// The selection box: the rectangle of the image that the image view copies. Unlike every other
// box it is anchored at a corner: the position is the corner where the selection started and
// corner 2 = (ex, ey) the opposite one; the corners are (0, 0), (ex, 0), (ex, ey), (0, ey),
// W = ey and H = ex in full, and the grid has floor(|W| + 0.5) x floor(|H| + 0.5) points.

#include "figure/Box.h"

class CBoxSelect : public CBox {
public:
    CBoxSelect() = default;
    // From the anchor corner (x1, y1) to the opposite corner (x2, y2).
    CBoxSelect(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth);

    const CFigureClass* GetRuntimeClass() const override;
    // The box record; the selection layout is imposed again after storing and after loading.
    void Serialize(platform::CArchive& ar) override;
    ViewPoint GetMoveHandle(double zoom) const override;
    ViewPoint GetHExpandHandle(double zoom) const override;
    ViewPoint GetVExpandHandle(double zoom) const override;
    ViewPoint GetRotateHandleDP(const CDrawSurface& dc, double zoom) const override;
    void DragHandleTo(double x, double y) override;
    ViewPoint GetPivotPoint(double zoom) const override;
    // The selection in the image at the zoom, clipped to the image and never inverted; (0, 0,
    // 1, 1) for a turned selection.
    ViewRect GetImageRect(const CDib* image, double zoom) const override;
    // The row and column where the selection starts (never negative).
    Vec2 GetImageOrigin() const override;
    int ParseFields(CFigureFields& fields, int scaled, double scale) override;

protected:
    void TakeSizesFromCorners() override { LayOutSelection(GetExtent()); }

private:
    void LayOutSelection(Vec2 extent);
};
