/*
 * Holds the rules behind the resize/place and bitmap-arrange settings: margins kept summing to the
 * outer size, fill and divider colours rebuilt from their components, and an alignment index split
 * into two parts. Margin sums go through 64-bit arithmetic and are clamped back into int.
 */
#include "image/ArrangeRules.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <climits>
#include <cstdint>

CPatternSettings thePatternSettings;

namespace {

// Clamps rather than wraps. For example, Rest(INT_MAX, -10, 0) gives INT_MAX instead of
// overflowing.
int ToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// The margin that keeps `first + inner + second = outer`.
int Rest(int outer, int inner, int margin)
{
    return ToInt(std::int64_t(outer) - inner - margin);
}

constexpr ColorSet kGreys = {0x000000, 0x181818, 0x303030, 0x404040, 0x505050, 0x606060,
                             0x707070, 0x808080, 0x909090, 0xA0A0A0, 0xB0B0B0, 0xC0C0C0,
                             0xD0D0D0, 0xE0E0E0, 0xF0F0F0, 0xFFFFFF};
constexpr ColorSet kColours = {0xFFFFFF, 0x00A5FF, 0x0040FF, 0x004080, 0x008080, 0xFFFF00,
                               0xFF8000, 0xFF00FF, 0x00B400, 0x400080, 0x800080, 0x8000FF,
                               0x000080, 0x006400, 0x80FF00, 0x800040};

COLORREF GreyColor(int grey)
{
    // The clamped byte is repeated in all three channels, so 64 becomes 0x404040.
    return static_cast<COLORREF>(std::clamp(grey, 0, 255)) * 0x010101u;
}

int GreyOf(COLORREF c)
{
    // This is a truncating mean; pure red (255, 0, 0) gives 85.
    return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3;
}

}  // namespace

const ColorSet& ArrangeCustomColors(bool mono)
{
    return mono ? kGreys : kColours;
}

// ---- 247

// A margin typed: it stays below the outer size, and the opposite margin takes the rest.
void CResizePlaceRules::Place(int& margin, int& opposite, int outer, int inner)
{
    // The margin is clamped to one below the outer size first. With outer 800, inner 640 and
    // margin 100, the opposite margin becomes 60.
    if (margin >= outer)
        margin = outer - 1;
    opposite = Rest(outer, inner, margin);
}

void CResizePlaceRules::Start()
{
    // Lays out the margins from the current widths first, then builds the fill colour.
    OnDvToPc();
    OnBackgroundSource();
}

void CResizePlaceRules::OnDvToPc()
{
    // Left and bottom are the margins kept here; right and top take what remains.
    v.effectiveWidth = v.dvToPc ? 640 : v.inputWidth;
    v.right = Rest(v.outputWidth, v.effectiveWidth, v.left);
    v.top = Rest(v.outputHeight, v.inputHeight, v.bottom);
}

void CResizePlaceRules::OnBackgroundSource()
{
    RecomputeFill();
}

void CResizePlaceRules::RecomputeFill()
{
    v.fillColor = v.mono ? GreyColor(v.fillGrey) : RGB(v.fillRed, v.fillGreen, v.fillBlue);
}

void CResizePlaceRules::OnLeft()
{
    Place(v.left, v.right, v.outputWidth, v.effectiveWidth);
}

void CResizePlaceRules::OnRight()
{
    Place(v.right, v.left, v.outputWidth, v.effectiveWidth);
}

void CResizePlaceRules::OnTop()
{
    Place(v.top, v.bottom, v.outputHeight, v.inputHeight);
}

void CResizePlaceRules::OnBottom()
{
    Place(v.bottom, v.top, v.outputHeight, v.inputHeight);
}

void CResizePlaceRules::OnOutputWidth()
{
    // Unlike OnDvToPc, this keeps right and moves left. With output 720, effective width 640 and
    // right 50, left becomes 30.
    v.right = std::min(v.right, v.outputWidth - 1);
    v.left = Rest(v.outputWidth, v.effectiveWidth, v.right);
}

void CResizePlaceRules::OnOutputHeight()
{
    v.bottom = std::min(v.bottom, v.outputHeight - 1);
    v.top = Rest(v.outputHeight, v.inputHeight, v.bottom);
}

void CResizePlaceRules::OnMono()
{
    RecomputeFill();
}

bool CResizePlaceRules::TakeChosenColor(COLORREF chosen)
{
    // Nothing changes, and false is returned, when the chosen colour is already the fill.
    if (chosen == v.fillColor)
        return false;
    if (v.mono) {
        // In mono only the mean grey is kept, so the new fill can differ from the colour chosen.
        v.fillGrey = GreyOf(chosen);
    } else {
        v.fillRed = GetRValue(chosen);
        v.fillGreen = GetGValue(chosen);
        v.fillBlue = GetBValue(chosen);
    }
    RecomputeFill();
    return true;
}

std::string CResizePlaceRules::SizeText() const
{
    return platform::Format("Input Image Size, Width x Height : %d(%d) x %d", v.inputWidth,
                            v.effectiveWidth, v.inputHeight);
}

// ---- 270

void CBitmapArrangeRules::Start(int allow)
{
    // Any nonzero argument is stored as 1.
    allowMove = allow ? 1 : 0;
    pattern.moveBox = allowMove;
}

int CBitmapArrangeRules::ColourComponent(const std::string& text, bool& clamped)
{
    const int value = platform::ToInt(text);
    // "300" yields 255 with clamped set.
    clamped = value < 0 || value > 255;
    return std::clamp(value, 0, 255);
}

COLORREF CBitmapArrangeRules::SwatchColor() const
{
    return divider.colorKind == 1 ? GreyColor(divider.grey) : SwatchTextColor();
}

void CBitmapArrangeRules::TakeChosenColor(COLORREF chosen)
{
    if (divider.colorKind == 1) {
        divider.grey = GreyOf(chosen);
        return;
    }
    divider.red = GetRValue(chosen);
    divider.green = GetGValue(chosen);
    divider.blue = GetBValue(chosen);
}

CDividerResult CBitmapArrangeRules::Result() const
{
    CDividerResult r;
    // The width is zero unless both a pattern and dividers are requested.
    r.width = pattern.createPattern && divider.dividers ? divider.width : 0;
    r.isRgb = divider.colorKind == 0 ? 1 : 0;
    r.color = SwatchColor();
    return r;
}

void CBitmapArrangeRules::Cancel(CPatternSettings& settings)
{
    // Clears the given settings, not this object's pattern.
    settings.createPattern = 0;
    settings.averageProfile = 0;
    settings.blockTime = 0;
    settings.regridSpace = 0;
}

// ---- 273

CAlignment AlignmentOf(int alignPoint)
{
    // The index is clamped to 0..8 and split by three, so 5 gives {1, 2} and -3 gives {0, 0}.
    const int p = std::clamp(alignPoint, 0, 8);
    return {p / 3, p % 3};
}
