#pragma once
// The 2-D point of the figure model: a complex number in image pixels whose real part x is the
// vertical coordinate (image row, growing downwards) and whose imaginary part y the horizontal
// one (image column, growing rightwards). The angle t of a direction (cos t, sin t) is measured
// from the downward x axis towards the rightward y axis, so atan2(y, x) is a vector's angle.

#include <cmath>
#include <complex>

using Vec2 = std::complex<double>;

// Degrees are radians times this, and radians degrees times its partner; these are the
// program's own values (not exactly 180/pi and pi/180), kept so stored angles read back alike.
inline constexpr double kRadToDeg = 57.295708708359754;
inline constexpr double kDegToRad = 0.017453314088321847;
// The exact pi/180, used by the unit circle and the calculations.
inline constexpr double kExactDegToRad = 0.017453292519943295;

inline Vec2 VecDiff(Vec2 a, Vec2 b) { return {a.real() - b.real(), a.imag() - b.imag()}; }
inline Vec2 VecNeg(Vec2 a) { return {-a.real(), -a.imag()}; }
inline int VecEqual(Vec2 a, Vec2 b) { return a.real() == b.real() && a.imag() == b.imag(); }
// The complex product; with b = (cos t, sin t) it turns a by t.
inline Vec2 VecRotate(Vec2 a, Vec2 b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}
inline Vec2 VecFromPolar(double r, double t) { return {r * std::cos(t), r * std::sin(t)}; }
