// The image view's editing and playback (in bench_imageview) against what they stand on:
// - dragging a box over 10,000 other figures: a mouse move with the repaint of the box's old
//   and new rectangles, against a repaint of the box's own rectangle alone;
// - playing a 1,000-frame 640 x 480 MJPEG movie at the fastest speed through the view (frames
//   loaded, shown and stepped by the playback), against a bare FFmpeg loop that reads, decodes
//   and converts each frame of the same file to BGR rows (bench/BareMovieDecoder.h), and
//   against our own reader reading the file frame after frame (ratio_to_reader).

#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/Dot.h"
#include "image/AviWriter.h"
#include "image/MovieReader.h"
#include "imageview/ImageEditController.h"
#include "imageview/ui/CiliaView.h"

#include "BareMovieDecoder.h"
#include "NoisyPicture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Builds an 8-bit image by hand whose bytes are (r + c) / 8 cut to 8 bits, e.g. r = 949, c = 1499
// gives 306, stored as 50: diagonal bands that wrap.
std::unique_ptr<CDib> Grey(int width, int height)
{
    auto d = std::make_unique<CDib>(width, height, 8);
    d->SetColorTable(nullptr, 0);
    d->m_pixelKind = 1;
    d->m_colorFlag = 0;
    d->CreateSection();
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            d->RowPtr(r)[c] = static_cast<std::uint8_t>((r + c) / 8);
    return d;
}

// The view is ignored, so view coordinates are taken as device pixels; QRect built from two points
// includes both corners, so left 10 and right 20 give a width of 11.
QRect DeviceRect(const ViewRect& r, const CCiliaView& view)
{
    (void)view;
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

// Before timing starts, draws a box by pressing, moving and releasing, then moves onto its handle,
// presses and nudges it one pixel, so every timed move continues a drag already under way.
void DragOverFigures(benchmark::State& state)
{
    CZorvelDoc doc;
    CCiliaView view(doc);
    view.resize(1600, 1000);
    CCiliaViewLogic& logic = view.Cilia();
    logic.OnInitialUpdate();
    logic.SetDisplayImage(logic.MakeDisplayImage(Grey(1500, 950)));
    logic.ResetView(true);
    logic.ChangeZoom(4);
    doc.SetActiveLayer(LAYER_BMP);
    std::mt19937 rng(3);
    // Ten thousand dots at seeded positions make the figure list the repaint has to go through.
    for (int i = 0; i < 10000; ++i)
        doc.RegisterFigure(std::make_unique<CDot>(rng() % 950, rng() % 1500, 0xFF, 1), 0, 0);
    CImageEditController& edit = logic.Edit();
    edit.RunCommand(ID_FIG_BOX);
    EditMods left{true};
    edit.OnLButtonDown({400, 300}, left);
    edit.OnMouseMove({430, 320}, left);
    edit.OnLButtonUp({430, 320}, {});
    CElement* box = doc.GetFigureList(ID_FIG_BOX, LAYER_BMP)->back();
    edit.RunCommand(ID_CMD_CAPTURE + 2);
    const ViewPoint handle = edit.HandlePointOf(box);
    edit.OnMouseMove(handle, {});
    edit.OnLButtonDown(handle, left);
    edit.OnMouseMove({handle.x + 1, handle.y}, left);
    QImage target(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&target);
    double ours = 0, alone = 0;
    int step = 0;
    for (auto _ : state) {
        // step is counted up before it is used, so x runs handle.x + 1 up to + 199 and then wraps
        // to + 0, while the y offset is +2 for steps 0 to 99 of each 200 and -2 for the rest.
        const int dx = (step++ % 200) < 100 ? 2 : -2;
        const auto t0 = Clock::now();
        // The rectangle from before the move and the one after it are joined, so the timed repaint
        // covers both the old and the new area of the box.
        const ViewRect before = box->GetInvalidRect(1.0, 1);
        const ViewPoint at{handle.x + step % 200, handle.y + dx};
        edit.OnMouseMove(at, left);
        const ViewRect after = box->GetInvalidRect(1.0, 1);
        view.PaintArea(painter, DeviceRect(before, view) | DeviceRect(after, view));
        const auto t1 = Clock::now();
        // The reference repaints only the new rectangle and is timed on its own clock span, t1 to
        // t2.
        view.PaintArea(painter, DeviceRect(after, view));
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
        alone += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    // Releasing ends the drag once timing is over.
    edit.OnLButtonUp(handle, {});
    const double n = static_cast<double>(state.iterations());
    state.counters["move_us"] = ours / n;
    state.counters["own_rect_us"] = alone / n;
    state.counters["ratio"] = alone > 0 ? ours / alone : 0;
}
BENCHMARK(DragOverFigures)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// ----- playback --------------------------------------------------------------------------------

constexpr int kFrames = 1000;

// The movie's folder, removed at exit.
struct MovieDir {
    // The process id in the name keeps runs going at the same time apart; the folder is removed
    // when the static object is destroyed at exit.
    fs::path dir = fs::temp_directory_path() / ("zorvel-play-bench-" + std::to_string(::getpid()));
    ~MovieDir()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Built on the first call only. place is declared before path, so its folder exists first and is
// removed last. If the writer fails to open or run, no frames are written but the path is still
// returned; PlaybackAgainstDecode then sees the wrong frame count and skips.
fs::path TheMovie()
{
    static MovieDir place;
    static fs::path path = [] {
        const fs::path dir = place.dir;
        fs::create_directories(dir);
        const fs::path avi = dir / "play.avi";
        CDib picture;
        FillNoisyPicture(picture);
        theAviSettings.codecChoice = kAviMjpeg;
        CAviGraphWriter writer;
        if (writer.Open(picture, avi) && writer.Run()) {
            for (int i = 0; i < kFrames; ++i) {
                // Frame i writes the value i into column i % 600 of the top eight rows, so no two
                // frames within 600 of each other are identical, e.g. frame 601 writes 89 at
                // column 1.
                for (int r = 0; r < 8; ++r)
                    picture.RowPtr(r)[i % 600] = static_cast<std::uint8_t>(i);
                writer.PushBitmap(picture);
            }
        }
        writer.Stop();
        return avi;
    }();
    return path;
}

// A zero interval means playback never waits between frames.
class NoWaitBars : public CImageViewBars {
public:
    int SpeedIntervalMs() const override { return 0; }
};

// Loads the selected row into the view whenever the document reports a current-row selection, and
// counts every successful load in shown. It registers in its constructor and unregisters in its
// destructor, so the document has to outlive it.
class MovieRows : public CDocObserver {
public:
    MovieRows(CZorvelDoc& doc, CCiliaViewLogic& view) : m_doc(doc), m_view(view)
    {
        doc.AddObserver(this);
    }
    ~MovieRows() override { m_doc.RemoveObserver(this); }
    void Select(int row)
    {
        m_doc.m_nCurRow = row;
        // Neighbouring rows are set to -1 past the first and last frame.
        m_doc.m_nRowBelow = row + 1 < kFrames ? row + 1 : -1;
        m_doc.m_nRowAbove = row > 0 ? row - 1 : -1;
        if (m_doc.SeekMovieFrame(row) && m_view.LoadImage(nullptr, 0))
            ++shown;
    }
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
    {
        if (hint == HINT_SELECT_CURRENT_ROW)
            Select(m_doc.m_nCurRow);
    }
    int shown = 0;

private:
    CZorvelDoc& m_doc;
    CCiliaViewLogic& m_view;
};

// The second field of /proc/self/statm is the resident page count; times the page size in KiB it
// becomes KiB, e.g. 4096-byte pages count 4 each. If the file cannot be read, 0 is returned.
long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Each iteration shows row 0, plays the movie through the view until the document stops running,
// then times the bare decode loop and our reader on the same file. Row 0 is shown before the count
// is taken, so a full run adds exactly 999 shown frames.
void PlaybackAgainstDecode(benchmark::State& state)
{
    CZorvelDoc doc;
    CCiliaView view(doc);
    view.resize(700, 520);
    view.show();
    view.Cilia().OnInitialUpdate();
    if (doc.OpenMovieReader(TheMovie().string()) != kFrames) {
        state.SkipWithError("no movie");
        return;
    }
    NoWaitBars bars;
    // The zero-interval bars are detached at the end, before they go out of scope.
    view.Cilia().Edit().SetBars(&bars);
    MovieRows rows(doc, view.Cilia());
    double played = 0, decoded = 0, read = 0;
    long rssFirst = 0, rssLast = 0;
    for (auto _ : state) {
        rows.Select(0);
        QApplication::processEvents();
        const int shownBefore = rows.shown;
        const auto t0 = Clock::now();
        view.Cilia().Edit().StartMovie(1, false);
        while (doc.m_bRunning)
            QApplication::processEvents();
        const auto playedUntil = Clock::now();
        if (rows.shown - shownBefore != kFrames - 1) {
            state.SkipWithError("frames not shown");
            return;
        }
        // Opened before its clock starts, as the player's reader is.
        benchtools::Bare bare(TheMovie());
        int bareFrames = 0;
        const auto t1 = Clock::now();
        while (bare.Next()) {
            bare.Convert();
            benchmark::DoNotOptimize(bare.bgr.data());
            ++bareFrames;
        }
        const auto t2 = Clock::now();
        if (bareFrames != kFrames) {
            state.SkipWithError("bare decode");
            return;
        }
        // Our own reader read frame after frame (it decodes this movie faster than the bare
        // loop converts it), also opened beforehand: the stricter of the two references.
        CMovieReader reader;
        reader.Open(TheMovie().string());
        CDib frame;
        const auto t3 = Clock::now();
        for (int f = 0; f < kFrames; ++f)
            reader.ReadFrame(f, frame);
        const auto t4 = Clock::now();
        played += std::chrono::duration<double>(playedUntil - t0).count();
        decoded += std::chrono::duration<double>(t2 - t1).count();
        read += std::chrono::duration<double>(t4 - t3).count();
        // Memory is sampled after every iteration; growth is the last sample minus the first, so
        // it covers iterations two and three.
        rssLast = ResidentKiB();
        if (!rssFirst)
            rssFirst = rssLast;
    }
    view.Cilia().Edit().SetBars(nullptr);
    const double n = static_cast<double>(state.iterations());
    state.counters["view_fps"] = (kFrames - 1) * n / played;
    state.counters["decode_fps"] = kFrames * n / decoded;
    // View frame rate over decode frame rate, e.g. played 10 s and decoded 5 s gives (999 / 10) /
    // (1000 / 5), about 0.5.
    state.counters["ratio"] = decoded > 0 ? ((kFrames - 1) / played) / (kFrames / decoded) : 0;
    state.counters["read_fps"] = kFrames * n / read;
    state.counters["ratio_to_reader"] = read > 0 ? ((kFrames - 1) / played) / (kFrames / read) : 0;
    state.counters["rss_growth_KiB"] = static_cast<double>(rssLast - rssFirst);
}
// A fixed three iterations, each of which plays the whole movie.
BENCHMARK(PlaybackAgainstDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
