// The movie reader against bare FFmpeg on the same files:
// - opening a 10,000-frame 640x480 MPEG-2 program stream (the counting pass and the frame index)
//   against `ffprobe -count_packets` (which, like ours, reads the packets without decoding
//   them);
// - 40 random seeks per container against a bare accurate seek (the key frame before the frame's
//   time, then decoding to it), each converted to BGR like the reader's frames;
// - sequential reading of 640x480 MJPEG (4:2:0 and 4:4:4) and 720p H.264 into CDibs against a
//   bare decode loop that converts each frame to the same layout (the CPU column counts every
//   thread of the process);
// - the CPU time (user + system, every thread) of reading every frame of an H.264 movie as the
//   program plays it or steps through it, against the ffmpeg program decoding the same frames on
//   one thread (`ffmpeg -threads 1 -i X -f null -`), and converting them to BGR as ours does
//   (`-pix_fmt bgr24`); the cost of starting the ffmpeg program (`ffmpeg -version`, loading its
//   libraries, which ours has loaded already) is taken off its figures. The same pixels cost
//   ffmpeg's filter graph about four times what a direct sws_scale costs, so cpu_ratio_bgr
//   flatters ours; cpu_ratio (decoding only on the other side) is the stricter figure. The
//   *_1thread figures are ours with one decoder thread: what decoding on frame threads costs;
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
#include <optional>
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
            {"h264_720_400.mp4",
             {"testsrc2=s=1280x720:r=25,trim=end_frame=400",
              {"-c:v", "libx264", "-preset", "veryfast", "-g", "250", "-bf", "3", "-pix_fmt",
               "yuv420p"}}},
            {"h264_480_noise.mp4",
             {vga + "500,noise=alls=24:allf=t",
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

// ------------------------------------------------------------------ CPU against ffmpeg

// How the frames are asked for: by a player (which says it plays), by a user stepping on
// without pausing (the worker waits for a pause before it decodes ahead), by a user who pauses
// on every frame (the worker decodes and converts the next ones meanwhile: here it starts at
// once instead of after the pause), and by a run over the whole movie that the user waits for
// (a brightness run: frame threads, so its wall time is the figure that counts). The first three
// read as fast as they can here, but in the program they are paced by a timer or by the user:
// what is measured is the processor time each frame costs.
enum class Asking { Playing, Stepping, SteppingWithPauses, UnpacedRun };

// Every frame read in order into the image the view shows.
void ReadEveryFrame(const fs::path& path, Asking asking)
{
    struct Delay {
        int old;
        explicit Delay(Asking a)
            : old(CMovieReader::SetDecodeAheadDelay(a == Asking::SteppingWithPauses ? 0 : 8))
        {
        }
        ~Delay() { CMovieReader::SetDecodeAheadDelay(old); }
    } delay(asking);
    std::optional<CMovieReader::UnpacedRun> run;
    if (asking == Asking::UnpacedRun)
        run.emplace();
    CMovieReader reader;
    if (!reader.Open(path.string()))
        throw std::runtime_error("open");
    reader.SetPlaying(asking == Asking::Playing);
    CDib image;
    for (std::int64_t n = 0; n <= reader.m_lastFrame; ++n) {
        reader.SeekFrame(n);
        if (!WaitGraphMessage(&reader, 1000) || !reader.CopyCurrentFrame(image))
            throw std::runtime_error("frame");
        benchmark::DoNotOptimize(image.GetBits());
    }
}

void ReaderCpuAgainstFfmpeg(benchmark::State& state, const std::string& name, Asking asking)
{
    const fs::path path = Movies::Get().Path(name);
    const std::string file = path.string();
    try {
        ReadEveryFrame(path, asking);  // FFmpeg loaded, the file in the cache
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    using benchtools::Measured;
    using benchtools::RunMeasured;
    double ours = 0, oursWall = 0, single = 0, singleWall = 0;
    Measured start, decode, bgr;
    for (auto _ : state) {
        // Interleaved, so that every side meets the same load.
        start = RunMeasured({"ffmpeg", "-version"});
        decode =
            RunMeasured({"ffmpeg", "-v", "error", "-threads", "1", "-i", file, "-f", "null", "-"});
        const double cpu0 = benchtools::ProcessCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        try {
            ReadEveryFrame(path, asking);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        oursWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        ours = benchtools::ProcessCpuSeconds() - cpu0;
        // Ours on one decoder thread (and nothing decoded ahead): what frame threads cost.
        CMovieReader::SetDecoderThreads(1);
        const double cpu1 = benchtools::ProcessCpuSeconds();
        const auto wall1 = std::chrono::steady_clock::now();
        try {
            ReadEveryFrame(path, asking);
        } catch (const std::exception& e) {
            CMovieReader::SetDecoderThreads(0);
            state.SkipWithError(e.what());
            return;
        }
        CMovieReader::SetDecoderThreads(0);
        singleWall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall1).count();
        single = benchtools::ProcessCpuSeconds() - cpu1;
        bgr = RunMeasured({"ffmpeg", "-v", "error", "-threads", "1", "-i", file, "-pix_fmt",
                           "bgr24", "-f", "null", "-"});
        if (start.exitCode != 0 || decode.exitCode != 0 || bgr.exitCode != 0) {
            state.SkipWithError("ffmpeg");
            return;
        }
    }
    const double decodeCpu = decode.cpu - start.cpu, decodeWall = decode.wall - start.wall;
    const double bgrCpu = bgr.cpu - start.cpu, bgrWall = bgr.wall - start.wall;
    state.counters["ours_cpu_ms"] = ours * 1e3;
    state.counters["ours_wall_ms"] = oursWall * 1e3;
    state.counters["ff_start_cpu_ms"] = start.cpu * 1e3;
    state.counters["ff_cpu_ms"] = decodeCpu * 1e3;
    state.counters["ff_bgr_cpu_ms"] = bgrCpu * 1e3;
    state.counters["cpu_ratio"] = ours / decodeCpu;
    state.counters["cpu_ratio_bgr"] = ours / bgrCpu;
    state.counters["wall_ratio"] = oursWall / decodeWall;
    state.counters["wall_ratio_bgr"] = oursWall / bgrWall;
    state.counters["cpu_ratio_1thread"] = single / decodeCpu;
    state.counters["wall_ratio_1thread"] = singleWall / decodeWall;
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

// One iteration each; run with --benchmark_repetitions and read the medians.
#define ZORVEL_MOVIE_CPU_BENCH(tag, file, asking)                             \
    BENCHMARK_CAPTURE(ReaderCpuAgainstFfmpeg, tag, std::string(file), asking) \
        ->Unit(benchmark::kMillisecond)                                       \
        ->UseRealTime()                                                       \
        ->Iterations(1)
ZORVEL_MOVIE_CPU_BENCH(H264_720p_Playing, "h264_720_400.mp4", Asking::Playing);
ZORVEL_MOVIE_CPU_BENCH(H264_720p_Stepping, "h264_720_400.mp4", Asking::Stepping);
ZORVEL_MOVIE_CPU_BENCH(H264_720p_SteppingWithPauses, "h264_720_400.mp4",
                       Asking::SteppingWithPauses);
ZORVEL_MOVIE_CPU_BENCH(H264_720p_UnpacedRun, "h264_720_400.mp4", Asking::UnpacedRun);
ZORVEL_MOVIE_CPU_BENCH(H264_480pNoise_Playing, "h264_480_noise.mp4", Asking::Playing);
ZORVEL_MOVIE_CPU_BENCH(H264_480pNoise_Stepping, "h264_480_noise.mp4", Asking::Stepping);
ZORVEL_MOVIE_CPU_BENCH(H264_480pNoise_UnpacedRun, "h264_480_noise.mp4", Asking::UnpacedRun);

BENCHMARK(BM_ReaderMemoryLongMovie)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
