#include "shell/ChainTracking.h"

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "platform/Ui.h"
#include "shell/CloseSequence.h"
#include "shell/ShellDoc.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Records every hint the document sends. It keeps the int payload of queued-row hints and any
// string payload as a report message; onHint lets a test act inside the notification, such as
// starting the next worker.
struct HintLog : CDocObserver {
    std::vector<int> hints;
    std::vector<int> queuedRows;
    std::vector<std::string> messages;
    std::function<void(int)> onHint;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        // Only queued-row hints have their int payload kept; int payloads of other hints are
        // ignored.
        if (hint == HINT_LOAD_NEXT_QUEUED_ROW)
            if (int* row = HintAs<int*>(payload))
                queuedRows.push_back(*row);
        // Any hint carrying a string counts as a report, and RunUntilReported waits on the size of
        // this vector.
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

// A worker that traces given points the way the real one hands them over: post, wait for the
// frame's go-on, look at the stop event.
class StandInWorker : public CChainWorker {
public:
    // The row fields of m_stats are set before the thread starts, so the first report already has
    // them.
    StandInWorker(CZorvelDoc& doc, std::vector<Vec2> points, bool reachEnd, int rowNumber)
    {
        m_stats.rowNumber = rowNumber;
        m_stats.rowName = "cell.bmp";
        m_stats.startMs = 1000;
        m_thread = std::thread([this, &doc, points = std::move(points), reachEnd] {
            bool stopped = false;
            // For each point the worker checks stop, posts Hit, blocks until the frame answers,
            // and only then counts the point.
            for (const Vec2& p : points) {
                // Checking stop before each post means a stop raised during a wait ends the run
                // after the current point at most.
                if (doc.m_evStop.IsSet()) {
                    stopped = true;
                    break;
                }
                PostChainMessage(ChainMessage::Hit, EncodeChainPoint(p.real(), p.imag()));
                // Blocks until the frame's handler sets the continue event.
                doc.m_evContinue.Wait();
                ++m_stats.hits;
                ++m_stats.total;
                m_stats.sigmaSum += 2.0;
                m_stats.peakSum += 100.0;
                m_stats.baseSum += 10.0;
            }
            // Stop is checked again after the loop, so a stop that came during the last wait still
            // posts Stopped. endReached is set only for an unstopped run, and Done is posted in
            // every case.
            if (stopped || doc.m_evStop.IsSet()) {
                PostChainMessage(ChainMessage::Stopped);
            } else if (reachEnd) {
                m_stats.endReached = 1;
            }
            // Ends the first report line; the first test expects the report to start with the end
            // phrase followed by this newline.
            m_stats.message1 = "\n";
            PostChainMessage(ChainMessage::Done);
        });
    }
    // Joining here keeps the thread from outliving the captured this and doc.
    ~StandInWorker() override { Join(); }
    void Join() override
    {
        if (m_thread.joinable())
            m_thread.join();
        // Every call counts, the destructor's included, so the close test checks for at least one.
        ++joins;
    }
    const ChainTracingStats& Stats() const override { return m_stats; }
    int joins = 0;

private:
    ChainTracingStats m_stats;
    std::thread m_thread;
};

struct Fixture : ::testing::Test {
    CZorvelDoc doc;
    CShellDocExtras extras;
    HintLog log;
    platform::ScopedRecordingUi ui;
    std::unique_ptr<CChainTracking> tracking;
    int registrations = 0;
    std::uint64_t now = 3500;

    void SetUp() override
    {
        // Both layers' tool entries are reset so a flag set by one test, such as the restart
        // entry's selected flag, does not reach the next.
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        // Posts from the worker thread are held until RunPosted runs them on the test thread,
        // standing in for the frame's message loop.
        ui.queuePosts = true;
        doc.AddObserver(&log);
        CChainTracking::Host host;
        // Each finished row registers once, so tests compare this count with the number of rows
        // traced.
        host.registerSelectedKinds = [this](int) {
            ++registrations;
            return 1;
        };
        // With now at 3500 and the worker's startMs at 1000, a report shows 3500 − 1000 = 2500 ms
        // as "2.500 秒".
        host.clock = [this] { return now; };
        tracking = std::make_unique<CChainTracking>(doc, extras, host);
        SetChainMessageHandler(tracking.get());
    }
    void TearDown() override
    {
        // The handler is cleared first, then any worker still held is stopped, and posts still
        // queued are run before the observer goes.
        SetChainMessageHandler(nullptr);
        if (extras.chainWorker)
            StopChainWorker(doc, extras, true);
        ui.RunPosted();
        doc.RemoveObserver(&log);
    }

    void Start(std::vector<Vec2> points, bool reachEnd = true, int row = 1)
    {
        // Both events are reset so a stop or continue left from an earlier run does not end or
        // release the new worker at once.
        doc.m_evStop.Reset();
        doc.m_evContinue.Reset();
        // Set as a real start would set it; the tests expect the handler to drop it to 0 once the
        // run has reported.
        doc.m_bWorkerRunning = 1;
        extras.chainWorker = std::make_unique<StandInWorker>(doc, std::move(points), reachEnd, row);
    }
    // Runs the frame's side until the worker's report is in (or a generous limit passes).
    void RunUntilReported(int reports)
    {
        // Pumps posts and sleeps 100 µs whenever none ran, for at most 20000 rounds, until the
        // wanted number of reports has arrived; the last RunPosted handles posts queued behind the
        // final report.
        for (int i = 0; i < 20000 && static_cast<int>(log.messages.size()) < reports; ++i) {
            if (ui.RunPosted() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ui.RunPosted();
    }
    const CFigureList& Restarts() { return *doc.GetFigureList(ID_FIG_CRESTART, LAYER_BMP); }
};

}  // namespace

using ChainTracking = Fixture;

// Coordinates are rounded to signed thousandths: 12.3456 → 12346, 517.1236 → 517124, −0.0004 → 0,
// and decoding multiplies by 0.001. NaN must encode to 0, and 1e300 to a positive value.
TEST(ChainPoints, TravelSignedWithThreeDecimals)
{
    struct Case {
        double x, y;
        std::int64_t ex, ey;
    } cases[] = {{12.3456, 7.0004, 12346, 7000},
                 {-3.25, 517.1236, -3250, 517124},
                 {-0.0004, -20.0, 0, -20000},
                 {0.0, 1e6, 0, 1000000000}};
    for (const Case& c : cases) {
        const ChainPoint1000 p = EncodeChainPoint(c.x, c.y);
        EXPECT_EQ(p.x, c.ex) << c.x;
        EXPECT_EQ(p.y, c.ey) << c.y;
        EXPECT_DOUBLE_EQ(DecodeChainPoint(p).real(), c.ex * 0.001);
    }
    // Nothing absurd comes out of a value no image has.
    EXPECT_EQ(EncodeChainPoint(std::nan(""), 1e300).x, 0);
    EXPECT_GT(EncodeChainPoint(0, 1e300).y, 0);
}

// Averages divide by total: sigma 2/4 = 0.5, peak 400/4 = 100, base 40/4 = 10. Time is (2250 −
// 1000) ms = 1.250 秒. secondEnd changes the end phrase, and with frameOut cleared the frame-out
// phrase goes.
TEST(ChainReport, TextsOfARunThatEnded)
{
    ChainTracingStats s;
    s.rowNumber = 12;
    s.rowName = "a.bmp";
    s.hits = 3;
    s.errors = 1;
    s.total = 4;
    s.sigmaSum = 2;
    s.peakSum = 400;
    s.baseSum = 40;
    s.startMs = 1000;
    s.endReached = 1;
    s.frameOut = 1;
    s.message1 = "|m1|";
    s.message2 = "|m2|";
    EXPECT_EQ(ChainReportText(s, 2250),
              "12 a.bmp終端に達しました。フレームアウトしました！|m1||m2|"
              "  hit:     3  err:     1  total     4\n"
              "  sigma:0.500000 peak:100.000000  base10.000000\n"
              "     1.250 秒\n");
    s.secondEnd = 1;
    s.frameOut = 0;
    EXPECT_EQ(ChainReportText(s, 2250).rfind("12 a.bmp終端 2 に達しました。|m1|", 0), 0u);
    // A run that stopped before its first point averages nothing (no NaN in the report).
    ChainTracingStats empty;
    const std::string text = ChainReportText(empty, 0);
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
}

// Three hits give three restart figures chained in order with pen 0x008000. 10.1234 comes back as
// 10.123 through the encoding. After Done the worker is dropped, the running flag is cleared, one
// registration is made and one report is sent.
TEST_F(ChainTracking, HitsBecomeRestartPointsAndTheRunIsReported)
{
    Start({{10.1234, 20.5}, {11.0, 21.0}, {-2.5, 22.25}});
    RunUntilReported(1);
    ASSERT_EQ(Restarts().size(), 3u);
    EXPECT_DOUBLE_EQ(Restarts()[0]->GetPosition().real(), 10.123);
    EXPECT_DOUBLE_EQ(Restarts()[2]->GetPosition().real(), -2.5);
    // Chained in order, each after the one before.
    EXPECT_EQ(Restarts()[1]->GetPrev(), Restarts()[0]);
    EXPECT_EQ(Restarts()[2]->GetPrev(), Restarts()[1]);
    EXPECT_EQ(Restarts()[0]->GetPenColor(), 0x008000u);
    EXPECT_EQ(doc.m_bWorkerRunning, 0);
    EXPECT_EQ(extras.chainWorker, nullptr);
    EXPECT_EQ(registrations, 1);
    EXPECT_EQ(log.Count(HINT_TRACKING_FINISHED), 1);
    EXPECT_EQ(log.Count(HINT_MESSAGE_HIT), 1);
    EXPECT_EQ(log.Count(HINT_TONE_PANE_LOAD), 1);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].rfind("1 cell.bmp終端に達しました。\n", 0), 0u);
    EXPECT_NE(log.messages[0].find("     2.500 秒\n"), std::string::npos);
}

// A miss, called directly, adds a point with pen 0xFF7FFF and sets the continue event so a waiting
// worker would go on.
TEST_F(ChainTracking, AMissTakesTheComplementaryColour)
{
    doc.SetActiveLayer(LAYER_BMP);
    tracking->OnChainMiss(EncodeChainPoint(1, 2));
    ASSERT_NE(tracking->LastPoint(), nullptr);
    EXPECT_EQ(tracking->LastPoint()->GetPenColor(), 0xFF7FFFu);
    EXPECT_TRUE(doc.m_evContinue.IsSet());
}

// Stops after the first Hit is posted but before it is answered. Stopped and Done then each give
// an error report, no finish hint is sent, the queue run ends with its two rows left, and the
// restart entry's selected flag is cleared.
TEST_F(ChainTracking, StoppingGivesTwoReportsAndEndsTheQueueRun)
{
    extras.queueRunFlag = 1;
    doc.m_itemQueue = {4, 5};
    FindToolEntry(ID_FIG_CRESTART, LAYER_BMP)->selected = 1;
    // Many points: the worker is still going when the stop comes.
    std::vector<Vec2> points(1000, Vec2(5, 5));
    Start(points);
    // The first point is handed over; the frame has not answered yet.
    for (int i = 0; i < 20000 && ui.RunPosted() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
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
    EXPECT_LT(Restarts().size(), 1000u);
}

// A queue run: each start hint starts the next worker with the row from the preceding queued-row
// hint. Rows 5, 6 and 7 follow the first row, giving four reports, registrations and restart
// points, and then the queue is empty and the run flag is cleared.
TEST_F(ChainTracking, AQueueRunTracesEveryQueuedRowThenEnds)
{
    extras.queueRunFlag = 1;
    doc.m_itemQueue = {5, 6, 7};
    // The image view's part: a start hint starts the next worker.
    int next = 0;
    log.onHint = [&](int hint) {
        if (hint == HINT_START_TRACKING)
            Start({{1.0 + next, 1.0}}, true, log.queuedRows.back()), ++next;
    };
    Start({{1.0, 1.0}});
    RunUntilReported(4);
    EXPECT_EQ(log.queuedRows, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(log.messages.size(), 4u);
    EXPECT_EQ(log.messages[3].substr(0, 2), "7 ");
    EXPECT_TRUE(doc.m_itemQueue.empty());
    EXPECT_EQ(extras.queueRunFlag, 0);
    EXPECT_EQ(registrations, 4);
    EXPECT_EQ(Restarts().size(), 4u);
    // Cleared so draining in TearDown cannot start another worker through the lambda.
    log.onHint = nullptr;
}

// A close with the worker waiting on its first point. The answer is "no", so the sequence returns
// false, but the stop event is set and the worker is joined first; draining afterwards still
// yields both reports and clears the worker and running flag.
TEST_F(ChainTracking, ClosingStopsLetsContinueAndJoinsTheWorker)
{
    struct Steps : CCloseSteps {
        std::vector<std::string> log;
        void RemovePendingSteps() override { log.push_back("steps"); }
        void SaveFrameSettings() override { log.push_back("save"); }
        bool CanCloseFrame() override { return false; }
    } steps;
    std::vector<Vec2> points(1000, Vec2(5, 5));
    Start(points);
    // The worker waits for the frame's answer to its first point.
    for (int i = 0; i < 20000 && ui.RunPosted() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    // Kept as a raw pointer because chainWorker is reset once the reports are handled.
    auto* worker = static_cast<StandInWorker*>(extras.chainWorker.get());
    EXPECT_FALSE(RunCloseSequence(doc, extras, steps));
    // The worker has ended before the profile was written and the questions came.
    EXPECT_GE(worker->joins, 1);
    EXPECT_TRUE(doc.m_evStop.IsSet());
    // The user cancelled: the program runs on, and the worker's last messages still report.
    RunUntilReported(2);
    EXPECT_EQ(log.messages.size(), 2u);
    EXPECT_EQ(extras.chainWorker, nullptr);
    EXPECT_EQ(doc.m_bWorkerRunning, 0);
}
