/*
 * Holds one bitmap as a header block (a BITMAPINFOHEADER, then any bit-field masks and the colour
 * table), a pixel buffer and an optional 16-bit sample plane. Recreate or CreateFromPackedDib
 * builds the header through NewHeader, ComputeMetrics derives the stride and image size from it,
 * and CreateSection or CreateUnclearedSection then allocates the pixels. Every large buffer comes
 * from TryAllocate, so a failed or oversized allocation returns 0 and, in most paths, shows a size
 * warning instead of throwing. PixelColor decodes any bit depth to an RGBQUAD, and GetValue turns
 * a pixel into a grey value by the current mono mode.
 */
#include "image/Dib.h"

#include "image/MonoGrey.h"
#include "platform/Ui.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

const char* const kWidthResamplingLabels[6] = {
    "画像巾刻み直しなし", "720 ⇒ 640 (DV対応)",   "512 ⇒ 640 (DIG98対応)",
    "1440 ⇒ 1920 (HDV対応)", "720 ⇒ 512", "352 ⇒ 320 (MPG対応)",
};

namespace {

// Readies the pages of a buffer that is about to be written whole. Page by page on first touch
// costs a fault each, several times the copy into them in a virtual machine; the kernel fills
// them in one call instead, and with huge pages where the buffer spans them (fewer to make now
// and to free at the end). Both are hints: a kernel without them leaves the buffer as it was.
void Prefault(void* data, std::size_t bytes)
{
    // 256 << 10 is 262144 bytes; smaller buffers get no advice at all.
    constexpr std::size_t kWorthIt = std::size_t(256) << 10;
    if (bytes < kWorthIt)
        return;
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    // Gives the advice for the whole pages of `page` bytes that lie inside the buffer.
    auto advise = [&](std::uintptr_t page, int advice) {
        // Rounds the start up and the end down to page boundaries. With 4096-byte pages, at 0x1010
        // and 0x3000 bytes, first is 0x2000 and end is 0x4000, so only that one page is advised.
        const std::uintptr_t first = (at + page - 1) / page * page;
        const std::uintptr_t end = (at + bytes) / page * page;
        // A buffer that holds no whole page of this size is left alone; a 1 MB buffer, for
        // example, holds no whole 2 MB page.
        if (end > first)
            madvise(reinterpret_cast<void*>(first), end - first, advice);
    };
#ifdef MADV_HUGEPAGE
    // Advised before the pages are populated below, so that population can use huge pages.
    advise(std::uintptr_t(2) << 20, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    // The return value of madvise is ignored on purpose, because a failed hint leaves the buffer
    // valid.
    advise(static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)), MADV_POPULATE_WRITE);
#endif
}

// Allocation that reports failure instead of throwing; images can be large.
template <typename T>
std::unique_ptr<T[]> TryAllocate(std::size_t count, bool zero)
{
    // nothrow new gives null on failure, and every caller checks for it.
    std::unique_ptr<T[]> p(new (std::nothrow) T[count]);
    if (p) {
        // Prefaulted before the zero fill, so the fill writes into pages that already exist. An
        // unzeroed buffer holds indeterminate bytes, and callers then clear the padding
        // themselves.
        Prefault(p.get(), count * sizeof(T));
        if (zero)
            std::fill_n(p.get(), count, T());
    }
    return p;
}

void ShowSizeMessage()
{
    platform::MessageBox(kImageSizeMessage, kImageErrorCaption, platform::Icon::Warning);
}

}  // namespace

std::uint64_t CDib::StrideFor(std::int64_t width, int bitCount)
{
    // Returns 0 for a negative width, an invalid bit count or a width over 2^31. The cap keeps the
    // product below 2^37, well inside 64 bits.
    if (width < 0 || bitCount <= 0 || bitCount > 32 || width > (std::int64_t(1) << 31))
        return 0;
    // Rows are padded to a multiple of 4 bytes. Width 3 at 24 bits gives (72+31)/32*4 = 12 bytes,
    // and width 10 at 1 bit gives 4 bytes.
    return (static_cast<std::uint64_t>(bitCount) * static_cast<std::uint64_t>(width) + 31) / 32 * 4;
}

CDib::CDib(int width, int height, int bitCount) { Recreate(width, height, bitCount); }

CDib::~CDib() = default;

int CDib::Recreate(int width, int height, int bitCount)
{
    // The object is reset first, so a failed call leaves it empty. Only the header is made here;
    // the pixels still need CreateSection.
    Reset();
    // The absolute values are taken in 64 bits, so INT_MIN cannot overflow, and the size is
    // checked before any allocation.
    std::uint64_t stride = StrideFor(std::abs(std::int64_t(width)), bitCount);
    std::uint64_t bytes = stride * static_cast<std::uint64_t>(std::abs(std::int64_t(height)));
    if (bytes > kMaxImageBytes) {
        ShowSizeMessage();
        return 0;
    }
    if (!NewHeader(width, height, bitCount, 0))
        return 0;
    return 1;
}

bool CDib::NewHeader(int width, int height, int bitCount, int colorsUsed)
{
    // The table length follows the bit count unless colours-used says otherwise.
    m_header = nullptr;
    SetColorCount(bitCount, colorsUsed);
    // Negative or too large counts are limited to 256 entries.
    if (m_colorCount < 0 || m_colorCount > 256)
        m_colorCount = 256;
    // The 40-byte header plus 4 bytes per entry: an 8-bit image takes 40 + 1024 = 1064 bytes.
    std::size_t blockSize = sizeof(BITMAPINFOHEADER) + 4 * static_cast<std::size_t>(m_colorCount);
    m_headerBlock = TryAllocate<std::uint8_t>(blockSize, true);
    if (!m_headerBlock) {
        m_colorCount = 0;
        return false;
    }
    m_header = reinterpret_cast<BITMAPINFOHEADER*>(m_headerBlock.get());
    *m_header = BITMAPINFOHEADER{};
    m_header->biWidth = width;
    m_header->biHeight = height;
    m_header->biBitCount = static_cast<std::uint16_t>(bitCount);
    // Both fields get the table length, which is 0 for 16-, 24- and 32-bit images.
    m_header->biClrUsed = m_header->biClrImportant = static_cast<std::uint32_t>(m_colorCount);
    // Makes the dimensions positive and sets the size, stride and colour table pointer.
    ComputeMetrics();
    return true;
}

// Returns the object to empty, with pixel kind 3 (no table) and colour flag 1. m_colorSource is
// not touched.
int CDib::Init()
{
    m_headerBlock.reset();
    m_header = nullptr;
    m_colorTable = nullptr;
    m_colorCount = 0;
    m_pixels.reset();
    m_bits = nullptr;
    m_imageBytes = 0;
    m_stride = 0;
    m_samples16.reset();
    m_pixelKind = 3;
    m_colorFlag = 1;
    return 0;
}

// Releases the buffers and pointers only; Reset pairs this with Init to clear the counts as well.
void CDib::Free()
{
    m_pixels.reset();
    m_bits = nullptr;
    m_samples16.reset();
    m_headerBlock.reset();
    m_header = nullptr;
    m_colorTable = nullptr;
}

void CDib::Reset()
{
    Free();
    Init();
}

void CDib::SetColorCount(int bitCount, int colorsUsed)
{
    // Precedence: an explicit colorsUsed, then the current header's biClrUsed (at most 256), then
    // the bit count. A bit count outside the switch leaves m_colorCount as it was.
    if (colorsUsed != 0) {
        m_colorCount = colorsUsed;
    } else if (m_header && m_header->biClrUsed != 0) {
        m_colorCount = static_cast<int>(std::min<std::uint32_t>(m_header->biClrUsed, 256));
    } else {
        switch (bitCount) {
        case 1: m_colorCount = 2; break;
        case 4: m_colorCount = 16; break;
        case 8: m_colorCount = 256; break;
        case 16:
        case 24:
        case 32: m_colorCount = 0; break;
        default: break;
        }
    }
    m_pixelKind = m_colorCount != 0 ? 1 : 3;
}

void CDib::ComputeMetrics()
{
    if (!m_header)
        return;
    // INT32_MIN cannot be negated, so it becomes INT32_MAX.
    if (m_header->biWidth < 0)
        m_header->biWidth = m_header->biWidth == INT32_MIN ? INT32_MAX : -m_header->biWidth;
    if (m_header->biHeight < 0)
        m_header->biHeight = m_header->biHeight == INT32_MIN ? INT32_MAX : -m_header->biHeight;
    // A header that already states its image size keeps it; only a zero size is derived from
    // width, height and bit count.
    m_imageBytes = m_header->biSizeImage;
    if (m_header->biSizeImage == 0) {
        std::uint64_t stride = StrideFor(m_header->biWidth, m_header->biBitCount);
        std::uint64_t bytes = stride * static_cast<std::uint64_t>(m_header->biHeight);
        // Zero stride and size mark the size as refused, and CreateSection then declines to
        // allocate.
        if (bytes > kMaxImageBytes) {
            // Never addressable; creating pixels for it is refused.
            m_stride = 0;
            m_imageBytes = 0;
        } else {
            m_stride = static_cast<std::size_t>(stride);
            m_imageBytes = static_cast<std::size_t>(bytes);
            m_header->biSizeImage = static_cast<std::uint32_t>(m_imageBytes);
        }
    }
    // 16-bit bit-field images keep their three masks between header and table.
    std::size_t masks = m_header->biCompression == BI_BITFIELDS ? 12 : 0;
    // The table starts right after the header, or 12 bytes later when the header is followed by
    // bit-field masks.
    m_colorTable =
        reinterpret_cast<RGBQUAD*>(m_headerBlock.get() + sizeof(BITMAPINFOHEADER) + masks);
}

int CDib::DiffersInFormat(const BITMAPINFOHEADER& other) const
{
    // With no header the formats always differ. Otherwise only width, height and bit count are
    // compared, giving 1 when any of them differs.
    if (!m_header)
        return 1;
    return other.biWidth != m_header->biWidth || other.biHeight != m_header->biHeight ||
           other.biBitCount != m_header->biBitCount;
}

void CDib::AdoptPixels(std::unique_ptr<std::uint8_t[]> pixels)
{
    // The buffer is owned here, and m_bits aliases it.
    m_pixels = std::move(pixels);
    m_bits = m_pixels.get();
}

int CDib::CreateSection()
{
    // Refused when there is no header, pixels already exist or the image is compressed.
    if (!m_header || m_bits || IsCompressed())
        return 0;
    if (m_imageBytes == 0 && (m_header->biWidth != 0 && m_header->biHeight != 0))
        return 0;  // refused size
    // An image of zero width or height still gets one byte, so m_bits is non-null.
    auto pixels = TryAllocate<std::uint8_t>(std::max<std::size_t>(m_imageBytes, 1), true);
    if (!pixels) {
        ShowSizeMessage();
        return 0;
    }
    AdoptPixels(std::move(pixels));
    return 1;
}

int CDib::CreateUnclearedSection()
{
    if (!m_header || m_bits || IsCompressed())
        return 0;
    if (m_imageBytes == 0 && (m_header->biWidth != 0 && m_header->biHeight != 0))
        return 0;  // refused size
    auto pixels = TryAllocate<std::uint8_t>(std::max<std::size_t>(m_imageBytes, 1), false);
    if (!pixels) {
        ShowSizeMessage();
        return 0;
    }
    // The bytes of pixel data per row. For width 3 at 24 bits that is 9 of a 12-byte stride, so
    // the 3 padding bytes of each row are zeroed.
    const std::size_t used = (static_cast<std::size_t>(GetWidth()) * GetBitCount() + 7) / 8;
    if (used < m_stride)
        for (int r = 0; r < GetHeight(); ++r)
            std::memset(pixels.get() + static_cast<std::size_t>(r) * m_stride + used, 0,
                        m_stride - used);
    AdoptPixels(std::move(pixels));
    return 1;
}

int CDib::MakeGreySection()
{
    // Only 256-entry tables qualify. The table is filled from the grey ramp, then zeroed pixels
    // are made.
    if (m_colorCount != 256)
        return 0;
    SetColorTable(nullptr, 0);
    return CreateSection();
}

int CDib::FillColorTable(const RGBQUAD* ramp)
{
    if (!m_colorTable || !ramp)
        return 0;
    // The ramp has 256 entries. Two colours take entries 0 and 255, and sixteen take every 17th
    // entry: 0, 17, …, 255.
    if (m_colorCount == 2) {
        m_colorTable[0] = ramp[0];
        m_colorTable[1] = ramp[255];
    } else if (m_colorCount == 16) {
        for (int i = 0; i < 16; ++i)
            m_colorTable[i] = ramp[17 * i];
    } else {
        for (int i = 0; i < m_colorCount; ++i)
            m_colorTable[i] = ramp[i];
    }
    return m_colorCount;
}

int CDib::SetColorTable(const CDib* source, int useDisplayRamp)
{
    // The colour flag becomes 1 for another image's table and 0 for either ramp.
    m_pixelKind = 1;
    if (source) {
        m_colorSource = source->m_colorTable;
        m_colorFlag = 1;
    } else if (useDisplayRamp) {
        m_colorSource = theRGBquad.GetColorTable();
        m_colorFlag = 0;
    } else {
        m_colorSource = theRGBquad.m_greyRamp.data();
        m_colorFlag = 0;
    }
    // A source with fewer than 256 entries is copied directly, up to the shorter count, and that
    // count is returned.
    if (source && source->m_colorCount < 256) {
        // A shorter source table is copied entry by entry as far as it goes.
        int n = std::min(m_colorCount, source->m_colorCount);
        if (m_colorTable && source->m_colorTable)
            std::copy_n(source->m_colorTable, n, m_colorTable);
        return n;
    }
    return FillColorTable(m_colorSource);
}

void CDib::ApplyGreyTest()
{
    if (m_pixelKind != 1 || !m_colorTable || m_colorCount == 0)
        return;
    bool grey = true;
    for (int i = 0; i < m_colorCount && grey; ++i)
        grey = m_colorTable[i].rgbRed == m_colorTable[i].rgbGreen &&
               m_colorTable[i].rgbGreen == m_colorTable[i].rgbBlue;
    // Flag 0 when every entry has equal red, green and blue values, else 1.
    m_colorFlag = grey ? 0 : 1;
}

int CDib::CreateFromPackedDib(const void* packedDib, std::size_t size)
{
    // All checks run before Reset, so rejected input leaves the current image unchanged.
    if (!packedDib || size < sizeof(BITMAPINFOHEADER))
        return 0;
    BITMAPINFOHEADER in;
    std::memcpy(&in, packedDib, sizeof in);
    if (in.biCompression != BI_RGB)
        return 0;
    // The header size must lie between 40 bytes and the data size. The width must be positive, and
    // the height nonzero and not INT32_MIN so its absolute value fits.
    if (in.biSize < sizeof(BITMAPINFOHEADER) || in.biSize > size || in.biClrUsed > 256 ||
        in.biWidth <= 0 || in.biHeight == 0 || in.biHeight == INT32_MIN)
        return 0;
    std::uint64_t stride = StrideFor(in.biWidth, in.biBitCount);
    std::uint64_t height = static_cast<std::uint64_t>(std::abs(std::int64_t(in.biHeight)));
    if (stride == 0 || stride * height > kMaxImageBytes)
        return 0;
    // Table length by the same rule as SetColorCount, checked against the data before any change.
    int colours = in.biClrUsed ? static_cast<int>(in.biClrUsed)
                  : in.biBitCount == 1 ? 2
                  : in.biBitCount == 4 ? 16
                  : in.biBitCount == 8 ? 256
                                       : 0;
    std::size_t tableBytes = 4 * static_cast<std::size_t>(colours);
    std::uint64_t pixelBytes = stride * height;
    // An 8-bit image of 100 by 10 pixels needs 40 + 1024 + 1000 = 2064 bytes.
    if (in.biSize + tableBytes + pixelBytes > size)
        return 0;

    Reset();
    if (!NewHeader(in.biWidth, static_cast<int>(height), in.biBitCount, colours))
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(packedDib);
    // The table starts biSize bytes in, so longer header versions are skipped.
    const std::uint8_t* table = bytes + in.biSize;
    if (m_colorCount) {
        std::memcpy(m_colorTable, table, tableBytes);
        ApplyGreyTest();
    }
    if (in.biBitCount == 16)
        m_pixelKind = 1;
    if (!CreateSection())
        return 0;
    const std::uint8_t* src = table + tableBytes;
    bool bottomUp = in.biHeight > 0;
    // For a bottom-up source, row r takes file row height-1-r, so the stored order does not depend
    // on the sign of the source height.
    for (std::uint64_t r = 0; r < height; ++r) {
        std::uint64_t fileRow = bottomUp ? height - 1 - r : r;
        std::memcpy(RowPtr(static_cast<int>(r)), src + fileRow * stride, m_stride);
    }
    return 1;
}

int CDib::AttachMemory(const void* packedDib, std::size_t size)
{
    // Same as CreateFromPackedDib, plus a message on failure.
    if (CreateFromPackedDib(packedDib, size))
        return 1;
    platform::MessageBox("AttachMemory error");
    return 0;
}

RGBQUAD CDib::PixelColor(int row, int column) const
{
    // No bounds check here; GetRGB checks before calling. An index past the table reads as black.
    const std::uint8_t* line = RowPtr(row);
    const std::size_t c = static_cast<std::size_t>(column);
    RGBQUAD q{};
    switch (GetBitCount()) {
        case 1:
        case 4:
        case 8: {
            const int bits = GetBitCount();
            // In 4-bit data an even column is the high nibble, and in 1-bit data the most
            // significant bit comes first. Column 10 at 1 bit reads byte 1 shifted right by 5.
            const int index = bits == 8   ? line[c]
                              : bits == 4 ? (c & 1 ? line[c / 2] & 0x0F : line[c / 2] >> 4)
                                          : (line[c / 8] >> (7 - c % 8)) & 1;
            if (m_colorTable && index < m_colorCount)
                q = m_colorTable[index];
            return q;
        }
        case 16: {
            // The bit-field masks follow the header; without them the layout is 5-5-5.
            std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
            // The masks are the 12 bytes that follow the 40-byte header.
            if (m_header->biCompression == BI_BITFIELDS)
                std::memcpy(masks, reinterpret_cast<const std::uint8_t*>(m_header) + 40, 12);
            // A little-endian 16-bit value.
            const std::uint32_t v = line[2 * c] | line[2 * c + 1] << 8;
            auto channel = [v](std::uint32_t mask) -> std::uint8_t {
                if (mask == 0)
                    return 0;
                const int shift = std::countr_zero(mask);
                const std::uint32_t top = mask >> shift;
                // Scales a field to 0..255. A 5-bit value of 31 gives 255, and 16 gives 4080/31 =
                // 131.
                return static_cast<std::uint8_t>(((v & mask) >> shift) * 255u / top);
            };
            q.rgbRed = channel(masks[0]);
            q.rgbGreen = channel(masks[1]);
            q.rgbBlue = channel(masks[2]);
            return q;
        }
        case 24:
        case 32: {
            const std::uint8_t* p = line + c * static_cast<std::size_t>(GetBitCount() / 8);
            // Stored as blue, green, red; the fourth byte of a 32-bit pixel is ignored.
            q.rgbBlue = p[0];
            q.rgbGreen = p[1];
            q.rgbRed = p[2];
            return q;
        }
        default:
            return q;
    }
}

void CDib::GetRGB(int row, int column, double& blue, double& green, double& red) const
{
    if (!Contains(row, column) || !IsAddressable()) {
        blue = green = red = 0;
        return;
    }
    const RGBQUAD q = PixelColor(row, column);
    blue = q.rgbBlue;
    green = q.rgbGreen;
    red = q.rgbRed;
}

double CDib::GetValueChecked(int row, int column, int& outside) const
{
    // outside is only written on failure, so the caller must initialise it.
    if (!m_bits || !Contains(row, column)) {
        outside = 1;
        return 0;
    }
    return CDib::GetValue(row, column);
}

double CDib::GetValue(int row, int column) const
{
    // No bounds check; GetValueChecked does it.
    const std::uint8_t* line = RowPtr(row);
    const int bits = GetBitCount();
    if (bits == 8)
        return line[column];
    // Any other pixel reads as the view shows it in grey: by the mono mode.
    const int mode = theRGBquad.m_monoMode;
    if (bits == 24 || bits == 32) {
        const int px = bits / 8;
        return mono::GreyOfPixel(mode, px, line + static_cast<std::size_t>(column) * px);
    }
    const RGBQUAD q = PixelColor(row, column);
    return mono::Grey(mode, bits == 16 ? 2 : 1, q.rgbBlue, q.rgbGreen, q.rgbRed);
}

int CDib::TruncateValue(double value)
{
    // Out-of-range doubles are limited and NaN taken as 0, so the conversion stays defined.
    if (std::isnan(value))
        return 0;
    // The value is limited to the int range, then truncated: 3.9 gives 3, -3.9 gives -3, and 1e12
    // gives 2147483647.
    return static_cast<int>(std::trunc(std::clamp(value, -2147483648.0, 2147483647.0)));
}

int CDib::SetValue(int row, int column, double value)
{
    // Truncation toward zero, low 8 bits stored.
    int v = TruncateValue(value);
    // Only the low byte is stored: 300 stores 44 but returns 300.
    RowPtr(row)[column] = static_cast<std::uint8_t>(v);
    return v;
}

int CDib::AllocateSamples16()
{
    return AllocatePlane(true);
}

int CDib::AllocateUnclearedSamples16()
{
    return AllocatePlane(false);
}

int CDib::AllocatePlane(bool clear)
{
    if (!m_bits || m_imageBytes == 0)
        return 0;
    // One 16-bit sample per byte of the pixel buffer, so each row has the same stride as the
    // pixels and starts at r * m_stride.
    auto plane = TryAllocate<std::uint16_t>(m_imageBytes, clear);
    if (!plane) {
        ShowSizeMessage();
        return 0;
    }
    const std::size_t width = static_cast<std::size_t>(GetWidth());
    // Without a clear, the elements past the width in each row are zeroed. For an 8-bit image of
    // width 10 and stride 12, that means elements 10 and 11.
    if (!clear && width < m_stride)
        for (int r = 0; r < GetHeight(); ++r)
            std::fill(plane.get() + static_cast<std::size_t>(r) * m_stride + width,
                      plane.get() + static_cast<std::size_t>(r + 1) * m_stride, 0);
    m_samples16 = std::move(plane);
    return 1;
}
