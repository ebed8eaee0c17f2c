#pragma once
// Images made from fuzz input for the write-and-read targets, and their comparison by meaning:
// the same size and the same colour at every pixel (and the same 16-bit samples).

#include "image/Dib.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace fuzzimages {

// An image of 1..48 x 1..48 pixels from the input: the first byte chooses the bit count (with
// `bitCounts` of them to choose from) and, for 8 bits, whether a 16-bit sample plane comes
// along; the next two the size; the rest, repeated, give the colour table and the pixels. Null
// when the input is too short.
inline std::unique_ptr<CDib> MakeImage(const std::uint8_t* data, std::size_t size,
                                       const int* bitCounts, int choices)
{
    if (size < 4)
        return nullptr;
    const int bits = bitCounts[data[0] % choices];
    const int width = 1 + data[1] % 48, height = 1 + data[2] % 48;
    const std::uint8_t* rest = data + 3;
    const std::size_t restSize = size - 3;
    std::size_t at = 0;
    auto next = [&] { return rest[at++ % restSize]; };
    auto image = std::make_unique<CDib>(width, height, bits);
    if (image->IsEmpty())
        return nullptr;
    for (int i = 0; i < image->GetColorCount(); ++i) {
        RGBQUAD& q = image->GetColorTable()[i];
        q.rgbBlue = next();
        q.rgbGreen = next();
        q.rgbRed = next();
        q.rgbReserved = 0;
    }
    if (bits <= 8) {
        image->m_pixelKind = 1;
        image->ApplyGreyTest();
    }
    if (!image->CreateSection())
        return nullptr;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
    for (int r = 0; r < height; ++r)
        for (std::size_t c = 0; c < rowBytes; ++c)
            image->RowPtr(r)[c] = next();
    // A 16-bit plane for 8-bit images when the first byte asks for one.
    if (bits == 8 && (data[0] & 0x80) && image->AllocateSamples16()) {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                image->Row16(r)[c] = static_cast<std::uint16_t>(next() << 8 | next());
    }
    return image;
}

inline bool SameColour(const RGBQUAD& a, const RGBQUAD& b)
{
    return a.rgbBlue == b.rgbBlue && a.rgbGreen == b.rgbGreen && a.rgbRed == b.rgbRed;
}

// The same size and colours; with `samples`, the same size and 16-bit samples instead (the
// 8-bit pixels of such an image show the samples).
inline bool SamePixels(const CDib& a, const CDib& b, bool samples)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    if (!samples) {
        for (int r = 0; r < a.GetHeight(); ++r)
            for (int c = 0; c < a.GetWidth(); ++c)
                if (!SameColour(a.PixelColor(r, c), b.PixelColor(r, c)))
                    return false;
        return true;
    }
    if (!a.GetSamples16() || !b.GetSamples16())
        return false;
    for (int r = 0; r < a.GetHeight(); ++r)
        if (std::memcmp(a.Row16(r), b.Row16(r), sizeof(std::uint16_t) * a.GetWidth()) != 0)
            return false;
    return true;
}

}  // namespace fuzzimages
