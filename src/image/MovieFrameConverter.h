#pragma once
// Decoded movie frames converted to the rows the movie reader delivers (BGR or grey, top row
// first), by ffmpeg's own scaler (bicubic, matrix and range from the frame), so that they are the
// pixels ffmpeg shows. Only the movie reader includes this header; one converter per thread that
// converts.

#include "image/FfmpegSupport.h"

#include <array>
#include <cstdint>

namespace movie {

class FrameConverter {
public:
    // Whether frames like this one convert to `to` (the scaler is made here).
    bool Accepts(const AVFrame* frame, AVPixelFormat to);
    // Converts into `height` rows of `stride` bytes, padding zeroed.
    bool Convert(const AVFrame* frame, AVPixelFormat to, std::uint8_t* out, int stride, int height);

private:
    // The scaler for frames like this one.
    SwsContext* Get(const AVFrame* frame, AVPixelFormat to);

    SwsPtr m_sws;
    std::array<int, 6> m_key{};  // size, formats, matrix and range it was made for
    FramePtr m_staged;
};

}  // namespace movie
