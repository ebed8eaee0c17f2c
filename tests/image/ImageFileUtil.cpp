#include "ImageFileUtil.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace imagefile {

std::string ToRgb(const CDib& dib)
{
    std::string out;
    const int bits = dib.GetBitCount();
    for (int r = 0; r < dib.GetHeight(); ++r) {
        const std::uint8_t* row = dib.RowPtr(r);
        for (int c = 0; c < dib.GetWidth(); ++c) {
            if (bits <= 8) {
                int index = bits == 8   ? row[c]
                            : bits == 4 ? (c & 1 ? row[c / 2] & 15 : row[c / 2] >> 4)
                                        : (row[c / 8] >> (7 - c % 8)) & 1;
                const RGBQUAD& q = dib.GetColorTable()[index];
                out += static_cast<char>(q.rgbRed);
                out += static_cast<char>(q.rgbGreen);
                out += static_cast<char>(q.rgbBlue);
            } else {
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
    if (!dib.GetSamples16())
        return out;
    for (int r = 0; r < dib.GetHeight(); ++r)
        for (int c = 0; c < dib.GetWidth(); ++c) {
            const std::uint16_t v = dib.Row16(r)[c];
            out += static_cast<char>(v & 0xFF);
            out += static_cast<char>(v >> 8);
        }
    return out;
}

namespace {

bool IsPaletteTiff(const std::filesystem::path& file)
{
    std::string ext = file.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".tif" && ext != ".tiff")
        return false;
    const auto info = testsupport::RunTool({"tiffinfo", file.string()});
    return info.out.find("palette color") != std::string::npos;
}

}  // namespace

std::string MagickDump(const std::filesystem::path& file, const std::string& format, int depth)
{
    // ImageMagick scales a colour map's 16-bit values by 255 / 65535, so it reads a map of 8-bit
    // components x 256 (as 8-bit palettes are written) one level low; libtiff takes each value's
    // high byte. A palette TIFF is read through libtiff's tiff2rgba first.
    std::filesystem::path source = file;
    std::string rgba;
    if (depth == 8 && IsPaletteTiff(file)) {
        std::string pattern = (std::filesystem::temp_directory_path() / "rgba-XXXXXX.tif").string();
        const int fd = mkstemps(pattern.data(), 4);
        EXPECT_GE(fd, 0);
        if (fd >= 0)
            close(fd);
        rgba = pattern;
        const auto made = testsupport::RunTool({"tiff2rgba", "-c", "none", file.string(), rgba});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        source = rgba;
    }
    auto r = testsupport::RunTool({"convert", source.string(), "-depth", std::to_string(depth),
                                   "-endian", "LSB", format + ":-"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (!rgba.empty())
        std::filesystem::remove(rgba);
    return r.out;
}

std::string Picture(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            rgb += static_cast<char>(x * 255 / std::max(1, w - 1));
            rgb += static_cast<char>(y * 255 / std::max(1, h - 1));
            rgb += static_cast<char>(rng() & 0xFF);
        }
    return rgb;
}

void FillPattern(CDib& dib, unsigned seed)
{
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < dib.GetImageBytes(); ++i)
        dib.GetBits()[i] = static_cast<std::uint8_t>(rng());
}

CDib* MakeImage(CDib& dib, int width, int height, int bits, unsigned seed)
{
    dib.Recreate(width, height, bits);
    if (bits <= 8)
        dib.SetColorTable(nullptr, 0);
    dib.CreateSection();
    FillPattern(dib, seed);
    return &dib;
}

}  // namespace imagefile
