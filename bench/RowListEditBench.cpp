// The row list's work over many rows:
// - stepping through the rows of a 1,000-frame 640x480 MJPEG movie (row n + 1 activated after
//   row n, its frame shown by the image view) against a bare sequential FFmpeg decode of the
//   same frames, each converted to BGR rows;
// - sorting and renumbering 100,000 rows against std::stable_sort of the same numbers (and the
//   renumbering loop over them);
// - a number edited in place and put back on the last of 100,000 rows read from a point file:
//   after each edit the rows are compared with those read, to the last row, for the edit mark.

#include "BenchTempDir.h"
#include "image/BenchTools.h"

#include "document/ZorvelDoc.h"
#include "figure/FigureGlobals.h"
#include "image/Dib.h"
#include "imageview/CiliaViewLogic.h"
#include "platform/Ui.h"
#include "rowlist/RowListLogic.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

// Must equal the trim=end_frame value in the ffmpeg command below; the checks in both movie
// benchmarks compare against it.
constexpr int kFrames = 1000;
constexpr int kRows = 100000;

// The movie, made once in a folder of its own, removed when the benchmark ends.
const fs::path& MovieFolder()
{
    // Static, so the folder and everything in it are removed at the program's end.
    static const benchtools::TempDir folder("zorvel-rowbench");
    // The static initialiser runs ffmpeg once for all movie benchmarks. If it throws, C++ runs the
    // lambda again on the next call.
    static const bool made = [] {
        if (benchtools::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             "testsrc2=s=640x480:r=25,trim=end_frame=1000,format=yuv420p", "-c:v",
                             "mjpeg", "-q:v", "3", (folder / "steps.avi").string()}) != 0)
            throw std::runtime_error("ffmpeg");
        return true;
    }();
    (void)made;
    return folder.Path();
}

void BM_RowStepsThroughMovie(benchmark::State& state)
{
    // UI messages are recorded, not shown; the first one is quoted in the skip reason below.
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    // A window of some size, as the view has on screen.
    struct Host : CZoomViewHost {
        // A fixed 800 x 600 client area, so the view's zoom logic has a window size to work from.
        ZoomSize ClientSize() const override { return {800, 600}; }
    } zoomHost;
    CCiliaViewLogic view{doc};
    view.SetHost(&zoomHost);
    view.OnInitialUpdate();
    CRowListLogic list{doc};
    // The folder, with a trailing separator, is set here because the movie below is named by file
    // name alone.
    doc.m_strInputDir = MovieFolder().string() + "/";
    doc.AddImageFilesAsRows({"steps.avi"}, 0);
    // One row per frame plus the two rows the list holds besides them; any other count skips the
    // benchmark.
    if (list.ItemCount() != kFrames + 2) {
        state.SkipWithError("rows");
        return;
    }
    // Timed by hand to give a per-row figure: with 2 iterations taking 5 s in all, per_row_ms =
    // 1000 * 5 / (2 * 1000) = 2.5.
    double elapsed = 0;  // seconds
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        // Row 0 is loaded directly. Each later step moves the current row to the one below and
        // broadcasts HINT_SELECT_CURRENT_ROW, so the list and view load and show it in the same
        // way a user's step does.
        list.LoadRowFromCommand(0);
        for (int n = 1; n < kFrames; ++n) {
            doc.m_nCurRow = doc.m_nRowBelow;
            doc.UpdateAllViews(nullptr, HINT_SELECT_CURRENT_ROW);
        }
        // After 999 steps the loaded row must be the last one, 999, and the view must hold an
        // image.
        if (list.m_nLoadedRow != kFrames - 1 || !view.GetDisplayedImage()) {
            const std::string why = "steps: row " + std::to_string(list.m_nLoadedRow) +
                                    (ui.messages.empty() ? "" : " " + ui.messages[0].text);
            state.SkipWithError(why.c_str());
        }
        // Releasing the row and closing the sources makes the next iteration reopen the movie, so
        // each pass includes the open cost, as the bare decode does.
        list.ReleaseLoadedRow();
        doc.CloseAllSources();
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    state.counters["per_row_ms"] =
        1000.0 * elapsed / (static_cast<double>(state.iterations()) * kFrames);
    view.SetHost(nullptr);
}

// Each iteration opens the file, decodes every frame, converts each one to BGR24 rows at the
// stride a CDib uses, and frees everything, so both open and close are timed.
void BM_BareDecodeOfMovie(benchmark::State& state)
{
    av_log_set_level(AV_LOG_QUIET);
    const std::string path = (MovieFolder() / "steps.avi").string();
    double elapsed = 0;  // seconds
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("open");
            return;
        }
        const AVCodec* decoder = nullptr;
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        avcodec_open2(codec, decoder, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* sws = nullptr;
        std::vector<std::uint8_t> bgr;
        int frames = 0;
        // Set once the end-of-stream packet has been sent. A later result that is neither a frame
        // nor AVERROR_EOF then ends the loop, instead of reading past the end again.
        bool draining = false;
        for (;;) {
            const int r = avcodec_receive_frame(codec, frame);
            if (r == 0) {
                const int stride = static_cast<int>(CDib::StrideFor(frame->width, 24));
                sws = sws_getCachedContext(sws, frame->width, frame->height,
                                           static_cast<AVPixelFormat>(frame->format), frame->width,
                                           frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr,
                                           nullptr, nullptr);
                // Every frame has the same size, so only the first resize allocates.
                bgr.resize(static_cast<std::size_t>(stride) * frame->height);
                std::uint8_t* planes[1] = {bgr.data()};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, &stride);
                benchmark::DoNotOptimize(bgr.data());
                ++frames;
                continue;
            }
            if (r == AVERROR_EOF)
                break;
            if (draining)
                break;
            if (av_read_frame(format, packet) < 0) {
                // A null packet puts the decoder into drain mode: it gives up the frames it still
                // holds and then returns AVERROR_EOF.
                avcodec_send_packet(codec, nullptr);
                draining = true;
                continue;
            }
            // Packets of other streams are dropped. Every packet is unreferenced so that its
            // buffer is released before the next read.
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        // Fewer or more than kFrames converted frames marks the run as an error rather than a
        // timing.
        if (frames != kFrames)
            state.SkipWithError("frames");
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    state.counters["per_row_ms"] =
        1000.0 * elapsed / (static_cast<double>(state.iterations()) * kFrames);
}

// Numbers i / 3, so most values appear three times (0, 0, 0, 1, 1, 1, ...). This makes sort
// stability matter. The fixed seed 7 gives the same order on every run and to both sort
// benchmarks.
std::vector<int> ShuffledNumbers()
{
    std::vector<int> numbers(kRows);
    for (int i = 0; i < kRows; ++i)
        numbers[static_cast<std::size_t>(i)] = i / 3;
    std::mt19937 random(7);
    std::shuffle(numbers.begin(), numbers.end(), random);
    return numbers;
}

void BM_SortAndRenumberRows(benchmark::State& state)
{
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    CRowListLogic list{doc};
    doc.OnNewDocument();
    RowList rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back(std::make_unique<CRowRecord>(kRowKindImage, "r.bmp", 0, ""));
    for (auto& special : doc.m_rowList)
        rows.push_back(std::move(special));
    doc.m_rowList = std::move(rows);
    list.RebuildRowItems();
    const std::vector<int> numbers = ShuffledNumbers();
    for (auto _ : state) {
        // Sorting and renumbering overwrite the numbers, so each iteration restores the shuffled
        // numbers and the sort state untimed; every timed sort then starts from the same input.
        state.PauseTiming();
        for (int i = 0; i < kRows; ++i)
            doc.m_rowList[static_cast<std::size_t>(i)]->m_nNumber =
                numbers[static_cast<std::size_t>(i)];
        list.m_bSortUndo = 0;
        state.ResumeTiming();
        list.OnSortRows();
        list.OnRenumber(false);
    }
}

void BM_StableSortOfNumbers(benchmark::State& state)
{
    const std::vector<int> numbers = ShuffledNumbers();
    for (auto _ : state) {
        state.PauseTiming();
        // Copied untimed, because the sort works in place.
        std::vector<int> v = numbers;
        state.ResumeTiming();
        std::stable_sort(v.begin(), v.end());
        // The renumbering loop: it shifts the sorted numbers so the first becomes 1. For example,
        // front 0 gives offset 1, turning 0, 0, 0, 1 into 1, 1, 1, 2.
        const int offset = 1 - v.front();
        for (int& n : v)
            n += offset;
        benchmark::DoNotOptimize(v.data());
    }
}

void BM_NumberEditOfSavedRows(benchmark::State& state)
{
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    CRowListLogic list{doc};
    doc.OnNewDocument();
    // A header line, then one CRLF line per row giving its number, a 0 and its bracketed file
    // name; for example, row 5 reads "    5    0 [r5.bmp ]".
    std::string text = "data number    number of points\r\n";
    for (int i = 0; i < kRows; ++i)
        text += "    " + std::to_string(i) + "    0 [r" + std::to_string(i) + ".bmp ]\r\n";
    const benchtools::TempDir folder("zorvel-rowedit");
    const std::string path = (folder / "rows.zvh").string();
    // If the file cannot be written, the open below fails and the benchmark is skipped.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    if (!doc.OpenDocumentFile(path, 0) || list.ItemCount() != kRows + 2) {
        state.SkipWithError("rows");
        return;
    }
    const int last = kRows - 1;
    const std::string before = std::to_string(last);
    for (auto _ : state) {
        // The last row's number is changed to -1, then put back to its text as read ("99999").
        // After the second edit the rows match those read, so the document should end unmodified;
        // the check after the loop skips the run otherwise.
        list.EndNumberEdit(last, "-1");
        list.EndNumberEdit(last, before);
    }
    if (doc.IsModified())
        state.SkipWithError("modified");
}

}  // namespace

// The movie benchmarks report wall-clock time in milliseconds, and both also give per_row_ms for
// comparison.
BENCHMARK(BM_RowStepsThroughMovie)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareDecodeOfMovie)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SortAndRenumberRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortOfNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberEditOfSavedRows)->Unit(benchmark::kMicrosecond);
