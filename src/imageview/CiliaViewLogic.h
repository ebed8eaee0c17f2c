#pragma once
// CCiliaViewLogic: the window-free part of the main image view (CCiliaView): its canvas, its
// initial update, the image loading that clears the image layer, the receiver of the document's
// hints 200 to 227, and the bookkeeping of the step loop (one step queued after each drawing
// that finds the re-post flag set).
//
// What later parts of the view fill in is declared here as virtual operations that do nothing
// yet: the move tool, the image read and write commands, the sequence step, box tracing, chain
// tracing and the selection copy.

#include "document/HintBus.h"
#include "figure/Vec2.h"
#include "imageview/ImageEditController.h"
#include "imageview/ZoomViewLogic.h"

#include <cstdint>
#include <functional>
#include <memory>

struct SequenceStepParams;
class CCiliaViewLogic;
class CCommandMap;

// The tracking runs a view drives (box tracing, chain tracing), made for each view by the
// factory the tracking part installs; without one those commands do nothing.
class CViewRuns {
public:
    virtual ~CViewRuns() = default;
    // A queued step that belongs to a run; false leaves it to OnTraceStep.
    virtual bool TraceStep() = 0;
    virtual void StartBoxTracing() = 0;
    virtual void PrepareChainTracing() = 0;
    virtual void StartChainTracing() = 0;
    // The view's run commands, set when the view's window is made.
    virtual void SetCommands(CCommandMap& map) {}
    // A new or opened document: runs stop before what they use goes.
    virtual void OnNewDocument() {}
};
using ViewRunFactory = std::function<std::unique_ptr<CViewRuns>(CCiliaViewLogic&)>;
void SetViewRunFactory(ViewRunFactory factory);

class CCiliaViewLogic : public CZoomViewLogic, public CDocObserver {
public:
    // Attaches to the document's broadcast; the canvas (800 x 600, 24 bits) is filled with the
    // brush at CanvasBrushIndex.
    explicit CCiliaViewLogic(CZorvelDoc& doc);
    ~CCiliaViewLogic() override;

    // The framework's initial update: when the document is made or opened.
    virtual void OnInitialUpdate();
    // The zoom view's own initial update: shows the canvas and resets the view.
    void ShowOwnImage();
    int LoadImage(const std::string* path, int resetView) override;
    // A zoom chosen outside the view (the Zoom & Speed bar).
    virtual void ChangeZoom(int index);
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;

    // Called by the window after each drawing: queues the next step when the flag is set.
    void AfterDraw();
    // Releases the current image so that the canvas shows (the row list closes the sources).
    virtual void OnUnload();
    // Copies what the view shows inside a Box-Select (null: the whole image) with its figures
    // to the clipboard and, while m_bCopyToAuxPane is set, to the auxiliary image pane (which
    // copies what it keeps). Returns the copy made, for the caller to inspect; null when none.
    std::unique_ptr<CDib> CopySelection(CElement* selection);

    // The queued step: a run's, else OnTraceStep.
    void DispatchStep();
    CViewRuns* Runs() const { return m_runs.get(); }

    // ----- filled in by later parts of the view (do nothing yet)
    // The handler of the queued step (playback, processing runs, box tracing).
    virtual void OnTraceStep() { StepProcessRun(); }
    // Select & Move: the capture tool in edit mode 2 (also for HINT_SELECT_MOVE_TOOL).
    virtual void OnSelectMove();
    // One image of a sequence run (CiliaViewSequence.cpp, SequenceStep.h): 0 stops the run.
    virtual int ProcessImageSequence(SequenceStepParams* params, int type, int option);
    virtual void OnStartBoxTracing()
    {
        if (m_runs)
            m_runs->StartBoxTracing();
    }
    // The image read command (read dialog, then the image loaded into this view); true when
    // an image was read. The write command for an image (null: the displayed one).
    virtual bool ImageReadCommand(int releaseSources);
    virtual void ImageWriteCommand(CDib* image);
    virtual void PrepareChainTracing()
    {
        if (m_runs)
            m_runs->PrepareChainTracing();
    }
    virtual void StartChainTracing()
    {
        if (m_runs)
            m_runs->StartChainTracing();
    }

    // FFT of the shown image: the displayed image goes to the auxiliary pane's FFT
    // (HINT_DIBVIEW_PATTERN), which copies it.
    void OnFftShownImage();

    // ----- mouse, keys, tools and playback (CiliaViewEdit.cpp)
    CImageEditController& Edit() const { return *m_edit; }
    // Forgets the figure under edit (a new one is deleted), then the zoom view's reset.
    void ResetView(bool newImage) override;
    // ----- image files, sequence runs and processing runs (CiliaViewSequence.cpp)
    // The per-frame hooks (FrameHooks.h) on this view's document.
    void ProcessFrameSpectrum(CDib* image, FrameSampleList* results) override;
    void ProcessFrameBrightness(CDib* image, FrameSampleList* results) override;
    void ProcessFrameProfiles(CDib* image, FrameSampleList* results) override;
    // One step of a processing run (run flag 2): the next queued row is made current, or the
    // run ends when none is left.
    void StepProcessRun();
    // Writes one result of the sequence step: an image file, a stack page or an AVI frame.
    int WriteSequenceFrame(const CDib& frame, const std::string& path, int type, int policy);

    // ----- state
    int m_bStampMode = 0;
    int m_bCopyToAuxPane = 1;
    int m_bEraseTail = 0;
    std::uint32_t m_dwStepTime = 0;
    Vec2 m_ptCursor{0.0, 0.0};
    COLORREF m_crCursor = 0;
    Vec2 m_ptLast{0.0, 0.0};
    Vec2 m_ptDown{0.0, 0.0};
    Vec2 m_ptMouse{0.0, 0.0};
    Vec2 m_ptMeasureA{0.0, 0.0};
    Vec2 m_ptMeasureB{0.0, 0.0};
    // The graph window's measurements that the L and P keys start on the figure under edit: the
    // ridge walk along an L-Peak line, the scan density of a BxProfile box with the box's size
    // taken as the scan settings. Empty while no graph window serves this view.
    std::function<void(CElement* line)> m_walkRidge;
    std::function<void(CElement* box)> m_scanBoxDensity;
    // The B key's plot of a scan box's row-averaged profile (CElement::GetProfile).
    std::function<void(CElement* box)> m_plotBoxProfile;
    std::array<Vec2, 2> m_ptTrackEnd{};
    // The image chain tracing works on: a copy of the displayed image, so that nothing that
    // replaces the displayed image pulls it from under the worker.
    std::unique_ptr<const CDib> m_pTrackImage;
    // The tracer's image limits: height - 1 and width - 1.
    double m_dTrackLimitRow = 0.0;
    double m_dTrackLimitColumn = 0.0;

private:
    // The bars took the view's initial paint colour (at the first initial update).
    bool m_bPaintColorGiven = false;
    std::unique_ptr<CImageEditController> m_edit = std::make_unique<CImageEditController>(*this);
    // Last: it goes first, while the view it works through is whole.
    std::unique_ptr<CViewRuns> m_runs;

    void TakeNewImage(const std::string* path);
    void TonePreview();
    void ToneConvert();
    void StoreViewCentre();
    void SamplingAverage(CElement* hintFigure);
    void RestartPointsToChain();
    void LoadBackground();
    void LoadOutputReference();
    void MovingToolKind();
    // The displayed image copied for a worker; null without one.
    std::unique_ptr<const CDib> CopyForWorker() const;
};
