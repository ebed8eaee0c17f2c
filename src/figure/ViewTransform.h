#pragma once
// Image points to view points and back. A view point is an integer point in the view's logical
// coordinates at a zoom: X horizontal (from the image point's y), Y vertical (from its x).

#include "figure/Vec2.h"

struct ViewPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ViewPoint&, const ViewPoint&) = default;
};

// left, top, right, bottom
struct ViewRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// floor / trunc of a double as an int, limited to the int range (NaN gives 0) so that broken
// values never make the conversion undefined.
int FloorToInt(double v);
int TruncToInt(double v);

// X = floor(z (p.y - ViewOrigin.y) + 0.5), Y = floor(z (p.x - ViewOrigin.x) + 0.5), with half a
// pixel added to p first when z > 1.
ViewPoint ImageToView(Vec2 p, double zoom);
// The reverse of a logical point: (Y / z, X / z), less half a pixel when z > 1. A zoom that is
// not positive counts as 1.
Vec2 ViewToImage(ViewPoint v, double zoom);

// The rectangle a figure invalidates around the image box [low, high] with the margin m:
// trunc(trunc(low.y - m) z), trunc(trunc(low.x - m) z), trunc(trunc(high.y + m) z),
// trunc(trunc(high.x + m) z). ViewOrigin is not subtracted.
ViewRect InvalidRectAround(Vec2 low, Vec2 high, double margin, double zoom);
// The smallest box holding both corners' box and p.
void WidenBox(Vec2& low, Vec2& high, Vec2 p);
