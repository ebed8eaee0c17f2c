#pragma once
// The fill value of the paint figures and its display colour. A fill value is an image grey
// level with a fraction: the level g (0..255) in bytes 0 to 2 and the fraction f / 256 in the
// top byte. It is shown through the colour table's tone curve, evaluated at the real input
// g + f / 256; going the other way, a display colour is turned into the image level behind it.
// With the unconverted display the low three bytes are a colour as they are.

#include "figure/Vec2.h"
#include "image/Dib.h"

// The colour a fill value is shown in: a grey level in all three bytes, top byte 0.
COLORREF DisplayOfFillValue(COLORREF fillValue, const CRGBquad& table);
// The fill value whose display is the colour (its green byte is the display level).
COLORREF FillValueForDisplay(COLORREF color, const CRGBquad& table);

// The level a "by sampling" paint figure takes from the image around it: the mean of the
// bilinear grey values at the points added, truncated, leaving out every point that reads a
// pixel outside the image; 0 when none is left.
class CFillLevelSampler {
public:
    explicit CFillLevelSampler(const CDib& image) : m_image(image) {}
    void Add(Vec2 point);
    int Level() const;

private:
    const CDib& m_image;
    double m_sum = 0.0;
    long long m_kept = 0;
};
