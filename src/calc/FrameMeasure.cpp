/*
 * Measures image brightness along stored figures, row by row, and turns the collected records into
 * result columns. MeasureRowOf copies one kind of figure from each row, and the run object owns
 * those copies and advances one row per Step. Each row goes through figure building, image lookup,
 * PositionRowFrame and MeasureRowFrame, which appends to the run's records. Finish, called once
 * stepping stops, smooths the records and picks the column layout from the brightness form and
 * profile. g_nMeasuredKind holds the measured kind from a row's figure building onward and returns
 * to -1 in Finish and the destructor.
 */
#include "calc/FrameMeasure.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcSettings.h"
#include "calc/CalcV.h"
#include "calc/FrameLoader.h"
#include "calc/Smoothing.h"
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/Dot.h"
#include "figure/Ellipse.h"
#include "figure/Filter.h"
#include "figure/Line.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <filesystem>
#include <optional>

using platform::Format;

int g_nMeasuredKind = -1;
Vec2 g_ratioOffset{0.0, 0.0};

namespace {

constexpr const char* kMissingImage =
    "動画像ファイル／画像ファイル：\t\t\n\t%s\nがディレクトリ：\n\t%s\nに見つかりません。\nファイ"
    "ルを探して選んでください。\n";
constexpr const char* kNoFigures =
    "Number: %d に測定する図形がありません。\n測定はここで終わります。\n測定されなかった項目: "
    "%d\n";

// An empty folder stays empty, so the path becomes the bare file name; a folder already ending in
// either slash is left as it is.
std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Callers check that `points` holds at least `count` points, because the iterator arithmetic
// assumes it.
std::vector<Vec2> Take(const std::vector<Vec2>& points, std::size_t count)
{
    return {points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Runs with fewer than `points` points are dropped and longer ones are cut, e.g. a three-point
// line run keeps only its first two points.
void AddRuns(const PointRunList& runs, std::size_t points, CMeasureRow& out)
{
    for (const CPointRun& run : runs)
        if (run.m_points.size() >= points)
            out.figures.push_back(Take(run.m_points, points));
}

}  // namespace

CMeasureRow MeasureRowOf(const CRowRecord& row, int kind)
{
    CMeasureRow m;
    m.number = row.m_nNumber;
    m.name = row.m_strName;
    m.field = row.m_field.Get();
    switch (kind) {
        case MEASURE_DOTS:
            for (Vec2 p : row.m_dots)
                m.figures.push_back({p});
            break;
        case MEASURE_LINES:
            AddRuns(row.m_lines, 2, m);
            break;
        case MEASURE_BOXES:
            AddRuns(row.m_boxes, 3, m);
            break;
        case MEASURE_CIRCLES:
            AddRuns(row.m_ellipses, 3, m);
            break;
        case MEASURE_REFERENCE:
            if (row.m_refPoints.size() >= 2)
                m.figures.push_back(Take(row.m_refPoints, 2));
            break;
        default:
            break;
    }
    return m;
}

// Stored points are mapped to pixels through UnitScaleInverse. A figure with too few points for
// its kind, or any kind other than dots, lines, boxes, circles and reference, yields no element,
// so an empty result ends the run in MeasureRow.
std::vector<std::unique_ptr<CElement>> BuildMeasureFigures(const CMeasureRow& row, int kind)
{
    std::vector<std::unique_ptr<CElement>> figures;
    for (const std::vector<Vec2>& stored : row.figures) {
        std::vector<Vec2> p;
        for (Vec2 s : stored)
            p.push_back(UnitScaleInverse * s);
        std::unique_ptr<CElement> f;
        if (kind == MEASURE_DOTS && p.size() >= 1) {
            f = std::make_unique<CDot>(p[0].real(), p[0].imag(), 0, 0);
        } else if (kind == MEASURE_LINES && p.size() >= 2) {
            f = std::make_unique<CLine>(p[0].real(), p[0].imag(), p[1].real(), p[1].imag(), 0, 0);
        } else if (kind == MEASURE_REFERENCE && p.size() >= 2) {
            f = std::make_unique<CLineRef>(p[0].real(), p[0].imag(), p[1].real(), p[1].imag(), 0,
                                           0);
        } else if ((kind == MEASURE_BOXES || kind == MEASURE_CIRCLES) && p.size() >= 3) {
            // Built on the position and the corner, then turned towards the axis point.
            if (kind == MEASURE_BOXES)
                f = std::make_unique<CBox>(p[0].real(), p[0].imag(), p[2].real(), p[2].imag(), 0,
                                           0);
            else
                f = std::make_unique<CEllipse>(p[0].real(), p[0].imag(), p[2].real(), p[2].imag(),
                                               0, 0);
            f->RotateTo(p[1].real(), p[1].imag());
        }
        if (f) {
            // Each figure takes the filter switch as it stands when its row is measured.
            f->SetUseFilter(theFilter.m_enabled);
            figures.push_back(std::move(f));
        }
    }
    return figures;
}

// ---------------------------------------------------------------------------------------------
// The run

CFrameMeasureRun::CFrameMeasureRun(CCalcV& pane, std::vector<CMeasureRow> rows, std::string& folder,
                                   int kind, int profile, int number)
    : m_pane(pane),
      m_rows(std::move(rows)),
      m_folder(folder),
      m_nKind(kind),
      m_nProfile(profile),
      m_nNumber(number)
{
    // Kinds without figures of their own measure nothing.
    m_bEnded = kind < 0 || kind > MEASURE_REFERENCE || kind == 4 || kind == 5;
    if (CZorvelDoc* doc = pane.Document())
        doc->m_bStopRequest = 0;
    if (CFrameHook* hook = FrameHook())
        hook->BeginRun();
}

CFrameMeasureRun::~CFrameMeasureRun()
{
    // Resetting the kind here also covers a run destroyed without Finish.
    g_nMeasuredKind = -1;
}

bool CFrameMeasureRun::Step()
{
    CZorvelDoc* doc = m_pane.Document();
    // The frame-run flag is read before each row, so clearing it between Steps stops the run
    // before the next row is measured.
    if (m_bEnded || !doc || !doc->m_bFrameRunFlag || m_next >= m_rows.size()) {
        m_bEnded = true;
        return false;
    }
    const std::size_t k = m_next;
    const CMeasureRow& row = m_rows[k];
    // The previous row's loading and saving texts go.
    platform::SetStatusText("", 0);
    // Progress counts the rows finished before this one: with four rows, the third (k = 2) shows
    // 50 percent.
    m_pane.Ui().SetProgress(100.0 * static_cast<double>(k) / static_cast<double>(m_rows.size()),
                            row.number);
    if (!MeasureRow(row)) {
        m_bEnded = true;
        return false;
    }
    ++m_next;
    // Marking the end after the last row makes this call return false, so the caller's loop stops
    // without an extra Step.
    if (m_next >= m_rows.size())
        m_bEnded = true;
    return !m_bEnded;
}

std::string CFrameMeasureRun::LocateImage(const std::string& name)
{
    // While the pane's frame-run flag is set, the folder comes from the pane's parameters; once
    // the user picks a file the flag is cleared and m_folder serves instead.
    std::string folder =
        m_pane.m_nFrameRunFlag ? WithSlash(m_pane.m_params.Image_file_path) : WithSlash(m_folder);
    std::string path = folder + name;
    if (FileExists(path))
        return path;
    // Any answer but Yes, or cancelling the file choice, returns an empty path, which MeasureRow
    // treats as giving up.
    if (m_pane.Prompts().Ask(Format(kMissingImage, name.c_str(), folder.c_str()),
                             platform::Icon::Question,
                             platform::Buttons::YesNo) != platform::Answer::Yes)
        return {};
    std::optional<std::string> chosen =
        m_pane.Prompts().ChooseImageFile(Format("Looking for <%s> ...", name.c_str()), folder);
    if (!chosen)
        return {};
    // The chosen file's folder serves this row and every later one.
    m_pane.m_nFrameRunFlag = 0;
    m_folder = WithSlash(std::filesystem::path(*chosen).parent_path().string());
    if (CZorvelDoc* doc = m_pane.Document())
        doc->m_strInputDir = m_folder;
    // The row's own name is joined to the chosen folder, so a file picked under another name still
    // fails this check and gives an empty path.
    path = m_folder + name;
    return FileExists(path) ? path : std::string();
}

bool CFrameMeasureRun::MeasureRow(const CMeasureRow& row)
{
    // Step has already checked that the document exists.
    CZorvelDoc& doc = *m_pane.Document();
    g_nMeasuredKind = -1;
    std::vector<std::unique_ptr<CElement>> figures = BuildMeasureFigures(row, m_nKind);
    if (figures.empty()) {
        // The walk ends here; the rows measured so far still give columns.
        m_pane.Prompts().Tell(
            Format(kNoFigures, row.number, static_cast<int>(m_rows.size() - m_next)),
            platform::Icon::Warning);
        return false;
    }
    // Reference figures are measured as lines, and the request below samples them as a line band
    // too.
    g_nMeasuredKind = m_nKind == MEASURE_REFERENCE ? MEASURE_LINES : m_nKind;

    const std::string path = LocateImage(row.name);
    if (path.empty()) {
        m_bGaveUp = true;
        return false;
    }
    const std::optional<bool> fromSource = PositionRowFrame(doc, path, row.number);
    // A frame that cannot be made current stops the run without setting m_bGaveUp, so Finish still
    // builds columns from the rows measured earlier.
    if (!fromSource)
        return false;
    CFrameHookRequest request;
    request.hook = 3;
    // The request holds raw pointers into `figures`, which stays alive until MeasureRowFrame
    // returns.
    for (const std::unique_ptr<CElement>& f : figures)
        request.figures.push_back(f.get());
    request.frame = row.number;
    request.item = theCalcSettings.m_nBrightnessForm;
    request.ratiometry = theCalcSettings.m_bRatiometry != 0;
    request.realSizeX = theCalcSettings.m_bXRealSize != 0;
    request.lineSampling = m_nKind == MEASURE_LINES || m_nKind == MEASURE_REFERENCE;
    // Line widths below 1 are raised to 1.
    request.lineWidth = std::max(theCalcSettings.m_nProfileLineWidth, 1);
    request.scale = m_pane.m_params.scale;
    return MeasureRowFrame(doc, path, row.field, request, m_records);
}

int CFrameMeasureRun::Finish(CalcColumnList& out)
{
    m_bEnded = true;
    g_nMeasuredKind = -1;
    // The records are moved out and the member cleared, so Records() is empty after Finish and a
    // second Finish returns 0.
    CourseList records = std::move(m_records);
    m_records.clear();
    if (m_bGaveUp || records.empty())
        return 0;
    // Smoothing runs on each record, and only when the smoothing setting is nonzero.
    if (theProcessParams.smothing_t != 0)
        for (CCourseRecord& r : records)
            SmoothCourseValues(theProcessParams.smothing_t, r);
    // Form 1 gives profile columns and forms 0 and 2 give density columns; any other form adds
    // nothing yet still returns 1.
    switch (theCalcSettings.m_nBrightnessForm) {
        case 1:
            if (m_nProfile == PROFILE_LIST)
                m_pane.AddCurveColumnsPerTime(records, out, 3);
            else
                m_pane.AddStackedProfileColumns(records, out, 3);
            break;
        case 0:
        case 2:
            if (m_nProfile == PROFILE_PER_DRAWING)
                m_pane.AddDensityPerDrawingColumns(records, out, m_nNumber);
            else if (m_nProfile == PROFILE_TABLE)
                m_pane.AddDensityTableColumns(records, out);
            else
                m_pane.AddDensityColumns(records, out);
            break;
        default:
            break;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------

int CCalcV::MeasureImageFrames(CalcColumnList& columns, const std::vector<CRowRecord*>& rows,
                               std::string& folder, int kind, int profile, int number)
{
    // Null row pointers are skipped; the run then steps to its end within this call, and Finish
    // decides the result.
    std::vector<CMeasureRow> copies;
    copies.reserve(rows.size());
    for (const CRowRecord* row : rows)
        if (row)
            copies.push_back(MeasureRowOf(*row, kind));
    CFrameMeasureRun run(*this, std::move(copies), folder, kind, profile, number);
    while (run.Step()) {
    }
    return run.Finish(columns);
}
