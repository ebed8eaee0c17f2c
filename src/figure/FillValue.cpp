/*
 * Converts between paint fill values and display colours. The forward path uses the table's lookup
 * tables for a whole level and otherwise evaluates a four-piece tone curve at g + f / 256. The
 * reverse path inverts the piece that holds the display level and splits the real level into a
 * grey byte and a fraction byte. CFillLevelSampler averages bilinear samples for the sampling
 * paint figures.
 */
#include "figure/FillValue.h"

#include "figure/Sampling.h"

#include <algorithm>
#include <cmath>

namespace {

// Guards of the inverse pieces: the smallest normal and the largest single-precision values.
constexpr double kTiny = 1.1754944e-38;
constexpr double kHuge = 3.4028235e38;
// The largest real level a fill value holds: 255 and 255/256.
constexpr double kTopLevel = 255.99609375;

double Round(double v)
{
    return std::floor(v + 0.5);
}

COLORREF Grey(int level)
{
    return static_cast<COLORREF>(level) * 0x010101u;
}

COLORREF InvertLowBytes(COLORREF c, const CRGBquad& table)
{
    const auto& lut = table.m_invIdentityLut;
    return RGB(lut[GetRValue(c)], lut[GetGValue(c)], lut[GetBValue(c)]);
}

// The tone curve's pieces, from the colour table's parameters.
struct TonePieces {
    double cin, cout, us, ls, gamma, k;
    double loIn, loOut, hiIn, hiOut;

    // The outer pieces start where the centre ones end: e.g. centre 128 to 128, spans 50 and gain
    // 1.2 give loIn 78, loOut 128 − 60 = 68, hiIn 178 and hiOut 188.
    explicit TonePieces(const CRGBquad& t)
        : cin(t.m_centreIn),
          cout(t.m_centreOut),
          us(t.m_upperSpan),
          ls(t.m_lowerSpan),
          gamma(t.m_gamma),
          k(t.m_gain),
          loIn(cin - ls),
          loOut(cout - Round(ls * k)),
          hiIn(cin + us),
          hiOut(cout + Round(us * k))
    {
    }

    // The display level of a real image level.
    double Forward(double x) const
    {
        // Below loIn the level falls from loOut toward 0; up to cin it rises from loOut to cout;
        // up to hiIn it climbs from cout to hiOut; beyond that it rises from hiOut toward 255.
        // Each piece is held within those ends.
        if (x <= loIn) {
            // A zero loIn would divide by zero in cB, so this piece is flat at loOut.
            if (loIn == 0)
                return std::max(loOut, 0.0);
            const double cB = loOut * k / std::pow(loIn, gamma);
            return std::max(loOut - Round(cB * std::pow(loIn - x, gamma)), 0.0);
        }
        if (x < cin) {
            const double cA = (cout - loOut) * k / std::pow(ls, gamma);
            return std::min(loOut + Round(cA * std::pow(x - loIn, gamma)), cout);
        }
        if (x < hiIn) {
            const double cC = (hiOut - cout) * k / std::pow(us, gamma);
            return std::max(hiOut - Round(cC * std::pow(hiIn - x, gamma)), cout);
        }
        if (hiIn == 255)
            return std::min(hiOut, 255.0);
        const double cD = (255 - hiOut) * k / std::pow(255 - hiIn, gamma);
        return std::min(hiOut + Round(cD * std::pow(x - hiIn, gamma)), 255.0);
    }

    // (1 / c)^(1 / gamma), when c is large enough and the result stays within single range.
    bool RootFactor(double c, bool magnitude, double& t) const
    {
        if (!((magnitude ? std::fabs(c) : c) > kTiny))
            return false;
        t = std::pow(1.0 / c, 1.0 / gamma);
        return (magnitude ? std::fabs(t) : t) <= kHuge;
    }

    // The real image level behind a display level v (v = cout is the caller's).
    double Inverse(double v) const
    {
        const double root = 1.0 / gamma;
        double t = 0;
        // Each branch solves its Forward piece for the input. When RootFactor refuses the factor,
        // a fixed end of that piece's input range is returned instead.
        if (loOut < v && v < cout) {
            const double cA = (cout - loOut) * k / std::pow(ls, gamma);
            if (!RootFactor(cA, false, t))
                return cin;
            // E.g. with the values above and gamma 1, cA is 1.44, and v 98 gives 30 / 1.44 + 78 ≈
            // 98.83.
            return std::min(std::pow(v - loOut, root) * t + loIn, cin);
        }
        if (v <= loOut) {
            if (!(loOut > 0 && loIn > 0))
                return 0.0;
            const double cB = loOut * k / std::pow(loIn, gamma);
            if (!RootFactor(cB, true, t))
                return 0.0;
            return std::max(loIn - std::pow(loOut - v, root) * t, 0.0);
        }
        if (cout < v && v < hiOut) {
            const double cC = (hiOut - cout) * k / std::pow(us, gamma);
            if (!RootFactor(cC, false, t))
                return cin;
            return std::max(hiIn - std::pow(hiOut - v, root) * t, cin);
        }
        if (hiOut >= 255 || hiIn >= 255)
            return 255.0;
        const double cD = (255 - hiOut) * k / std::pow(255 - hiIn, gamma);
        if (!RootFactor(cD, true, t))
            return kTopLevel;
        return std::min(std::pow(v - hiOut, root) * t + hiIn, kTopLevel);
    }
};

}  // namespace

COLORREF DisplayOfFillValue(COLORREF fillValue, const CRGBquad& table)
{
    if (table.m_showOriginal)
        return table.m_inverted ? InvertLowBytes(fillValue, table) : fillValue & 0x00FFFFFF;
    const int g = GetGValue(fillValue);
    const int f = static_cast<int>(fillValue >> 24);
    // A whole level needs no curve evaluation: the precomputed table answers it.
    if (f == 0)
        return Grey(table.m_inverted ? table.m_invToneLut[g] : table.m_toneLut[g]);

    double level = TonePieces(table).Forward(g + f / 256.0);
    // Parameters beyond the table's ranges can carry a piece past the byte range (or make it
    // undefined); the level is a byte before it is spread into the colour.
    level = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 255.0);
    int display = static_cast<int>(level);
    if (table.m_inverted)
        display = 255 - display;
    return Grey(display);
}

COLORREF FillValueForDisplay(COLORREF color, const CRGBquad& table)
{
    if (table.m_showOriginal)
        return table.m_inverted ? InvertLowBytes(color, table) : color;
    int v = GetGValue(color);
    if (table.m_inverted)
        v = 255 - v;
    const TonePieces pieces(table);
    // The centre display level maps straight to the centre input, clamped to a byte.
    if (v == pieces.cout)
        return Grey(std::clamp(table.m_centreIn, 0, 255));

    double d = pieces.Inverse(v);
    d = std::isnan(d) ? 0.0 : std::clamp(d, 0.0, kTopLevel);
    const int g = static_cast<int>(d);
    // E.g. d 98.83 gives g 98 and f 212 (0.83 × 256, truncated), so the fill value is 0xD4626262.
    const int f = static_cast<int>((d - std::floor(d)) * 256);
    return (static_cast<COLORREF>(f) << 24) | Grey(g);
}

void CFillLevelSampler::Add(Vec2 point)
{
    int outside = 0;
    const double v = SampleBilinear(m_image, point, outside);
    // A point read outside the image counts in neither the sum nor the divisor.
    if (!outside) {
        m_sum += v;
        ++m_kept;
    }
}

int CFillLevelSampler::Level() const
{
    // Truncated: samples 10, 11 and 11 give 10.
    return m_kept > 0 ? static_cast<int>(m_sum / static_cast<double>(m_kept)) : 0;
}
