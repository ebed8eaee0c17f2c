/*
 * Builds once, on first call, the shared 1024 x 1024 grey image the figure benchmarks sample;
 * pixel (r, c) holds (7r + 13c) & 0xFF.
 */
#include "FigureBenchSupport.h"

#include <cstdint>
#include <memory>

const CDib& FigureBenchImage()
{
    static constexpr int kSize = 1024;
    static const std::unique_ptr<CDib> image = [] {
        auto dib = std::make_unique<CDib>(kSize, kSize, 8);
        dib->MakeGreySection();
        for (int r = 0; r < kSize; ++r)
            for (int c = 0; c < kSize; ++c)
                dib->RowPtr(r)[c] = static_cast<std::uint8_t>((r * 7 + c * 13) & 0xFF);
        return dib;
    }();
    return *image;
}
