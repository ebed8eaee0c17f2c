#pragma once
// Helpers of the image view tests: a host that records what the logic asks of its window, and
// small images.

#include "image/Dib.h"
#include "imageview/ZoomViewLogic.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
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

// A 64 x 48 grey still: a bright square (200, rows and columns 5 .. 24) on 40.
inline std::unique_ptr<CDib> BrightSquareStill()
{
    auto still = GreyImage(64, 48, 40);
    for (int r = 5; r < 25; ++r)
        std::memset(still->RowPtr(r) + 5, 200, 20);
    return still;
}

// The values of a result file's lines after its `header` line: the second column by the first
// (a row or frame number).
inline std::map<int, double> ValuesByNumber(const std::string& file, const std::string& header)
{
    std::map<int, double> values;
    std::istringstream text(file);
    bool body = false;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!body) {
            body = line == header;
            continue;
        }
        std::replace(line.begin(), line.end(), ',', ' ');
        std::istringstream cells(line);
        double number = 0, value = 0;
        if (cells >> number >> value)
            values[static_cast<int>(number)] = value;
    }
    return values;
}
