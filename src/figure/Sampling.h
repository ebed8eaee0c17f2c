#pragma once
// Grey and colour reads of an image at real image points, as every figure samples: bilinear
// between the four pixels around the point (whose row and column are the coordinates rounded
// down), optionally smoothed by the kernel theFilter. Pixels outside the image read 0 and mark
// the read as outside.

#include "figure/Vec2.h"

#include <functional>

class CDib;

// The bilinear grey value at q; a point on whole coordinates reads its one pixel. `outside` is
// set to 1 when a pixel read lies outside the image (it is never cleared).
double SampleBilinear(const CDib& image, Vec2 q, int& outside);
// The grey sample of a figure: the bilinear value, or, when `useKernel` is set, (centre + the
// weighted taps) / the kernel's weight sum, the taps placed around q by this call alone. Only
// the centre read can mark the sample as outside.
double SampleGreyAt(const CDib& image, Vec2 q, bool useKernel, int& outside);
// The same for blue, green and red.
void SampleColorAt(const CDib& image, Vec2 q, bool useKernel, double bgr[3]);

// The kernel applies to a figure when its filtered-sampling flag and the kernel's switch are on.
bool KernelApplies(int useFilter);

// Samples points given in a figure's own frame: image point = origin + p turned by `direction`.
// Writes `count` values and returns how many samples read outside the image.
int SampleGreyPoints(const CDib& image, const Vec2* points, int count, Vec2 origin, Vec2 direction,
                     bool useKernel, double* out);
void SampleColorPoints(const CDib& image, const Vec2* points, int count, Vec2 origin,
                       Vec2 direction, bool useKernel, double* out);

// The pixels of an unturned grid on whole pixels: rows row0 .. row0 + rows - 1 and columns
// column0 .. column0 + columns - 1, row after row, as SampleGreyPoints reads them without the
// kernel (pixels outside read 0 and are counted in `outside`). False, with nothing written,
// when the image is not one whose bytes are read directly. With `total`, also the sum of the
// values written.
bool SampleGreyBlock(const CDib& image, int row0, int column0, int rows, int columns, double* out,
                     int& outside, long long* total = nullptr);

// A figure's whole sampling grid, `rows` x `columns` points in its own frame, in the order its
// sample buffer holds them: a line's point (j, first + i), a box's point (first.x + i,
// first.y + j) for row i and column j.
enum class GridLayout { LineColumns, BoxRows };
struct SampleGrid {
    GridLayout layout = GridLayout::LineColumns;
    int rows = 0;
    int columns = 0;
    Vec2 first;  // a line uses first.imag(), its first row's offset across the line
};
// What reading a grid cost and found.
struct GridReadCount {
    long long outside = 0;  // samples that read outside the image
    long long read = 0;     // samples actually read; the others are known to read 0 outside
};
// Reads a grid as SampleGreyPoints reads the same points, row after row, and hands each row's
// run of samples that can reach the image (or the kernel's taps can) to `take` with the index
// of its first sample in the grid. Every other sample reads 0 outside the image: it is counted,
// never read, so a figure far larger than the image costs what of it can lie on the image.
GridReadCount ReadGreyGrid(
    const CDib& image, const SampleGrid& grid, Vec2 origin, Vec2 direction, bool useKernel,
    const std::function<void(long long index, const double* values, int count)>& take);
