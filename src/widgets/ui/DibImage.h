#pragma once
// A QImage over a CDib's rows without copying them: 8-bit images with their colour table,
// 16-bit (5-5-5), 24-bit BGR and 32-bit BGRX rows. Images of 1 or 4 bits, and compressed ones,
// get an 8-bit copy. The QImage lives no longer than the CDib and is used only while it does not
// change.

#include <QImage>

#include <cstdint>
#include <vector>

class CDib;

QImage WrapDib(CDib& image);

// What a paint draws of an image: `rect` of `image`.
struct DibPaintSource {
    QImage image;
    QRect rect;
};

// The part `source` (inside the image) of an 8-bit or 24-bit image as 32-bit rows in `scratch`,
// a buffer the caller keeps and that grows as needed: Qt blits those rows as they are, where it
// would convert 8-bit and 24-bit rows on every paint, several times more slowly. Other images
// give WrapDib's image. Valid while the image and `scratch` do not change.
DibPaintSource DibPartForPainting(CDib& image, const QRect& source, QImage& scratch);

// The part `source` of `image` as an opaque image that owns its pixels, for whatever may keep
// it after the image changes or goes: a recorded page that plays back later (print preview), the
// clipboard. 32-bit rows get an opaque fourth byte, which the file leaves 0 and some paint
// engines read as alpha.
QImage OwnedDibPart(CDib& image, const QRect& source);

// A 32-bit copy of an 8-bit or 24-bit image kept between paints, beside the image bytes each
// of its rows was made from. A paint compares the exposed bytes with those (a fraction of the
// cost of converting them) and converts only rows that changed, so the rows Qt blits are those
// DibPartForPainting would make, whoever changed the image and however. A new size, depth or
// colour table starts it afresh; images too large to double in memory are left to `scratch`.
class CDibPaintCache {
public:
    // The part `source` (inside the image) of `image` as 32-bit rows, as DibPartForPainting
    // gives it. Valid while the image and the cache do not change.
    DibPaintSource Part(CDib& image, const QRect& source, QImage& scratch);
    // Frees the copy.
    void Clear();

private:
    bool Fits(const CDib& image) const;

    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
    std::vector<QRgb> m_table;
    std::vector<std::uint8_t> m_bytes;    // the image's row bytes each row was converted from
    std::vector<std::uint8_t> m_current;  // rows whose copy is made (others hold nothing yet)
    QImage m_rgb;
};
