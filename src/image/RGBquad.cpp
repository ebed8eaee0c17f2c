/*
 * Holds the program-wide colour state. The constructor fills every ramp and byte table with the
 * identity or its complement. SetToneCurve stores the parameters and rebuilds the tone tables
 * through BuildToneCurve. GetColorTable and DisplayTable pick among these tables by the
 * show-original and inverted flags. Shift tables for 16-bit samples are built on first use, and
 * the first request runs the registered hook.
 */
#include "image/RGBquad.h"

#include <algorithm>
#include <cmath>

CRGBquad theRGBquad;
DisplaySettings theDisplaySettings;

namespace {

ShiftTablesBuiltHook g_shiftHook = nullptr;

constexpr double kSmallestNormal = 1.1754943508222875e-38;
constexpr double kLargestFloat = 3.4028234663852886e+38;

// Halves round upward: 2.5 gives 3 and -2.5 gives -2.
int Round(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// Saturates, so curve values outside 0..255 stick at the ends instead of wrapping.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

RGBQUAD Grey(int v)
{
    std::uint8_t b = Byte(v);
    return RGBQUAD{b, b, b, 0};
}

}  // namespace

// The hook is consulted only on the first ShiftTable call, so one set later is never run.
void SetShiftTablesBuiltHook(ShiftTablesBuiltHook hook) { g_shiftHook = hook; }

// Until SetToneCurve succeeds, the tone tables equal the identity ones, so the samples show
// unchanged, or complemented when inverted.
CRGBquad::CRGBquad()
{
    for (int i = 0; i < 256; ++i) {
        m_greyRamp[i] = m_toneRamp[i] = Grey(i);
        m_invGreyRamp[i] = m_invToneRamp[i] = Grey(255 - i);
        m_identityLut[i] = m_toneLut[i] = m_inverseToneLut[i] = static_cast<std::uint8_t>(i);
        m_invIdentityLut[i] = m_invToneLut[i] = m_invInverseToneLut[i] =
            static_cast<std::uint8_t>(255 - i);
    }
}

CRGBquad::~CRGBquad() = default;

void CRGBquad::SetToneCurve(int centreIn, int centreOut, double gamma, int upperSpan,
                            int lowerSpan, double gain)
{
    // A zero gamma or gain returns before anything is stored, so the parameters and tables stay as
    // they were.
    if (gamma == 0 || gain == 0)
        return;
    m_centreIn = centreIn;
    m_centreOut = centreOut;
    m_gamma = gamma;
    m_upperSpan = upperSpan;
    m_lowerSpan = lowerSpan;
    m_gain = gain;
    // The spans are cut so that the span ends stay within 0..255. For example, centreIn 200 with
    // upperSpan 100 keeps 55. This test uses the unclamped centre, while BuildToneCurve clamps its
    // own copy.
    if (m_upperSpan >= 255 - m_centreIn)
        m_upperSpan = 255 - m_centreIn;
    if (m_lowerSpan >= m_centreIn)
        m_lowerSpan = m_centreIn;

    // F maps input to output and G maps output to input. The plain, inverted and ramp forms are
    // all derived from them entry by entry.
    ByteTable f{}, g{};
    BuildToneCurve(f, g);
    for (int i = 0; i < 256; ++i) {
        m_toneRamp[i] = Grey(f[i]);
        m_toneLut[i] = f[i];
        m_inverseToneLut[i] = g[i];
        m_invToneRamp[i] = Grey(255 - f[i]);
        m_invToneLut[i] = static_cast<std::uint8_t>(255 - f[i]);
        m_invInverseToneLut[i] = static_cast<std::uint8_t>(255 - g[i]);
    }
}

// Builds four pieces around the centre: up to the upper span end, above it to 255, down to the
// lower span end, and below it to 0. Each piece is a power law in the distance with exponent
// gamma, and its end points are set explicitly.
void CRGBquad::BuildToneCurve(ByteTable& F, ByteTable& G) const
{
    const int cin = std::clamp(m_centreIn, 0, 255);
    const int cout = std::clamp(m_centreOut, 0, 255);
    const int us = m_upperSpan;
    const int ls = m_lowerSpan;
    const double gamma = m_gamma;
    const double k = m_gain;

    // The output span is the input span times the gain. For example, cout 100, us 50 and gain 1
    // give hiOut 150.
    const int hiIn = std::min(cin + us, 255);
    const int hiOut = std::min(cout + Round(us * k), 255);
    const int loIn = std::max(cin - ls, 0);
    const int loOut = std::max(cout - Round(ls * k), 0);

    // Tables start as the identity so every entry is defined even for degenerate parameters.
    for (int i = 0; i < 256; ++i)
        F[i] = G[i] = static_cast<std::uint8_t>(i);
    F[cin] = Byte(cout);
    G[cout] = Byte(cin);

    double cC = 0, cD = 0, cA = 0, cB = 0;
    // forward
    if (cin < hiIn) {
        // Trace with cin=cout=100, us=50 and gamma=gain=1: cC=50/50=1, so
        // F[i]=max(100,150-(150-i))=i, and this piece is the identity.
        cC = (hiOut - cout) * k / std::pow(hiIn - cin, gamma);
        for (int i = cin + 1; i < hiIn; ++i)
            F[i] = Byte(std::max(cout, hiOut - Round(cC * std::pow(hiIn - i, gamma))));
        F[hiIn] = Byte(hiOut);
    }
    if (hiIn < 255) {
        cD = (255 - hiOut) * k / std::pow(255 - hiIn, gamma);
        for (int i = hiIn + 1; i <= 255; ++i)
            F[i] = Byte(std::min(255, hiOut + Round(cD * std::pow(i - hiIn, gamma))));
    }
    if (loIn < cin) {
        cA = (cout - loOut) * k / std::pow(cin - loIn, gamma);
        for (int i = cin - 1; i > loIn; --i)
            F[i] = Byte(std::min(cout, loOut + Round(cA * std::pow(i - loIn, gamma))));
        F[loIn] = Byte(loOut);
    }
    if (loIn > 0) {
        cB = loOut * k / std::pow(loIn, gamma);
        for (int i = loIn - 1; i >= 0; --i)
            F[i] = Byte(std::max(0, loOut - Round(cB * std::pow(loIn - i, gamma))));
    }

    // inverse: (d / c)^(1/g) computed as (1/c)^(1/g) * d^(1/g); a piece whose coefficient is
    // too small or whose root factor overflows single precision falls back to a constant.
    const double invGamma = 1.0 / gamma;
    // The factor is refused when the coefficient is zero, negative or below the smallest normal
    // float, or when the root is not finite or too large. With useAbs, only the magnitude is
    // tested.
    auto rootFactor = [&](double c, bool useAbs, double& factor) {
        double test = useAbs ? std::fabs(c) : c;
        if (!(test > kSmallestNormal))
            return false;
        factor = std::pow(1.0 / c, invGamma);
        return std::isfinite(factor) && factor <= kLargestFloat;
    };
    double f;
    if (cout < hiOut) {
        bool ok = rootFactor(cC, false, f);
        for (int o = cout + 1; o < hiOut; ++o)
            G[o] = Byte(ok ? std::max(cin, hiIn - Round(f * std::pow(hiOut - o, invGamma))) : cin);
        G[hiOut] = Byte(hiIn);
    }
    if (hiOut < 255) {
        bool ok = hiIn < 255 && rootFactor(cD, true, f);
        for (int o = hiOut + 1; o <= 255; ++o)
            G[o] = Byte(ok ? std::min(255, hiIn + Round(f * std::pow(o - hiOut, invGamma))) : 255);
    }
    if (loOut < cout) {
        bool ok = rootFactor(cA, false, f);
        for (int o = cout - 1; o > loOut; --o)
            G[o] = Byte(ok ? std::min(cin, loIn + Round(f * std::pow(o - loOut, invGamma))) : cin);
        G[loOut] = Byte(loIn);
    }
    if (loOut > 0) {
        bool ok = loIn > 0 && rootFactor(cB, false, f);
        for (int o = loOut - 1; o >= 0; --o)
            G[o] = Byte(ok ? std::max(0, loIn - Round(f * std::pow(loOut - o, invGamma))) : 0);
    }
}

// Show-original takes precedence over the tone curve, and inversion picks the complemented ramp in
// either case.
const RGBQUAD* CRGBquad::GetColorTable() const
{
    if (m_showOriginal)
        return m_inverted ? m_invGreyRamp.data() : m_greyRamp.data();
    return m_inverted ? m_invToneRamp.data() : m_toneRamp.data();
}

const ByteTable& CRGBquad::DisplayTable() const
{
    if (m_showOriginal)
        return m_inverted ? m_invIdentityLut : m_identityLut;
    return m_inverted ? m_invToneLut : m_toneLut;
}

const std::uint8_t* CRGBquad::ShiftTable(int shift)
{
    // Each table is made when its shift is first shown: a program that reads one image needs
    // one of the nine.
    std::unique_ptr<std::uint8_t[]>& table = m_shiftTables[std::clamp(shift, 0, 8)];
    // Shifts outside 0..8 use the nearest end table. For example, shift 4 maps 4095 to 255 and
    // 1000 to 62.
    if (!table) {
        const int s = std::clamp(shift, 0, 8);
        table = std::make_unique_for_overwrite<std::uint8_t[]>(65536);
        for (int v = 0; v < 65536; ++v)
            table[v] = static_cast<std::uint8_t>(std::min(v >> s, 255));
    }
    // Runs on the first call for any shift, and only once for each object.
    if (!m_shiftTablesBuilt) {
        m_shiftTablesBuilt = true;
        if (g_shiftHook)
            g_shiftHook();
    }
    return table.get();
}
