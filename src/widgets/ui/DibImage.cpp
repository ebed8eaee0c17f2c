/*
 * Turns a CDib into a QImage for painting. WrapDib points a QImage at the DIB's own bits for 8,
 * 16, 24 and 32 bits per pixel, and draws 1- and 4-bit images into a new RGB32 image.
 * DibPartForPainting converts one part of an 8- or 24-bit image into a reusable RGB32 scratch
 * image. CDibPaintCache keeps an RGB32 copy of the whole image next to its raw bytes, and converts
 * again only the rows whose bytes or colour table changed. Both hand back an image that borrows
 * their buffer, with a rect starting at 0,0. OwnedDibPart copies such a part into an image of its
 * own.
 */
#include "widgets/ui/DibImage.h"

#include "image/Dib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

QImage WrapDib(CDib& image)
{
    // An image that cannot be addressed gives a null QImage, which callers must expect.
    if (!image.IsAddressable())
        return {};
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const auto stride = static_cast<qsizetype>(image.GetStride());
    switch (image.GetBitCount()) {
        case 8: {
            QImage q(image.GetBits(), w, h, stride, QImage::Format_Indexed8);
            // Indices past the DIB's colour count stay black; with no table at all, the 256
            // indices become a grey ramp.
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
            // These formats share the DIB's memory without copying, so the QImage is good only
            // while the CDib's bits stay in place.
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
            // For 1-bit rows the leftmost pixel is the byte's high bit: x=10 reads byte 1, shifted
            // right by 5. For 4-bit rows even x takes the high nibble.
            const int index = bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1
                                        : ((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4);
            // The index is clamped to the last table entry (count is at least 1); with no table
            // every pixel is black.
            const RGBQUAD c = t ? t[std::min(index, count - 1)] : RGBQUAD{};
            out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
        }
    }
    return q;
}

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Four pixels per shuffle; each load reads four bytes past the twelve it uses, so the last
// pixels of the row are left to the plain loop.
__attribute__((target("ssse3"))) int Bgr24ToRgb32Ssse3(const std::uint8_t* in, QRgb* out, int count)
{
    // Entries of -1 zero their byte, and OR-ing in alpha turns it into 0xFF, giving B,G,R,FF in
    // memory.
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int x = 0;
    // A 16-byte load at pixel x reaches byte 3x+15, so it needs x+6 <= count to stay in the row.
    // For count 10, x runs 0 and 4 and returns 8, leaving two pixels to the plain loop.
    for (; x + 6 <= count; x += 4) {
        const __m128i bgr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 3 * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_shuffle_epi8(bgr, order), alpha));
    }
    return x;
}
#endif

// Three BGR pixels in twelve bytes become four BGRX words per step.
void Bgr24ToRgb32(const std::uint8_t* in, QRgb* out, int count)
{
    int x = 0;
#if defined(__x86_64__) || defined(__i386__)
    // The CPU check runs only once per process.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        x = Bgr24ToRgb32Ssse3(in, out, count);
        in += 3 * x;
    }
#endif
    for (; x + 4 <= count; x += 4, in += 12) {
        std::uint32_t w0, w1, w2;
        std::memcpy(&w0, in, 4);
        std::memcpy(&w1, in + 4, 4);
        std::memcpy(&w2, in + 8, 4);
        // The twelve bytes read as three words hold B0G0R0B1, G1R1B2G2 and R2B3G3R3. Each output
        // word takes its three bytes from one or two of them.
        out[x] = 0xFF000000u | (w0 & 0xFFFFFFu);
        out[x + 1] = 0xFF000000u | (w0 >> 24) | ((w1 & 0xFFFFu) << 8);
        out[x + 2] = 0xFF000000u | (w1 >> 16) | ((w2 & 0xFFu) << 16);
        out[x + 3] = 0xFF000000u | (w2 >> 8);
    }
    for (; x < count; ++x, in += 3)
        out[x] = qRgb(in[2], in[1], in[0]);
}

// The 32-bit colours of an 8-bit image's indices (unused for 24-bit ones).
void PaintTable(const CDib& image, QRgb* table)
{
    const RGBQUAD* t = image.GetColorTable();
    const int n = std::min(256, image.GetColorCount());
    for (int i = 0; i < 256; ++i)
        table[i] = t && n > 0
                       ? (i < n ? qRgb(t[i].rgbRed, t[i].rgbGreen, t[i].rgbBlue) : qRgb(0, 0, 0))
                       : qRgb(i, i, i);
}

void ConvertRow(const std::uint8_t* in, QRgb* out, int count, int bits, const QRgb* table)
{
    if (bits == 24) {
        Bgr24ToRgb32(in, out, count);
    } else {
        for (int x = 0; x < count; ++x)
            out[x] = table[in[x]];
    }
}

// The largest image the paint cache copies, in pixels: its copy takes five bytes a pixel for
// 8-bit images and seven for 24-bit ones, 40 and 56 MB at this size.
constexpr std::int64_t kCachedPixels = std::int64_t(4096) * 2048;

}  // namespace

DibPaintSource DibPartForPainting(CDib& image, const QRect& source, QImage& scratch)
{
    const int bits = image.GetBitCount();
    const QRect part = source & QRect(0, 0, image.GetWidth(), image.GetHeight());
    if ((bits != 8 && bits != 24) || !image.IsAddressable() || part != source || part.isEmpty())
        return {WrapDib(image), source};
    // Scratch only grows: 300x200 and then 100x400 leaves it 300x400, so later calls reuse it
    // without reallocating.
    if (scratch.width() < part.width() || scratch.height() < part.height() ||
        scratch.format() != QImage::Format_RGB32) {
        scratch = QImage(std::max(part.width(), scratch.width()),
                         std::max(part.height(), scratch.height()), QImage::Format_RGB32);
        if (scratch.isNull())
            return {WrapDib(image), source};
    }
    QRgb table[256];
    if (bits == 8)
        PaintTable(image, table);
    for (int y = 0; y < part.height(); ++y) {
        const std::uint8_t* row = image.RowPtr(part.top() + y);
        // The byte offset of the part's left edge is 3 per pixel for 24-bit rows: left 10 gives
        // 30.
        ConvertRow(row + (bits / 8) * part.left(), reinterpret_cast<QRgb*>(scratch.scanLine(y)),
                   part.width(), bits, table);
    }
    // The returned image borrows the scratch memory and its stride, and holds only until scratch
    // is next changed.
    return {QImage(scratch.bits(), part.width(), part.height(), scratch.bytesPerLine(),
                   QImage::Format_RGB32),
            QRect(QPoint(0, 0), part.size())};
}

QImage OwnedDibPart(CDib& image, const QRect& source)
{
    // The scratch is local, so the part must be copied before it goes.
    QImage scratch;
    const DibPaintSource part = DibPartForPainting(image, source, scratch);
    QImage owned = part.image.copy(part.rect);
    // A wrapped 32-bit DIB may carry any value in its top byte; forcing it to 0xFF makes the copy
    // opaque.
    if (owned.format() == QImage::Format_RGB32) {
        for (int y = 0; y < owned.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(owned.scanLine(y));
            for (int x = 0; x < owned.width(); ++x)
                row[x] |= 0xFF000000u;
        }
    }
    return owned;
}

void CDibPaintCache::Clear()
{
    *this = CDibPaintCache();
}

bool CDibPaintCache::Fits(const CDib& image) const
{
    // The colour table is not compared here; Part checks it separately.
    return image.GetWidth() == m_width && image.GetHeight() == m_height &&
           image.GetBitCount() == m_bits && !m_rgb.isNull();
}

DibPaintSource CDibPaintCache::Part(CDib& image, const QRect& source, QImage& scratch)
{
    const int bits = image.GetBitCount();
    const int w = image.GetWidth(), h = image.GetHeight();
    const QRect part = source & QRect(0, 0, w, h);
    // Besides the DibPartForPainting fallbacks, images over kCachedPixels are not cached.
    if ((bits != 8 && bits != 24) || !image.IsAddressable() || part != source || part.isEmpty() ||
        std::int64_t(w) * h > kCachedPixels)
        return DibPartForPainting(image, source, scratch);
    QRgb table[256];
    if (bits == 8)
        PaintTable(image, table);
    const bool sameTable = bits != 8 || std::equal(m_table.begin(), m_table.end(), table);
    // A new size or depth reallocates everything, and marks every row unconverted.
    if (!Fits(image)) {
        Clear();
        m_rgb = QImage(w, h, QImage::Format_RGB32);
        if (m_rgb.isNull())
            return DibPartForPainting(image, source, scratch);
        m_width = w;
        m_height = h;
        m_bits = bits;
        m_bytes.resize(static_cast<std::size_t>(w) * (bits / 8) * static_cast<std::size_t>(h));
        m_current.assign(static_cast<std::size_t>(h), 0);
    } else if (!sameTable) {
        // A changed table marks every row stale, so its colours are redone even where the bytes
        // match.
        std::fill(m_current.begin(), m_current.end(), std::uint8_t{0});
    }
    if (bits == 8)
        m_table.assign(table, table + 256);
    const std::size_t pixel = static_cast<std::size_t>(bits / 8);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * pixel;
    const std::size_t from = static_cast<std::size_t>(part.left()) * pixel;
    const std::size_t span = static_cast<std::size_t>(part.width()) * pixel;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const std::uint8_t* row = image.RowPtr(y);
        std::uint8_t* kept = m_bytes.data() + static_cast<std::size_t>(y) * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(m_rgb.scanLine(y));
        // A row's first conversion copies and converts the whole row, not just the part, so later
        // partial compares have the full row of kept bytes to check against.
        if (!m_current[static_cast<std::size_t>(y)]) {
            // A row first shown (or shown under a new table) is made whole.
            std::memcpy(kept, row, rowBytes);
            ConvertRow(row, out, w, bits, table);
            m_current[static_cast<std::size_t>(y)] = 1;
        } else if (std::memcmp(kept + from, row + from, span) != 0) {
            std::memcpy(kept + from, row + from, span);
            ConvertRow(row + from, out + part.left(), part.width(), bits, table);
        }
    }
    const QImage& rgb = m_rgb;
    // The image points into m_rgb at the part's corner with the whole cache's stride. It is valid
    // until the cache is cleared or reallocated.
    return {QImage(rgb.constScanLine(part.top()) + 4 * static_cast<std::size_t>(part.left()),
                   part.width(), part.height(), rgb.bytesPerLine(), QImage::Format_RGB32),
            QRect(QPoint(0, 0), part.size())};
}
