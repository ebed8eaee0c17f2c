// The box tracing run: a cell followed through frames by a box, step by step as the view's
// drawing queues them; its refusals, ends and texts; the pacing by a timer; and a movie made
// with numpy and ffmpeg whose bright ellipse moves on a known path.

#include "TrackingTestSupport.h"

#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "image/MovieReader.h"
#include "platform/Ui.h"
#include "shell/ZoomSpeedBar.h"
#include "support/TestSupport.h"
#include "tracking/BoxTraceRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using trackingtest::MakeGrey;

namespace {

struct Messages : CDocObserver {
    std::vector<std::pair<int, std::string>> texts;
    std::vector<int> hints;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        if (hint >= HINT_MESSAGE_APPEND && hint <= HINT_MESSAGE_ERROR)
            if (const std::string* text = HintAs<const std::string*>(payload))
                texts.emplace_back(hint, *text);
    }
    bool Has(const std::string& text) const
    {
        for (const auto& t : texts)
            if (t.second.find(text) != std::string::npos)
                return true;
        return false;
    }
    int Count(int hint) const
    {
        return static_cast<int>(std::count(hints.begin(), hints.end(), hint));
    }
};

// The image view and the row list as the run sees them: the frames of a movie, one per row;
// selecting the current row shows its frame and sets the row below.
class FakeView : public CBoxTraceView, public CDocObserver {
public:
    explicit FakeView(CZorvelDoc& doc) : m_doc(doc) { doc.AddObserver(this); }
    ~FakeView() override { m_doc.RemoveObserver(this); }

    // What the row list's load of a movie-frame row leaves in the document.
    void Show(int row)
    {
        m_doc.m_nCurRow = row;
        m_doc.m_nRowBelow = row + 1 < static_cast<int>(frames.size()) ? row + 1 : -1;
        m_doc.m_nTrackFirstRow = row;
        m_doc.m_bImageLoaded = 1;
        shown = row;
    }
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
    {
        if (hint == HINT_SELECT_CURRENT_ROW)
            Show(m_doc.m_nCurRow);
    }
    const CDib* ShownImage() override
    {
        return shown >= 0 && shown < static_cast<int>(frames.size()) ? frames[shown].get()
                                                                     : nullptr;
    }
    int ZoomIndex() override { return zoom; }
    void SetZoomIndex(int index) override { zoom = index; }
    bool FastHeld() override { return fast; }
    void SetRepost(bool on) override { repost = on; }
    void QueueStepIn(int ms) override { timers.push_back(ms); }
    void Invalidate() override {}

    // The view's drawing after each frame: the next step while the flag is set.
    int RunSteps(CBoxTraceRun& run, int limit = 100000)
    {
        int steps = 0;
        while (repost && steps < limit) {
            repost = false;
            run.Step(*this);
            ++steps;
        }
        return steps;
    }

    std::vector<std::unique_ptr<CDib>> frames;
    int shown = -1;
    int zoom = 2;
    bool fast = true;
    bool repost = false;
    std::vector<int> timers;

private:
    CZorvelDoc& m_doc;
};

// A bright smooth blob centred at (x, y) = (row, column) on a dark level.
std::unique_ptr<CDib> Blob(int width, int height, double x, double y)
{
    return MakeGrey(width, height, [x, y](int row, int column) {
        const double dx = (row - x) / 3.5, dy = (column - y) / 5.0;
        return 30 + 170 * std::exp(-std::pow(dx * dx + dy * dy, 1.5));
    });
}

struct Fixture : ::testing::Test {
    CZorvelDoc doc;
    Messages log;
    platform::ScopedRecordingUi ui;
    FakeView view{doc};
    std::uint64_t now = 100000;
    CProcessParams savedProcess = theProcessParams;

    void SetUp() override
    {
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        doc.AddObserver(&log);
        BoxTraceState() = CBoxTraceState();
        BoxTraceState().clock = [this] { return now; };
        doc.m_docParams.movie_message = 0;
        doc.m_docParams.movie_grid = 0;
        doc.m_docParams.movie_xya = 0;
        doc.m_docParams.movie_ellipse = 0;
        theProcessParams.box_trace_limit_enable = 0;
    }
    void TearDown() override
    {
        doc.RemoveObserver(&log);
        BoxTraceState() = CBoxTraceState();
        theProcessParams = savedProcess;
    }
    CElement* AddBox(double x, double y, double halfWidth, double halfHeight)
    {
        return doc.RegisterFigure(
            std::make_unique<CBoxTrace>(x, y, x + halfWidth, y + halfHeight, 0x0000FF, 1), 1, 0);
    }
    CFigureList& Track() { return *doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF); }
};

using BoxTrace = Fixture;

}  // namespace

TEST_F(BoxTrace, FollowsAMovingCellToTheEndOfTheMovie)
{
    for (int n = 0; n < 12; ++n)
        view.frames.push_back(Blob(120, 80, 30 + 2.5 * n, 40 + 0.7 * n));
    CBoxTraceRun run(doc);
    // No frame loaded, then a frame without a box: nothing to start.
    EXPECT_FALSE(run.CanStart(view));
    view.Show(0);
    EXPECT_FALSE(run.CanStart(view));
    // A box drawn on the movie frame the user loaded: Start is enabled.
    AddBox(30, 40, 7, 10);
    ASSERT_TRUE(run.CanStart(view));
    // Only a frame of a movie or stack starts a track.
    doc.m_nTrackFirstRow = -1;
    EXPECT_FALSE(run.CanStart(view));
    view.Show(0);
    run.Start(view);
    EXPECT_EQ(doc.m_nRangeFirst, 0);
    EXPECT_EQ(doc.m_bBoxTracing, 1);
    EXPECT_TRUE(log.Has("Starting\n<0>: Chi-sq / dof\n"));
    view.RunSteps(run);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    EXPECT_EQ(doc.m_bRunning, 0);
    EXPECT_EQ(BoxTraceState().traceEnded, 1);
    EXPECT_TRUE(log.Has("End of tracing! ムービーが終了しました。\n\n"));
    EXPECT_EQ(log.Count(HINT_REGISTER_TRACED_BOXES), 1);
    // One track point per frame, each at the cell's centre.
    ASSERT_EQ(Track().size(), 12u);
    for (int n = 0; n < 12; ++n) {
        const Vec2 p = Track()[n]->GetPosition();
        EXPECT_NEAR(p.real(), 30 + 2.5 * n, 0.2) << n;
        EXPECT_NEAR(p.imag(), 40 + 0.7 * n, 0.2) << n;
    }
    // The track's frames are marked for its registration.
    EXPECT_EQ(doc.m_nRangeFirst, 0);
    EXPECT_EQ(doc.m_nRangeLast, 11);
    EXPECT_EQ(log.Count(HINT_ROW_NOT_EDITABLE), 0);
}

TEST_F(BoxTrace, RefusalsAndSilentEnds)
{
    for (int n = 0; n < 30; ++n)
        view.frames.push_back(Blob(120, 80, 30 + n, 40));
    view.Show(0);
    CBoxTraceRun run(doc);
    // 3 samples are refused, 4 accepted.
    AddBox(30, 40, 0, 1);
    run.Start(view);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Box is too small! Minimum 4 pixels.\n");
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    EXPECT_EQ(CBoxTrace(30, 40, 30, 41, 0, 1).BuildAreaSamples(), 3);
    ASSERT_EQ(CBoxTrace(30, 40, 30, 41.5, 0, 1).BuildAreaSamples(), 4);
    AddBox(30, 40, 0, 1.5);
    run.Start(view);
    EXPECT_EQ(doc.m_bBoxTracing, 1);
    run.EscBoxTrace(view);
    EXPECT_EQ(ui.messages.size(), 1u);
    // A frame limit of 5: the run ends silently with the fifth track point.
    AddBox(30, 40, 7, 10);
    theProcessParams.box_trace_limit_enable = 1;
    theProcessParams.box_trace_limit_value = 5;
    run.Start(view);
    view.RunSteps(run);
    EXPECT_EQ(Track().size(), 5u);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    EXPECT_FALSE(log.Has("End of tracing!"));
    // Starting on the last frame ends at once, and marks no frames for a track.
    run.EscChainTrace();
    ASSERT_EQ(doc.m_nRangeFirst, -1);
    view.Show(29);
    run.Start(view);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    EXPECT_FALSE(view.repost);
    EXPECT_EQ(doc.m_nRangeFirst, -1);
}

TEST_F(BoxTrace, LosingTheCellLeavingTheFrameAndFlatFrames)
{
    // The cell vanishes on frame 3 (a flat frame): lost, with the figures' report.
    for (int n = 0; n < 3; ++n)
        view.frames.push_back(Blob(120, 80, 30 + n, 40));
    view.frames.push_back(MakeGrey(120, 80, [](int, int) { return 30.0; }));
    view.frames.push_back(Blob(120, 80, 34, 40));
    view.Show(0);
    AddBox(30, 40, 7, 10);
    CBoxTraceRun run(doc);
    run.Start(view);
    view.RunSteps(run);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    EXPECT_TRUE(log.Has("End of tracing! 見失いました。")) << log.texts.back().second;
    EXPECT_EQ(Track().size(), 3u);
    // The row list is told to beep and select the current row again.
    EXPECT_EQ(log.Count(HINT_ROW_NOT_EDITABLE), 1);

    // A cell swimming out of the frame: the box leaves it.
    log.texts.clear();
    view.frames.clear();
    for (int n = 0; n < 20; ++n)
        view.frames.push_back(Blob(120, 80, 40, 90 + 4 * n));
    view.Show(0);
    AddBox(40, 90, 7, 10);
    run.Start(view);
    view.RunSteps(run);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    EXPECT_TRUE(log.Has("コマからはみ出しました。")) << log.texts.back().second;
    EXPECT_EQ(log.Count(HINT_ROW_NOT_EDITABLE), 2);
}

TEST_F(BoxTrace, PacedByATimerAndCtrlGoesFast)
{
    for (int n = 0; n < 4; ++n)
        view.frames.push_back(Blob(120, 80, 30 + n, 40));
    view.Show(0);
    AddBox(30, 40, 7, 10);
    CBoxTraceRun run(doc);
    view.fast = false;
    run.Start(view);
    const int interval = BoxTraceIntervalMs(ZoomSpeedBar().SpeedIndex());
    now += 1;
    // Too early: a timer for the rest of the interval, the frame stays.
    view.RunSteps(run);
    ASSERT_EQ(view.timers.size(), 1u);
    EXPECT_EQ(view.timers[0], interval - 1);
    EXPECT_EQ(view.shown, 0);
    // The timer fires after the interval: the step goes on.
    now += static_cast<std::uint64_t>(interval);
    run.Step(view);
    EXPECT_EQ(view.shown, 1);
    // Ctrl held: no waiting, the zoom becomes at least x1.0.
    view.fast = true;
    view.RunSteps(run);
    EXPECT_EQ(view.shown, 3);
    EXPECT_GE(view.zoom, 4);
    EXPECT_EQ(BoxTraceIntervalMs(0), 3333);
    EXPECT_EQ(BoxTraceIntervalMs(21), 17);
}

TEST_F(BoxTrace, EscStopsAndRegistersAndAStepAfterTheFigureWentEndsTheRun)
{
    for (int n = 0; n < 10; ++n)
        view.frames.push_back(Blob(120, 80, 30 + n, 40));
    view.Show(0);
    AddBox(30, 40, 7, 10);
    CBoxTraceRun run(doc);
    run.Start(view);
    view.repost = false;
    run.Step(view);
    // Esc many times: the first ends the run, the others find nothing to do.
    for (int i = 0; i < 100; ++i)
        run.EscBoxTrace(view);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    EXPECT_FALSE(view.repost);
    EXPECT_GE(log.Count(HINT_REGISTER_TRACED_BOXES), 1);
    // A run whose box went (a new document) ends at its next step.
    run.Start(view);
    doc.ClearImageFigures();
    view.RunSteps(run);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
    // Esc of the chain trace empties the track.
    ASSERT_FALSE(Track().empty());
    run.EscChainTrace();
    EXPECT_TRUE(Track().empty());
    EXPECT_EQ(doc.m_nRangeFirst, -1);
    EXPECT_EQ(doc.m_nRangeLast, -1);
}

TEST_F(BoxTrace, SyntheticMovieFromNumpyAndFfmpeg)
{
    if (!testsupport::HasTool("ffmpeg") || !testsupport::HasPythonModule("numpy")) {
        if (testsupport::ToolsRequired())
            FAIL() << "ffmpeg and numpy are needed";
        GTEST_SKIP() << "ffmpeg or numpy missing";
    }
    testsupport::TempDir dir;
    // A bright ellipse on a known path with noise, 40 frames of 160 x 96 grey, lossless.
    const char* script = R"(
import sys, numpy as np
out, truth = sys.argv[1], sys.argv[2]
rng = np.random.default_rng(7)
h, w, n = 96, 160, 40
yy, xx = np.mgrid[0:h, 0:w].astype(float)
with open(out, 'wb') as f, open(truth, 'w') as t:
    for k in range(n):
        cx, cy = 40 + 1.7 * k, 48 + 10 * np.sin(k / 6.0)
        r2 = ((xx - cx) / 6.0) ** 2 + ((yy - cy) / 4.0) ** 2
        v = 35 + 165 * np.exp(-r2 ** 1.5) + rng.normal(0, 2.0, (h, w))
        f.write(np.clip(np.rint(v), 0, 255).astype(np.uint8).tobytes())
        t.write('%.6f %.6f\n' % (cx, cy))
)";
    const auto raw = dir / "frames.raw";
    const auto truth = dir / "truth.txt";
    auto py = testsupport::RunPython(script, {raw.string(), truth.string()});
    ASSERT_EQ(py.exitCode, 0) << py.err;
    const auto movie = dir / "cell.avi";
    auto ff = testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                    "gray", "-s", "160x96", "-r", "25", "-i", raw.string(), "-c:v",
                                    "ffv1", "-pix_fmt", "gray", movie.string()});
    ASSERT_EQ(ff.exitCode, 0) << ff.err;
    std::vector<Vec2> centres;
    {
        std::ifstream in(truth);
        double x, y;
        while (in >> x >> y)
            centres.emplace_back(x, y);
    }
    ASSERT_EQ(centres.size(), 40u);
    CMovieReader reader;
    ASSERT_EQ(reader.Open(movie.string()), 1);
    for (std::int64_t n = 0; n <= reader.m_lastFrame; ++n) {
        auto frame = std::make_unique<CDib>();
        CDib decoded;
        ASSERT_TRUE(reader.ReadFrame(n, decoded)) << n;
        if (decoded.GetBitCount() == 8)
            ASSERT_TRUE(frame->CopyFrom(&decoded));
        else
            ASSERT_TRUE((frame = std::make_unique<CDib>(decoded.GetWidth(), decoded.GetHeight(), 8))
                            ->ConvertToGrey(&decoded));
        view.frames.push_back(std::move(frame));
    }
    ASSERT_EQ(view.frames.size(), 40u);
    view.Show(0);
    // Figures stand at (row, column): the truth is (column, row).
    AddBox(centres[0].imag(), centres[0].real(), 8, 12);
    CBoxTraceRun run(doc);
    run.Start(view);
    view.RunSteps(run);
    EXPECT_TRUE(log.Has("End of tracing! ムービーが終了しました。"));
    ASSERT_EQ(Track().size(), 40u);
    for (std::size_t n = 0; n < 40; ++n) {
        const Vec2 p = Track()[n]->GetPosition();
        EXPECT_NEAR(p.real(), centres[n].imag(), 0.5) << n;
        EXPECT_NEAR(p.imag(), centres[n].real(), 0.5) << n;
    }
}

TEST_F(BoxTrace, QueueRunOverTenThousandItemsThatEndAtOnce)
{
    // Every queued item stands on the movie's last frame: each ends at once, and the next one
    // starts from the event loop, never nested.
    view.frames.push_back(Blob(120, 80, 30, 40));
    view.Show(0);
    AddBox(30, 40, 7, 10);
    CBoxTraceRun run(doc);
    struct Driver : CDocObserver {
        FakeView* view;
        CBoxTraceRun* run;
        int starts = 0;
        void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
        {
            if (hint == HINT_LOAD_NEXT_QUEUED_ROW)
                view->Show(0);
            if (hint == HINT_BOX_TRACE_STEP) {
                ++starts;
                run->Start(*view);
            }
        }
    } driver;
    driver.view = &view;
    driver.run = &run;
    doc.AddObserver(&driver);
    ui.queuePosts = true;
    for (int i = 0; i < 10000; ++i)
        doc.m_itemQueue.push_back(i);
    StartNextQueuedItem(doc);
    while (ui.RunPosted() > 0) {
    }
    doc.RemoveObserver(&driver);
    EXPECT_EQ(driver.starts, 10000);
    EXPECT_TRUE(doc.m_itemQueue.empty());
    EXPECT_EQ(BoxTraceState().queueRun, 0);
    EXPECT_EQ(BoxTraceState().traceEnded, 1);
    EXPECT_EQ(doc.m_bBoxTracing, 0);
}
