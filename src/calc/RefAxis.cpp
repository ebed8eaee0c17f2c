/*
 * Builds the frame's combined rotation from an axis direction and an angle correction, and maps
 * each point through scale, origin shift, that rotation and an optional flip of its y component.
 */
#include "calc/RefAxis.h"

#include <cmath>

Vec2 CRefAxis::RotateToDirection(Vec2 v)
{
    const double m = std::abs(v);
    m_axis = m > 0.0 && std::isfinite(m) ? Vec2(v.real() / m, -v.imag() / m) : Vec2(0.0, 0.0);
    m_rot = VecRotate(m_axis, m_rotAngle);
    return m_rot;
}

void CRefAxis::SetAngleCorrection(double radians)
{
    m_rotAngle = Vec2(std::cos(-radians), std::sin(-radians));
    m_rot = VecRotate(m_axis, m_rotAngle);
}

Vec2 CRefAxis::TransformPoint(Vec2 p) const
{
    const Vec2 q = VecRotate(m_rot, Vec2(m_scale * p.real(), m_scale * p.imag()) - m_origin);
    return m_bMirror ? Vec2(q.real(), -q.imag()) : q;
}
