#pragma once
// A QImage over a CDib's rows without copying them: 8-bit images with their colour table,
// 16-bit (5-5-5), 24-bit BGR and 32-bit BGRX rows. Images of 1 or 4 bits, and compressed ones,
// get an 8-bit copy. The QImage lives no longer than the CDib and is used only while it does not
// change.

#include <QImage>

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
