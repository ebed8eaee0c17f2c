#include "image/MovieFrameConverter.h"

#include <cstring>

namespace movie {

SwsContext* FrameConverter::Get(const AVFrame* frame, AVPixelFormat to)
{
    // Damaged streams carry values outside the enumerations: read them as plain numbers.
    int colorspace = 0, range = 0;
    static_assert(sizeof colorspace == sizeof frame->colorspace);
    static_assert(sizeof range == sizeof frame->color_range);
    std::memcpy(&colorspace, &frame->colorspace, sizeof colorspace);
    std::memcpy(&range, &frame->color_range, sizeof range);
    const std::array<int, 6> key = {frame->width, frame->height, frame->format,
                                    to,           colorspace,    range};
    if (m_sws && key == m_key)
        return m_sws.get();
    m_sws.reset();
    SwsContext* s = sws_alloc_context();
    if (!s)
        return nullptr;
    m_sws.reset(s);
    av_opt_set_int(s, "srcw", frame->width, 0);
    av_opt_set_int(s, "srch", frame->height, 0);
    av_opt_set_int(s, "src_format", frame->format, 0);
    av_opt_set_int(s, "dstw", frame->width, 0);
    av_opt_set_int(s, "dsth", frame->height, 0);
    av_opt_set_int(s, "dst_format", to, 0);
    av_opt_set_int(s, "sws_flags", SWS_BICUBIC, 0);
    if (sws_init_context(s, nullptr, nullptr) < 0) {
        m_sws.reset();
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
    m_key = key;
    return s;
}

bool FrameConverter::Accepts(const AVFrame* frame, AVPixelFormat to)
{
    return Get(frame, to) != nullptr;
}

// Converts a frame into rows of `stride` bytes. Rows of whole 16-pixel groups, packed, are
// converted in place. Otherwise the scaler works on a padded frame of its own layout (its vector
// code writes past the ends of rows, and with tightly packed rows of some widths it leaves the
// last pixels of each row unconverted) and the rows are copied from there.
bool FrameConverter::Convert(const AVFrame* frame, AVPixelFormat to, std::uint8_t* out, int stride,
                             int height)
{
    SwsContext* s = Get(frame, to);
    if (!s)
        return false;
    const std::size_t rowBytes =
        static_cast<std::size_t>(frame->width) * (to == AV_PIX_FMT_BGR24 ? 3 : 1);
    if (frame->width % 16 == 0 && rowBytes == static_cast<std::size_t>(stride) &&
        reinterpret_cast<std::uintptr_t>(out) % 16 == 0) {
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

}  // namespace movie
