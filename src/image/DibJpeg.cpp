// JPEG files: a CDib from a CJpegImage buffer and back.

#include "image/Dib.h"
#include "image/JpegImage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Channel masks of a 16-bit pixel: the bit-field masks after the header, else 5-5-5.
void SixteenBitMasks(const CDib& dib, std::uint32_t masks[3])
{
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
    const BITMAPINFOHEADER* h = dib.GetHeader();
    if (h && h->biCompression == BI_BITFIELDS) {
        std::memcpy(masks, reinterpret_cast<const std::uint8_t*>(h) + sizeof(BITMAPINFOHEADER),
                    12);
    }
}

// The value of one masked channel, scaled to 0..255.
std::uint8_t Channel(std::uint32_t pixel, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint32_t top = mask >> shift;
    return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255u / top);
}

int IndexAt(const std::uint8_t* row, int column, int bits)
{
    switch (bits) {
    case 1: return (row[column / 8] >> (7 - column % 8)) & 1;
    case 4: return column & 1 ? row[column / 2] & 0x0F : row[column / 2] >> 4;
    default: return row[column];
    }
}

bool GreyTable(const CDib& dib)
{
    const RGBQUAD* table = dib.GetColorTable();
    for (int i = 0; i < dib.GetColorCount(); ++i)
        if (table[i].rgbRed != table[i].rgbGreen || table[i].rgbGreen != table[i].rgbBlue)
            return false;
    return true;
}

}  // namespace

int CDib::ReadJpeg(const std::filesystem::path& path)
{
    Reset();
    CJpegImage jpeg;
    if (!jpeg.Read(path))
        return 0;
    return SetFromJpeg(jpeg);
}

int CDib::ReadJpeg(std::FILE* stream)
{
    Reset();
    CJpegImage jpeg;
    if (!jpeg.Read(stream))
        return 0;
    return SetFromJpeg(jpeg);
}

int CDib::SetFromJpeg(const CJpegImage& jpeg)
{
    int ok = 0;
    if (jpeg.m_colorSpace == CJpegImage::kGrayscale && jpeg.m_components == 1)
        ok = SetGreyFromJpeg(jpeg);
    else if (jpeg.m_colorSpace == CJpegImage::kRgb && jpeg.m_components == 3)
        ok = SetRgbFromJpeg(jpeg);
    else if (jpeg.m_colorSpace == CJpegImage::kCmyk && jpeg.m_components == 4)
        ok = SetRgbFromCmyk(jpeg);
    if (!ok)
        Reset();
    return ok;
}

int CDib::SetGreyFromJpeg(const CJpegImage& jpeg)
{
    if (!Recreate(jpeg.m_width, jpeg.m_height, 8) || m_colorCount != 256)
        return 0;
    SetColorTable(nullptr, 0);
    if (!CreateSection())
        return 0;
    for (int r = 0; r < jpeg.m_height; ++r)
        std::memcpy(RowPtr(r), jpeg.Row(r), static_cast<std::size_t>(jpeg.m_width));
    return 1;
}

int CDib::SetRgbFromJpeg(const CJpegImage& jpeg)
{
    if (!Recreate(jpeg.m_width, jpeg.m_height, 24) || !CreateSection())
        return 0;
    for (int r = 0; r < jpeg.m_height; ++r) {
        const std::uint8_t* in = jpeg.Row(r);
        std::uint8_t* out = RowPtr(r);
        for (int c = 0; c < jpeg.m_width; ++c, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return 1;
}

int CDib::SetRgbFromCmyk(const CJpegImage& jpeg)
{
    if (!Recreate(jpeg.m_width, jpeg.m_height, 24) || !CreateSection())
        return 0;
    for (int r = 0; r < jpeg.m_height; ++r) {
        const std::uint8_t* in = jpeg.Row(r);
        std::uint8_t* out = RowPtr(r);
        for (int c = 0; c < jpeg.m_width; ++c, in += 4, out += 3) {
            const int b = 255 - in[3];
            out[2] = static_cast<std::uint8_t>(std::max(0, in[0] - b));
            out[1] = static_cast<std::uint8_t>(std::max(0, in[1] - b));
            out[0] = static_cast<std::uint8_t>(std::max(0, in[2] - b));
        }
    }
    return 1;
}

void CDib::GreyToJpegBuffer(CJpegImage& jpeg) const
{
    const int bits = GetBitCount();
    for (int r = 0; r < jpeg.m_height; ++r) {
        const std::uint8_t* in = RowPtr(r);
        std::uint8_t* out = jpeg.Row(r);
        if (bits == 8) {
            std::memcpy(out, in, static_cast<std::size_t>(jpeg.m_width));  // the samples
        } else {
            for (int c = 0; c < jpeg.m_width; ++c)
                out[c] = m_colorTable[IndexAt(in, c, bits)].rgbRed;
        }
    }
}

void CDib::RgbToJpegBuffer(CJpegImage& jpeg) const
{
    const int bits = GetBitCount();
    std::uint32_t masks[3] = {};
    if (bits == 16)
        SixteenBitMasks(*this, masks);
    for (int r = 0; r < jpeg.m_height; ++r) {
        const std::uint8_t* in = RowPtr(r);
        std::uint8_t* out = jpeg.Row(r);
        for (int c = 0; c < jpeg.m_width; ++c, out += 3) {
            if (bits <= 8) {
                const RGBQUAD& q = m_colorTable[IndexAt(in, c, bits)];
                out[0] = q.rgbRed;
                out[1] = q.rgbGreen;
                out[2] = q.rgbBlue;
            } else if (bits == 16) {
                const std::uint32_t v = in[2 * c] | in[2 * c + 1] << 8;
                out[0] = Channel(v, masks[0]);
                out[1] = Channel(v, masks[1]);
                out[2] = Channel(v, masks[2]);
            } else {
                const std::uint8_t* p = in + static_cast<std::size_t>(c) * (bits / 8);
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            }
        }
    }
}

int CDib::WriteJpeg(const std::filesystem::path& path, int components) const
{
    const int bits = GetBitCount();
    if (!m_bits || IsCompressed() ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return 0;
    const bool indexed = bits <= 8 && m_colorCount > 0;
    if (bits <= 8 && !indexed)
        return 0;
    // Grey tables give grey files unless colour was asked for; every other image is RGB.
    const bool grey = indexed && components != 3 && GreyTable(*this);
    CJpegImage jpeg(GetWidth(), GetHeight(), grey ? 1 : 3);
    if (!jpeg.GetBuffer())
        return 0;
    if (grey)
        GreyToJpegBuffer(jpeg);
    else
        RgbToJpegBuffer(jpeg);
    return jpeg.Write(path);
}
