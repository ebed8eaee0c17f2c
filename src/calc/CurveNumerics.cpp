/*
 * Turns traced point chains into arc lengths and curvatures, and then into points spaced evenly
 * along the arcs. ArcLengthAndCurvature fills s and c from the three-point circle estimate and
 * ArcFromChord. ResampleAlongArc reads those same s and c arrays together with the points, so all
 * three must describe one chain. CountSteps counts a grid with the same repeated addition that
 * ResampleAlongArc uses to advance t.
 */
#include "calc/CurveNumerics.h"

#include <algorithm>
#include <cmath>
#include <vector>

double ChordFromArc(double kappa, double arc)
{
    // Only the magnitude matters, because a chord has the same length whichever way the arc turns.
    // For kappa 1 and arc pi, h is pi/2 and the result is 2, the diameter.
    const double k = std::fabs(kappa);
    const double h = k * arc / 2.0;
    // Zero curvature or zero arc means a straight segment, so the arc itself is returned and the
    // formula's 0/0 is avoided.
    if (h == 0.0)
        return arc;
    return 2.0 * std::sin(h) / k;
}

double ArcFromChord(double kappa, double chord)
{
    const double c = std::fabs(kappa);
    const double d = c * chord / 2.0;
    // Beyond the diameter asin has no real value, so the arc is capped at the half circle, pi / c.
    // For example, c 1 with chord 3 gives pi.
    if (d > 1.0)
        return 2.0 * std::asin(1.0) / c;
    if (d == 0.0)
        return chord;
    return 2.0 * std::asin(d) / c;
}

double HalfCentralAngle(double chord, double kappa)
{
    // The result carries the sign of kappa, and the clamp keeps asin defined for chords longer
    // than the diameter.
    return std::asin(std::clamp(chord * kappa / 2.0, -1.0, 1.0));
}

double HalfCurvatureOf3(Vec2 p0, Vec2 p1, Vec2 p2)
{
    const Vec2 d1 = p1 - p0, d2 = p2 - p1;
    const double l1 = std::abs(d1), l2 = std::abs(d2), chord = std::abs(p2 - p0);
    // The negated comparisons also send NaN lengths to the zero result.
    if (!(l1 > 0.0) || !(l2 > 0.0) || !(chord > 0.0))
        return 0.0;
    // sin of the turning angle from the unit vectors (no overflow for large coordinates)
    const Vec2 u1 = d1 / l1, u2 = d2 / l2;
    // This is the cross product of the unit directions, positive for a left turn. For (0,0),
    // (1,0), (1,1) it is 1 and the chord is sqrt 2, so the result is about 0.707, half the
    // curvature sqrt 2 of the circle through those points.
    const double sinTurn = u1.real() * u2.imag() - u1.imag() * u2.real();
    return sinTurn / chord;
}

double LinearInterpolate(double a, double b, double sa, double sb, double s)
{
    // Equal abscissas would divide by zero, so the value at sa is returned.
    if (sa == sb)
        return a;
    return a + (b - a) * (s - sa) / (sb - sa);
}

double UnwrapAngle(double angle, double predicted)
{
    // k is the gap from angle to predicted, rounded to whole turns with halves rounding up. When k
    // is 0 the angle comes back unchanged.
    const double k = std::floor((predicted - angle) * 0.15915494309189535 + 0.5);
    if (k != 0.0)
        angle += 6.283185307179586 * k;
    return angle;
}

void SegmentCurvatures(const Vec2* p, double* K, int npoints, int nsegments)
{
    if (nsegments < 1 || npoints < 2)
        return;
    // K[0] is only ever added to, so the fill must come first. With a single segment there is no
    // vertex to turn at, and its value stays 0.
    std::fill(K, K + nsegments, 0.0);
    if (nsegments == 1)
        return;
    // Vertex i+1 adds its half curvature to the segment before it and starts the segment after it,
    // so each inner segment ends as the sum of two halves, which is the mean of its two end
    // curvatures. The += must run before the next pass overwrites K[i + 1], and the bound keeps i
    // + 1 inside K.
    for (int i = 0; i + 2 < npoints && i <= nsegments - 2; ++i) {
        const double o = HalfCurvatureOf3(p[i], p[i + 1], p[i + 2]);
        K[i] += o;
        K[i + 1] = o;
    }
    // End segments received only one half, so doubling gives the full curvature of their single
    // vertex.
    K[0] *= 2.0;
    K[nsegments - 1] *= 2.0;
}

double ArcLengthAndCurvature(const Vec2* p, double* s, double* c, int n, int& nspan)
{
    // An empty chain writes nothing, and a single point leaves nspan as it was passed.
    if (n <= 0)
        return 0.0;
    s[0] = 0.0;
    if (n == 1) {
        c[0] = 0.0;
        return 0.0;
    }
    if (n == 2) {
        s[1] = std::abs(p[1] - p[0]);
        c[0] = c[1] = 0.0;
        nspan = 0;
        return s[1];
    }
    if (n == 3) {
        // Three points lie on one circle, so its full curvature serves every point and both
        // segments.
        const double k = 2.0 * HalfCurvatureOf3(p[0], p[1], p[2]);
        c[0] = c[1] = c[2] = k;
        s[1] = ArcFromChord(k, std::abs(p[1] - p[0]));
        s[2] = s[1] + ArcFromChord(k, std::abs(p[2] - p[1]));
        nspan = 0;
        return s[2];
    }
    if (n == 4) {
        const double ka = 2.0 * HalfCurvatureOf3(p[0], p[1], p[2]);
        const double kb = 2.0 * HalfCurvatureOf3(p[1], p[2], p[3]);
        c[0] = c[1] = ka;
        c[2] = c[3] = kb;
        s[1] = ArcFromChord(c[0], std::abs(p[1] - p[0]));
        s[2] = s[1] + ArcFromChord(std::fabs((c[1] + c[2]) / 2.0), std::abs(p[2] - p[1]));
        s[3] = s[2] + ArcFromChord(c[3], std::abs(p[3] - p[2]));
        nspan = 0;
        return s[3];
    }
    // nspan is lowered until (n - 1) / nspan, in whole numbers, reaches 3. For n 10 and nspan 5
    // this gives 9/5 = 1, then 9/4 = 2, then 9/3 = 3, so nspan ends at 3.
    if (nspan < 1)
        nspan = 1;
    while ((n - 1) / nspan < 3)
        --nspan;
    const std::size_t segs = static_cast<std::size_t>(n - 1);
    std::vector<double> sum(segs, 0.0);
    std::vector<int> count(segs, 0);
    std::vector<Vec2> sub;
    std::vector<double> K;
    for (int j = 0; j < nspan; ++j) {
        sub.clear();
        for (int i = j; i < n; i += nspan)
            sub.push_back(p[i]);
        const int ns = static_cast<int>(sub.size());
        K.assign(static_cast<std::size_t>(ns - 1), 0.0);
        SegmentCurvatures(sub.data(), K.data(), ns, ns - 1);
        const int last = j + (ns - 1) * nspan;
        // Each sub-segment's curvature is credited to all nspan original segments it spans.
        // Segments before j get nothing from sub-chain j, so counts differ from segment to segment
        // and the sums are averaged below.
        for (int i = j; i < last; ++i) {
            sum[static_cast<std::size_t>(i)] += K[static_cast<std::size_t>((i - j) / nspan)];
            ++count[static_cast<std::size_t>(i)];
        }
    }
    // Only sub-chain 0 covers segment 0, so its sum is already its mean.
    c[0] = sum[0];
    for (int k = 1; k < n; ++k) {
        const std::size_t seg = static_cast<std::size_t>(k - 1);
        // Point k takes the curvature of the segment ending at it. That same curvature turns the
        // segment's chord into arc length.
        c[k] = count[seg] ? sum[seg] / count[seg] : 0.0;
        s[k] = s[k - 1] + ArcFromChord(c[k], std::abs(p[k] - p[k - 1]));
    }
    return s[n - 1];
}

int ResampleAlongArc(const Vec2* p, const double* s, const double* c, int n, double ds, Vec2* out,
                     int m)
{
    if (m <= 0 || n <= 0)
        return 0;
    // out[0] is written even when the function later returns 0.
    out[0] = p[0];
    double t = ds;
    int i = 1;
    for (int H = 1; H < m; ++H) {
        // After this loop s[i - 1] <= t < s[i]. i never moves back because t only grows.
        while (i < n && !(s[i] > t))
            ++i;
        // The chain ended before t. A direction needs two placed points, and only one point is
        // extrapolated before returning.
        if (i >= n) {
            if (H < 2)
                return 0;
            const double kappa = c[n - 1];
            const Vec2 d = out[H - 1] - out[H - 2];
            // A straight end mirrors out[H - 2] through out[H - 1]. A curved end lays a chord of
            // arc 2 ds from out[H - 2], turned from d by d's half central angle, so the point
            // stays on the last circle.
            if (kappa == 0.0)
                out[H] = 2.0 * out[H - 1] - out[H - 2];
            else
                out[H] =
                    out[H - 2] + std::polar(ChordFromArc(kappa, 2.0 * ds),
                                            std::arg(d) + HalfCentralAngle(std::abs(d), kappa));
            return H + 1;
        }
        const double e = t - s[i - 1], f = s[i] - t, kappa = c[i];
        const Vec2 a = p[i - 1], b = p[i];
        if (e == 0.0) {
            out[H] = a;
        } else if (f == 0.0) {
            out[H] = b;
        } else if (kappa == 0.0) {
            out[H] = a + (e / (e + f)) * (b - a);
        } else {
            // The chord to arc e leans away from the full chord by the difference of their half
            // central angles. Because the central angle is proportional to arc, that difference is
            // (1 - q) times the full half angle; at q 0 it is the whole half angle, which is the
            // tangent direction.
            const Vec2 v = b - a;
            const double q = e / (e + f);
            out[H] = a + std::polar(ChordFromArc(kappa, e),
                                    std::arg(v) - HalfCentralAngle(std::abs(v), kappa) * (1.0 - q));
        }
        t += ds;
    }
    return m;
}

int CountSteps(double from, double step, double limit)
{
    if (!(step > 0.0) || !(from <= limit))
        return 0;
    if (!((limit - from) / step < kMaxGridPoints))
        return -1;
    int count = 0;
    // The count uses repeated addition so its rounding matches an accumulated grid. From 0, step
    // 0.5, limit 2 gives 0, 0.5, 1, 1.5, 2: five points.
    for (double g = from; g <= limit; g += step)
        ++count;
    return count;
}
