/*
 * Builds the 360-point degree table once and maps it to image or view points. Each ellipse
 * transform scales the table point by (a, b), turns it by (c, s) and adds the origin. PointsToView
 * applies the same turn and shift to caller-given points.
 */
#include "figure/UnitCircle.h"

#include <algorithm>
#include <cmath>

const CUnitCircle theUnitCircle;

CUnitCircle::CUnitCircle()
{
    // For example, i = 90 gives (cos 90°, sin 90°), which is close to (0, 1) up to rounding.
    for (int i = 0; i < kCount; ++i)
        m_circle[i] = Vec2(std::cos(i * kExactDegToRad), std::sin(i * kExactDegToRad));
}

void CUnitCircle::ToViewPoints(double originX, double originY, double c, double s, double a,
                               double b, double zoom, ViewPoints& out) const
{
    const Vec2 origin(originX, originY), turn(c, s);
    for (int i = 0; i < kCount; ++i) {
        // Scaling happens before the turn, so a runs along the figure's own x axis and b across
        // it, whatever the angle.
        Vec2 p(a * m_circle[i].real(), b * m_circle[i].imag());
        out[i] = ImageToView(origin + VecRotate(p, turn), zoom);
    }
}

int CUnitCircle::ToImagePoints(double originX, double originY, double c, double s, double a,
                               double b, ImagePoints& out) const
{
    const Vec2 origin(originX, originY), turn(c, s);
    for (int i = 0; i < kCount; ++i) {
        Vec2 p(a * m_circle[i].real(), b * m_circle[i].imag());
        out[i] = origin + VecRotate(p, turn);
    }
    return kCount;
}

int CUnitCircle::PointsToView(double originX, double originY, double c, double s,
                              const Vec2* points, int count, double zoom, ViewPoints& out) const
{
    const Vec2 origin(originX, originY), turn(c, s);
    // A negative count writes nothing, and a count of 500 is cut to 360 so the fixed-size output
    // array is never overrun.
    const int n = std::clamp(count, 0, kCount);
    for (int i = 0; i < n; ++i)
        out[i] = ImageToView(origin + VecRotate(points[i], turn), zoom);
    return n;
}
