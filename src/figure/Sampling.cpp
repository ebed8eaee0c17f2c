#include "figure/Sampling.h"

#include "figure/Filter.h"
#include "image/Dib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>
#include <vector>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// The bilinear mix of the pixel at the cell's corner (p00), the one below it (p10), the one
// right of it (p01) and the diagonal one, at fractions fx down and fy right.
inline double Mix(double fx, double fy, double p00, double p10, double p01, double p11)
{
    return (1 - fx) * (1 - fy) * p00 + fx * (1 - fy) * p10 + (1 - fx) * fy * p01 + fx * fy * p11;
}

#if defined(__x86_64__) || defined(__i386__)
// Eight bytes a step widened to 32 bits, summed in eight lanes and turned into doubles; the
// rest is left to the plain loop. Each lane adds at most 255 per step: `count` stays below
// 2^27 so that no lane overflows.
__attribute__((target("avx2"))) int BytesToDoublesAvx2(const std::uint8_t* in, double* out,
                                                       int count, std::uint64_t& total)
{
    __m256i lanes = _mm256_setzero_si256();
    int j = 0;
    for (; j + 8 <= count; j += 8) {
        const __m256i wide =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + j)));
        lanes = _mm256_add_epi32(lanes, wide);
        _mm256_storeu_pd(out + j, _mm256_cvtepi32_pd(_mm256_castsi256_si128(wide)));
        _mm256_storeu_pd(out + j + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(wide, 1)));
    }
    alignas(32) std::uint32_t sums[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), lanes);
    for (std::uint32_t v : sums)
        total += v;
    return j;
}
#endif

// Bytes as doubles, their total added to `total`.
void BytesToDoubles(const std::uint8_t* in, double* out, int count, std::uint64_t& total)
{
    constexpr int kChunk = 1 << 20;
    for (int from = 0; from < count; from += kChunk) {
        const int n = std::min(kChunk, count - from);
        int j = 0;
#if defined(__x86_64__) || defined(__i386__)
        static const bool avx2 = __builtin_cpu_supports("avx2");
        if (avx2)
            j = BytesToDoublesAvx2(in + from, out + from, n, total);
#endif
        std::uint32_t rest = 0;
        for (; j < n; ++j) {
            out[from + j] = in[from + j];
            rest += in[from + j];
        }
        total += rest;
    }
}

// Reads grey samples the way CDib::GetValueChecked does. A plain 8-bit CDib is read straight
// from its rows; any other image (a 16-bit one overrides the read) through the virtual call.
class GreyReader {
public:
    explicit GreyReader(const CDib& image)
        : m_image(image),
          m_direct(typeid(image) == typeid(CDib) && image.GetBitCount() == 8 && image.HasPixels() &&
                   !image.IsCompressed()),
          m_bits(image.GetBits()),
          m_stride(image.GetStride()),
          m_width(image.GetWidth()),
          m_height(image.GetHeight())
    {
    }

    double Read(int row, int column, int& outside) const
    {
        if (!m_direct)
            return m_image.GetValueChecked(row, column, outside);
        if (row >= 0 && column >= 0 && row < m_height && column < m_width)
            return m_bits[static_cast<std::size_t>(row) * m_stride + column];
        outside = 1;
        return 0.0;
    }

    double Bilinear(Vec2 q, int& outside) const
    {
        Cell c;
        if (!Locate(q, c)) {
            outside = 1;
            return 0.0;
        }
        if (c.fx == 0.0 && c.fy == 0.0)
            return Read(c.row, c.column, outside);
        double p00, p10, p01, p11;
        if (m_direct && c.row >= 0 && c.column >= 0 && c.row + 1 < m_height &&
            c.column + 1 < m_width) {
            const std::uint8_t* top =
                m_bits + static_cast<std::size_t>(c.row) * m_stride + c.column;
            p00 = top[0];
            p01 = top[1];
            p10 = top[m_stride];
            p11 = top[m_stride + 1];
        } else {
            p00 = Read(c.row, c.column, outside);
            p10 = Read(c.row + 1, c.column, outside);
            p01 = Read(c.row, c.column + 1, outside);
            p11 = Read(c.row + 1, c.column + 1, outside);
        }
        return Mix(c.fx, c.fy, p00, p10, p01, p11);
    }

    bool IsDirect() const { return m_direct; }
    int Height() const { return m_height; }
    int Width() const { return m_width; }
    const std::uint8_t* Row(int row) const
    {
        return m_bits + static_cast<std::size_t>(row) * m_stride;
    }

    // Bilinear reads of origin + each point turned by `direction` on a direct image, the same
    // values as Bilinear gives: points whose four pixels lie inside are read without further
    // tests (box tracing reads its box a few dozen times per frame). Returns how many read
    // outside.
    int SamplePlain(const Vec2* points, int count, Vec2 origin, Vec2 direction, double* out) const
    {
        // Unturned figures skip the turn, which changes no point.
        if (direction == Vec2(1.0, 0.0))
            return SamplePlainLoop<false>(points, count, origin, direction, out);
        return SamplePlainLoop<true>(points, count, origin, direction, out);
    }

    template <bool Turned>
    int SamplePlainLoop(const Vec2* points, int count, Vec2 origin, Vec2 direction,
                        double* out) const
    {
        const double ox = origin.real(), oy = origin.imag();
        const double dc = direction.real(), ds = direction.imag();
        // Points at or beyond these have no pixel right of or below them.
        const double lastRow = m_height - 1, lastColumn = m_width - 1;
        int outsideCount = 0;
        for (int i = 0; i < count; ++i) {
            const double px = points[i].real(), py = points[i].imag();
            const double x = Turned ? ox + (px * dc - py * ds) : ox + px;
            const double y = Turned ? oy + (px * ds + py * dc) : oy + py;
            // Not below 0, so the integer part is the floor (NaN fails the tests).
            if (x >= 0 && y >= 0 && x < lastRow && y < lastColumn) {
                const int row = static_cast<int>(x), column = static_cast<int>(y);
                const double fx = x - row, fy = y - column;
                const std::uint8_t* top =
                    m_bits + static_cast<std::size_t>(row) * m_stride + column;
                out[i] = Mix(fx, fy, top[0], top[m_stride], top[1], top[m_stride + 1]);
                continue;
            }
            int outside = 0;
            out[i] = Bilinear(Vec2(x, y), outside);
            outsideCount += outside;
        }
        return outsideCount;
    }

    double Sample(Vec2 q, bool useKernel, int& outside) const
    {
        double v = Bilinear(q, outside);
        if (!useKernel)
            return v;
        const int taps = theFilter.TapCount();
        Vec2 points[CFilter::kMaxTaps];
        theFilter.Place(q.real(), q.imag(), points);
        int ignored = 0;
        for (int i = 0; i < taps; ++i)
            v += theFilter.TapWeight(i) * Bilinear(points[i], ignored);
        return v / theFilter.WeightSum();
    }

private:
    const CDib& m_image;
    bool m_direct;
    const std::uint8_t* m_bits;
    std::size_t m_stride;
    int m_width;
    int m_height;
};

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
    return GreyReader(image).Bilinear(q, outside);
}

bool KernelApplies(int useFilter)
{
    return useFilter && theFilter.m_enabled;
}

double SampleGreyAt(const CDib& image, Vec2 q, bool useKernel, int& outside)
{
    return GreyReader(image).Sample(q, useKernel, outside);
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
    const GreyReader reader(image);
    if (!useKernel && reader.IsDirect())
        return reader.SamplePlain(points, count, origin, direction, out);
    int outsideCount = 0;
    for (int i = 0; i < count; ++i) {
        int outside = 0;
        out[i] = reader.Sample(origin + VecRotate(points[i], direction), useKernel, outside);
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

bool SampleGreyBlock(const CDib& image, int row0, int column0, int rows, int columns, double* out,
                     int& outside, long long* total)
{
    const GreyReader reader(image);
    if (!reader.IsDirect())
        return false;
    outside = 0;
    // Columns [firstColumn, endColumn) of which [low, high) lie in the image.
    const long long firstColumn = column0, endColumn = firstColumn + columns;
    const long long low = std::max<long long>(firstColumn, 0);
    const long long high = std::min<long long>(endColumn, reader.Width());
    const int inside = high > low ? static_cast<int>(high - low) : 0;
    const int before = inside > 0 ? static_cast<int>(low - firstColumn) : columns;
    const int after = columns - before - inside;
    long long sum = 0;
    for (int i = 0; i < rows; ++i, out += columns) {
        const long long row = static_cast<long long>(row0) + i;
        if (row < 0 || row >= reader.Height()) {
            std::fill(out, out + columns, 0.0);
            outside += columns;
            continue;
        }
        std::fill(out, out + before, 0.0);
        if (inside > 0) {
            const std::uint8_t* pixels = reader.Row(static_cast<int>(row)) + low;
            std::uint64_t rowTotal = 0;
            BytesToDoubles(pixels, out + before, inside, rowTotal);
            sum += static_cast<long long>(rowTotal);
        }
        std::fill(out + before + inside, out + columns, 0.0);
        outside += before + after;
    }
    if (total)
        *total = sum;
    return true;
}

namespace {

// The whole j in [0, columns) for which a + j * b may lie in (low, high), as [from, to); the
// bounds are widened by a sample so that rounding never drops one that lies inside.
void ClipRun(double a, double b, double low, double high, long long& from, long long& to)
{
    if (b == 0.0) {
        if (!(a > low && a < high))
            to = from;
        return;
    }
    double j0 = (low - a) / b, j1 = (high - a) / b;
    if (j0 > j1)
        std::swap(j0, j1);
    // Beyond the grid either way: the limits below would not fit an integer.
    if (!(j1 >= static_cast<double>(from) - 1.0) || !(j0 <= static_cast<double>(to) + 1.0)) {
        to = from;
        return;
    }
    const double first = static_cast<double>(from) - 1.0, end = static_cast<double>(to) + 1.0;
    from = std::max(from, static_cast<long long>(std::floor(std::max(j0, first))) - 1);
    to = std::min(to, static_cast<long long>(std::ceil(std::min(j1, end))) + 2);
}

}  // namespace

GridReadCount ReadGreyGrid(const CDib& image, const SampleGrid& grid, Vec2 origin, Vec2 direction,
                           bool useKernel,
                           const std::function<void(long long, const double*, int)>& take)
{
    GridReadCount count;
    if (grid.rows <= 0 || grid.columns <= 0)
        return count;
    // A sample reads a pixel only within one pixel of the image, its kernel taps one further:
    // beyond this margin it reads 0 and outside. Coordinates of any size keep well inside.
    const double margin = 4.0;
    const double lowX = -margin, highX = image.GetHeight() + margin;
    const double lowY = -margin, highY = image.GetWidth() + margin;
    const double dc = direction.real(), ds = direction.imag();
    const bool finite = std::isfinite(origin.real()) && std::isfinite(origin.imag()) &&
                        std::isfinite(dc) && std::isfinite(ds) &&
                        std::isfinite(grid.first.real()) && std::isfinite(grid.first.imag());
    constexpr int kChunk = 4096;
    std::vector<Vec2> points;
    std::vector<double> values;
    for (int i = 0; i < grid.rows; ++i) {
        long long from = 0, to = grid.columns;
        // Along the row, image point = origin + turned(p0 + j * step): a + j * b in each axis.
        Vec2 p0, step;
        if (grid.layout == GridLayout::LineColumns) {
            p0 = Vec2(0.0, grid.first.imag() + i);
            step = Vec2(1.0, 0.0);
        } else {
            p0 = Vec2(grid.first.real() + i, grid.first.imag());
            step = Vec2(0.0, 1.0);
        }
        if (!finite) {
            // Every coordinate is then NaN or infinite: nothing is read.
            to = from;
        } else {
            const Vec2 a = origin + VecRotate(p0, direction);
            const Vec2 b = VecRotate(step, direction);
            ClipRun(a.real(), b.real(), lowX, highX, from, to);
            if (from < to)
                ClipRun(a.imag(), b.imag(), lowY, highY, from, to);
        }
        if (from >= to) {
            count.outside += grid.columns;
            continue;
        }
        count.outside += grid.columns - (to - from);
        for (long long j0 = from; j0 < to; j0 += kChunk) {
            const int n = static_cast<int>(std::min<long long>(kChunk, to - j0));
            points.resize(static_cast<std::size_t>(n));
            values.resize(static_cast<std::size_t>(n));
            for (int k = 0; k < n; ++k) {
                const int j = static_cast<int>(j0) + k;
                // The very expressions the figures' grids are built with.
                points[static_cast<std::size_t>(k)] =
                    grid.layout == GridLayout::LineColumns
                        ? Vec2(j, grid.first.imag() + i)
                        : Vec2(grid.first.real() + i, grid.first.imag() + j);
            }
            count.outside += SampleGreyPoints(image, points.data(), n, origin, direction, useKernel,
                                              values.data());
            count.read += n;
            take(static_cast<long long>(i) * grid.columns + j0, values.data(), n);
        }
    }
    return count;
}
