/*
 * Builds the canvas pattern tiles once, on first use, and fills 24- or 32-bit images by tiling one
 * of them from the top-left corner. Brush 0, an index out of range and a tile that could not be
 * created all fill white.
 */
#include "imageview/CanvasBrushes.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

// Tile size in pixels; entry 0 is 0 x 0 because the white brush has no tile.
struct PatternSpec {
    int width;
    int height;
};
constexpr std::array<PatternSpec, kCanvasBrushCount> kSpecs = {
    {{0, 0}, {32, 32}, {64, 64}, {32, 32}, {32, 32}, {158, 110}, {64, 64}}};

// Quiet backgrounds that read as paper, not as an image: a grid, a checkerboard, diagonal
// lines, dots, a coarse weave and fine cross-hatching.
RGBQUAD PatternPixel(int index, int x, int y)
{
    // RGBQUAD's fields are blue, green, red and a reserved byte in that order, so the coloured
    // literals below list blue first.
    auto grey = [](int v) {
        return RGBQUAD{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v),
                       static_cast<std::uint8_t>(v), 0};
    };
    switch (index) {
        case 1:
            return (x % 16 == 0 || y % 16 == 0) ? RGBQUAD{200, 190, 180, 0} : grey(245);
        case 2:
            return ((x / 32 + y / 32) % 2) ? grey(225) : grey(240);
        case 3:
            return ((x + y) % 8 == 0) ? RGBQUAD{210, 200, 170, 0} : grey(246);
        case 4:
            return (x % 8 == 4 && y % 8 == 4) ? grey(170) : grey(242);
        case 5:
            return ((x / 10 + y / 11) % 2) ? RGBQUAD{236, 232, 224, 0} : RGBQUAD{224, 226, 232, 0};
        case 6:
            // Adding 64 keeps x - y non-negative on a tile at most 64 rows high, so the modulus
            // marks the same diagonals across the whole tile.
            return ((x - y + 64) % 16 == 0 || (x + y) % 16 == 0) ? grey(200) : grey(238);
        default:
            return grey(255);
    }
}

// Returns null when the bitmap cannot be created; FillCanvas then fills white for that brush.
std::unique_ptr<CDib> MakePattern(int index)
{
    const PatternSpec spec = kSpecs[static_cast<std::size_t>(index)];
    auto tile = std::make_unique<CDib>(spec.width, spec.height, 24);
    if (tile->IsEmpty() || !tile->CreateSection())
        return nullptr;
    for (int y = 0; y < spec.height; ++y) {
        std::uint8_t* row = tile->RowPtr(y);
        for (int x = 0; x < spec.width; ++x) {
            const RGBQUAD c = PatternPixel(index, x, y);
            // 24-bit rows are stored blue, green, red.
            row[3 * x] = c.rgbBlue;
            row[3 * x + 1] = c.rgbGreen;
            row[3 * x + 2] = c.rgbRed;
        }
    }
    return tile;
}

}  // namespace

const CDib* CanvasPattern(int index)
{
    // A function-local static builds all tiles on the first call and keeps them for the rest of
    // the program.
    static const auto patterns = [] {
        std::array<std::unique_ptr<CDib>, kCanvasBrushCount> p;
        for (int i = 1; i < kCanvasBrushCount; ++i)
            p[static_cast<std::size_t>(i)] = MakePattern(i);
        return p;
    }();
    if (index < 1 || index >= kCanvasBrushCount)
        return nullptr;
    return patterns[static_cast<std::size_t>(index)].get();
}

void FillCanvas(CDib& image, int index)
{
    const int bytes = image.GetBitCount() / 8;
    if (!image.IsAddressable() || (bytes != 3 && bytes != 4))
        return;
    const CDib* tile = CanvasPattern(index);
    for (int y = 0; y < image.GetHeight(); ++y) {
        std::uint8_t* row = image.RowPtr(y);
        if (!tile) {
            std::memset(row, 0xFF, static_cast<std::size_t>(image.GetWidth()) * bytes);
            continue;
        }
        // The source row wraps by tile height; for example, canvas row 130 reads row 20 of the 158
        // x 110 tile.
        const std::uint8_t* src = tile->RowPtr(y % tile->GetHeight());
        for (int x = 0; x < image.GetWidth(); ++x) {
            const std::uint8_t* s = src + 3 * (x % tile->GetWidth());
            std::uint8_t* d = row + static_cast<std::size_t>(x) * bytes;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // 32-bit pixels get a zero fourth byte.
            if (bytes == 4)
                d[3] = 0;
        }
    }
}
