/*
 * Keeps a running per-sample sum of equally shaped frames and writes their mean back into the
 * image. BeginAccumulate seeds the sums from this image's own pixels as frame one. Each later
 * Accumulate adds an image's samples, raises the count and stores the new mean into both that
 * image and this one. A second set of sums follows the Row16 samples when Uses16 holds. Init and
 * Free drop the sums, and Accumulate then does nothing until BeginAccumulate runs again.
 */
#include "image/DibProc.h"

#include "image/VectorClones.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <new>

namespace {

// Unsigned division by a divisor fixed for a whole frame, as a multiplication and a shift:
// with l = ceil(log2 d) and m = ceil(2^(31 + l) / d) < 2^32, (n * m) >> (31 + l) equals n / d
// for every n < 2^31. Sums that may be larger take the plain division.
class FrameDivider {
public:
    FrameDivider(std::uint32_t divisor, std::uint64_t largestSum)
        : m_divisor(divisor), m_exact(largestSum < (std::uint64_t(1) << 31))
    {
        // l is the bit length of divisor - 1. For 5, countl_zero(4) is 29, so l is 3 and 2^3
        // covers 5. For 3, l is 2, the shift is 33 and the multiplier is 2863311531, so n = 9
        // yields 3. Divisor 1 gives l 0 and multiplier 2^31, so the result is n itself.
        const int l = divisor <= 1 ? 0 : 32 - std::countl_zero(divisor - 1);
        m_shift = 31 + l;
        m_multiplier =
            static_cast<std::uint32_t>(((std::uint64_t(1) << m_shift) + divisor - 1) / divisor);
    }
    bool Fast() const { return m_exact; }
    std::uint32_t operator()(std::uint32_t n) const
    {
        return static_cast<std::uint32_t>((std::uint64_t(n) * m_multiplier) >> m_shift);
    }
    std::uint32_t Divisor() const { return m_divisor; }

private:
    std::uint32_t m_divisor;
    bool m_exact;
    int m_shift = 31;
    std::uint32_t m_multiplier = 0;
};

template <typename T>
std::unique_ptr<T[]> TryAllocate(std::size_t count)
{
    // nothrow turns a failed allocation into a null pointer rather than an exception, and each
    // caller tests it.
    return std::unique_ptr<T[]>(new (std::nothrow) T[std::max<std::size_t>(count, 1)]);
}

// Adds one row of samples to its sums; both rows then hold the mean.
template <typename T>
ZORVEL_VECTOR_CLONES void AccumulateRow(std::uint32_t* sums, T* frame, T* mean, std::size_t n,
                                        const FrameDivider& div)
{
    // Fast holds only while the largest possible sum stays below 2^31. For 16-bit samples, 65535 *
    // 32768 still fits, but at 32769 frames the plain division takes over.
    if (div.Fast()) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t s = sums[i] + frame[i];
            sums[i] = s;
            const T q = static_cast<T>(div(s));
            frame[i] = q;
            mean[i] = q;
        }
    } else {
        const std::uint32_t d = div.Divisor();
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t s = sums[i] + frame[i];
            sums[i] = s;
            const T q = static_cast<T>(s / d);
            frame[i] = q;
            mean[i] = q;
        }
    }
}

}  // namespace

CDibProc::CDibProc(int width, int height, int bitCount) : CDib(width, height, bitCount)
{
}

CDibProc::~CDibProc() = default;

int CDibProc::Init()
{
    CDib::Init();
    FreeSums();
    m_frameCount = 0;
    return 0;
}

void CDibProc::Free()
{
    CDib::Free();
    FreeSums();
    Init();
}

void CDibProc::FreeSums()
{
    m_sums.reset();
    m_sums16.reset();
    m_sumCount = 0;
}

int CDibProc::BeginAccumulate()
{
    const int px = PixelBytes();
    const std::size_t width = std::size_t(GetWidth()), height = std::size_t(GetHeight());
    // This empty-image check runs before FreeSums, so earlier sums survive it. The failed
    // allocations below come after FreeSums and leave no sums at all.
    if (width == 0 || height == 0 || px == 0)
        return 0;
    FreeSums();
    const std::size_t rowBytes = width * std::size_t(px);
    auto sums = TryAllocate<std::uint32_t>(rowBytes * height);
    if (!sums)
        return 0;
    if (Uses16()) {
        m_sums16 = TryAllocate<std::uint32_t>(width * height);
        if (!m_sums16)
            return 0;
        for (std::size_t r = 0; r < height; ++r)
            std::copy_n(Row16(int(r)), width, m_sums16.get() + r * width);
    }
    for (std::size_t r = 0; r < height; ++r)
        std::copy_n(RowPtr(int(r)), rowBytes, sums.get() + r * rowBytes);
    m_sums = std::move(sums);
    m_sumCount = rowBytes * height;
    m_frameCount = 1;
    return 1;
}

void CDibProc::Accumulate(CDib* image)
{
    if (!image || !m_sums || image->GetWidth() != GetWidth() || image->GetHeight() != GetHeight())
        return;
    const int px = PixelBytes();
    if (px == 0 || image->m_pixelKind != m_pixelKind || image->m_colorFlag != m_colorFlag ||
        image->GetBitCount() != GetBitCount() || !image->IsAddressable())
        return;
    const std::size_t width = std::size_t(GetWidth()), height = std::size_t(GetHeight());
    const std::size_t rowBytes = width * std::size_t(px);
    // m_sumCount catches any change in size or pixel bytes since BeginAccumulate, and stopping at
    // INT32_MAX keeps the increment from overflowing.
    if (m_sumCount != rowBytes * height || m_frameCount == INT32_MAX)
        return;
    ++m_frameCount;
    const auto count = static_cast<std::uint32_t>(m_frameCount);
    // The Row16 sums are averaged only when both images have them, while the byte sums below are
    // updated either way. For example, a seed of 100 plus a frame of 201 at count 2 gives a sum of
    // 301, and the mean 150 is written to both images.
    if (m_sums16 && Uses16() && image->GetSamples16()) {
        const FrameDivider div(count, std::uint64_t(65535) * count);
        for (std::size_t r = 0; r < height; ++r)
            AccumulateRow(m_sums16.get() + r * width, image->Row16(int(r)), Row16(int(r)), width,
                          div);
    }
    const FrameDivider div(count, std::uint64_t(255) * count);
    for (std::size_t r = 0; r < height; ++r)
        AccumulateRow(m_sums.get() + r * rowBytes, image->RowPtr(int(r)), RowPtr(int(r)), rowBytes,
                      div);
}
