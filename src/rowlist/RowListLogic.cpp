// CRowListLogic: items, the hint dispatch and the hints that are neither registrations nor
// spreading (reset, rows added, check marks and work rows, stepping, selection, column order).

#include "rowlist/RowListLogic.h"

#include "document/CheckCounters.h"
#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/FigureGlobals.h"
#include "platform/Ui.h"
#include "shell/AppState.h"

#include <algorithm>
#include <cmath>

namespace {

// The sound of MB_ICONEXCLAMATION.
constexpr int kExclamationBeep = 0x30;

// Reads the payload as a figure list, which converts to a pointer to its element vector, so every
// figure hint goes through this one conversion.
const std::vector<CElement*>* FiguresOf(const HintPayload& payload)
{
    return HintAs<const FigureList*>(payload);
}

}  // namespace

Vec2 ToStoredPoint(Vec2 imagePoint)
{
    auto snap = [](double v) {
        const double whole = std::round(v);
        return std::fabs(v - whole) < 1e-6 ? whole : v;
    };
    return {snap(imagePoint.real() * UnitScale), snap(imagePoint.imag() * UnitScale)};
}

// A null host or window falls back to the do-nothing defaults held as members, so Host() and
// Window() never need a null check. The logic registers as a document observer here and
// unregisters in the destructor, so it must not outlive the document it references. Because the
// layout kind starts at 0, a first ApplyLayout(0) sends no column order.
CRowListLogic::CRowListLogic(CZorvelDoc& doc, CRowListHost* host, CRowListWindow* window)
    : m_doc(doc),
      m_pHost(host ? host : &m_defaultHost),
      m_pWindow(window ? window : &m_defaultWindow)
{
    // The list is created with the natural column order.
    m_nLayoutKind = 0;
    m_doc.AddObserver(this);
}

CRowListLogic::~CRowListLogic()
{
    // Hint delivery stops first. Then the edit stacks are dropped, and each row still on the cut
    // stack is forgotten with them.
    m_doc.RemoveObserver(this);
    ClearEditStacks();
}

void CRowListLogic::SetWindow(CRowListWindow* window)
{
    // Null returns to the silent default window, so notices sent afterwards go nowhere.
    m_pWindow = window ? window : &m_defaultWindow;
}

void CRowListLogic::SetHost(CRowListHost* host)
{
    // Null returns to the default host, whose dialogs answer false or kDialogCancel.
    m_pHost = host ? host : &m_defaultHost;
}

int CRowListLogic::Terminate() const
{
    // The document's terminate parameter, passed to RowColumnText whenever a cell's text is built.
    return m_doc.m_params.terminate;
}

// =============================================================================================
// Items

CRowRecord* CRowListLogic::ItemRow(int item) const
{
    // An item maps to the document row at the same index. Both the item count and the document
    // list bound it, so while their lengths differ the shorter one decides and anything past it
    // gives null.
    if (item < 0 || item >= ItemCount() || item >= static_cast<int>(m_doc.m_rowList.size()))
        return nullptr;
    return m_doc.m_rowList[static_cast<std::size_t>(item)].get();
}

int CRowListLogic::GetItemState(int item) const
{
    // Out-of-range items read as state image 0 rather than failing.
    return item >= 0 && item < ItemCount() ? m_itemStates[static_cast<std::size_t>(item)] : 0;
}

void CRowListLogic::SetItemState(int item, int image)
{
    if (item < 0 || item >= ItemCount())
        return;
    // The image is stored truncated to a byte. Out-of-range items are ignored without notice.
    m_itemStates[static_cast<std::size_t>(item)] = static_cast<std::uint8_t>(image);
}

std::string CRowListLogic::ItemText(int item, int column) const
{
    const CRowRecord* row = ItemRow(item);
    // An item without a row shows empty text in every column.
    return row ? RowColumnText(*row, column, Terminate()) : std::string();
}

void CRowListLogic::ResetCounters()
{
    // The three next-number counters start again from zero. RebuildRowItems calls this before
    // recounting, so the counters reflect only the rows present.
    m_nMaxCellNo = 0;
    m_nMaxStereoNo = 0;
    m_nMaxSamplingNo = 0;
}

void CRowListLogic::NoteItemName(const CRowRecord& row)
{
    ItemName which;
    int number = 0;
    // Names that ParseItemNameNumber rejects are skipped. INT32_MAX is skipped too, because number
    // + 1 would overflow. Example: a cell counter at 4 and a row numbered 7 give 8; a later row
    // numbered 3 leaves 8.
    if (!ParseItemNameNumber(row.m_strName, which, number) || number == INT32_MAX)
        return;
    // Any kind other than Cell and Stereo updates the sampling counter.
    int& counter = which == ItemName::Cell     ? m_nMaxCellNo
                   : which == ItemName::Stereo ? m_nMaxStereoNo
                                               : m_nMaxSamplingNo;
    // One more than the highest number of any row, so no new row takes a name in use.
    counter = std::max(counter, number + 1);
}

int CRowListLogic::PrepareItem(CRowRecord& row)
{
    // A name that still carries its two item texts is split here; rows read from files come
    // split already.
    row.SplitItemName();
    // The counters are updated after the split, so they see the split name. The returned plain
    // image for the row's kind becomes the item's stored state.
    NoteItemName(row);
    return StateImageOf(row.m_nKind, kStatePlain);
}

int CRowListLogic::InsertRowItem(CRowRecord* row, int index)
{
    // The row must already be in the document at exactly this index; otherwise nothing changes and
    // 0 is returned. An index equal to the item count appends.
    if (!row || index < 0 || index > ItemCount() ||
        index >= static_cast<int>(m_doc.m_rowList.size()) ||
        m_doc.m_rowList[static_cast<std::size_t>(index)].get() != row)
        return 0;
    const int state = PrepareItem(*row);
    // The state is inserted between the begin and end notices, so the model sees the new count
    // only inside the pair.
    Window().BeginInsertItems(index, 1);
    m_itemStates.insert(m_itemStates.begin() + index, static_cast<std::uint8_t>(state));
    Window().EndInsertItems();
    m_nItems = ItemCount();
    return 1;
}

void CRowListLogic::DeleteItem(int index)
{
    // Only the item's state is removed and the window told; the document row is not touched here.
    if (index < 0 || index >= ItemCount())
        return;
    Window().BeginRemoveItems(index, 1);
    m_itemStates.erase(m_itemStates.begin() + index);
    Window().EndRemoveItems();
    m_nItems = ItemCount();
}

int CRowListLogic::RebuildRowItems()
{
    // The whole state list is rebuilt inside one reset notice, and names are recounted from zero.
    // Afterwards the last item is scrolled into view. An empty document returns 0.
    Window().BeginResetItems();
    ResetCounters();
    m_itemStates.assign(m_doc.m_rowList.size(), 0);
    for (std::size_t i = 0; i < m_doc.m_rowList.size(); ++i)
        m_itemStates[i] = static_cast<std::uint8_t>(PrepareItem(*m_doc.m_rowList[i]));
    Window().EndResetItems();
    m_nItems = ItemCount();
    if (m_nItems > 0)
        Window().EnsureVisible(m_nItems - 1, false);
    return m_nItems;
}

int CRowListLogic::AppendRowItems(const RowPtrList* rows)
{
    // A null list leaves the items and the edit flags untouched and only reports the last item
    // index.
    if (!rows)
        return GetLastItemIndex();
    // Undo, paste and sort-undo are switched off for the new rows. The stacks are cleared first
    // only if a sort undo was pending.
    ClearEditStacksIfSortUndo();
    m_bCanUndo = 0;
    m_bCanPaste = 0;
    m_bSortUndo = 0;

    const RowList& all = m_doc.m_rowList;
    // The loaded rows take the place of the last two items. Example: with 10 items and 5 rows
    // loaded, first is 8, so the document must now hold 13 rows, with the 5 rows at places 8 to
    // 12. With fewer than two items first is 0.
    const int first = std::max(ItemCount() - 2, 0);
    // The rows must run from the former second-last item to the end of the document's list;
    // anything else is shown by building every item again.
    const bool fits = !rows->empty() && first + rows->size() == all.size() &&
                      std::equal(rows->begin(), rows->end(), all.begin() + first,
                                 [](const CRowRecord* a, const auto& b) { return a == b.get(); });
    // Any mismatch, an empty row list included, falls back to a full rebuild.
    if (!fits)
        return RebuildRowItems();

    platform::WaitCursor wait;
    // The old trailing items are removed and their states dropped first. Then every loaded row is
    // inserted as one block, which gives the window two separate notice pairs.
    if (ItemCount() > first) {
        Window().BeginRemoveItems(first, ItemCount() - first);
        m_itemStates.resize(static_cast<std::size_t>(first));
        Window().EndRemoveItems();
    }
    Window().BeginInsertItems(first, static_cast<int>(rows->size()));
    for (CRowRecord* row : *rows)
        m_itemStates.push_back(static_cast<std::uint8_t>(PrepareItem(*row)));
    Window().EndInsertItems();
    m_nItems = ItemCount();
    return m_nItems;
}

void CRowListLogic::RedrawItem(int item)
{
    // Called after each state change, so the item's new image is drawn.
    if (item >= 0 && item < ItemCount())
        Window().ItemsChanged(item, item);
}

// =============================================================================================
// Dispatch

void CRowListLogic::OnInitialUpdate()
{
    // The column order for the pane shown at start is applied first. The reset runs only when the
    // document's load mode is 0; otherwise the items wait for a later hint.
    ApplyLayout(Host().ToolPaneKind());
    if (m_doc.m_nLoadMode == 0)
        OnUpdate(nullptr, HINT_LIST_RESET, {});
}

void CRowListLogic::OnUpdate(CDocObserver*, int hint, const HintPayload& payload)
{
    // Each document hint is routed to its handler. A missing payload either skips the handler or
    // is read as 0, depending on the hint.
    switch (hint) {
        case HINT_COLLECT_WORK_ROWS:
            if (const WorkRowRequest* request = HintAs<WorkRowRequest*>(payload))
                CollectWorkRows(*request);
            break;
        case HINT_TOGGLE_WORK_ROW_CHECKS:
            if (const WorkRowRequest* request = HintAs<WorkRowRequest*>(payload))
                ToggleKindChecks(*request);
            break;
        case HINT_ROWS_LOADED:
            // Loaded rows update the item count. The host's folder history and renumber base are
            // refreshed even without a payload.
            if (const RowPtrList* rows = HintAs<RowPtrList*>(payload))
                m_nItems = AppendRowItems(rows);
            Host().PromoteInputDirectory();
            Host().ResetRenumberBase();
            break;
        case HINT_LIST_RESET:
            Reset();
            break;
        case HINT_SELECT_CURRENT_ROW:
            // During a selection run the current row is removed from the front of the queue before
            // it loads, so the queue keeps only rows not yet visited.
            if (m_doc.m_bSelectionRun && !m_doc.m_selectedRows.empty() &&
                m_doc.m_selectedRows.front() == m_doc.m_nCurRow)
                m_doc.m_selectedRows.erase(m_doc.m_selectedRows.begin());
            ReleaseLoadedRow();
            LoadRow(m_doc.m_nCurRow);
            break;
        case HINT_REGISTER_REFERENCE:
        case HINT_REGISTER_DOTS:
        case HINT_REGISTER_LINES:
        case HINT_REGISTER_BOXES:
        case HINT_REGISTER_ELLIPSES:
        case HINT_REGISTER_TSHAPES:
        case HINT_REGISTER_HSHAPES:
        case HINT_REGISTER_CHAINS:
            // All the plain figure kinds share one handler, which tells them apart by the hint.
            RegisterBasic(hint, payload);
            break;
        case HINT_REGISTER_END_POINTS:
            RegisterEndPoints(FiguresOf(payload));
            break;
        case HINT_REGISTER_OSCON_CHAINS:
            RegisterOsconChain(FiguresOf(payload));
            break;
        case HINT_REGISTER_STEP_DOWN:
            OnRegisterStep(true);
            break;
        case HINT_REGISTER_STEP_UP:
            OnRegisterStep(false);
            break;
        case HINT_RELEASE_IMAGE_SOURCES: {
            const int* flag = HintAs<int*>(payload);
            ReleaseImageSources(flag ? *flag : 0);
            break;
        }
        case HINT_STEP_DOWN_RANGE: {
            const int* first = HintAs<int*>(payload);
            OnStepDownRange(first ? *first : 0);
            break;
        }
        case HINT_REGISTER_TRACE_CHAINS:
            RegisterTraceChain(FiguresOf(payload));
            break;
        case HINT_STEP_UP_RANGE: {
            const int* extend = HintAs<int*>(payload);
            OnStepUpRange(extend ? *extend : 0);
            break;
        }
        case HINT_FORGET_LAST_ITEM:
            ForgetEditTarget();
            break;
        case HINT_SPREAD_FIXED_POINTS:
        case HINT_SPREAD_DOTS:
        case HINT_SPREAD_PIXEL_DOTS:
            if (const int* pane = HintAs<int*>(payload)) {
                // The three spread hints differ only in the figure kind passed on: chain for fixed
                // points, dot for dots and kOnePixelDot for pixel dots.
                const int kind = hint == HINT_SPREAD_FIXED_POINTS ? ID_FIG_CHAIN
                                 : hint == HINT_SPREAD_DOTS       ? ID_FIG_DOT
                                                                  : kOnePixelDot;
                SpreadRowChains(*pane, kind);
            }
            break;
        case HINT_SPREAD_BOXES:
            if (const int* pane = HintAs<int*>(payload))
                SpreadRowBoxes(*pane);
            break;
        case HINT_SPREAD_ROW_FIGURES:
            if (const int* kind = HintAs<int*>(payload))
                SpreadRowFigures(*kind);
            break;
        case HINT_REGISTER_MOVING_BOXES:
            RegisterMovingBoxes(FiguresOf(payload));
            break;
        case HINT_REGISTER_TRACED_BOXES:
            RegisterTracedBox(HintAs<CElement*>(payload));
            break;
        case HINT_FIGURE_INFO_DECLINED:
            DeclineRegistration(HintAs<const ToolEntry*>(payload));
            break;
        case HINT_REGISTER_PAINT_FIGURES:
            RegisterPaintFigures(FiguresOf(payload));
            break;
        case HINT_REGISTER_STEREO_CHAINS:
            RegisterStereoChain(FiguresOf(payload));
            break;
        case HINT_LOAD_NEXT_QUEUED_ROW:
            if (const int* item = HintAs<int*>(payload)) {
                // The queued item becomes the loaded row first, and only then has its check mark
                // flipped.
                ReleaseLoadedRow();
                ActivateRow(*item);
                ToggleRowCheck(*item);
            }
            break;
        case HINT_REGISTER_CHAIN_BASES:
            RegisterChainGroup(FiguresOf(payload), false);
            break;
        case HINT_REGISTER_CHAIN_RESTARTS:
            RegisterChainGroup(FiguresOf(payload), true);
            break;
        case HINT_UPDATE_TIP_COLUMN:
            // The texts follow the parameter when they are drawn again.
            if (ItemCount() > 0)
                Window().ItemsChanged(0, ItemCount() - 1);
            break;
        case HINT_SELECTION_CHANGED:
            UpdateMultiSelection();
            break;
        case HINT_REGISTER_TSHAPE_REFERENCE:
            if (int* answer = HintAs<int*>(payload)) {
                const CRowRecord* row = ItemRow(m_nLoadedRow);
                // The question is asked only when the loaded row's reference kind is above 2. A No
                // answer writes 0 into the caller's int; any other answer leaves the value the
                // caller set.
                if (row && row->GetReferenceKind() > 2) {
                    platform::Beep(2);
                    const platform::Answer a = platform::MessageBox(
                        "ロードされているビットマップには，すでに\nＴ－字型の基準が登録されています"
                        "。"
                        "\n後で更新できるようにマークしますか？\n",
                        platform::kAppCaption, platform::Icon::Question, platform::Buttons::YesNo);
                    if (a == platform::Answer::No)
                        *answer = 0;
                }
            }
            break;
        case HINT_TOOL_PANE_SWITCHED: {
            const int* kind = HintAs<int*>(payload);
            // A payload names the new pane kind; without one, the host is asked which kind is
            // shown.
            ApplyLayout(kind ? *kind : Host().ToolPaneKind());
            break;
        }
        case HINT_REFRESH_CURRENT_ROW:
            if (m_nLoadedRow != -1) {
                // The loaded index and flag are cleared without ReleaseLoadedRow. So the item's
                // state image and selection stay as they are while LoadRow runs on the same item
                // again.
                const int item = m_nLoadedRow;
                m_nLoadedRow = -1;
                m_bRowLoaded = 0;
                LoadRow(item);
            }
            break;
        case HINT_REGISTER_SAMPLING:
            RegisterSampling(FiguresOf(payload));
            break;
        case HINT_ENSURE_ROW_VISIBLE:
            if (m_nLoadedRow != -1)
                Window().EnsureVisible(m_nLoadedRow, false);
            break;
        case HINT_GET_TOP_INDEX:
            // Reset reads this saved top index back to restore the scroll position.
            theProcessParams.zorvel_view_top_index = Window().TopIndex();
            break;
        case HINT_COLLECT_TRACK_FRAMES:
            CollectTrackFrames(HintAs<const TextPair*>(payload));
            break;
        case HINT_ROW_NOT_EDITABLE: {
            // A traced cell was lost: the list shows the row where that happened again.
            const int* sound = HintAs<int*>(payload);
            // Beeps with the payload's sound, or 0 without one. The current row is then selected
            // and scrolled into view if it is an item.
            platform::Beep(sound ? *sound : 0);
            const int item = m_doc.m_nCurRow;
            if (item >= 0 && item < ItemCount()) {
                Window().SetItemSelected(item, true);
                Window().EnsureVisible(item, false);
            }
            break;
        }
        default:
            break;
    }
    // Every hint ends with the whole list repainted.
    Window().InvalidateList();
}

void CRowListLogic::ApplyLayout(int paneKind)
{
    // Kinds out of range and the kind already applied are ignored, so a repeated pane hint does
    // not send the column order again.
    if (paneKind < 0 || paneKind >= kPaneKindCount || paneKind == m_nLayoutKind)
        return;
    m_nLayoutKind = paneKind;
    Window().ApplyColumnOrder(ColumnOrderOf(paneKind));
}

// =============================================================================================
// Reset

void CRowListLogic::ClearEditStacks()
{
    // The undo actions are dropped before the cut rows are forgotten, and the cut and paste stacks
    // are emptied last.
    m_actionStack.clear();
    // The rows on the cut stack go for good; the paste records name rows whose places the
    // dropped actions alone knew.
    for (const CRowEditRecord& record : m_cutStack)
        ForgetDeletedRow(record.row);
    m_cutStack.clear();
    m_pasteStack.clear();
}

void CRowListLogic::ClearEditStacksIfSortUndo()
{
    // Called before rows are appended. A pending sort undo takes every stack with it; otherwise
    // the stacks stay.
    if (m_bSortUndo)
        ClearEditStacks();
}

void CRowListLogic::CloseRangedSources()
{
    // Each source is closed only when its frame range is non-empty. The stack file is closed
    // whenever it is open.
    if (m_doc.m_llMovieFirst < m_doc.m_llMovieEnd)
        m_doc.CloseMovieReader();
    if (m_doc.m_nAviFirst < m_doc.m_nAviEnd)
        m_doc.CloseAviSource();
    if (m_doc.m_fpStack)
        m_doc.CloseStackFile();
}

void CRowListLogic::Reset()
{
    // Returns the list to a freshly opened state: stacks and edit flags cleared, no row loaded, no
    // range, no clicked row, ranged sources closed and every item rebuilt.
    ClearEditStacks();
    m_bSortUndo = m_bCanUndo = m_bCanPaste = m_bCanCut = 0;
    m_bRowLoaded = 0;
    m_savedEditFlags.fill(0);
    m_bEditSuspended = 0;
    m_nLoadedRow = -1;
    m_doc.m_nRangeFirst = -1;
    m_doc.m_nRangeLast = -1;
    m_nClickedRow = -1;
    CloseRangedSources();

    m_nItems = RebuildRowItems();
    int& top = theProcessParams.zorvel_view_top_index;
    // The saved top item is restored. If the window cannot show it, for example after the list
    // shrank or with the default window, the saved value becomes 0.
    if (!Window().EnsureVisible(top, false)) {
        top = 0;
        Window().EnsureVisible(0, false);
    }
    m_nItemsAtReset = m_nItems;
    ForgetEditTarget();

    m_doc.SetImageExtension(m_doc.m_strInputFilter);
    m_doc.SetImageFolder(m_doc.m_strInputDir);
    // The folder history is promoted unless the document is marked to close without saving.
    if (!m_doc.m_bCloseNoSave)
        Host().PromoteInputDirectory();
    Host().ResetRenumberBase();
    m_doc.m_checkCounts.fill(0);

    // Each pane is told to load in turn. Last, the track pane is told whether a row is loaded,
    // which after the reset is 0.
    for (int hint :
         {HINT_CALC_PANE_LOAD, HINT_CALCM_PANE_LOAD, HINT_CALCS_PANE_LOAD, HINT_CALCD_PANE_LOAD,
          HINT_TRACK_PANE_LOAD, HINT_TRACKM_PANE_LOAD, HINT_PROCESS_PANE_LOAD})
        m_doc.UpdateAllViews(nullptr, hint);
    SendTrackPaneEnable();
}

void CRowListLogic::SendTrackPaneEnable()
{
    // The loaded flag is passed by address, so the track pane reads its value at the time of the
    // call.
    m_doc.UpdateAllViews(this, HINT_TRACK_PANE_ENABLE, &m_bRowLoaded);
}

// =============================================================================================
// Check marks and work rows

int CRowListLogic::CounterOf(const WorkRowRequest& request)
{
    // Index into the document's check counts for the request's pane and selector.
    return CheckCounterOf(request.paneKind, request.selector);
}

const char* CRowListLogic::PrefixOf(const WorkRowRequest& request)
{
    // Pane kinds 4 and 7 share the cell prefix. Every other pane gets "Dummy", which IsEligible
    // compares names against.
    switch (request.paneKind) {
        case 4:
        case 7:
            return "*Cell";
        case 5:
            return "*Ster";
        default:
            return "Dummy";
    }
}

bool CRowListLogic::IsEligible(const CRowRecord& row, const WorkRowRequest& request, bool toggling,
                               bool unchecking) const
{
    // Panes 0 and 1 take non-item rows whose low two kind bits equal the selector. Pane 6 takes
    // non-item rows that share a figure group bit with the selector, or any non-item row when
    // unchecking. Other panes need the name prefix, plus matching low bits when toggling or the
    // exact kind otherwise. Example: kind 5 with selector 1 fits when toggling (5 & 3 is 1) but
    // not when collecting.
    const int kind = row.m_nKind;
    switch (request.paneKind) {
        case 0:
        case 1:
            return (kind & 3) == request.selector && !row.IsItemRow();
        case 6:
            if (row.IsItemRow())
                return false;
            return unchecking || (row.FigureGroupMask() & request.selector) != 0;
        default: {
            const bool kindFits =
                toggling ? (kind & 3) == (request.selector & 3) : kind == request.selector;
            return kindFits && row.m_strName.compare(0, 5, PrefixOf(request)) == 0;
        }
    }
}

bool CRowListLogic::SetChecked(int item, bool checked)
{
    // Moves between the plain and loaded states and their checked twins, keeping the loaded part.
    // It returns false when there is no row, when the state already fits, or when the state is any
    // other one. Callers therefore count only real changes.
    const CRowRecord* row = ItemRow(item);
    if (!row)
        return false;
    const int kind = row->m_nKind;
    const int state = StateOfImage(kind, GetItemState(item));
    int next = -1;
    if (checked && state == kStatePlain)
        next = kStatePlainChecked;
    else if (checked && state == kStateLoaded)
        next = kStateLoadedChecked;
    else if (!checked && state == kStatePlainChecked)
        next = kStatePlain;
    else if (!checked && state == kStateLoadedChecked)
        next = kStateLoaded;
    if (next < 0)
        return false;
    SetItemState(item, StateImageOf(kind, next));
    RedrawItem(item);
    return true;
}

void CRowListLogic::ToggleKindChecks(const WorkRowRequest& request)
{
    // A non-zero counter means checks are on. The call then unchecks every eligible row and zeroes
    // the counter instead of checking.
    int& counter = m_doc.m_checkCounts[static_cast<std::size_t>(CounterOf(request))];
    if (counter != 0) {
        for (int item = 0; item < ItemCount(); ++item)
            if (const CRowRecord* row = ItemRow(item); row && IsEligible(*row, request, true, true))
                SetChecked(item, false);
        counter = 0;
        return;
    }
    std::vector<int> items = Window().SelectedItems();
    // With fewer than two selected items, every item is a candidate; only a multiple selection
    // limits the checks.
    if (items.size() < 2) {
        items.resize(static_cast<std::size_t>(ItemCount()));
        for (int i = 0; i < ItemCount(); ++i)
            items[static_cast<std::size_t>(i)] = i;
    }
    // The counter grows only for rows whose state actually changed.
    for (int item : items)
        if (const CRowRecord* row = ItemRow(item); row && IsEligible(*row, request, true, false))
            if (SetChecked(item, true))
                ++counter;
}

void CRowListLogic::CollectWorkRows(const WorkRowRequest& request)
{
    // The work list and item queue are rebuilt from scratch. With fewer than three items nothing
    // is taken and no count is sent.
    int& counter = m_doc.m_checkCounts[static_cast<std::size_t>(CounterOf(request))];
    m_doc.m_workList.clear();
    m_doc.m_itemQueue.clear();
    m_doc.m_bSelectionRun = 0;
    if (ItemCount() < 3)
        return;

    auto take = [&](int item, CRowRecord* row) {
        m_doc.m_workList.push_back(row);
        m_doc.m_itemQueue.push_back(item);
    };
    // When no check is set, every eligible row is taken and checked, so the counter ends at the
    // number taken. When checks exist, only checked rows are taken.
    const bool anyChecked = counter != 0;
    // The last item is never collected. Example: with 12 items the loop ends at item 10.
    for (int item = 0; item <= ItemCount() - 2; ++item) {
        CRowRecord* row = ItemRow(item);
        if (!row || !IsEligible(*row, request, false, false))
            continue;
        const int image = GetItemState(item);
        if (anyChecked) {
            bool checked;
            // Pane 6 accepts a wider set of checked images than the other panes, which split
            // theirs by selector.
            if (request.paneKind == 6)
                checked = image == 2 || image == 4 || image == 6 || image == 8 || image == 12 ||
                          image == 14;
            else if (request.selector != 0)
                checked = image == 6 || image == 8;
            else
                checked = image == 2 || image == 4;
            if (checked)
                take(item, row);
        } else {
            take(item, row);
            SetChecked(item, true);
            ++counter;
        }
    }
    int taken = static_cast<int>(m_doc.m_workList.size());
    // The number of rows taken is sent to the views by address.
    m_doc.UpdateAllViews(this, HINT_CALC_SET_COUNT, &taken);
}

void CRowListLogic::ToggleRowCheck(int item)
{
    CRowRecord* row = ItemRow(item);
    if (!row)
        return;
    // The kind flags are brought up to date before the kind is read. Only kinds 0, 1, 4, 5 and 6
    // can be toggled.
    row->UpdateKindFlags();
    const int kind = row->m_nKind;
    if (kind != 0 && kind != 1 && kind != 4 && kind != 5 && kind != 6)
        return;
    int next = -1, change = 0;
    switch (StateOfImage(kind, GetItemState(item))) {
        case kStatePlain:
            next = kStatePlainChecked;
            change = 1;
            break;
        case kStateLoaded:
            next = kStateLoadedChecked;
            change = 1;
            break;
        case kStatePlainChecked:
            next = kStatePlain;
            change = -1;
            break;
        case kStateLoadedChecked:
            next = kStateLoaded;
            change = -1;
            break;
        default:
            return;
    }
    SetItemState(item, StateImageOf(kind, next));
    RedrawItem(item);

    // Checking adds 1 and unchecking subtracts 1. Kind 6 rows leave the pane counters alone.
    std::array<int, 7>& counts = m_doc.m_checkCounts;
    if (kind != 6) {
        // The counter of the pane that runs over such a row.
        const int selector = (kind & 3) == kRowKindTracePrepared ? 1 : 0;
        int pane = 1;
        if (row->IsItemRow()) {
            if (StartsWith(row->m_strName, "*Cell"))
                pane = 4;
            else if (StartsWith(row->m_strName, "*Stereo"))
                pane = 5;
        }
        CheckCount(counts, pane, selector) += change;
    }
    // Rows with points also move the figure-row count, kind 6 included.
    if (kind & kRowKindHasPoints)
        counts[kCountFigureRows] += change;
}

void CRowListLogic::UpdateMultiSelection()
{
    // Only a multiple selection fills the queue, and then only with non-item rows before the last
    // two items. A queue of fewer than two is emptied again.
    std::vector<int>& queue = m_doc.m_selectedRows;
    queue.clear();
    m_doc.m_bSelectionRun = 0;
    const std::vector<int> selected = Window().SelectedItems();
    if (selected.size() > 1)
        for (int item : selected) {
            const CRowRecord* row = ItemRow(item);
            if (row && item < ItemCount() - 2 && !row->IsItemRow())
                queue.push_back(item);
        }
    if (queue.size() < 2) {
        queue.clear();
        m_doc.m_bSelectionRun = 0;
    }
    // The tone and process panes are enabled only while a queue remains.
    int any = queue.empty() ? 0 : 1;
    m_doc.UpdateAllViews(this, HINT_TONE_PANE_ENABLE, &any);
    m_doc.UpdateAllViews(this, HINT_PROCESS_PANE_ENABLE_B, &any);
}

// =============================================================================================
// Stepping

void CRowListLogic::StepToRow(int item)
{
    // A step to the next queued row takes it from the queue.
    std::vector<int>& queue = m_doc.m_selectedRows;
    // The current row is set before the old row is released, and ActivateRow then loads the new
    // one.
    if (m_doc.m_bSelectionRun && !queue.empty() && queue.front() == item)
        queue.erase(queue.begin());
    m_doc.m_nCurRow = item;
    ReleaseLoadedRow();
    ActivateRow(item);
}

void CRowListLogic::OnRegisterStep(bool down)
{
    // The selected kinds are registered first; a cancelled registration stops the step.
    if (Host().RegisterSelectedKinds(0) == 0)
        return;
    const int next = down ? m_doc.m_nRowBelow : m_doc.m_nRowAbove;
    if (next != -1) {
        // No tail question while stepping.
        const int truncate = m_doc.m_docParams.chain_truncate;
        m_doc.m_docParams.chain_truncate = 0;
        StepToRow(next);
        m_doc.m_docParams.chain_truncate = truncate;
    } else if (down) {
        m_doc.m_bSelectionRun = 0;
        platform::Beep(kExclamationBeep);
    } else {
        platform::Beep(2);
    }
}

void CRowListLogic::OnStepDownRange(int first)
{
    // A value of 1 starts a new range at the loaded row. Otherwise an open range is extended down
    // to the loaded row and dropped when BeforeRangeStart reports its end. With no open range,
    // only the end is set.
    if (first == 1) {
        m_doc.m_nRangeFirst = m_doc.m_nRangeLast = m_nLoadedRow;
        m_pUpwardRange = nullptr;
    } else if (m_doc.m_nRangeFirst != -1) {
        m_doc.m_nRangeLast = m_nLoadedRow;
        if (BeforeRangeStart(m_doc.m_nRangeLast))
            m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1;
    } else {
        m_doc.m_nRangeLast = m_nLoadedRow;
    }
    if (m_doc.m_nRowBelow != -1) {
        StepToRow(m_doc.m_nRowBelow);
    } else {
        // At the bottom the selected kinds are still registered, and a beep replaces the step.
        Host().RegisterSelectedKinds(0);
        platform::Beep(2);
    }
}

void CRowListLogic::OnStepUpRange(int extend)
{
    // Steps to the row above, or beeps at the top. When extending, the range end is then set and
    // checked the same way as stepping down.
    if (m_doc.m_nRowAbove != -1)
        StepToRow(m_doc.m_nRowAbove);
    else
        platform::Beep(2);
    if (extend) {
        m_doc.m_nRangeLast = m_doc.m_nRowAbove;
        if (m_doc.m_nRangeFirst != -1 && BeforeRangeStart(m_doc.m_nRangeLast))
            m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1;
    }
}

void CRowListLogic::ReleaseImageSources(int dropFigures)
{
    // With a row loaded, its kinds are registered before it is released and the ranged sources
    // closed.
    if (m_nLoadedRow != -1) {
        Host().RegisterSelectedKinds(0);
        ReleaseLoadedRow();
        CloseRangedSources();
    }
    // A non-zero flag also drops the image figures and tells the views to reinitialise the image.
    if (!dropFigures)
        return;
    ClearImageFigures();
    m_doc.UpdateAllViews(this, HINT_IMAGE_REINIT);
}

// =============================================================================================
// The loaded row

void CRowListLogic::SetRowUnits(const CRowRecord& row)
{
    // A row with an empty name uses scale 5 and blank-image mode; any other row uses 1000. The
    // inverse is kept as the reciprocal, and ToStoredPoint multiplies by the scale.
    const bool blank = row.m_strName.empty();
    UnitScale = blank ? 5.0 : 1000.0;
    UnitScaleInverse = blank ? 0.2 : 0.001;
    BlankImageMode = blank ? 1 : 0;
}

void CRowListLogic::SuspendEditFlags(int suspend)
{
    // Suspending saves the cut, paste, undo and sort-undo flags and clears them; resuming restores
    // the saved values. Calls must alternate: two suspends in a row would save the zeros and lose
    // the real flags.
    std::array<int*, 4> flags = {&m_bCanCut, &m_bCanPaste, &m_bCanUndo, &m_bSortUndo};
    if (suspend) {
        for (std::size_t i = 0; i < flags.size(); ++i) {
            m_savedEditFlags[i] = *flags[i];
            *flags[i] = 0;
        }
        m_bEditSuspended = 1;
    } else {
        for (std::size_t i = 0; i < flags.size(); ++i)
            *flags[i] = m_savedEditFlags[i];
        m_bEditSuspended = 0;
    }
}

void CRowListLogic::MarkRowLoaded(int item)
{
    // Records the item as loaded, suspends editing and switches its image to the loaded state. It
    // then tells the track pane and selects the item, scrolling only when the document is not
    // running.
    CRowRecord* row = ItemRow(item);
    if (!row)
        return;
    m_nLoadedRow = item;
    m_bRowLoaded = 1;
    SuspendEditFlags(1);
    const int image = GetItemState(item);
    // The first kind whose plain state matches decides.
    for (int kind = 0; kind <= 8; ++kind) {
        if (image == StateImageOf(kind, kStatePlain)) {
            SetItemState(item, StateImageOf(kind, kStateLoaded));
            break;
        }
        if (image == StateImageOf(kind, kStatePlainChecked)) {
            SetItemState(item, StateImageOf(kind, kStateLoadedChecked));
            break;
        }
    }
    RedrawItem(item);
    SendTrackPaneEnable();
    if (!m_doc.m_bRunning)
        Window().EnsureVisible(item, false);
    Window().SetItemSelected(item, true);
}

void CRowListLogic::ReleaseLoadedRow()
{
    // Does nothing when no row is loaded, so the edit flags are restored only once per load.
    if (m_nLoadedRow == -1)
        return;
    const int item = m_nLoadedRow;
    m_bRowLoaded = 0;
    SuspendEditFlags(0);
    SendTrackPaneEnable();
    // The image returns to the plain state, keeping the check mark, and the item is deselected. An
    // item with no row only has the indices cleared.
    if (CRowRecord* row = ItemRow(item)) {
        row->UpdateKindFlags();
        const int kind = row->m_nKind;
        const int state = StateOfImage(kind, GetItemState(item));
        if (state == kStateLoaded)
            SetItemState(item, StateImageOf(kind, kStatePlain));
        else if (state == kStateLoadedChecked)
            SetItemState(item, StateImageOf(kind, kStatePlainChecked));
        Window().SetItemSelected(item, false);
        RedrawItem(item);
    }
    m_nLoadedRow = -1;
    // The neighbouring row indices and the track start are cleared with the loaded row.
    m_doc.m_nRowAbove = -1;
    m_doc.m_nRowBelow = -1;
    m_doc.m_nTrackFirstRow = -1;
}
