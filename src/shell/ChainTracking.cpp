/*
 * Connects a chain-tracing worker thread to the document. The worker's points travel as integer
 * thousandths inside messages that are posted to the event loop, where one registered handler
 * receives them. CChainTracking turns each hit or miss into a restart figure and then releases the
 * worker with m_evContinue. On a done or stopped message it joins the worker, takes its statistics
 * and sends the report text to the views. When a queue run is going, a done message then loads,
 * shows and starts tracking the next queued row.
 */
#include "shell/ChainTracking.h"

#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/ImageToolBar.h"
#include "shell/ShellDoc.h"

#include <cmath>

namespace {

// The posted closures read this pointer only when they run, so a message still waiting after the
// handler is cleared is dropped.
CChainMessageHandler* g_handler = nullptr;

std::int64_t Encode(double v)
{
    // Far beyond any image; keeps the conversion defined for absurd values.
    constexpr double kLimit = 9.0e15;
    // Rounds half up to thousandths. Example: 12.3456 gives floor(12345.6 + 0.5) = 12346, and
    // -0.0005 gives floor(0) = 0.
    const double scaled = std::floor(v * 1000.0 + 0.5);
    // Only NaN is unequal to itself, so NaN encodes as 0. Infinities pass this test and are
    // clamped to ±kLimit on the next line.
    if (!(scaled == scaled))
        return 0;
    return static_cast<std::int64_t>(std::fmax(-kLimit, std::fmin(kLimit, scaled)));
}

}  // namespace

ChainPoint1000 EncodeChainPoint(double x, double y)
{
    return {Encode(x), Encode(y)};
}

Vec2 DecodeChainPoint(ChainPoint1000 point)
{
    // Example: 12346 decodes to 12.346.
    return {static_cast<double>(point.x) * 0.001, static_cast<double>(point.y) * 0.001};
}

void SetChainMessageHandler(CChainMessageHandler* handler)
{
    g_handler = handler;
}

void PostChainMessage(ChainMessage message, ChainPoint1000 point)
{
    // The message and point are captured by value, so the closure keeps its own copies until it
    // runs on the event loop.
    platform::Post([message, point] {
        if (g_handler)
            g_handler->OnChainMessage(message, point);
    });
}

void StopChainWorker(CZorvelDoc& doc, CShellDocExtras& extras, bool join)
{
    // Continue is set as well as stop, so a worker that is waiting for continue after a point
    // wakes up and can see the stop.
    doc.m_evStop.Set();
    doc.m_evContinue.Set();
    if (join && extras.chainWorker)
        extras.chainWorker->Join();
}

std::string ChainReportText(const ChainTracingStats& s, std::uint64_t endMs)
{
    std::string head = platform::Format("%d %s", s.rowNumber, s.rowName.c_str());
    if (s.endReached > 0) {
        head += s.secondEnd > 0 ? "終端 2 に達しました。" : "終端に達しました。";
        if (s.frameOut > 0)
            head += "フレームアウトしました！";
    }
    // A run that ended before its first point has nothing to average.
    const double n = s.total > 0 ? s.total : 1;
    // When the total is 0, all three averages are reported as 0 and nothing is divided by zero.
    const double sigma = s.total > 0 ? s.sigmaSum / n : 0.0;
    const double peak = s.total > 0 ? s.peakSum / n : 0.0;
    const double base = s.total > 0 ? s.baseSum / n : 0.0;
    const std::string statistics =
        platform::Format("  hit:%6d  err:%6d  total%6d\n  sigma:%f peak:%f  base%f\n", s.hits,
                         s.errors, s.total, sigma, peak, base);
    // The unsigned difference is cast to signed first, so an end earlier than the start gives
    // negative seconds instead of a huge number. Example: start 1000, end 3500 gives 2.500.
    const double seconds =
        static_cast<double>(static_cast<std::int64_t>(endMs - s.startMs)) * 0.001;
    const std::string time = platform::Format("  %8.3f 秒\n", seconds);
    return head + s.message1 + s.message2 + statistics + time;
}

// ---------------------------------------------------------------------------------------------

CChainTracking::CChainTracking(CZorvelDoc& doc, CShellDocExtras& extras, Host host)
    : m_doc(doc), m_extras(extras), m_host(std::move(host))
{
    // Without an injected clock, the platform's millisecond clock is used.
    if (!m_host.clock)
        m_host.clock = [] { return platform::Milliseconds(); };
}

void CChainTracking::OnChainMessage(ChainMessage message, ChainPoint1000 point)
{
    switch (message) {
        case ChainMessage::Hit:
            OnChainHit(point);
            break;
        case ChainMessage::Miss:
            OnChainMiss(point);
            break;
        case ChainMessage::Done:
            OnChainDone();
            break;
        case ChainMessage::Stopped:
            OnChainStopped();
            break;
    }
}

void CChainTracking::AddPoint(ChainPoint1000 point, bool miss)
{
    const Vec2 p = DecodeChainPoint(point);
    // m_last stays null when there is no restart entry or when the figure is not registered.
    m_last = nullptr;
    if (ToolEntry* entry = m_doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP)) {
        // A miss takes the 24-bit complement of the tool colour. Example: 0x0000FF becomes
        // 0xFFFF00.
        const COLORREF color = miss ? (~entry->color) & 0xFFFFFF : entry->color;
        CElement** slot = m_doc.GetChainSlot(ID_FIG_CRESTART, LAYER_BMP);
        // The new figure is linked to the element in the chain slot, or to nothing when there is
        // no slot.
        auto figure = std::make_unique<CChainRestart>(p.real(), p.imag(), color, m_doc.m_nPenWidth,
                                                      slot ? *slot : nullptr, nullptr);
        m_last = m_doc.RegisterFigure(std::move(figure), 1, 0);
        if (m_last)
            ImageViewLink().InvalidateFigure(m_last);
    }
    // The worker waits for this after every point.
    m_doc.m_evContinue.Set();
}

void CChainTracking::OnChainHit(ChainPoint1000 point)
{
    AddPoint(point, false);
}

void CChainTracking::OnChainMiss(ChainPoint1000 point)
{
    AddPoint(point, true);
}

void CChainTracking::OnChainDone()
{
    ReportChainTracing();
    if (m_host.registerSelectedKinds)
        m_host.registerSelectedKinds(0);
    // Outside a queue run, a finished trace ends here.
    if (!m_extras.queueRunFlag)
        return;
    if (m_doc.m_itemQueue.empty()) {
        // An empty queue ends the run.
        m_extras.queueRunFlag = 0;
        return;
    }
    // The value travels in a copy: the entry is gone once it is taken off the queue.
    int row = m_doc.m_itemQueue.front();
    m_doc.m_itemQueue.pop_front();
    // These three hints must go in this order: the views load the row first, then show the image
    // view, then start the next trace.
    m_doc.UpdateAllViews(nullptr, HINT_LOAD_NEXT_QUEUED_ROW, &row);
    m_doc.UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
    m_doc.UpdateAllViews(nullptr, HINT_START_TRACKING);
}

void CChainTracking::OnChainStopped()
{
    ReportChainTracing();
    // A stopped run never goes on to the next queued row.
    m_extras.queueRunFlag = 0;
}

void CChainTracking::ReportChainTracing()
{
    // The worker is joined before its statistics are read. With no worker, the statistics from the
    // previous run are reported again.
    if (m_extras.chainWorker) {
        m_extras.chainWorker->Join();
        m_stats = m_extras.chainWorker->Stats();
        m_extras.chainWorker.reset();
    }
    m_doc.m_bWorkerRunning = 0;
    m_doc.UpdateAllViews(nullptr, HINT_TONE_PANE_LOAD);
    const bool ended = m_stats.endReached > 0;
    if (ended) {
        m_doc.UpdateAllViews(nullptr, HINT_TRACKING_FINISHED);
    } else if (!m_doc.m_docParams.register_track_restart) {
        if (ToolEntry* restart = m_doc.FindToolEntry(ID_FIG_CRESTART, LAYER_BMP)) {
            restart->selected = 0;
            m_doc.Host().UpdateKind(*restart);
        }
    }
    // The clock read here serves as the end time of the run.
    const std::string message = ChainReportText(m_stats, m_host.clock());
    // The views receive a pointer to this local string, so they can use it only during the call.
    m_doc.UpdateAllViews(nullptr, ended ? HINT_MESSAGE_HIT : HINT_MESSAGE_ERROR, &message);
}
