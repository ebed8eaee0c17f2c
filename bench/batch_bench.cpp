// Batch conversion of 1,000 640 x 480 8-bit TIFF frames to JPEG through the batch runner and the
// image view's sequence step, against ImageMagick's `mogrify` doing the same conversion of the
// same files. Ours runs as the user gets it (argument 1: the progress window's pacing, each file
// begun no sooner than the pacing time after the one before), and without the pacing (0: the
// work alone).

#include "browser/BatchSequence.h"
#include "browser/BatchRunner.h"
#include "browser/ConvSettings.h"
#include "document/ZorvelDoc.h"
#include "image/Dib.h"
#include "imageview/CiliaViewLogic.h"
#include "platform/Ui.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes 1,000 8-bit 640 x 480 TIFF frames once into a temporary folder named after the process
// id, then times their conversion to JPEG in two ways: through the runner and sequence step,
// either stepped by hand with a pause between steps or run straight to the end, and through one
// forked mogrify process over the same files. Each benchmark empties and recreates its own output
// folder with timing paused, so every timed iteration writes into an empty folder. TheFrames keeps
// the frames in a function-local static, so they are written on first use and deleted at program
// exit.
constexpr int kFrames = 1000;

struct Frames {
    Frames()
    {
        root = fs::temp_directory_path() / ("zorvel-bench-batch-" + std::to_string(::getpid()));
        fs::create_directories(root / "in");
        CDib image(640, 480, 8);
        image.MakeGreySection();
        // The i * 7 term makes each frame's pixels differ; for example, frame 0, row 0, column 8
        // gives (0 + 40 + 0) ^ 1 = 41.
        for (int i = 0; i < kFrames; ++i) {
            for (int r = 0; r < 480; ++r) {
                std::uint8_t* row = image.RowPtr(r);
                for (int c = 0; c < 640; ++c)
                    row[c] = static_cast<std::uint8_t>((r * 3 + c * 5 + i * 7) ^ (c >> 3));
            }
            // Names run from f10000.tif to f10999.tif, all with the same number of digits, so name
            // order is also frame order.
            const std::string name = "f" + std::to_string(10000 + i) + ".tif";
            image.WriteTiff(root / "in" / name, 1);
            names.push_back(name);
        }
    }
    ~Frames() { fs::remove_all(root); }
    fs::path root;
    std::vector<std::string> names;
};

Frames& TheFrames()
{
    // It is built on the first call, and both benchmarks make that call before their timed loop,
    // so writing the frames is never timed.
    static Frames frames;
    return frames;
}

void BM_BatchConvertTiffToJpeg(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const bool paced = state.range(0) != 0;
    Frames& frames = TheFrames();
    const fs::path out = frames.root / "zorvel";
    theConversionOptions.ExistPolicy = 0;
    for (auto _ : state) {
        // Clearing the output is left out of the timing; the later check that kFrames files were
        // written relies on starting from an empty folder.
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        // The document, view, step and runner are built inside the timed region, so their setup
        // counts in each iteration.
        CZorvelDoc doc;
        CZoomViewHost host;
        CCiliaViewLogic view(doc);
        view.SetHost(&host);
        view.OnInitialUpdate();
        CBatchSequenceLink step(doc);
        CBatchRunner runner;
        runner.m_pStep = &step;
        runner.SetUpConversion(frames.root.string() + "/in/", frames.names, kFrames, 1, 0,
                               out.string() + "/", "g", "00000", ".jpg", 0, 0, 0);
        if (paced) {
            // As the progress window's timer does it, without its window.
            if (runner.Begin()) {
                // Each Step begins no sooner than kBatchPacingMs after the previous one began. The
                // deadline is taken before Step, so a Step that runs past the pacing time is
                // followed by no sleep at all, because sleep_until returns at once for a time
                // already passed.
                for (;;) {
                    const auto began = Clock::now();
                    if (!runner.Step())
                        break;
                    std::this_thread::sleep_until(began +
                                                  std::chrono::milliseconds(kBatchPacingMs));
                }
            }
            // End runs even when Begin returned false.
            runner.End();
        } else {
            runner.RunToEnd();
        }
        if (step.m_nWritten != kFrames)
            state.SkipWithError("not every frame was written");
        view.SetHost(nullptr);
    }
    state.counters["files"] = kFrames;
}
// The two arguments are run in the order given, paced first, with two iterations each.
BENCHMARK(BM_BatchConvertTiffToJpeg)
    ->ArgName("paced")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_MogrifyTiffToJpeg(benchmark::State& state)
{
    Frames& frames = TheFrames();
    const fs::path out = frames.root / "mogrify";
    std::vector<std::string> args = {"mogrify", "-path",    out.string(), "-format",
                                     "jpg",     "-quality", "100"};
    // All 1,000 input paths go into one argument list, so a single mogrify process converts the
    // whole batch.
    for (const std::string& name : frames.names)
        args.push_back((frames.root / "in" / name).string());
    // argv points into the strings held by args, so args must not change while argv is in use.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        // The child searches PATH for mogrify; if exec fails it exits with 127, which the status
        // check below reports as a failure.
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execvp("mogrify", argv.data());
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("mogrify failed");
    }
    state.counters["files"] = kFrames;
}
BENCHMARK(BM_MogrifyTiffToJpeg)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
