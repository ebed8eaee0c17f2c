// Pixel operations of CDib: channel fills, pastes, means, threshold marks, field correction,
// grey conversion, the fixed-ratio width resamplers, merges, fills and copies.
//
// Every operation walks rows through RowPtr and the stride, so it never depends on the order the
// rows are stored in, and first checks that the images it reads and writes have the format it
// treats them as: a mismatch is refused instead of reading or writing past a row.

#include "image/Dib.h"
#include "image/MonoGrey.h"
#include "image/VectorClones.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using Byte = std::uint8_t;

Byte ToByte(double value)
{
    return static_cast<Byte>(CDib::TruncateValue(value));
}

// Compares dimensions only; bit count, colour table and grey or colour kind are not looked at.
bool SameSize(const CDib& a, const CDib& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

// Equal size and bit count are taken as equal row layouts; colour tables are not compared.
bool SameFormat(const CDib& a, const CDib& b)
{
    return SameSize(a, b) && a.GetBitCount() == b.GetBitCount();
}

// Counts only the pixel bytes of a row, without stride padding. Working in size_t keeps a wide
// image from overflowing int.
std::size_t RowBytes(const CDib& image, int pixelBytes)
{
    return static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(pixelBytes);
}

// ---- channel fills ----

// Sets the given bytes (-1: leave) of every pixel of a colour image.
int FillChannels(CDib& image, int blue, int green, int red)
{
    // PixelBytes is 0 for an unaddressable image or any format other than 8-bit grey or 24/32-bit
    // colour. Requiring at least 3 therefore refuses grey images, and on 32-bit pixels the fourth
    // byte is never touched.
    const int px = image.PixelBytes();
    if (px < 3)
        return 0;
    // The order is blue, green, red, as the bytes lie in a pixel; a negative entry leaves that
    // byte unchanged.
    const int values[3] = {blue, green, red};
    const int width = image.GetWidth();
    for (int r = 0; r < image.GetHeight(); ++r) {
        Byte* p = image.RowPtr(r);
        for (int c = 0; c < width; ++c, p += px)
            for (int k = 0; k < 3; ++k)
                if (values[k] >= 0)
                    p[k] = static_cast<Byte>(values[k]);
    }
    return 1;
}

// ---- pastes ----

enum class PasteKind { Grey, Rgb, GreyToRgb };

// Bytes per pixel of source and target for a paste, or false when the pair cannot be pasted.
bool PasteFormats(const CDib& target, const CDib& source, PasteKind kind, int& sourcePx,
                  int& targetPx)
{
    // Grey pastes test Is8Bit rather than PixelBytes. Rgb pastes need equal pixel sizes, so a
    // 24-bit strip is refused by a 32-bit target. GreyToRgb takes an 8-bit source into a 24- or
    // 32-bit target.
    switch (kind) {
        case PasteKind::Grey:
            sourcePx = targetPx = 1;
            return source.Is8Bit() && target.Is8Bit();
        case PasteKind::Rgb:
            targetPx = target.PixelBytes();
            sourcePx = source.PixelBytes();
            return targetPx >= 3 && sourcePx == targetPx;
        case PasteKind::GreyToRgb:
            sourcePx = 1;
            targetPx = target.PixelBytes();
            return source.Is8Bit() && targetPx >= 3;
    }
    return false;
}

inline void PastePixel(Byte* to, const Byte* from, PasteKind kind)
{
    if (kind == PasteKind::Grey) {
        to[0] = from[0];
    } else if (kind == PasteKind::Rgb) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    } else {
        // The grey sample goes to all three colour bytes; the fourth byte of a 32-bit target keeps
        // its value.
        to[0] = to[1] = to[2] = from[0];
    }
}

int Paste(CDib& target, const CDib* source, int sourceRow, int sourceColumn, int row, int column,
          PasteKind kind, bool rotated)
{
    int spx = 0, tpx = 0;
    if (!source || !PasteFormats(target, *source, kind, spx, tpx))
        return 0;
    const int height = target.GetHeight(), width = target.GetWidth();
    const int sourceHeight = source->GetHeight(), sourceWidth = source->GetWidth();
    // Both anchor points must lie inside their images, so a negative row or column (such as the -1
    // the kymograph passes for an out-of-range slot) is refused. The copied extent is then
    // clipped, so a paste that runs past an edge still writes the overlap and returns 1.
    if (row < 0 || row >= height || column < 0 || column >= width || sourceRow < 0 ||
        sourceRow >= sourceHeight || sourceColumn < 0 || sourceColumn >= sourceWidth)
        return 0;
    if (!rotated) {
        // For example, a 100-row source pasted at row 200 of a 250-row target copies min(100, 50)
        // = 50 rows.
        const int rows = std::min(sourceHeight - sourceRow, height - row);
        const int columns = std::min(sourceWidth - sourceColumn, width - column);
        for (int i = 0; i < rows; ++i) {
            const Byte* from = source->RowPtr(sourceRow + i) + std::size_t(sourceColumn) * spx;
            Byte* to = target.RowPtr(row + i) + std::size_t(column) * tpx;
            if (kind == PasteKind::GreyToRgb) {
                for (int j = 0; j < columns; ++j)
                    PastePixel(to + std::size_t(j) * tpx, from + j, kind);
            } else {
                // memmove copies correctly even where the spans overlap, as they can when source
                // and target are the same image.
                std::memmove(to, from, std::size_t(columns) * tpx);
            }
        }
        return 1;
    }
    // Source row i becomes target column `column` + i; its columns run upwards from `row`.
    const int rows = std::min(sourceHeight - sourceRow, width - column);
    // Columns run upwards from row to row 0, so at most row + 1 of them fit. For example, at row 9
    // a 20-wide source gives only 10 columns.
    const int columns = std::min(sourceWidth - sourceColumn, row + 1);
    for (int i = 0; i < rows; ++i) {
        const Byte* from = source->RowPtr(sourceRow + i) + std::size_t(sourceColumn) * spx;
        // Byte offset of target column column + i, which is the same on every target row this
        // source row touches.
        const std::size_t to = std::size_t(column + i) * tpx;
        for (int j = 0; j < columns; ++j)
            PastePixel(target.RowPtr(row - j) + to, from + std::size_t(j) * spx, kind);
    }
    return 1;
}

// ---- grey conversion ----

template <int Px, typename Weigh>
inline void WeighRow(const Byte* s, Byte* d, int width, Weigh weigh)
{
    // Reads blue, green and red at a stride of Px bytes and widens them to 16 bits before the
    // mode's rule combines them.
    for (int c = 0; c < width; ++c)
        d[c] = static_cast<Byte>(weigh(std::uint16_t(s[Px * c]), std::uint16_t(s[Px * c + 1]),
                                       std::uint16_t(s[Px * c + 2])));
}

// The mono rule of one mode as a function object, so that the row loop inlines it.
template <int Mode, int Px>
struct MonoWeigh {
    // Forwards to mono::Grey with the mode fixed at compile time.
    std::uint16_t operator()(std::uint16_t b, std::uint16_t g, std::uint16_t r) const
    {
        return mono::Grey<Mode, Px>(b, g, r);
    }
};

// One row of grey samples from blue, green, red pixels by the mono mode. The rule is
// mono::Grey's; each mode gets its own loop, in 16 bits, so that it vectorises.
template <int Px>
ZORVEL_VECTOR_CLONES void GreyRow(const Byte* s, Byte* d, int width, int mode)
{
    using U = std::uint16_t;
    // Each case instantiates WeighRow with a constant mode, so no branch on the mode is left
    // inside the per-pixel loop.
    switch (mode) {
        case 0:
            WeighRow<Px>(s, d, width, MonoWeigh<0, Px>{});
            break;
        case 1:
            WeighRow<Px>(s, d, width, MonoWeigh<1, Px>{});
            break;
        case 2:
            WeighRow<Px>(s, d, width, MonoWeigh<2, Px>{});
            break;
        case 3:
            WeighRow<Px>(s, d, width, MonoWeigh<3, Px>{});
            break;
        case 4:
            WeighRow<Px>(s, d, width, MonoWeigh<4, Px>{});
            break;
        case 5:
            WeighRow<Px>(s, d, width, MonoWeigh<5, Px>{});
            break;
        case 6:
            WeighRow<Px>(s, d, width, MonoWeigh<6, Px>{});
            break;
        default:
            break;  // the fresh section already holds 0 everywhere
    }
}

// For example, with shift 4 a sample of 4000 gives 250, and 5000 gives 312, which is held at 255.
ZORVEL_VECTOR_CLONES void RenderRow(const std::uint16_t* s, Byte* d, int width, int shift)
{
    for (int c = 0; c < width; ++c) {
        const unsigned v = unsigned(s[c]) >> shift;
        d[c] = static_cast<Byte>(v < 255 ? v : 255);
    }
}

// ---- width resampling ----

// Resamples one row of one channel: `in` and `out` step by their own pixel sizes.
using ResampleRow = void (*)(const Byte* in, std::size_t inStep, Byte* out, std::size_t outStep);

// Resamples 80 groups of 9 inputs into 8 outputs each (720 to 640). Output k sits at input
// position 9k/8, and its weights are that position's fraction in eighths; output 1 at 1.125 is (7
// * s1 + s2) / 8. The last group reads input 79 * 9 + 8 = 719, the row's last sample. The shifts
// truncate.
void Resample720To640(const Byte* in, std::size_t is, Byte* out, std::size_t os)
{
    for (int g = 0; g < 80; ++g, in += 9 * is, out += 8 * os) {
        unsigned s[9];
        for (int k = 0; k < 9; ++k)
            s[k] = in[k * is];
        out[0] = Byte(s[0]);
        out[os] = Byte((7 * s[1] + s[2]) >> 3);
        out[2 * os] = Byte((3 * s[2] + s[3]) >> 2);
        out[3 * os] = Byte((5 * s[3] + 3 * s[4]) >> 3);
        out[4 * os] = Byte((s[4] + s[5]) >> 1);
        out[5 * os] = Byte((3 * s[5] + 5 * s[6]) >> 3);
        out[6 * os] = Byte((s[6] + 3 * s[7]) >> 2);
        out[7 * os] = Byte((s[7] + 7 * s[8]) >> 3);
    }
}

// Resamples 128 groups of 4 inputs into 5 outputs each. Output k sits at position 4k/5; output 1
// at 0.8 is (s0 + 4 * s1) / 5. The last group would need input 512, which lies past the row.
void Resample512To640(const Byte* in, std::size_t is, Byte* out, std::size_t os)
{
    for (int g = 0; g < 128; ++g, in += 4 * is, out += 5 * os) {
        unsigned s0 = in[0], s1 = in[is], s2 = in[2 * is], s3 = in[3 * is];
        out[0] = Byte(s0);
        out[os] = Byte((s0 + 4 * s1) / 5);
        out[2 * os] = Byte((2 * s1 + 3 * s2) / 5);
        out[3 * os] = Byte((3 * s2 + 2 * s3) / 5);
        // The last group has no next sample: it ends on the row's last sample.
        out[4 * os] = Byte(g < 127 ? (4 * s3 + in[4 * is]) / 5 : s3);
    }
}

// Resamples 480 groups of 3 inputs into 4 outputs each. Output k sits at position 3k/4; output 3
// at 2.25 is (3 * s2 + next) / 4. The last group would need input 1440, which lies past the row,
// so it repeats s2.
void Resample1440To1920(const Byte* in, std::size_t is, Byte* out, std::size_t os)
{
    for (int g = 0; g < 480; ++g, in += 3 * is, out += 4 * os) {
        unsigned s0 = in[0], s1 = in[is], s2 = in[2 * is];
        out[0] = Byte(s0);
        out[os] = Byte((s0 + 3 * s1) >> 2);
        out[2 * os] = Byte((s1 + s2) >> 1);
        out[3 * os] = Byte(g < 479 ? (3 * s2 + in[3 * is]) >> 2 : s2);
    }
}

// Resamples 16 groups of 45 inputs into 32 outputs each. Position 45k/32 splits into the whole
// part a and the fraction f in 32nds. For k = 1, a = 1 and f = 13, giving (19 * in[1] + 13 *
// in[2]) >> 5. Even k = 31 (a = 43) reads in[44], still inside its group of 45.
void Resample720To512(const Byte* in, std::size_t is, Byte* out, std::size_t os)
{
    for (int g = 0; g < 16; ++g, in += 45 * is, out += 32 * os) {
        for (int k = 0; k < 32; ++k) {
            const unsigned a = unsigned(45 * k) >> 5, f = unsigned(45 * k) & 31;
            out[k * os] = Byte((in[a * is] * (32 - f) + in[(a + 1) * is] * f) >> 5);
        }
    }
}

// Resamples 32 groups of 11 inputs into 10 outputs each. Output k sits at position 11k/10; output
// 9 at 9.9 is (s9 + 9 * s10) / 10. The last group reads input 31 * 11 + 10 = 351, the row's last
// sample.
void Resample352To320(const Byte* in, std::size_t is, Byte* out, std::size_t os)
{
    for (int g = 0; g < 32; ++g, in += 11 * is, out += 10 * os) {
        unsigned s[11];
        for (int k = 0; k < 11; ++k)
            s[k] = in[k * is];
        out[0] = Byte(s[0]);
        out[os] = Byte((9 * s[1] + s[2]) / 10);
        out[2 * os] = Byte((4 * s[2] + s[3]) / 5);
        out[3 * os] = Byte((7 * s[3] + 3 * s[4]) / 10);
        out[4 * os] = Byte((3 * s[4] + 2 * s[5]) / 5);
        out[5 * os] = Byte((s[5] + s[6]) >> 1);
        out[6 * os] = Byte((2 * s[6] + 3 * s[7]) / 5);
        out[7 * os] = Byte((3 * s[7] + 7 * s[8]) / 10);
        out[8 * os] = Byte((s[8] + 4 * s[9]) / 5);
        out[9 * os] = Byte((s[9] + 9 * s[10]) / 10);
    }
}

// ---- merges ----

template <bool Max, typename T>
void MergeRow(T* d, const T* s, std::size_t n)
{
    // Combines byte by byte (or sample by sample), so on colour images each channel is merged on
    // its own.
    for (std::size_t i = 0; i < n; ++i)
        d[i] = Max ? std::max(d[i], s[i]) : std::min(d[i], s[i]);
}

template <bool Max>
void Merge(CDib& target, const CDib* source)
{
    // The source is checked for addressability here; the target is checked through PixelBytes.
    if (!source || !SameFormat(target, *source) || !source->IsAddressable())
        return;
    const int px = target.PixelBytes();
    if (px == 0)
        return;
    const int width = target.GetWidth();
    // Uses16 also depends on the display setting for original intensity. When it holds and the
    // source has a 16-bit plane, that plane is merged. The 8-bit rows below are merged in every
    // case.
    if (target.Uses16() && source->GetSamples16())
        for (int r = 0; r < target.GetHeight(); ++r)
            MergeRow<Max>(target.Row16(r), source->Row16(r), std::size_t(width));
    // Pixel bytes only, so stride padding is never merged.
    const std::size_t n = RowBytes(target, px);
    for (int r = 0; r < target.GetHeight(); ++r)
        MergeRow<Max>(target.RowPtr(r), source->RowPtr(r), n);
}

void MarkImage(CDib& image, bool above, int threshold, int threshold16, int colorIndex)
{
    const int px = image.PixelBytes();
    if (px == 0)
        return;
    Byte colour[3];
    // Cases 0 to 3 give red, green, blue and white, written in the pixel's blue, green, red byte
    // order. Other values are unpacked low byte first into blue, green and red; 0x00FF8000 gives
    // blue 0x00, green 0x80 and red 0xFF.
    switch (colorIndex) {
        case 0:
            colour[0] = 0, colour[1] = 0, colour[2] = 255;
            break;
        case 1:
            colour[0] = 0, colour[1] = 255, colour[2] = 0;
            break;
        case 2:
            colour[0] = 255, colour[1] = 0, colour[2] = 0;
            break;
        case 3:
            colour[0] = colour[1] = colour[2] = 255;
            break;
        default:
            for (int k = 0; k < 3; ++k)
                colour[k] = static_cast<Byte>(unsigned(colorIndex) >> (8 * k));
            break;
    }
    // The comparison is strict: a sample equal to the threshold is never marked.
    auto marked = [above](int v, int t) { return above ? v > t : v < t; };
    const int width = image.GetWidth(), height = image.GetHeight();
    // Marked 16-bit samples become 0 and the rest 65535. The 8-bit rows are marked afterwards as
    // well, against the 8-bit threshold.
    if (image.Uses16())
        for (int r = 0; r < height; ++r) {
            std::uint16_t* p = image.Row16(r);
            for (int c = 0; c < width; ++c)
                p[c] = marked(p[c], threshold16) ? 0 : 65535;
        }
    for (int r = 0; r < height; ++r) {
        Byte* p = image.RowPtr(r);
        // Marked grey samples become 1 and the rest 255. Like 0 in the 16-bit plane, 1 is the
        // value OverlayFrom leaves out, so overlaying a marked image keeps the target's own
        // samples wherever a mark is.
        if (px == 1) {
            for (int c = 0; c < width; ++c)
                p[c] = marked(p[c], threshold) ? 1 : 255;
            continue;
        }
        for (int c = 0; c < width; ++c, p += px)
            for (int k = 0; k < 3; ++k)
                p[k] = marked(p[k], threshold) ? 1 : colour[k];
    }
}

}  // namespace

// ---- formats and targets ----

bool CDib::IsAddressable() const
{
    // The stride must cover a whole row of this width and bit count, and height rows of that
    // stride must fit in the buffer. Only then can every RowPtr row be walked without leaving it.
    if (!m_header || !m_bits || IsCompressed())
        return false;
    if (m_stride < StrideFor(GetWidth(), GetBitCount()))
        return false;
    return std::uint64_t(m_stride) * std::uint64_t(GetHeight()) <= m_imageBytes;
}

int CDib::PixelBytes() const
{
    if (!IsAddressable())
        return 0;
    const int bits = GetBitCount();
    // Only 8-bit grey (1) and 24/32-bit colour (3 or 4) count. 1-, 4- and 16-bit images, and
    // images marked as neither grey nor colour, give 0, which every operation here treats as a
    // refusal.
    if (IsGrey())
        return bits == 8 ? 1 : 0;
    if (IsColour())
        return bits == 24 || bits == 32 ? bits / 8 : 0;
    return 0;
}

bool CDib::Uses16() const
{
    // True only when the display asks for original intensity, a 16-bit plane exists and the image
    // is 8-bit grey.
    return theDisplaySettings.useOriginalIntensity && m_samples16 && PixelBytes() == 1;
}

int CDib::PrepareGreyTarget(int useDisplayRamp)
{
    // Nothing is resized here. The header must already describe an 8-bit image with a 256-entry
    // table; the table and section are then rebuilt for it.
    if (!m_header || m_colorCount != 256 || GetBitCount() != 8 || IsCompressed())
        return 0;
    SetColorTable(nullptr, useDisplayRamp);
    return CreateSection();
}

int CDib::PrepareColourTarget()
{
    if (!m_header || m_colorCount != 0 || GetBitCount() != 24 || IsCompressed())
        return 0;
    m_pixelKind = 3;
    m_colorFlag = 1;
    return CreateSection();
}

// ---- channel fills ----

int CDib::FillGreenBlue(int green, int blue)
{
    // Only the low byte of each value is kept, so 300 becomes 44.
    return FillChannels(*this, blue & 0xFF, green & 0xFF, -1);
}
int CDib::FillRedBlue(int red, int blue)
{
    return FillChannels(*this, blue & 0xFF, -1, red & 0xFF);
}
int CDib::FillRedGreen(int red, int green)
{
    return FillChannels(*this, -1, green & 0xFF, red & 0xFF);
}
int CDib::FillRed(int red)
{
    return FillChannels(*this, -1, -1, red & 0xFF);
}
int CDib::FillGreen(int green)
{
    return FillChannels(*this, -1, green & 0xFF, -1);
}
int CDib::FillBlue(int blue)
{
    return FillChannels(*this, blue & 0xFF, -1, -1);
}

// ---- pastes ----

int CDib::PasteGrey(const CDib* source, int sourceRow, int sourceColumn, int row, int column)
{
    // These six wrappers differ only in paste kind and rotation; Paste checks formats and bounds
    // for all of them.
    return Paste(*this, source, sourceRow, sourceColumn, row, column, PasteKind::Grey, false);
}

int CDib::PasteGreyRotated(const CDib* source, int sourceRow, int sourceColumn, int row, int column)
{
    return Paste(*this, source, sourceRow, sourceColumn, row, column, PasteKind::Grey, true);
}

int CDib::PasteRgb(const CDib* source, int sourceRow, int sourceColumn, int row, int column)
{
    return Paste(*this, source, sourceRow, sourceColumn, row, column, PasteKind::Rgb, false);
}

int CDib::PasteRgbRotated(const CDib* source, int sourceRow, int sourceColumn, int row, int column)
{
    return Paste(*this, source, sourceRow, sourceColumn, row, column, PasteKind::Rgb, true);
}

int CDib::PasteGreyToRgb(const CDib* source, int sourceRow, int sourceColumn, int row, int column)
{
    return Paste(*this, source, sourceRow, sourceColumn, row, column, PasteKind::GreyToRgb, false);
}

int CDib::PasteGreyToRgbRotated(const CDib* source, int sourceRow, int sourceColumn, int row,
                                int column)
{
    return Paste(*this, source, sourceRow, sourceColumn, row, column, PasteKind::GreyToRgb, true);
}

int CDib::MagnifyRegion(const CDib* source, int firstColumn, int firstRow, int endColumn,
                        int endRow, int zoom)
{
    // This image must be 24- or 32-bit colour. The source may be colour or 8-bit grey, whose
    // sample is copied into all three bytes.
    if (!source || !source->HasPixels())
        return 0;
    const int px = PixelBytes();
    const int spx = source->PixelBytes() >= 3 ? source->PixelBytes() : source->Is8Bit() ? 1 : 0;
    if (px < 3 || spx == 0 || zoom < 1)
        return 0;
    // The region is clipped to the source, and what it becomes to this image.
    const std::int64_t z = zoom, width = GetWidth(), height = GetHeight();
    // Only source rows and columns inside the source are read. An empty column range succeeds
    // without writing.
    const std::int64_t r0 = std::max(firstRow, 0), r1 = std::min(endRow, source->GetHeight());
    const std::int64_t c0 = std::max(firstColumn, 0), c1 = std::min(endColumn, source->GetWidth());
    if (c0 >= c1)
        return 1;
    // Offsets are limited before they are multiplied, so no product leaves 64 bits.
    const std::int64_t x0 = std::min(c0 - firstColumn, width) * z;
    // Target column x shows source column firstColumn + x / zoom. For example, columns 10 to 30 of
    // a 25-wide source at zoom 4 into a 100-wide image give x0 = 0 and x1 = min(15 * 4, 100) = 60.
    // A negative firstColumn leaves the first -firstColumn * zoom columns untouched.
    const std::int64_t x1 = std::min(std::min(c1 - firstColumn, width + 1) * z, width);
    for (std::int64_t i = r0; i < r1 && x0 < x1; ++i) {
        const std::int64_t rows = i - firstRow;
        // y is multiplied only when it is below the height, so the product stays small. Because r0
        // is at least 0 and at least firstRow, y is never negative.
        const std::int64_t y = rows < height ? rows * z : height;
        if (y >= height)
            break;
        const Byte* s = source->RowPtr(int(i)) + c0 * spx;
        Byte* d = RowPtr(int(y));
        for (std::int64_t x = x0; x < x1; ++x) {
            const Byte* p = s + ((x / z) - (c0 - firstColumn)) * spx;
            Byte* q = d + x * px;
            if (spx == 1) {
                q[0] = q[1] = q[2] = p[0];
            } else {
                q[0] = p[0], q[1] = p[1], q[2] = p[2];
            }
        }
        const std::size_t span = std::size_t(x1 - x0) * px;
        // Each source row is written once at row y and then copied into the next zoom - 1 rows,
        // stopping at the image's bottom.
        for (std::int64_t k = 1; k < z && y + k < height; ++k)
            std::memcpy(RowPtr(int(y + k)) + x0 * px, d + x0 * px, span);
    }
    return 1;
}

// ---- means, marks, overlays ----

int CDib::GetMeanLevel() const
{
    const int px = PixelBytes();
    const std::uint64_t n = std::uint64_t(GetWidth()) * std::uint64_t(GetHeight());
    if (n == 0 || px == 0)
        return 0;
    const int width = GetWidth();
    std::uint64_t sum = 0;
    if (px == 1) {
        // With the 16-bit plane in use, the mean is in 16-bit sample units rather than 0 to 255.
        const bool wide = Uses16();
        for (int r = 0; r < GetHeight(); ++r) {
            std::uint64_t rowSum = 0;
            if (wide) {
                const std::uint16_t* p = Row16(r);
                for (int c = 0; c < width; ++c)
                    rowSum += p[c];
            } else {
                const Byte* p = RowPtr(r);
                for (int c = 0; c < width; ++c)
                    rowSum += p[c];
            }
            sum += rowSum;
        }
        // floor(sum / n + 0.5) without rounding errors
        return static_cast<int>((2 * sum + n) / (2 * n));
    }
    // Each row of weights sums to 100. Modes 3 and 6 weigh the channels alike.
    static constexpr unsigned kWeights[7][3] = {// red, green, blue
                                                {100, 0, 0},  {0, 100, 0},  {0, 0, 100},
                                                {33, 34, 33}, {30, 59, 11}, {30, 70, 0},
                                                {33, 34, 33}};
    // The mode is the shared mono setting; outside 0 to 6 the mean is reported as 0.
    const int mode = theRGBquad.m_monoMode;
    if (mode < 0 || mode > 6)
        return 0;
    const unsigned wr = kWeights[mode][0], wg = kWeights[mode][1], wb = kWeights[mode][2];
    for (int r = 0; r < GetHeight(); ++r) {
        const Byte* p = RowPtr(r);
        std::uint64_t rowSum = 0;
        for (int c = 0; c < width; ++c, p += px)
            rowSum += wb * p[0] + wg * p[1] + wr * p[2];
        sum += rowSum;
    }
    // The weights are percentages: floor(sum / 100 / n + 0.5).
    return static_cast<int>((2 * sum + 100 * n) / (200 * n));
}

void CDib::MarkBelowThreshold(int threshold, int threshold16, int colorIndex)
{
    MarkImage(*this, false, threshold, threshold16, colorIndex);
}

void CDib::MarkAboveThreshold(int threshold, int threshold16, int colorIndex)
{
    MarkImage(*this, true, threshold, threshold16, colorIndex);
}

void CDib::OverlayFrom(const CDib* source)
{
    if (!source || !SameFormat(*this, *source) || !source->IsAddressable())
        return;
    const int px = PixelBytes();
    if (px == 0)
        return;
    const int width = GetWidth();
    // 0 and 1 are the marks the threshold operations leave in the two planes.
    if (Uses16() && source->GetSamples16())
        for (int r = 0; r < GetHeight(); ++r) {
            const std::uint16_t* s = source->Row16(r);
            std::uint16_t* d = Row16(r);
            for (int c = 0; c < width; ++c)
                if (s[c] != 0)
                    d[c] = s[c];
        }
    // Each byte other than 1 is copied on its own. On colour images a channel equal to 1 keeps the
    // target's value while its neighbours are copied.
    const std::size_t n = RowBytes(*this, px);
    for (int r = 0; r < GetHeight(); ++r) {
        const Byte* s = source->RowPtr(r);
        Byte* d = RowPtr(r);
        for (std::size_t i = 0; i < n; ++i)
            if (s[i] != 1)
                d[i] = s[i];
    }
}

// ---- interlaced fields ----

void CDib::AddToField(int firstRow, int value)
{
    // The value is added and then clamped: 250 + 10 gives 255, and 5 - 10 gives 0. Only rows
    // firstRow, firstRow + 2, and so on change.
    if (!Is8Bit() || firstRow < 0)
        return;
    const int width = GetWidth();
    for (int r = firstRow; r < GetHeight(); r += 2) {
        Byte* p = RowPtr(r);
        for (int c = 0; c < width; ++c)
            p[c] = static_cast<Byte>(std::clamp(p[c] + value, 0, 255));
    }
}

void CDib::InterpolateField(int firstRow)
{
    const int height = GetHeight();
    if (!Is8Bit() || firstRow < 0 || firstRow >= height)
        return;
    const std::size_t width = std::size_t(GetWidth());
    int r = firstRow;
    // Row 0 has no row above it, so it takes row 1 whole. For a one-row image nothing is copied,
    // and the loop below starts past the end.
    if (r == 0) {
        if (height > 1)
            std::memcpy(RowPtr(0), RowPtr(1), width);
        r = 2;
    }
    for (; r < height; r += 2) {
        Byte* d = RowPtr(r);
        const Byte* above = RowPtr(r - 1);
        if (r + 1 == height) {
            // The bottom row has only the row above it, as the top row only the one below.
            std::memcpy(d, above, width);
            break;
        }
        const Byte* below = RowPtr(r + 1);
        // The mean of the rows above and below rounds halves up: 3 and 4 give 4.
        for (std::size_t c = 0; c < width; ++c)
            d[c] = static_cast<Byte>((above[c] + below[c] + 1) >> 1);
    }
}

// ---- grey conversion and resampling ----

int CDib::ConvertToGrey(const CDib* source)
{
    // The target is prepared before the source is checked, so a refused source still leaves the
    // rebuilt table and section.
    if (!PrepareGreyTarget())
        return 0;
    if (!source || !SameSize(*this, *source) || !source->IsAddressable())
        return 0;
    const int bits = source->GetBitCount();
    if (bits != 24 && bits != 32)
        return 0;
    const int mode = theRGBquad.m_monoMode;
    for (int r = 0; r < GetHeight(); ++r) {
        if (bits == 24)
            GreyRow<3>(source->RowPtr(r), RowPtr(r), GetWidth(), mode);
        else
            GreyRow<4>(source->RowPtr(r), RowPtr(r), GetWidth(), mode);
    }
    return 1;
}

namespace {

int Resize(CDib& target, const CDib* source, int inWidth, int outWidth, bool colour,
           ResampleRow resample)
{
    // Widths must match the resampler's exactly, and the heights must agree. Any other size is
    // refused.
    if (!source || target.GetWidth() != outWidth || source->GetWidth() != inWidth ||
        target.GetHeight() != source->GetHeight())
        return 0;
    // A colour source must be 24- or 32-bit; a grey one must be 8-bit.
    const int spx = colour ? source->PixelBytes() : source->Is8Bit() ? 1 : 0;
    if (colour ? spx < 3 : spx != 1)
        return 0;
    const int tpx = colour ? 3 : 1;
    // Each channel is resampled on its own, starting at byte k and stepping by the source's pixel
    // size. A 32-bit source therefore gives up its fourth byte, and the target is always packed at
    // 3 bytes.
    for (int r = 0; r < target.GetHeight(); ++r)
        for (int k = 0; k < tpx; ++k)
            resample(source->RowPtr(r) + k, std::size_t(spx), target.RowPtr(r) + k,
                     std::size_t(tpx));
    return 1;
}

}  // namespace

// Defines a grey and an RGB method for each ratio. Each prepares this image as a target, then
// hands it to Resize with the matching resampler.
#define ZORVEL_RESIZER(In, Out)                                              \
    int CDib::Resize##In##To##Out##Grey(const CDib* source)                  \
    {                                                                        \
        if (!PrepareGreyTarget())                                            \
            return 0;                                                        \
        return Resize(*this, source, In, Out, false, Resample##In##To##Out); \
    }                                                                        \
    int CDib::Resize##In##To##Out##Rgb(const CDib* source)                   \
    {                                                                        \
        if (!PrepareColourTarget())                                          \
            return 0;                                                        \
        return Resize(*this, source, In, Out, true, Resample##In##To##Out);  \
    }

ZORVEL_RESIZER(720, 640)
ZORVEL_RESIZER(512, 640)
ZORVEL_RESIZER(1440, 1920)
ZORVEL_RESIZER(720, 512)
ZORVEL_RESIZER(352, 320)
#undef ZORVEL_RESIZER

int CDib::ResizeByChoice(int choice, const CDib* source, bool colour)
{
    // Choices 1 to 5 pick the ratio; any other value returns 0 without touching the image.
    switch (choice) {
        case 1:
            return colour ? Resize720To640Rgb(source) : Resize720To640Grey(source);
        case 2:
            return colour ? Resize512To640Rgb(source) : Resize512To640Grey(source);
        case 3:
            return colour ? Resize1440To1920Rgb(source) : Resize1440To1920Grey(source);
        case 4:
            return colour ? Resize720To512Rgb(source) : Resize720To512Grey(source);
        case 5:
            return colour ? Resize352To320Rgb(source) : Resize352To320Grey(source);
        default:
            return 0;
    }
}

// ---- merges and fills ----

void CDib::MaxMerge(const CDib* source)
{
    Merge<true>(*this, source);
}

void CDib::MinMerge(const CDib* source)
{
    Merge<false>(*this, source);
}

void CDib::MaxMergeChannel(const CDib* source, int channel)
{
    if (PixelBytes() != 3)
        return;
    // Any channel number, negative ones too, is brought into 0 to 2; -1 becomes 2.
    const int keep = (channel % 3 + 3) % 3;
    const int width = GetWidth();
    // This image's other two channels are cleared first. The source is then max-merged over all
    // three channels only when it is 24-bit and of the same size; otherwise the cleared image is
    // left as it is.
    for (int r = 0; r < GetHeight(); ++r) {
        Byte* p = RowPtr(r);
        for (int c = 0; c < width; ++c, p += 3)
            for (int k = 0; k < 3; ++k)
                if (k != keep)
                    p[k] = 0;
    }
    if (source && SameSize(*this, *source) && source->PixelBytes() == 3)
        for (int r = 0; r < GetHeight(); ++r)
            MergeRow<true>(RowPtr(r), source->RowPtr(r), RowBytes(*this, 3));
}

int CDib::FillColor(COLORREF color)
{
    const int px = PixelBytes();
    // Bytes are written blue, green, red from the COLORREF parts.
    if (px >= 3)
        return FillChannels(*this, GetBValue(color), GetGValue(color), GetRValue(color));
    if (px != 1)
        return 0;
    // The rounded luminance stands for the colour on a grey image.
    const int level =
        (30 * GetRValue(color) + 59 * GetGValue(color) + 11 * GetBValue(color) + 50) / 100;
    // For example, pure red 255 gives (7650 + 50) / 100 = 77 on every grey byte.
    for (int r = 0; r < GetHeight(); ++r)
        std::memset(RowPtr(r), level, std::size_t(GetWidth()));
    return 1;
}

// ---- images from doubles ----

int CDib::SetGreyFromDoubles(const double* values)
{
    // Only an image with both width and height 0 is refused here.
    if (!values || (GetWidth() == 0 && GetHeight() == 0) || !PrepareGreyTarget())
        return 0;
    const std::size_t width = std::size_t(GetWidth());
    for (int r = 0; r < GetHeight(); ++r) {
        Byte* d = RowPtr(r);
        // The values are read row by row, width doubles per row, so the caller supplies width *
        // height of them.
        const double* v = values + std::size_t(r) * width;
        for (std::size_t c = 0; c < width; ++c)
            d[c] = ToByte(v[c]);
    }
    return 1;
}

int CDib::SetRgbFromDoubles(const double* values)
{
    if (!values || (GetWidth() == 0 && GetHeight() == 0) || !PrepareColourTarget())
        return 0;
    const std::size_t n = RowBytes(*this, 3);
    for (int r = 0; r < GetHeight(); ++r) {
        Byte* d = RowPtr(r);
        // Three doubles per pixel, in the blue, green, red order the bytes are written in.
        const double* v = values + std::size_t(r) * n;
        for (std::size_t i = 0; i < n; ++i)
            d[i] = ToByte(v[i]);
    }
    return 1;
}

namespace {

// Every row of the prepared target becomes the column means of `values` (height rows of n).
int FillMeanRows(CDib& target, const double* values, std::size_t n)
{
    const int height = target.GetHeight();
    // At least one element is allocated even for zero width. The () zero-fills the sums, and a
    // failed nothrow allocation returns 0.
    std::unique_ptr<double[]> sums(new (std::nothrow) double[std::max<std::size_t>(n, 1)]());
    if (!sums)
        return 0;
    // With no rows, there is nothing to average and nothing to write.
    if (height == 0)
        return 1;
    for (int r = 0; r < height; ++r) {
        const double* v = values + std::size_t(r) * n;
        for (std::size_t i = 0; i < n; ++i)
            sums[i] += v[i];
    }
    for (std::size_t i = 0; i < n; ++i)
        sums[i] /= height;
    for (int r = 0; r < height; ++r) {
        Byte* d = target.RowPtr(r);
        for (std::size_t i = 0; i < n; ++i)
            d[i] = ToByte(sums[i]);
    }
    return 1;
}

}  // namespace

int CDib::SetGreyMeanRows(const double* values)
{
    if (!values || (GetWidth() == 0 && GetHeight() == 0) || !PrepareGreyTarget())
        return 0;
    return FillMeanRows(*this, values, RowBytes(*this, 1));
}

int CDib::SetRgbMeanRows(const double* values)
{
    if (!values || (GetWidth() == 0 && GetHeight() == 0) || !PrepareColourTarget())
        return 0;
    return FillMeanRows(*this, values, RowBytes(*this, 3));
}

// ---- copies ----

int CDib::CreateRgbFromGrey(const CDib* source)
{
    // Only an empty image may be made into the copy; an existing image is refused rather than
    // replaced.
    if (!IsEmpty() || !source || !source->Is8Bit())
        return 0;
    if (!Recreate(source->GetWidth(), source->GetHeight(), 24) || !PrepareColourTarget())
        return 0;
    const int width = GetWidth();
    for (int r = 0; r < GetHeight(); ++r) {
        const Byte* s = source->RowPtr(r);
        Byte* d = RowPtr(r);
        for (int c = 0; c < width; ++c, d += 3)
            d[0] = d[1] = d[2] = s[c];
    }
    return 1;
}

int CDib::CopyGreyMapped(const CDib* source, int map)
{
    if (!source || !source->HasPixels())
        return 0;
    // Mapped samples are shown through the grey ramp; unmapped ones through the display ramp.
    if (!PrepareGreyTarget(map ? 0 : 1))
        return 0;
    if (!SameSize(*this, *source) || !source->Is8Bit())
        return 0;
    const std::size_t width = std::size_t(GetWidth());
    // Mapped rows pass each sample through the display table; unmapped rows are copied byte for
    // byte.
    const ByteTable& table = theRGBquad.DisplayTable();
    for (int r = 0; r < GetHeight(); ++r) {
        const Byte* s = source->RowPtr(r);
        Byte* d = RowPtr(r);
        if (map)
            for (std::size_t c = 0; c < width; ++c)
                d[c] = table[s[c]];
        else
            std::memcpy(d, s, width);
    }
    return 1;
}

int CDib::CopyFrom(const CDib* source)
{
    // A compressed source has no rows to copy into the plain image made here.
    if (!source || !source->IsAddressable())
        return 0;
    // Copying onto itself succeeds at once, because Reset would otherwise discard the pixels about
    // to be copied.
    if (source == this)
        return 1;
    Reset();
    const BITMAPINFOHEADER& in = *source->GetHeader();
    // The header takes the source's width, height (sign included), bit count and used colour
    // count.
    if (!NewHeader(in.biWidth, in.biHeight, in.biBitCount, static_cast<int>(in.biClrUsed)))
        return 0;
    if (m_colorCount) {
        // Copies only as many entries as both tables hold, then reruns the grey test on them.
        std::copy_n(source->m_colorTable, std::min(m_colorCount, source->m_colorCount),
                    m_colorTable);
        ApplyGreyTest();
    } else {
        // Keeps a 16-bit image marked as neither grey nor colour.
        m_pixelKind = source->m_pixelKind;
        m_colorFlag = source->m_colorFlag;
    }
    if (!CreateSection())
        return 0;
    // Each row copies the smaller of the two strides.
    const std::size_t rowBytes = std::min(m_stride, source->m_stride);
    for (int r = 0; r < GetHeight(); ++r)
        std::memcpy(RowPtr(r), source->RowPtr(r), rowBytes);
    if (source->m_samples16) {
        if (!AllocateSamples16())
            return 0;
        for (int r = 0; r < GetHeight(); ++r)
            std::copy_n(source->Row16(r), rowBytes, Row16(r));
    }
    return 1;
}

int CDib::CopyPixelsFrom(const CDib* source)
{
    if (!PrepareGreyTarget())
        return 0;
    if (!source || !SameSize(*this, *source) || !source->Is8Bit())
        return 0;
    const std::size_t width = std::size_t(GetWidth());
    for (int r = 0; r < GetHeight(); ++r)
        std::memcpy(RowPtr(r), source->RowPtr(r), width);
    // The 16-bit plane, if the source has one, is allocated and copied row by row after the 8-bit
    // rows.
    if (source->m_samples16) {
        if (!AllocateSamples16())
            return 0;
        for (int r = 0; r < GetHeight(); ++r)
            std::copy_n(source->Row16(r), width, Row16(r));
    }
    return 1;
}

// ---- 16-bit plane ----

int CDib::Render16To8()
{
    // Renders every row.
    return Render16To8(0, GetHeight());
}

int CDib::Render16To8(int firstRow, int rows)
{
    if (!m_samples16 || !Is8Bit())
        return 0;
    // The tables are built (and the display told) on first use; the rows are then computed as
    // the tables are defined, min(v >> shift, 255), which vectorizes where a lookup cannot.
    const int shift = std::clamp(theDisplaySettings.displayShift, 0, 8);
    theRGBquad.ShiftTable(shift);
    // The sum is taken in 64 bits so a large row count cannot overflow, then clipped to the
    // height. A negative first row starts at 0, so first row -5 with 10 rows renders rows 0 to 4.
    const int end =
        static_cast<int>(std::min<std::int64_t>(std::int64_t(firstRow) + rows, GetHeight()));
    for (int r = std::max(firstRow, 0); r < end; ++r)
        RenderRow(Row16(r), RowPtr(r), GetWidth(), shift);
    return 1;
}
