#pragma once
// What the figure benchmarks share: the grey 1024 x 1024 image they sample (a diagonal ramp
// pattern, so that neighbouring samples differ) and the bare bilinear read they are measured
// against.

#include "image/Dib.h"

#include <cmath>
#include <cstdint>

const CDib& FigureBenchImage();

// The bilinear value at (x row, y column) of an 8-bit image, without bounds checks.
inline double Bilinear(const CDib& image, double x, double y)
{
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    const int r = static_cast<int>(fx0), c = static_cast<int>(fy0);
    const double fx = x - fx0, fy = y - fy0;
    const std::uint8_t* p0 = image.RowPtr(r) + c;
    const std::uint8_t* p1 = image.RowPtr(r + 1) + c;
    return (1 - fx) * (1 - fy) * p0[0] + fx * (1 - fy) * p1[0] + (1 - fx) * fy * p0[1] +
           fx * fy * p1[1];
}
