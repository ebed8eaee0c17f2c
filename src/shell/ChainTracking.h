#pragma once
// The main frame's side of flagellum chain tracing. The worker thread hands each point over as
// a message queued onto the user-interface thread and then waits on the document's continue
// event; the frame turns the point into a "C-Restart" figure and sets the event. The run ends
// with a done message (after a stopped one when the stop event was seen); the frame then waits
// for the worker to end, reports the run in the message window and goes on with the next queued
// row.
//
// Stopping is always: stop event first, then continue (a worker blocked on its hand-over wakes
// and sees the stop), and, when the worker must be gone (closing), a join.

#include "figure/Vec2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CZorvelDoc;
struct CShellDocExtras;
class CElement;

enum class ChainMessage { Hit, Miss, Done, Stopped };

// A traced point as it travels to the frame: x and y times 1000, rounded to the nearest integer
// (halves up). Signed: a point left of or above the image keeps its sign.
struct ChainPoint1000 {
    std::int64_t x = 0;
    std::int64_t y = 0;
};
ChainPoint1000 EncodeChainPoint(double x, double y);
Vec2 DecodeChainPoint(ChainPoint1000 point);

// What the worker counts and writes, read by the frame after the worker ended.
struct ChainTracingStats {
    int hits = 0;
    int errors = 0;
    int total = 0;
    double sigmaSum = 0;
    double peakSum = 0;
    double baseSum = 0;
    std::uint64_t startMs = 0;
    int endReached = 0;
    int secondEnd = 0;
    int frameOut = 0;
    std::string message1;
    std::string message2;
    // The traced row's number and image name, taken when the run started.
    int rowNumber = 0;
    std::string rowName;
};

// The running worker as the document holds it (its thread handle).
class CChainWorker {
public:
    virtual ~CChainWorker() = default;
    // Waits without a time limit until the worker has ended; at once when it has.
    virtual void Join() = 0;
    // Valid after Join.
    virtual const ChainTracingStats& Stats() const = 0;
};

// Receives the worker's messages on the user-interface thread.
class CChainMessageHandler {
public:
    virtual ~CChainMessageHandler() = default;
    virtual void OnChainMessage(ChainMessage message, ChainPoint1000 point) = 0;
};
// Installed by the main frame (user-interface thread only); null removes it.
void SetChainMessageHandler(CChainMessageHandler* handler);
// From the worker: queues the message onto the user-interface thread, where it goes to the
// handler installed then (none: it is dropped).
void PostChainMessage(ChainMessage message, ChainPoint1000 point = {});

// The stop command's and the close's part: stop, then continue; with `join` the worker is also
// waited for (it stays held, so its pending messages still report the run).
void StopChainWorker(CZorvelDoc& doc, CShellDocExtras& extras, bool join);

// The texts of a run's report.
std::string ChainReportText(const ChainTracingStats& stats, std::uint64_t endMs);

class CChainTracking : public CChainMessageHandler {
public:
    struct Host {
        // The figure-kind bar registers the selected traced kinds (0 when cancelled).
        std::function<int(int trackingOnly)> registerSelectedKinds;
        std::function<std::uint64_t()> clock;
    };

    CChainTracking(CZorvelDoc& doc, CShellDocExtras& extras, Host host);

    void OnChainMessage(ChainMessage message, ChainPoint1000 point) override;
    void OnChainHit(ChainPoint1000 point);
    void OnChainMiss(ChainPoint1000 point);
    void OnChainDone();
    void OnChainStopped();
    void ReportChainTracing();

    // The figure made for the last point (tests).
    CElement* LastPoint() const { return m_last; }

private:
    void AddPoint(ChainPoint1000 point, bool miss);

    CZorvelDoc& m_doc;
    CShellDocExtras& m_extras;
    Host m_host;
    ChainTracingStats m_stats;
    CElement* m_last = nullptr;
};
