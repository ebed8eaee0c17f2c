/*
 * Converts between image points and integer view points at a zoom, makes the int conversions they
 * need defined for every double, and grows bounding boxes. ImageToView and ViewToImage apply the
 * same half-pixel shift above zoom 1, and InvalidRectAround scales a box without subtracting
 * ViewOrigin.
 */
#include "figure/ViewTransform.h"

#include "figure/FigureGlobals.h"

#include <climits>
#include <cmath>

namespace {

int ClampToInt(double v)
{
    // NaN is the only value unequal to itself, so it maps to 0 before any cast is tried.
    if (!(v == v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

int FloorToInt(double v)
{
    // Within the int range (NaN is not) the truncation corrected downwards is the floor, and
    // far cheaper than std::floor without SSE4.1: this runs for every point of every figure
    // drawn.
    if (v > static_cast<double>(INT_MIN) && v < static_cast<double>(INT_MAX)) {
        const int t = static_cast<int>(v);
        // Truncation goes toward zero, so negative values step down one: -2.5 truncates to -2, and
        // -2.5 < -2 gives -3, while 2.5 gives 2.
        return t - (v < static_cast<double>(t) ? 1 : 0);
    }
    return ClampToInt(std::floor(v));
}
int TruncToInt(double v)
{
    return ClampToInt(std::trunc(v));
}

ViewPoint ImageToView(Vec2 p, double zoom)
{
    double x = p.real();
    double y = p.imag();
    if (zoom > 1.0) {
        x += 0.5;
        y += 0.5;
    }
    // At zoom 2 with ViewOrigin at zero, p = (3, 1) becomes (3.5, 1.5), so X = floor(3.5) = 3 and
    // Y = floor(7.5) = 7.
    return {FloorToInt(zoom * (y - ViewOrigin.imag()) + 0.5),
            FloorToInt(zoom * (x - ViewOrigin.real()) + 0.5)};
}

Vec2 ViewToImage(ViewPoint v, double zoom)
{
    // NaN fails zoom > 0, so it also falls back to 1 and the divisions stay finite.
    if (!(zoom > 0.0) || !std::isfinite(zoom))
        zoom = 1.0;
    Vec2 p(v.y / zoom, v.x / zoom);
    if (zoom > 1.0)
        p -= Vec2(0.5, 0.5);
    return p;
}

ViewRect InvalidRectAround(Vec2 low, Vec2 high, double margin, double zoom)
{
    auto edge = [zoom](double v) { return TruncToInt(std::trunc(v) * zoom); };
    return {edge(low.imag() - margin), edge(low.real() - margin), edge(high.imag() + margin),
            edge(high.real() + margin)};
}

void WidenBox(Vec2& low, Vec2& high, Vec2 p)
{
    low = {std::fmin(low.real(), p.real()), std::fmin(low.imag(), p.imag())};
    high = {std::fmax(high.real(), p.real()), std::fmax(high.imag(), p.imag())};
}
