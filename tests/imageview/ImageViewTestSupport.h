#pragma once
// Helpers of the image view tests: a host that records what the logic asks of its window, and
// small images.

#include "image/Dib.h"
#include "imageview/ZoomViewLogic.h"

#include <memory>
#include <vector>

class RecordingZoomHost : public CZoomViewHost {
public:
    ZoomSize ClientSize() const override { return client; }
    ViewPoint ScrollPosition() const override { return scroll; }
    void SetScrollSizes(ZoomSize t, ScrollSteps s) override
    {
        total = t;
        steps = s;
        ++scrollSizeCalls;
    }
    void ScrollTo(ViewPoint p) override { scroll = p; }
    void Invalidate(bool erase) override { invalidations.push_back(erase ? 1 : 0); }
    void InvalidateLogical(const ViewRect& area, bool erase) override { areas.push_back(area); }
    void PostStep() override { ++steps_posted; }
    void Activate() override { ++activations; }
    void ShowZoomPosition(int index) override { zoomShown.push_back(index); }
    // The pointer asked for; it stays where it was unless `pointerMoves` is set.
    bool PutCursorOn(ViewPoint p) override
    {
        cursor = p;
        return pointerMoves;
    }
    bool HasMouseCapture() const override { return captured; }
    void CaptureMouse() override { captured = true; }
    void ReleaseMouse() override { captured = false; }
    void ShowGraphWindow() override { ++graphShown; }

    ZoomSize client{400, 300};
    ViewPoint scroll;
    ZoomSize total;
    ScrollSteps steps;
    int scrollSizeCalls = 0;
    std::vector<int> invalidations;
    std::vector<ViewRect> areas;
    int steps_posted = 0;
    int activations = 0;
    std::vector<int> zoomShown;
    ViewPoint cursor;
    bool pointerMoves = false;
    bool captured = false;
    int graphShown = 0;
};

// An 8-bit grey image (grey ramp) whose pixel (r, c) is (r * 7 + c * 3) & 255, or `fill`.
inline std::unique_ptr<CDib> GreyImage(int width, int height, int fill = -1)
{
    auto image = std::make_unique<CDib>(width, height, 8);
    image->SetColorTable(nullptr, 0);
    image->m_pixelKind = 1;
    image->m_colorFlag = 0;
    image->CreateSection();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            image->RowPtr(r)[c] =
                static_cast<std::uint8_t>(fill >= 0 ? fill : (r * 7 + c * 3) & 255);
    return image;
}

inline std::unique_ptr<CDib> ColourImage(int width, int height)
{
    auto image = std::make_unique<CDib>(width, height, 24);
    image->CreateSection();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < 3 * width; ++c)
            image->RowPtr(r)[c] = static_cast<std::uint8_t>((r * 5 + c) & 255);
    return image;
}
