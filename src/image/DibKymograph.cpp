/*
 * Lays out one large image for a run of strips and pastes each strip into its slot. The
 * constructor fixes the size, bit count and strip pitch (strip length plus gap) and paints the
 * gaps. AppendStrip finds the slot's offset from the pitch and the caller's index, picks a paste
 * by the pair of bit counts, and pastes either plainly or turned a quarter turn. The caller keeps
 * the index and passes it back on each call, so strips land in call order.
 */
#include "image/DibKymograph.h"

#include <climits>

CDibKymograph::CDibKymograph(const CDib* source, int stripCount, int sideBySide,
                             const CDib* colourImage, int gap, COLORREF gapColour)
{
    if (!source || source->IsEmpty() || stripCount < 1)
        return;
    // Worked in 64 bits so the product cannot overflow int. For example, a source height of 100, a
    // gap of 4 and 3 strips give a pitch of 104 and a length of 3 * 104 - 4 = 308.
    const std::int64_t pitch = std::int64_t(source->GetHeight()) + gap;
    const std::int64_t length = stripCount * pitch - gap;
    if (pitch < 1 || pitch > INT_MAX || length < 1 || length > INT_MAX)
        return;
    // Only the presence of the colour image matters here, and it selects 24 bits; its pixels are
    // not read.
    const int bitCount = colourImage ? 24 : source->GetBitCount();
    const int across = source->GetWidth();
    const int width = sideBySide ? static_cast<int>(length) : across;
    const int height = sideBySide ? across : static_cast<int>(length);
    if (!Recreate(width, height, bitCount))
        return;
    m_stripPitch = static_cast<int>(pitch);
    if (bitCount == 8)
        SetColorTable(source->m_colorFlag ? source : nullptr, 0);
    if (!CreateSection())
        return;
    // The whole image is painted in the gap colour, and the strips pasted later cover everything
    // but the gaps.
    if (gap != 0)
        FillColor(gapColour);
}

CDibKymograph::~CDibKymograph() = default;

int CDibKymograph::AppendStrip(const CDib* strip, int sideBySide, int& index)
{
    if (!strip)
        return 0;
    const int bits = GetBitCount(), stripBits = strip->GetBitCount();
    enum { Grey, Rgb, GreyToRgb } kind;
    if (bits == 8 && stripBits == 8)
        kind = Grey;
    else if (bits == 24 && stripBits == 24)
        kind = Rgb;
    else if (bits == 24 && stripBits == 8)
        kind = GreyToRgb;
    else
        return 0;
    // The offset is taken in 64 bits. The index stops growing at INT_MAX, so the increment never
    // overflows.
    const std::int64_t start = std::int64_t(m_stripPitch) * index;
    if (index < INT_MAX)
        ++index;
    // A slot beyond the image is refused by the paste.
    const int d = start >= 0 && start <= INT_MAX ? static_cast<int>(start) : -1;
    if (!sideBySide) {
        switch (kind) {
            case Grey:
                return PasteGrey(strip, 0, 0, d, 0);
            case Rgb:
                return PasteRgb(strip, 0, 0, d, 0);
            case GreyToRgb:
                return PasteGreyToRgb(strip, 0, 0, d, 0);
        }
    }
    // In the rotated paste, strip column j lands on target row bottom - j, so the strip's columns
    // run upwards from row width - 1 to row 0. Strip row i lands on target column d + i.
    const int bottom = strip->GetWidth() - 1;
    switch (kind) {
        case Grey:
            return PasteGreyRotated(strip, 0, 0, bottom, d);
        case Rgb:
            return PasteRgbRotated(strip, 0, 0, bottom, d);
        case GreyToRgb:
            return PasteGreyToRgbRotated(strip, 0, 0, bottom, d);
    }
    return 0;
}
