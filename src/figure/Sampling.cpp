#include "figure/Sampling.h"

#include "figure/Filter.h"
#include "image/Dib.h"

#include <cmath>

namespace {

// Beyond this a coordinate is nowhere near any image, and its integer parts must stay valid.
constexpr double kFarAway = 1.0e9;

struct Cell {
    int row;
    int column;
    double fx;
    double fy;
};

bool Locate(Vec2 q, Cell& cell)
{
    const double x = q.real(), y = q.imag();
    if (!(std::fabs(x) < kFarAway && std::fabs(y) < kFarAway))
        return false;
    const double rx = std::floor(x), ry = std::floor(y);
    cell = {static_cast<int>(rx), static_cast<int>(ry), x - rx, y - ry};
    return true;
}

void ColorBilinear(const CDib& image, Vec2 q, double bgr[3])
{
    Cell c;
    if (!Locate(q, c)) {
        bgr[0] = bgr[1] = bgr[2] = 0.0;
        return;
    }
    double p[4][3];
    image.GetRGB(c.row, c.column, p[0][0], p[0][1], p[0][2]);
    if (c.fx == 0.0 && c.fy == 0.0) {
        for (int k = 0; k < 3; ++k)
            bgr[k] = p[0][k];
        return;
    }
    image.GetRGB(c.row + 1, c.column, p[1][0], p[1][1], p[1][2]);
    image.GetRGB(c.row, c.column + 1, p[2][0], p[2][1], p[2][2]);
    image.GetRGB(c.row + 1, c.column + 1, p[3][0], p[3][1], p[3][2]);
    const double w[4] = {(1 - c.fx) * (1 - c.fy), c.fx * (1 - c.fy), (1 - c.fx) * c.fy,
                         c.fx * c.fy};
    for (int k = 0; k < 3; ++k)
        bgr[k] = w[0] * p[0][k] + w[1] * p[1][k] + w[2] * p[2][k] + w[3] * p[3][k];
}

}  // namespace

double SampleBilinear(const CDib& image, Vec2 q, int& outside)
{
    Cell c;
    if (!Locate(q, c)) {
        outside = 1;
        return 0.0;
    }
    if (c.fx == 0.0 && c.fy == 0.0)
        return image.GetValueChecked(c.row, c.column, outside);
    return (1 - c.fx) * (1 - c.fy) * image.GetValueChecked(c.row, c.column, outside) +
           c.fx * (1 - c.fy) * image.GetValueChecked(c.row + 1, c.column, outside) +
           (1 - c.fx) * c.fy * image.GetValueChecked(c.row, c.column + 1, outside) +
           c.fx * c.fy * image.GetValueChecked(c.row + 1, c.column + 1, outside);
}

bool KernelApplies(int useFilter) { return useFilter && theFilter.m_enabled; }

double SampleGreyAt(const CDib& image, Vec2 q, bool useKernel, int& outside)
{
    double v = SampleBilinear(image, q, outside);
    if (!useKernel)
        return v;
    Vec2 taps[CFilter::kMaxTaps];
    theFilter.Place(q.real(), q.imag(), taps);
    int ignored = 0;
    for (int i = 0; i < theFilter.TapCount(); ++i)
        v += theFilter.TapWeight(i) * SampleBilinear(image, taps[i], ignored);
    return v / theFilter.WeightSum();
}

void SampleColorAt(const CDib& image, Vec2 q, bool useKernel, double bgr[3])
{
    ColorBilinear(image, q, bgr);
    if (!useKernel)
        return;
    Vec2 taps[CFilter::kMaxTaps];
    theFilter.Place(q.real(), q.imag(), taps);
    for (int i = 0; i < theFilter.TapCount(); ++i) {
        double tap[3];
        ColorBilinear(image, taps[i], tap);
        for (int k = 0; k < 3; ++k)
            bgr[k] += theFilter.TapWeight(i) * tap[k];
    }
    for (int k = 0; k < 3; ++k)
        bgr[k] /= theFilter.WeightSum();
}

int SampleGreyPoints(const CDib& image, const Vec2* points, int count, Vec2 origin, Vec2 direction,
                     bool useKernel, double* out)
{
    int outsideCount = 0;
    for (int i = 0; i < count; ++i) {
        int outside = 0;
        out[i] = SampleGreyAt(image, origin + VecRotate(points[i], direction), useKernel, outside);
        outsideCount += outside;
    }
    return outsideCount;
}

void SampleColorPoints(const CDib& image, const Vec2* points, int count, Vec2 origin,
                       Vec2 direction, bool useKernel, double* out)
{
    for (int i = 0; i < count; ++i)
        SampleColorAt(image, origin + VecRotate(points[i], direction), useKernel, out + 3 * i);
}
