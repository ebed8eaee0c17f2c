/*
 * Connects each image view to the tracking runs through CTrackingViewRuns, which the factory from
 * InstallViewRuns makes per view and which serves both as the view's run interface and as the
 * callbacks CBoxTraceRun steps through. Chain tracing builds TracerSettings from the document's
 * parameter record and doc params, TrackingValues, theFilter and theProcessParams, then passes
 * them to ::StartChainTracing with the track image or the displayed image. Box tracing is paced by
 * QueueStepIn, which uses the window-system timer from Services() when one is set, and otherwise
 * posts at once. Each queued step is guarded by m_alive.
 */
#include "tracking/ViewRuns.h"

#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/Filter.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "platform/Ui.h"
#include "shell/CommandMap.h"
#include "shell/ShellDoc.h"
#include "tracking/ChainRun.h"

namespace {

// A function-local static, so it exists on first use whatever the start-up order; its functions
// stay empty until SetTrackingUiServices, which is why every caller tests them before calling.
TrackingUiServices& Services()
{
    static TrackingUiServices services;
    return services;
}

// Figures of one kind on the image layer, with 0 when the document has no such list, so callers
// can compare without a null check.
std::size_t ListSize(CZorvelDoc& doc, int kind)
{
    const CFigureList* list = doc.GetFigureList(kind, LAYER_BMP);
    return list ? list->size() : 0;
}

// Keys of the view's commands in CCommandMap, set by SetCommands.
constexpr int ID_DO_TRACK_RUNNING = 32941;
constexpr int ID_ESC_CHAIN_TRACE = 32972;
constexpr int ID_ESC_BOX_TRACE = 32973;
constexpr int ID_START_BOX_TRACING = 32974;
constexpr int ID_EXPAND_STEREO = 33002;

}  // namespace

void SetTrackingUiServices(TrackingUiServices services)
{
    Services() = std::move(services);
}

CTrackingValues& TrackingValues()
{
    static CTrackingValues values;
    return values;
}

// Returns 1 when BuildTracerSettings accepts the inputs. Otherwise it shows that function's
// message and returns 0. The kernel and shading switches are passed as 0 or 1.
int TracerSettingsFromDocument(const CZorvelDoc& doc, TracerSettings& settings)
{
    const CParamRecord& r = doc.m_params;
    const CDocParams& p = doc.m_docParams;
    TracerInputs in;
    in.scanLength = r.scan_length;
    in.scanWidth = r.scan_width;
    in.sigmaLimit = r.flagellar_radius_u_limit;
    in.driftLimit = r.scan_drift_limit;
    in.failureLimit = r.failure_in_tracking;
    in.step = r.advance_in_tracking;
    // The direction step comes from the process-wide TrackingValues, not from the document's
    // parameter record.
    in.directionStep = TrackingValues().directionStep;
    in.scanLCourse = theProcessParams.scan_l_course;
    in.windowGuide = p.window_guide_enable;
    in.strongGuide = p.advance_force_guide;
    in.windowIndex1 = p.window_guide_index1;
    in.windowIndex2 = p.window_guide_index2;
    in.windowSigma1 = p.window_guide_sigma1;
    in.windowSigma2 = p.window_guide_sigma2;
    in.kernel = theFilter.m_enabled ? 1 : 0;
    in.shading = theProcessParams.scan_shading ? 1 : 0;
    std::string message;
    if (!BuildTracerSettings(in, theFilter, settings, message)) {
        platform::MessageBox(message);
        return 0;
    }
    return 1;
}

// Needs at least two stereo figures, since with one the expansion would only give it back its own
// length.
bool CanExpandStereoHorizontally(CZorvelDoc& doc)
{
    return ListSize(doc, ID_FIG_CSTEREO) > 1;
}

int ExpandStereoHorizontally(CZorvelDoc& doc)
{
    CFigureList* list = doc.GetFigureList(ID_FIG_CSTEREO, LAYER_BMP);
    if (!list || list->empty())
        return 0;
    // The first figure is the reference. The loop includes it, so three figures return 3 although
    // only two can change.
    const double length = (*list)[0]->GetLength();
    int changed = 0;
    for (std::size_t i = 0; i < list->size(); ++i) {
        (*list)[i]->SetLength(length);
        ++changed;
    }
    return changed;
}

// ---------------------------------------------------------------------------------------------

CTrackingViewRuns::CTrackingViewRuns(CCiliaViewLogic& view)
    : m_view(view), m_doc(view.Doc()), m_box(view.Doc())
{
}

CTrackingViewRuns::~CTrackingViewRuns()
{
    // A pending pacing timer finds nothing to step.
    m_alive.reset();
}

// CBoxTraceRun calls back into this object through CBoxTraceView for the image, zoom, repost and
// pacing.
bool CTrackingViewRuns::TraceStep()
{
    return m_box.Step(*this);
}

void CTrackingViewRuns::StartBoxTracing()
{
    m_box.Start(*this);
}

void CTrackingViewRuns::PrepareChainTracing()
{
    // Records whether the settings are usable, so StartChainTracing can skip rebuilding them.
    m_prepared = TracerSettingsFromDocument(m_doc, m_settings) != 0;
}

void CTrackingViewRuns::StartChainTracing()
{
    // A start without a prior successful PrepareChainTracing builds the settings here instead.
    if (!m_prepared && !TracerSettingsFromDocument(m_doc, m_settings)) {
        // Every queued row would be refused the same way: the queue run is over.
        EndChainQueue(m_doc, DocExtras());
        return;
    }
    // Later starts, such as further queue rows, reuse m_settings without rebuilding it.
    m_prepared = true;
    const CDib* image =
        m_view.m_pTrackImage ? m_view.m_pTrackImage.get() : m_view.GetDisplayedImage();
    const ChainStart started = ::StartChainTracing(m_doc, DocExtras(), image, m_settings);
    // Clicks on the image must not add figures while the points arrive.
    if (started == ChainStart::Started || started == ChainStart::MissingPoints)
        m_view.m_nTool = ID_FIG_NONE;
    m_view.Host().Invalidate(false);
}

void CTrackingViewRuns::OnNewDocument()
{
    // Stops everything tied to the old document: the chain worker (with the queue flag cleared
    // first), box tracing, the box run's state and step reposting.
    CShellDocExtras& extras = DocExtras();
    if (extras.chainWorker) {
        extras.queueRunFlag = 0;
        StopChainWorker(m_doc, extras, true);
    }
    if (m_doc.m_bBoxTracing)
        EndBoxTracing(m_doc);
    m_box.Forget();
    SetRepost(false);
}

const CDib* CTrackingViewRuns::ShownImage()
{
    return m_view.GetDisplayedImage();
}

int CTrackingViewRuns::ZoomIndex()
{
    return m_view.ZoomIndex();
}

void CTrackingViewRuns::SetZoomIndex(int index)
{
    m_view.ChangeZoom(index);
}

bool CTrackingViewRuns::FastHeld()
{
    // False when no Ctrl hook is installed.
    return Services().ctrlHeld && Services().ctrlHeld();
}

void CTrackingViewRuns::SetRepost(bool on)
{
    m_view.m_bStepRepost = on ? 1 : 0;
}

void CTrackingViewRuns::QueueStepIn(int ms)
{
    // The call holds only a weak pointer and the raw view pointer, so after this object is
    // destroyed it posts nothing.
    std::weak_ptr<int> alive = m_alive;
    CCiliaViewLogic* view = &m_view;
    auto call = [alive, view] {
        if (!alive.expired())
            view->Host().PostStep();
    };
    // Without an `after` hook the step is posted with no delay and `ms` is unused.
    if (Services().after)
        Services().after(ms, std::move(call));
    else
        platform::Post(std::move(call));
}

void CTrackingViewRuns::Invalidate()
{
    m_view.Host().Invalidate(false);
}

bool CTrackingViewRuns::CanDoTrackRunning() const
{
    CZorvelDoc& doc = m_doc;
    // The image-loaded flag is the document's tracking-enabled flag.
    return (ListSize(doc, ID_FIG_CBASE) > 1 || ListSize(doc, ID_FIG_CRESTART) > 1) &&
           ListSize(doc, ID_FIG_DEND) >= 1 && doc.m_bImageLoaded && !doc.m_bWorkerRunning;
}

void CTrackingViewRuns::OnDoTrackRunning()
{
    // Old messages are cleared before the settings are built, so a refusal shows only its own
    // message.
    m_doc.UpdateAllViews(nullptr, HINT_MESSAGE_CLEAR);
    PrepareChainTracing();
    if (!m_prepared)
        return;
    m_view.m_pTrackImage.reset();
    StartChainTracing();
}

void CTrackingViewRuns::OnEscChainTrace()
{
    // The current and the previous tool are both cleared, so no earlier tool comes back.
    m_view.m_nTool = m_view.m_nPrevTool = ID_FIG_NONE;
    m_view.m_nEditMode = 0;
    m_box.EscChainTrace();
    Invalidate();
}

void CTrackingViewRuns::SetCommands(CCommandMap& map)
{
    // Each entry pairs an action with an update handler. Both capture `this`, so the entries are
    // valid only while this object lives.
    map.Set(
        ID_START_BOX_TRACING, [this] { m_box.Start(*this); },
        [this](CmdUI& ui) { ui.enabled = m_box.CanStart(*this); });
    map.Set(
        ID_ESC_BOX_TRACE, [this] { m_box.EscBoxTrace(*this); },
        [this](CmdUI& ui) { ui.enabled = m_box.CanEscBoxTrace(*this); });
    map.Set(
        ID_ESC_CHAIN_TRACE, [this] { OnEscChainTrace(); },
        [this](CmdUI& ui) { ui.enabled = m_box.CanEscChainTrace(); });
    map.Set(
        ID_DO_TRACK_RUNNING, [this] { OnDoTrackRunning(); },
        [this](CmdUI& ui) {
            ui.enabled = CanDoTrackRunning();
            // Shown checked while the chain worker runs.
            ui.checked = m_doc.m_bWorkerRunning != 0;
        });
    map.Set(
        ID_EXPAND_STEREO,
        [this] {
            // The count is not used; the view is redrawn either way.
            ExpandStereoHorizontally(m_doc);
            Invalidate();
        },
        [this](CmdUI& ui) { ui.enabled = CanExpandStereoHorizontally(m_doc); });
}

void InstallViewRuns()
{
    // Called for each image view created after this, each getting its own CTrackingViewRuns.
    SetViewRunFactory([](CCiliaViewLogic& view) -> std::unique_ptr<CViewRuns> {
        return std::make_unique<CTrackingViewRuns>(view);
    });
}
