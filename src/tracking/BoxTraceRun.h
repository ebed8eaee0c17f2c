#pragma once
// Box tracing: a swimming cell followed through a movie by a box (or ellipse) drawn around it.
// Each step moves to the next frame, finds the box again (optional grid search, then a
// least-squares fit of its position and optionally its angle), moves the box there and appends
// its centre to a "Links moving" track. The run ends when the movie ends, the box leaves the
// frame, the fit loses the cell, the frame limit is reached or the user stops it; the traced
// boxes are then registered into the rows and, in a queue run, the next checked item starts.
//
// Steps run on the user-interface thread, one per queued call: the view's drawing of each new
// frame queues the next step, and a step that comes before the speed bar's interval has passed
// asks for a timer and returns, so nothing ever runs inside a half-finished step.

#include "tracking/GridSearch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDib;
class CElement;
class CZorvelDoc;

// What a run needs of the image view that shows the frames.
class CBoxTraceView {
public:
    virtual ~CBoxTraceView() = default;
    // The frame shown now (the tracked frame before the step's load, the new one after).
    virtual const CDib* ShownImage() = 0;
    virtual int ZoomIndex() = 0;
    virtual void SetZoomIndex(int index) = 0;
    // Ctrl held: no pacing.
    virtual bool FastHeld() = 0;
    // The view's drawing queues the next step (the step loop's re-post flag).
    virtual void SetRepost(bool on) = 0;
    // The step again once `ms` milliseconds have passed.
    virtual void QueueStepIn(int ms) = 0;
    virtual void Invalidate() = 0;
};

// The run state the document, the view and the swimming-cell pane share (one program, one
// document). The track's first and last rows are the document's frame range
// (m_nRangeFirst, m_nRangeLast), which the registration of the traced track reads.
struct CBoxTraceState {
    int queueRun = 0;    // a run over queued items is active
    int traceEnded = 0;  // set when a run ends
    int playEnded = 0;
    std::unique_ptr<CGridSearch> grid;
    // The track's last step time and the pacing clock (milliseconds).
    std::function<std::uint64_t()> clock;
};
CBoxTraceState& BoxTraceState();

enum class BoxTraceEnd { MovieEnded, LeftFrame, Lost, LostWithFigures, FrameLimit };

// The frame intervals of the speed bar's speed index 0..21 (milliseconds).
int BoxTraceIntervalMs(int speedIndex);

// The document operations of a run.
void EndBoxTracing(CZorvelDoc& doc);
void StartNextQueuedItem(CZorvelDoc& doc);
// A new grid search of movie_grid_index; false (none) when it could not be made.
bool CreateGridSearch(CZorvelDoc& doc);
// The track's last row; a row before its first row ends the track (both -1).
void SetTrackLastRow(CZorvelDoc& doc, int row);
// A box trace has a first row: a marked frame range, or a movie frame loaded to start from.
bool TrackFirstRowSet(const CZorvelDoc& doc);

class CBoxTraceRun {
public:
    explicit CBoxTraceRun(CZorvelDoc& doc);
    ~CBoxTraceRun();

    // Enabling of the start, Esc box-trace and Esc chain-trace commands.
    bool CanStart(CBoxTraceView& view) const;
    bool CanEscBoxTrace(CBoxTraceView& view) const;
    bool CanEscChainTrace() const;

    // OnStartBoxTracing: the last box (ellipse) of the trace kind becomes the tracked figure.
    void Start(CBoxTraceView& view);
    // OnTraceStep while box tracing runs forward; false (nothing done) for any other step.
    bool Step(CBoxTraceView& view);
    // OnEscBoxTrace and OnEscChainTrace (the view has put its tool down first).
    void EscBoxTrace(CBoxTraceView& view);
    void EscChainTrace();
    // The run's own memory: the figure it follows goes (a new document, an unload).
    void Forget();

    const CElement* TrackedFigure() const { return m_figure; }
    int SampleCount() const { return m_count; }
    int Penalty() const { return m_penalty; }
    const std::vector<double>& Weights() const { return m_weights; }

private:
    void BoxStep(CBoxTraceView& view);
    void End(CBoxTraceView& view, BoxTraceEnd end, int outside, double chiPerDof, int overflow);
    void AddTrackPoint();
    int TraceKind() const;
    int RowLabel() const;
    void Message(int hint, const std::string& text);

    CZorvelDoc& m_doc;
    CElement* m_figure = nullptr;
    int m_count = 0;
    std::vector<double> m_target;
    std::vector<double> m_first;
    std::vector<double> m_weights;
    int m_penalty = 0;
    std::uint64_t m_lastStep = 0;
    int m_fast = 0;
    int m_firstFrame = 0;
};
