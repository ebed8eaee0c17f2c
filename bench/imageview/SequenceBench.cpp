// The image-sequence step against the outside tools that do the same job:
// - 1,000 640 x 480 8-bit TIFF frames into one multi-page TIFF, against tiffcp joining them;
// - the same frames into an uncompressed AVI, against ffmpeg -c:v rawvideo;
// - a MAX-trajectory step per frame (load, merge, no write), against plain loading.
// ZORVEL_BENCH_FRAMES sets another frame count.

#include "document/DocumentDialogs.h"
#include "document/ZorvelDoc.h"
#include "image/AviWriter.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

// Declared so that Spawn can hand the benchmark's own environment to each child, which
// posix_spawnp also uses to look the program name up on PATH.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Dialog answers installed for the sequence runs so that no step waits for input: both register
// prompts are cancelled, the colour choice returns no colour, and both AVI questions are accepted
// as they stand.
struct AcceptCodec : CDocumentDialogs {
    int RegisterRows(const std::string&, int&) override { return kDialogCancel; }
    int RegisterConfirm(const std::string&, int&) override { return kDialogCancel; }
    std::optional<COLORREF> ChooseColor(COLORREF, CustomColors&) override { return {}; }
    // Accepts the writer without changing it.
    bool ChooseAviCodec(CAviGraphWriter&) override { return true; }
    // The options as shown: full frames.
    bool ChooseAviCompression(AviCompressOptions&) override { return true; }
};

// An unset variable gives 1000; a set one is read with atoi and raised to at least 2, so "abc",
// "0" or "1" all give 2.
int FrameCount()
{
    const char* n = std::getenv("ZORVEL_BENCH_FRAMES");
    return n ? std::max(2, std::atoi(n)) : 1000;
}

// Each frame is written as an 8-bit TIFF into a directory of its own; the zero-padded names keep
// sorted order equal to frame order and match the "f%05d.tif" pattern that BM_FfmpegRawvideo
// passes.
struct Frames {
    fs::path dir;
    std::vector<std::string> paths;
    Frames()
    {
        // The process id in the name keeps runs started at the same time out of each other's
        // files.
        dir = fs::temp_directory_path() / ("zorvel_seq_bench_" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::mt19937 rng(3);
        // One buffer serves every frame: it is set up once and its pixels are rewritten on each
        // pass.
        CDib frame(640, 480, 8);
        frame.SetColorTable(nullptr, 0);
        frame.m_pixelKind = 1;
        frame.m_colorFlag = 0;
        frame.CreateSection();
        for (int i = 0; i < FrameCount(); ++i) {
            // The i term shifts the ramp by a step every fourth frame, so frames differ; for
            // example r = 100, c = 200, i = 0 gives 75 plus 0 to 31 of noise, and sums above 255
            // wrap in the 8-bit cast.
            for (int r = 0; r < 480; ++r)
                for (int c = 0; c < 640; ++c)
                    frame.RowPtr(r)[c] = static_cast<std::uint8_t>((r + c + i) / 4 + (rng() & 31));
            char name[32];
            // For i = 7 this gives "f00007.tif"; 32 bytes leave room for five digits.
            std::snprintf(name, sizeof name, "f%05d.tif", i);
            paths.push_back((dir / name).string());
            frame.WriteTiff(paths.back(), 1);
        }
    }
    ~Frames() { fs::remove_all(dir); }
};

// Built on first use and shared by every benchmark here, so the frames are written once; the
// static is destroyed at exit, which removes the directory.
Frames& TheFrames()
{
    static Frames frames;
    return frames;
}

// Runs a program with these arguments, waits for it and returns its exit code, or -1 when it
// cannot be started or did not exit normally, for example when a signal killed it.
int Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument array has to end in a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each iteration makes a fresh document and view and passes every frame, in order, through
// ProcessImageSequence between BeginSequenceRun and EndSequenceRun. The dialogs above stay
// installed for the whole benchmark. The reported items are frames times iterations.
void RunSequence(benchmark::State& state, bool avi)
{
    Frames& f = TheFrames();
    AcceptCodec codec;
    CDocumentDialogs* previous = SetDocumentDialogs(&codec);
    // These settings are chosen so that the output can be set against ffmpeg's rawvideo output.
    theAviSettings.codecChoice = kAviUncompressed;
    theAviSettings.convertToRgb = 0;
    const std::string out = (f.dir / (avi ? "out.avi" : "out.tif")).string();
    for (auto _ : state) {
        CZorvelDoc doc;
        CCiliaViewLogic view(doc);
        BeginSequenceRun(doc);
        // Page mode 1 is used for the AVI output and 2 for the stacked TIFF.
        theImageOutput.pageMode = avi ? 1 : 2;
        if (avi)
            doc.m_aviOut.m_nAviOutTotal = int(f.paths.size());
        for (const auto& in : f.paths) {
            SequenceStepParams p{in, out, 3, 0};
            // A failed step marks the benchmark as failed, but the remaining frames are still
            // passed.
            if (!view.ProcessImageSequence(&p, 3, 0))
                state.SkipWithError("a step failed");
        }
        EndSequenceRun(doc);
    }
    // The earlier dialogs come back so that later code does not see these answers.
    SetDocumentDialogs(previous);
    state.SetItemsProcessed(state.iterations() * std::int64_t(f.paths.size()));
}

void BM_SequenceToStack(benchmark::State& state)
{
    RunSequence(state, false);
}

void BM_TiffcpJoin(benchmark::State& state)
{
    Frames& f = TheFrames();
    // tiffcp takes every input file and then the output file, last.
    std::vector<std::string> args{"tiffcp"};
    args.insert(args.end(), f.paths.begin(), f.paths.end());
    args.push_back((f.dir / "tiffcp.tif").string());
    for (auto _ : state)
        if (Spawn(args) != 0)
            state.SkipWithError("tiffcp failed");
    state.SetItemsProcessed(state.iterations() * std::int64_t(f.paths.size()));
}

void BM_SequenceToAvi(benchmark::State& state)
{
    RunSequence(state, true);
}

void BM_FfmpegRawvideo(benchmark::State& state)
{
    Frames& f = TheFrames();
    // -y overwrites the last iteration's output, and -v error keeps ffmpeg quiet.
    const std::vector<std::string> args{"ffmpeg", "-v",       "error",
                                        "-y",     "-i",       (f.dir / "f%05d.tif").string(),
                                        "-c:v",   "rawvideo", (f.dir / "ffmpeg.avi").string()};
    for (auto _ : state)
        if (Spawn(args) != 0)
            state.SkipWithError("ffmpeg failed");
    state.SetItemsProcessed(state.iterations() * std::int64_t(f.paths.size()));
}

// Times a single step per iteration, taking the frames in turn through i modulo the frame count.
// The trajectory flag is set once before the loop, and theSequenceRun is reset to its default
// afterwards so later benchmarks do not inherit it.
void BM_MaxTrajectoryStep(benchmark::State& state)
{
    Frames& f = TheFrames();
    CZorvelDoc doc;
    CCiliaViewLogic view(doc);
    BeginSequenceRun(doc);
    theSequenceRun.brightTrajectory = 1;
    theSequenceRun.frameReady = 0;
    const std::string out = (f.dir / "unused.tif").string();
    std::size_t i = 0;
    for (auto _ : state) {
        SequenceStepParams p{f.paths[i++ % f.paths.size()], out, 3, 0};
        benchmark::DoNotOptimize(view.ProcessImageSequence(&p, 3, 0));
    }
    theSequenceRun = CSequenceRun();
}

void BM_PlainLoad(benchmark::State& state)
{
    // The label is written into the results beside the times.
    state.SetLabel("our own code as the reference: measures overhead, not standing against a peer");
    Frames& f = TheFrames();
    CZorvelDoc doc;
    CCiliaViewLogic view(doc);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& path = f.paths[i++ % f.paths.size()];
        benchmark::DoNotOptimize(view.LoadListImage(&path, 0));
    }
}

}  // namespace

BENCHMARK(BM_SequenceToStack)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TiffcpJoin)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SequenceToAvi)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FfmpegRawvideo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MaxTrajectoryStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoad)->Unit(benchmark::kMicrosecond);
