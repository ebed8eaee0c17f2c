/*
 * Supplies the integer and geometry helpers for the zoomed image view: a bounded index stepped or
 * wrapped within its limits, zoom-table lookups and rounded scaled sizes, scroll steps, the zoom
 * chosen to fit an image width, and the scroll that keeps an anchored image pixel in place across
 * a zoom change. It also maps wheel modifiers to an action and computes which source pixels and
 * destination rectangle an enlarged repaint needs.
 */
#include "imageview/ZoomMath.h"

#include <algorithm>
#include <cmath>

// Returns the value before the step; at m_nHigh the index stays there, so 5 with high 5 returns 5
// and remains 5.
int CClampedIndex::PostIncrement()
{
    const int value = m_nCurrent;
    if (m_nCurrent < m_nHigh)
        ++m_nCurrent;
    return value;
}

int CClampedIndex::PreIncrement()
{
    if (m_nCurrent < m_nHigh)
        ++m_nCurrent;
    return m_nCurrent;
}

int CClampedIndex::PostDecrement()
{
    const int value = m_nCurrent;
    if (m_nCurrent > m_nLow)
        --m_nCurrent;
    return value;
}

int CClampedIndex::PreDecrement()
{
    if (m_nCurrent > m_nLow)
        --m_nCurrent;
    return m_nCurrent;
}

int CClampedIndex::AddWrap(int n)
{
    m_nCurrent += n;
    Normalize();
    return m_nCurrent;
}

int CClampedIndex::SubtractWrap(int n)
{
    m_nCurrent -= n;
    Normalize();
    return m_nCurrent;
}

void CClampedIndex::SetClamped(int value)
{
    m_nCurrent = std::clamp(value, m_nLow, m_nHigh);
}

int ClampZoomIndex(int index)
{
    return std::clamp(index, 0, kZoomMax);
}

double ZoomFactor(int index)
{
    return kZoomFactors[static_cast<std::size_t>(ClampZoomIndex(index))];
}

// Rounds half up and never goes below 1 pixel: a width of 3 at factor 0.1 gives floor(0.8) = 0,
// raised to 1; ScaledSize below can return 0.
ZoomSize ReducedSize(int width, int height, double factor)
{
    return {std::max(1, FloorToInt(width * factor + 0.5)),
            std::max(1, FloorToInt(height * factor + 0.5))};
}

ZoomSize ScaledSize(int width, int height, double zoom)
{
    return {FloorToInt(width * zoom + 0.5), FloorToInt(height * zoom + 0.5)};
}

// The zoom is truncated into k, so 5.0 gives {200, 40}, while 1.5 gives k = 1 and {80, 16}; zooms
// up to 1 use fixed steps.
ScrollSteps ScrollStepsFor(double zoom)
{
    const int k = static_cast<int>(zoom);
    if (zoom > 7.0)
        return {20 * k, 4 * k};
    if (zoom > 4.0)
        return {40 * k, 8 * k};
    if (zoom > 1.0)
        return {80 * k, 16 * k};
    return {100, 10};
}

// Steps down from the unity index until the rounded zoomed width is at most kFitWidth, stopping at
// index 0 even if it still does not fit.
int FittingZoomIndex(int imageWidth)
{
    int index = kZoomUnity;
    while (index > 0 && FloorToInt(imageWidth * ZoomFactor(index) + 0.5) > kFitWidth)
        --index;
    return index;
}

ViewPoint ClientCentre(const ViewRect& client)
{
    return {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
}

// The anchor is a client point; its image pixel comes from the old zoom, and the remainder r keeps
// centre offsets, e.g. new zoom 4 with centre x 250 gives r.x = 2.
ViewPoint ZoomTarget(const ViewRect& client, ViewPoint scroll, ViewPoint anchor, double oldZoom,
                     double newZoom)
{
    const ViewPoint a{scroll.x + anchor.x, scroll.y + anchor.y};
    const int px = TruncToInt(a.x / oldZoom);
    const int py = TruncToInt(a.y / oldZoom);
    // At large factors the view centre keeps its place inside the enlarged pixel.
    const int k = static_cast<int>(newZoom);
    const ViewPoint c = ClientCentre(client);
    const ViewPoint r = k >= 2 ? ViewPoint{c.x % k, c.y % k} : ViewPoint{0, 0};
    return {TruncToInt(px * newZoom) + r.x, TruncToInt(py * newZoom) + r.y};
}

ViewPoint ScrollToPut(ViewPoint target, ViewPoint at, ZoomSize total, ZoomSize client)
{
    // Scrolls so that target lands at `at`, limited to the scrollable range; an axis that fits the
    // client scrolls to 0.
    auto axis = [](int t, int a, int totalSize, int clientSize) {
        if (totalSize <= clientSize)
            return 0;
        return std::clamp(t - a, 0, totalSize - clientSize);
    };
    return {axis(target.x, at.x, total.cx, client.cx), axis(target.y, at.y, total.cy, client.cy)};
}

// Alt wins over everything, then any held button; Shift and Control together fall through to
// vertical scrolling.
WheelAction WheelActionFor(const WheelFlags& flags)
{
    if (flags.alt)
        return WheelAction::Zoom;
    if (flags.buttons)
        return WheelAction::ScrollVertical;
    if (flags.shift && !flags.control)
        return WheelAction::Zoom;
    if (flags.control && !flags.shift)
        return WheelAction::ScrollHorizontal;
    return WheelAction::ScrollVertical;
}

int RightButtonMenu(bool captured, int tool)
{
    return captured && tool != 32898 ? IDR_MENU_EDIT : IDR_MENU_VIEW;
}

// Two extra source pixels cover partly visible pixels at both edges; the span is then cut to the
// image, e.g. zoom 2 with area left 5 gives sx = 2.
SourceSpan EnlargedSource(const ViewRect& area, double zoom, int width, int height)
{
    SourceSpan s;
    s.sx = std::clamp(TruncToInt(area.left / zoom), 0, std::max(0, width));
    s.sy = std::clamp(TruncToInt(area.top / zoom), 0, std::max(0, height));
    s.sw = std::min(TruncToInt((area.right - area.left) / zoom) + 2, width - s.sx);
    s.sh = std::min(TruncToInt((area.bottom - area.top) / zoom) + 2, height - s.sy);
    s.sw = std::max(0, s.sw);
    s.sh = std::max(0, s.sh);
    s.dest = {TruncToInt(zoom * s.sx), TruncToInt(zoom * s.sy),
              TruncToInt(zoom * s.sx) + TruncToInt(zoom * s.sw),
              TruncToInt(zoom * s.sy) + TruncToInt(zoom * s.sh)};
    return s;
}

