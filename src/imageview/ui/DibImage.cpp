/*
 * Makes a QImage from a CDib for drawing. For 8, 16, 24 and 32 bits per pixel the QImage is built
 * over the CDib's own bits and stride without copying, so it is valid only while that buffer lives
 * and stays unchanged. Any other bit count is expanded into a new 32-bit image through the colour
 * table. A CDib that is not addressable gives a null QImage.
 */
#include "imageview/ui/DibImage.h"

#include "image/Dib.h"

QImage WrapDib(CDib& image)
{
    if (!image.IsAddressable())
        return {};
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const auto stride = static_cast<qsizetype>(image.GetStride());
    switch (image.GetBitCount()) {
        case 8: {
            QImage q(image.GetBits(), w, h, stride, QImage::Format_Indexed8);
            // Entries past the CDib's colour count stay black. Without a table, a grey ramp is
            // used, mapping index i to (i, i, i).
            QList<QRgb> table(256, qRgb(0, 0, 0));
            const RGBQUAD* t = image.GetColorTable();
            const int n = std::min(256, image.GetColorCount());
            if (t && n > 0)
                for (int i = 0; i < n; ++i)
                    table[i] = qRgb(t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue);
            else
                for (int i = 0; i < 256; ++i)
                    table[i] = qRgb(i, i, i);
            q.setColorTable(table);
            return q;
        }
        case 16:
            return QImage(image.GetBits(), w, h, stride, QImage::Format_RGB555);
        case 24:
            return QImage(image.GetBits(), w, h, stride, QImage::Format_BGR888);
        case 32:
            return QImage(image.GetBits(), w, h, stride, QImage::Format_RGB32);
        default:
            break;
    }
    // Fewer bits per pixel: drawn through the table into a copy.
    QImage q(w, h, QImage::Format_RGB32);
    const RGBQUAD* t = image.GetColorTable();
    const int bits = image.GetBitCount();
    const int count = std::max(1, image.GetColorCount());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = image.RowPtr(y);
        auto* out = reinterpret_cast<QRgb*>(q.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // At 1 bit, pixel x is bit 7-(x&7) of byte x>>3; x=10 reads bit 5 of byte 1. Otherwise
            // each byte holds two 4-bit pixels, high nibble first; x=3 reads the low nibble of
            // byte 1.
            const int index = bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                        : ((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
            // The index is clamped to the last table entry. With no table, every pixel is black.
            const RGBQUAD c = t ? t[std::min(index, count - 1)] : RGBQUAD{};
            out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    }
    return q;
}
