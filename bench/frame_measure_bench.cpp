// Image measurement over the 1,000 frames of a 640 x 480 movie with 10 dots per row, each frame
// loaded and measured by the image view's sequence step as in the program, against decoding the
// same frames and sampling the same figures directly (with and without the grey copy a
// colour-decoded frame needs). The two should differ by the run's bookkeeping only.

#include "calc/CalcV.h"
#include "calc/FrameMeasure.h"
#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "image/Dib.h"
#include "image/MovieReader.h"
#include "imageview/CiliaViewLogic.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment, handed to posix_spawnp so that ffmpeg sees the same PATH as the
// benchmark.
extern char** environ;

namespace {

constexpr int kFrames = 1000;
constexpr int kFigures = 10;

// Starts a program found on PATH with no shell and waits for it; returns true only when it exited
// normally with status 0, and false at once when the spawn fails.
bool Run(std::vector<std::string> args)
{
    // args is taken by value, so data() on each element gives the non-const char* that
    // posix_spawnp's argument list needs; the list ends with nullptr.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Movie {
    Movie()
    {
        dir = std::filesystem::temp_directory_path() /
              ("zorvel-measure-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "m.avi").string();
        // ok records whether ffmpeg made the movie; the rows are built either way, and each
        // benchmark skips itself when ok is false.
        ok =
            Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=640x480:rate=25",
                 "-frames:v", std::to_string(kFrames), "-pix_fmt", "gray", "-c:v", "ffv1", path});
        for (int k = 0; k < kFrames; ++k) {
            auto row = std::make_unique<CRowRecord>(kRowKindImage, "m.avi", k, "");
            for (int f = 0; f < kFigures; ++f)
                row->m_dots.emplace_back(1000.0 * (30 + 40 * f + (k % 7)), 1000.0 * (40 + 30 * f));
            rows.push_back(row.get());
            doc.m_rowList.push_back(std::move(row));
        }
        doc.m_strInputDir = dir.string() + "/";
    }
    ~Movie() { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    std::string path;
    bool ok = false;
    CZorvelDoc doc;
    // Declared after doc, so doc is constructed before the view that takes a reference to it.
    CCiliaViewLogic view{doc};  // its sequence step loads and measures the frames
    std::vector<CRowRecord*> rows;
};

Movie& TheMovie()
{
    static Movie movie;
    return movie;
}

void BM_MeasureImageFrames(benchmark::State& state)
{
    Movie& m = TheMovie();
    if (!m.ok) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    CCalcV pane;
    pane.AttachDocument(m.doc);
    for (auto _ : state) {
        // Every pass first closes the document's open source and sets the frame-run flag, so each
        // pass starts from the same settings.
        m.doc.CloseOpenSource();
        m.doc.m_bFrameRunFlag = 1;
        CalcColumnList columns;
        std::string folder = m.doc.m_strInputDir;
        benchmark::DoNotOptimize(
            pane.MeasureImageFrames(columns, m.rows, folder, MEASURE_DOTS, PROFILE_PER_DRAWING, 1));
    }
    pane.DetachDocument();
    // Items are frames, so the report gives frames per second.
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Decoding and sampling alone; `grey` adds the grey copy of a colour frame.
void DecodeAndSample(benchmark::State& state, bool grey)
{
    Movie& m = TheMovie();
    if (!m.ok) {
        state.SkipWithError("ffmpeg could not make the movie");
        return;
    }
    for (auto _ : state) {
        // The reader is made and the movie opened inside the loop, so opening is timed here too.
        CMovieReader reader;
        if (!reader.Open(m.path)) {
            state.SkipWithError("the movie did not open");
            return;
        }
        double sum = 0.0;
        for (int k = 0; k < kFrames; ++k) {
            CDib image;
            reader.ReadFrame(k, image);
            // The 8-bit copy is allocated for every frame even when it goes unused, so the two
            // variants differ only by the conversion.
            CDib copy(image.GetWidth(), image.GetHeight(), 8);
            const CDib* sampled = &image;
            // The copy is sampled only when grey is asked for, the decoded frame has 24 or more
            // bits per pixel, and ConvertToGrey succeeds; otherwise the decoded frame itself is
            // sampled.
            if (grey && image.GetBitCount() >= 24 && copy.ConvertToGrey(&image))
                sampled = &copy;
            for (const Vec2& p : m.rows[static_cast<std::size_t>(k)]->m_dots) {
                // Stored units back to pixels: 396000 becomes 396.
                CDot dot(p.real() * 0.001, p.imag() * 0.001, 0, 0);
                sum += dot.GetMeanBrightness(sampled);
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_DecodeSampleGrey(benchmark::State& state)
{
    DecodeAndSample(state, true);
}

void BM_DecodeSample(benchmark::State& state)
{
    DecodeAndSample(state, false);
}

}  // namespace

// Three fixed iterations each, and every pass covers all 1,000 frames.
BENCHMARK(BM_MeasureImageFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeSampleGrey)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DecodeSample)->Unit(benchmark::kMillisecond)->Iterations(3);
