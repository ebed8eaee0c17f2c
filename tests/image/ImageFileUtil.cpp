/*
 * Turns images into plain byte strings that tests compare with ImageMagick dumps, and builds test
 * images with seeded pseudo-random pixels. ToRgb and Plane16 walk the rows from the top. ToRgb
 * looks up palette images through their colour table. MagickDump runs `convert` one of two ways,
 * depending on the depth. MakeImage must set the table before CreateSection and fill the pixels
 * only after it.
 */
#include "ImageFileUtil.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <random>

namespace imagefile {

std::string ToRgb(const CDib& dib)
{
    std::string out;
    const int bits = dib.GetBitCount();
    for (int r = 0; r < dib.GetHeight(); ++r) {
        const std::uint8_t* row = dib.RowPtr(r);
        for (int c = 0; c < dib.GetWidth(); ++c) {
            if (bits <= 8) {
                // Unpacks the palette index. At 4 bits, even columns take the high nibble and odd
                // columns the low one: column 3 is `row[1] & 15`. At 1 bit, the most significant
                // bit comes first: column 10 is bit 5 of `row[1]`.
                int index = bits == 8   ? row[c]
                            : bits == 4 ? (c & 1 ? row[c / 2] & 15 : row[c / 2] >> 4)
                                        : (row[c / 8] >> (7 - c % 8)) & 1;
                const RGBQUAD& q = dib.GetColorTable()[index];
                out += static_cast<char>(q.rgbRed);
                out += static_cast<char>(q.rgbGreen);
                out += static_cast<char>(q.rgbBlue);
            } else {
                // Direct-colour pixels are stored blue, green, red, so `p[2]` is red. The stride
                // is 3 bytes at 24 bits and 4 at 32.
                const std::uint8_t* p = row + c * (bits / 8);
                out += static_cast<char>(p[2]);
                out += static_cast<char>(p[1]);
                out += static_cast<char>(p[0]);
            }
        }
    }
    return out;
}

std::string Plane16(const CDib& dib)
{
    std::string out;
    // An image without a 16-bit plane gives an empty string.
    if (!dib.GetSamples16())
        return out;
    for (int r = 0; r < dib.GetHeight(); ++r)
        for (int c = 0; c < dib.GetWidth(); ++c) {
            const std::uint16_t v = dib.Row16(r)[c];
            // Low byte first, to match the "-endian LSB" dump: 0x1234 becomes 0x34, 0x12.
            out += static_cast<char>(v & 0xFF);
            out += static_cast<char>(v >> 8);
        }
    return out;
}

std::string MagickDump(const std::filesystem::path& file, const std::string& format, int depth)
{
    // These options ask ImageMagick for `depth`-bit little-endian samples written to standard
    // output in `format`.
    const std::vector<std::string> args{"-depth", std::to_string(depth), "-endian", "LSB",
                                        format + ":-"};
    // Eight-bit samples as libtiff reads a palette; sixteen-bit ones as the map holds them.
    auto r = depth == 8 ? testsupport::RunConvert(file, args) : testsupport::RunTool([&] {
        std::vector<std::string> command{"convert", file.string()};
        command.insert(command.end(), args.begin(), args.end());
        return command;
    }());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

std::string Picture(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A ramp across the picture: with w = 45, x = 44 gives 44*255/44 = 255. The `max(1,
            // ...)` keeps a one-pixel-wide picture from dividing by zero.
            rgb += static_cast<char>(x * 255 / std::max(1, w - 1));
            rgb += static_cast<char>(y * 255 / std::max(1, h - 1));
            rgb += static_cast<char>(rng() & 0xFF);
        }
    return rgb;
}

void FillPattern(CDib& dib, unsigned seed)
{
    std::mt19937 rng(seed);
    // Covers GetImageBytes, so any row padding is filled too.
    for (std::size_t i = 0; i < dib.GetImageBytes(); ++i)
        dib.GetBits()[i] = static_cast<std::uint8_t>(rng());
}

CDib* MakeImage(CDib& dib, int width, int height, int bits, unsigned seed)
{
    // Table first for palette depths, then the pixel section, then the random bytes. The returned
    // pointer is the caller's own `dib`.
    dib.Recreate(width, height, bits);
    if (bits <= 8)
        dib.SetColorTable(nullptr, 0);
    dib.CreateSection();
    FillPattern(dib, seed);
    return &dib;
}

}  // namespace imagefile
