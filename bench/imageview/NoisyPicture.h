#pragma once
// The 640x480 colour picture the image-view benchmarks load and play: a diagonal ramp with a
// little fixed noise, so that coders and scaling do real work.

#include "image/Dib.h"

#include <cstdint>
#include <random>

inline void FillNoisyPicture(CDib& picture)
{
    picture.Recreate(640, 480, 24);
    picture.CreateSection();
    std::mt19937 rng(5);
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 3 * 640; ++c)
            picture.RowPtr(r)[c] = static_cast<std::uint8_t>((r + c / 3) / 4 + (rng() & 7));
}
