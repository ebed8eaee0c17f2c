#include "image/MovieFrameConverter.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace movie {

namespace {

// Bands at most, and the least work worth splitting.
constexpr int kMaxBands = 4;
constexpr std::int64_t kBandedPixels = 256 * 256;
constexpr int kBandRows = 16;

}  // namespace

FrameConverter::~FrameConverter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& helper : m_helpers)
        helper.join();
}

SwsContext* FrameConverter::Get(Scaler& scaler, const AVFrame* frame, AVPixelFormat to, int rows)
{
    // Damaged streams carry values outside the enumerations: read them as plain numbers.
    int colorspace = 0, range = 0;
    static_assert(sizeof colorspace == sizeof frame->colorspace);
    static_assert(sizeof range == sizeof frame->color_range);
    std::memcpy(&colorspace, &frame->colorspace, sizeof colorspace);
    std::memcpy(&range, &frame->color_range, sizeof range);
    const std::array<int, 7> key = {frame->width, frame->height, frame->format, to,
                                    colorspace,   range,         rows};
    if (scaler.sws && key == scaler.key)
        return scaler.sws.get();
    scaler.sws.reset();
    SwsContext* s = sws_alloc_context();
    if (!s)
        return nullptr;
    scaler.sws.reset(s);
    av_opt_set_int(s, "srcw", frame->width, 0);
    av_opt_set_int(s, "srch", rows, 0);
    av_opt_set_int(s, "src_format", frame->format, 0);
    av_opt_set_int(s, "dstw", frame->width, 0);
    av_opt_set_int(s, "dsth", rows, 0);
    av_opt_set_int(s, "dst_format", to, 0);
    av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0);
    if (sws_init_context(s, nullptr, nullptr) < 0) {
        scaler.sws.reset();
        return nullptr;
    }
    int* inverse = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(s, &inverse, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation) >= 0) {
        if (colorspace > AVCOL_SPC_RGB && colorspace < AVCOL_SPC_NB &&
            colorspace != AVCOL_SPC_UNSPECIFIED)
            inverse = const_cast<int*>(sws_getCoefficients(colorspace));
        if (range == AVCOL_RANGE_MPEG || range == AVCOL_RANGE_JPEG)
            srcRange = range == AVCOL_RANGE_JPEG;
        sws_setColorspaceDetails(s, inverse, srcRange, table, dstRange, brightness, contrast,
                                 saturation);
    }
    scaler.key = key;
    return s;
}

bool FrameConverter::Accepts(const AVFrame* frame, AVPixelFormat to)
{
    return Get(m_whole, frame, to, frame->height) != nullptr;
}

// Bands only where they give the same rows as the whole frame: colour planes of full size (no
// row of chroma is shared between bands, and the scaler takes each row on its own) and 8-bit
// samples, into BGR.
int FrameConverter::BandsFor(const AVFrame* frame, AVPixelFormat to, int height) const
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (to != AV_PIX_FMT_BGR24 || !desc || desc->nb_components < 3 ||
        (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BAYER |
                        AV_PIX_FMT_FLAG_HWACCEL)) ||
        !(desc->flags & AV_PIX_FMT_FLAG_PLANAR) || desc->log2_chroma_w != 0 ||
        desc->log2_chroma_h != 0 || desc->comp[0].depth != 8)
        return 1;
    if (std::int64_t(frame->width) * height < kBandedPixels)
        return 1;
    // Half the logical processors (sibling threads of one core share its units), at least two.
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    if (processors < 2)
        return 1;
    const int bands = std::clamp(processors / 2, 2, kMaxBands);
    return std::clamp(height / kBandRows, 1, bands);
}

// Converts a frame into rows of `stride` bytes. Rows of whole 16-pixel groups, packed, are
// converted in place (in bands where that pays). Otherwise the scaler works on a padded frame of
// its own layout (its vector code writes past the ends of rows, and with tightly packed rows of
// some widths it leaves the last pixels of each row unconverted) and the rows are copied from
// there.
bool FrameConverter::Convert(const AVFrame* frame, AVPixelFormat to, std::uint8_t* out, int stride,
                             int height)
{
    SwsContext* s = Get(m_whole, frame, to, frame->height);
    if (!s)
        return false;
    const std::size_t rowBytes =
        static_cast<std::size_t>(frame->width) * (to == AV_PIX_FMT_BGR24 ? 3 : 1);
    if (frame->width % 16 == 0 && rowBytes == static_cast<std::size_t>(stride) &&
        reinterpret_cast<std::uintptr_t>(out) % 16 == 0) {
        const int bands = BandsFor(frame, to, height);
        if (bands > 1 && ConvertInBands(frame, to, out, stride, height, bands))
            return true;
        std::uint8_t* planes[4] = {out, nullptr, nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        return sws_scale(s, frame->data, frame->linesize, 0, height, planes, strides) == height;
    }
    if (!m_staged)
        m_staged.reset(av_frame_alloc());
    if (!m_staged)
        return false;
    AVFrame* padded = m_staged.get();
    if (padded->format != to || padded->width != frame->width || padded->height != height) {
        av_frame_unref(padded);
        padded->format = to;
        padded->width = frame->width;
        padded->height = height;
        if (av_frame_get_buffer(padded, 0) < 0)
            return false;
    }
    if (sws_scale_frame(s, padded, frame) < 0)
        return false;
    for (int r = 0; r < height; ++r) {
        std::uint8_t* row = out + static_cast<std::ptrdiff_t>(r) * stride;
        std::memcpy(row, padded->data[0] + static_cast<std::ptrdiff_t>(r) * padded->linesize[0],
                    rowBytes);
        std::memset(row + rowBytes, 0, static_cast<std::size_t>(stride) - rowBytes);
    }
    return true;
}

bool FrameConverter::ConvertInBands(const AVFrame* frame, AVPixelFormat to, std::uint8_t* out,
                                    int stride, int height, int bands)
{
    // The helpers are started once; their number fixes the bands from then on.
    if (m_helpers.empty()) {
        try {
            for (int i = 1; i < bands; ++i)
                m_helpers.emplace_back([this, i, seen = m_generation] { HelperLoop(i, seen); });
        } catch (const std::system_error&) {
            // Fewer helpers: fewer bands.
        }
    }
    bands = static_cast<int>(m_helpers.size()) + 1;
    if (bands < 2)
        return false;
    // Each band's scaler is made here, on the calling thread.
    m_bands.resize(static_cast<std::size_t>(bands));
    std::vector<int> first(static_cast<std::size_t>(bands) + 1);
    for (int b = 0; b <= bands; ++b)
        first[static_cast<std::size_t>(b)] = static_cast<int>(std::int64_t(height) * b / bands);
    for (int b = 0; b < bands; ++b) {
        const int rows =
            first[static_cast<std::size_t>(b) + 1] - first[static_cast<std::size_t>(b)];
        if (!Get(m_bands[static_cast<std::size_t>(b)], frame, to, rows))
            return false;
    }
    const std::function<bool(int)> band = [&](int b) {
        const std::size_t i = static_cast<std::size_t>(b);
        const int top = first[i];
        const int rows = first[i + 1] - top;
        const std::uint8_t* source[4] = {};
        for (int p = 0; p < 4 && frame->data[p]; ++p)
            source[p] = frame->data[p] + static_cast<std::ptrdiff_t>(top) * frame->linesize[p];
        std::uint8_t* planes[4] = {out + static_cast<std::ptrdiff_t>(top) * stride, nullptr,
                                   nullptr, nullptr};
        int strides[4] = {stride, 0, 0, 0};
        return sws_scale(m_bands[i].sws.get(), source, frame->linesize, 0, rows, planes, strides) ==
               rows;
    };
    return RunBands(bands, band);
}

bool FrameConverter::RunBands(int count, const std::function<bool(int)>& band)
{
    {
        std::lock_guard lock(m_mutex);
        m_results.assign(static_cast<std::size_t>(count), 0);
        m_job = &band;
        m_pending = count - 1;
        ++m_generation;
    }
    m_wake.notify_all();
    const bool own = band(0);
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_pending == 0; });
    m_job = nullptr;
    return own && std::all_of(m_results.begin() + 1, m_results.end(), [](char r) { return r; });
}

void FrameConverter::HelperLoop(int index, std::uint64_t seen)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
        if (m_stop)
            return;
        seen = m_generation;
        const std::function<bool(int)>* job = m_job;
        lock.unlock();
        const bool ok = job && (*job)(index);
        lock.lock();
        m_results[static_cast<std::size_t>(index)] = ok ? 1 : 0;
        if (--m_pending == 0)
            m_done.notify_one();
    }
}

}  // namespace movie
