#pragma once
// The reference frame of the calculations: a point is scaled into the calculation unit, moved
// by the origin, turned so that the chosen axis direction lies along +x and by the negative
// angle correction, and optionally mirrored about the axis.

#include "figure/Vec2.h"

class CRefAxis {
public:
    virtual ~CRefAxis() = default;

    // Axis from p1 towards p2; returns the combined rotation. Coinciding or non-finite points
    // give a zero axis (every mapped point is then (0, 0)); HasAxis tells.
    Vec2 RotateToAxis(Vec2 p1, Vec2 p2) { return RotateToDirection(p2 - p1); }
    Vec2 RotateToDirection(Vec2 v);
    // Sets the angle correction (radians) and recombines the rotation.
    void SetAngleCorrection(double radians);
    Vec2 TransformPoint(Vec2 p) const;
    bool HasAxis() const { return m_axis != Vec2(0.0, 0.0); }

    Vec2 m_origin{0.0, 0.0};
    // The conjugate unit vector of the axis direction.
    Vec2 m_axis{1.0, 0.0};
    // (cos(-d), sin(-d)) for an angle correction of d radians.
    Vec2 m_rotAngle{1.0, 0.0};
    Vec2 m_rot{1.0, 0.0};
    double m_scale = 1.0;
    int m_bMirror = 0;
};
