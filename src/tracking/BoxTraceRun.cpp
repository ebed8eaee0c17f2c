/*
 * Traces a box or ellipse figure through a movie. Start takes the newest trace figure on the image
 * layer, sizes the sample buffers and marks where the track begins. Each Step, paced by the
 * zoom-and-speed bar's interval, moves to the row below, and BoxStep fits the box's position (plus
 * angle when movie_xya is set) to that frame with a Powell fitter. A successful fit moves the
 * figure and appends a chain-trace point on the reference layer. A loss, the movie's end, leaving
 * the frame or the frame limit goes through End, which registers the traced boxes and then starts
 * the next queued item or ends tracing.
 */
#include "tracking/BoxTraceRun.h"

#include "document/ParamRecord.h"
#include "document/RowRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/Element.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/FigureKindBar.h"
#include "shell/ShellDoc.h"
#include "shell/ZoomSpeedBar.h"
#include "tracking/FitModel.h"
#include "tracking/Powell.h"

#include <cmath>
#include <new>

namespace {

// Limits passed to every CPowell variant; kMaxIterations also appears in the iteration-limit
// message.
constexpr int kMaxIterations = 100;
constexpr double kTolerance = 0.001;
constexpr int kZoomOne = 4;

// Uses state.clock when one is set, otherwise the platform's millisecond clock.
std::uint64_t Now()
{
    CBoxTraceState& state = BoxTraceState();
    return state.clock ? state.clock() : platform::Milliseconds();
}

CFigureList* LinksMoving(CZorvelDoc& doc)
{
    return doc.GetFigureList(ID_FIG_CTRACE, LAYER_REF);
}

bool Weighted(CZorvelDoc&)
{
    // Weighting applies only when background subtraction is on and the document extras request
    // weighted least squares.
    return theProcessSettings.SubtractBackground && DocExtras().weightedLsq;
}

}  // namespace

CBoxTraceState& BoxTraceState()
{
    static CBoxTraceState state;
    return state;
}

int BoxTraceIntervalMs(int speedIndex)
{
    // Clamps like CZoomSpeedBar::SpeedIndex; for example -3 becomes index 0, which is 3333 ms.
    if (speedIndex < 0)
        speedIndex = 0;
    if (speedIndex >= kSpeedCount)
        speedIndex = kSpeedCount - 1;
    return kSpeedTable[static_cast<std::size_t>(speedIndex)].intervalMs;
}

// Common shutdown: clears both run flags, marks the trace ended and the queue run over, frees the
// grid, shows the chain kind again and redraws.
void EndBoxTracing(CZorvelDoc& doc)
{
    CBoxTraceState& state = BoxTraceState();
    doc.m_bRunning = 0;
    doc.m_bBoxTracing = 0;
    state.traceEnded = 1;
    state.queueRun = 0;
    state.grid.reset();
    if (ToolEntry* chain = doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF)) {
        chain->shown = 1;
        doc.Host().UpdateKind(*chain);
    }
    doc.RebuildVisibleFigureLists();
    doc.UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
}

bool CreateGridSearch(CZorvelDoc& doc)
{
    CBoxTraceState& state = BoxTraceState();
    // Any earlier grid is dropped first, so after a failure state.grid is empty rather than stale.
    // False covers both an unready grid and a failed allocation.
    state.grid.reset();
    try {
        auto grid = std::make_unique<CGridSearch>(doc.m_docParams.movie_grid_index);
        if (!grid->IsReady())
            return false;
        state.grid = std::move(grid);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void StartNextQueuedItem(CZorvelDoc& doc)
{
    CBoxTraceState& state = BoxTraceState();
    if (doc.m_itemQueue.empty()) {
        EndBoxTracing(doc);
        return;
    }
    doc.m_bRunning = 0;
    doc.m_bBoxTracing = 0;
    // The grid is made once per queue run here; BoxStep also makes a fresh one on every frame
    // while movie_grid is set.
    if (!state.queueRun) {
        if (doc.m_docParams.movie_grid)
            CreateGridSearch(doc);
        state.queueRun = 1;
    }
    // The row is taken off the queue before the broadcasts. The three hints then load that row,
    // bring the image view forward and request a trace step, in that order.
    int row = doc.m_itemQueue.front();
    doc.m_itemQueue.pop_front();
    doc.UpdateAllViews(nullptr, HINT_LOAD_NEXT_QUEUED_ROW, &row);
    doc.UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
    doc.UpdateAllViews(nullptr, HINT_BOX_TRACE_STEP);
}

// A last row before the first clears the range; for example, first 8 and last 5 give -1..-1.
void SetTrackLastRow(CZorvelDoc& doc, int row)
{
    doc.m_nRangeLast = row;
    if (row < doc.m_nRangeFirst)
        doc.m_nRangeFirst = doc.m_nRangeLast = -1;
}

bool TrackFirstRowSet(const CZorvelDoc& doc)
{
    return doc.m_nRangeFirst >= 0 || doc.m_nTrackFirstRow >= 0;
}

// ---------------------------------------------------------------------------------------------

CBoxTraceRun::CBoxTraceRun(CZorvelDoc& doc) : m_doc(doc)
{
}

CBoxTraceRun::~CBoxTraceRun() = default;

int CBoxTraceRun::TraceKind() const
{
    return m_doc.m_docParams.movie_ellipse ? ID_FIG_ELLIPSETRACE : ID_FIG_BOXTRACE;
}

int CBoxTraceRun::RowLabel() const
{
    const CRowRecord* row = m_doc.m_pCurrentRow;
    if (!row)
        return 0;
    // A row numbered -1 shows its saved number instead.
    return row->m_nNumber == -1 ? row->m_nSavedNumber : row->m_nNumber;
}

void CBoxTraceRun::Message(int hint, const std::string& text)
{
    m_doc.UpdateAllViews(nullptr, hint, &text);
}

bool CBoxTraceRun::CanStart(CBoxTraceView& view) const
{
    const CDib* shown = view.ShownImage();
    CFigureList* list = m_doc.GetFigureList(TraceKind(), LAYER_BMP);
    // Start needs a non-colour shown image, a trace figure, a loaded image, a row below, a track
    // start and no running worker.
    return shown && !shown->m_colorFlag && list && !list->empty() && m_doc.m_bImageLoaded &&
           m_doc.m_nRowBelow >= 0 && TrackFirstRowSet(m_doc) && !m_doc.m_bWorkerRunning;
}

bool CBoxTraceRun::CanEscBoxTrace(CBoxTraceView& view) const
{
    const CDib* shown = view.ShownImage();
    CFigureList* list = m_doc.GetFigureList(TraceKind(), LAYER_BMP);
    // Unlike CanStart, this allows Esc for a running trace even when no figure is left, and it
    // needs no row below.
    return ((list && !list->empty()) || m_doc.m_bBoxTracing) && shown && !shown->m_colorFlag &&
           m_doc.m_bImageLoaded && TrackFirstRowSet(m_doc) && !m_doc.m_bWorkerRunning;
}

bool CBoxTraceRun::CanEscChainTrace() const
{
    CFigureList* links = LinksMoving(m_doc);
    return links && !links->empty() && TrackFirstRowSet(m_doc) && !m_doc.m_bWorkerRunning;
}

void CBoxTraceRun::Forget()
{
    m_figure = nullptr;
}

void CBoxTraceRun::AddTrackPoint()
{
    // Appends a chain-trace point at the figure's position, in the reference layer's chain-trace
    // colour, linked to whatever the chain slot holds. It does nothing without that kind or a
    // figure.
    ToolEntry* entry = m_doc.FindToolEntry(ID_FIG_CTRACE, LAYER_REF);
    if (!entry || !m_figure)
        return;
    const Vec2 p = m_figure->GetPosition();
    CElement** slot = m_doc.GetChainSlot(ID_FIG_CTRACE, LAYER_REF);
    m_doc.RegisterFigure(
        std::make_unique<CChainTrace>(p.real(), p.imag(), entry->color, m_doc.m_nPenWidth,
                                      slot ? *slot : nullptr, nullptr),
        1, 0);
}

void CBoxTraceRun::Start(CBoxTraceView& view)
{
    CFigureList* list = m_doc.GetFigureList(TraceKind(), LAYER_BMP);
    if (!list || list->empty() || m_doc.m_bWorkerRunning)
        return;
    CBoxTraceState& state = BoxTraceState();
    m_figure = list->back();
    m_target.clear();
    m_first.clear();
    m_count = m_figure->BuildAreaSamples();
    // BuildAreaSamples gives the number of pixel samples; fewer than four is refused.
    if (m_count <= 3) {
        platform::MessageBox("Box is too small! Minimum 4 pixels.\n");
        m_figure = nullptr;
        return;
    }
    try {
        // Both buffers hold one value per sample: m_first holds the first frame's samples,
        // m_target the target of the current fit.
        m_target.assign(static_cast<std::size_t>(m_count), 0.0);
        m_first.assign(static_cast<std::size_t>(m_count), 0.0);
    } catch (const std::bad_alloc&) {
        m_target.clear();
        m_first.clear();
        platform::MessageBox("Out of memory!\n");
        m_figure = nullptr;
        return;
    }
    m_lastStep = Now();
    m_doc.m_bRunning = 1;
    m_doc.m_bBoxTracing = 1;
    state.traceEnded = 0;
    // With no row below there is no frame to trace. A queue run posts the next item rather than
    // starting it here; a single run ends at once.
    if (m_doc.m_nRowBelow < 0) {
        if (state.queueRun) {
            // From the event loop: a long queue of such items never nests its starts.
            m_doc.m_bRunning = 0;
            m_doc.m_bBoxTracing = 0;
            CZorvelDoc* doc = &m_doc;
            platform::Post([doc] {
                // Checked again when the posted call runs, since tracing may have ended in
                // between.
                if (BoxTraceState().queueRun)
                    StartNextQueuedItem(*doc);
            });
        } else {
            EndBoxTracing(m_doc);
        }
        return;
    }
    // The track's frames are marked from the frame it starts on (an activated box track has
    // marked them already), so that the traced track registers over them.
    if (m_doc.m_nRangeFirst < 0)
        m_doc.m_nRangeFirst = m_doc.m_nRangeLast = m_doc.m_nCurRow;
    // Only a single run clears the message pane; a queue run keeps earlier items' output.
    if (!state.queueRun)
        m_doc.UpdateAllViews(nullptr, HINT_MESSAGE_CLEAR);
    Message(HINT_MESSAGE_OK,
            platform::Format(m_doc.m_docParams.movie_message ? "Starting\n<%d>\n"
                                                             : "Starting\n<%d>: Chi-sq / dof\n",
                             RowLabel()));
    AddTrackPoint();
    // Makes the first BoxStep store samples as the reference rather than averaging them.
    m_firstFrame = 1;
    // The first step comes through the view's drawing of the frame it shows.
    view.SetRepost(true);
    view.Invalidate();
}

bool CBoxTraceRun::Step(CBoxTraceView& view)
{
    // Returns false when no box trace is running, and true once the step has been handled,
    // deferred or ended.
    if (!m_doc.m_bBoxTracing || m_doc.m_bRunning != 1)
        return false;
    CFigureList* traced = m_doc.GetFigureList(TraceKind(), LAYER_BMP);
    // The pointer is checked against the current list, since the figure can be deleted while a
    // step is pending.
    if (m_figure && (!traced || !traced->Contains(m_figure)))
        m_figure = nullptr;
    if (!m_figure) {
        // The figure went (a new document or an unload): the run cannot go on.
        EndBoxTracing(m_doc);
        return true;
    }
    const std::uint64_t now = Now();
    const std::uint64_t elapsed = now - m_lastStep;
    // Holding fast skips the pacing wait and raises the zoom index to at least kZoomOne.
    if (view.FastHeld()) {
        m_fast = 1;
        if (view.ZoomIndex() < kZoomOne)
            view.SetZoomIndex(kZoomOne);
    } else {
        m_fast = 0;
        const int interval = BoxTraceIntervalMs(ZoomSpeedBar().SpeedIndex());
        if (elapsed < static_cast<std::uint64_t>(interval)) {
            // Paced by a timer, never by a loop that dispatches messages inside the step.
            view.QueueStepIn(static_cast<int>(static_cast<std::uint64_t>(interval) - elapsed));
            return true;
        }
    }
    // The readout shows the actual time since the last step, including any wait.
    ZoomSpeedBar().ShowFrameTime(static_cast<int>(elapsed));
    m_lastStep = now;
    if (m_doc.m_nRowBelow < 0) {
        End(view, BoxTraceEnd::MovieEnded, 0, 0.0, 0);
        return true;
    }
    m_doc.m_nCurRow = m_doc.m_nRowBelow;
    BoxStep(view);
    return true;
}

void CBoxTraceRun::BoxStep(CBoxTraceView& view)
{
    const CDocParams& params = m_doc.m_docParams;
    // movie_er is scaled by 1e-7; for example 5 gives an error level of 5e-7.
    const double errorLevel = params.movie_er * 1e-7;
    m_penalty = params.movie_penalty;
    // The target: the box as it lies on the frame just traced.
    const CDib* shown = view.ShownImage();
    int outside = 0;
    if (m_firstFrame) {
        // On the first frame, the same samples become both the fixed reference m_first and the
        // target.
        const double* samples = m_figure->SampleAreaLimited(shown, outside, m_penalty);
        if (samples)
            for (int k = 0; k < m_count; ++k)
                m_target[k] = m_first[k] = samples[k];
        m_firstFrame = 0;
    } else {
        const double* samples = m_figure->SampleArea(shown, outside);
        if (samples)
            for (int k = 0; k < m_count; ++k)
                m_target[k] = (m_first[k] + samples[k]) * 0.5;
    }
    // More outside samples than movie_penalty ends the run as LeftFrame.
    if (outside > m_penalty) {
        End(view, BoxTraceEnd::LeftFrame, outside, 0.0, 0);
        return;
    }
    const bool weighted = Weighted(m_doc);
    if (weighted) {
        // The background level follows the tone base of the shown mode and is mirrored for an
        // inverted display, so 40 becomes 215.
        int level =
            theRGBquad.m_showOriginal ? m_doc.m_params.tone_base_i : m_doc.m_params.tone_base_o;
        if (theRGBquad.m_inverted)
            level = 255 - level;
        m_weights.assign(static_cast<std::size_t>(m_count), 1.0);
        ComputeBoxTraceWeights(m_target.data(), m_count, level,
                               theProcessParams.movie_threshold_lsq,
                               theProcessParams.movie_order_lsq, m_weights.data());
    }
    // Loads the new current row. This broadcast can end the run or remove the figure, so both are
    // checked again and the shown image is read anew for the fit.
    m_doc.UpdateAllViews(nullptr, HINT_SELECT_CURRENT_ROW);
    if (!m_doc.m_bBoxTracing || !m_figure)
        return;
    shown = view.ShownImage();
    if (!shown) {
        End(view, BoxTraceEnd::Lost, 0, 0.0, 0);
        return;
    }
    CBoxTraceState& state = BoxTraceState();
    CGridSearch* grid = nullptr;
    if (params.movie_grid) {
        // A fresh grid search for each frame; a failure is reported as lack of memory and ends
        // tracing.
        if (!CreateGridSearch(m_doc)) {
            platform::MessageBox("Out of memory!\n");
            EndBoxTracing(m_doc);
            return;
        }
        grid = state.grid.get();
    }
    const int paramCount = params.movie_xya ? 3 : 2;
    std::unique_ptr<CFitModel> model;
    const double* data = m_target.data();
    const double* w = m_weights.data();
    // Picks one of four models, with or without angle (three or two parameters) and weighted or
    // not. They read m_target and m_weights in place, so neither may change during the fit.
    if (params.movie_xya)
        model = weighted ? std::make_unique<CBoxAngleFitModelWeighted>(data, w, m_count, errorLevel,
                                                                       3, m_figure, shown)
                         : std::make_unique<CBoxAngleFitModel>(data, m_count, errorLevel, 3,
                                                               m_figure, shown);
    else
        model = weighted
                    ? std::make_unique<CBoxFitModelWeighted>(data, w, m_count, errorLevel, 2,
                                                             m_figure, shown)
                    : std::make_unique<CBoxFitModel>(data, m_count, errorLevel, 2, m_figure, shown);
    (void)paramCount;
    std::string log;
    std::unique_ptr<CPowell> fitter;
    // With movie_message set, the fitter writes its progress into log; the quiet variants take no
    // log.
    if (params.movie_message)
        fitter =
            weighted
                ? std::make_unique<CPowellWeighted>(model.get(), &log, kMaxIterations, kTolerance)
                : std::make_unique<CPowell>(model.get(), &log, kMaxIterations, kTolerance);
    else
        fitter = weighted ? std::make_unique<CPowellQuietWeighted>(model.get(), kMaxIterations,
                                                                   kTolerance)
                          : std::make_unique<CPowellQuiet>(model.get(), kMaxIterations, kTolerance);
    if (!model->IsReady() || !fitter->IsReady()) {
        platform::MessageBox("Out of memory!\n");
        EndBoxTracing(m_doc);
        return;
    }
    if (model->Prepare(grid) == -1) {
        platform::MessageBox("Data point invalid/flat!\n");
        return;
    }
    // When the grid's best cell is off centre, every grid value is printed with the best one
    // highlighted, 3 + 2 × size index values per row; a size index of 1 gives 5 per row.
    if (params.movie_message && grid && grid->GetBestIndex() != grid->GetCount() / 2) {
        Message(HINT_MESSAGE_ERROR, "Grid search works\n");
        const int width = 3 + 2 * grid->GetSizeIndex();
        const std::vector<double>& values = grid->GetValues();
        for (int i = 0; i < grid->GetCount(); ++i) {
            Message(i == grid->GetBestIndex() ? HINT_MESSAGE_HIT : HINT_MESSAGE_OK,
                    platform::Format("%lf ", values[static_cast<std::size_t>(i)]));
            if ((i + 1) % width == 0)
                Message(HINT_MESSAGE_APPEND, "\n");
        }
    }
    double out = 0.0;
    // out receives chi-square per degree of freedom, which the -4 message reports as lambda.
    int result = fitter->FitMarquardt(out);
    if (!log.empty()) {
        Message(HINT_MESSAGE_APPEND, log);
        log.clear();
    }
    std::string text;
    if (params.movie_message) {
        // Each fitter result code selects its message line; any code not listed falls to the
        // default.
        switch (result) {
            case 1:
                text = "収束しました。\n";
                break;
            case -3:
                text = platform::Format("計算回数が %d を越えました。\n", kMaxIterations);
                break;
            case -4:
                text = platform::Format("lambda が異常な値 %lg になりました。\n", out);
                break;
            case 0:
                text = "収束しませんでした。\n初期値や誤差水準を検討して下さい。\n";
                break;
            case -2:
                text = "範囲外\n初期値や誤差水準を検討して下さい。\n";
                break;
            case -1:
                text = "特異点\n初期値や誤差水準を検討して下さい。\n";
                break;
            default:
                text = "原因不明の異常終了\n";
                break;
        }
        text += platform::Format("<%d>\nParameters fit_aj +/- sigma_aj:\n", RowLabel());
        const double* a = model->GetParams();
        const double* s = model->GetSteps();
        for (int j = 0; j < model->GetParamCount(); ++j)
            text += platform::Format("  a[%d]: %lf +/- %lf\n", j, a[j], s[j]);
        text += platform::Format(
            "  Chi square / dof: %lf\n  Degree of freedom (dof): %d\n  Number of points: %d\n\n",
            out, static_cast<int>(fitter->GetDof()), m_count);
    } else {
        // Quiet mode prints only the row label and chi-square per dof.
        text = platform::Format("<%d>: %lf\n", RowLabel(), out);
    }
    // Undefined chi-square (no degrees of freedom, a singular fit) counts as lost.
    const int verdict = BoxFitVerdict(result, out, params.movie_chisq);
    const int colour = verdict == -5   ? HINT_MESSAGE_ERROR
                       : verdict == 1  ? HINT_MESSAGE_HIT
                       : verdict == -3 ? HINT_MESSAGE_OK
                                       : HINT_MESSAGE_ERROR;
    Message(colour, text);
    // Only verdicts 1 and -3 continue. Verdict -5, or an overflow above the penalty, ends with the
    // detailed figures; anything else ends as a plain loss.
    if (verdict != 1 && verdict != -3) {
        const int overflow = model->GetMaxOverflow();
        if (verdict == -5 || overflow > m_penalty)
            End(view, BoxTraceEnd::LostWithFigures, 0, out, overflow);
        else
            End(view, BoxTraceEnd::Lost, 0, out, overflow);
        return;
    }
    // On success the fitted parameters move the figure, a track point is added and the range
    // extends to this row.
    model->ApplyToFigure();
    AddTrackPoint();
    SetTrackLastRow(m_doc, m_doc.m_nCurRow);
    // With the limit on, tracing stops once the chain holds at least box_trace_limit_value points.
    if (theProcessParams.box_trace_limit_enable) {
        CFigureList* links = LinksMoving(m_doc);
        if (links && static_cast<int>(links->size()) >= theProcessParams.box_trace_limit_value) {
            End(view, BoxTraceEnd::FrameLimit, 0, 0.0, 0);
            return;
        }
    }
    // Requests the next step through the view's redraw, as Start does.
    view.SetRepost(true);
    view.Invalidate();
}

void CBoxTraceRun::End(CBoxTraceView& view, BoxTraceEnd end, int outside, double chiPerDof,
                       int overflow)
{
    const CDocParams& params = m_doc.m_docParams;
    switch (end) {
        case BoxTraceEnd::MovieEnded:
            Message(HINT_MESSAGE_ERROR, "End of tracing! ムービーが終了しました。\n\n");
            break;
        case BoxTraceEnd::LeftFrame:
            Message(HINT_MESSAGE_ERROR,
                    platform::Format("End of tracing!　コマからはみ出しました。\n\tはみ出し数：%d "
                                     "pixels\n\t上限：%d pixels を越えると停止\n\n",
                                     outside, m_penalty));
            break;
        case BoxTraceEnd::Lost:
            Message(HINT_MESSAGE_ERROR, "End of tracing! 見失いました。\n\n");
            break;
        case BoxTraceEnd::LostWithFigures:
            Message(
                HINT_MESSAGE_ERROR,
                platform::Format("End of tracing! 見失いました。\n\tChi-sq / dof : %lg\n\tLimit "
                                 ":        %lg\n\tはみ出し数：%d pixels\n\t上限：%d pixels "
                                 "を越えると停止\n\n",
                                 chiPerDof, params.movie_chisq, overflow, m_penalty));
            break;
        case BoxTraceEnd::FrameLimit:
            break;
    }
    CBoxTraceState& state = BoxTraceState();
    if (end == BoxTraceEnd::MovieEnded) {
        CFigureList* links = LinksMoving(m_doc);
        // If the movie ended before any chain point was made, the range is dropped.
        if (!links || links->empty())
            m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1;
    }
    // Stops the view from re-posting steps before the figures are registered.
    view.SetRepost(false);
    CFigureList* list = m_doc.GetFigureList(TraceKind(), LAYER_BMP);
    if (!list || list->empty()) {
        // Nothing to register: the run still ends (no step is queued any more).
        m_figure = nullptr;
        EndBoxTracing(m_doc);
        return;
    }
    // The newest trace figure is registered before the queue moves on, so the next item starts
    // after this one's boxes are in.
    m_doc.UpdateAllViews(nullptr, HINT_REGISTER_TRACED_BOXES, list->back());
    m_figure = nullptr;
    const bool queue = state.queueRun != 0;
    if (queue) {
        FigureKindBar().RegisterSelectedKinds(0);
        StartNextQueuedItem(m_doc);
    } else {
        EndBoxTracing(m_doc);
    }
    CFigureList* links = LinksMoving(m_doc);
    // After registration, an empty chain resets both ends of the range to -1.
    if (!links || links->empty()) {
        m_doc.m_nRangeFirst = -1;
        SetTrackLastRow(m_doc, -1);
    }
    // Only a single run that lost its box broadcasts HINT_ROW_NOT_EDITABLE, with a sound value of
    // 0.
    if (!queue && (end == BoxTraceEnd::LeftFrame || end == BoxTraceEnd::Lost ||
                   end == BoxTraceEnd::LostWithFigures)) {
        int sound = 0;
        m_doc.UpdateAllViews(nullptr, HINT_ROW_NOT_EDITABLE, &sound);
    }
}

void CBoxTraceRun::EscBoxTrace(CBoxTraceView& view)
{
    // Esc finishes like End, only without a message: it registers the newest figure and then
    // continues or ends the queue.
    view.SetRepost(false);
    CFigureList* list = m_doc.GetFigureList(TraceKind(), LAYER_BMP);
    if (!list || list->empty()) {
        if (m_doc.m_bBoxTracing)
            EndBoxTracing(m_doc);
        m_figure = nullptr;
        return;
    }
    CBoxTraceState& state = BoxTraceState();
    m_doc.UpdateAllViews(nullptr, HINT_REGISTER_TRACED_BOXES, list->back());
    m_figure = nullptr;
    if (state.queueRun) {
        FigureKindBar().RegisterSelectedKinds(0);
        StartNextQueuedItem(m_doc);
    } else {
        EndBoxTracing(m_doc);
    }
    CFigureList* links = LinksMoving(m_doc);
    if (!links || links->empty())
        m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1;
}

void CBoxTraceRun::EscChainTrace()
{
    // Registers the selected kinds with argument 1 before the chain trace is cleared.
    FigureKindBar().RegisterSelectedKinds(1);
    CFigureList* links = LinksMoving(m_doc);
    if (links && !links->empty()) {
        ToolEntry* entry = m_doc.FindToolEntry(ID_FIG_CTRACE, LAYER_REF);
        if (entry)
            m_doc.ClearKindFigures(entry, 0);
        // Emptying the chain slot makes the next track point start an unlinked chain.
        m_doc.SetChainSlot(ID_FIG_CTRACE, nullptr, LAYER_REF);
        m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1;
        m_doc.RebuildVisibleFigureLists();
        m_doc.UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
    }
    m_doc.UpdateAllViews(nullptr, HINT_SET_ROW_TEXT);
    // The track's additions can no longer be taken back.
    UndoList& undo = m_doc.GetUndoList(LAYER_REF);
    // Pops only the trailing chain-trace additions and stops at the first other undo entry.
    while (!undo.empty() && undo.back().action == UNDO_ADDED && undo.back().kind == ID_FIG_CTRACE)
        undo.pop_back();
}
