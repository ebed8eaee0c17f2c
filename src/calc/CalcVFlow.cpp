// The pane side of CCalcV: attachment to the document, Settings and Cancel, the base's hints,
// the row collection and confirmation, the output step and the image sources of frame runs.

#include "calc/CalcPrompts.h"
#include "calc/CalcSettings.h"
#include "calc/CalcSource.h"
#include "calc/CalcV.h"
#include "calc/RefAxis.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/Filter.h"
#include "image/MovieReader.h"
#include "platform/Numbers.h"

#include <filesystem>
#include <system_error>

using platform::Format;

namespace {

CCalcPaneUi& NoWindow()
{
    // A single shared pane object that `Ui()` falls back to when no pane is set, so calls through
    // `Ui()` always have a target.
    static CCalcPaneUi ui;
    return ui;
}

// Two paths name one file: the same file on disk, or the same absolute path when either is
// missing.
bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    // Empty paths never match. If `fs::equivalent` fails or reports false, both paths are compared
    // after `weakly_canonical`, which resolves the existing prefix and normalizes the rest.
    if (a.empty() || b.empty())
        return false;
    std::error_code ec;
    if (fs::equivalent(fs::path(a), fs::path(b), ec))
        return true;
    const fs::path ca = fs::weakly_canonical(fs::path(a), ec);
    if (ec)
        return false;
    const fs::path cb = fs::weakly_canonical(fs::path(b), ec);
    return !ec && ca == cb;
}

std::string ExtensionOf(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    // Returns the extension without its dot: "out.csv" gives "csv", and a path without an
    // extension gives an empty string.
    return ext.empty() ? ext : ext.substr(1);
}

}  // namespace

CCalcV::~CCalcV()
{
    DetachDocument();
}

void CCalcV::AttachDocument(CZorvelDoc& doc)
{
    // Detaching first unregisters from any earlier document. `DetachDocument` clears `m_pSource`
    // only while it still points at the owned document source.
    DetachDocument();
    m_pDoc = &doc;
    m_docSource = std::make_unique<CDocCalcSource>(doc);
    m_pSource = m_docSource.get();
    doc.AddObserver(this);
}

void CCalcV::DetachDocument()
{
    if (!m_pDoc)
        return;
    m_pDoc->RemoveObserver(this);
    if (m_pSource == m_docSource.get())
        m_pSource = nullptr;
    m_docSource.reset();
    m_pDoc = nullptr;
}

void CCalcV::SetUi(CCalcPaneUi* ui)
{
    m_pUi = ui;
}

CCalcPaneUi& CCalcV::Ui() const
{
    return m_pUi ? *m_pUi : NoWindow();
}

bool CCalcV::IsEnabled(int id) const
{
    auto it = m_enabled.find(id);
    // Ids without an entry count as enabled.
    return it == m_enabled.end() || it->second;
}

// ---------------------------------------------------------------------------------------------
// Settings, Cancel, hints

bool CCalcV::CommitParams()
{
    if (!m_pDoc)
        return false;
    // Only values that differ are copied into the document, and header and configuration are
    // marked modified only then. The title is marked dirty in every case.
    const bool changed = m_pDoc->m_params.CopyChangedValues(m_params) != 0;
    if (changed) {
        m_pDoc->SetHeaderModified(1);
        m_pDoc->SetCfgModified(1);
    }
    m_pDoc->m_bTitleDirty = 1;
    return changed;
}

void CCalcV::OnSettings()
{
    if (!Ui().ReadControls())
        return;
    CommitParams();
}

void CCalcV::OnCancelEdits()
{
    if (!m_pDoc)
        return;
    // Copies in the reverse direction, from the document into the pane, and redisplays the
    // controls, discarding unsaved edits.
    m_params.CopyChangedValues(m_pDoc->m_params);
    Ui().ShowControls();
}

bool CCalcV::OnFilterWeight()
{
    if (!Ui().ReadControls())
        return false;
    // `ReadControls` has just refreshed `m_dFilterWeight`, so the filter gets the value shown in
    // the pane.
    theFilter.SetWeight(m_dFilterWeight);
    return true;
}

void CCalcV::OnUpdate(CDocObserver*, int hint, const HintPayload& payload)
{
    switch (hint) {
        case HINT_CALC_SET_COUNT:
            if (const int* count = HintAs<int*>(payload)) {
                // Setting `m_bCountReported` makes `CollectWorkRows` keep this count instead of
                // the work list size.
                m_nItemCount = *count;
                m_bCountReported = true;
            }
            break;
        case HINT_CALC_SET_SCALE: {
            const FigureList* figures = HintAs<const FigureList*>(payload);
            if (!figures || figures->empty() || !m_pDoc)
                break;
            std::vector<double> widths;
            for (const CElement* figure : *figures)
                if (figure)
                    widths.push_back(figure->GetWidth());
            // Null figures are skipped. The controls are refreshed only when `SetScaleFromWidths`
            // returns true.
            if (SetScaleFromWidths(widths, m_pDoc->m_dScaleLength))
                Ui().ShowControls();
            break;
        }
        case HINT_CALC_IMPORT_XY:
            OnSettings();
            break;
        case HINT_CALC_LENGTH_RESULT:
            if (const LengthResult* result = HintAs<LengthResult*>(payload))
                if (MultiplyScale(result->factor))
                    Ui().ShowControls();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reference frames

double CCalcV::AngleCorrectionRadians()
{
    // A `radian_or_degree` of 1 means the stored correction is in degrees, converted with π/180.
    // The result is kept in `m_dAngleRad`, which `ShearAngleCourses` adds.
    m_dAngleRad = m_params.radian_or_degree == 1 ? m_params.angle_correction * 0.017453292519943295
                                                 : m_params.angle_correction;
    return m_dAngleRad;
}

std::string CCalcV::ApplyHeadReferences(CRefAxis& axis, int direction, int origin)
{
    // Returns an empty string on success or when there is no source, and an error message
    // otherwise. Direction 1 takes the list head and 2 the first work row; each needs reference
    // kind ≥ 2, and `ReferenceDirection` 1 swaps the two reference points. Directions 4 to 6
    // rotate to fixed vectors. Origins 3 to 5 use the list head and 6 to 8 the selection head: the
    // first chain point, the first reference point or the second, scaled by `m_params.scale`.
    if (!m_pSource)
        return {};
    const std::vector<CRowRecord*>& rows = m_pSource->WorkRows();
    const CRowRecord* listHead = m_pSource->ListHead();
    const CRowRecord* selectionHead = rows.empty() ? nullptr : rows.front();
    auto usable = [](const CRowRecord* row) {
        return row && row->GetReferenceKind() >= 2 ? row->m_refPoints.data() : nullptr;
    };
    if (direction == 1 || direction == 2) {
        const CRowRecord* head = direction == 1 ? listHead : selectionHead;
        const Vec2* ref = usable(head);
        if (ref) {
            m_pSource->ReferenceDirection() == 1 ? axis.RotateToAxis(ref[1], ref[0])
                                                 : axis.RotateToAxis(ref[0], ref[1]);
            // A reference line without length gives no direction.
            if (!axis.HasAxis())
                ref = nullptr;
        }
        if (!ref)
            return Format(direction == 1
                              ? "方向基準　設定エラー！！\nリスト先頭項目 Number: %d の基準が設定"
                                "されていません。\n計算を中止します。\nこの項目の基準を設定するか"
                                "、\n基準を「絶対座標」にして下さい。\n"
                              : "方向基準　設定エラー！！\n選択範囲先頭項目 Number: %d の基準が設"
                                "定されていません。\n計算を中止します。\nこの項目の基準を設定する"
                                "か、\n基準を「絶対座標」にして下さい。\n",
                          head ? head->m_nNumber : 0);
    } else if (direction >= 4 && direction <= 6) {
        static const Vec2 directions[3] = {{-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}};
        axis.RotateToDirection(directions[direction - 4]);
    }
    if (origin >= 3 && origin <= 8) {
        const CRowRecord* head = origin <= 5 ? listHead : selectionHead;
        const int number = head ? head->m_nNumber : 0;
        if (origin == 3 || origin == 6) {
            if (!head || head->m_chainPoints.empty())
                return Format(
                    "原点基準　設定エラー！！\n選択範囲/リスト先頭項目 Number: %d に決点が"
                    "ありません。\n計算を中止します。\nこの項目をトラッキングするか、"
                    "\n原点基準を「絶対座標」にして下さい。\n",
                    number);
            axis.m_origin = m_params.scale * head->m_chainPoints[0];
        } else {
            const Vec2* ref = usable(head);
            if (!ref)
                return Format(
                    "原点基準　設定エラー！！\n選択範囲/リスト先頭項目 Number: %d の基準が"
                    "設定されていません。\n計算を中止します。\nこの項目の基準を設定す"
                    "るか、\n基準を「絶対座標」にして下さい。\n",
                    number);
            axis.m_origin = m_params.scale * ref[origin == 4 || origin == 7 ? 0 : 1];
        }
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// The calculate flow

int CCalcV::CollectWorkRows()
{
    if (!m_pDoc)
        return m_pSource ? static_cast<int>(m_pSource->WorkRows().size()) : 0;
    // `m_bCountReported` is reset before the broadcast, so only a count reported during this
    // `UpdateAllViews` call overrides the work list size.
    m_request = {m_nWorkKind, m_nWorkOption};
    m_bCountReported = false;
    m_pDoc->UpdateAllViews(this, HINT_COLLECT_WORK_ROWS, &m_request);
    const int rows = static_cast<int>(m_pDoc->m_workList.size());
    // The row list reports its count; a work list filled without the row list counts itself.
    if (!m_bCountReported)
        m_nItemCount = rows;
    return rows;
}

void CCalcV::ToggleWorkRowChecks(CDocObserver* sender)
{
    if (!m_pDoc)
        return;
    m_request = {m_nWorkKind, m_nWorkOption};
    m_pDoc->UpdateAllViews(sender, HINT_TOGGLE_WORK_ROW_CHECKS, &m_request);
}

bool CCalcV::ConfirmWorkRows(platform::Buttons buttons)
{
    int head = 0;
    // The head number is 0 when there are no rows or the first row is null. Only Cancel aborts;
    // any other answer confirms.
    if (m_pSource && !m_pSource->WorkRows().empty() && m_pSource->WorkRows().front())
        head = m_pSource->WorkRows().front()->m_nNumber;
    const platform::Answer answer =
        Prompts().Ask(Format("%d items checked.\nHead item: %d\n", m_nItemCount, head),
                      platform::Icon::None, buttons);
    return answer != platform::Answer::Cancel;
}

int CCalcV::RunCalculation(int kind, bool withFrames)
{
    CalcColumnList columns;
    BeginCalculation();
    int result;
    // For frame runs, the image sources are closed around the calculation and reopened from the
    // saved paths. Columns are written only for a nonzero result and are deleted in every case.
    if (withFrames) {
        const CImageSourcePaths sources = CloseImageSources();
        result = CalculateWithFrames(columns);
        ReopenImageSources(sources);
    } else {
        result = Calculate(columns);
    }
    if (result)
        OutputResults(columns, kind);
    DeleteCalcColumns(columns);
    return result;
}

void CCalcV::DriveRun()
{
    // In a stepped run this only opens the progress display, and `EndSteppedRun` finishes later.
    // Otherwise `StepRun` repeats until it returns false, then `EndRun` follows.
    if (Ui().BeginSteppedRun()) {
        OpenRunProgress();
        return;
    }
    while (StepRun()) {
    }
    EndRun();
}

void CCalcV::EndSteppedRun()
{
    CloseRunProgress();
    EndRun();
}

void CCalcV::OpenRunProgress()
{
    Ui().ShowRunProgress(true);
    // A batch names the file it reads (CPointDocument::ReadPointFileRows).
    Ui().SetFileLine(m_pDoc ? m_pDoc->GetPointFileName() : std::string());
}

void CCalcV::CloseRunProgress()
{
    Ui().ShowRunProgress(false);
}

void CCalcV::AbortFrameRun()
{
    if (m_pDoc)
        m_pDoc->m_bFrameRunFlag = 0;
}

const char* CCalcV::DocumentFileKind(const std::string& path) const
{
    if (!m_pDoc)
        return nullptr;
    // The path is checked against the document's point, parameter and reference-figure files, and
    // the label returned names the match.
    if (SameFile(path, m_pDoc->m_strPointPath))
        return "ポイントファイル";
    if (SameFile(path, m_pDoc->m_strCfgPath))
        return "パラメータファイル";
    if (SameFile(path, m_pDoc->m_strRefPath))
        return "基準図形ファイル";
    return nullptr;
}

int CCalcV::OutputResults(const CalcColumnList& columns, int kind)
{
    ResultFileRequest request;
    const bool matrix = m_params.trimming == 1;
    // Matrix output uses a fixed file name and filter and forces the tab separator; that separator
    // stays stored after the call.
    if (matrix) {
        request.fileName = "3D_calc.txt";
        request.filter = kResultMatrixFilter;
        m_nSeparator = SEP_TAB;
    } else {
        request.fileName = "calc.dat";
        request.filter = kResultFilter;
    }
    request.title = "計算結果書き出し（Plotraデータ/エクセルテキスト）";
    request.filterIndex = m_nLastLayout;
    ResultFileOptions& o = request.options;
    o.m_nSeparator = m_nSeparator;
    o.m_b3DGrid = m_b3DGrid;
    o.m_bTranspose = m_bTranspose;
    o.m_bSeparatorChoice = m_bSeparatorChoice;
    // The matrix form writes without comment, column names and sibling sets unless the user
    // ticks them for this one file.
    const int savedComment = m_bComment, savedHeader = m_bColumnHeader,
              savedSibling = g_bSiblingFormat;
    o.m_bComment = matrix ? 0 : m_bComment;
    o.m_bColumnHeader = matrix ? 0 : m_bColumnHeader;
    o.m_bSiblingFormat = matrix ? 0 : g_bSiblingFormat;

    std::optional<ResultFileChoice> choice = Prompts().AskResultFile(request);
    // A cancelled dialog or an empty path returns 0 without changing any stored option.
    if (!choice || choice->path.empty())
        return 0;
    const ResultFileOptions& c = choice->options;
    m_nSeparator = c.m_nSeparator;
    m_b3DGrid = c.m_b3DGrid;
    m_bTranspose = c.m_bTranspose;
    m_bComment = c.m_bComment;
    m_bColumnHeader = c.m_bColumnHeader;
    g_bSiblingFormat = c.m_bSiblingFormat;

    int written = 0;
    if (const char* kindText = DocumentFileKind(choice->path)) {
        // Writing the result over the document's own file would destroy it.
        Prompts().Tell(Format("%s\nは開いている%sです。\n計算結果で上書きすることはできません。\n"
                              "別のファイル名を選んで下さい。\n",
                              choice->path.c_str(), kindText),
                       platform::Icon::Warning);
    } else {
        written = WriteResults(choice->path, ExtensionOf(choice->path), columns, kind, 0, 0);
    }
    // In matrix mode, the comment, header and sibling choices apply to this one file and are then
    // restored. The separator, grid and transpose choices persist.
    if (matrix) {
        m_bComment = savedComment;
        m_bColumnHeader = savedHeader;
        g_bSiblingFormat = savedSibling;
    }
    // The chosen folder becomes the document's output folder and is broadcast with a wildcard for
    // the chosen extension, even when writing was refused.
    if (m_pDoc && !choice->folder.empty()) {
        m_pDoc->m_strOutputDir = choice->folder;
        const TextPair pair{choice->folder, "*." + ExtensionOf(choice->path)};
        m_pDoc->UpdateAllViews(this, HINT_DOUT_SELECT_FOLDER, &pair);
    }
    return written;
}

CImageSourcePaths CCalcV::CloseImageSources()
{
    // Without a document, an empty path set is returned, and `ReopenImageSources` then does
    // nothing.
    return m_pDoc ? m_pDoc->CloseImageSources() : CImageSourcePaths{};
}

void CCalcV::ReopenImageSources(const CImageSourcePaths& paths)
{
    if (m_pDoc)
        m_pDoc->ReopenImageSources(paths);
}
