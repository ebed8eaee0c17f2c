#pragma once
// The unit circle in whole degrees, with which ellipses are outlined, filled and sampled. The
// table itself is constant; every transform writes into the caller's own buffer, so drawing and
// sampling never share scratch space.

#include "figure/Vec2.h"
#include "figure/ViewTransform.h"

#include <array>

class CUnitCircle {
public:
    static constexpr int kCount = 360;
    using ImagePoints = std::array<Vec2, kCount>;
    using ViewPoints = std::array<ViewPoint, kCount>;

    CUnitCircle();

    // (cos i°, sin i°) for i = 0 .. 359, with the exact pi / 180.
    const std::array<Vec2, kCount>& Circle() const { return m_circle; }
    int Count() const { return kCount; }

    // The view points of origin + (a cos i°, b sin i°) turned by (c, s), at the zoom.
    void ToViewPoints(double originX, double originY, double c, double s, double a, double b,
                      double zoom, ViewPoints& out) const;
    // The same image points, unconverted; returns their count (360).
    int ToImagePoints(double originX, double originY, double c, double s, double a, double b,
                      ImagePoints& out) const;
    // origin + each point turned by (c, s), as view points; at most 360 points are taken.
    // Returns the number written.
    int PointsToView(double originX, double originY, double c, double s, const Vec2* points,
                     int count, double zoom, ViewPoints& out) const;

private:
    std::array<Vec2, kCount> m_circle;
};

extern const CUnitCircle theUnitCircle;
