// A processing run's cost per frame: stepping through the frames of a 640 x 480 movie as the
// image loader does (frame read, colour to grey, the per-frame treatment) with processing off,
// against the same steps of a MAX run and of background subtraction. The movie (1000 frames of
// moving bright and dark spots on grey, MJPEG) is made with ffmpeg when the program starts.

#include "BenchTools.h"
#include "image/Dib.h"
#include "image/FrameTreatment.h"
#include "image/MovieReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 1000;

struct SpotMovie {
    fs::path dir;
    fs::path path;
    SpotMovie()
    {
        char pattern[] = "/tmp/zorvel-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        dir = pattern;
        path = dir / "spots640.avi";
        const std::string source =
            "color=c=gray:s=640x480:r=25,trim=end_frame=" + std::to_string(kFrames) +
            ",format=gray,geq=lum='128+mod(N\\,7)+100*lt(hypot(X-mod(4*N\\,640)\\,Y-200)\\,12)"
            "-90*lt(hypot(X-mod(640-3*N\\,640)\\,Y-300)\\,12)'";
        if (benchtools::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v",
                             "mjpeg", "-q:v", "3", "-pix_fmt", "yuvj420p", path.string()}) != 0)
            throw std::runtime_error("ffmpeg failed for " + path.string());
    }
    ~SpotMovie()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const SpotMovie& Movie()
{
    static SpotMovie movie;
    return movie;
}

enum Treatment { kOff, kMaxRun, kSubtraction, kSubtractionCorrected };

// The settings of a treatment; subtraction gets `background` as its background image.
CProcessSettings SettingsFor(Treatment treatment, std::unique_ptr<CDib>& background,
                             const CDib& backgroundImage)
{
    CProcessSettings settings;
    if (treatment == kMaxRun)
        settings.ProcessMode = PROCESS_MAX;
    if (treatment == kSubtraction || treatment == kSubtractionCorrected) {
        settings.SubtractBackground = 1;
        settings.SubtractMeanCorrection = treatment == kSubtractionCorrected;
        background = std::make_unique<CDib>();
        background->CopyFrom(&backgroundImage);
    }
    return settings;
}

void BM_StepFrames(benchmark::State& state)
{
    const auto treatment = static_cast<Treatment>(state.range(0));
    CDib pattern(640, 480, 8);
    pattern.MakeGreySection();
    for (int r = 0; r < 480; ++r)
        for (int c = 0; c < 640; ++c)
            pattern.RowPtr(r)[c] = static_cast<std::uint8_t>(120 + (r + c) % 16);
    std::unique_ptr<CDib> trajectory, startMark, endMark, background;
    const CProcessSettings settings = SettingsFor(treatment, background, pattern);
    CProcessRunImages images{
        &trajectory, &startMark, &endMark, &background, background ? background->GetMeanLevel() : 0,
        nullptr};
    const std::string path = Movie().path.string();  // made before the timing starts
    for (auto _ : state) {
        CMovieReader reader;
        if (!reader.Open(path)) {
            state.SkipWithError("the movie did not open");
            return;
        }
        trajectory.reset();
        CProcessRunState run;
        CDib decoded;
        for (int n = 0; n < kFrames; ++n) {
            if (!reader.ReadFrame(n, decoded)) {
                state.SkipWithError("a frame did not decode");
                return;
            }
            auto frame = std::make_unique<CDib>(decoded.GetWidth(), decoded.GetHeight(), 8);
            frame->ConvertToGrey(&decoded);
            TreatFrame(frame, settings, treatment == kMaxRun, images, run);
            benchmark::DoNotOptimize(frame->GetBits());
        }
    }
    // One iteration is the whole movie: its time over 1000 is the time per frame.
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// The treatment alone on frames already read (the part a run adds to each step); CPU time, so
// a busy machine disturbs it less than the steps above.
void BM_TreatFrame(benchmark::State& state)
{
    const auto treatment = static_cast<Treatment>(state.range(0));
    std::vector<std::unique_ptr<CDib>> frames;
    {
        CMovieReader reader;
        CDib decoded;
        if (!reader.Open(Movie().path.string()))
            return state.SkipWithError("the movie did not open");
        for (int n = 0; n < 50 && reader.ReadFrame(n, decoded); ++n) {
            auto frame = std::make_unique<CDib>(decoded.GetWidth(), decoded.GetHeight(), 8);
            frame->ConvertToGrey(&decoded);
            frames.push_back(std::move(frame));
        }
    }
    std::unique_ptr<CDib> trajectory, startMark, endMark, background;
    const CProcessSettings settings = SettingsFor(treatment, background, *frames.front());
    CProcessRunImages images{
        &trajectory, &startMark, &endMark, &background, background ? background->GetMeanLevel() : 0,
        nullptr};
    CProcessRunState run;
    std::size_t i = 0;
    for (auto _ : state) {
        TreatFrame(frames[i], settings, treatment == kMaxRun, images, run);
        benchmark::DoNotOptimize(frames[i]->GetBits());
        i = (i + 1) % frames.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// Reading one frame and turning it grey, as every step does (CPU time of the same kind).
void BM_LoadFrame(benchmark::State& state)
{
    CMovieReader reader;
    CDib decoded;
    if (!reader.Open(Movie().path.string()))
        return state.SkipWithError("the movie did not open");
    std::int64_t n = 0;
    for (auto _ : state) {
        if (!reader.ReadFrame(n, decoded))
            return state.SkipWithError("a frame did not decode");
        auto frame = std::make_unique<CDib>(decoded.GetWidth(), decoded.GetHeight(), 8);
        frame->ConvertToGrey(&decoded);
        benchmark::DoNotOptimize(frame->GetBits());
        n = (n + 1) % kFrames;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_TreatFrame)
    ->ArgName("off0_max1_sub2_subcorr3")
    ->Arg(kOff)
    ->Arg(kMaxRun)
    ->Arg(kSubtraction)
    ->Arg(kSubtractionCorrected)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepFrames)
    ->ArgName("off0_max1_sub2_subcorr3")
    ->Arg(kOff)
    ->Arg(kMaxRun)
    ->Arg(kSubtraction)
    ->Arg(kSubtractionCorrected)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
