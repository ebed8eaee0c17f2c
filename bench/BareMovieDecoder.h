#pragma once
// A bare FFmpeg decoder on a file, shared by the benchmarks that set our movie reading against
// the loop a program without our reader would write.

#include "image/Dib.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace benchtools {

// A bare decoder on a file: the loop a program without our reader would write, converting each
// frame it keeps to BGR rows of a CDib's stride.
struct Bare {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    std::vector<std::uint8_t> bgr;
    int stream = -1;

    explicit Bare(const std::filesystem::path& path)
    {
        av_log_set_level(AV_LOG_QUIET);
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            throw std::runtime_error("open");
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        codec->pkt_timebase = format->streams[stream]->time_base;
        codec->thread_count = 0;
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            throw std::runtime_error("decoder");
    }
    ~Bare()
    {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
    // The next frame, or false at the end.
    bool Next()
    {
        for (;;) {
            int r = avcodec_receive_frame(codec, frame);
            if (r == 0)
                return true;
            if (r == AVERROR_EOF)
                return false;
            if (av_read_frame(format, packet) < 0) {
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }
    void Convert()
    {
        const int stride = static_cast<int>(CDib::StrideFor(frame->width, 24));
        sws = sws_getCachedContext(
            sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
            frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        bgr.resize(static_cast<std::size_t>(stride) * frame->height + 64);
        std::uint8_t* planes[1] = {bgr.data()};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, &stride);
    }
    // Accurate seek: decoding starts at the key frame before the frame's time (where the demuxer
    // lands elsewhere, as program and transport streams do, at the next key frame, or a second
    // earlier when that comes too late) and goes on up to the frame's time.
    bool SeekTo(std::int64_t n)
    {
        AVStream* st = format->streams[stream];
        const std::int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
        const std::int64_t ts =
            start + av_rescale_q(n, av_inv_q(st->avg_frame_rate), st->time_base);
        const std::int64_t second = av_rescale_q(1, {1, 1}, st->time_base);
        for (int back = 0; back < 8; ++back) {
            const std::int64_t at = ts - back * second;
            if (avformat_seek_file(format, stream, INT64_MIN, at, at, 0) < 0)
                return false;
            avcodec_flush_buffers(codec);
            bool keyed = false;
            while (Next()) {
                if (!keyed && !frame->key_frame)
                    continue;
                if (!keyed && frame->best_effort_timestamp > ts)
                    break;
                keyed = true;
                if (frame->best_effort_timestamp >= ts) {
                    Convert();
                    return true;
                }
            }
        }
        return false;
    }
};

}  // namespace benchtools
