#pragma once
// The tracking runs as the image view drives them: box tracing steps and commands, the chain
// tracing start (command "Do Track, Running" and the queue run's hints), the Esc commands and the
// stereo-pair expansion. One per image view, made by the factory InstallViewRuns sets.

#include "imageview/CiliaViewLogic.h"
#include "tracking/BoxTraceRun.h"
#include "tracking/TracerSettings.h"

#include <functional>

class CCommandMap;
class CZorvelDoc;

// What only the window system knows: whether Ctrl is held, and a one-shot timer.
struct TrackingUiServices {
    std::function<bool()> ctrlHeld;
    std::function<void(int ms, std::function<void()> call)> after;
};
void SetTrackingUiServices(TrackingUiServices services);

// Tracking values the document holds outside its parameter record.
struct CTrackingValues {
    double directionStep = 1.0;
};
CTrackingValues& TrackingValues();

// The tracer settings from the document's values; 0 with a message when a value cannot be
// traced with.
int TracerSettingsFromDocument(const CZorvelDoc& doc, TracerSettings& settings);

// Expand horizontally: every C-Stereo figure of the image layer gets the first one's length.
// Returns the number of figures changed.
int ExpandStereoHorizontally(CZorvelDoc& doc);
bool CanExpandStereoHorizontally(CZorvelDoc& doc);

class CTrackingViewRuns : public CViewRuns, public CBoxTraceView {
public:
    explicit CTrackingViewRuns(CCiliaViewLogic& view);
    ~CTrackingViewRuns() override;

    // CViewRuns
    bool TraceStep() override;
    void StartBoxTracing() override;
    void PrepareChainTracing() override;
    void StartChainTracing() override;
    void OnNewDocument() override;

    // CBoxTraceView
    const CDib* ShownImage() override;
    int ZoomIndex() override;
    void SetZoomIndex(int index) override;
    bool FastHeld() override;
    void SetRepost(bool on) override;
    void QueueStepIn(int ms) override;
    void Invalidate() override;

    // The view's commands: start and Esc of box tracing, Esc of chain tracing, "Do Track,
    // Running" and "Expand horizontally".
    void SetCommands(CCommandMap& map) override;
    void OnDoTrackRunning();
    bool CanDoTrackRunning() const;
    // Esc of the chain trace: the view draws nothing until a tool is chosen again.
    void OnEscChainTrace();

    CBoxTraceRun& BoxRun() { return m_box; }

private:
    CCiliaViewLogic& m_view;
    CZorvelDoc& m_doc;
    CBoxTraceRun m_box;
    TracerSettings m_settings;
    bool m_prepared = false;
    // The pacing timer's call finds the view still there only while this lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Makes every image view created from now on drive the tracking runs.
void InstallViewRuns();
