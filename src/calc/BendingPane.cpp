/*
 * Runs the bending calculations over the work rows. Calculate turns each row's chain points into
 * curves in a reference frame, with an axis and origin set for the whole run or for each row, then
 * hands them to the trace, curvature or shear-angle course, or length output. Brightness goes
 * through a stepwise frame run: StartFrameRun copies rows, points and arc lengths into m_run,
 * StepRun calls MeasureRow once per row, and FinishFrameRun or EndRun turns the collected courses
 * into columns. While a run is active the document's m_bFrameRunFlag is set. A run started by the
 * button closes the image sources and keeps them and the saved work kind in m_run, to be put back
 * by EndRun or the destructor.
 */
#include "calc/BendingPane.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcSource.h"
#include "calc/FrameLoader.h"
#include "calc/ParamFields.h"
#include "calc/RefAxis.h"
#include "calc/ResultHeader.h"
#include "calc/Smoothing.h"
#include "document/ZorvelDoc.h"
#include "figure/Dot.h"
#include "figure/Filter.h"
#include "figure/FigureGlobals.h"
#include "figure/Line.h"
#include "image/Dib.h"
#include "platform/Numbers.h"
#include "shell/ShellDoc.h"

#include <algorithm>
#include <filesystem>

using platform::Format;

namespace {

constexpr const char* kNoRowsMessage =
    "ゾルベル君のズームアップ項目\n（トラッキングが完了した項目）\n[Image file] がありません。";
constexpr const char* kRowReference =
    "方向基準／原点基準　設定エラー！！\nNumber: %d の基準が設定されていません。\n計算を中止しま"
    "す。\nこの項目の基準を設定するか、\n基準を「個別に設定」以外にして下さい。\n";
constexpr const char* kNoPoints =
    "Number: %d のポイント数が０です。\n計算を中止します。\nNumber: %d "
    "を削除するか、\nこれ以外の項目をチェックしてください。\n";
constexpr const char* kOnePoint =
    "Number: %d のポイント数が 1 です。\n計算を中止します。\nNumber: %d "
    "を削除するか、\nこれ以外の項目をチェックしてください。\n";
constexpr const char* kTipLabel =
    "Number: %d\nこのデータファイルでは\n先端判定ラベル End は無効です。\n先端判定ラベル Tip "
    "を選んで下さい。\n計算を中止します。\n";
constexpr const char* kAbnormal = "Abnormal data! Data set may be empty.\n";
constexpr const char* kS0Message =
    "f(t) at s0 = %lg\ns0 の設定が不適切です。\nLength max = %lg 以下に設定してください。\n";
constexpr const char* kSBaseMessage =
    "s_base = %lg\ns_base の設定が不適切です。\nLength max = %lg 以下に設定してください。\n";
constexpr const char* kMissingImage =
    "動画像ファイル／画像ファイル：\t\t\n\t%s\nがディレクトリ：\n\t%s\nに見つかりません。\nファイ"
    "ルを探して選んでください。\n";

// A reference line or T-shape of a row, or null.
const Vec2* Reference(const CRowRecord* row)
{
    // Only rows whose reference kind is at least 2 give a pointer. Callers read ref[0] and ref[1],
    // so such a row is taken to hold two reference points.
    return row && row->GetReferenceKind() >= 2 ? row->m_refPoints.data() : nullptr;
}

// The axis along a row's reference in the document's direction; false when the reference has
// no length (it gives no direction).
bool AxisFromReference(CRefAxis& axis, const Vec2* ref, bool reverse)
{
    // The reversed direction passes the same two points in the opposite order.
    reverse ? axis.RotateToAxis(ref[1], ref[0]) : axis.RotateToAxis(ref[0], ref[1]);
    return axis.HasAxis();
}

std::string WithSlash(std::string folder)
{
    // An empty folder stays empty, so a bare file name stays relative. For example, "img" becomes
    // "img/", while "img/" and "img\" are kept as they are.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

bool FileExists(const std::string& path)
{
    // The error_code overload keeps filesystem errors from throwing. An error, a missing path or a
    // directory all give false.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

int RowTipPointCount(const CRowRecord& row)
{
    const int n = row.ChainPointCount();
    // A positive m_nChainTip caps the count. With 10 points: a tip of 6 gives 6, a tip of 0 gives
    // 10, and a tip of 12 gives 10.
    return row.m_nChainTip > 0 ? std::min(row.m_nChainTip, n) : n;
}

int RowEndPointCount(const CRowRecord& row)
{
    const int n = row.ChainPointCount();
    // The whole chain counts only when points lie beyond the tip. With 10 points and a tip of 6
    // this gives 10; with no tip both counts are 10, so it gives 0.
    return n > RowTipPointCount(row) ? n : 0;
}

CBendingPane::CBendingPane()
{
    // Handlers that change m_nWorkKind save it and restore it around their work.
    m_nWorkKind = 0;
}

CBendingPane::~CBendingPane()
{
    // A pane that goes away during its run puts back what the run changed.
    if (m_run && m_run->fromButton && m_pDoc) {
        // Only a button run changed the flag and closed the sources, so only such a run has them
        // to restore.
        m_pDoc->m_bFrameRunFlag = 0;
        ReopenImageSources(m_run->sources);
    }
}

// ---------------------------------------------------------------------------------------------
// Loading, enabling, handlers

void CBendingPane::OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload)
{
    // Loading first means the base handles the hint with the pane already filled.
    if (hint == HINT_CALC_PANE_LOAD)
        LoadPane();
    CCalcV::OnUpdate(sender, hint, payload);
}

void CBendingPane::LoadPane()
{
    // Without a document the pane keeps its own values.
    if (m_pDoc)
        m_params.CopyChangedValues(m_pDoc->m_params);
    m_dFilterWeight = theFilter.Weight();
    Ui().OnPaneLoaded();
    EnableByItem();
    Ui().ShowControls();
}

void CBendingPane::EnableByItem()
{
    const int item = BendingItem(m_params);
    const bool average = theProcessParams.average_along_flagellum != 0;
    const bool forms =
        item == BEND_CURVATURE || item == BEND_SHEAR_ANGLE || (item == BEND_BRIGHTNESS && !average);
    for (int id :
         {int(IDC_BEND_FORM_T), int(IDC_BEND_FORM_TS), int(IDC_BEND_FORM_ST), int(IDC_SMOOTHING)})
        SetEnabled(id, forms);
    if (item == BEND_BRIGHTNESS) {
        // A movie selection means nothing to the brightness run: parked until another item.
        if (IsEnabled(IDC_BEND_MOVIE_SELECT))
            m_bMovieSelectSaved = m_bMovieSelect;
        // The check above saves the choice only while the control is still enabled. A repeated
        // load with brightness therefore keeps the first saved value instead of this zero.
        m_bMovieSelect = 0;
        SetEnabled(IDC_BEND_MOVIE_SELECT, false);
        SetEnabled(IDC_BEND_AVERAGE, true);
        SetEnabled(IDC_FILTER_ON, true);
        SetEnabled(IDC_FILTER_WEIGHT, theFilter.m_enabled != 0);
    } else {
        // Switching to any other item brings back the parked choice.
        m_bMovieSelect = m_bMovieSelectSaved;
        SetEnabled(IDC_BEND_MOVIE_SELECT, true);
        SetEnabled(IDC_BEND_AVERAGE, false);
        SetEnabled(IDC_FILTER_ON, false);
        SetEnabled(IDC_FILTER_WEIGHT, false);
    }
}

void CBendingPane::OnItem()
{
    // When the controls cannot be read, the enabling and the controls stay as they were.
    if (!Ui().ReadControls())
        return;
    EnableByItem();
    Ui().ShowControls();
}

void CBendingPane::OnSelect()
{
    const int kind = m_nWorkKind;
    // The work kind is switched only for ToggleWorkRowChecks and restored right after it.
    m_nWorkKind = m_bMovieSelect ? 4 : 0;
    m_nWorkOption = 0;
    ToggleWorkRowChecks(nullptr);
    m_nWorkKind = kind;
}

void CBendingPane::OnSelectMovie()
{
    if (!Ui().ReadControls())
        return;
    DocExtras().movieSelect = m_bMovieSelect != 0;
    // Also storing the choice as the parked value lets EnableByItem restore it after a brightness
    // item.
    m_bMovieSelectSaved = m_bMovieSelect;
}

void CBendingPane::OnTipLabel()
{
    if (!Ui().ReadControls() || !m_pDoc)
        return;
    // Only a changed tip label is written to the document and announced to the other views, with
    // this pane as sender.
    if (m_params.terminate != m_pDoc->m_params.terminate) {
        m_pDoc->m_params.terminate = m_params.terminate;
        m_pDoc->UpdateAllViews(this, HINT_UPDATE_TIP_COLUMN);
    }
}

void CBendingPane::OnFilterCheck()
{
    if (!Ui().ReadControls())
        return;
    SetEnabled(IDC_FILTER_WEIGHT, theFilter.m_enabled != 0);
    Ui().ShowControls();
}

int CBendingPane::QueryRowKinds()
{
    if (!m_pSource)
        return 0;
    for (const CRowRecord* row : m_pSource->WorkRows())
        if (Reference(row))
            return 1;
    return 0;
}

void CBendingPane::OnCalculate()
{
    // A press while a button run is still going is ignored.
    if (!Ui().ReadControls() || (m_run && m_run->fromButton))
        return;
    CommitParams();
    const int savedKind = m_nWorkKind;
    m_nWorkKind = m_bMovieSelect ? 4 : 0;
    m_nWorkOption = 0;
    // With no rows collected, the user is warned and the work kind is restored before returning.
    if (CollectWorkRows() == 0) {
        Prompts().Tell(kNoRowsMessage, platform::Icon::Warning);
        m_nWorkKind = savedKind;
        return;
    }
    ConfirmWorkRows(platform::Buttons::Ok);
    if (BendingItem(m_params) == BEND_BRIGHTNESS) {
        m_nRowKinds = QueryRowKinds();
        // A zero flag makes StartFrameRun take its folder from the document's file list rather
        // than from the image path parameter.
        m_nFrameRunFlag = 0;
        BeginCalculation();
        // The sources are closed before the run. If StartFrameRun fails they reopen here;
        // otherwise they travel in m_run until EndRun or the destructor reopens them.
        const CImageSourcePaths sources = CloseImageSources();
        if (!StartFrameRun()) {
            ReopenImageSources(sources);
            m_nWorkKind = savedKind;
            return;
        }
        m_run->fromButton = true;
        m_run->sources = sources;
        m_run->savedWorkKind = savedKind;
        DriveRun();
        return;
    }
    // Curvature and length need no reference: they are taken in the absolute frame.
    const int option = m_params.reference_option, origin = m_params.reference_origin;
    const int item = BendingItem(m_params);
    if (item == BEND_CURVATURE || item == BEND_LENGTH) {
        // These overrides last only through RunCalculation, and the user's settings are restored
        // just after it.
        m_params.reference_option = 4;
        m_params.reference_origin = 9;
    }
    RunCalculation(kCalcBending, false);
    m_params.reference_option = option;
    m_params.reference_origin = origin;
    m_nWorkKind = savedKind;
}

// ---------------------------------------------------------------------------------------------
// Items Trace .. Length

int CBendingPane::Stop(std::optional<platform::WaitCursor>& wait, const std::string& text)
{
    // Resetting the optional ends the wait cursor before the message box appears.
    wait.reset();
    Prompts().Tell(text, platform::Icon::Warning);
    return 0;
}

int CBendingPane::Calculate(CalcColumnList& out)
{
    // The cursor is built in place so that Stop can end it early; other returns end it at scope
    // exit.
    std::optional<platform::WaitCursor> wait(std::in_place);
    if (!m_pSource)
        return 0;
    const int item = BendingItem(m_params);
    CRefAxis axis;
    axis.m_scale = m_params.scale;
    axis.m_bMirror = m_params.ref_mirror;
    axis.SetAngleCorrection(AngleCorrectionRadians());
    const std::vector<CRowRecord*>& rows = m_pSource->WorkRows();
    if (rows.empty())
        return 0;
    // A direction of 1 reverses each row's axis in AxisFromReference.
    const bool reverse = m_pSource->ReferenceDirection() == 1;
    const int option = m_params.reference_option;
    const int originChoice = m_params.reference_origin;
    // The axis and origin of the whole calculation ("絶対(上から下)" keeps the x axis).
    const std::string headError = ApplyHeadReferences(axis, option, originChoice);
    if (!headError.empty())
        return Stop(wait, headError);

    CurveList items;
    items.reserve(rows.size());
    for (const CRowRecord* row : rows) {
        const int number = row->m_nNumber;
        // A row needs its own reference when the axis comes from it (option 0) or the origin sits
        // on one of its points. For example, originChoice 2 puts the origin at scale times ref[1].
        if (option == 0 || originChoice == 1 || originChoice == 2) {
            const Vec2* ref = Reference(row);
            if (!ref || (option == 0 && !AxisFromReference(axis, ref, reverse)))
                return Stop(wait, Format(kRowReference, number));
            if (originChoice == 1 || originChoice == 2)
                axis.m_origin = m_params.scale * ref[originChoice - 1];
        }
        int n = RowTipPointCount(*row);
        // Trace accepts a single point; every other item needs at least two. A row with one point
        // therefore stops curvature but not trace.
        if (n < 1)
            return Stop(wait, Format(kNoPoints, number, number));
        if (item != BEND_TRACE && n == 1)
            return Stop(wait, Format(kOnePoint, number, number));
        // With terminate 1 the points run to the End label, and a row without one stops the run.
        if (m_params.terminate == 1) {
            n = RowEndPointCount(*row);
            if (n < 1)
                return Stop(wait, Format(kTipLabel, number));
        }
        // Origin choice 0 measures each row from its own first chain point, scaled.
        if (originChoice == 0)
            axis.m_origin = m_params.scale * row->m_chainPoints[0];
        std::vector<Vec2> points;
        points.reserve(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            Vec2 q = axis.TransformPoint(row->m_chainPoints[static_cast<std::size_t>(k)]);
            if (item == BEND_TRACE && m_params.trace_cilium)
                q = Vec2(-q.imag(), q.real());
            points.push_back(q);
        }
        items.emplace_back(std::move(points), number);
    }

    switch (item) {
        case BEND_TRACE:
            if (m_params.trace_equidivision)
                ResampleTraces(items);
            AddStartPointColumns(items, out);
            return 1;
        case BEND_CURVATURE:
        case BEND_SHEAR_ANGLE: {
            CourseList courses;
            double shortest = 0.0, longest = 0.0;
            const double spacing = item == BEND_CURVATURE
                                       ? CurvatureCourses(items, courses, shortest, longest)
                                       : ShearAngleCourses(items, courses, shortest, longest);
            // -1.0 is the course functions' failure value.
            if (spacing == -1.0)
                return Stop(wait, kAbnormal);
            return LayOutCourses(wait, courses, spacing, longest, item, out);
        }
        case BEND_LENGTH:
            // The cursor ends before AddLengthColumns, whose result is returned unchanged.
            wait.reset();
            return AddLengthColumns(items, out);
        default:
            return 0;
    }
}

int CBendingPane::LayOutCourses(std::optional<platform::WaitCursor>& wait, CourseList& courses,
                                double spacing, double longest, int item, CalcColumnList& out)
{
    const int smoothing = theProcessParams.smothing_c_and_a;
    int minCount = 0, maxCount = 0;
    // Smoothing runs only with a positive width. The courses are first resampled over 0 to longest
    // at the given spacing, and a failed resample returns 0 without a message.
    if (SmoothingWidth(smoothing) > 0) {
        if (!ResampleCourses(courses, 0.0, longest, spacing, minCount, maxCount))
            return 0;
        for (CCourseRecord& course : courses)
            SmoothCourseValues(smoothing, course);
    }
    const int form = BendingForm(m_params);
    if (form == 0) {
        const double s0 = m_params.s_from_base;
        // s0 beyond the longest curve has no values, so the run stops and the message shows both
        // numbers.
        if (s0 > longest)
            return Stop(wait, Format(kS0Message, s0, longest));
        AddCourseAtS0Columns(courses, out, s0, item);
        return 1;
    }
    const bool timeCourse = form == 1;
    // Form 1 takes the time-course fields; every other nonzero form takes the s-course fields.
    const double base = timeCourse ? m_params.s_from_base_base : m_params.s_from_base_base_ts;
    const double end = timeCourse ? m_params.s_from_base_end : m_params.s_from_base_end_ts;
    const double step = timeCourse ? m_params.dstime : m_params.ds;
    // The message is prefixed with the form so the user knows which base field to change.
    if (base > longest)
        return Stop(wait, std::string(timeCourse ? "f(t,s) time course\n" : "f(s,t) s course\n") +
                              Format(kSBaseMessage, base, longest));
    const int processed = ResampleCourses(courses, base, end, step, minCount, maxCount);
    const int trimming = m_params.trimming;
    // Trimming 0 and 1 lay the courses out on a shared grid; every other value lays out each
    // course or time on its own.
    if (trimming == 0 || trimming == 1) {
        if (timeCourse)
            AddTimeCourseMatrixColumns(courses, out, minCount, trimming, item);
        else
            AddCurveColumnsCommonAxis(courses, out, item, trimming);
    } else if (timeCourse) {
        AddTimeCourseColumns(courses, out, maxCount, item);
    } else {
        AddCurveColumnsPerTime(courses, out, item);
    }
    // Columns may already be added, but the result is still 0 when nothing was resampled.
    return processed ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Brightness in the rows' frames

int CBendingPane::CalculateWithFrames(CalcColumnList& columns)
{
    const platform::WaitCursor wait;
    // The run is driven to the end in one call, with no UI steps between rows.
    if (!StartFrameRun())
        return 0;
    while (StepRun()) {
    }
    return FinishFrameRun(columns);
}

bool CBendingPane::StartFrameRun()
{
    // Any earlier run is dropped first, so a failed start leaves none.
    m_run.reset();
    if (!m_pSource || m_pSource->WorkRows().empty())
        return false;
    FrameRun run;
    run.average = theProcessParams.average_along_flagellum != 0;
    CurveList items;
    items.reserve(m_pSource->WorkRows().size());
    for (const CRowRecord* row : m_pSource->WorkRows()) {
        const int n = RowTipPointCount(*row);
        std::vector<Vec2> points;
        points.reserve(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k)
            points.push_back(m_params.scale * row->m_chainPoints[static_cast<std::size_t>(k)]);
        items.emplace_back(std::move(points), row->m_nNumber);
        FrameRow r;
        r.number = row->m_nNumber;
        r.imageName = row->m_strName;
        r.field = row->m_field.Get();
        if (const Vec2* ref = Reference(row)) {
            r.hasReference = true;
            r.ref1 = ref[0];
            r.ref2 = ref[1];
        }
        run.rows.push_back(std::move(r));
    }
    // Without averaging, the arc lengths and their sums give FinishFrameRun its step. For example,
    // lengths 10 and 20 over 5 and 10 points give 30/15 = 2.
    if (!run.average) {
        std::vector<double> c;
        for (const CCurveRecord& item : items) {
            run.arcs.emplace_back();
            const double length = ItemArc(item, run.arcs.back(), c);
            run.longest = std::max(run.longest, length);
            run.sumLength += length;
            run.sumPoints += item.Count();
        }
    }
    std::vector<int> counts;
    GetFramePointCounts(items, counts);
    for (std::size_t k = 0; k < run.rows.size(); ++k) {
        // Rows beyond the counts get no points, and each row is capped at its tip count.
        const int use = k < counts.size() ? counts[k] : 0;
        const CRowRecord* row = m_pSource->WorkRows()[k];
        run.rows[k].points.assign(
            row->m_chainPoints.begin(),
            row->m_chainPoints.begin() + std::min(use, RowTipPointCount(*row)));
    }
    if (m_nFrameRunFlag)
        run.folder = WithSlash(m_params.Image_file_path);
    else if (m_pDoc)
        run.folder = WithSlash(m_pDoc->GetFileListFolder());
    // Setting the flag marks the run active; StepRun stops once it is cleared.
    if (m_pDoc)
        m_pDoc->m_bFrameRunFlag = 1;
    if (CFrameHook* hook = FrameHook())
        hook->BeginRun();
    m_run = std::move(run);
    return true;
}

bool CBendingPane::StepRun()
{
    if (!m_run || !m_pDoc || !m_pDoc->m_bFrameRunFlag || m_run->noOutput ||
        m_run->next >= m_run->rows.size())
        return false;
    // next advances before measuring, so a failed row is not tried again.
    const std::size_t k = m_run->next++;
    const FrameRow& row = m_run->rows[k];
    // Progress is the share of rows started; row 3 of 4 shows 75.
    Ui().SetProgress(100.0 * static_cast<double>(k + 1) / static_cast<double>(m_run->rows.size()),
                     row.number);
    if (!MeasureRow(k))
        m_pDoc->m_bFrameRunFlag = 0;
    // True only while another row remains and nothing has stopped the run.
    return m_pDoc->m_bFrameRunFlag && !m_run->noOutput && m_run->next < m_run->rows.size();
}

bool CBendingPane::MeasureRow(std::size_t k)
{
    FrameRun& run = *m_run;
    const FrameRow& row = run.rows[k];
    std::string path = run.folder + row.imageName;
    if (!FileExists(path)) {
        if (Prompts().Ask(Format(kMissingImage, row.imageName.c_str(), run.folder.c_str()),
                          platform::Icon::Question,
                          platform::Buttons::YesNo) != platform::Answer::Yes) {
            // Declining the search sets noOutput, so FinishFrameRun writes no columns at all.
            run.noOutput = true;
            return false;
        }
        std::optional<std::string> chosen = Prompts().ChooseImageFile(
            Format("Looking for <%s> ...", row.imageName.c_str()), run.folder);
        if (!chosen) {
            run.noOutput = true;
            return false;
        }
        // The chosen file's folder serves this row and the following ones.
        run.folder = WithSlash(std::filesystem::path(*chosen).parent_path().string());
        // The new folder also becomes the document's input folder.
        m_pDoc->m_strInputDir = run.folder;
        path = run.folder + row.imageName;
        if (!FileExists(path)) {
            run.noOutput = true;
            return false;
        }
    }
    // A source whose frame cannot be made current ends the run with what was measured.
    const std::optional<bool> fromSource = PositionRowFrame(*m_pDoc, path, row.number);
    // No frame ends the run without noOutput, so earlier rows still give columns.
    if (!fromSource)
        return false;
    // The flagellum's points as Dots at their arc lengths; averaged, also the head's line,
    // whose band the hook samples.
    const int pen = m_pDoc->m_nPenWidth;
    std::vector<std::unique_ptr<CElement>> figures;
    CFrameHookRequest request;
    request.hook = 2;
    request.frame = row.number;
    request.scale = m_params.scale;
    for (std::size_t i = 0; i < row.points.size(); ++i) {
        const Vec2 p = UnitScaleInverse * row.points[i];
        figures.push_back(std::make_unique<CDot>(p.real(), p.imag(), 0, pen));
        // Each point's arc length goes to the hook as x; a missing arc gives 0.
        if (!run.average)
            request.x.push_back(i < run.arcs[k].size() ? run.arcs[k][i] : 0.0);
    }
    // The head's line is added only when averaging, when some work row has a reference, and when
    // this row has one. The line is dropped if its sample buffer cannot be allocated.
    if (run.average && m_nRowKinds && row.hasReference) {
        const Vec2 a = UnitScaleInverse * row.ref1, b = UnitScaleInverse * row.ref2;
        auto line = std::make_unique<CLine>(a.real(), a.imag(), b.real(), b.imag(), 0, pen);
        line->BuildLineSamples(1);
        if (line->AllocSampleBuffer())
            figures.push_back(std::move(line));
    }
    for (const std::unique_ptr<CElement>& f : figures)
        request.figures.push_back(f.get());
    const std::size_t before = run.courses.size();
    if (!MeasureRowFrame(*m_pDoc, path, row.field, request, run.courses))
        return false;
    // One course per row, as the averaged columns pair rows with courses.
    if (run.courses.size() == before) {
        CCourseRecord empty;
        empty.m_nNumber = row.number;
        run.courses.push_back(std::move(empty));
    }
    return true;
}

int CBendingPane::FinishFrameRun(CalcColumnList& columns)
{
    if (!m_run)
        return 0;
    FrameRun run = std::move(*m_run);
    // The run is moved out and m_run cleared first, so FrameRunActive turns false and a second
    // call returns 0.
    m_run.reset();
    if (m_pDoc)
        m_pDoc->m_bFrameRunFlag = 0;
    if (run.noOutput)
        return 0;
    std::optional<platform::WaitCursor> wait(std::in_place);
    if (run.average) {
        AddHeadFlagellumColumns(run.courses, columns);
        return 1;
    }
    // The step is the mean arc length per point; the negated test also rejects NaN.
    const double step = run.sumPoints > 0.0 ? run.sumLength / run.sumPoints : 0.0;
    if (!(step > 0.0))
        return Stop(wait, kAbnormal);
    return LayOutCourses(wait, run.courses, step, run.longest, BEND_BRIGHTNESS, columns);
}

void CBendingPane::EndRun()
{
    if (!m_run)
        return;
    const bool fromButton = m_run->fromButton;
    // These are copied before FinishFrameRun clears m_run.
    const CImageSourcePaths sources = m_run->sources;
    const int savedKind = m_run->savedWorkKind;
    CalcColumnList columns;
    if (FinishFrameRun(columns))
        OutputResults(columns, kCalcBending);
    // The columns are freed after output, and also when FinishFrameRun returned 0.
    DeleteCalcColumns(columns);
    if (fromButton) {
        ReopenImageSources(sources);
        m_nWorkKind = savedKind;
    }
}
