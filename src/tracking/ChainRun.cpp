/*
 * Runs a chain trace from the user-interface thread. StartChainTracing checks the image and the
 * start figures, builds the inputs, registers the first start point and hands a tracer to a
 * CChainWorker thread. Each post goes through PostChainMessage to the installed handler.
 * CChainTracking turns each point into a C-Restart figure and sets the continue event so the
 * worker goes on. On Done or Stopped it joins the worker, reports, and for Done continues the
 * queue. The pieces share the document's worker-running flag, its stop and continue events, and
 * extras.chainWorker and queueRunFlag.
 */
#include "tracking/ChainRun.h"

#include "document/RowRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/ImageToolBar.h"
#include "shell/ShellDoc.h"

#include <cmath>
#include <new>

namespace {

// It is read only when a queued post runs on the user-interface thread, so a post that arrives
// after it is cleared is dropped.
CChainMessageHandler* g_handler = nullptr;

// Figures and the tracer both place points as (row, column).
Vec2 Position(const CElement* figure)
{
    return figure->GetPosition();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The worker

CChainWorker::CChainWorker(std::unique_ptr<CChainTracer> tracer, ChainRunInputs inputs,
                           ChainRunStats stats, platform::Event& stop, platform::Event& resume,
                           std::function<void(const ChainPost&)> post)
    : m_tracer(std::move(tracer)), m_inputs(std::move(inputs)), m_stats(std::move(stats))
{
    // The hand-over is made before the thread starts, because the thread's first act may be a post
    // through it.
    m_handOver = std::make_unique<CEventHandOver>(std::move(post), stop, resume);
    m_thread = std::thread([this] {
        if (m_tracer && m_tracer->IsReady()) {
            m_tracer->Run(m_inputs, *m_handOver);
        } else {
            // A tracer that is not ready still posts Done, so the receiver joins, reports and
            // moves the queue on as after a real run.
            m_handOver->Post(ChainPost{ChainMessage::Done});
        }
    });
}

CChainWorker::~CChainWorker()
{
    // This blocks until the thread ends. A worker still waiting on its continue event never ends
    // unless StopChainWorker has set both events first.
    Join();
}

void CChainWorker::Join()
{
    if (m_thread.joinable()) {
        // The report is copied only after the join, when the tracer has stopped writing it. A
        // second Join finds the thread unjoinable and copies nothing.
        m_thread.join();
        if (m_tracer)
            m_stats.report = m_tracer->Report();
    }
}

void SetChainMessageHandler(CChainMessageHandler* handler)
{
    g_handler = handler;
}

void PostChainMessage(const ChainPost& post)
{
    // The post is captured by value because the caller's object may be gone when the queued call
    // runs. The handler is looked up at that time.
    platform::Post([post] {
        if (g_handler)
            g_handler->OnChainPost(post);
    });
}

void StopChainWorker(CZorvelDoc& doc, CShellDocExtras& extras, bool join)
{
    // Stop is set before continue, so a worker woken from its hand-over wait already sees the
    // stop.
    doc.m_evStop.Set();
    doc.m_evContinue.Set();
    if (join && extras.chainWorker)
        extras.chainWorker->Join();
}

std::string ChainReportText(const ChainRunStats& s, std::uint64_t endMs)
{
    const ChainReport& r = s.report;
    std::string head = platform::Format("%d %s", s.rowNumber, s.rowName.c_str());
    if (r.firstEndPass > 0) {
        head += r.secondEndPass > 0 ? "終端 2 に達しました。" : "終端に達しました。";
        if (r.frameOut > 0)
            head += "フレームアウトしました！";
    }
    // A run that ended before its first point has nothing to average.
    const int total = r.pointCount;
    // With pointCount 0 all three averages are 0 instead of a division by zero.
    const double sigma = total > 0 ? r.sigmaSum / total : 0.0;
    const double peak = total > 0 ? r.peakSum / total : 0.0;
    const double base = total > 0 ? r.baseSum / total : 0.0;
    const std::string statistics =
        platform::Format("  hit:%6d  err:%6d  total%6d\n  sigma:%f peak:%f  base%f\n", r.hits,
                         r.misses, total, sigma, peak, base);
    // The difference goes through a signed type, so an end before the start gives a negative time.
    // For example, startMs 1000 and endMs 3500 give 2.500 seconds.
    const double seconds =
        static_cast<double>(static_cast<std::int64_t>(endMs - s.startMs)) * 0.001;
    const std::string time = platform::Format("  %8.3f 秒\n", seconds);
    return head + r.handoverText + r.endText + statistics + time;
}

// ---------------------------------------------------------------------------------------------
// The start

void BeginChainQueue(CShellDocExtras& extras)
{
    extras.queueRunFlag = 1;
    // Cleared for each queue run, so that run's first unfit image shows its box again.
    extras.queueUnfitImageTold = false;
}

void ContinueChainQueue(CZorvelDoc& doc, CShellDocExtras& extras)
{
    if (!extras.queueRunFlag)
        return;
    if (doc.m_itemQueue.empty()) {
        extras.queueRunFlag = 0;
        return;
    }
    // The value travels in a copy: the entry is gone once it is taken off the queue.
    int row = doc.m_itemQueue.front();
    // The row is copied out before the pop, and that copy's address goes with the load hint.
    doc.m_itemQueue.pop_front();
    // Load the row, bring the image view forward, then start, in this order.
    doc.UpdateAllViews(nullptr, HINT_LOAD_NEXT_QUEUED_ROW, &row);
    doc.UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
    doc.UpdateAllViews(nullptr, HINT_START_TRACKING);
}

void EndChainQueue(CZorvelDoc& doc, CShellDocExtras& extras)
{
    extras.queueRunFlag = 0;
    doc.m_itemQueue.clear();
}

namespace {

// A row the run cannot start on: named in the message pane (always, when `always`; else only
// in a queue run, whose other rows are traced on). No worker will report, so the queue goes on
// from the event loop (no recursion over a long queue of such rows).
void SkipQueuedRow(CZorvelDoc& doc, CShellDocExtras& extras, const ChainRunStats& row,
                   const char* why, bool always = false)
{
    if (!extras.queueRunFlag && !always)
        return;
    const std::string text =
        platform::Format("%d %s: %s\n", row.rowNumber, row.rowName.c_str(), why);
    doc.UpdateAllViews(nullptr, HINT_MESSAGE_ERROR, &text);
    // This is posted rather than called, so a queue of many skipped rows never nests one start
    // inside another.
    if (extras.queueRunFlag)
        platform::Post([&doc, &extras] { ContinueChainQueue(doc, extras); });
}

// The box for an image that cannot be tracked. A queue run shows it for its first such row
// only: the rows are named in the message pane, and a box for each of them (every frame of a
// colour movie) would stand between the user and Stop.
void TellUnfitImage(CShellDocExtras& extras)
{
    if (extras.queueRunFlag) {
        if (extras.queueUnfitImageTold)
            return;
        // Outside a queue run the box shows every time.
        extras.queueUnfitImageTold = true;
    }
    platform::MessageBox("トラッキングには不適切な BMP です！\n");
}

}  // namespace

ChainRunInputs CollectChainRunInputs(CZorvelDoc& doc, double step)
{
    ChainRunInputs inputs;
    CFigureList* restarts = doc.GetFigureList(ID_FIG_CRESTART, LAYER_BMP);
    // A lone C-Restart point is removed. The check below then finds the list empty and falls back
    // to the C-Base points.
    if (restarts && restarts->size() == 1)
        doc.RemoveFigure((*restarts)[0]);
    if (restarts && !restarts->empty()) {
        // Taken first: the removals change the list.
        const FigureList points = restarts->Pointers();
        const std::size_t n = points.size();
        // At least two restart points are here, and the last two are always taken whatever their
        // spacing.
        std::vector<Vec2> reversed{Position(points[n - 1]), Position(points[n - 2])};
        std::vector<CElement*> taken{points[n - 1], points[n - 2]};
        Vec2 previous = Position(points[n - 2]);
        // The loop walks backwards from the third-last point and keeps each point at least 2 ×
        // step from the one kept after it. With step 1.5 and gaps of 4, 3.2 and 2.9, the first two
        // points are kept and 2.9 stops the walk. A NaN distance also stops it.
        for (std::size_t i = n - 2; i-- > 0;) {
            const Vec2 p = Position(points[i]);
            if (!(std::abs(p - previous) >= 2.0 * step))
                break;
            reversed.push_back(p);
            taken.push_back(points[i]);
            previous = p;
        }
        for (CElement* figure : taken)
            doc.RemoveFigure(figure);
        // The points were gathered newest first, so they are reversed to make the path run oldest
        // to newest.
        inputs.path.assign(reversed.rbegin(), reversed.rend());
    } else if (CFigureList* bases = doc.GetFigureList(ID_FIG_CBASE, LAYER_BMP)) {
        for (std::size_t i = 0; i < bases->size(); ++i)
            inputs.path.push_back(Position((*bases)[i]));
    }
    if (CFigureList* ends = doc.GetFigureList(ID_FIG_DEND, LAYER_BMP); ends && !ends->empty()) {
        // At most two D-End figures are used, and any others are ignored.
        inputs.endingCount = ends->size() >= 2 ? 2 : 1;
        for (int i = 0; i < inputs.endingCount; ++i)
            inputs.endings[i] = Position((*ends)[i]);
    }
    return inputs;
}

ChainStart StartChainTracing(CZorvelDoc& doc, CShellDocExtras& extras, const CDib* image,
                             const TracerSettings& settings, Vec2 direction)
{
    // A set flag or a held worker that has not been reported yet both count as busy.
    if (doc.m_bWorkerRunning || extras.chainWorker)
        return ChainStart::Busy;
    // The flag is set at once, and every return below except Started clears it.
    doc.m_bWorkerRunning = 1;
    ChainRunStats stats;
    if (doc.m_pCurrentRow) {
        stats.rowNumber = doc.m_pCurrentRow->m_nNumber;
        stats.rowName = doc.m_pCurrentRow->m_strName;
    }
    // Only an 8-bit image without colour is tracked.
    if (!image || image->m_colorFlag || image->GetBitCount() != 8) {
        TellUnfitImage(extras);
        doc.m_bWorkerRunning = 0;
        SkipQueuedRow(doc, extras, stats, "トラッキングには不適切な BMP なので飛ばします。");
        return ChainStart::NoImage;
    }
    // A queued row may lack what a run starts from: skip it, naming it.
    const CFigureList* bases = doc.GetFigureList(ID_FIG_CBASE, LAYER_BMP);
    const CFigureList* restarts = doc.GetFigureList(ID_FIG_CRESTART, LAYER_BMP);
    const CFigureList* ends = doc.GetFigureList(ID_FIG_DEND, LAYER_BMP);
    // This mirrors CollectChainRunInputs: the C-Restart count when there are more than one, else
    // the C-Base count.
    const std::size_t startPoints =
        restarts && restarts->size() > 1 ? restarts->size() : (bases ? bases->size() : 0);
    if (startPoints == 0 || !ends || ends->empty()) {
        doc.m_bWorkerRunning = 0;
        SkipQueuedRow(doc, extras, stats, "元点（または再出発点）と先端点がないので飛ばします。",
                      true);
        return ChainStart::MissingPoints;
    }
    std::unique_ptr<CChainTracer> tracer;
    // An allocation failure leaves the tracer null and takes the same out-of-memory path as a
    // tracer that reports OutOfMemory.
    try {
        tracer = std::make_unique<CChainTracer>(settings, *image);
    } catch (const std::bad_alloc&) {
        tracer.reset();
    }
    if (!tracer || tracer->GetStatus() == ChainTracerStatus::OutOfMemory) {
        platform::MessageBox("Out of memory!\n");
        doc.m_bWorkerRunning = 0;
        // The next rows would find no more memory: the queue run ends here.
        EndChainQueue(doc, extras);
        return ChainStart::OutOfMemory;
    }
    if (!tracer->IsReady()) {
        TellUnfitImage(extras);
        doc.m_bWorkerRunning = 0;
        SkipQueuedRow(doc, extras, stats, "トラッキングには不適切な BMP なので飛ばします。");
        return ChainStart::NoImage;
    }
    doc.UpdateAllViews(nullptr, HINT_TONE_PANE_LOAD);
    ChainRunInputs inputs = CollectChainRunInputs(doc, settings.step);
    inputs.direction = direction;
    if (!inputs.path.empty()) {
        // The path's first point becomes a new C-Restart figure, which the worker's points then
        // follow.
        if (ToolEntry* entry = doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP)) {
            CElement** slot = doc.GetChainSlot(ID_FIG_CRESTART, LAYER_BMP);
            const Vec2 p = inputs.path.front();
            doc.RegisterFigure(
                std::make_unique<CChainRestart>(p.real(), p.imag(), entry->color, doc.m_nPenWidth,
                                                slot ? *slot : nullptr, nullptr),
                1, 0);
        }
    }
    const CFigureList* now = doc.GetFigureList(ID_FIG_CRESTART, LAYER_BMP);
    // This counts the C-Restart figures after that registration and is never less than 1.
    inputs.pointCount = now && !now->empty() ? static_cast<int>(now->size()) : 1;
    // The clock starts before the worker exists, so the report's time covers the whole thread.
    stats.startMs = platform::Milliseconds();
    // Both events are reset here, because a stop from the last run would otherwise end this one at
    // once.
    doc.m_evStop.Reset();
    doc.m_evContinue.Reset();
    extras.chainWorker = std::make_unique<CChainWorker>(
        std::move(tracer), std::move(inputs), std::move(stats), doc.m_evStop, doc.m_evContinue,
        [](const ChainPost& post) { PostChainMessage(post); });
    return ChainStart::Started;
}

// ---------------------------------------------------------------------------------------------
// The receiver

CChainTracking::CChainTracking(CZorvelDoc& doc, CShellDocExtras& extras, Host host)
    : m_doc(doc), m_extras(extras), m_host(std::move(host))
{
    if (!m_host.clock)
        m_host.clock = [] { return platform::Milliseconds(); };
}

void CChainTracking::OnChainPost(const ChainPost& post)
{
    // The tracer's notice is answered before anything after it: the run's end (its report and
    // the registration question) never comes while the notice is still up.
    if (m_bNoticeOpen) {
        m_waiting.push_back(post);
        return;
    }
    Dispatch(post);
}

void CChainTracking::Dispatch(const ChainPost& post)
{
    switch (post.message) {
        case ChainMessage::Hit:
            OnChainHit(post.Point());
            break;
        case ChainMessage::Miss:
            OnChainMiss(post.Point());
            break;
        case ChainMessage::Done:
            OnChainDone();
            break;
        case ChainMessage::Stopped:
            OnChainStopped();
            break;
        case ChainMessage::Notice:
            OnChainNotice(post.notice);
            break;
    }
}

void CChainTracking::AddPoint(Vec2 p, bool miss)
{
    m_last = nullptr;
    if (ToolEntry* entry = m_doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP)) {
        // A miss takes the 24-bit complement of the kind's colour. For example, 0x0000FF becomes
        // 0xFFFF00.
        const COLORREF color = miss ? (~entry->color) & 0xFFFFFF : entry->color;
        CElement** slot = m_doc.GetChainSlot(ID_FIG_CRESTART, LAYER_BMP);
        auto figure = std::make_unique<CChainRestart>(p.real(), p.imag(), color, m_doc.m_nPenWidth,
                                                      slot ? *slot : nullptr, nullptr);
        m_last = m_doc.RegisterFigure(std::move(figure), 1, 0);
        if (m_last)
            ImageViewLink().InvalidateFigure(m_last);
    }
    // The worker waits for this after every point.
    m_doc.m_evContinue.Set();
}

void CChainTracking::OnChainHit(Vec2 point)
{
    AddPoint(point, false);
}

void CChainTracking::OnChainMiss(Vec2 point)
{
    AddPoint(point, true);
}

void ShowTrackingNotice(const CShellDocExtras& extras, TrackingNotice notice)
{
    // A queue run shows no box, and None never shows one.
    if (!extras.queueRunFlag && notice != TrackingNotice::None)
        platform::MessageBox(TrackingNoticeText(notice));
}

void CChainTracking::OnChainNotice(TrackingNotice notice)
{
    // The worker never shows a message itself.
    m_bNoticeOpen = true;
    // The box runs its own message loop, and posts arriving during it are held in m_waiting by
    // OnChainPost.
    ShowTrackingNotice(m_extras, notice);
    m_bNoticeOpen = false;
    // Held posts are replayed in order. A replayed notice reopens the flag and replays the rest
    // itself after its own box, which ends this loop.
    while (!m_bNoticeOpen && !m_waiting.empty()) {
        const ChainPost next = m_waiting.front();
        m_waiting.pop_front();
        Dispatch(next);
    }
}

void CChainTracking::OnChainDone()
{
    // Reporting first joins the worker and clears extras.chainWorker, so the next queued row is
    // not refused as Busy.
    ReportChainTracing();
    if (m_host.registerSelectedKinds)
        m_host.registerSelectedKinds(0);
    ContinueChainQueue(m_doc, m_extras);
}

void CChainTracking::OnChainStopped()
{
    ReportChainTracing();
    // Stopping ends the queue run, but the rows still queued stay on the queue.
    m_extras.queueRunFlag = 0;
}

void CChainTracking::ReportChainTracing()
{
    if (m_extras.chainWorker) {
        m_extras.chainWorker->Join();
        m_stats = m_extras.chainWorker->Stats();
        // Once the stats are copied, the worker is released. With no worker held, the last stats
        // are reported again.
        m_extras.chainWorker.reset();
    }
    m_doc.m_bWorkerRunning = 0;
    m_doc.UpdateAllViews(nullptr, HINT_TONE_PANE_LOAD);
    // A run counts as ended once it has passed its first end. Otherwise, unless restarts are to be
    // registered, the C-Restart kind is deselected.
    const bool ended = m_stats.report.firstEndPass > 0;
    if (ended) {
        m_doc.UpdateAllViews(nullptr, HINT_TRACKING_FINISHED);
    } else if (!m_doc.m_docParams.register_track_restart) {
        if (ToolEntry* restart = m_doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP)) {
            restart->selected = 0;
            m_doc.Host().UpdateKind(*restart);
        }
    }
    const std::string message = ChainReportText(m_stats, m_host.clock());
    // The report goes to the message pane as a hit when the end was reached, else as an error.
    m_doc.UpdateAllViews(nullptr, ended ? HINT_MESSAGE_HIT : HINT_MESSAGE_ERROR, &message);
}
