#pragma once
// One large image into which strips (one small image per frame, such as a brightness profile)
// are laid one after another: stacked downwards, or turned a quarter turn and side by side.

#include "image/Dib.h"

class CDibKymograph : public CDib {
public:
    // Sized for `stripCount` strips shaped like `source` with `gap` rows (or columns) between
    // them, 24-bit when `colourImage` is given, else of the source's bit count; the gaps are
    // painted in `gapColour`. An impossible or too large size leaves the image empty.
    CDibKymograph(const CDib* source, int stripCount, int sideBySide, const CDib* colourImage,
                  int gap, COLORREF gapColour);
    ~CDibKymograph() override;

    // Pastes the strip into slot `index` and increments the index. 0 when the strip's format
    // does not fit this image (the index is then left alone) or the paste is refused.
    int AppendStrip(const CDib* strip, int sideBySide, int& index);
    // Strip length plus gap, in rows (stacked) or columns (side by side).
    int GetStripPitch() const { return m_stripPitch; }

private:
    int m_stripPitch = 0;
};
