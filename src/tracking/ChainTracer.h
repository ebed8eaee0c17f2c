#pragma once
// Chain tracing: points placed along a bright flagellum or cilium in one image. The guided phase
// walks the user's start path and looks for the ridge across it at every step; the automatic
// phase then follows the ridge by itself, predicting each next point one step ahead, estimating
// the local direction from seven short cross-profiles and placing the point on the ridge of a
// full cross-profile. Every point is handed over (hit: ridge found; miss: the predicted place)
// and the tracer waits until the receiver has taken it. A run ends when it passes the ending
// point(s), leaves the image, fails too often in a row, or is stopped.
//
// A tracer is one run: it holds its own copy of the image and of the settings, and everything it
// changes, so it may run on a worker thread while the user-interface thread goes on. It shows
// nothing itself: what the user must see is posted as a message for the receiver.

#include "figure/Vec2.h"
#include "platform/Event.h"
#include "tracking/TracerContext.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDib;

enum class ChainMessage {
    Hit,      // a point on the ridge
    Miss,     // a point where no acceptable ridge was found
    Stopped,  // the tracer saw the stop request; Done follows
    Done,     // the run ends; always the last message
    Notice,   // a text for the user (TrackingNoticeText), shown by the receiver
};

// Points travel as (row, column) times 1000, rounded with floor(v + 0.5).
long long ChainCoordinate(double v);

struct ChainPost {
    ChainMessage message = ChainMessage::Done;
    long long row1000 = 0;
    long long column1000 = 0;
    TrackingNotice notice = TrackingNotice::None;
    // Where the receiver places the point.
    Vec2 Point() const { return Vec2(row1000 / 1000.0, column1000 / 1000.0); }
};

// How the tracer hands its points over. After posting a point the tracer calls WaitContinue,
// which returns once the receiver has taken the points posted so far; then it tests
// StopRequested. The receiver releases the wait once per point.
class CChainHandOver {
public:
    virtual ~CChainHandOver() = default;
    // Queues a message for the receiver; never blocks.
    virtual void Post(const ChainPost& post) = 0;
    virtual void WaitContinue() = 0;
    virtual bool StopRequested() = 0;
};

// The hand-over of a worker thread: messages go to `post` (the receiver queues them onto the
// user-interface thread), the wait is on the manual-reset continue event (reset after it), and
// the stop request is the stop event. A stop sets the stop event, then the continue event, so
// a waiting tracer wakes and sees it.
class CEventHandOver : public CChainHandOver {
public:
    CEventHandOver(std::function<void(const ChainPost&)> post, platform::Event& stop,
                   platform::Event& resume)
        : m_post(std::move(post)), m_stop(stop), m_continue(resume)
    {
    }
    void Post(const ChainPost& post) override { m_post(post); }
    void WaitContinue() override
    {
        m_continue.Wait();
        m_continue.Reset();
    }
    bool StopRequested() override { return m_stop.IsSet(); }

private:
    std::function<void(const ChainPost&)> m_post;
    platform::Event& m_stop;
    platform::Event& m_continue;
};

// What a run starts from, gathered on the user-interface thread.
struct ChainRunInputs {
    // The start path in walking order (base points, or the collected restart points); points
    // that are not numbers are left out.
    std::vector<Vec2> path;
    std::array<Vec2, 2> endings{};
    int endingCount = 0;  // 1 or 2; more count as 2; 0 ends the run at once
    // The chain points of the image when the run starts (the new start point included).
    int pointCount = 1;
    // The direction of the previous run, kept until the first path segment sets one.
    Vec2 direction{0.0, 0.0};
};

// What the run leaves for the report, read after the worker has ended.
struct ChainReport {
    int hits = 0;
    int misses = 0;
    int pointCount = 0;
    int firstEndPass = 0;    // the point count when ending point 1 was passed; 0 not passed
    int secondEndPass = -1;  // -1 one ending point; 0 the second not passed; else as the first
    int frameOut = 0;
    int stopped = 0;
    std::string endText = "\n";
    std::string handoverText;
    // Over the automatic phase's handed-over points: sqrt(variance) (points without a peak
    // add nothing), maximum and mean of the step's last measured profile.
    double sigmaSum = 0.0;
    double peakSum = 0.0;
    double baseSum = 0.0;
    Vec2 direction{0.0, 0.0};  // at the end, for the next run
};

enum class ChainTracerStatus {
    Ready,
    UnsuitableImage,  // no 8-bit pixels to trace on
    OutOfMemory,
};

class CChainTracer {
public:
    // Copies the image and the settings; see GetStatus.
    CChainTracer(const TracerSettings& settings, const CDib& image);
    ~CChainTracer();
    CChainTracer(const CChainTracer&) = delete;
    CChainTracer& operator=(const CChainTracer&) = delete;

    ChainTracerStatus GetStatus() const { return m_status; }
    bool IsReady() const { return m_status == ChainTracerStatus::Ready; }

    // The worker's run: Begin, the guided phase, the automatic phase, and Done posted last.
    // Returns 0 when the automatic phase ended by itself, -1 otherwise (a stop, a run the
    // guided phase finished, no ending point or path, a tracer that is not ready).
    int Run(const ChainRunInputs& inputs, CChainHandOver& handOver);
    // Resets the report and takes the path, ending points, point count and direction; 0 (and
    // nothing to trace) without an ending point or a path point.
    int Begin(const ChainRunInputs& inputs);
    // 1 when the run is finished, 0 when the automatic phase is to follow.
    int TraceChainGuided(CChainHandOver& handOver, const std::vector<Vec2>& path,
                         const double* window);
    // 1 when a stop request ended it, 0 for every other end.
    int TraceChainAuto(CChainHandOver& handOver);
    // 1 ridge found (out = point + centroid normal), 0 none (out = point), -1 the scan lay
    // mostly outside the image (its notice posted).
    int ScanAndMeasure(CChainHandOver& handOver, Vec2 point, Vec2& out, int half, int count,
                       int ahead, int behind, int band, const double* window, double* buffer);
    // 1 at the first step after the closest approach to ending point i (0 or 1).
    int PassedEndPoint(int i);
    int PassedEndPointAuto();
    // 0 with direction and normal set from the sum; 1 (nothing changed) for a zero sum.
    int AverageDirection(Vec2 sum);

    const ChainReport& Report() const { return m_report; }
    const std::vector<Vec2>& Path() const { return m_path; }
    CTracerContext& Context() { return *m_context; }
    Vec2 CurrentPoint() const { return m_current; }
    Vec2 Direction() const { return m_direction; }
    Vec2 Normal() const { return m_normal; }
    // Direction and normal (the normal of (r, c) is (c, -r)).
    void SetDirection(Vec2 direction);
    void SetCurrentPoint(Vec2 point) { m_current = point; }

private:
    void PostPoint(CChainHandOver& handOver, ChainMessage message, Vec2 point);
    void PostNotice(CChainHandOver& handOver, TrackingNotice notice);
    // Counts the point, waits for the receiver and tests the stop request; true when stopped
    // (Stopped posted).
    bool CountAndWait(CChainHandOver& handOver);
    // The guided phase's test after each point; true when the run is finished.
    bool EndReachedGuided();
    void FrameOut();

    ChainTracerStatus m_status = ChainTracerStatus::Ready;
    std::unique_ptr<CDib> m_image;
    std::unique_ptr<CTracerContext> m_context;
    std::vector<Vec2> m_path;
    Vec2 m_current{0.0, 0.0};
    Vec2 m_direction{0.0, 0.0};
    Vec2 m_normal{0.0, 0.0};
    std::array<Vec2, 2> m_endings{};
    int m_near = 0;
    double m_previousDistance = 0.0;
    ChainReport m_report;
};

// The Savitzky-Golay 7-point value at the middle sample: weights (-2, 3, 6, 7, 6, 3, -2) / 21.
double SGPoint7(const double* v);
// The 7-point first derivative of a cubic fit at the middle sample, per sample spacing:
// weights (22, -67, -58, 0, 58, 67, -22) / 252.
double SGSlope7(const double* v);
// The regression line through the samples j with flag 1 (x = x0 + j): its value at x = 0 and
// its slope; 0 when singular.
int FitLineFlagged(const int* flags, const double* values, double x0, int count, double& value,
                   double& slope);
