#pragma once
// The image view's side of the shell's bars: the controller's bar calls go to the Image Tool
// Upper bar, the figure-kind bar and the Zoom & Speed bar, and the shell reaches the view
// through its image-view link (highlighting, the figure under edit).

#include "imageview/ImageEditController.h"
#include "shell/ImageToolBar.h"

class CCiliaView;

class CShellImageViewBars : public CImageViewBars, public CImageViewLink {
public:
    explicit CShellImageViewBars(CCiliaView& view);

    // ----- CImageViewBars
    void SelectFigure(CElement* figure) override;
    void ShowImageToolUpper() override;
    COLORREF GetPaintColor() const override;
    void SetPaintColor(COLORREF color) override;
    void PickPaintColor(COLORREF color) override;
    void InitSliders(int zoomMin, int zoomMax) override;
    void InitKindList() override;
    void ShowCursorPixel(Vec2 point, int width, int height, COLORREF color) override;
    void ShowHoveredFigure(const CElement* figure) override;
    void OnFigureReleased(const CElement* figure) override;
    void ShowIntensity(int value, COLORREF color) override;
    void ShowFrameTime(int ms) override;
    void SpeedUp() override;
    void SlowDown() override;
    int SpeedIntervalMs() const override;
    int AnyChainKindVisible() const override;
    void RegisterSelectedKinds(int trackingOnly) override;
    bool AnySelectedKindHasFigures() const override;
    bool ChainTracingRunning() const override;
    void DeleteBoxTracker() override;

    // ----- CImageViewLink
    void HighlightFigure(CElement* figure) override;
    void UnhighlightFigure(CElement* figure) override;
    void InvalidateFigure(CElement* figure) override;
    CElement* FigureUnderEdit() const override;

private:
    CCiliaView& m_view;
};
