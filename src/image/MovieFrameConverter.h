#pragma once
// Decoded movie frames converted to the rows the movie reader delivers (BGR or grey, top row
// first), by ffmpeg's own scaler (bicubic, matrix and range from the frame), so that they are the
// pixels ffmpeg shows. Where that conversion is slow (4:4:4 colour: the scaler filters its chroma
// on a general path, several times slower than decoding a JPEG frame) a frame is converted in
// horizontal bands on helper threads; the bands give the very same rows. Only the movie reader
// includes this header; one converter per thread that converts.

#include "image/FfmpegSupport.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace movie {

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // Whether frames like this one convert to `to` (the scaler is made here).
    bool Accepts(const AVFrame* frame, AVPixelFormat to);
    // Converts into `height` rows of `stride` bytes, padding zeroed.
    bool Convert(const AVFrame* frame, AVPixelFormat to, std::uint8_t* out, int stride, int height);

private:
    struct Scaler {
        SwsPtr sws;
        std::array<int, 7> key{};  // size, formats, matrix, range and rows it was made for
    };
    static SwsContext* Get(Scaler& scaler, const AVFrame* frame, AVPixelFormat to, int rows);
    int BandsFor(const AVFrame* frame, AVPixelFormat to, int height) const;
    bool ConvertInBands(const AVFrame* frame, AVPixelFormat to, std::uint8_t* out, int stride,
                        int height, int bands);
    // Runs band(0) here and band(1 .. count-1) on the helpers, and waits for all.
    bool RunBands(int count, const std::function<bool(int)>& band);
    // A helper's loop; `seen` is the generation of jobs when it was started.
    void HelperLoop(int index, std::uint64_t seen);

    Scaler m_whole;
    std::vector<Scaler> m_bands;
    FramePtr m_staged;

    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<bool(int)>* m_job = nullptr;
    std::uint64_t m_generation = 0;
    int m_pending = 0;
    bool m_stop = false;
    std::vector<char> m_results;
};

}  // namespace movie
