// A chain-tracing run from start to report: the start path taken from the image's figures, the
// worker thread tracing a synthetic flagellum and handing its points over through the poster,
// the receiver's figures and report, stops, queue runs, rows that cannot be traced and the
// close that joins the worker.

#include "TrackingTestSupport.h"

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "platform/Ui.h"
#include "shell/CloseSequence.h"
#include "shell/ShellDoc.h"
#include "tracking/ChainRun.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using trackingtest::MakeGrey;

namespace {

struct HintLog : CDocObserver {
    std::vector<int> hints;
    std::vector<int> queuedRows;
    std::vector<std::string> messages;
    std::function<void(int)> onHint;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        if (hint == HINT_LOAD_NEXT_QUEUED_ROW)
            if (int* row = HintAs<int*>(payload))
                queuedRows.push_back(*row);
        if (hint == HINT_MESSAGE_HIT || hint == HINT_MESSAGE_ERROR)
            if (const std::string* text = HintAs<const std::string*>(payload))
                messages.push_back(*text);
        if (onHint)
            onHint(hint);
    }
    int Count(int hint) const
    {
        return static_cast<int>(std::count(hints.begin(), hints.end(), hint));
    }
};

// The flagellum: row = 60 + 15 sin(column / 25) (figures stand at (row, column)).
double CurveY(double x)
{
    return 60.0 + 15.0 * std::sin(x / 25.0);
}

std::unique_ptr<CDib> CurveImage()
{
    return MakeGrey(220, 120, [](int row, int column) {
        const double slope = 15.0 / 25.0 * std::cos(column / 25.0);
        const double d = (row - CurveY(column)) / std::sqrt(1.0 + slope * slope);
        return 20 + 160 * std::exp(-d * d / (2 * 1.5 * 1.5));
    });
}

struct Fixture : ::testing::Test {
    CZorvelDoc doc;
    CShellDocExtras extras;
    HintLog log;
    platform::ScopedRecordingUi ui;
    std::unique_ptr<CChainTracking> tracking;
    std::unique_ptr<CDib> image = CurveImage();
    TracerSettings settings = trackingtest::Settings();
    int registrations = 0;

    void SetUp() override
    {
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        ui.queuePosts = true;
        doc.AddObserver(&log);
        CChainTracking::Host host;
        host.registerSelectedKinds = [this](int) {
            ++registrations;
            return 1;
        };
        tracking = std::make_unique<CChainTracking>(doc, extras, host);
        SetChainMessageHandler(tracking.get());
    }
    void TearDown() override
    {
        if (extras.chainWorker)
            StopChainWorker(doc, extras, true);
        ui.RunPosted();
        SetChainMessageHandler(nullptr);
        doc.RemoveObserver(&log);
    }

    void Add(int kind, double x, double y)
    {
        std::unique_ptr<CElement> figure;
        if (kind == ID_FIG_CBASE)
            figure = std::make_unique<CChainBase>(x, y, 0, 1);
        else if (kind == ID_FIG_CRESTART)
            figure = std::make_unique<CChainRestart>(
                x, y, 0, 1, *doc.GetChainSlot(ID_FIG_CRESTART, LAYER_BMP), nullptr);
        else
            figure = std::make_unique<CDotEnd>(x, y, 0, 1);
        ASSERT_NE(doc.RegisterFigure(std::move(figure), 1, 0), nullptr);
    }
    void AddFlagellum()
    {
        for (double c : {20.0, 30.0, 40.0})
            Add(ID_FIG_CBASE, CurveY(c), c);
        Add(ID_FIG_DEND, CurveY(190.0), 190.0);
    }
    // The user-interface thread's side until `reports` reports are in (or a generous limit).
    void RunUntilReported(int reports)
    {
        for (int i = 0; i < 50000 && static_cast<int>(log.messages.size()) < reports; ++i)
            if (ui.RunPosted() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        ui.RunPosted();
    }
    // Until the worker has handed its next point over and had its answer. Only the posts
    // queued so far run: the worker's next point, posted in answer, waits for the next call,
    // so a busy machine cannot let the run reach its end here.
    void WaitForNextPoint()
    {
        for (int i = 0; i < 50000 && ui.RunPostedOnce() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    CFigureList& Restarts() { return *doc.GetFigureList(ID_FIG_CRESTART, LAYER_BMP); }
};

using ChainRun = Fixture;

}  // namespace

TEST(ChainRunReport, TextsOfARunThatEnded)
{
    ChainRunStats s;
    s.rowNumber = 12;
    s.rowName = "a.bmp";
    s.report.hits = 3;
    s.report.misses = 1;
    s.report.pointCount = 4;
    s.report.sigmaSum = 2;
    s.report.peakSum = 400;
    s.report.baseSum = 40;
    s.startMs = 1000;
    s.report.firstEndPass = 3;
    s.report.frameOut = 1;
    s.report.handoverText = "|m1|";
    s.report.endText = "|m2|";
    EXPECT_EQ(ChainReportText(s, 2250),
              "12 a.bmp終端に達しました。フレームアウトしました！|m1||m2|"
              "  hit:     3  err:     1  total     4\n"
              "  sigma:0.500000 peak:100.000000  base10.000000\n"
              "     1.250 秒\n");
    s.report.secondEndPass = 4;
    s.report.frameOut = 0;
    EXPECT_EQ(ChainReportText(s, 2250).rfind("12 a.bmp終端 2 に達しました。|m1|", 0), 0u);
    // A run that stopped before its first point averages nothing (no NaN in the report).
    ChainRunStats empty;
    const std::string text = ChainReportText(empty, 0);
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
}

TEST_F(ChainRun, StartPathFromTheImagesFigures)
{
    // One restart point and two base points: the restart point goes, the bases are the path.
    Add(ID_FIG_CRESTART, 5, 5);
    Add(ID_FIG_CBASE, 10, 20);
    Add(ID_FIG_CBASE, 11, 30);
    for (int i = 0; i < 3; ++i)
        Add(ID_FIG_DEND, 50.0 + i, 60);
    ChainRunInputs in = CollectChainRunInputs(doc, 5.0);
    EXPECT_TRUE(Restarts().empty());
    EXPECT_EQ(in.path, (std::vector<Vec2>{{10, 20}, {11, 30}}));
    // Three ending points: the first two in list order.
    EXPECT_EQ(in.endingCount, 2);
    EXPECT_EQ(in.endings[0], Vec2(50, 60));
    EXPECT_EQ(in.endings[1], Vec2(51, 60));

    // Restart points r1 .. r5, step 5: r4 and r5 always end the path; r3 joins only when at
    // least 10 from r4; the first closer one ends the collection and stays.
    struct Case {
        std::vector<double> xs;  // r1 .. r5 down a column
        std::vector<double> path;
        std::size_t left;
    } cases[] = {
        {{0, 20, 40, 60, 80}, {0, 20, 40, 60, 80}, 0},
        {{0, 20, 55, 60, 80}, {60, 80}, 3},
        {{0, 45, 50, 60, 80}, {50, 60, 80}, 2},
    };
    for (const Case& c : cases) {
        doc.ClearKindFigures(doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP), 0);
        doc.SetChainSlot(ID_FIG_CRESTART, nullptr, LAYER_BMP);
        for (double x : c.xs)
            Add(ID_FIG_CRESTART, x, 7);
        in = CollectChainRunInputs(doc, 5.0);
        std::vector<double> columns;
        for (const Vec2& p : in.path)
            columns.push_back(p.real());
        EXPECT_EQ(columns, c.path);
        EXPECT_EQ(Restarts().size(), c.left);
    }
}

TEST_F(ChainRun, TracesASyntheticFlagellumOnTheWorkerThread)
{
    AddFlagellum();
    ASSERT_EQ(StartChainTracing(doc, extras, image.get(), settings), ChainStart::Started);
    EXPECT_EQ(doc.m_bWorkerRunning, 1);
    // The start point is registered at once.
    ASSERT_EQ(Restarts().size(), 1u);
    RunUntilReported(1);
    EXPECT_EQ(doc.m_bWorkerRunning, 0);
    EXPECT_EQ(extras.chainWorker, nullptr);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.Count(HINT_MESSAGE_HIT), 1) << log.messages[0];
    EXPECT_NE(log.messages[0].find("終端に達しました。"), std::string::npos) << log.messages[0];
    EXPECT_EQ(log.Count(HINT_TRACKING_FINISHED), 1);
    EXPECT_EQ(registrations, 1);
    // Every traced point lies within 1 px of the curve, and the chain reaches the end.
    ASSERT_GT(Restarts().size(), 100u);
    for (std::size_t i = 0; i < Restarts().size(); ++i) {
        const Vec2 p = Restarts()[i]->GetPosition();
        EXPECT_NEAR(p.real(), CurveY(p.imag()), 1.0) << i << " " << p;
    }
    EXPECT_GT(Restarts().back()->GetPosition().imag(), 185.0);
    // Chained in order, each after the one before.
    EXPECT_EQ(Restarts()[2]->GetPrev(), Restarts()[1]);
    const ChainReport& r = tracking->LastStats().report;
    EXPECT_EQ(r.hits + r.misses + 1, static_cast<int>(Restarts().size()));
}

TEST_F(ChainRun, StopMidRunThenRestartFromTheTracedPoints)
{
    AddFlagellum();
    extras.queueRunFlag = 1;
    doc.m_itemQueue = {4, 5};
    FindToolEntry(ID_FIG_CRESTART, LAYER_BMP)->selected = 1;
    ASSERT_EQ(StartChainTracing(doc, extras, image.get(), settings), ChainStart::Started);
    // Let some points arrive, then stop (Esc pressed many times on the way).
    for (int i = 0; i < 30; ++i) {
        WaitForNextPoint();
    }
    for (int i = 0; i < 100; ++i)
        StopChainWorker(doc, extras, false);
    RunUntilReported(2);
    EXPECT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(log.Count(HINT_MESSAGE_ERROR), 2);
    EXPECT_EQ(log.Count(HINT_TRACKING_FINISHED), 0);
    EXPECT_EQ(extras.queueRunFlag, 0);
    EXPECT_EQ(doc.m_itemQueue.size(), 2u);
    EXPECT_EQ(log.Count(HINT_START_TRACKING), 0);
    // Without the option, restart points of a broken-off run are not registered.
    EXPECT_EQ(FindToolEntry(ID_FIG_CRESTART, LAYER_BMP)->selected, 0);
    const std::size_t stoppedAt = Restarts().size();
    ASSERT_GT(stoppedAt, 2u);
    EXPECT_EQ(extras.chainWorker, nullptr);

    // A new run starts from the traced points and finishes the flagellum.
    log.messages.clear();
    ASSERT_EQ(StartChainTracing(doc, extras, image.get(), settings), ChainStart::Started);
    RunUntilReported(1);
    EXPECT_EQ(log.Count(HINT_MESSAGE_HIT), 1);
    EXPECT_GT(Restarts().back()->GetPosition().imag(), 185.0);
    for (std::size_t i = 0; i < Restarts().size(); ++i) {
        const Vec2 p = Restarts()[i]->GetPosition();
        EXPECT_NEAR(p.real(), CurveY(p.imag()), 1.0) << i << " " << p;
    }
}

TEST_F(ChainRun, QueueRunTracesEachRowAndSkipsRowsWithoutStartPoints)
{
    AddFlagellum();
    extras.queueRunFlag = 1;
    doc.m_itemQueue = {5, 6};
    int starts = 0;
    // The image view's part: each start hint starts a run on the row loaded; row 6 has lost
    // its figures.
    log.onHint = [&](int hint) {
        if (hint == HINT_LOAD_NEXT_QUEUED_ROW && log.queuedRows.back() == 6) {
            doc.ClearKindFigures(doc.FindToolEntry(ID_FIG_CBASE, LAYER_BMP), 0);
            doc.ClearKindFigures(doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP), 0);
            doc.SetChainSlot(ID_FIG_CRESTART, nullptr, LAYER_BMP);
        }
        if (hint == HINT_START_TRACKING) {
            ++starts;
            StartChainTracing(doc, extras, image.get(), settings);
        }
    };
    ASSERT_EQ(StartChainTracing(doc, extras, image.get(), settings), ChainStart::Started);
    RunUntilReported(3);
    log.onHint = nullptr;
    EXPECT_EQ(log.queuedRows, (std::vector<int>{5, 6}));
    EXPECT_EQ(starts, 2);
    // Two reports and one message naming the skipped row.
    ASSERT_EQ(log.messages.size(), 3u);
    EXPECT_NE(log.messages[2].find("飛ばします"), std::string::npos) << log.messages[2];
    EXPECT_EQ(doc.m_bWorkerRunning, 0);
    EXPECT_EQ(extras.chainWorker, nullptr);
}

TEST_F(ChainRun, QueuedRowWhoseImageCannotBeTracedIsSkippedAndTheRunGoesOn)
{
    // The row that cannot be traced in the middle of the queue and at its end: either way the
    // other rows are traced and the queue run ends with Start usable again.
    struct Case {
        std::vector<int> queue;
        int colourRow;
        int traced;
    } cases[] = {{{5, 6, 7}, 6, 3}, {{5, 6}, 6, 2}};
    CDib colour(220, 120, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colourRow);
        log.messages.clear();
        log.queuedRows.clear();
        ui.messages.clear();
        doc.ClearKindFigures(doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP), 0);
        doc.SetChainSlot(ID_FIG_CRESTART, nullptr, LAYER_BMP);
        doc.ClearKindFigures(doc.FindToolEntry(ID_FIG_CBASE, LAYER_BMP), 0);
        doc.ClearKindFigures(doc.FindToolEntry(ID_FIG_DEND, LAYER_BMP), 0);
        AddFlagellum();
        BeginChainQueue(extras);
        doc.m_itemQueue.assign(c.queue.begin(), c.queue.end());
        int row = 4;
        // The image view's part: the loaded row's image is traced; one row's is colour.
        log.onHint = [&](int hint) {
            if (hint == HINT_LOAD_NEXT_QUEUED_ROW)
                row = log.queuedRows.back();
            if (hint == HINT_START_TRACKING) {
                // Each row starts from its own base points, as a fresh row would.
                doc.ClearKindFigures(doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP), 0);
                doc.SetChainSlot(ID_FIG_CRESTART, nullptr, LAYER_BMP);
                StartChainTracing(doc, extras, row == c.colourRow ? &colour : image.get(),
                                  settings);
            }
        };
        ASSERT_EQ(StartChainTracing(doc, extras, image.get(), settings), ChainStart::Started);
        // The traced rows' reports and the line naming the skipped row.
        RunUntilReported(c.traced + 1);
        for (int i = 0; i < 100 && (extras.queueRunFlag || doc.m_bWorkerRunning); ++i)
            if (ui.RunPosted() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        log.onHint = nullptr;
        EXPECT_EQ(log.queuedRows, c.queue);
        ASSERT_EQ(log.messages.size(), static_cast<std::size_t>(c.traced + 1));
        int reached = 0, skipped = 0;
        for (const std::string& m : log.messages) {
            reached += m.find("終端に達しました。") != std::string::npos;
            skipped += m.find("不適切な BMP なので飛ばします") != std::string::npos;
        }
        EXPECT_EQ(reached, c.traced);
        EXPECT_EQ(skipped, 1);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "トラッキングには不適切な BMP です！\n");
        EXPECT_EQ(extras.queueRunFlag, 0);
        EXPECT_TRUE(doc.m_itemQueue.empty());
        EXPECT_EQ(doc.m_bWorkerRunning, 0);
        EXPECT_EQ(extras.chainWorker, nullptr);
    }
}

TEST_F(ChainRun, AQueueOfRowsThatCannotBeTracedShowsItsBoxOnceARun)
{
    // Every row colour, as a colour movie's frames are: each row is named, the box comes once
    // in each queue run, and a single run afterwards still has its box.
    AddFlagellum();
    CDib colour(220, 120, 24);
    log.onHint = [&](int hint) {
        if (hint == HINT_START_TRACKING) {
            EXPECT_EQ(StartChainTracing(doc, extras, &colour, settings), ChainStart::NoImage);
        }
    };
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        log.messages.clear();
        ui.messages.clear();
        BeginChainQueue(extras);
        doc.m_itemQueue.assign({5, 6, 7, 8, 9});
        ContinueChainQueue(doc, extras);
        while (ui.RunPosted() > 0) {
        }
        ASSERT_EQ(log.messages.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_NE(log.messages[i].find("不適切な BMP なので飛ばします"), std::string::npos)
                << log.messages[i];
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "トラッキングには不適切な BMP です！\n");
        EXPECT_EQ(extras.queueRunFlag, 0);
        EXPECT_EQ(doc.m_bWorkerRunning, 0);
    }
    log.onHint = nullptr;
    ui.messages.clear();
    EXPECT_EQ(StartChainTracing(doc, extras, &colour, settings), ChainStart::NoImage);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "トラッキングには不適切な BMP です！\n");
}

TEST_F(ChainRun, RefusesUnsuitableImagesAndASecondWorker)
{
    AddFlagellum();
    CDib colour(50, 40, 24);
    EXPECT_EQ(StartChainTracing(doc, extras, &colour, settings), ChainStart::NoImage);
    EXPECT_EQ(StartChainTracing(doc, extras, nullptr, settings), ChainStart::NoImage);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "トラッキングには不適切な BMP です！\n");
    EXPECT_EQ(doc.m_bWorkerRunning, 0);
    EXPECT_EQ(Restarts().size(), 0u);
    ASSERT_EQ(StartChainTracing(doc, extras, image.get(), settings), ChainStart::Started);
    EXPECT_EQ(StartChainTracing(doc, extras, image.get(), settings), ChainStart::Busy);
    RunUntilReported(1);
}

TEST_F(ChainRun, ClosingStopsLetsContinueAndJoinsTheWorker)
{
    struct Steps : CCloseSteps {
        void RemovePendingSteps() override {}
        void SaveFrameSettings() override {}
        bool CanCloseFrame() override { return false; }
    } steps;
    AddFlagellum();
    ASSERT_EQ(StartChainTracing(doc, extras, image.get(), settings), ChainStart::Started);
    WaitForNextPoint();
    EXPECT_FALSE(RunCloseSequence(doc, extras, steps, {}));
    EXPECT_TRUE(doc.m_evStop.IsSet());
    // The user cancelled: the program runs on, and the worker's last posts still report.
    RunUntilReported(2);
    EXPECT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(extras.chainWorker, nullptr);
    EXPECT_EQ(doc.m_bWorkerRunning, 0);
}

TEST_F(ChainRun, TenThousandQueuedRowsWithoutStartPointsAreSkippedOneByOne)
{
    // No start points at all: every row is skipped with its message, from the event loop.
    extras.queueRunFlag = 1;
    for (int i = 0; i < 10000; ++i)
        doc.m_itemQueue.push_back(i);
    log.onHint = [&](int hint) {
        if (hint == HINT_START_TRACKING) {
            EXPECT_EQ(StartChainTracing(doc, extras, image.get(), settings),
                      ChainStart::MissingPoints);
        }
    };
    ContinueChainQueue(doc, extras);
    while (ui.RunPosted() > 0) {
    }
    log.onHint = nullptr;
    EXPECT_EQ(log.queuedRows.size(), 10000u);
    EXPECT_EQ(log.messages.size(), 10000u);
    EXPECT_EQ(extras.queueRunFlag, 0);
    EXPECT_EQ(doc.m_bWorkerRunning, 0);
    EXPECT_EQ(extras.chainWorker, nullptr);
}

// A chain started beside the image: the tracer's notice is answered before anything of the
// run's end (its report, the registration of the traced kinds), although the notice's box runs
// the user-interface thread's queue while it is up, as a modal box's loop does.
TEST_F(ChainRun, TheOutOfAreaNoticeIsAnsweredBeforeTheRunEnds)
{
    // The posts wait in a queue of their own, taken one at a time, so that a box shown by one
    // of them still finds the others queued.
    struct LoopingBoxes : platform::RecordingUi {
        std::mutex mutex;
        std::deque<std::function<void()>> queue;
        std::atomic<int> posts{0};
        std::function<void()> whileUp;
        void Post(std::function<void()> call) override
        {
            {
                std::lock_guard lock(mutex);
                queue.push_back(std::move(call));
            }
            ++posts;
        }
        bool RunOne()
        {
            std::function<void()> call;
            {
                std::lock_guard lock(mutex);
                if (queue.empty())
                    return false;
                call = std::move(queue.front());
                queue.pop_front();
            }
            call();
            return true;
        }
        platform::Answer MessageBox(std::string_view text, std::string_view caption,
                                    platform::Icon icon, platform::Buttons buttons) override
        {
            // The worker's two posts, the notice and the run's end, are in; the box's loop runs
            // what is queued.
            for (int i = 0; i < 200000 && posts < 2; ++i)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            while (RunOne()) {
            }
            if (whileUp)
                whileUp();
            return RecordingUi::MessageBox(text, caption, icon, buttons);
        }
    } boxes;
    platform::UiHandler* previous = platform::SetUiHandler(&boxes);
    // Two base points and the end point to the right of the 220 x 120 image.
    Add(ID_FIG_CBASE, 60.0, 300.0);
    Add(ID_FIG_CBASE, 60.0, 320.0);
    Add(ID_FIG_DEND, 60.0, 400.0);
    std::size_t reportsWhileUp = 99;
    int registrationsWhileUp = 99;
    boxes.whileUp = [&] {
        reportsWhileUp = log.messages.size();
        registrationsWhileUp = registrations;
    };
    ASSERT_EQ(StartChainTracing(doc, extras, image.get(), settings), ChainStart::Started);
    for (int i = 0; i < 200000 && log.messages.empty(); ++i)
        if (!boxes.RunOne())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    platform::SetUiHandler(previous);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].text,
              "Scanning out of area!\n\nAdjust the size of tracking box.\n");
    EXPECT_EQ(reportsWhileUp, 0u);
    EXPECT_EQ(registrationsWhileUp, 0);
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(doc.m_bWorkerRunning, 0);
}
