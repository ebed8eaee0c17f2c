#pragma once
// A QImage over a CDib's rows without copying them: 8-bit images with their colour table,
// 16-bit (5-5-5), 24-bit BGR and 32-bit BGRX rows. Images of 1 or 4 bits, and compressed ones,
// get an 8-bit copy. The QImage lives no longer than the CDib and is used only while it does not
// change.

#include <QImage>

class CDib;

QImage WrapDib(CDib& image);
