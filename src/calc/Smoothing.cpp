/*
 * Smooths series with fixed-width Savitzky-Golay filters. The integer weight table is turned into
 * doubles and divisor reciprocals at compile time. A loop specialised for each half-width covers
 * the interior of a series, and a generic evaluator handles the narrowed windows at both ends.
 * SmoothCourseValues copies a course's values out, smooths them through SGSmooth and writes them
 * back. SGWeight and SGPointValue read the same table directly.
 */
#include "calc/Smoothing.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// The published integer weights, centre outwards, and their divisor, for 2h + 1 points.
struct SGRow {
    int divisor;
    std::array<int, 13> weights;
};

// Indexed by half-width h. Rows 0 and 1 are placeholders that no filter reads, because every
// caller keeps h at 2 or more. Row h uses only weights 0..h; the rest stay zero.
constexpr std::array<SGRow, 13> kRows = {{
    {1, {}},
    {1, {}},
    {35, {17, 12, -3}},
    {21, {7, 6, 3, -2}},
    {231, {59, 54, 39, 14, -21}},
    {429, {89, 84, 69, 44, 9, -36}},
    {143, {25, 24, 21, 16, 9, 0, -11}},
    {1105, {167, 162, 147, 122, 87, 42, -13, -78}},
    {323, {43, 42, 39, 34, 27, 18, 7, -6, -21}},
    {2261, {269, 264, 249, 224, 189, 144, 89, 24, -51, -136}},
    {3059, {329, 324, 309, 284, 249, 204, 149, 84, 9, -76, -171}},
    {805, {79, 78, 75, 70, 63, 54, 43, 30, 15, -2, -21, -42}},
    {5175, {467, 462, 447, 422, 387, 342, 287, 222, 147, 62, -33, -138, -253}},
}};

struct SGRowD {
    double reciprocal;
    std::array<double, 13> weights;
};

// Converts every row once, at compile time, so that smoothing multiplies each sum by 1/divisor
// instead of dividing per point.
constexpr std::array<SGRowD, 13> MakeRowsD()
{
    std::array<SGRowD, 13> out{};
    for (std::size_t h = 0; h < kRows.size(); ++h) {
        out[h].reciprocal = 1.0 / kRows[h].divisor;
        for (std::size_t i = 0; i < 13; ++i)
            out[h].weights[i] = kRows[h].weights[i];
    }
    return out;
}
constexpr std::array<SGRowD, 13> kRowsD = MakeRowsD();

const char* const kTexts[kSmoothingChoiceCount] = {"しない", "5 点",  "7 点",  "9 点",
                                                   "11 点",  "13 点", "15 点", "17 点",
                                                   "19 点",  "21 点", "23 点", "25 点"};

// Symmetric pairs first, then the reciprocal of the divisor.
inline double Point(const SGRowD& row, int h, const double* centre)
{
    // For h = 2 this is (17·x0 + 12·(x-1 + x1) - 3·(x-2 + x2)) / 35. A constant input of 1 gives
    // (17 + 24 - 6) / 35 = 1.
    double sum = row.weights[0] * centre[0];
    for (int i = 1; i <= h; ++i)
        sum += row.weights[static_cast<std::size_t>(i)] * (centre[-i] + centre[i]);
    return sum * row.reciprocal;
}

// The full-width interior, with the width known at compile time.
template <int H>
void Interior(const double* x, double* y, int from, int to)
{
    const SGRowD& row = kRowsD[H];
    for (int k = from; k < to; ++k) {
        const double* c = x + k;
        double sum = row.weights[0] * c[0];
        for (int i = 1; i <= H; ++i)
            sum += row.weights[i] * (c[-i] + c[i]);
        y[k] = sum * row.reciprocal;
    }
}

using InteriorFn = void (*)(const double*, double*, int, int);
constexpr InteriorFn kInterior[13] = {
    nullptr,     nullptr,     Interior<2>, Interior<3>,  Interior<4>,  Interior<5>, Interior<6>,
    Interior<7>, Interior<8>, Interior<9>, Interior<10>, Interior<11>, Interior<12>};

}  // namespace

int SmoothingWidth(int index)
{
    // Index 1 gives 5 points and index 11 gives 2·11 + 3 = 25. Index 0 and anything outside 1..11
    // give 0.
    return index >= 1 && index < kSmoothingChoiceCount ? 2 * index + 3 : 0;
}

const char* SmoothingText(int index)
{
    return index >= 0 && index < kSmoothingChoiceCount ? kTexts[index] : "";
}

double SGWeight(int halfWidth, int offset)
{
    // The weights are symmetric, so only |offset| is looked up. Half-widths outside 2..12 and
    // offsets outside the window give 0.
    if (halfWidth < 2 || halfWidth > 12 || offset < -halfWidth || offset > halfWidth)
        return 0.0;
    return kRowsD[static_cast<std::size_t>(halfWidth)]
               .weights[static_cast<std::size_t>(offset < 0 ? -offset : offset)] *
           kRowsD[static_cast<std::size_t>(halfWidth)].reciprocal;
}

double SGPointValue(int halfWidth, const double* first)
{
    // The clamp comes before the centre is located, so a halfWidth of 1 is treated as 2 and the
    // centre is read at first + 2.
    halfWidth = std::clamp(halfWidth, 2, 12);
    return Point(kRowsD[static_cast<std::size_t>(halfWidth)], halfWidth, first + halfWidth);
}

void SGSmooth(int points, const double* x, double* y, int n)
{
    if (n <= 0)
        return;
    // m is the half-width: 9 points give m = 4. Widths outside 5..25 are clamped to half-widths
    // 2..12.
    const int m = std::clamp((points - 1) / 2, 2, 12);
    if (n <= 4) {
        std::copy(x, x + n, y);
        return;
    }
    y[0] = x[0];
    y[1] = x[1];
    y[n - 2] = x[n - 2];
    y[n - 1] = x[n - 1];
    // Narrowed windows at both ends, the full width in between.
    const int last = n - 3;
    auto narrowed = [&](int k) {
        // h never drops below 2, because k only runs over 2..n-3.
        const int h = std::min({m, k, n - 1 - k});
        y[k] = Point(kRowsD[static_cast<std::size_t>(h)], h, x + k);
    };
    // For n = 20 and m = 4: k = 2 and 3 use h = 2 and 3, k = 4..15 use the full width, and k = 16
    // and 17 use h = 3 and 2. Because the second narrowed loop starts at the later of fullFrom and
    // fullTo, each k in 2..n-3 is written exactly once, even when the series is shorter than the
    // window.
    const int fullFrom = std::max(2, m);
    const int fullTo = std::min(last + 1, n - m);  // k with n - 1 - k >= m
    for (int k = 2; k <= last && k < fullFrom; ++k)
        narrowed(k);
    if (fullFrom < fullTo)
        kInterior[m](x, y, fullFrom, fullTo);
    for (int k = std::max(fullFrom, fullTo); k <= last; ++k)
        narrowed(k);
}

bool SmoothCourseValues(int index, CCourseRecord& course)
{
    const int width = SmoothingWidth(index);
    const int n = course.Count();
    // Returns false when there is no filter or when n <= width; a 9-point filter, for example,
    // needs at least 10 pairs.
    if (width == 0 || n <= width)
        return false;
    // The imaginary parts are copied into two separate contiguous arrays, because SGSmooth reads
    // one array and writes the other.
    std::vector<double> src(static_cast<std::size_t>(n)), dst(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        src[static_cast<std::size_t>(i)] = course.m_points[static_cast<std::size_t>(i)].imag();
    SGSmooth(width, src.data(), dst.data(), n);
    for (int i = 0; i < n; ++i)
        course.m_points[static_cast<std::size_t>(i)].imag(dst[static_cast<std::size_t>(i)]);
    return true;
}
