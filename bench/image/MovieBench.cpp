// The movie reader against bare FFmpeg on the same files:
// - opening a 10,000-frame 640x480 MPEG-2 program stream (the counting pass and the frame index)
//   against `ffprobe -count_packets` (which, like ours, reads the packets without decoding
//   them);
// - 40 random seeks per container against a bare accurate seek (the key frame before the frame's
//   time, then decoding to it), each converted to BGR like the reader's frames;
// - sequential reading of 640x480 MJPEG (4:2:0 and 4:4:4) and 720p H.264 into CDibs against a
//   bare decode loop that converts each frame to the same layout (the CPU column counts every
//   thread of the process);
// - the memory a long movie takes while it is read, and the index's bytes per frame.
// The movies are made with ffmpeg the first time a benchmark needs them.

#include "BareMovieDecoder.h"
#include "BenchTools.h"
#include "image/Dib.h"
#include "image/MovieReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using benchtools::Bare;
using benchtools::Run;

// The movies, each made when first asked for.
class Movies {
public:
    static Movies& Get()
    {
        static Movies movies;
        return movies;
    }
    ~Movies()
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path Path(const std::string& name)
    {
        std::lock_guard lock(m_mutex);
        const fs::path path = m_dir / name;
        if (!fs::exists(path)) {
            auto recipe = Recipes().at(name);
            std::vector<std::string> args = {"ffmpeg", "-v", "error",      "-y",       "-f",
                                             "lavfi",  "-i", recipe.first, "-threads", "0"};
            args.insert(args.end(), recipe.second.begin(), recipe.second.end());
            args.push_back(path.string());
            if (Run(args) != 0)
                throw std::runtime_error("ffmpeg failed for " + name);
        }
        return path;
    }

private:
    Movies()
    {
        char pattern[] = "/tmp/zorvel-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        m_dir = pattern;
    }
    static std::map<std::string, std::pair<std::string, std::vector<std::string>>> Recipes()
    {
        const std::string vga = "testsrc2=s=640x480:r=25,trim=end_frame=";
        return {
            {"mjpeg420.avi", {vga + "1000,format=yuv420p", {"-c:v", "mjpeg", "-q:v", "3"}}},
            {"mjpeg444.avi",
             {"testsrc=s=640x480:r=25,trim=end_frame=1000", {"-c:v", "mjpeg", "-q:v", "3"}}},
            {"h264_720.mp4",
             {"testsrc2=s=1280x720:r=25,trim=end_frame=1000",
              {"-c:v", "libx264", "-preset", "veryfast", "-g", "250", "-bf", "3", "-pix_fmt",
               "yuv420p"}}},
            {"long.mp4",
             {"testsrc2=s=320x240:r=25,trim=end_frame=10000",
              {"-c:v", "libx264", "-preset", "ultrafast", "-g", "250", "-pix_fmt", "yuv420p"}}},
            // What ffmpeg writes by default for .mpg.
            {"mpeg2_10k.mpg", {vga + "10000", {"-c:v", "mpeg2video"}}},
            {"mpeg2.ts", {vga + "1000", {"-c:v", "mpeg2video", "-bf", "2", "-q:v", "4"}}},
            {"h264.ts",
             {vga + "1000",
              {"-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p"}}},
            {"h264.mp4",
             {vga + "1000",
              {"-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p"}}},
            {"ffv1.mkv", {vga + "1000", {"-c:v", "ffv1", "-pix_fmt", "yuv420p"}}},
            {"vp9.webm",
             {vga + "1000",
              {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-g", "50",
               "-pix_fmt", "yuv420p"}}},
        };
    }

    fs::path m_dir;
    std::mutex m_mutex;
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

// ------------------------------------------------------------------ opening

void BM_ReaderOpenMpeg2Ps10k(benchmark::State& state)
{
    const fs::path path = Movies::Get().Path("mpeg2_10k.mpg");
    for (auto _ : state) {
        CMovieReader reader;
        if (!reader.Open(path.string()) || reader.m_lastFrame != 9999)
            state.SkipWithError("open");
        state.counters["index_bytes_per_frame"] =
            double(reader.GetIndexBytes()) / double(reader.m_lastFrame + 1);
    }
}

void BM_FfprobeCountPacketsMpeg2Ps10k(benchmark::State& state)
{
    const fs::path path = Movies::Get().Path("mpeg2_10k.mpg");
    for (auto _ : state) {
        if (Run({"ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0",
                 "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", path.string()},
                true) != 0)
            state.SkipWithError("ffprobe");
    }
}

// ------------------------------------------------------------------ random seeks

std::vector<std::int64_t> SeekTargets(std::int64_t frames)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::int64_t> frame(0, frames - 1);
    std::vector<std::int64_t> targets(40);
    for (auto& t : targets)
        t = frame(random);
    return targets;
}

void ReaderRandomSeeks(benchmark::State& state, const std::string& name)
{
    CMovieReader reader;
    if (!reader.Open(Movies::Get().Path(name).string())) {
        state.SkipWithError("open");
        return;
    }
    auto targets = SeekTargets(std::min<std::int64_t>(reader.m_lastFrame + 1, 1000));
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

void BareRandomSeeks(benchmark::State& state, const std::string& name)
{
    Bare bare(Movies::Get().Path(name));
    auto targets = SeekTargets(1000);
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

// ------------------------------------------------------------------ sequential reading

void ReaderSequential(benchmark::State& state, const std::string& name)
{
    const fs::path path = Movies::Get().Path(name);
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

void BareSequential(benchmark::State& state, const std::string& name)
{
    const fs::path path = Movies::Get().Path(name);
    std::int64_t frames = 0;
    for (auto _ : state) {
        Bare bare(path);
        while (bare.Next()) {
            bare.Convert();
            benchmark::DoNotOptimize(bare.bgr.data());
            ++frames;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}

// Resident memory after 1000 frames and after all 10000: flat when they match.
void BM_ReaderMemoryLongMovie(benchmark::State& state)
{
    for (auto _ : state) {
        CMovieReader reader;
        if (!reader.Open(Movies::Get().Path("long.mp4").string()))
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
        state.counters["index_bytes_per_frame"] =
            double(reader.GetIndexBytes()) / double(reader.m_lastFrame + 1);
        state.counters["rss_open_kB"] = double(afterOpen);
        state.counters["rss_1000_kB"] = double(after1000);
        state.counters["rss_10000_kB"] = double(MemoryKb("VmRSS:"));
        state.counters["peak_kB"] = double(MemoryKb("VmHWM:"));
    }
}

}  // namespace

BENCHMARK(BM_ReaderOpenMpeg2Ps10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FfprobeCountPacketsMpeg2Ps10k)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The reader and the bare loop on one file, side by side.
#define ZORVEL_MOVIE_BENCH_PAIR(reader, bare, tag, file) \
    BENCHMARK_CAPTURE(reader, tag, std::string(file))    \
        ->Unit(benchmark::kMillisecond)                  \
        ->UseRealTime()                                  \
        ->MeasureProcessCPUTime()                        \
        ->Iterations(5);                                 \
    BENCHMARK_CAPTURE(bare, tag, std::string(file))      \
        ->Unit(benchmark::kMillisecond)                  \
        ->UseRealTime()                                  \
        ->MeasureProcessCPUTime()                        \
        ->Iterations(5)
ZORVEL_MOVIE_BENCH_PAIR(ReaderRandomSeeks, BareRandomSeeks, Mpeg2Ps, "mpeg2_10k.mpg");
ZORVEL_MOVIE_BENCH_PAIR(ReaderRandomSeeks, BareRandomSeeks, Mpeg2Ts, "mpeg2.ts");
ZORVEL_MOVIE_BENCH_PAIR(ReaderRandomSeeks, BareRandomSeeks, H264Ts, "h264.ts");
ZORVEL_MOVIE_BENCH_PAIR(ReaderRandomSeeks, BareRandomSeeks, H264Mp4, "h264.mp4");
ZORVEL_MOVIE_BENCH_PAIR(ReaderRandomSeeks, BareRandomSeeks, MjpegAvi, "mjpeg420.avi");
ZORVEL_MOVIE_BENCH_PAIR(ReaderRandomSeeks, BareRandomSeeks, Ffv1Mkv, "ffv1.mkv");
ZORVEL_MOVIE_BENCH_PAIR(ReaderRandomSeeks, BareRandomSeeks, Vp9Webm, "vp9.webm");
ZORVEL_MOVIE_BENCH_PAIR(ReaderSequential, BareSequential, Mjpeg420, "mjpeg420.avi");
ZORVEL_MOVIE_BENCH_PAIR(ReaderSequential, BareSequential, Mjpeg444, "mjpeg444.avi");
ZORVEL_MOVIE_BENCH_PAIR(ReaderSequential, BareSequential, H264_720p, "h264_720.mp4");

BENCHMARK(BM_ReaderMemoryLongMovie)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
