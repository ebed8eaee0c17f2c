#pragma once
// A point of a stereo-pair chain: a short line from a point in one image of a stereo pair (the
// position) to the matching point in the other (the end point), linked to its neighbours like
// the points of a chain. The pen colour draws the links, the fill colour the line of the pair.

#include "figure/Line.h"

class CChainStereo : public CLine {
public:
    CChainStereo() = default;
    // Links the new point after `prev` when there is one.
    CChainStereo(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth,
                 CElement* prev = nullptr);
    // Takes itself out of its chain first.
    ~CChainStereo() override;

    const CFigureClass* GetRuntimeClass() const override;
    void Serialize(platform::CArchive& ar) override;
    // The colour of the pair's line, never of the links.
    void SetColor(COLORREF color) override;
    std::unique_ptr<CElement> CloneAfter() override;
    ViewPoint GetHExpandHandle(double zoom) const override;
    // Only the mouse's horizontal coordinate counts: the length may become negative, the
    // direction stays.
    void DragHandleTo(double x, double y) override;
    // This pair and its neighbours' pairs, with a margin of 10 pixels whatever the drag.
    ViewRect GetInvalidRect(double zoom, int dragging) const override;
    int IsDot() const override;
    int IsChain() const override;
    void DrawShape(CDrawSurface& dc, double zoom, const CElement* selected) override;
    ViewPoint GetPivotPoint(double zoom) const override;
    ViewPoint GetFarEndPoint(double zoom) const override;
    void DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom) override;
};
