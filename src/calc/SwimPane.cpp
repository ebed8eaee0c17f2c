/*
 * Pane for tracked cell rows (work kind 4). Calculate maps each work row's points through a
 * reference axis chosen by the x-axis setting. It then hands the resulting tracks to CPathNumerics
 * or the curvature helpers according to movie_calc_item. The brightness item instead runs a
 * stepwise frame measurement: StartBrightnessRun, then StepRun until it returns false, then EndRun
 * or FinishFrameRun. Its state lives in m_run, and global brightness settings are zeroed during
 * the run and restored at its end. m_frameColumns holds per-track frame-number columns only while
 * Calculate builds its result.
 */
#include "calc/SwimPane.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcSettings.h"
#include "calc/CalcSource.h"
#include "calc/PathNumerics.h"
#include "calc/RefAxis.h"
#include "calc/ResultHeader.h"
#include "calc/Smoothing.h"
#include "document/ZorvelDoc.h"
#include "figure/FigureGlobals.h"
#include "platform/Numbers.h"

#include <cstdio>
#include <strings.h>

using platform::Format;

namespace {

constexpr const char* kNoCells =
    "ゾルベル君のズームアップ項目\n（トラッキングが完了した項目）\n[*Cell_nnnnn] がありません。";
// Each stop text takes the row number twice; StopMessage passes the same number for both.
constexpr const char* kZeroPoints =
    "Number: %d のポイント数が０です。\n計算を中止します。\nNumber: %d を削除するか、\nこれ以外"
    "の項目をチェックしてください。\n";
constexpr const char* kFewPoints =
    "Number: %d のポイント数が少ないです。\n計算を中止します。\nNumber: %d を削除するか、\nこれ"
    "以外の項目をチェックしてください。\n";
constexpr const char* kBadFrameList =
    "Number: %d のイメージファイルリストが異常です！\n計算を中止します。\nNumber: %d を削除する"
    "か、\nこれ以外の項目をチェックしてください。\n";
constexpr const char* kNoListReference =
    "方向基準　設定エラー！！\nリスト先頭項目 Number: %d の基準が設定されていません。\n計算を中"
    "止します。\nこの項目の基準を設定するか、\n基準を「絶対座標」にして下さい。\n";

// One control id per swim item, in item order.
constexpr int kItemControls[kSwimItemCount] = {1157, 1158, 1159, 1160, 1194, 1209,
                                               1169, 1174, 1176, 1006, 1168};

bool SameName(const std::string& a, const std::string& b)
{
    // Requires equal length plus equal characters ignoring case.
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The number of "<%d>" from the first "<" on.
bool ReadBracket(const std::string& text, int& n)
{
    // sscanf succeeds once the digits after '<' are read, so "m<12>" gives 12 while "m<x>" fails.
    const std::size_t at = text.find('<');
    return at != std::string::npos && std::sscanf(text.c_str() + at, "<%d>", &n) == 1;
}

const CRowRecord* FindNamed(const std::vector<const CRowRecord*>& rows, const std::string& name,
                            std::size_t from, std::size_t& index)
{
    // Returns the first row at or after `from` with that name; `index` is left untouched when no
    // row matches.
    for (std::size_t i = from; i < rows.size(); ++i)
        if (rows[i] && SameName(rows[i]->m_strName, name)) {
            index = i;
            return rows[i];
        }
    return nullptr;
}

// Items whose tracks take the x-axis choice.
bool TakesXAxis(int item)
{
    return item == SWIM_PATH || item == SWIM_FROM_START || item == SWIM_VELOCITY_XY ||
           item == SWIM_VELOCITY_POLAR || item == SWIM_PATH_SPEED || item == SWIM_FROM_END;
}

// Items that need three points per track (unless the net velocity is asked for).
bool NeedsThreePoints(int item)
{
    return item == SWIM_VELOCITY_XY || item == SWIM_VELOCITY_LOCAL || item == SWIM_VELOCITY_POLAR ||
           item == SWIM_CURVATURE || item == SWIM_PATH_SPEED || item == SWIM_CURVE_SPEED;
}

}  // namespace

int SwimItemControl(int item)
{
    // An item outside 0..kSwimItemCount-1 falls back to the first entry.
    return kItemControls[item >= 0 && item < kSwimItemCount ? item : 0];
}

bool TrackFrameRange(const CRowRecord& track, const std::vector<const CRowRecord*>& rows, int& a,
                     int& b)
{
    // Item text 2 holds the start and item text 1 the end.
    const std::string& start = track.m_strItemText2;
    const std::string& end = track.m_strItemText1;
    if (start.find('<') != std::string::npos && end.find('<') != std::string::npos)
        return ReadBracket(start, a) && ReadBracket(end, b) && a < b;
    // Otherwise both texts are row names, and the frames come from the first rows of those names,
    // with no ordering check.
    std::size_t i = 0, j = 0;
    const CRowRecord* first = FindNamed(rows, start, 0, i);
    const CRowRecord* last = FindNamed(rows, end, 0, j);
    if (!first || !last)
        return false;
    a = first->FrameOrNumber();
    b = last->FrameOrNumber();
    return true;
}

std::vector<const CRowRecord*> TrackFrameRows(std::string start, std::string end,
                                              const std::vector<const CRowRecord*>& rows)
{
    const std::size_t ps = start.find('<'), pe = end.find('<');
    // Mixing one bracketed text with one plain name gives no rows.
    if ((ps == std::string::npos) != (pe == std::string::npos))
        return {};
    std::size_t first = 0, last = 0;
    if (ps != std::string::npos && SameName(start.substr(0, ps), end.substr(0, pe))) {
        // One movie or stack: its rows from the start frame to the end frame.
        int a = 0, b = 0;
        if (!ReadBracket(start, a) || !ReadBracket(end, b))
            return {};
        const std::string name = start.substr(0, ps);
        bool found = false;
        for (std::size_t i = 0; i < rows.size() && !found; ++i)
            if (rows[i] && SameName(rows[i]->m_strName, name) && rows[i]->FrameOrNumber() == a) {
                first = i;
                found = true;
            }
        if (!found)
            return {};
        found = false;
        // The end frame is searched only from the start row onwards, so an end frame listed before
        // the start fails.
        for (std::size_t i = first; i < rows.size() && !found; ++i)
            if (rows[i] && SameName(rows[i]->m_strName, name) && rows[i]->FrameOrNumber() == b) {
                last = i;
                found = true;
            }
        if (!found)
            return {};
    } else if (ps != std::string::npos) {
        // Two movies: from the start movie's row of the start frame to the end movie's row of
        // the end frame, so that no other frame is ever measured.
        int a = 0, b = 0;
        if (!ReadBracket(start, a) || !ReadBracket(end, b))
            return {};
        auto find = [&](const std::string& name, int frame, std::size_t from, std::size_t& at) {
            for (std::size_t i = from; i < rows.size(); ++i)
                if (rows[i] && SameName(rows[i]->m_strName, name) &&
                    rows[i]->FrameOrNumber() == frame) {
                    at = i;
                    return true;
                }
            return false;
        };
        if (!find(start.substr(0, ps), a, 0, first) || !find(end.substr(0, pe), b, first, last))
            return {};
    } else if (!FindNamed(rows, start, 0, first) || !FindNamed(rows, end, first, last)) {
        return {};
    }
    // The slice includes both ends: first = 4 and last = 7 give 4 rows.
    return {rows.begin() + static_cast<std::ptrdiff_t>(first),
            rows.begin() + static_cast<std::ptrdiff_t>(last) + 1};
}

// ---------------------------------------------------------------------------------------------

CSwimPane::CSwimPane()
{
    // Work kind 4 marks this pane's rows.
    m_nWorkKind = 4;
}

void CSwimPane::OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload)
{
    if (hint == HINT_CALCM_PANE_LOAD)
        LoadPane();
    CCalcV::OnUpdate(sender, hint, payload);
}

void CSwimPane::LoadPane()
{
    Ui().ShowControls();
    if (m_pDoc)
        m_params.CopyChangedValues(m_pDoc->m_params);
    Ui().OnPaneLoaded();
    EnableControls();
    Ui().ShowControls();
}

int CSwimPane::FrameStep() const
{
    // Index 1 steps by 2 frames. Index 2 uses the global velocity divisor, raised to at least 1.
    // Any other index steps by 1.
    switch (m_params.frame_div_index) {
        case 1:
            return 2;
        case 2:
            return std::max(theProcessParams.frame_div_for_velocity, 1);
        default:
            return 1;
    }
}

void CSwimPane::EnableControls()
{
    const int item = m_params.movie_calc_item;
    // The box-size item and the drag control only make sense when boxes are selected.
    SetEnabled(SwimItemControl(SWIM_BOX_SIZE), m_bSelectBoxes != 0);
    SetEnabled(IDC_SWIM_DRAG, m_bSelectBoxes != 0);
    SetEnabled(IDC_SWIM_FRAME_N, m_params.frame_div_index == 2);
    SetEnabled(IDC_SWIM_NSPAN_M, item == SWIM_VELOCITY_LOCAL || item == SWIM_CURVE_SPEED);
    SetEnabled(IDC_SWIM_X_AXIS, item == SWIM_PATH || item == SWIM_FROM_START ||
                                    item == SWIM_VELOCITY_XY || item == SWIM_VELOCITY_POLAR ||
                                    item == SWIM_FROM_END);
    const bool curvature = item == SWIM_CURVATURE;
    SetEnabled(IDC_SMOOTHING, curvature);
    SetEnabled(IDC_SWIM_NSPAN, curvature);
    SetEnabled(IDC_SWIM_CURV_AVERAGE, curvature);
    SetEnabled(IDC_SWIM_ADD_FRAME, (item >= SWIM_PATH && item <= SWIM_VELOCITY_POLAR) ||
                                       item == SWIM_CURVATURE || item == SWIM_BRIGHTNESS ||
                                       item == SWIM_FROM_END);
    SetEnabled(IDC_SWIM_NET_AVERAGE, item == SWIM_VELOCITY_POLAR);
}

void CSwimPane::OnItemChanged(int item)
{
    // Set before the controls are read, so it follows the new item even when reading fails.
    SetEnabled(IDC_SWIM_PERIODIC, item == SWIM_VELOCITY_LOCAL);
    if (!Ui().ReadControls())
        return;
    EnableControls();
    Ui().ShowControls();
}

void CSwimPane::OnFrameStepChanged()
{
    if (!Ui().ReadControls())
        return;
    EnableControls();
    Ui().ShowControls();
}

void CSwimPane::OnSelectTraced()
{
    if (!Ui().ReadControls())
        return;
    m_nWorkOption = 0;
    ToggleWorkRowChecks(nullptr);
}

void CSwimPane::OnSelectBoxes()
{
    if (!Ui().ReadControls())
        return;
    m_nWorkOption = 1;
    ToggleWorkRowChecks(nullptr);
    SetEnabled(SwimItemControl(SWIM_BOX_SIZE), m_bSelectBoxes != 0);
    SetEnabled(IDC_SWIM_DRAG, m_bSelectBoxes != 0);
    Ui().ShowControls();
}

void CSwimPane::OnAddFrameNumber()
{
    // Only stores the checkbox; the flag takes effect at the next calculation.
    Ui().ReadControls();
}

int CSwimPane::StopMessage(const char* format, int number)
{
    // Always returns 0, so callers can return it directly as a failed calculation.
    Prompts().Tell(Format(format, number, number), platform::Icon::Warning);
    return 0;
}

std::vector<const CRowRecord*> CSwimPane::AllRows() const
{
    // Every document row in list order, not just the work rows; this is empty without a document.
    std::vector<const CRowRecord*> rows;
    if (m_pDoc) {
        rows.reserve(m_pDoc->m_rowList.size());
        for (const auto& row : m_pDoc->m_rowList)
            rows.push_back(row.get());
    }
    return rows;
}

void CSwimPane::OnCalculate()
{
    // A brightness run is already in progress.
    if (m_run)
        return;
    m_bBoxInUse = 0;
    if (!Ui().ReadControls())
        return;
    const int item = m_params.movie_calc_item;
    // The box-size item reads the selected boxes, so it needs box selection. m_bBoxInUse then
    // makes Calculate read the four-point boxes and makes the collection use work option 1.
    if (item == SWIM_BOX_SIZE) {
        if (!m_bSelectBoxes)
            return;
        m_bBoxInUse = 1;
    }
    if (item == SWIM_BOX_SIZE || item == SWIM_PATH_SPEED || item == SWIM_CURVE_SPEED) {
        // These items never get frame-number columns, so the global option is cleared and the form
        // updated before committing.
        theProcessParams.add_frame_number = 0;
        Ui().ShowControls();
    }
    CommitParams();
    m_nWorkOption = m_bBoxInUse;
    if (CollectWorkRows() == 0) {
        Prompts().Tell(kNoCells, platform::Icon::Warning);
        return;
    }
    ConfirmWorkRows(platform::Buttons::Ok);
    // Every item except brightness runs through Calculate. Brightness instead starts a stepwise
    // run, which DriveRun advances.
    if (item != SWIM_BRIGHTNESS) {
        RunCalculation(kCalcPath, false);
        return;
    }
    if (m_askBrightFigure)
        m_askBrightFigure();
    BeginCalculation();
    if (StartBrightnessRun(true))
        DriveRun();
}

// ---------------------------------------------------------------------------------------------
// Paths, velocities, sizes, curvatures and speeds

void CSwimPane::PrepareFrameColumns(int item, int step)
{
    m_frameColumns.clear();
    // No frame columns for net velocity, when frame numbers are off, or without a source.
    if (theCalcSettings.m_bNetVelocity || !theProcessParams.add_frame_number || !m_pSource)
        return;
    // These items give one value per frame. The others lose `step` frames and are centred between
    // them.
    const bool atFrames = item == SWIM_PATH || item == SWIM_FROM_START || item == SWIM_BOX_SIZE ||
                          item == SWIM_CURVATURE || item == SWIM_FROM_END;
    const int k = atFrames ? 0 : step;
    const std::vector<const CRowRecord*> rows = AllRows();
    bool failed = false;
    for (const CRowRecord* track : m_pSource->WorkRows()) {
        int a = 0, b = 0;
        if (!TrackFrameRange(*track, rows, a, b)) {
            failed = true;
            continue;
        }
        // c is the number of values: a = 10, b = 20 and step 2 give c = 9 frames, 11..19. Items
        // with a value at every frame give 11 frames, 10..20.
        const int c = b - a - k + 1;
        if (c <= 0) {
            // An empty placeholder keeps one entry per track.
            m_frameColumns.emplace_back("Dummy", std::vector<double>{});
            continue;
        }
        std::vector<double> frames(static_cast<std::size_t>(c));
        for (int i = 0; i < c; ++i)
            frames[static_cast<std::size_t>(i)] = a + k / 2.0 + i;
        m_frameColumns.emplace_back("Frame No.", std::move(frames));
    }
    if (failed)
        m_frameColumns.clear();
}

int CSwimPane::Calculate(CalcColumnList& out)
{
    m_frameColumns.clear();
    const platform::WaitCursor wait;
    if (!m_pSource)
        return 0;
    const int item = m_params.movie_calc_item;
    const double S = m_params.scale;
    CRefAxis axis;
    axis.m_scale = S;
    const int step = FrameStep();
    if (TakesXAxis(item)) {
        // Choices 1..3 are fixed directions and 0 keeps the unrotated axis. Choices 4 and 5 use
        // the list head's two reference points, from the first to the second point or the reverse.
        switch (theProcessParams.movie_x_axis) {
            case 1:
                axis.RotateToDirection(Vec2(-1.0, 0.0));
                break;
            case 2:
                axis.RotateToDirection(Vec2(0.0, 1.0));
                break;
            case 3:
                axis.RotateToDirection(Vec2(0.0, -1.0));
                break;
            case 4:
            case 5: {
                const CRowRecord* head = m_pSource->ListHead();
                // Needs a reference of kind 2 or more on the list head; otherwise the calculation
                // stops with that head's number, or 0 without a head.
                if (!head || head->GetReferenceKind() < 2)
                    return StopMessage(kNoListReference, head ? head->m_nNumber : 0);
                const Vec2 p1 = head->m_refPoints[0], p2 = head->m_refPoints[1];
                const bool forward = theProcessParams.movie_x_axis == 4;
                axis.RotateToDirection(forward ? p2 - p1 : p1 - p2);
                // Only the path item moves the origin to the scaled reference point at the start
                // of the chosen direction.
                if (item == SWIM_PATH)
                    axis.m_origin = S * (forward ? p1 : p2);
                break;
            }
            default:
                break;
        }
    }
    const bool net = theCalcSettings.m_bNetVelocity != 0;
    CurveList tracks;
    for (const CRowRecord* row : m_pSource->WorkRows()) {
        // Box mode reads each row's four box corners and skips, without a message, any row that
        // lacks exactly four. Otherwise an empty chain stops the whole calculation.
        const std::vector<Vec2>& points = m_bBoxInUse ? row->m_sPoints : row->m_chainPoints;
        if (m_bBoxInUse) {
            if (points.size() != 4)
                continue;
        } else if (points.empty()) {
            return StopMessage(kZeroPoints, row->m_nNumber);
        }
        // Net velocity needs fewer points, so the three-point check is skipped for it.
        if (!net && NeedsThreePoints(item) && points.size() < 3)
            return StopMessage(kFewPoints, row->m_nNumber);
        // A copy per track, so an origin set for one track never carries into the next.
        CRefAxis trackAxis = axis;
        if (item == SWIM_FROM_START)
            trackAxis.m_origin = S * points.front();
        else if (item == SWIM_FROM_END)
            trackAxis.m_origin = S * points.back();
        std::vector<Vec2> mapped;
        mapped.reserve(points.size());
        for (Vec2 p : points)
            mapped.push_back(trackAxis.TransformPoint(p));
        tracks.emplace_back(std::move(mapped), row->m_nNumber);
    }
    // Runs only after every row passed its checks. The columns are cleared again before returning,
    // so they exist only during the switch below.
    PrepareFrameColumns(item, step);

    CPathNumerics path(*this, m_params.framing_rate);
    int result = 1;
    CalcColumnList scratch;
    switch (item) {
        case SWIM_PATH:
        case SWIM_FROM_START:
        case SWIM_FROM_END:
            AddStartPointColumns(tracks, out);
            break;
        case SWIM_VELOCITY_XY:
            path.AddVelocityColumns(tracks, out, step, 0);
            break;
        case SWIM_VELOCITY_LOCAL:
            path.AddLocalVelocityColumns(tracks, out, step, m_params.nspanM, m_bPeriodicOnly);
            break;
        case SWIM_VELOCITY_POLAR:
            if (net)
                path.AddNetVelocityColumns(tracks, out);
            else
                path.AddVelocityColumns(tracks, out, step, 1);
            break;
        case SWIM_BOX_SIZE:
            path.AddBoxSizeColumns(tracks, out);
            break;
        case SWIM_CURVATURE: {
            CourseList courses;
            PointCurvatureCourses(tracks, courses);
            // Index 0 means no smoothing. Courses no longer than the filter are left as they are.
            if (theProcessParams.smothing_m != 0)
                for (CCourseRecord& course : courses)
                    SmoothCourseValues(theProcessParams.smothing_m, course);
            if (theCalcSettings.m_bCurvatureAverage)
                AddMeanCurvatureColumns(courses, out);
            else
                AddCellCurvatureColumns(courses, out);
            break;
        }
        case SWIM_PATH_SPEED:
            // Path speed averages the polar velocities held in scratch. Curve speed (below)
            // averages the local velocities instead. Only these two items can return 0 after the
            // columns are built.
            path.AddVelocityColumns(tracks, scratch, step, 1);
            result = path.AddMeanSpeedColumns(scratch, out, 1, m_params.nspanM);
            break;
        case SWIM_CURVE_SPEED:
            path.AddLocalVelocityColumns(tracks, scratch, step, m_params.nspanM, m_bPeriodicOnly);
            result = path.AddMeanSpeedColumns(scratch, out, 0, m_params.nspanM);
            break;
        default:
            break;
    }
    m_frameColumns.clear();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Brightness at the tracked positions

bool CSwimPane::StartBrightnessRun(bool fromButton)
{
    // Any earlier run is dropped before a new one starts.
    m_run.reset();
    m_frameColumns.clear();
    if (!m_pSource || !m_pDoc || m_pSource->WorkRows().empty())
        return false;
    auto run = std::make_unique<BrightnessRun>();
    // The run keeps copies of each track's texts and points, so it does not depend on the rows
    // while frames are measured.
    for (const CRowRecord* row : m_pSource->WorkRows()) {
        TrackCopy t;
        t.number = row->m_nNumber;
        t.start = row->m_strItemText2;
        t.end = row->m_strItemText1;
        t.points = row->m_chainPoints;
        run->tracks.push_back(std::move(t));
    }
    // The drawn-figure pane's brightness switches do not apply here.
    run->savedRatiometry = theCalcSettings.m_bRatiometry;
    run->savedForm = theCalcSettings.m_nBrightnessForm;
    theCalcSettings.m_bRatiometry = 0;
    theCalcSettings.m_nBrightnessForm = 0;
    run->figureKind = theCalcSettings.m_nBrightFigure == 1 ? MEASURE_CIRCLES : MEASURE_DOTS;
    run->folder = m_pDoc->GetFileListFolder();
    run->fromButton = fromButton;
    // Only a button-started run closes the image sources; EndRun reopens them.
    if (fromButton)
        run->sources = CloseImageSources();
    m_pDoc->m_bStopRequest = 0;
    // StepRun checks this flag between tracks, so clearing it ends the run there.
    m_pDoc->m_bFrameRunFlag = 1;
    m_run = std::move(run);
    return true;
}

bool CSwimPane::StartTrack(BrightnessRun& run)
{
    const TrackCopy& track = run.tracks[run.next];
    // The frame texts are the run's copies; the document's row keeps its own.
    const std::vector<const CRowRecord*> frames = TrackFrameRows(track.start, track.end, AllRows());
    // The track needs exactly one frame row per tracked point.
    if (frames.size() != track.points.size()) {
        StopMessage(kBadFrameList, track.number);
        return false;
    }
    // The radius, in the drawing units given by UnitScale, sets the circle's axis point and square
    // corner.
    const double r = theCalcSettings.m_dBrightRadius * UnitScale;
    std::vector<CMeasureRow> clones;
    clones.reserve(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        CMeasureRow m;
        m.number = frames[i]->m_nNumber;
        m.name = frames[i]->m_strName;
        m.field = frames[i]->m_field.Get();
        const Vec2 p = track.points[i];
        if (run.figureKind == MEASURE_CIRCLES)
            // The circle's position, its axis point and the corner of its square.
            m.figures.push_back({p, p + Vec2(r, 0.0), p + Vec2(r, r)});
        else
            m.figures.push_back({p});
        clones.push_back(std::move(m));
    }
    run.measure = std::make_unique<CFrameMeasureRun>(
        *this, std::move(clones), run.folder, run.figureKind, PROFILE_PER_DRAWING, track.number);
    return true;
}

bool CSwimPane::StepRun()
{
    // Returns true while there is more to do; once a run has ended, every later call returns
    // false.
    if (!m_run || m_run->ended)
        return false;
    BrightnessRun& run = *m_run;
    if (!run.measure) {
        // An abort between tracks keeps what was measured.
        if (run.next >= run.tracks.size() || !m_pDoc || !m_pDoc->m_bFrameRunFlag) {
            run.ended = true;
            return false;
        }
        if (!StartTrack(run)) {
            run.result = 0;
            run.ended = true;
            return false;
        }
    }
    // The current track still has frames to measure.
    if (run.measure->Step())
        return true;
    // Finish adds this track's columns to run.columns. A result of 0 ends the run, and so does
    // finishing the last track: with 3 tracks, next reaches 3 after the third.
    run.result = run.measure->Finish(run.columns);
    run.measure.reset();
    ++run.next;
    if (run.result == 0 || run.next >= run.tracks.size())
        run.ended = true;
    return !run.ended;
}

void CSwimPane::EndRun()
{
    if (!m_run)
        return;
    // Moved out first so that m_run is empty from here on, and a later OnCalculate is no longer
    // blocked.
    std::unique_ptr<BrightnessRun> run = std::move(m_run);
    run->measure.reset();
    theCalcSettings.m_bRatiometry = run->savedRatiometry;
    theCalcSettings.m_nBrightnessForm = run->savedForm;
    if (m_pDoc)
        m_pDoc->m_bFrameRunFlag = 0;
    // A button-started run writes its columns only when the last result is nonzero, and it always
    // reopens the image sources.
    if (run->fromButton) {
        if (run->result)
            OutputResults(run->columns, kCalcPath);
        ReopenImageSources(run->sources);
    }
}

int CSwimPane::CalculateWithFrames(CalcColumnList& columns)
{
    if (!StartBrightnessRun(false))
        return 0;
    // Synchronous: every step runs here, without output or reopening, because fromButton is false.
    while (StepRun()) {
    }
    return FinishFrameRun(columns);
}

int CSwimPane::FinishFrameRun(CalcColumnList& columns)
{
    if (!m_run)
        return 0;
    const int result = m_run->result;
    // The columns are passed on only when the run succeeded. EndRun always follows, so the
    // settings and the frame flag are restored either way.
    if (result)
        for (CCalcColumn& c : m_run->columns)
            columns.push_back(std::move(c));
    EndRun();
    return result;
}
