/*
 * Runs the drawn-figure pane: a table of nine kinds holds each kind's figure-set code, drawing
 * tool, offered items as bits and fallback item, and UpdateControls, KindAndItem and Calculate all
 * read it. OnCalculate collects the checked rows. The three brightness items go to a stepped frame
 * run that closes the image sources and reopens them after. Every other item goes to
 * RunCalculation, and Calculate sends it to one CFigureMeasure operation by item and kind. The
 * frame run lives in m_measure, and calls go BeginFrameRun, then StepRun until it returns false,
 * then FinishFrameRun; EndRun and the destructor also tidy up after it.
 */
#include "calc/FigurePane.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcSettings.h"
#include "calc/CalcSource.h"
#include "calc/FigureMeasure.h"
#include "calc/FrameMeasure.h"
#include "calc/ParamFields.h"
#include "calc/RefAxis.h"
#include "calc/ResultHeader.h"
#include "document/ZorvelDoc.h"
#include "figure/Filter.h"
#include "figure/ToolTable.h"
#include "platform/Numbers.h"

#include <optional>

using platform::Format;

namespace {

// Sets bit i for each listed item, e.g. Items({0, 12}) = 1 | 4096 = 4097; every item must stay
// below 32 for the shift to be defined.
constexpr unsigned Items(std::initializer_list<int> items)
{
    unsigned bits = 0;
    for (int i : items)
        bits |= 1u << i;
    return bits;
}

// Counting (9) and the percentage (15) are offered for every kind but the reference line.
constexpr unsigned kCounts = Items({FIG_COUNT, FIG_PERCENT});

// The array index is the kind index. Kinds 7 and 8 share the chain code, and Calculate tells them
// apart by index. Both fall back to item 2, since kind 8 does not offer item 0. The reference line
// alone lacks the counting items.
const FigureKindInfo kKinds[kFigureKindCount] = {
    {ROWFIG_POINTS, ID_FIG_DOT, Items({0, 12}) | kCounts, 0},
    {ROWFIG_LINES, ID_FIG_LINE, Items({0, 1, 2, 3, 10, 11, 12, 13, 14}) | kCounts, 0},
    {ROWFIG_BOXES, ID_FIG_BOX, Items({0, 4, 5, 6, 7, 8, 12, 13, 14}) | kCounts, 0},
    {ROWFIG_ELLIPSES, ID_FIG_ELLIPSE, Items({0, 4, 5, 6, 7, 8, 12, 14}) | kCounts, 0},
    {ROWFIG_TSHAPES, ID_FIG_TSHAPE, Items({0, 1, 2, 3}) | kCounts, 0},
    {ROWFIG_HSHAPES, ID_FIG_HSHAPE, Items({0, 6}) | kCounts, 0},
    {ROWFIG_REFERENCE, ID_FIG_LREF, Items({0, 1, 2, 3, 12, 13, 14}), 0},
    {ROWFIG_CHAINS, ID_FIG_CHAIN, Items({0, 2, 4}) | kCounts, 2},
    {ROWFIG_CHAINS, ID_FIG_CHAIN, Items({2, 3}) | kCounts, 2},
};

constexpr const char* kNoFigureRows = "計算対象図形項目がチェックできませんでした。\n";

// The range check keeps the shift in bounds; item 15, the percentage, is still below
// kFigureItemCount.
bool Offered(const FigureKindInfo& kind, int item)
{
    return item >= 0 && item < kFigureItemCount && (kind.items & (1u << item)) != 0;
}

// The kind and item of a record, an item the kind does not offer taken as its fallback.
std::pair<int, int> KindAndItem(const CParamRecord& params)
{
    // A kind out of range is read as kind 0 here without writing it back, unlike UpdateControls,
    // which corrects the stored value.
    int kind = FigureKind(params);
    if (kind < 0 || kind >= kFigureKindCount)
        kind = 0;
    const int item = FigureItem(params);
    return {kind, Offered(kKinds[kind], item) ? item : kKinds[kind].fallback};
}

}  // namespace

const FigureKindInfo& FigureKindOf(int index)
{
    // Any index outside 0 .. 8 yields the point kind rather than reading past the table.
    return kKinds[index >= 0 && index < kFigureKindCount ? index : 0];
}

int FigureItemControl(int item)
{
    // The percentage has its own control id instead of IDC_FIG_ITEM_FIRST + 15; any other item
    // maps directly, e.g. item 3 gives 1279.
    return item == FIG_PERCENT ? IDC_FIG_ITEM_PERCENT : IDC_FIG_ITEM_FIRST + item;
}

CFigurePane::CFigurePane() : m_nToolId(ID_FIG_DOT)
{
    m_nWorkKind = 6;
}

CFigurePane::~CFigurePane()
{
    // A pane that goes away during its run puts back what the run changed.
    if (m_measure && m_pDoc) {
        // Only a run still alive at destruction clears the document's frame-run flag, and only a
        // run started by the button reopens the sources it closed.
        m_pDoc->m_bFrameRunFlag = 0;
        if (m_bRunFromButton)
            ReopenImageSources(m_runSources);
    }
}

void CFigurePane::OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload)
{
    if (hint == HINT_CALCD_PANE_LOAD)
        LoadPane();
    CCalcV::OnUpdate(sender, hint, payload);
}

void CFigurePane::LoadPane()
{
    Ui().ShowControls();
    if (m_pDoc)
        m_params.CopyChangedValues(m_pDoc->m_params);
    // The filter weight is taken from the shared filter each time the pane loads.
    m_dFilterWeight = theFilter.Weight();
    Ui().OnPaneLoaded();
    UpdateControls();
}

void CFigurePane::UpdateControls()
{
    // These are references into m_params, so an out-of-range kind or an item the kind does not
    // offer is corrected in the stored parameters.
    int& kindIndex = FigureKind(m_params);
    if (kindIndex < 0 || kindIndex >= kFigureKindCount)
        kindIndex = 0;
    const FigureKindInfo& kind = kKinds[kindIndex];
    m_nToolId = kind.tool;
    for (int item = 0; item < kFigureItemCount; ++item)
        SetEnabled(FigureItemControl(item), Offered(kind, item));
    int& item = FigureItem(m_params);
    if (!Offered(kind, item))
        item = kind.fallback;
    // The filter controls and the line width apply to items 12 .. 14 only; the filter weight also
    // needs the filter switched on, and smoothing applies to the profile alone.
    const bool brightness = item == FIG_BRIGHTNESS_MEAN || item == FIG_BRIGHTNESS_PROFILE ||
                            item == FIG_BRIGHTNESS_TOTAL;
    SetEnabled(IDC_FILTER_ON, brightness);
    SetEnabled(IDC_FILTER_WEIGHT, brightness && theFilter.m_enabled != 0);
    SetEnabled(IDC_SMOOTHING, item == FIG_BRIGHTNESS_PROFILE);
    SetEnabled(IDC_FIG_LINE_WIDTH, brightness);
    Ui().ShowControls();
}

void CFigurePane::OnFigureKind()
{
    if (Ui().ReadControls())
        UpdateControls();
}

void CFigurePane::OnItem()
{
    if (Ui().ReadControls())
        UpdateControls();
}

void CFigurePane::OnFilterCheck()
{
    if (!Ui().ReadControls())
        return;
    // Only the weight control depends on the filter switch, so only it is re-evaluated.
    const int item = FigureItem(m_params);
    SetEnabled(IDC_FILTER_WEIGHT, theFilter.m_enabled != 0 && (item == FIG_BRIGHTNESS_MEAN ||
                                                               item == FIG_BRIGHTNESS_PROFILE ||
                                                               item == FIG_BRIGHTNESS_TOTAL));
    Ui().ShowControls();
}

int CFigurePane::WorkOption(bool percent) const
{
    // With percent, item 15 selects every kind: ROWFIG_ALL is 2040 = 8 + 16 + 32 + 64 + 128 + 256
    // + 512 + 1024. OnDrawStored passes false, so drawing keeps to the chosen kind's own code.
    return percent && FigureItem(m_params) == FIG_PERCENT ? ROWFIG_ALL
                                                          : FigureKindOf(FigureKind(m_params)).code;
}

void CFigurePane::OnSelectRows()
{
    if (!Ui().ReadControls())
        return;
    m_nWorkOption = WorkOption(true);
    ToggleWorkRowChecks(nullptr);
}

void CFigurePane::OnCalculate()
{
    // A second press while a frame run is active does nothing.
    if (m_measure || !Ui().ReadControls())
        return;
    CommitParams();
    m_nWorkOption = WorkOption(true);
    if (CollectWorkRows() == 0) {
        Prompts().Tell(kNoFigureRows, platform::Icon::Warning);
        return;
    }
    if (!ConfirmWorkRows(platform::Buttons::OkCancel))
        return;
    // The item goes through KindAndItem, so an item the kind does not offer is treated as the
    // kind's fallback.
    const int item = KindAndItem(m_params).second;
    if (item >= FIG_BRIGHTNESS_MEAN && item <= FIG_BRIGHTNESS_TOTAL) {
        // Items 12, 13 and 14 give the brightness forms 0, 1 and 2.
        theCalcSettings.m_nBrightnessForm = item - FIG_BRIGHTNESS_MEAN;
        BeginCalculation();
        // The image sources are closed before the run starts and put back if it cannot begin.
        // Otherwise they are kept for EndRun or the destructor to reopen.
        const CImageSourcePaths sources = CloseImageSources();
        if (!BeginFrameRun()) {
            ReopenImageSources(sources);
            return;
        }
        m_bRunFromButton = true;
        m_runSources = sources;
        DriveRun();
    } else {
        RunCalculation(kCalcFigure, false);
    }
}

void CFigurePane::OnDrawStored()
{
    if (!Ui().ReadControls())
        return;
    UpdateControls();
    m_nWorkOption = WorkOption(false);
    if (CollectWorkRows() == 0) {
        Prompts().Tell(kNoFigureRows, platform::Icon::Warning);
        return;
    }
    if (!ConfirmWorkRows(platform::Buttons::OkCancel) || !m_pDoc)
        return;
    // The tool id goes by address with the hint, so the row list draws the figures of the chosen
    // tool.
    m_pDoc->UpdateAllViews(this, HINT_SPREAD_ROW_FIGURES, &m_nToolId);
}

// ---------------------------------------------------------------------------------------------
// Calculation

int CFigurePane::CheckHeadReferences(CRefAxis& axis, int direction, int origin)
{
    const std::string error = ApplyHeadReferences(axis, direction, origin);
    // ApplyHeadReferences reports success as an empty error text; any text is shown and stops the
    // calculation.
    if (error.empty())
        return 0;
    Prompts().Tell(error, platform::Icon::Warning);
    return 1;
}

int CFigurePane::GetHeadDirection(Vec2& direction, int choice)
{
    if (!m_pSource)
        return 1;
    // Only choice 1, the list head, and choice 2, the first work row, have a head row to take a
    // direction from.
    if (choice != 1 && choice != 2) {
        Prompts().Tell(
            "方向基準　設定エラー！！\n[リスト先頭]または[選択範囲先頭]に基準を設定し，"
            "\n[リスト先頭項目]または[選択範囲先頭項目]を選択して下さい。\n計算を中止"
            "します。\n",
            platform::Icon::Warning);
        return 1;
    }
    const std::vector<CRowRecord*>& rows = m_pSource->WorkRows();
    const CRowRecord* head =
        choice == 1 ? m_pSource->ListHead() : (rows.empty() ? nullptr : rows.front());
    // A missing head, or one whose reference kind is below 2, stops with a message naming its
    // number, 0 when there is no head row.
    if (!head || head->GetReferenceKind() < 2) {
        Prompts().Tell(Format(choice == 1 ? "方向基準　設定エラー！！\nリスト先頭項目 Number: %d "
                                            "の基準が設定されていません。\n計算を中止します。\n"
                                            "この項目の基準を設定して下さい。\n"
                                          : "方向基準　設定エラー！！\n選択範囲先頭項目 Number: "
                                            "%d の基準が設定されていません。\n計算を中止します。"
                                            "\nこの項目の基準を設定して下さい。\n",
                              head ? head->m_nNumber : 0),
                       platform::Icon::Warning);
        return 1;
    }
    const Vec2 p1 = head->m_refPoints[0], p2 = head->m_refPoints[1];
    // ReferenceDirection 1 points from the second reference point to the first; any other value
    // points the opposite way.
    direction = m_pSource->ReferenceDirection() == 1 ? p1 - p2 : p2 - p1;
    return 0;
}

int CFigurePane::Calculate(CalcColumnList& out)
{
    platform::WaitCursor wait;
    const auto [kindIndex, item] = KindAndItem(m_params);
    const int code = kKinds[kindIndex].code;
    CRefAxis axis;
    axis.m_scale = m_params.scale;
    axis.m_bMirror = m_params.ref_mirror;
    axis.SetAngleCorrection(AngleCorrectionRadians());
    // The references apply to the items measured along an axis; the origin only to start
    // points.
    const bool axisItem =
        item == FIG_START_POINT || item == FIG_VECTOR || item == FIG_ANGLE || item == FIG_PERIOD;
    const int direction = axisItem ? m_params.reference_option : 3;
    const int origin = item == FIG_START_POINT ? m_params.reference_origin : 9;
    // A failed reference check returns 0 with no columns built.
    if (CheckHeadReferences(axis, direction, origin))
        return 0;
    const int layout = m_params.output_stack;
    CFigureMeasure measure(*this);
    int stop = 0;
    switch (item) {
        case FIG_START_POINT:
            stop = measure.MeasureStartPoints(axis, direction, origin, layout, code, out);
            break;
        case FIG_VECTOR:
        case FIG_ANGLE:
            // For chains, an angle can only come from kind 8, whose offered items are 2 and 3, so
            // the angle is measured per triangle; kind 7 does not offer vector or angle.
            if (code == ROWFIG_REFERENCE)
                stop = measure.MeasureReferenceLine(axis, direction, origin, layout, item, out);
            else if (code == ROWFIG_CHAINS && kindIndex == 8)
                stop = measure.MeasureTriangleAngles(layout, out);
            else
                stop =
                    measure.MeasureSegmentVectors(axis, direction, origin, layout, code, item, out);
            break;
        case FIG_LENGTH:
            // Kind 7 measures chain lengths, and kind 8 measures triangle sides.
            if (code == ROWFIG_CHAINS)
                stop = kindIndex == 7
                           ? measure.MeasureChainLengths(axis, direction, origin, layout, out)
                           : measure.MeasureTriangleSides(axis, direction, origin, layout, out);
            else if (code == ROWFIG_REFERENCE)
                stop = measure.MeasureReferenceLine(axis, direction, origin, layout, item, out);
            else
                stop =
                    measure.MeasureSegmentVectors(axis, direction, origin, layout, code, item, out);
            break;
        case FIG_AREA:
            stop =
                code == ROWFIG_CHAINS
                    ? measure.MeasureChainAreas(axis, direction, origin, layout, out)
                    : measure.MeasureBoxExtents(axis, direction, origin, layout, code, item, out);
            break;
        case FIG_HEIGHT:
        case FIG_WIDTH:
        case FIG_HEIGHT_WIDTH:
        case FIG_RATIO:
            stop = measure.MeasureBoxExtents(axis, direction, origin, layout, code, item, out);
            break;
        case FIG_COUNT:
            // Points are counted by their own operation, and every other kind through its figure
            // list.
            stop = code == ROWFIG_POINTS ? measure.CountRowPoints(layout, out)
                                         : measure.CountRowFigures(layout, code, out);
            break;
        case FIG_PERIOD:
            stop = measure.MeasureBeatPeriods(axis, direction, origin, out);
            break;
        case FIG_ASYMMETRY:
            stop = measure.MeasureAsymmetry(axis, direction, origin, layout, code, out);
            break;
        case FIG_PERCENT:
            stop = measure.CountPercent(layout, code, out);
            break;
        default:
            // The brightness items are measured in the frames only.
            break;
    }
    // A stopped operation has its partial columns deleted here and gives 0, like a failed
    // reference check.
    if (stop) {
        DeleteCalcColumns(out);
        return 0;
    }
    return 1;
}

int CFigurePane::CalculateWithFrames(CalcColumnList& columns)
{
    const platform::WaitCursor wait;
    if (!BeginFrameRun())
        return 0;
    // Each step measures one row; the loop ends when StepRun returns false.
    while (StepRun()) {
    }
    return FinishFrameRun(columns);
}

bool CFigurePane::BeginFrameRun()
{
    m_measure.reset();
    // With ratiometry the head row's reference direction must be available. Without it the run
    // does not begin, and the vector becomes the offset of each figure's ratio copy.
    if (theCalcSettings.m_bRatiometry) {
        Vec2 direction;
        if (GetHeadDirection(direction, m_params.reference_option))
            return false;
        // The ratio's copy of each figure lies one reference vector away.
        g_ratioOffset = direction;
    }
    if (!m_pDoc || !m_pSource)
        return false;
    // The flag stays set until FinishFrameRun or the destructor clears it.
    m_pDoc->m_bFrameRunFlag = 1;
    m_runFolder = m_pDoc->GetFileListFolder();
    const int kind = FigureKind(m_params);
    std::vector<CMeasureRow> rows;
    rows.reserve(m_pSource->WorkRows().size());
    // Null rows are skipped, so the run may hold fewer rows than WorkRows.
    for (const CRowRecord* row : m_pSource->WorkRows())
        if (row)
            rows.push_back(MeasureRowOf(*row, kind));
    // The output layouts map onto the measurement's: per drawing, one table, per frame.
    m_measure = std::make_unique<CFrameMeasureRun>(*this, std::move(rows), m_runFolder, kind,
                                                   m_params.output_stack, 0);
    return true;
}

bool CFigurePane::StepRun()
{
    return m_measure && m_measure->Step();
}

int CFigurePane::FinishFrameRun(CalcColumnList& columns)
{
    if (!m_measure)
        return 0;
    const int result = m_measure->Finish(columns);
    // Resetting the run makes FrameRunActive false and lets OnCalculate start again.
    m_measure.reset();
    if (m_pDoc)
        m_pDoc->m_bFrameRunFlag = 0;
    return result;
}

void CFigurePane::EndRun()
{
    if (!m_measure)
        return;
    const bool fromButton = m_bRunFromButton;
    // The button flag is cleared before finishing, so the destructor cannot reopen the same
    // sources a second time.
    m_bRunFromButton = false;
    CalcColumnList columns;
    // An abort keeps the rows measured until then.
    if (FinishFrameRun(columns))
        OutputResults(columns, kCalcFigure);
    DeleteCalcColumns(columns);
    if (fromButton)
        ReopenImageSources(m_runSources);
}
