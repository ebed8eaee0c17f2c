// The movie reader against bare FFmpeg loops on the same files: sequential reading into CDibs
// against decoding alone, random seeks against an accurate libavformat seek, and the memory a
// long movie takes while it is read. The movies are made with ffmpeg when the program starts.

#include "BenchTools.h"
#include "image/Dib.h"
#include "image/MovieReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using benchtools::Run;

struct Movies {
    fs::path dir;
    fs::path mjpeg;   // 1000 frames 640x480 MJPEG AVI
    fs::path h264;    // 1000 frames 1280x720 H.264 MP4 (B-frames, key frame every 250)
    fs::path longer;  // 10000 frames 320x240 H.264 MP4

    Movies()
    {
        char pattern[] = "/tmp/zorvel-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        dir = pattern;
        mjpeg = dir / "mjpeg640.avi";
        h264 = dir / "h264_720.mp4";
        longer = dir / "long.mp4";
        auto make = [](const std::string& source, std::vector<std::string> codec,
                       const fs::path& out) {
            std::vector<std::string> args = {"ffmpeg", "-v",    "error", "-y",
                                             "-f",     "lavfi", "-i",    source};
            args.insert(args.end(), codec.begin(), codec.end());
            args.push_back(out.string());
            if (Run(args) != 0)
                throw std::runtime_error("ffmpeg failed for " + out.string());
        };
        make("testsrc2=s=640x480:r=25,trim=end_frame=1000", {"-c:v", "mjpeg", "-q:v", "3"}, mjpeg);
        make("testsrc2=s=1280x720:r=25,trim=end_frame=1000",
             {"-c:v", "libx264", "-preset", "veryfast", "-g", "250", "-bf", "3", "-pix_fmt",
              "yuv420p"},
             h264);
        make("testsrc2=s=320x240:r=25,trim=end_frame=10000",
             {"-c:v", "libx264", "-preset", "ultrafast", "-g", "250", "-pix_fmt", "yuv420p"},
             longer);
    }
    ~Movies()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Movies& GetMovies()
{
    static Movies movies;
    return movies;
}

// A bare decoder on a file: the loop a program without our reader would write.
struct Bare {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;

    explicit Bare(const fs::path& path)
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
    // Accurate seek: the key frame before, then decode up to the frame's time.
    bool SeekTo(std::int64_t n)
    {
        AVStream* st = format->streams[stream];
        std::int64_t ts = av_rescale_q(n, av_inv_q(st->avg_frame_rate), st->time_base);
        if (avformat_seek_file(format, stream, INT64_MIN, ts, ts, 0) < 0)
            return false;
        avcodec_flush_buffers(codec);
        while (Next())
            if (frame->best_effort_timestamp >= ts)
                return true;
        return false;
    }
};

long MemoryKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

void ReaderSequential(benchmark::State& state, const fs::path& path)
{
    std::int64_t frames = 0;
    for (auto _ : state) {
        CMovieReader reader;
        if (!reader.Open(path.string()))
            state.SkipWithError("open");
        for (std::int64_t n = 0; n <= reader.m_lastFrame; ++n) {
            CDib image;
            if (!reader.ReadFrame(n, image)) {
                state.SkipWithError("frame");
                break;
            }
            benchmark::DoNotOptimize(image.GetBits());
            ++frames;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

void BareSequential(benchmark::State& state, const fs::path& path)
{
    std::int64_t frames = 0;
    for (auto _ : state) {
        Bare bare(path);
        while (bare.Next()) {
            benchmark::DoNotOptimize(bare.frame->data[0]);
            ++frames;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

std::vector<std::int64_t> SeekTargets()
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::int64_t> frame(0, 999);
    std::vector<std::int64_t> targets(40);
    for (auto& t : targets)
        t = frame(random);
    return targets;
}

void BM_ReaderSequentialMjpeg(benchmark::State& s)
{
    ReaderSequential(s, GetMovies().mjpeg);
}
void BM_BareDecodeMjpeg(benchmark::State& s)
{
    BareSequential(s, GetMovies().mjpeg);
}
void BM_ReaderSequentialH264(benchmark::State& s)
{
    ReaderSequential(s, GetMovies().h264);
}
void BM_BareDecodeH264(benchmark::State& s)
{
    BareSequential(s, GetMovies().h264);
}

void BM_ReaderRandomSeekH264(benchmark::State& state)
{
    CMovieReader reader;
    if (!reader.Open(GetMovies().h264.string()))
        state.SkipWithError("open");
    auto targets = SeekTargets();
    std::int64_t seeks = 0;
    for (auto _ : state) {
        for (std::int64_t n : targets) {
            CDib image;
            if (!reader.ReadFrame(n, image))
                state.SkipWithError("seek");
            ++seeks;
        }
    }
    state.counters["seeks/s"] = benchmark::Counter(double(seeks), benchmark::Counter::kIsRate);
}

void BM_BareAccurateSeekH264(benchmark::State& state)
{
    Bare bare(GetMovies().h264);
    auto targets = SeekTargets();
    std::int64_t seeks = 0;
    for (auto _ : state) {
        for (std::int64_t n : targets) {
            if (!bare.SeekTo(n))
                state.SkipWithError("seek");
            ++seeks;
        }
    }
    state.counters["seeks/s"] = benchmark::Counter(double(seeks), benchmark::Counter::kIsRate);
}

// Resident memory after 1000 frames and after all 10000: flat when they match.
void BM_ReaderMemoryLongMovie(benchmark::State& state)
{
    for (auto _ : state) {
        CMovieReader reader;
        if (!reader.Open(GetMovies().longer.string()))
            state.SkipWithError("open");
        long afterOpen = MemoryKb("VmRSS:");
        long after1000 = 0;
        for (std::int64_t n = 0; n <= reader.m_lastFrame; ++n) {
            CDib image;
            if (!reader.ReadFrame(n, image)) {
                state.SkipWithError("frame");
                break;
            }
            if (n == 999)
                after1000 = MemoryKb("VmRSS:");
        }
        state.counters["frames"] = double(reader.m_lastFrame + 1);
        state.counters["rss_open_kB"] = double(afterOpen);
        state.counters["rss_1000_kB"] = double(after1000);
        state.counters["rss_10000_kB"] = double(MemoryKb("VmRSS:"));
        state.counters["peak_kB"] = double(MemoryKb("VmHWM:"));
    }
}

}  // namespace

BENCHMARK(BM_ReaderSequentialMjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareDecodeMjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReaderSequentialH264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareDecodeH264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReaderRandomSeekH264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BareAccurateSeekH264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReaderMemoryLongMovie)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
