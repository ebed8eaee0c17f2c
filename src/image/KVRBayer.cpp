/*
 * Builds and reads the green plane of a Bayer mosaic in 16-bit fixed point. KVRBayer_Green scales
 * the byte samples, then repeats passes: it fills each non-green site from its green neighbours
 * along edges, then re-solves each green site so that a fixed blur of the plane reproduces its
 * measured sample. It stops on a misfit threshold, on the two-pass setting or after twenty passes.
 * The base constructor sets the width, height and buffer the passes use; an empty plane makes
 * every later call return at once. Value integrates the bilinear surface over a rectangle, and
 * SampleRow calls it along a band.
 */
#include "image/KVRBayer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace {

// The plane's arithmetic is that of 32-bit integers, wrap-around included; these keep it
// defined in C++.
std::int32_t Wrap32(std::int64_t v)
{
    // Reduces modulo 2^32 and reads the result as signed, so 2^31 becomes INT32_MIN.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// Keeps the low 16 bits as a signed value: 40000 becomes -25536, where Clamp16 would give 32767.
std::int16_t Low16(std::int32_t v)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

std::int16_t Clamp16(std::int32_t v)
{
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

}  // namespace

KVRBayer::KVRBayer(int width, int height, float tolerance)
    : m_tolerance(tolerance > 0 ? tolerance : 0.1f)
{
    // Sides under 2 are refused because Value needs a 2 x 2 cell, and the 2^28 cap bounds the
    // allocation. A refusal or a failed allocation leaves the vector empty and width and height 0,
    // so IsValid is false.
    if (width < 2 || height < 2 || static_cast<long long>(width) * height > (1LL << 28))
        return;
    try {
        m_samples.assign(static_cast<std::size_t>(width) * height, 0);
    } catch (const std::bad_alloc&) {
        return;
    }
    m_width = width;
    m_height = height;
}

KVRBayer::~KVRBayer() = default;

void KVRBayer::PixelCentre(float& x, float& y) const
{
    // Shifts pixel coordinates by half a pixel, so coordinate 0.5 lands on sample 0.
    x -= 0.5f;
    y -= 0.5f;
}

int KVRBayer::Value(float fx0, float fy0, float fx1, float fy1) const
{
    if (!IsValid())
        return 0;
    PixelCentre(fx0, fy0);
    PixelCentre(fx1, fy1);
    const double x0 = fx0, y0 = fy0, x1 = fx1, y1 = fy1;
    const int W = m_width, H = m_height;
    // Clamps the cell index to 0..dimension-2 so every cell has samples at c and c+1; a coordinate
    // outside the plane uses the border cell, where the bilinear formula extrapolates.
    auto cell = [](double v, int dimension) {
        int c = static_cast<int>(std::floor(v));
        if (c < 0)
            c = 0;
        if (c >= dimension - 1)
            c = dimension - 2;
        return c;
    };
    const int i0 = cell(x0, W), i1 = cell(x1, W);
    const int g0 = cell(y0, H), g1 = cell(y1, H);
    double sum = 0;
    if (g0 <= g1) {
        for (int g = g0; g <= g1; ++g) {
            // r..s and a..b are the covered part of the cell in its own 0..1 coordinates; the end
            // is capped at 1 except in the last cell, which takes any overshoot.
            const double r = g == g0 ? y0 - g : 0.0;
            double s = y1 - g;
            if (g < H - 2)
                s = std::min(s, 1.0);
            for (int i = i0; i <= i1; ++i) {
                const double a = i == i0 ? x0 - i : 0.0;
                double b = x1 - i;
                if (i < W - 2)
                    b = std::min(b, 1.0);
                const double p00 = Sample(g, i), p10 = Sample(g, i + 1);
                const double p01 = Sample(g + 1, i), p11 = Sample(g + 1, i + 1);
                const double u = a + b, v = r + s;
                // Integrating (1-x) over a..b gives (b-a)(2-u)/2 and integrating x gives (b-a)u/2,
                // so each term is four times the integral of the bilinear patch. For a flat plane
                // of 100 the bracket is 400, so sum is 400 times the area.
                sum +=
                    (b - a) * (s - r) *
                    ((2 - u) * (2 - v) * p00 + u * (2 - v) * p10 + (2 - u) * v * p01 + u * v * p11);
            }
        }
    }
    // Dividing by the area gives four times the mean (400 in the flat example, returned as 100); a
    // zero-width or zero-height rectangle gives a non-finite quotient, and 0 is returned.
    const double mean4 = std::trunc(sum / (x1 - x0) / (y1 - y0));
    if (!std::isfinite(mean4))
        return 0;
    // Clamped before conversion so a huge mean cannot overflow long long; the division by 4
    // truncates toward zero.
    const long long m = static_cast<long long>(std::clamp(mean4, -4.0e18, 4.0e18));
    return static_cast<int>(std::clamp<long long>(m / 4, INT_MIN, INT_MAX));
}

void KVRBayer::SampleRow(std::int16_t* out, float x0, float y0, float x1, float y1, int n) const
{
    if (!out || n <= 0)
        return;
    // A reversed range gives a negative step; each interval is then passed with its ends swapped,
    // so Value sees its x0 below its x1 and the step's sign only sets the order of out.
    const float step = (x1 - x0) / static_cast<float>(n);
    float a = x0;
    for (int i = 0; i < n; ++i) {
        const int v = step > 0 ? Value(a, y0, a + step, y1) : Value(a + step, y0, a, y1);
        // A mean outside the 16-bit range wraps rather than saturates.
        out[i] = Low16(v);
        a += step;
    }
}

KVRBayer_Green::KVRBayer_Green(const std::uint8_t* samples, int width, int height, float tolerance)
    : KVRBayer(width, height, tolerance)
{
    if (!IsValid() || !samples)
        return;
    const int W = m_width, H = m_height;
    const std::size_t cells = static_cast<std::size_t>(W) * H;
    std::vector<std::int16_t> raw(cells);
    // Byte 0 becomes -16384 and 255 becomes 16256.
    for (std::size_t i = 0; i < cells; ++i)
        raw[i] = static_cast<std::int16_t>((samples[i] - 128) * 128);
    // The plane starts as the raw samples, so non-green sites begin at their own red or blue
    // values; raw is kept unchanged as the measurement.
    m_samples = raw;
    std::int16_t* plane = m_samples.data();
    auto R = [&](int j, int k) -> std::int32_t { return raw[static_cast<std::size_t>(j) * W + k]; };
    auto P = [&](int j, int k) -> std::int16_t& {
        return plane[static_cast<std::size_t>(j) * W + k];
    };

    const double t = m_tolerance;
    // The threshold is H*W*t*t*512: for 100 x 100 samples at t = 0.1 it is 51200. The saturation
    // check keeps the shift and cast within int32.
    const double product = std::trunc(static_cast<double>(H) * W * t * t * 8192.0);
    const std::int32_t threshold =
        product >= 2147483647.0 * 16
            ? INT32_MAX
            : static_cast<std::int32_t>(static_cast<std::int64_t>(product) >> 4);
    // Unless the threshold saturated, starting at the maximum means the tolerance test cannot end
    // the loop before pass 4 measures a misfit.
    std::int32_t misfit = INT32_MAX;
    // Tested on the argument, since the base class has already replaced -1 by 0.1 in m_tolerance.
    const bool twoPasses = tolerance == -1.0f;

    for (int pass = 1;; ++pass) {
        // a. the non-green sites from their green neighbours, along the edges of the raw data
        for (int j = 0; j < H; ++j)
            for (int k = (j & 1) ? 0 : 1; k < W; k += 2) {
                // B is the site's own red or blue sample; e and m bracket the current green values
                // of its two to four orthogonal neighbours.
                const std::int32_t B = R(j, k);
                std::int32_t e = INT32_MAX, m = INT32_MIN;
                auto neighbour = [&](int jj, int kk) {
                    const std::int32_t v = P(jj, kk);
                    e = std::min(e, v);
                    m = std::max(m, v);
                };
                if (k > 0)
                    neighbour(j, k - 1);
                if (k < W - 1)
                    neighbour(j, k + 1);
                if (j > 0)
                    neighbour(j - 1, k);
                if (j < H - 1)
                    neighbour(j + 1, k);
                // lo and hi span B and the raw same-colour samples two steps away.
                const bool left = k >= 2, right = k < W - 2, up = j >= 2, down = j < H - 2;
                std::int32_t lo = B, hi = B;
                auto range = [&](bool exists, int jj, int kk) {
                    if (exists) {
                        lo = std::min(lo, R(jj, kk));
                        hi = std::max(hi, R(jj, kk));
                    }
                };
                range(left, j, k - 2);
                range(right, j, k + 2);
                range(up, j - 2, k);
                range(down, j + 2, k);
                std::int32_t sum = 0;
                int count = 0;
                auto estimate = [&](bool exists, int dj, int dk) {
                    if (!exists)
                        return;
                    const std::int32_t D = P(j + dj, k + dk);
                    const std::int32_t C = R(j + 2 * dj, k + 2 * dk);
                    std::int32_t value = D;
                    // (B - C) / (C - lo) lies in [-1, 0) because lo <= B < C, so the estimate
                    // moves from D toward e by at most D - e; the other branch moves toward m.
                    // Each estimate thus stays within e..m, following the colour step between B
                    // and C.
                    if (B < C)
                        value = D + (D - e) * (B - C) / (C - lo);
                    else if (B > C)
                        value = D + (m - D) * (B - C) / (hi - C);
                    sum += Low16(value);
                    ++count;
                };
                estimate(left, 0, -1);
                estimate(right, 0, 1);
                estimate(up, -1, 0);
                estimate(down, 1, 0);
                // A site with no same-colour sample two steps away, as in a 2 x 2 plane, keeps its
                // value.
                if (count)
                    P(j, k) = Low16(sum / count);
            }

        // b. from the fourth pass on: how far the blurred plane is from the green samples
        if (pass >= 4) {
            std::uint32_t total = 0;
            auto add = [&](std::int32_t est, std::int32_t measured) {
                const std::int64_t d = static_cast<std::int64_t>(est) - measured;
                total += static_cast<std::uint32_t>(Wrap32(d * d + 8) >> 4);
            };
            // Along the border the blur is 1-6-1 over 8; inside, the 3 x 3 kernel is the product
            // of two such rows over 64. Each squared difference is divided by 16 with rounding.
            for (int k = 2; k <= W - 2; k += 2)
                add((P(0, k - 1) + 6 * P(0, k) + P(0, k + 1)) / 8, R(0, k));
            for (int k = 1; k <= W - 3; k += 2)
                add((P(H - 1, k - 1) + 6 * P(H - 1, k) + P(H - 1, k + 1)) / 8, R(H - 1, k));
            for (int j = 2; j <= H - 2; j += 2)
                add((P(j - 1, 0) + 6 * P(j, 0) + P(j + 1, 0)) / 8, R(j, 0));
            for (int j = 1; j <= H - 3; j += 2)
                add((P(j - 1, W - 1) + 6 * P(j, W - 1) + P(j + 1, W - 1)) / 8, R(j, W - 1));
            for (int j = 1; j <= H - 2; ++j)
                for (int k = (j & 1) ? 1 : 2; k <= W - 2; k += 2)
                    add((36 * P(j, k) +
                         6 * (P(j, k - 1) + P(j, k + 1) + P(j - 1, k) + P(j + 1, k)) +
                         P(j - 1, k - 1) + P(j - 1, k + 1) + P(j + 1, k - 1) + P(j + 1, k + 1)) /
                            64,
                        R(j, k));
            // A total that wrapped past INT32_MAX is read as the largest misfit.
            misfit = static_cast<std::int32_t>(total);
            if (misfit < 0)
                misfit = INT32_MAX;
        }

        // c. the green sites, in place, so that their blurred value matches the samples
        for (int k = 2; k + 1 < W; k += 2)
            P(0, k) = Clamp16((8 * R(0, k) - P(0, k + 1) - P(0, k - 1)) / 6);
        for (int k = 1; k < W - 1; k += 2)
            P(H - 1, k) = Clamp16((8 * R(H - 1, k) - P(H - 1, k + 1) - P(H - 1, k - 1)) / 6);
        for (int j = 2; j + 1 < H; j += 2)
            P(j, 0) = Clamp16((8 * R(j, 0) - P(j + 1, 0) - P(j - 1, 0)) / 6);
        for (int j = 1; j < H - 1; j += 2)
            P(j, W - 1) = Clamp16((8 * R(j, W - 1) - P(j + 1, W - 1) - P(j - 1, W - 1)) / 6);
        // Solves the interior kernel for its centre, 36 P = 64 R minus the other weighted terms.
        // Updating in place means diagonal green neighbours already changed in this sweep are
        // used, and the corner (0, 0) keeps its raw value.
        for (int j = 1; j <= H - 2; ++j)
            for (int k = (j & 1) ? 1 : 2; k <= W - 2; k += 2)
                P(j, k) = Clamp16(
                    (64 * R(j, k) - 6 * (P(j, k - 1) + P(j, k + 1) + P(j - 1, k) + P(j + 1, k)) -
                     P(j - 1, k - 1) - P(j - 1, k + 1) - P(j + 1, k - 1) - P(j + 1, k + 1)) /
                    36);

        // d.
        m_passes = pass;
        if ((twoPasses && pass >= 2) || misfit <= threshold || pass == 20)
            break;
    }
    // A grey level is 128 units, so each green site adds 128 * 128 / 16 = 1024 per squared grey
    // level. Green sites are about half of W x H, so this is roughly the root-mean-square misfit
    // in grey levels.
    m_residual = std::sqrt(static_cast<double>(misfit) / (static_cast<double>(W) * H * 512));
}
