#pragma once
// The zoom arithmetic of the image views: the fifteen factors, the clamped zoom index, scroll
// sizes, the zoom-about-a-point rule, the wheel and right-button rules and the part of the
// image that a repaint needs. Plain functions, so the views and the Zoom & Speed bar share them.

#include "document/RowRecord.h"
#include "figure/ViewTransform.h"

#include <array>

// A CCyclicIndex whose steps stop at the ends (the zoom index).
class CClampedIndex : public CCyclicIndex {
public:
    CClampedIndex() = default;
    CClampedIndex(int low, int high, int current, int period)
        : CCyclicIndex(low, high, current, period)
    {
    }
    int PostIncrement() override;
    int PreIncrement() override;
    int PostDecrement() override;
    int PreDecrement() override;
    // current += n (or -= n), then brought into [low, high] by whole periods.
    virtual int AddWrap(int n);
    virtual int SubtractWrap(int n);
    // Stores the value clamped to [low, high].
    void SetClamped(int value);
};

inline constexpr int kZoomCount = 15;
// Index of x1.0; the indexes below it show reduced copies.
inline constexpr int kZoomUnity = 4;
inline constexpr int kZoomMax = kZoomCount - 1;
inline constexpr std::array<double, kZoomCount> kZoomFactors = {
    0.25, 0.35, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
// The preset commands x0.25 .. x10.0 and the two step commands.
inline constexpr int ID_ZOOM_PRESET_FIRST = 32842;
inline constexpr int ID_ZOOM_PRESET_LAST = 32856;
inline constexpr int ID_ZOOM_IN = 32819;
inline constexpr int ID_ZOOM_OUT = 32820;
// The widest zoomed image the fitting zoom of a new image allows.
inline constexpr int kFitWidth = 800;

double ZoomFactor(int index);
int ClampZoomIndex(int index);

struct ZoomSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const ZoomSize&, const ZoomSize&) = default;
};

// max(1, floor(n f + 0.5)) on each axis: the size of a reduced copy.
ZoomSize ReducedSize(int width, int height, double factor);
// floor(n z + 0.5) on each axis: the scroll size of an image enlarged by z.
ZoomSize ScaledSize(int width, int height, double zoom);

// Page and line scroll steps (square) for a factor.
struct ScrollSteps {
    int page = 0;
    int line = 0;
};
ScrollSteps ScrollStepsFor(double zoom);

// The zoom index at which a new image opens: x1.0, stepped down while the zoomed width is
// more than 800 pixels.
int FittingZoomIndex(int imageWidth);

// Zoom about a point. `anchor` is the client point that keeps its image point (the armed zoom
// point, or the client centre); `client` the client rectangle. Returns the logical point at
// which the anchored image point lies at the new factor.
ViewPoint ZoomTarget(const ViewRect& client, ViewPoint scroll, ViewPoint anchor, double oldZoom,
                     double newZoom);
// The centre of a client rectangle as the zoom rule takes it (integer division).
ViewPoint ClientCentre(const ViewRect& client);
// The scroll position that puts `target` under the client point `at`: per axis target - at,
// 0 when negative or when the axis has no scroll bar (total <= client), at most total - client.
ViewPoint ScrollToPut(ViewPoint target, ViewPoint at, ZoomSize total, ZoomSize client);

// Mouse-wheel rule: Alt makes the flags count as Shift alone; Shift alone zooms about the
// cursor, Ctrl alone scrolls horizontally, anything else vertically.
enum class WheelAction { Zoom, ScrollHorizontal, ScrollVertical };
struct WheelFlags {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool buttons = false;  // any mouse button held
};
WheelAction WheelActionFor(const WheelFlags& flags);

// Right-button menus: 158 while the view holds the mouse for an edit with a tool other than
// Dot, else 157.
inline constexpr int IDR_MENU_VIEW = 157;
inline constexpr int IDR_MENU_EDIT = 158;
int RightButtonMenu(bool captured, int tool);

// The image part that a repaint of the logical area needs at z > 1: the source rectangle
// (trunc(left / z), trunc(top / z), trunc(width / z) + 2, trunc(height / z) + 2, limited to the
// image) and where it lands (trunc(z sx), trunc(z sy), trunc(z sw), trunc(z sh)).
struct SourceSpan {
    int sx = 0, sy = 0, sw = 0, sh = 0;
    ViewRect dest;
};
SourceSpan EnlargedSource(const ViewRect& area, double zoom, int width, int height);
// Whether two rectangles (left, top, right, bottom; right and bottom excluded) overlap.
inline bool RectsMeet(const ViewRect& a, const ViewRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Whether `inner` lies wholly within `outer`.
inline bool RectContains(const ViewRect& outer, const ViewRect& inner)
{
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}
