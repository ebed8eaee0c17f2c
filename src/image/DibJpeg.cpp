// JPEG files: a CDib from a CJpegImage buffer and back.

#include "image/Dib.h"
#include "image/DibStreams.h"
#include "image/JpegImage.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool GreyTable(const CDib& dib)
{
    const RGBQUAD* table = dib.GetColorTable();
    for (int i = 0; i < dib.GetColorCount(); ++i)
        if (table[i].rgbRed != table[i].rgbGreen || table[i].rgbGreen != table[i].rgbBlue)
            return false;
    return true;
}

// One row of a grey file: 8-bit samples as they are, 1- and 4-bit through the table.
void GreyRow(const CDib& dib, int r, std::uint8_t* out)
{
    const int width = dib.GetWidth();
    if (dib.GetBitCount() == 8) {
        std::memcpy(out, dib.RowPtr(r), static_cast<std::size_t>(width));
        return;
    }
    for (int c = 0; c < width; ++c)
        out[c] = dib.PixelColor(r, c).rgbRed;
}

// One row of an RGB file (R, G, B) from any pixel format.
void RgbRow(const CDib& dib, int r, std::uint8_t* out)
{
    const int width = dib.GetWidth();
    for (int c = 0; c < width; ++c, out += 3) {
        const RGBQUAD q = dib.PixelColor(r, c);
        out[0] = q.rgbRed;
        out[1] = q.rgbGreen;
        out[2] = q.rgbBlue;
    }
}

// Rows of the image to write: its own rows where libjpeg takes them as they are, else one
// converted row at a time.
class DibSource : public JpegRowSource {
public:
    DibSource(const CDib& dib, bool grey) : m_dib(dib), m_grey(grey)
    {
        const int bits = dib.GetBitCount();
        m_direct = (grey && bits == 8) || (!grey && (bits == 24 || bits == 32));
        if (!m_direct)
            m_row.resize(static_cast<std::size_t>(dib.GetWidth()) * (grey ? 1 : 3));
    }
    CJpegImage::Rows Layout() const
    {
        if (m_grey)
            return CJpegImage::Rows::Grey;
        if (!m_direct)
            return CJpegImage::Rows::Rgb;
        return m_dib.GetBitCount() == 32 ? CJpegImage::Rows::Bgrx : CJpegImage::Rows::Bgr;
    }
    const std::uint8_t* Row(int row) override
    {
        if (m_direct)
            return m_dib.RowPtr(row);
        if (m_grey)
            GreyRow(m_dib, row, m_row.data());
        else
            RgbRow(m_dib, row, m_row.data());
        return m_row.data();
    }

private:
    const CDib& m_dib;
    bool m_grey;
    bool m_direct = false;
    std::vector<std::uint8_t> m_row;
};

}  // namespace

// Decoded rows straight into the image: grey rows into an 8-bit image with the grey ramp,
// colour rows (delivered as B, G, R) into a 24-bit image, CMYK rows through one row buffer.
class CDib::JpegSink : public JpegRowSink {
public:
    explicit JpegSink(CDib& dib) : m_dib(dib) {}
    bool Begin(int width, int height, int components, int colorSpace) override
    {
        m_cmyk = colorSpace == CJpegImage::kCmyk && components == 4;
        const bool grey = colorSpace == CJpegImage::kGrayscale && components == 1;
        const bool rgb = colorSpace == CJpegImage::kRgb && components == 3;
        if (!grey && !rgb && !m_cmyk)
            return false;
        if (!m_dib.Recreate(width, height, grey ? 8 : 24))
            return false;
        if (grey)
            m_dib.SetColorTable(nullptr, 0);
        if (!m_dib.CreateUnclearedSection())
            return false;
        if (m_cmyk)
            m_row.resize(static_cast<std::size_t>(width) * 4);
        return true;
    }
    std::uint8_t* Row(int row) override { return m_cmyk ? m_row.data() : m_dib.RowPtr(row); }
    void RowDone(int row) override
    {
        if (m_cmyk)
            CmykRow(m_row.data(), m_dib.RowPtr(row), m_dib.GetWidth());
    }

    // b = 255 - K; each colour max(0, C - b)
    static void CmykRow(const std::uint8_t* in, std::uint8_t* out, int width)
    {
        for (int c = 0; c < width; ++c, in += 4, out += 3) {
            const int b = 255 - in[3];
            out[2] = static_cast<std::uint8_t>(std::max(0, in[0] - b));
            out[1] = static_cast<std::uint8_t>(std::max(0, in[1] - b));
            out[0] = static_cast<std::uint8_t>(std::max(0, in[2] - b));
        }
    }

private:
    CDib& m_dib;
    bool m_cmyk = false;
    std::vector<std::uint8_t> m_row;
};

int CDib::ReadJpeg(const std::filesystem::path& path)
{
    Reset();
    std::FILE* stream = platform::OpenRegularFile(path);
    if (!stream) {
        std::string text(kJpegOpenMessage);
        text.replace(text.find("%s"), 2, path.string());
        platform::MessageBox(text, kImageErrorCaption, platform::Icon::Warning);
        return 0;
    }
    JpegSink sink(*this);
    const int ok = CJpegImage::Decode(stream, sink, true, path);
    std::fclose(stream);
    if (!ok)
        Reset();
    return ok;
}

int CDib::ReadJpeg(std::FILE* stream)
{
    Reset();
    JpegSink sink(*this);
    const int ok = CJpegImage::Decode(stream, sink, true, {});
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
    for (int r = 0; r < jpeg.m_height; ++r)
        JpegSink::CmykRow(jpeg.Row(r), RowPtr(r), jpeg.m_width);
    return 1;
}

void CDib::GreyToJpegBuffer(CJpegImage& jpeg) const
{
    for (int r = 0; r < jpeg.m_height; ++r)
        GreyRow(*this, r, jpeg.Row(r));
}

void CDib::RgbToJpegBuffer(CJpegImage& jpeg) const
{
    for (int r = 0; r < jpeg.m_height; ++r)
        RgbRow(*this, r, jpeg.Row(r));
}

namespace {

// Whether an image can be a JPEG file: uncompressed pixels, a table for 8 bits and fewer.
bool JpegWritable(const CDib& dib)
{
    const int count = dib.GetBitCount();
    if (!dib.HasPixels() || dib.IsCompressed() ||
        (count != 1 && count != 4 && count != 8 && count != 16 && count != 24 && count != 32))
        return false;
    return count > 8 || dib.GetColorCount() > 0;
}

// Grey tables give grey files unless colour was asked for; every other image is RGB.
bool JpegGrey(const CDib& dib, int components)
{
    return dib.GetBitCount() <= 8 && components != 3 && GreyTable(dib);
}

}  // namespace

int CDib::WriteJpeg(const std::filesystem::path& path, int components) const
{
    if (!JpegWritable(*this))
        return 0;
    DibSource source(*this, JpegGrey(*this, components));
    return CJpegImage::EncodeFile(path, GetWidth(), GetHeight(), source.Layout(), source);
}

int WriteJpegStream(const CDib& image, std::FILE* stream, int components)
{
    if (!JpegWritable(image))
        return 0;
    DibSource source(image, JpegGrey(image, components));
    return CJpegImage::Encode(stream, image.GetWidth(), image.GetHeight(), source.Layout(), source);
}
