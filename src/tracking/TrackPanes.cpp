/*
 * Holds the logic of two tracking panes, with no window code: each pane keeps its control values
 * and texts in a CPaneControls keyed by dialog id. WriteControls copies the document's parameters
 * and the shared globals (theProcessParams, theFilter, theProcessSettings, theRGBquad, DocExtras)
 * into the controls, and ReadControls parses them back. ReadControls stores nothing unless every
 * text field passes its range check. Pane actions and document hints run through OnUpdate and the
 * On* handlers, which change the document and then broadcast further hints with UpdateAllViews.
 * CTrackLogic edits a private CParamRecord copy that StoreValues pushes into the document's
 * record; CTrackMLogic writes straight into the document and the globals.
 */
#include "tracking/TrackPanes.h"

#include "document/RowRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/Element.h"
#include "figure/Filter.h"
#include "figure/ToolTable.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "platform/FieldCheck.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/FigureKindBar.h"
#include "shell/ShellDoc.h"
#include "tracking/BoxTraceRun.h"
#include "tracking/ChainRun.h"
#include "tracking/ViewRuns.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <optional>

// Ten entries, so a grid index is only valid from 0 to 9; both the write and the read of
// IDC_TM_GRID_SIZE clamp to that range.
const std::vector<std::string> kGridSizeTexts = {"3x3",   "5x5",   "7x7",   "9x9",   "11x11",
                                                 "13x13", "15x15", "17x17", "19x19", "21x21"};
const std::vector<std::string> kThresholdTexts = {"Low (1/4)", "Mid (1/2)", "High (3/4)"};
const std::vector<std::string> kExponentTexts = {"  2", "  4", "  6", "  8", " 10", " 12"};
// Two entries; OnTip clamps the terminate choice to 0 or 1 to match.
const std::vector<std::string> kTerminateTexts = {"Tip ", "End "};

namespace {

// The fields of one read: each parsed in turn; the first refused one stays as typed, takes the
// focus and stops the read.
class FieldReader {
public:
    // Holds a reference to the pane's controls, so the reader must not outlive the logic object
    // that owns them.
    explicit FieldReader(CPaneControls& c) : m_c(c) {}
    // Stays true until the first refusal, and then takes whatever Refuse returns.
    bool ok = true;
    // Once a field has been refused, every later call returns empty without parsing, so at most
    // one field per read is refused and takes the focus.
    std::optional<int> Int(int id, int min, int max)
    {
        if (!ok)
            return std::nullopt;
        auto v = platform::CheckIntField(m_c.Text(id), min, max);
        if (!v)
            ok = m_c.Refuse(id);
        return v;
    }
    // Works like Int, using the floating-point field check with the same min and max bounds.
    std::optional<double> Double(int id, double min, double max)
    {
        if (!ok)
            return std::nullopt;
        auto v = platform::CheckDoubleField(m_c.Text(id), min, max);
        if (!v)
            ok = m_c.Refuse(id);
        return v;
    }

private:
    CPaneControls& m_c;
};

// Example: Clamp(12, 0, 9) gives 9 and Clamp(-1, 0, 9) gives 0. Expects lo <= hi.
int Clamp(int v, int lo, int hi)
{
    return std::max(lo, std::min(hi, v));
}

// Shared by both panes' subtract checkbox and base field, so the reload happens in one place.
void ReloadWithSubtraction(CZorvelDoc& doc, int on)
{
    // The document loads the current image again with the new setting.
    doc.SetReferenceSubtraction(on);
}

// Gives the saved number of the first work row for the confirmation text, or 0 when the list is
// empty or its first entry is null.
int WorkHead(CZorvelDoc& doc)
{
    if (doc.m_workList.empty() || !doc.m_workList.front())
        return 0;
    return doc.m_workList.front()->m_nSavedNumber;
}

// The centre of a scan box of half sizes (w, el) near `wanted` whose rows and columns all lie on
// an image of the size given: moved in from the edges, and from the origin on along an axis
// where the image is smaller than the box. Without an image the wanted centre stands.
Vec2 ScanBoxCentreOnImage(Vec2 wanted, double w, double el, int width, int height)
{
    // A zero or negative size means no image is shown, so nothing is moved.
    if (width <= 0 || height <= 0)
        return wanted;
    // Pulls a centre into [half, size - 1 - half]. When the box is larger than the image, max wins
    // and the result is half, which puts the box's edge at 0. Example: size 100, half 10, centre
    // 95 gives 89; centre 3 gives 10; size 15 gives 10 for any centre.
    const auto along = [](double centre, double half, int size) {
        return std::max(half, std::min(centre, size - 1 - half));
    };
    // The real part is a row position checked against the height with w, and the imaginary part is
    // a column checked against the width with el, matching w = rows / 2 in TakeScanBox.
    return {along(wanted.real(), w, height), along(wanted.imag(), el, width)};
}

}  // namespace

// =============================================================================================
// CTrackMLogic

CTrackMLogic::CTrackMLogic(CZorvelDoc& doc) : m_doc(doc)
{
}

// Fills every checkbox, combo and text of the pane from its current sources; the select checkbox
// is not among them, so its state survives a rewrite.
void CTrackMLogic::WriteControls()
{
    CPaneControls& c = m_controls;
    const CDocParams& p = m_doc.m_docParams;
    const CProcessParams& q = theProcessParams;
    CShellDocExtras& x = DocExtras();
    c.values[IDC_TM_DETAIL] = p.movie_message;
    c.values[IDC_TM_ANGLE] = p.movie_xya;
    c.values[IDC_TM_GRID] = p.movie_grid;
    // Clamped to the ten grid texts, so an out-of-range stored index still shows a valid choice.
    c.values[IDC_TM_GRID_SIZE] = Clamp(p.movie_grid_index, 0, 9);
    c.values[IDC_TM_ELLIPSE] = p.movie_ellipse;
    c.values[IDC_TM_FILTER] = theFilter.m_enabled;
    c.values[IDC_TM_TRUNCATE] = p.chain_truncate;
    c.values[IDC_TM_THRESHOLD] = q.movie_threshold_lsq;
    c.values[IDC_TM_ORDER] = q.movie_order_lsq;
    c.values[IDC_TM_SUBTRACT] = theProcessSettings.SubtractBackground;
    c.values[IDC_TM_WEIGHTED] = x.weightedLsq;
    c.values[IDC_TM_FIXED] = q.box_trace_fixed;
    c.values[IDC_TM_FIXED_SET] = x.fixedSizeSet;
    c.values[IDC_TM_LIMIT] = q.box_trace_limit_enable;
    c.texts[IDC_TM_PENALTY] = std::to_string(p.movie_penalty);
    c.texts[IDC_TM_CHISQ] = platform::FormatField(p.movie_chisq);
    c.texts[IDC_TM_ER] = platform::FormatField(p.movie_er);
    c.texts[IDC_TM_FILTER_WEIGHT] = platform::FormatField(theFilter.Weight());
    c.texts[IDC_TM_BASE] = std::to_string(theProcessSettings.SubtractBase);
    c.texts[IDC_TM_HEIGHT] = platform::FormatField(q.box_trace_height);
    c.texts[IDC_TM_WIDTH] = platform::FormatField(q.box_trace_width);
    c.texts[IDC_TM_LIMIT_VALUE] = std::to_string(q.box_trace_limit_value);
}

// Parses every text field first, then stores. A refused entry returns false before any assignment,
// so the document and globals stay as they were.
bool CTrackMLogic::ReadControls()
{
    CPaneControls& c = m_controls;
    CDocParams& p = m_doc.m_docParams;
    CProcessParams& q = theProcessParams;
    FieldReader r(c);
    // The penalty's range comes from the parameter table when an entry exists, otherwise 0 ..
    // 10000.
    const ParamInfo* penaltyInfo = FindParamInfo(19);
    const int penaltyMin = penaltyInfo ? static_cast<int>(penaltyInfo->lower) : 0;
    const int penaltyMax = penaltyInfo ? static_cast<int>(penaltyInfo->upper) : 10000;
    const auto penalty = r.Int(IDC_TM_PENALTY, penaltyMin, penaltyMax);
    const auto chisq = r.Double(IDC_TM_CHISQ, 16.0, DBL_MAX);
    const auto er = r.Double(IDC_TM_ER, 1e-6, 1e6);
    const auto weight =
        r.Double(IDC_TM_FILTER_WEIGHT, theFilter.m_weightMin, theFilter.m_weightMax);
    // The base's upper bound is whatever SubtractBaseMaximum returns; the flagellum pane uses the
    // same bound.
    const auto base = r.Int(IDC_TM_BASE, 0, SubtractBaseMaximum());
    const auto height = r.Double(IDC_TM_HEIGHT, 1.0, 1000.0);
    const auto width = r.Double(IDC_TM_WIDTH, 1.0, 1000.0);
    const auto limit = r.Int(IDC_TM_LIMIT_VALUE, 2, 100000000);
    if (!r.ok)
        return false;
    // Checkbox and combo values need no check and are copied only after all fields passed.
    p.movie_message = c.Value(IDC_TM_DETAIL);
    p.movie_xya = c.Value(IDC_TM_ANGLE);
    p.movie_grid = c.Value(IDC_TM_GRID);
    p.movie_grid_index = Clamp(c.Value(IDC_TM_GRID_SIZE), 0, 9);
    p.movie_ellipse = c.Value(IDC_TM_ELLIPSE);
    theFilter.m_enabled = c.Value(IDC_TM_FILTER);
    // Several settings are mirrored into DocExtras so that other readers of the extras see the
    // same state as the globals.
    DocExtras().smoothing = theFilter.m_enabled;
    // Normalised to 0 or 1 whatever nonzero value the checkbox holds.
    p.chain_truncate = c.Value(IDC_TM_TRUNCATE) ? 1 : 0;
    q.movie_threshold_lsq = c.Value(IDC_TM_THRESHOLD);
    q.movie_order_lsq = c.Value(IDC_TM_ORDER);
    DocExtras().weightedLsq = c.Value(IDC_TM_WEIGHTED);
    q.box_trace_fixed = c.Value(IDC_TM_FIXED);
    DocExtras().fixedBox = q.box_trace_fixed;
    DocExtras().fixedSizeSet = c.Value(IDC_TM_FIXED_SET);
    q.box_trace_limit_enable = c.Value(IDC_TM_LIMIT);
    DocExtras().frameLimit = q.box_trace_limit_enable;
    p.movie_penalty = *penalty;
    p.movie_chisq = *chisq;
    p.movie_er = *er;
    (void)weight;
    theProcessSettings.SubtractBase = *base;
    q.box_trace_height = *height;
    q.box_trace_width = *width;
    q.box_trace_limit_value = *limit;
    return true;
}

// Greys controls whose values cannot matter: grid size without the grid, fixed sizes without a
// fixed box, subtraction and weighting without a reference image, and Start until rows are
// selected.
void CTrackMLogic::ApplyEnableRules(bool syncWeighted)
{
    CShellDocExtras& x = DocExtras();
    // The weighted fit is switched on or off to match background subtraction, in the extras and in
    // the checkbox, before the rules below read it.
    if (syncWeighted) {
        x.weightedLsq = theProcessSettings.SubtractBackground;
        m_controls.values[IDC_TM_WEIGHTED] = x.weightedLsq;
    }
    const bool background = m_doc.m_pRefImage != nullptr;
    CPaneControls& c = m_controls;
    c.Enable(IDC_TM_GRID_SIZE, m_doc.m_docParams.movie_grid != 0);
    c.Enable(IDC_TM_HEIGHT, theProcessParams.box_trace_fixed != 0);
    c.Enable(IDC_TM_WIDTH, theProcessParams.box_trace_fixed != 0);
    c.Enable(IDC_TM_SUBTRACT, background);
    c.Enable(IDC_TM_WEIGHTED, background);
    c.Enable(IDC_TM_THRESHOLD, x.weightedLsq != 0);
    c.Enable(IDC_TM_ORDER, x.weightedLsq != 0);
    c.Enable(IDC_TM_LIMIT_VALUE, theProcessParams.box_trace_limit_enable != 0);
    c.Enable(IDC_TM_FILTER_WEIGHT, theFilter.m_enabled != 0);
    c.Enable(IDC_TM_START, c.Value(IDC_TM_SELECT) != 0);
}

void CTrackMLogic::SetSelectCheck(int state)
{
    m_controls.values[IDC_TM_SELECT] = state ? 1 : 0;
    m_controls.Enable(IDC_TM_START, state != 0);
}

// Only the hints listed below do anything; any other hint is ignored.
void CTrackMLogic::OnUpdate(int hint, const HintPayload& payload)
{
    switch (hint) {
        case HINT_CALC_SET_COUNT:
            // The checked row count is kept for the confirmation text of OnStart.
            if (const int* count = HintAs<int*>(payload))
                m_nChecked = *count;
            break;
        case HINT_TRACKM_PANE_LOAD:
            // The controls are written, the weighted flag is synced with subtraction, and the
            // controls are written again so they show the synced state.
            WriteControls();
            ApplyEnableRules(true);
            WriteControls();
            break;
        case HINT_PANES_RUNNING:
            ApplyEnableRules(true);
            WriteControls();
            break;
        case HINT_TRACKM_FIXED_BOX: {
            const FigureList* list = HintAs<const FigureList*>(payload);
            // Only the last figure of a non-empty list counts; a null last entry is skipped.
            if (list && !list->empty() && list->back()) {
                const CElement* box = list->back();
                // Rows and width are clamped to 1 .. 1000, the range ReadControls accepts for the
                // height and width fields, so a later read does not refuse them.
                theProcessParams.box_trace_height =
                    std::clamp(static_cast<double>(box->GetRows()), 1.0, 1000.0);
                theProcessParams.box_trace_width = std::clamp(box->GetWidth(), 1.0, 1000.0);
            }
            break;
        }
        case HINT_TRACKM_ENABLE:
            WriteControls();
            m_doc.UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
            break;
        default:
            break;
    }
}

// Starting reads the controls first, so a refused field cancels the run before any rows are
// gathered.
void CTrackMLogic::OnStart()
{
    FigureKindBar().RegisterSelectedKinds(0);
    if (!ReadControls())
        return;
    WorkRowRequest request{7, 1};
    // The views fill m_workList with the rows the request selects; an empty list means nothing can
    // be traced.
    m_doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &request);
    if (m_doc.m_workList.empty()) {
        platform::MessageBox(
            "止まり木に止まったゾルベル君の項目\n（Box をもつ項目）\n[*Cell_nnnnn] "
            "がありません。");
        return;
    }
    const std::string question =
        platform::Format("Starting Box-tracing for\n%d items checked.\nHead item: %d\n", m_nChecked,
                         WorkHead(m_doc));
    // Anything but OK cancels, and nothing has been changed yet.
    if (platform::MessageBox(question, platform::kAppCaption, platform::Icon::None,
                             platform::Buttons::OkCancel) != platform::Answer::Ok)
        return;
    m_doc.UpdateAllViews(nullptr, HINT_MESSAGE_CLEAR);
    // Both running flags are cleared before the first queued item starts, or before the run is
    // ended at once when the queue is empty.
    m_doc.m_bRunning = 0;
    m_doc.m_bBoxTracing = 0;
    if (!m_doc.m_itemQueue.empty()) {
        StartNextQueuedItem(m_doc);
    } else {
        EndBoxTracing(m_doc);
    }
}

void CTrackMLogic::OnSelect()
{
    WorkRowRequest request{7, 1};
    m_doc.UpdateAllViews(nullptr, HINT_TOGGLE_WORK_ROW_CHECKS, &request);
}

void CTrackMLogic::OnSubtract()
{
    const int on = m_controls.Value(IDC_TM_SUBTRACT);
    ReloadWithSubtraction(m_doc, on);
}

// The image is reloaded only when the read succeeds and the base actually changed; a refused entry
// or an unchanged value does nothing.
void CTrackMLogic::OnBase()
{
    const int old = theProcessSettings.SubtractBase;
    if (!ReadControls())
        return;
    if (theProcessSettings.SubtractBase != old)
        ReloadWithSubtraction(m_doc, m_controls.Value(IDC_TM_SUBTRACT));
}

void CTrackMLogic::OnFilter()
{
    theFilter.m_enabled = m_controls.Value(IDC_TM_FILTER);
    DocExtras().smoothing = theFilter.m_enabled;
    m_controls.Enable(IDC_TM_FILTER_WEIGHT, theFilter.m_enabled != 0);
}

// After a full read succeeds, the weight field is parsed again on its own and the accepted value
// goes to theFilter through SetWeight.
void CTrackMLogic::OnFilterWeight()
{
    if (!ReadControls())
        return;
    FieldReader r(m_controls);
    if (auto w = r.Double(IDC_TM_FILTER_WEIGHT, theFilter.m_weightMin, theFilter.m_weightMax))
        theFilter.SetWeight(*w);
}

void CTrackMLogic::OnEllipse()
{
    if (ReadControls())
        m_doc.UpdateAllViews(nullptr, HINT_MOVING_TOOL_KIND);
}

// Stored straight from the checkbox without reading the text fields, so it works even while
// another field holds a refused entry.
void CTrackMLogic::OnTruncate()
{
    m_doc.m_docParams.chain_truncate = m_controls.Value(IDC_TM_TRUNCATE) ? 1 : 0;
}

// The enabling rules run without the weighted sync so that a user's weighted choice is not
// overwritten.
void CTrackMLogic::OnFixedBox()
{
    if (!ReadControls())
        return;
    ApplyEnableRules(false);
    m_doc.UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
}

// Only the threshold and order controls depend on the weighted flag, so only those two are
// re-enabled.
void CTrackMLogic::OnWeighted()
{
    if (!ReadControls())
        return;
    m_controls.Enable(IDC_TM_THRESHOLD, DocExtras().weightedLsq != 0);
    m_controls.Enable(IDC_TM_ORDER, DocExtras().weightedLsq != 0);
}

void CTrackMLogic::OnGridOrLimit()
{
    if (!ReadControls())
        return;
    ApplyEnableRules(false);
    WriteControls();
}

// The result is ignored: a refused entry keeps the focus and nothing is stored.
void CTrackMLogic::OnSave()
{
    ReadControls();
}

// =============================================================================================
// CTrackLogic

CTrackLogic::CTrackLogic(CZorvelDoc& doc) : m_doc(doc), m_copy(doc.m_params)
{
}

// Tracking values come from the pane's own copy m_copy, not from the document's record, so unsaved
// edits survive a rewrite.
void CTrackLogic::WriteControls()
{
    CPaneControls& c = m_controls;
    const CDocParams& p = m_doc.m_docParams;
    const CParamRecord& r = m_copy;
    c.texts[IDC_TR_STEP] = platform::FormatField(r.advance_in_tracking);
    c.texts[IDC_TR_DIRECTION_STEP] = platform::FormatField(TrackingValues().directionStep);
    c.texts[IDC_TR_WIDTH] = std::to_string(r.scan_width);
    c.texts[IDC_TR_LENGTH] = std::to_string(r.scan_length);
    c.texts[IDC_TR_SIGMA] = platform::FormatField(r.flagellar_radius_u_limit);
    c.texts[IDC_TR_DRIFT] = platform::FormatField(r.scan_drift_limit);
    c.texts[IDC_TR_FAILURES] = std::to_string(r.failure_in_tracking);
    c.texts[IDC_TR_L_COURSE] = platform::FormatField(theProcessParams.scan_l_course);
    c.values[IDC_TR_TERMINATE] = r.terminate;
    c.values[IDC_TR_GUIDE] = p.window_guide_enable;
    c.texts[IDC_TR_SIGMA1] = platform::FormatField(p.window_guide_sigma1);
    // Both guide indexes and the resampling choice are clamped to 0 .. 5, six positions.
    c.values[IDC_TR_INDEX1] = Clamp(p.window_guide_index1, 0, 5);
    c.texts[IDC_TR_SIGMA2] = platform::FormatField(p.window_guide_sigma2);
    c.values[IDC_TR_INDEX2] = Clamp(p.window_guide_index2, 0, 5);
    c.values[IDC_TR_COUPLING] = p.window_guide_coupling;
    c.values[IDC_TR_FORCE_GUIDE] = p.advance_force_guide;
    c.values[IDC_TR_COURSE_COUPLING] = p.advance_course_coupling;
    c.values[IDC_TR_TIP_REGISTER] = p.tone_tip;
    c.values[IDC_TR_RESTART_REGISTER] = p.register_track_restart;
    c.values[IDC_TR_TRUNCATE] = p.chain_truncate;
    c.values[IDC_TR_SHADING] = theProcessParams.scan_shading;
    c.values[IDC_TR_FILTER] = theFilter.m_enabled;
    c.texts[IDC_TR_FILTER_WEIGHT] = platform::FormatField(theFilter.Weight());
    c.values[IDC_TR_AUTO_FRAMING] = theProcessParams.auto_framing;
    c.values[IDC_TR_RGB_TO_MONO] = theRGBquad.m_rgbToMonoOnLoad;
    c.values[IDC_TR_WIDTH_RESAMPLING] = Clamp(theRGBquad.m_widthResampling, 0, 5);
    c.values[IDC_TR_SUBTRACT] = theProcessSettings.SubtractBackground;
    c.texts[IDC_TR_BASE] = std::to_string(theProcessSettings.SubtractBase);
}

// Like the other pane's read: all fields are parsed before any store. Scan values land in m_copy,
// while the direction step, the guide sigmas and indexes, the course, the base and the resampling
// go straight into the document or globals.
bool CTrackLogic::ReadControls()
{
    CPaneControls& c = m_controls;
    CDocParams& p = m_doc.m_docParams;
    FieldReader f(c);
    CParamRecord& r = m_copy;
    const auto step = f.Double(IDC_TR_STEP, 0.0, 100.0);
    const auto direction = f.Double(IDC_TR_DIRECTION_STEP, 0.1, 1000000.0);
    // Width may be 0, while length needs at least 2.
    const auto width = f.Int(IDC_TR_WIDTH, 0, 512);
    const auto length = f.Int(IDC_TR_LENGTH, 2, 512);
    const auto sigma = f.Double(IDC_TR_SIGMA, 0.5, 1000.0);
    const auto drift = f.Double(IDC_TR_DRIFT, 0.5, 1000.0);
    const auto failures = f.Int(IDC_TR_FAILURES, 2, 50);
    const auto course = f.Double(IDC_TR_L_COURSE, 1.0, 10.0);
    const auto sigma1 = f.Double(IDC_TR_SIGMA1, 0.1, 1000000.0);
    const auto sigma2 = f.Double(IDC_TR_SIGMA2, 0.1, 1000000.0);
    const auto weight = f.Double(IDC_TR_FILTER_WEIGHT, 0.0, 1.0);
    const auto base = f.Int(IDC_TR_BASE, 0, SubtractBaseMaximum());
    if (!f.ok)
        return false;
    r.advance_in_tracking = *step;
    TrackingValues().directionStep = *direction;
    r.scan_width = *width;
    r.scan_length = *length;
    r.flagellar_radius_u_limit = *sigma;
    r.scan_drift_limit = *drift;
    r.failure_in_tracking = *failures;
    r.terminate = c.Value(IDC_TR_TERMINATE);
    theProcessParams.scan_l_course = *course;
    p.window_guide_sigma1 = *sigma1;
    p.window_guide_sigma2 = *sigma2;
    p.window_guide_index1 = Clamp(c.Value(IDC_TR_INDEX1), 0, 5);
    p.window_guide_index2 = Clamp(c.Value(IDC_TR_INDEX2), 0, 5);
    (void)weight;
    theProcessSettings.SubtractBase = *base;
    theRGBquad.m_widthResampling = Clamp(c.Value(IDC_TR_WIDTH_RESAMPLING), 0, 5);
    return true;
}

// Coupled values follow the sigma limit held in m_copy, so that copy must already hold the read
// value. Example: a limit of 4 gives sigma1 8, sigma2 2 and, with course coupling, a direction
// step of 2.
void CTrackLogic::ApplyCoupling()
{
    CDocParams& p = m_doc.m_docParams;
    if (p.window_guide_coupling) {
        p.window_guide_sigma1 = 2.0 * m_copy.flagellar_radius_u_limit;
        p.window_guide_sigma2 = 0.5 * m_copy.flagellar_radius_u_limit;
    }
    if (p.advance_course_coupling)
        TrackingValues().directionStep = 0.5 * m_copy.flagellar_radius_u_limit;
}

void CTrackLogic::ApplyEnabling()
{
    CPaneControls& c = m_controls;
    const CDocParams& p = m_doc.m_docParams;
    const bool selected = c.Value(IDC_TR_SELECT) != 0;
    // Start and Stop exclude each other: Start only with no queue run under way, Stop only during
    // one, and both need the select checkbox.
    const int queue = DocExtras().queueRunFlag;
    c.Enable(IDC_TR_START, !queue && selected);
    c.Enable(IDC_TR_STOP, queue && selected);
    c.Enable(IDC_TR_FILTER_WEIGHT, theFilter.m_enabled != 0);
    c.Enable(IDC_TR_SUBTRACT, m_doc.m_pRefImage != nullptr);
    // The document's tracking-enabled flag is its image-loaded flag.
    c.Enable(IDC_TR_BOX, m_doc.m_bImageLoaded != 0);
    const bool guide = p.window_guide_enable != 0;
    // Coupled sigmas are computed by ApplyCoupling, so their fields are greyed while coupling is
    // on.
    c.Enable(IDC_TR_SIGMA1, guide && !p.window_guide_coupling);
    c.Enable(IDC_TR_SIGMA2, guide && !p.window_guide_coupling);
    c.Enable(IDC_TR_INDEX1, guide);
    c.Enable(IDC_TR_INDEX2, guide);
    c.Enable(IDC_TR_COUPLING, guide);
    c.Enable(IDC_TR_FORCE_GUIDE, guide);
    // With course coupling the direction step is derived from the sigma limit, so its field is
    // greyed.
    c.Enable(IDC_TR_DIRECTION_STEP, !p.advance_course_coupling);
}

// The first write shows the copy as it stood. The copy is then refreshed from the document, the
// scan size is remembered for Cancel, the coupled values are derived, and the final write shows
// the result.
void CTrackLogic::Load()
{
    WriteControls();
    m_copy.CopyTrackingValues(m_doc.m_params);
    m_rememberedWidth = m_doc.m_params.scan_width;
    m_rememberedLength = m_doc.m_params.scan_length;
    ApplyEnabling();
    ApplyCoupling();
    WriteControls();
}

// CopyTrackingValues copying the pane's copy into the document's record decides whether the header
// and configuration are marked modified; nothing is marked when it returns false.
bool CTrackLogic::StoreValues()
{
    if (!ReadControls())
        return false;
    if (m_doc.m_params.CopyTrackingValues(m_copy)) {
        m_doc.SetHeaderModified(1);
        m_doc.SetCfgModified(1);
    }
    return true;
}

// The remembered size is updated only after a successful store, so Cancel goes back to the last
// committed scan size.
bool CTrackLogic::Commit()
{
    if (!StoreValues())
        return false;
    m_rememberedWidth = m_doc.m_params.scan_width;
    m_rememberedLength = m_doc.m_params.scan_length;
    return true;
}

// Only scan width and length are restored; other values already stored into the document stay. The
// copy is then reloaded from the document so the pane matches it.
void CTrackLogic::Cancel()
{
    m_doc.m_params.scan_width = m_rememberedWidth;
    m_doc.m_params.scan_length = m_rememberedLength;
    m_copy.CopyTrackingValues(m_doc.m_params);
    WriteControls();
}

// Example: a box of 21 rows by 41 columns gives w 10 and el 20 and is taken; 1 row gives w 0 and 5
// columns give el 2, and either leaves everything unchanged.
void CTrackLogic::TakeScanBox(const CElement& box)
{
    const int w = box.GetRows() / 2;
    const int el = box.GetColumns() / 2;
    // Strictly inside the ranges of w (0 .. 512) and el (2 .. 512).
    if (w > 0 && w < 512 && el > 2 && el < 512) {
        // The copy and the document are set together, so a later StoreValues does not undo the new
        // size.
        m_copy.scan_width = m_doc.m_params.scan_width = w;
        m_copy.scan_length = m_doc.m_params.scan_length = el;
        WriteControls();
    }
}

void CTrackLogic::OnUpdate(int hint, const HintPayload& payload)
{
    switch (hint) {
        case HINT_TRACK_PANE_LOAD:
            Load();
            break;
        case HINT_TRACK_PANE_ENABLE:
            // The row list's word on its loaded row is the document's tracking-enabled flag, so
            // that the idle pass keeps BOX grey once the row is released. The next row's load
            // sets it again after the loader did.
            if (const int* on = HintAs<int*>(payload)) {
                // Normalised to 0 or 1 before the enabling rules read it.
                m_doc.m_bImageLoaded = *on != 0 ? 1 : 0;
                ApplyEnabling();
            }
            break;
        case HINT_TRACK_PANE_SCAN_BOX:
            if (const CElement* box = HintAs<CElement*>(payload))
                TakeScanBox(*box);
            break;
        case HINT_CALC_SET_COUNT:
            if (const int* count = HintAs<int*>(payload))
                m_nChecked = *count;
            break;
        case HINT_CALC_IMPORT_XY:
            // Pending edits are stored before the import uses the document's values; a refused
            // field stops the store.
            StoreValues();
            break;
        case HINT_PANES_RUNNING:
            WriteControls();
            ApplyEnabling();
            break;
        case HINT_PANES_IMAGE_CHANGED:
            WriteControls();
            break;
        default:
            break;
    }
}

void CTrackLogic::SetSelectCheck(int state)
{
    m_controls.values[IDC_TR_SELECT] = state ? 1 : 0;
    ApplyEnabling();
}

void CTrackLogic::SetFinishedSelectCheck(int state)
{
    m_controls.values[IDC_TR_FINISHED_SELECT] = state ? 1 : 0;
}

// A refused field stops the box from being made.
void CTrackLogic::OnBox()
{
    if (!StoreValues())
        return;
    // The scans read the displayed image: the paint figures are painted into it first.
    m_doc.UpdateAllViews(nullptr, HINT_APPLY_PAINT_FIGURES);
    // The box goes where the user looks: the image view stores its centre, and the box is kept
    // on the image.
    m_doc.UpdateAllViews(nullptr, HINT_STORE_VIEW_CENTRE);
    const double w = m_doc.m_params.scan_width;
    const double el = m_doc.m_params.scan_length;
    // The stored view centre is pulled onto the image. Example: height 100, w 10 and a centre row
    // of 95 gives row 89, so rows 79 .. 99 stay on the image.
    const Vec2 centre = ScanBoxCentreOnImage(m_doc.m_ptViewCentre, w, el, m_doc.m_nViewImageWidth,
                                             m_doc.m_nViewImageHeight);
    // The scan box kind's pen colour (the profile colour the last scan box took), never the
    // paint colour: the paint figures were just painted into the image in that colour.
    int layer = m_doc.m_nActiveLayer;
    const ToolEntry* entry = m_doc.FindToolEntryAnyLayer(ID_FIG_BXPROFILE, layer);
    // Without a tool entry for the scan box kind, the first profile colour is used.
    const COLORREF colour = entry ? entry->color : m_doc.m_profileColors[0];
    // Centre and corner: 2 w + 1 rows by 2 el + 1 columns, the sizes a registered scan box
    // gives back to this pane (HINT_TRACK_PANE_SCAN_BOX).
    auto box = std::make_unique<CBoxProfile>(centre.real(), centre.imag(), centre.real() + w,
                                             centre.imag() + el, colour, m_doc.m_nPenWidth);
    // After registering, the visible lists are rebuilt so the new box can be drawn, and the move
    // tool is selected so it can be placed.
    m_doc.RegisterFigure(std::move(box), 1, 0);
    m_doc.RebuildVisibleFigureLists();
    m_doc.UpdateAllViews(nullptr, HINT_SELECT_MOVE_TOOL);
}

// Unlike the other pane, the controls are not read here; values reach the document through
// StoreValues or Commit beforehand.
void CTrackLogic::OnStart()
{
    FigureKindBar().RegisterSelectedKinds(0);
    WorkRowRequest request{1, 1};
    m_doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &request);
    if (m_doc.m_workList.empty()) {
        platform::MessageBox(
            "止まり木に止まったゾルベル君の項目\n元点と先端点（または再出発点）が"
            "ともに０でない項目\n[Image file] がありません。");
        return;
    }
    const std::string question = platform::Format(
        "Starting tracking a flagellum/cilium for\n%d items checked.\nHead item: %d\n", m_nChecked,
        WorkHead(m_doc));
    if (platform::MessageBox(question, platform::kAppCaption, platform::Icon::None,
                             platform::Buttons::OkCancel) != platform::Answer::Ok)
        return;
    m_doc.UpdateAllViews(nullptr, HINT_TRACKING_PREPARE);
    CShellDocExtras& x = DocExtras();
    BeginChainQueue(x);
    // With an empty queue the run flag is cleared, so Start stays available and Stop stays grey.
    if (m_doc.m_itemQueue.empty()) {
        x.queueRunFlag = 0;
        return;
    }
    // The first queued row is taken off the queue before the views load it.
    int row = m_doc.m_itemQueue.front();
    m_doc.m_itemQueue.pop_front();
    m_doc.UpdateAllViews(nullptr, HINT_LOAD_NEXT_QUEUED_ROW, &row);
    m_doc.UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
    m_doc.UpdateAllViews(nullptr, HINT_START_TRACKING);
    ApplyEnabling();
}

void CTrackLogic::OnStop()
{
    // The run under way finishes; no further row starts.
    DocExtras().queueRunFlag = 0;
    OnSelect(1);
    ApplyEnabling();
}

void CTrackLogic::OnSelect(int mode)
{
    WorkRowRequest request{1, mode};
    m_doc.UpdateAllViews(nullptr, HINT_TOGGLE_WORK_ROW_CHECKS, &request);
}

// Each checkbox stores 0 or 1 into its flag. The guide, coupling and course-coupling boxes then go
// through OnCoupling, because derived values and enabling depend on them; ids not listed are
// ignored.
void CTrackLogic::OnCheck(int id)
{
    CDocParams& p = m_doc.m_docParams;
    const int on = m_controls.Value(id) ? 1 : 0;
    switch (id) {
        case IDC_TR_TIP_REGISTER:
            p.tone_tip = on;
            break;
        case IDC_TR_TRUNCATE:
            p.chain_truncate = on;
            break;
        case IDC_TR_RESTART_REGISTER:
            p.register_track_restart = on;
            break;
        case IDC_TR_FORCE_GUIDE:
            p.advance_force_guide = on;
            break;
        case IDC_TR_SHADING:
            theProcessParams.scan_shading = on;
            break;
        case IDC_TR_RGB_TO_MONO:
            theRGBquad.m_rgbToMonoOnLoad = on;
            break;
        case IDC_TR_AUTO_FRAMING:
            theProcessParams.auto_framing = on;
            // Auto framing changes what the image view shows, so that view is made active.
            m_doc.UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
            break;
        case IDC_TR_GUIDE:
            p.window_guide_enable = on;
            OnCoupling();
            break;
        case IDC_TR_COUPLING:
            p.window_guide_coupling = on;
            OnCoupling();
            break;
        case IDC_TR_COURSE_COUPLING:
            p.advance_course_coupling = on;
            OnCoupling();
            break;
        default:
            break;
    }
}

// A refused field leaves the derived values and enabling as they were.
void CTrackLogic::OnCoupling()
{
    if (!ReadControls())
        return;
    ApplyCoupling();
    ApplyEnabling();
    WriteControls();
}

// Runs when a sigma edit is left: the value is stored into the document, then the coupled values
// follow the new limit.
void CTrackLogic::OnSigmaLeft()
{
    if (!StoreValues())
        return;
    ApplyCoupling();
    WriteControls();
}

void CTrackLogic::OnFilter()
{
    theFilter.m_enabled = m_controls.Value(IDC_TR_FILTER);
    DocExtras().smoothing = theFilter.m_enabled;
    m_controls.Enable(IDC_TR_FILTER_WEIGHT, theFilter.m_enabled != 0);
}

// Only the weight field is parsed, in 0 .. 1, leaving the other fields untouched.
void CTrackLogic::OnFilterWeight()
{
    FieldReader f(m_controls);
    if (auto w = f.Double(IDC_TR_FILTER_WEIGHT, 0.0, 1.0))
        theFilter.SetWeight(*w);
}

void CTrackLogic::OnTip()
{
    // Clamped to the two terminate choices.
    const int terminate = Clamp(m_controls.Value(IDC_TR_TERMINATE), 0, 1);
    m_copy.terminate = terminate;
    // The tip column is only redrawn when the document's value changes.
    if (m_doc.m_params.terminate != terminate) {
        m_doc.m_params.terminate = terminate;
        m_doc.UpdateAllViews(nullptr, HINT_UPDATE_TIP_COLUMN);
    }
}

void CTrackLogic::OnSubtract()
{
    ReloadWithSubtraction(m_doc, m_controls.Value(IDC_TR_SUBTRACT));
}

// As in the other pane, the image is reloaded only when a successful read changed the base.
void CTrackLogic::OnBase()
{
    const int old = theProcessSettings.SubtractBase;
    if (ReadControls() && theProcessSettings.SubtractBase != old)
        ReloadWithSubtraction(m_doc, m_controls.Value(IDC_TR_SUBTRACT));
}
