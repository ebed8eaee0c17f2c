#pragma once
// The grey level of a colour pixel by the mono mode (theRGBquad.m_monoMode, the tone pane's
// choice for モノクロ化): the one rule behind the view's colour-to-grey conversion and every read
// of a grey value from a colour image, so that a measurement reads what the view shows.

#include <cstdint>

namespace mono {

// Modes 0 .. 6; any other mode gives 0. Px is the source's bytes per pixel (3 or 4; 2 for a
// 16-bit pixel's scaled channels): mode 6 weighs 24-bit pixels towards red, others evenly. The
// weighted sums stay below 65536, so row loops may compute in 16 bits (T = std::uint16_t).
template <int Mode, int Px, class T>
constexpr T Grey(T b, T g, T r)
{
    if constexpr (Mode == 0)
        return r;
    else if constexpr (Mode == 1)
        return g;
    else if constexpr (Mode == 2)
        return b;
    else if constexpr (Mode == 3)
        return T(r + g + b) / 3;
    else if constexpr (Mode == 4)
        return T(30 * r + 59 * g + 11 * b) / 100;
    else if constexpr (Mode == 5)
        return T(30 * r + 70 * g) / 100;
    else if constexpr (Mode == 6 && Px == 3)
        return T(20 * r + 4 * g + b) / 25;
    else if constexpr (Mode == 6)
        return T(33 * r + 34 * g + 33 * b) / 100;
    else
        return T(0);
}

// The same rule with the mode and the pixel size known only at run time.
constexpr unsigned Grey(int mode, int px, unsigned b, unsigned g, unsigned r)
{
    using U = std::uint16_t;
    const U ub = U(b), ug = U(g), ur = U(r);
    switch (mode) {
        case 0:
            return Grey<0, 3>(ub, ug, ur);
        case 1:
            return Grey<1, 3>(ub, ug, ur);
        case 2:
            return Grey<2, 3>(ub, ug, ur);
        case 3:
            return Grey<3, 3>(ub, ug, ur);
        case 4:
            return Grey<4, 3>(ub, ug, ur);
        case 5:
            return Grey<5, 3>(ub, ug, ur);
        case 6:
            return px == 3 ? Grey<6, 3>(ub, ug, ur) : Grey<6, 4>(ub, ug, ur);
        default:
            return 0;
    }
}

// A pixel stored blue, green, red first (a 24- or 32-bit pixel).
constexpr unsigned GreyOfPixel(int mode, int px, const std::uint8_t* p)
{
    return Grey(mode, px, p[0], p[1], p[2]);
}

}  // namespace mono
