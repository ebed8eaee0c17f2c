#pragma once
// What figures draw on: the few device-context services they use. Pens and brushes are values
// that a surface makes current; selecting one hands back the one it replaced, so callers put the
// old one back when done (ScopedPen, ScopedBrush). A surface that cannot make a pen or brush
// says so and changes nothing, and the figure skips what it would have drawn with it.
//
// Coordinates are logical view points (ViewTransform.h); the surface maps them to device points
// and back for the handles.

#include "figure/ViewTransform.h"
#include "image/Dib.h"

#include <array>
#include <cstdint>

enum class PenStyle : std::uint8_t { Null, Solid, Dot };

struct DrawPen {
    PenStyle style = PenStyle::Null;
    int width = 0;
    COLORREF color = 0;

    static DrawPen Null() { return {}; }
    static DrawPen Solid(int width, COLORREF color) { return {PenStyle::Solid, width, color}; }
    static DrawPen Dotted(int width, COLORREF color) { return {PenStyle::Dot, width, color}; }
    friend bool operator==(const DrawPen&, const DrawPen&) = default;
};

enum class BrushStyle : std::uint8_t { Null, Solid };

struct DrawBrush {
    BrushStyle style = BrushStyle::Null;
    COLORREF color = 0;

    static DrawBrush Null() { return {}; }
    static DrawBrush Solid(COLORREF color) { return {BrushStyle::Solid, color}; }
    friend bool operator==(const DrawBrush&, const DrawBrush&) = default;
};

// The point marker that figures draw at their position: the ellipse of the 3 x 3 square around
// the centre, from centre - 1 to centre + 2 (DrawMarker). With a pen of one pixel its outline is
// the centre's four neighbours, a small diamond (kMarkerOutline, offsets from the centre); its
// inside is the centre. Every surface draws a marker with these pixels.
inline constexpr std::array<ViewPoint, 4> kMarkerOutline{{{0, -1}, {-1, 0}, {1, 0}, {0, 1}}};
inline ViewRect MarkerBounds(ViewPoint centre)
{
    return {centre.x - 1, centre.y - 1, centre.x + 2, centre.y + 2};
}
// Whether an ellipse's bounds are a marker's; its centre then in `centre`.
inline bool IsMarkerBounds(const ViewRect& bounds, ViewPoint& centre)
{
    centre = {bounds.left + 1, bounds.top + 1};
    return bounds == MarkerBounds(centre);
}

// A figure whose whole drawing is a small point marker, as Draw would draw it unselected and not
// under edit: one pixel of `color` at `centre`, or the marker around `centre` with a solid pen
// of `penWidth` and no brush. Views draw runs of these in one call (CDrawSurface::Markers)
// instead of figure by figure.
struct FigureMarker {
    ViewPoint centre;
    COLORREF color = 0;
    int penWidth = 0;
    bool pixel = false;
};

class CDrawSurface {
public:
    virtual ~CDrawSurface() = default;

    // Makes the pen current and returns true, with the pen it replaced in `previous`. False when
    // the pen cannot be made; the current pen stays.
    virtual bool SelectPen(const DrawPen& pen, DrawPen& previous) = 0;
    virtual bool SelectBrush(const DrawBrush& brush, DrawBrush& previous) = 0;
    // Transparent or opaque background behind dotted lines.
    virtual void SetTransparentBackground(bool transparent) = 0;
    // The surface draws by XOR-ing (the mouse is dragging a figure).
    virtual bool IsXorMode() const = 0;

    virtual void MoveTo(ViewPoint p) = 0;
    virtual void LineTo(ViewPoint p) = 0;
    // Outlined with the pen and filled with the brush.
    virtual void Polygon(const ViewPoint* points, int count) = 0;
    virtual void Ellipse(const ViewRect& bounds) = 0;
    virtual void Rectangle(const ViewRect& bounds) = 0;
    virtual void SetPixel(ViewPoint p, COLORREF color) = 0;
    // Connected lines through the points with the pen; the pen position ends at the last point.
    // Surfaces that can draw a run in one call override these; the defaults move and draw.
    virtual void Polyline(const ViewPoint* points, int count);
    // Separate lines from point 2k to 2k + 1; an odd last point is left out.
    virtual void Segments(const ViewPoint* points, int count);
    // The markers in turn, each as Draw draws it: a null brush, then the pixel, or the pen and
    // the ellipse; the pen and brush current before are current after. Surfaces that can draw
    // a run faster override it.
    virtual void Markers(const FigureMarker* markers, int count);

    virtual ViewPoint LogicalToDevice(ViewPoint p) const = 0;
    virtual ViewPoint DeviceToLogical(ViewPoint p) const = 0;
};

// The point marker around `centre` with the current pen and brush.
void DrawMarker(CDrawSurface& dc, ViewPoint centre);

// Selects a pen for a scope and puts the old one back.
class ScopedPen {
public:
    ScopedPen(CDrawSurface& surface, const DrawPen& pen)
        : m_surface(surface), m_selected(surface.SelectPen(pen, m_previous))
    {
    }
    ~ScopedPen()
    {
        DrawPen ignored;
        if (m_selected)
            m_surface.SelectPen(m_previous, ignored);
    }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;
    explicit operator bool() const { return m_selected; }

private:
    CDrawSurface& m_surface;
    DrawPen m_previous;
    bool m_selected;
};

class ScopedBrush {
public:
    ScopedBrush(CDrawSurface& surface, const DrawBrush& brush)
        : m_surface(surface), m_selected(surface.SelectBrush(brush, m_previous))
    {
    }
    ~ScopedBrush()
    {
        DrawBrush ignored;
        if (m_selected)
            m_surface.SelectBrush(m_previous, ignored);
    }
    ScopedBrush(const ScopedBrush&) = delete;
    ScopedBrush& operator=(const ScopedBrush&) = delete;
    explicit operator bool() const { return m_selected; }

private:
    CDrawSurface& m_surface;
    DrawBrush m_previous;
    bool m_selected;
};
