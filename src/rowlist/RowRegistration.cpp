// CRowListLogic: registration of drawn figures into rows, and the storing of their points.

#include "rowlist/RowListLogic.h"

#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/FigureGlobals.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Shown by RegisterBasic, together with a beep, when a chain registration holds figures that have
// neither a next nor a previous link.
constexpr const char* kSinglePointChainMessage =
    "１点のみの入力ではチェインと認められません。\nツールバーの点（Dot）を選択して描画して下さい。"
    "\n";

// The positions of the chain that starts at the list's first figure, following the next links,
// at most as many as the list holds.
std::vector<Vec2> PointsAlongChain(const std::vector<CElement*>* figures)
{
    // The walk follows the next links and does not test whether each figure is in the list. The
    // cap at the list's size bounds it: three figures give at most three points, even if the links
    // go on.
    std::vector<Vec2> points;
    // A null or empty list gives no points, so callers that pass the result to ReplacePointBuffer
    // empty that buffer.
    if (!figures || figures->empty())
        return points;
    const std::size_t most = figures->size();
    for (const CElement* f = figures->front(); f && points.size() < most; f = f->GetNext())
        points.push_back(ToStoredPoint(f->GetPosition()));
    return points;
}

// The chain-point figures along the links from the list's first, at most as many as it holds.
std::vector<const CElement*> FiguresAlongChain(const std::vector<CElement*>& figures)
{
    std::vector<const CElement*> chain;
    // The same cap as in PointsAlongChain: the walk stops after as many figures as the list holds.
    for (const CElement* f = figures.empty() ? nullptr : figures.front();
         f && chain.size() < figures.size(); f = f->GetNext())
        chain.push_back(f);
    return chain;
}

// One run per figure of `points` measuring points, or (points 0) one run per chain: a chain
// starts at a figure whose previous point is not in the list and runs along the next links
// while they stay in the list. Every figure is taken once, so no run outgrows the list.
std::vector<CPointRun> BuildRuns(const std::vector<CElement*>& figures, int points)
{
    std::vector<CPointRun> runs;
    // Fixed-size runs: run k holds GetPoint(0..points-1) of figure k. Lines pass 2 points and
    // boxes, ellipses, T and H shapes pass 3, so five boxes make five runs of three points.
    if (points > 0) {
        runs.reserve(figures.size());
        for (const CElement* f : figures) {
            CPointRun run;
            for (int i = 0; i < points; ++i)
                run.m_points.push_back(ToStoredPoint(f->GetPoint(i, 0)));
            runs.push_back(std::move(run));
        }
        return runs;
    }
    // The list as a set, so a figure whose previous link is in the list is reached from that
    // chain's head and never starts a run of its own.
    const std::unordered_set<const CElement*> inList(figures.begin(), figures.end());
    std::unordered_set<const CElement*> taken;
    for (const CElement* head : figures) {
        // Example: A->B->C all in the list. A is a head, while B and C are skipped here because
        // their previous link is listed. A loop whose figures are all in the list has no head and
        // gives no run.
        if (taken.count(head) || (head->GetPrev() && inList.count(head->GetPrev())))
            continue;
        CPointRun run;
        // The walk stops at a figure outside the list or one already taken, since
        // insert(...).second is false for a repeat. From A it takes A, B and C, and each figure
        // lands in exactly one run.
        for (const CElement* f = head; f && inList.count(f) && taken.insert(f).second;
             f = f->GetNext())
            run.m_points.push_back(ToStoredPoint(f->GetPosition()));
        runs.push_back(std::move(run));
    }
    return runs;
}

}  // namespace

// =============================================================================================
// Shared steps

void CRowListLogic::MarkPointModified()
{
    // Every registration that writes a row's track texts or point buffers ends here, after the row
    // was redrawn.
    m_doc.SetPointModified(1);
    // A track's texts may have been written into a row that was read.
    m_doc.UpdateEditMark();
}

// A TIF or movie extension marks a source with several frames. A name without an extension is
// never one.
bool CRowListLogic::IsFrameSource(const std::string& text)
{
    const std::string ext = UpperExtension(text);
    return !ext.empty() && (ext == ".TIF" || IsMovieFile(ext, 0));
}

// Example: "clip.avi" whose row has frame 7 gives "clip.avi<7>". Any other name comes back
// unchanged.
std::string CRowListLogic::FrameText(const CRowRecord& row) const
{
    if (!IsFrameSource(row.m_strName))
        return row.m_strName;
    return row.m_strName + platform::Format("<%d>", row.FrameOrNumber());
}

// Valid only while the remembered index still shows a row with the remembered name and the kind's
// prefix. After a move, a rename or with m_nTrackRow -1, the result is -1 and callers make a new
// row instead.
int CRowListLogic::EditTargetItem(std::string_view prefix) const
{
    // A target whose row has moved or is a track of another kind is no target.
    const CRowRecord* row = ItemRow(m_nTrackRow);
    return row && row->m_strName == m_strTrackRow && StartsWith(row->m_strName, prefix)
               ? m_nTrackRow
               : -1;
}

// Both halves are cleared, so a later EditTargetItem gives -1 even if some row comes to sit at the
// old index.
void CRowListLogic::ForgetEditTarget()
{
    m_nTrackRow = -1;
    m_strTrackRow.clear();
}

std::unique_ptr<CRowRecord> CRowListLogic::NewItemRow(ItemName which, int kind, int number)
{
    // Cell and Stereo pick their own counters; any other name uses the sampling counter.
    int& counter = which == ItemName::Cell     ? m_nMaxCellNo
                   : which == ItemName::Stereo ? m_nMaxStereoNo
                                               : m_nMaxSamplingNo;
    // The name is made from the counter before it is raised. With m_nMaxCellNo 4, this row is made
    // from 4 and the next Cell row from 5.
    auto row = std::make_unique<CRowRecord>(kind, MakeItemName(which, counter), number, "");
    ++counter;
    return row;
}

void CRowListLogic::FinishNewRows(RowList& rows)
{
    // With no rows to add, the special rows stay where they are.
    if (rows.empty())
        return;
    CParamRecord& params = m_doc.m_params;
    // The two special rows take the current next number and number step. They are appended after
    // the new rows, so they end up last in the list again.
    rows.push_back(std::make_unique<CRowRecord>(kRowKindSelect, std::string(kSelectImageName),
                                                params.m_nNextNumber, ""));
    rows.push_back(std::make_unique<CRowRecord>(kRowKindInterval, std::string(kIntervalName),
                                                params.m_nNumberStep, ""));
    RowList& all = m_doc.m_rowList;
    // At most two trailing special rows go, and the loop stops at the first ordinary row.
    for (int i = 0; i < 2 && !all.empty() && all.back()->IsSpecialRow(); ++i) {
        // Nothing may keep pointing at the special row about to go.
        const CRowRecord* gone = all.back().get();
        // The work list and the current row are detached before pop_back destroys the row, so
        // neither keeps pointing at a freed record.
        std::erase(m_doc.m_workList, gone);
        if (m_doc.m_pCurrentRow == gone)
            m_doc.m_pCurrentRow = nullptr;
        all.pop_back();
    }
    // The first index of the new block, counted after the old special rows left.
    const std::size_t first = all.size();
    for (auto& row : rows)
        all.push_back(std::move(row));
    rows.clear();
    RowPtrList added;
    for (std::size_t i = first; i < all.size(); ++i)
        added.push_back(all[i].get());
    // AppendRowItems gives the index after the last appended item, which becomes the item count.
    m_nItems = AppendRowItems(&added);
    m_doc.UpdateEditMark();
}

// Example: chain tip 0, two S points, no A points and one TE point turns the row into the prepared
// trace kind. A row that already has a chain tip keeps its kind.
void CRowListLogic::ApplyPreparedKind(int item, CRowRecord& row)
{
    if (row.m_nChainTip == 0 && (row.SPointCount() > 1 || row.APointCount() > 0) &&
        row.TEPointCount() > 0)
        SetRowKind(item, row, kRowKindTracePrepared);
}

// =============================================================================================
// Storing (the figure groups of a row)

void CRowListLogic::StoreReferenceFigure(const CElement& figure, int item)
{
    // -1 stands for the loaded row. When none is loaded, m_nLoadedRow is -1 too, ItemRow gives
    // null and nothing is stored.
    if (item == -1)
        item = m_nLoadedRow;
    CRowRecord* row = ItemRow(item);
    if (!row || row->IsSpecialRow())
        return;
    std::vector<Vec2> points;
    // Up to four points are kept; a negative count gives none.
    const int n = std::clamp(figure.GetPointCount(), 0, 4);
    for (int i = 0; i < n; ++i)
        points.push_back(ToStoredPoint(figure.GetPoint(i, 0)));
    // The reference buffer is replaced as a whole, for every target, whereas dots and figure
    // groups may be appended.
    row->ReplacePointBuffer(row->m_refPoints, std::move(points));
    RedrawItem(item);
    // Only the point-modified flag is set here, without MarkPointModified's edit-mark update.
    m_doc.SetPointModified(1);
}

void CRowListLogic::StoreDotFigures(const std::vector<CElement*>& figures, int item)
{
    if (item == -1)
        item = m_nLoadedRow;
    CRowRecord* row = ItemRow(item);
    if (!row || row->IsSpecialRow())
        return;
    // The loaded row is cleared first, so its registration replaces its dots. Other target rows
    // from the selection queue get the dots appended, so with rows 3 (loaded) and 5 queued, row 3
    // is replaced and row 5 grows.
    if (item == m_nLoadedRow)
        row->m_dots.clear();
    for (const CElement* f : figures)
        row->m_dots.push_back(ToStoredPoint(f->GetPoint(0, 0)));
    SetRowKind(item, *row, -1);
    RedrawItem(item);
    m_doc.SetPointModified(1);
}

void CRowListLogic::StoreFigures(const std::vector<CElement*>& figures, int column, int points,
                                 int item)
{
    if (item == -1)
        item = m_nLoadedRow;
    CRowRecord* row = ItemRow(item);
    // A column for which GroupOfColumn gives no group stores nothing.
    PointRunList* group = row ? GroupOfColumn(*row, column) : nullptr;
    if (!group || row->IsSpecialRow())
        return;
    std::vector<CPointRun> runs = BuildRuns(figures, points);
    // The same rule as for dots: only the loaded row's group is replaced, and other rows collect
    // runs.
    if (item == m_nLoadedRow)
        group->clear();
    for (CPointRun& run : runs)
        group->push_back(std::move(run));
    SetRowKind(item, *row, -1);
    RedrawItem(item);
    m_doc.SetPointModified(1);
}

void CRowListLogic::StoreFiguresInRows(const std::vector<CElement*>& figures, int column,
                                       int points)
{
    if (!m_doc.m_bRegisterSelected) {
        StoreFigures(figures, column, points, m_nLoadedRow);
        return;
    }
    // A copy of the queue, so the loop runs over the rows as they stood when it began.
    const std::vector<int> queue = m_doc.m_selectedRows;
    for (int item : queue)
        StoreFigures(figures, column, points, item);
}

// Example: A<->B plus a lone C keeps A and B and sets singles to 1. A figure with either link
// counts as part of a chain.
std::vector<CElement*> CRowListLogic::TakeChainFigures(const std::vector<CElement*>& figures,
                                                       int& singles)
{
    std::vector<CElement*> kept;
    singles = 0;
    for (CElement* f : figures) {
        if (f->GetNext() || f->GetPrev())
            kept.push_back(f);
        else
            ++singles;
    }
    return kept;
}

void CRowListLogic::StoreSamplingFigures(CRowRecord& row, const std::vector<CElement*>& figures,
                                         int column, int points)
{
    PointRunList* group = GroupOfColumn(row, column);
    if (!group)
        return;
    // Unlike StoreFigures, the sampling row's group is always emptied, even for the chains column.
    group->clear();
    std::vector<CPointRun> runs = BuildRuns(figures, points);
    // Chain runs go through AppendPointList instead of being pushed into the group.
    if (column == kColChains) {
        row.AppendPointList(std::move(runs));
        return;
    }
    for (CPointRun& run : runs)
        group->push_back(std::move(run));
}

// =============================================================================================
// The registration hints

void CRowListLogic::RegisterBasic(int hint, const HintPayload& payload)
{
    // Either the whole selection queue or just the loaded row (possibly -1, which stores nothing).
    std::vector<int> targets;
    if (m_doc.m_bRegisterSelected)
        targets = m_doc.m_selectedRows;
    else
        targets.push_back(m_nLoadedRow);

    // The reference hint carries one figure, not a list, and stores it into each target.
    if (hint == HINT_REGISTER_REFERENCE) {
        if (const CElement* figure = HintAs<CElement*>(payload))
            for (int item : targets)
                StoreReferenceFigure(*figure, item);
        return;
    }
    const std::vector<CElement*>* figures = HintAs<const FigureList*>(payload);
    if (!figures)
        return;
    std::vector<CElement*> chains;
    // Single-point figures are dropped once for the whole list, before the targets loop. If
    // nothing is left, no row changes.
    if (hint == HINT_REGISTER_CHAINS) {
        int singles = 0;
        chains = TakeChainFigures(*figures, singles);
        if (singles > 0) {
            platform::Beep(2);
            platform::MessageBox(kSinglePointChainMessage);
        }
        if (chains.empty())
            return;
    }
    // Every target receives the same figures. Dots take the list unfiltered, and only chains use
    // the filtered list with one run per chain.
    for (int item : targets) {
        switch (hint) {
            case HINT_REGISTER_DOTS:
                StoreDotFigures(*figures, item);
                break;
            case HINT_REGISTER_LINES:
                StoreFigures(*figures, kColLines, 2, item);
                break;
            case HINT_REGISTER_BOXES:
                StoreFigures(*figures, kColBoxes, 3, item);
                break;
            case HINT_REGISTER_ELLIPSES:
                StoreFigures(*figures, kColEllipses, 3, item);
                break;
            case HINT_REGISTER_TSHAPES:
                StoreFigures(*figures, kColTshapes, 3, item);
                break;
            case HINT_REGISTER_HSHAPES:
                StoreFigures(*figures, kColHshapes, 3, item);
                break;
            case HINT_REGISTER_CHAINS:
                StoreFigures(chains, kColChains, 0, item);
                break;
            default:
                break;
        }
    }
}

void CRowListLogic::RegisterEndPoints(const std::vector<CElement*>* figures)
{
    CRowRecord* row = ItemRow(m_nLoadedRow);
    // A null list empties the end-point buffer. An empty list leaves it as it was.
    if (!row || (figures && figures->empty()))
        return;
    std::vector<Vec2> points;
    // Only the first two figures count, as the row's end points.
    if (figures)
        for (std::size_t i = 0; i < figures->size() && i < 2; ++i)
            points.push_back(ToStoredPoint((*figures)[i]->GetPosition()));
    row->ReplacePointBuffer(row->m_tePoints, std::move(points));
    // New end points may complete a prepared trace, so the kind is checked again.
    ApplyPreparedKind(m_nLoadedRow, *row);
    RedrawItem(m_nLoadedRow);
    MarkPointModified();
}

void CRowListLogic::RegisterChainGroup(const std::vector<CElement*>* figures, bool restart)
{
    CRowRecord* row = ItemRow(m_nLoadedRow);
    if (!row)
        return;
    // The restart flag selects the A buffer, otherwise the S buffer. A null or empty list empties
    // the chosen buffer.
    row->ReplacePointBuffer(restart ? row->m_aPoints : row->m_sPoints, PointsAlongChain(figures));
    ApplyPreparedKind(m_nLoadedRow, *row);
    RedrawItem(m_nLoadedRow);
    MarkPointModified();
}

void CRowListLogic::RegisterOsconChain(const std::vector<CElement*>* figures)
{
    CRowRecord* row = ItemRow(m_nLoadedRow);
    if (!row)
        return;
    std::vector<Vec2> points = PointsAlongChain(figures);
    const int n = static_cast<int>(points.size());
    const int mark = m_doc.m_nChainTailMark;
    row->ReplacePointBuffer(row->m_chainPoints, std::move(points));
    // Example: with 10 points, mark 6 gives tip 6, while mark 12 or mark 0 gives 10.
    row->m_nChainTip = mark < 1 || n < mark ? n : mark;
    SetRowKind(m_nLoadedRow, *row, kRowKindChain);
    RedrawItem(m_nLoadedRow);
    MarkPointModified();
    // Read after the chain was stored: the document's tail mark is dropped when the row has fewer
    // than two end points.
    if (row->TEPointCount() < 2)
        m_doc.m_nChainTailMark = 0;
}

void CRowListLogic::RegisterTraceChain(const std::vector<CElement*>* figures)
{
    if (!figures || figures->empty())
        return;
    // The document's trace-chain slot on the reference layer is emptied before the points are read
    // from the list.
    if (CElement** slot = m_doc.GetChainSlot(ID_FIG_CTRACE, LAYER_REF))
        *slot = nullptr;
    // The count is what the walk along the links took, never more than the chain holds.
    std::vector<Vec2> points = PointsAlongChain(figures);
    const int n = static_cast<int>(points.size());

    const CRowRecord* firstRow = ItemRow(m_doc.m_nRangeFirst);
    const CRowRecord* lastRow = ItemRow(m_doc.m_nRangeLast);
    // Without both range rows, nothing is registered and the range stays set.
    if (!firstRow || !lastRow)
        return;
    std::string start = firstRow->m_strName, end = lastRow->m_strName;
    // Only the first row's name decides whether frames are named. Then both ends need the same
    // extension, and each text gets its frame, e.g. "a.tif<3>" and "b.tif<9>".
    if (IsFrameSource(start)) {
        if (UpperExtension(start) != UpperExtension(end)) {
            platform::MessageBox("Invalid operation!\n");
            return;
        }
        start = FrameText(*firstRow);
        end = FrameText(*lastRow);
    }

    CParamRecord& params = m_doc.m_params;
    RowList added;
    // A still-valid Cell edit target is reused. Otherwise a new Cell row takes the next number,
    // which then advances by the step (100 with step 10 leaves 110).
    const int target = EditTargetItem("*Cell");
    CRowRecord* row = ItemRow(target);
    if (row) {
        SetRowKind(target, *row, kRowKindChain);
    } else {
        added.push_back(NewItemRow(ItemName::Cell, kRowKindChain, params.m_nNextNumber));
        params.m_nNextNumber += params.m_nNumberStep;
        row = added.back().get();
    }
    // The points are copied, not moved, because the figure below is built from them too.
    row->ReplacePointBuffer(row->m_chainPoints, points);
    row->m_nChainTip = n;
    row->m_strItemText2 = start;
    row->m_strItemText1 = end;
    row->m_strComment = start + " - " + end;
    CreateFigureFromRow(ID_FIG_CHAIN, points.data(), n, LAYER_REF, -1);

    // A new row goes in through FinishNewRows. A reused target is redrawn and forgotten, so the
    // next trace starts a new row.
    if (!added.empty()) {
        FinishNewRows(added);
    } else {
        RedrawItem(target);
        ForgetEditTarget();
    }
    // The frame range is used up by the registration.
    m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1;
    MarkPointModified();
}

void CRowListLogic::RegisterMovingBoxes(const std::vector<CElement*>* figures)
{
    if (!figures)
        return;
    CParamRecord& params = m_doc.m_params;
    // A local copy is advanced per new row and written back once after the loop.
    int number = params.m_nNextNumber;
    RowList added;
    bool stored = false;
    for (const CElement* figure : *figures) {
        std::vector<Vec2> box;
        for (int i = 0; i < 4; ++i)
            box.push_back(ToStoredPoint(figure->GetPoint(i, 0)));
        // Without a loaded row the loop stops, but rows already made still go in below.
        const CRowRecord* loaded = ItemRow(m_nLoadedRow);
        if (!loaded)
            break;
        const std::string text = FrameText(*loaded);

        // Checked per box: after the first box reuses the target, it is forgotten. Three boxes
        // with a valid target fill it and make two new rows.
        const int target = EditTargetItem("*Cell");
        CRowRecord* row = ItemRow(target);
        if (!row) {
            added.push_back(NewItemRow(ItemName::Cell, kRowKindTracePrepared, number));
            number += params.m_nNumberStep;
            row = added.back().get();
        }
        // The four corners go into the S buffer, and both texts name the loaded frame.
        row->ReplacePointBuffer(row->m_sPoints, box);
        row->m_strItemText2 = text;
        row->m_strItemText1 = text;
        row->m_strComment = text + " - " + text;
        CreateFigureFromRow(ID_FIG_BOX, box.data(), 4, LAYER_BMP, -1);
        stored = true;
        if (target != -1) {
            RedrawItem(target);
            ForgetEditTarget();
        }
    }
    params.m_nNextNumber = number;
    // Does nothing when every box went into the edit target.
    FinishNewRows(added);
    m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1;
    // The row is marked modified only when at least one box was stored.
    if (stored)
        MarkPointModified();
}

void CRowListLogic::RegisterTracedBox(CElement* figure)
{
    if (!figure)
        return;
    // The three points are read before RemoveFigure takes the traced figure out of the document.
    Vec2 points[3];
    for (int i = 0; i < 3; ++i)
        points[i] = ToStoredPoint(figure->GetPoint(i, 0));
    // A box trace becomes a box; any other traced figure becomes an ellipse.
    const int kind = figure->GetKind() == ID_FIG_BOXTRACE ? ID_FIG_BOX : ID_FIG_ELLIPSE;
    CreateFigureFromRow(kind, points, 3, LAYER_BMP, -1);
    m_doc.RemoveFigure(figure);
}

void CRowListLogic::DeclineRegistration(const ToolEntry* entry)
{
    // A null entry is handled like a trace kind. Kinds other than stereo and the traces change
    // nothing.
    const int kind = entry ? entry->kind : 0;
    if (kind == ID_FIG_CSTEREO) {
        if (CElement** slot = m_doc.GetChainSlot(ID_FIG_CSTEREO, LAYER_REF))
            *slot = nullptr;
        // The stereo colour cycle goes back to its start.
        m_doc.m_stereoColorIndex.Set(m_doc.m_stereoColorIndex.Start());
    } else if (!entry || kind == ID_FIG_CTRACE || kind == ID_FIG_BOXTRACE ||
               kind == ID_FIG_ELLIPSETRACE) {
        if (CElement** slot = m_doc.GetChainSlot(ID_FIG_CTRACE, LAYER_REF))
            *slot = nullptr;
        ForgetEditTarget();
        m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1;
    }
}

void CRowListLogic::RegisterPaintFigures(const std::vector<CElement*>* figures)
{
    CRowRecord* row = ItemRow(m_nLoadedRow);
    if (!row || !figures || figures->empty())
        return;
    // The replace flag works once: it clears the row's runs and is reset, so later paint
    // registrations append.
    if (m_doc.m_bReplacePaintRuns) {
        row->m_runsM.clear();
        m_doc.m_bReplacePaintRuns = 0;
    }
    for (const CElement* figure : *figures) {
        CPointRunEx run;
        for (int i = 0; i < 3; ++i)
            run.m_points.push_back(ToStoredPoint(figure->GetPoint(i, 0)));
        // Each run keeps the figure's kind and fill colour next to its three points.
        run.m_nValue1 = figure->GetKind();
        run.m_nValue2 = static_cast<int>(figure->GetFillColor());
        row->m_runsM.push_back(std::move(run));
    }
    RedrawItem(m_nLoadedRow);
    MarkPointModified();
}

void CRowListLogic::RegisterStereoChain(const std::vector<CElement*>* figures)
{
    if (!figures || figures->empty())
        return;
    if (CElement** slot = m_doc.GetChainSlot(ID_FIG_CSTEREO, LAYER_REF))
        *slot = nullptr;
    CCyclicIndex& cycle = m_doc.m_stereoColorIndex;
    cycle.Set(cycle.Start());

    // Point 0 of each pair to the first half, point 1 to the second; the halves are as long
    // as the walk along the links went.
    const std::vector<const CElement*> chain = FiguresAlongChain(*figures);
    const std::size_t n = chain.size();
    std::vector<Vec2> points(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        points[i] = ToStoredPoint(chain[i]->GetPoint(0, 0));
        points[n + i] = ToStoredPoint(chain[i]->GetPoint(1, 0));
    }
    const CRowRecord* loaded = ItemRow(m_nLoadedRow);
    const std::string text = loaded ? loaded->m_strName : std::string();

    // The colour index is built from the cycle's bounds and period with m_nMaxStereoNo, read
    // before NewItemRow raises it, then normalised and clamped into the palette.
    CCyclicIndex colorIndex(cycle.Low(), cycle.High(), m_nMaxStereoNo, cycle.Period());
    colorIndex.Normalize();
    const COLORREF color = m_doc.m_stereoColors[static_cast<std::size_t>(
        std::clamp(colorIndex.Get(), 0, static_cast<int>(m_doc.m_stereoColors.size()) - 1))];

    CParamRecord& params = m_doc.m_params;
    RowList added;
    const int target = EditTargetItem("*Stereo");
    CRowRecord* row = ItemRow(target);
    if (!row) {
        added.push_back(NewItemRow(ItemName::Stereo, kRowKindChain, params.m_nNextNumber));
        params.m_nNextNumber += params.m_nNumberStep;
        row = added.back().get();
    }
    row->ReplacePointBuffer(row->m_chainPoints, points);
    // The tip spans both halves, 2n points.
    row->m_nChainTip = static_cast<int>(2 * n);
    row->m_strItemText2 = text;
    row->m_strItemText1 = text;
    row->m_strComment = text;
    const int half = static_cast<int>(n);
    // Two chain figures of n points each, one per half, both in the same colour.
    CreateFigureFromRow(ID_FIG_CHAIN, points.data(), half, LAYER_REF, static_cast<int>(color));
    CreateFigureFromRow(ID_FIG_CHAIN, points.data() + n, half, LAYER_REF, static_cast<int>(color));

    if (!added.empty()) {
        FinishNewRows(added);
    } else {
        RedrawItem(target);
        ForgetEditTarget();
    }
    m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1;
    MarkPointModified();
    // The other observers redraw the image with the new stereo figures.
    m_doc.UpdateAllViews(this, HINT_REDRAW_IMAGE);
}

void CRowListLogic::RegisterSampling(const std::vector<CElement*>* figures)
{
    if (!figures || figures->empty())
        return;
    std::vector<CElement*> boxes, rest;
    for (CElement* f : *figures)
        (f->IsBox() ? boxes : rest).push_back(f);
    CParamRecord& params = m_doc.m_params;
    RowList added;
    // Sampling always makes a new row, numbered like the other new rows.
    added.push_back(NewItemRow(ItemName::Sampling, kRowKindSelect, params.m_nNextNumber));
    params.m_nNextNumber += params.m_nNumberStep;
    // Boxes go to the box column and every other figure to the ellipse column, three points each.
    StoreSamplingFigures(*added.back(), boxes, kColBoxes, 3);
    StoreSamplingFigures(*added.back(), rest, kColEllipses, 3);
    FinishNewRows(added);
    m_doc.SetPointModified(1);
}
