#pragma once
// The point figures: a single point (CDot), the ending point of chain tracing (CDotEnd) and the
// points of chains. A chain is nothing but its points joined by their previous and next links;
// the six chain classes behave alike and differ in kind only.

#include "figure/Element.h"

class CDot : public CElement {
public:
    CDot() = default;
    CDot(double x, double y, COLORREF penColor, int penWidth);

    const CFigureClass* GetRuntimeClass() const override;
    int IsDot() const override;
    // Unfilled points: the marker Draw draws (the pixel of a point of no pen width).
    bool GetMarker(double zoom, FigureMarker& marker) const override;
    // The image value at the point (bilinear, through the kernel when it applies); 0 without an
    // image. Nothing is remembered.
    double GetMeanBrightness(const CDib* image) override;
};

class CDotEnd : public CDot {
public:
    using CDot::CDot;
    const CFigureClass* GetRuntimeClass() const override;
};

class CChain : public CDot {
public:
    CChain() = default;
    // Links the new point after `prev` (whose next link becomes this point); `next` is stored
    // as given and not touched.
    CChain(double x, double y, COLORREF penColor, int penWidth, CElement* prev = nullptr,
           CElement* next = nullptr);
    // Takes itself out of its chain first.
    ~CChain() override;

    const CFigureClass* GetRuntimeClass() const override;
    void Serialize(platform::CArchive& ar) override;
    // A copy linked in right after this point.
    std::unique_ptr<CElement> CloneAfter() override;
    // The point and its neighbours, with a margin of 10 pixels whatever the drag.
    ViewRect GetInvalidRect(double zoom, int dragging) const override;
    int IsDot() const override;
    int IsChain() const override;
    // Chain points draw their links too.
    bool GetMarker(double zoom, FigureMarker& marker) const override;
    // The link line to the previous point and the marker, later points in the inverted colour.
    void DrawShape(CDrawSurface& dc, double zoom, const CElement* selected) override;
    ViewPoint GetPivotPoint(double zoom) const override;
    void DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom) override;
};

class CChainBase : public CChain {
public:
    using CChain::CChain;
    const CFigureClass* GetRuntimeClass() const override;
};

class CChainGuide : public CChain {
public:
    using CChain::CChain;
    const CFigureClass* GetRuntimeClass() const override;
};

class CChainOscon : public CChain {
public:
    using CChain::CChain;
    const CFigureClass* GetRuntimeClass() const override;
};

class CChainRestart : public CChain {
public:
    using CChain::CChain;
    const CFigureClass* GetRuntimeClass() const override;
};

class CChainTrace : public CChain {
public:
    using CChain::CChain;
    const CFigureClass* GetRuntimeClass() const override;
};
