#pragma once
// A chain-tracing run from start to report: the user-interface thread gathers the start path
// from the image's figures and starts the worker (CChainWorker, a thread running one
// CChainTracer on its own copy of the image and settings); the worker hands each point over
// as a ChainPost queued onto the user-interface thread and waits on the document's continue
// event; the receiver (CChainTracking, installed by the main frame) turns each point into a
// "C-Restart" figure, sets the event, and on the last post joins the worker, reports the run in
// the message window and goes on with the next queued row.
//
// Stopping is always: stop event first, then continue (a worker blocked on its hand-over wakes
// and sees the stop), and, when the worker must be gone (closing, a new document), a join.

#include "tracking/ChainTracer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CZorvelDoc;
struct CShellDocExtras;
class CElement;

// What the report reads, taken after the worker has ended.
struct ChainRunStats {
    ChainReport report;
    std::uint64_t startMs = 0;
    // The traced row's number and image name, taken when the run started.
    int rowNumber = 0;
    std::string rowName;
};

// The running worker as the document holds it (its thread handle).
class CChainWorker {
public:
    // Starts the tracer at once on a thread of its own; posts go through `post` (which must
    // be callable from any thread). A tracer that is not ready posts Done at once.
    CChainWorker(std::unique_ptr<CChainTracer> tracer, ChainRunInputs inputs, ChainRunStats stats,
                 platform::Event& stop, platform::Event& resume,
                 std::function<void(const ChainPost&)> post);
    // Joins; the owner stops the worker first.
    ~CChainWorker();
    CChainWorker(const CChainWorker&) = delete;
    CChainWorker& operator=(const CChainWorker&) = delete;

    // Waits without a time limit until the worker has ended; at once when it has.
    void Join();
    // Valid after Join.
    const ChainRunStats& Stats() const { return m_stats; }

private:
    std::unique_ptr<CChainTracer> m_tracer;
    ChainRunInputs m_inputs;
    ChainRunStats m_stats;
    std::unique_ptr<CEventHandOver> m_handOver;
    std::thread m_thread;
};

// Receives the worker's posts on the user-interface thread.
class CChainMessageHandler {
public:
    virtual ~CChainMessageHandler() = default;
    virtual void OnChainPost(const ChainPost& post) = 0;
};
// Installed by the main frame (user-interface thread only); null removes it.
void SetChainMessageHandler(CChainMessageHandler* handler);
// From any thread: queues the post onto the user-interface thread, where it goes to the
// handler installed then (none: it is dropped).
void PostChainMessage(const ChainPost& post);

// The stop command's and the close's part: stop, then continue; with `join` the worker is also
// waited for (it stays held, so its pending posts still report the run).
void StopChainWorker(CZorvelDoc& doc, CShellDocExtras& extras, bool join);

// A tracer's or a profile scan's notice in a message box (nothing for None); a queue run shows
// none, its results report the condition.
void ShowTrackingNotice(const CShellDocExtras& extras, TrackingNotice notice);

// The text of a run's report (without the trailing colour choice).
std::string ChainReportText(const ChainRunStats& stats, std::uint64_t endMs);

// ----- the start on the user-interface thread

// Begins a queue run (the flagellum pane's Start); its rows then start one after another.
void BeginChainQueue(CShellDocExtras& extras);

// A queue run's next row: taken off the queue, loaded and started (HINT_START_TRACKING); the
// queue run ends when none is left.
void ContinueChainQueue(CZorvelDoc& doc, CShellDocExtras& extras);

// Ends a queue run without starting the rows left on the queue (the settings or the memory
// every row needs are missing).
void EndChainQueue(CZorvelDoc& doc, CShellDocExtras& extras);

// The start path a run takes from the image layer's figures: the collected C-Restart points
// (removed from the document; the earlier restart points closer than 2 x step to their
// successor stay), else the C-Base positions; one C-Restart alone is removed and the run starts
// from the C-Base points. The ending points are the first two D-End figures.
ChainRunInputs CollectChainRunInputs(CZorvelDoc& doc, double step);

enum class ChainStart {
    Started,
    Busy,     // a worker runs already
    NoImage,  // no tracking image: "トラッキングには不適切な BMP です！\n" shown
    MissingPoints,  // no start path or no ending point: the row is named in a message
    OutOfMemory,
};

// StartChainTracing: copies `image` and `settings` into a tracer, gathers the start path,
// registers the new start point and starts the worker held in extras.chainWorker. The
// worker-running flag stays 1 until the report clears it. A queue run shows the box for an
// image that cannot be tracked at its first such row only and names every such row in the
// message pane.
ChainStart StartChainTracing(CZorvelDoc& doc, CShellDocExtras& extras, const CDib* image,
                             const TracerSettings& settings, Vec2 direction = {0.0, 0.0});

// The main frame's receiver of the worker's posts.
class CChainTracking : public CChainMessageHandler {
public:
    struct Host {
        // The figure-kind bar registers the selected traced kinds (0 when cancelled).
        std::function<int(int trackingOnly)> registerSelectedKinds;
        std::function<std::uint64_t()> clock;
    };

    CChainTracking(CZorvelDoc& doc, CShellDocExtras& extras, Host host);

    void OnChainPost(const ChainPost& post) override;
    void OnChainHit(Vec2 point);
    void OnChainMiss(Vec2 point);
    void OnChainDone();
    void OnChainStopped();
    void OnChainNotice(TrackingNotice notice);
    void ReportChainTracing();

    // The figure made for the last point (tests).
    CElement* LastPoint() const { return m_last; }
    const ChainRunStats& LastStats() const { return m_stats; }

private:
    void Dispatch(const ChainPost& post);
    void AddPoint(Vec2 point, bool miss);

    CZorvelDoc& m_doc;
    CShellDocExtras& m_extras;
    Host m_host;
    ChainRunStats m_stats;
    CElement* m_last = nullptr;
    // A notice's box is up: the posts that come meanwhile (its loop would run them) wait for
    // its answer, in their order.
    bool m_bNoticeOpen = false;
    std::deque<ChainPost> m_waiting;
};
