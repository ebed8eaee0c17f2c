#pragma once
// A run of lines drawn with one pen: the graph window's curves, bars, grid and frame. The points
// are figure points (first coordinate vertical, second horizontal), either joined one after the
// other or taken in pairs as separate strokes. One figure per run keeps a curve of many
// thousand points one allocation and one drawing call.
//
// Not a figure the user draws, edits or stores: it has no class of its own in the figure
// registry and is never written to an archive.

#include "figure/Element.h"

class CPolyline : public CElement {
public:
    enum class Joins : std::uint8_t {
        Connected,  // point i to point i + 1
        Pairs,      // point 2k to point 2k + 1; an odd last point is left out
    };

    CPolyline(std::vector<Vec2> points, Joins joins, COLORREF penColor, int penWidth);

    std::unique_ptr<CElement> Clone() const override;
    void SetPosition(double x, double y) override;
    // The last point.
    Vec2 GetEndPoint() const override;
    void MoveBy(double dx, double dy) override;
    // The box of every point, with the figures' usual margin.
    ViewRect GetInvalidRect(double zoom, int dragging) const override;
    void DrawShape(CDrawSurface& dc, double zoom, const CElement* selected) override;

    const std::vector<Vec2>& Points() const { return m_points; }
    Joins GetJoins() const { return m_joins; }
    // The number of lines drawn.
    int LineCount() const;
    // Line i's ends.
    Vec2 LineStart(int i) const;
    Vec2 LineEnd(int i) const;

private:
    void UpdateBox();

    std::vector<Vec2> m_points;
    Joins m_joins;
    Vec2 m_low, m_high;
};
