/*
 * Converts rows read from older point files in place. The digitizer rule rewrites each coordinate
 * through DigitizerCoord. The aspect conversion multiplies y by a factor: boxes, ellipses, T
 * shapes and the reference go through RectangleRule on their first three points, and H shapes keep
 * their arm length. ConvertRowDigitizer and ConvertRowAspect apply these list by list and leave a
 * row without points untouched.
 */
#include "document/LegacyConvert.h"

#include <algorithm>
#include <cmath>

namespace {

// The rectangle rule on (p0, p1, p2): p0 the centre, p1 the end of the half-axis, p2 - p0 the
// half-extents in the figure's own frame.
void RectangleRule(Vec2& p0, Vec2& p1, Vec2& p2, double f)
{
    Vec2 d = p1 - p0;
    double len = std::abs(d);
    // When p0 and p1 coincide the figure is left entirely as it was, the y of p0 included.
    if (len == 0)
        return;
    Vec2 u = d / len;
    Vec2 v = p2 - p0;
    // k1 and k2 are the products of conj(v) and of v with u. After their y parts and p0's are
    // scaled, p1 becomes the middle of k1 + k2 from p0. Example: p0 = 0, p1 = 1, p2 = 2+3i, f =
    // 0.5 gives k1 = 2-1.5i, k2 = 2+1.5i and q = 4, so p1 = 2 and p2 = 2+1.5i.
    Vec2 k1 = Vec2(v.real(), -v.imag()) * u;
    Vec2 k2 = Vec2(v.real(), v.imag()) * u;
    k1.imag(k1.imag() * f);
    k2.imag(k2.imag() * f);
    p0.imag(p0.imag() * f);
    Vec2 q = k1 + k2;
    p1 = p0 + q * 0.5;
    double qlen = std::abs(q);
    // If k1 + k2 vanishes, p0 and p1 have already changed but p2 keeps its old place.
    if (qlen == 0)
        return;
    Vec2 u2 = q / qlen;
    p2 = p0 + k2 / u2;
}

double DigitizerCoord(double c)
{
    // Example: 6000 becomes -4000 and then -600000; 100 becomes 220000.
    if (c > 5000)
        c -= 10000;
    return (c + 1000) * 200;
}

void DigitizerPoint(Vec2& p)
{
    p = Vec2(DigitizerCoord(p.real()), DigitizerCoord(p.imag()));
}

}  // namespace

double AspectFactor(int widthResampling)
{
    switch (widthResampling) {
        case 1:
            return 8.0 / 9.0;
        case 2:
            return 5.0 / 4.0;
        case 3:
            return 4.0 / 3.0;
        case 4:
            return 32.0 / 45.0;
        case 5:
            return 10.0 / 11.0;
        default:
            return 1.0;
    }
}

void ScalePointsY(std::vector<Vec2>& points, double factor)
{
    for (Vec2& p : points)
        p.imag(p.imag() * factor);
}

void ScaleRunListY(PointRunList& runs, double factor)
{
    for (CPointRun& run : runs)
        ScalePointsY(run.m_points, factor);
}

void ScaleDotListY(std::vector<Vec2>& dots, double factor)
{
    ScalePointsY(dots, factor);
}

void ConvertBoxRunsAspect(PointRunList& runs, double factor)
{
    for (CPointRun& run : runs)
        if (run.m_points.size() >= 3)
            RectangleRule(run.m_points[0], run.m_points[1], run.m_points[2], factor);
}

void ConvertBoxRunsAspect(std::vector<CPointRunEx>& runs, double factor)
{
    for (CPointRunEx& run : runs)
        if (run.m_points.size() >= 3)
            RectangleRule(run.m_points[0], run.m_points[1], run.m_points[2], factor);
}

void ConvertReferenceAspect(std::vector<Vec2>& points, double factor)
{
    if (points.size() >= 3) {
        RectangleRule(points[0], points[1], points[2], factor);
        return;
    }
    ScalePointsY(points, factor);
}

void ConvertHshapeRunsAspect(PointRunList& runs, double factor)
{
    for (CPointRun& run : runs) {
        if (run.m_points.size() < 3)
            continue;
        Vec2& p0 = run.m_points[0];
        Vec2& p1 = run.m_points[1];
        Vec2& p2 = run.m_points[2];
        for (Vec2* p : {&p0, &p1, &p2})
            p->imag(p->imag() * factor);
        double len = std::abs(p1 - p0);
        // p2's y is set at the scaled length of p0–p1 from p0, on the side where p2 lay. Example:
        // p0 = 0, p1 = 3, p2 = 1-4i with f = 0.5 scales p2 to 1-2i, which then becomes 1-3i.
        p2.imag(p2.imag() - p0.imag() >= 0 ? p0.imag() + len : p0.imag() - len);
    }
}

void ConvertPointsDigitizer(std::vector<Vec2>& points, int marker, int count)
{
    if (marker != 1)
        return;
    std::size_t n =
        count < 0 ? points.size() : std::min(points.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < n; ++i)
        DigitizerPoint(points[i]);
}

void ConvertDotsDigitizer(std::vector<Vec2>& dots, int marker)
{
    ConvertPointsDigitizer(dots, marker);
}

void ConvertRowDigitizer(CRowRecord& row, int marker)
{
    if (row.PointTotal() == 0)
        return;
    ConvertPointsDigitizer(row.m_chainPoints, marker);
    // Only the first two reference points take the digitizer rule.
    ConvertPointsDigitizer(row.m_refPoints, marker, 2);
    ConvertDotsDigitizer(row.m_dots, marker);
}

void ConvertRowAspect(CRowRecord& row, double factor)
{
    if (row.PointTotal() == 0)
        return;
    ScalePointsY(row.m_chainPoints, factor);
    ScalePointsY(row.m_sPoints, factor);
    ScalePointsY(row.m_tePoints, factor);
    ScalePointsY(row.m_aPoints, factor);
    ConvertReferenceAspect(row.m_refPoints, factor);
    ConvertBoxRunsAspect(row.m_runsM, factor);
    ScaleRunListY(row.m_runsG, factor);
    ScaleDotListY(row.m_dots, factor);
    ScaleRunListY(row.m_lines, factor);
    ConvertBoxRunsAspect(row.m_boxes, factor);
    ConvertBoxRunsAspect(row.m_ellipses, factor);
    ConvertBoxRunsAspect(row.m_tshapes, factor);
    ConvertHshapeRunsAspect(row.m_hshapes, factor);
    // The links chains are plain point lists like the lines; scaled so that they stay with
    // the other figures of the row.
    ScaleRunListY(row.m_chains, factor);
}
