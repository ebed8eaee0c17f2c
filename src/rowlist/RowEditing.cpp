// CRowListLogic: the user's edits of the list: number edits, cut, copy, paste and their undo,
// renumbering, sorting and its undo. Rows move as blocks (one pass over the list), so that
// edits of 10^5 rows stay fast; the window is told of one block, or reset when many.

#include "rowlist/RowListLogic.h"

#include "document/ZorvelDoc.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "rowlist/RowListDialogs.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>

namespace {

constexpr const char* kSelectToCut = "左下のリストビューで止まり木以外の項目を選択して下さい。";
// Blocks of removed or inserted rows beyond which the window is reset instead.
constexpr std::size_t kMaxNoticeBlocks = 8;

int SaturatedInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

// =============================================================================================
// Helpers

void CRowListLogic::ForgetDeletedRow(const CRowRecord* row)
{
    if (m_doc.m_pCurrentRow == row)
        m_doc.m_pCurrentRow = nullptr;
    std::erase(m_doc.m_workList, row);
    if (std::find(m_sortBackup.begin(), m_sortBackup.end(), row) != m_sortBackup.end()) {
        m_sortBackup.clear();
        m_bSortUndo = 0;
    }
}

void CRowListLogic::DiscardHistory()
{
    if (!m_bSortUndo)
        return;
    ClearEditStacks();
}

std::vector<std::pair<std::unique_ptr<CRowRecord>, int>> CRowListLogic::TakeItems(
    const std::vector<int>& items)
{
    std::vector<std::pair<std::unique_ptr<CRowRecord>, int>> taken;
    if (items.empty())
        return taken;
    // Blocks of consecutive items.
    std::vector<std::pair<int, int>> blocks;
    for (int item : items) {
        if (!blocks.empty() && blocks.back().first + blocks.back().second == item)
            ++blocks.back().second;
        else
            blocks.emplace_back(item, 1);
    }
    RowList& rows = m_doc.m_rowList;
    taken.reserve(items.size());
    for (int item : items)
        taken.emplace_back(std::move(rows[static_cast<std::size_t>(item)]),
                           m_itemStates[static_cast<std::size_t>(item)]);
    auto compact = [&] {
        std::size_t out = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i]) {
                rows[out] = std::move(rows[i]);
                m_itemStates[out] = m_itemStates[i];
                ++out;
            }
        rows.resize(out);
        m_itemStates.resize(out);
    };
    if (blocks.size() <= kMaxNoticeBlocks) {
        // From the back, so that the indices of the blocks before stay right.
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
            Window().BeginRemoveItems(it->first, it->second);
            rows.erase(rows.begin() + it->first, rows.begin() + it->first + it->second);
            m_itemStates.erase(m_itemStates.begin() + it->first,
                               m_itemStates.begin() + it->first + it->second);
            Window().EndRemoveItems();
        }
    } else {
        Window().BeginResetItems();
        compact();
        Window().EndResetItems();
    }
    m_nItems = ItemCount();
    return taken;
}

void CRowListLogic::InsertItems(int at,
                                std::vector<std::pair<std::unique_ptr<CRowRecord>, int>> rows)
{
    if (rows.empty())
        return;
    at = std::clamp(at, 0, ItemCount());
    const int count = static_cast<int>(rows.size());
    Window().BeginInsertItems(at, count);
    RowList& list = m_doc.m_rowList;
    std::vector<std::unique_ptr<CRowRecord>> moved;
    std::vector<std::uint8_t> states;
    moved.reserve(rows.size());
    states.reserve(rows.size());
    for (auto& [row, state] : rows) {
        moved.push_back(std::move(row));
        states.push_back(static_cast<std::uint8_t>(state));
    }
    list.insert(list.begin() + at, std::make_move_iterator(moved.begin()),
                std::make_move_iterator(moved.end()));
    m_itemStates.insert(m_itemStates.begin() + at, states.begin(), states.end());
    Window().EndInsertItems();
    m_nItems = ItemCount();
}

// =============================================================================================
// Number edits

bool CRowListLogic::EndNumberEdit(int item, const std::string& text)
{
    CRowRecord* row = ItemRow(item);
    if (!row || text.empty())
        return true;
    const std::optional<int> typed = platform::ReadTypedInteger(text);
    if (!typed) {
        platform::MessageBox("整数値を入力して下さい");
        return false;
    }
    const int number = *typed;
    m_doc.EditRowValue(*row, [number](CRowRecord& r) { r.SetNumber(number); });
    if (item == m_nItems - 1)
        m_doc.m_params.m_nNumberStep = number;
    else if (item == m_nItems - 2)
        m_doc.m_params.m_nNextNumber = number;
    RedrawItem(item);
    return true;
}

// =============================================================================================
// Cut, copy, paste, undo

void CRowListLogic::OnEditCut()
{
    if (m_bEditSuspended)
        return;
    const std::vector<int> selected = Window().SelectedItems();
    if (selected.empty()) {
        platform::MessageBox(kSelectToCut);
        return;
    }
    DiscardHistory();
    m_bSortUndo = 0;
    // Neither special row is ever cut, however it was selected.
    std::vector<int> items;
    bool special = false;
    for (int item : selected) {
        if (item >= 0 && item < m_nItems - 2)
            items.push_back(item);
        else
            special = true;
    }
    auto taken = TakeItems(items);
    for (std::size_t j = 0; j < taken.size(); ++j) {
        CRowEditRecord record;
        record.cutContinues = j > 0 ? 1 : 0;
        record.cutIndex = items[j] - static_cast<int>(j);
        record.row = taken[j].first.get();
        record.state = taken[j].second;
        record.owned = std::move(taken[j].first);
        m_cutStack.push_back(std::move(record));
    }
    if (special)
        platform::MessageBox(kSelectToCut);
    if (items.empty())
        return;
    Window().SetItemSelected(std::min(m_cutStack.back().cutIndex, ItemCount() - 1), true);
    m_actionStack.push_back(1);
    m_bCanUndo = 1;
    m_bCanPaste = 1;
    m_doc.UpdateEditMark();
}

void CRowListLogic::OnEditCopy()
{
    if (m_bEditSuspended)
        return;
    const std::vector<int> selected = Window().SelectedItems();
    if (selected.empty()) {
        platform::MessageBox(kSelectToCut);
        return;
    }
    DiscardHistory();
    m_bSortUndo = 0;
    int copied = 0;
    for (std::size_t p = 0; p < selected.size(); ++p) {
        const int item = selected[p];
        if (item >= m_nItems - 2 || item < 0) {
            const bool lastSelect = item == m_nItems - 2 && p + 1 == selected.size();
            platform::MessageBox(lastSelect ? "止まり木項目はコピーできません。"
                                            : "止まり木とデルタ項目はコピーできません。");
            break;
        }
        CRowEditRecord record;
        record.cutContinues = copied > 0 ? 1 : 0;
        record.cutIndex = item;
        record.owned = ItemRow(item)->CloneRow();
        record.row = record.owned.get();
        record.state = StateImageOf(record.row->m_nKind, kStatePlain);
        m_cutStack.push_back(std::move(record));
        ++copied;
    }
    if (copied == 0)
        return;
    Window().SetItemSelected(selected.front(), true);
    m_actionStack.push_back(0);
    m_bCanUndo = 1;
    m_bCanPaste = 1;
}

void CRowListLogic::OnEditPaste()
{
    if (m_bEditSuspended || m_cutStack.empty())
        return;
    const std::vector<int> selected = Window().SelectedItems();
    if (selected.empty()) {
        platform::MessageBox("左下のリストビューで挿入位置の項目を選択して下さい。");
        return;
    }
    // Never below the "Select Image" row.
    const int at = std::clamp(selected.front(), 0, std::max(m_nItems - 2, 0));
    std::vector<std::pair<std::unique_ptr<CRowRecord>, int>> rows;
    int pasted = 0;
    while (!m_cutStack.empty()) {
        CRowEditRecord record = std::move(m_cutStack.back());
        m_cutStack.pop_back();
        const bool first = record.cutContinues == 0;
        rows.emplace_back(std::move(record.owned), record.state);
        record.pasteContinues = pasted > 0 ? 1 : 0;
        record.pasteIndex = at;
        m_pasteStack.push_back(std::move(record));
        ++pasted;
        if (first)
            break;
    }
    // The last cut row was taken first: the block goes in in the order of the cut.
    std::reverse(rows.begin(), rows.end());
    InsertItems(at, std::move(rows));
    m_bCanPaste = m_cutStack.empty() ? 0 : 1;
    m_actionStack.push_back(2);
    m_bCanUndo = 1;
    m_doc.UpdateEditMark();
}

void CRowListLogic::OnEditUndo()
{
    // After a sort the actions' indices name other rows: undo waits for a paste or the undo of
    // the sort.
    if (m_bEditSuspended || !m_bCanUndo || m_actionStack.empty())
        return;
    const int action = m_actionStack.back();
    if (action == 0) {
        while (!m_cutStack.empty()) {
            const bool first = m_cutStack.back().cutContinues == 0;
            m_cutStack.pop_back();
            if (first)
                break;
        }
    } else if (action == 1) {
        // Rows go back at their cut indices, the last cut first; as one pass: their final
        // places are cutIndex + position within the cut.
        std::vector<CRowEditRecord> records;
        while (!m_cutStack.empty()) {
            records.push_back(std::move(m_cutStack.back()));
            m_cutStack.pop_back();
            if (records.back().cutContinues == 0)
                break;
        }
        std::reverse(records.begin(), records.end());
        // Positions in the restored list; blocks of consecutive places go in together.
        std::size_t i = 0;
        while (i < records.size()) {
            std::size_t j = i + 1;
            const int at = records[i].cutIndex + static_cast<int>(i);
            while (j < records.size() &&
                   records[j].cutIndex + static_cast<int>(j) == at + static_cast<int>(j - i))
                ++j;
            std::vector<std::pair<std::unique_ptr<CRowRecord>, int>> block;
            for (std::size_t k = i; k < j; ++k)
                block.emplace_back(std::move(records[k].owned), records[k].state);
            InsertItems(std::min(at, std::max(ItemCount() - 2, 0)), std::move(block));
            i = j;
        }
    } else {
        // The pasted rows are found by identity, wherever they stand now.
        std::vector<CRowEditRecord> records;
        while (!m_pasteStack.empty()) {
            records.push_back(std::move(m_pasteStack.back()));
            m_pasteStack.pop_back();
            if (records.back().pasteContinues == 0)
                break;
        }
        std::unordered_map<const CRowRecord*, int> where;
        for (int i = 0; i < ItemCount(); ++i)
            where.emplace(ItemRow(i), i);
        std::vector<int> items;
        for (const CRowEditRecord& r : records)
            if (auto it = where.find(r.row); it != where.end())
                items.push_back(it->second);
        std::sort(items.begin(), items.end());
        auto taken = TakeItems(items);
        std::unordered_map<const CRowRecord*, std::pair<std::unique_ptr<CRowRecord>, int>> owned;
        for (auto& t : taken)
            owned.emplace(t.first.get(), std::move(t));
        for (CRowEditRecord& r : records) {
            auto it = owned.find(r.row);
            if (it == owned.end())
                continue;  // not in the list any more: nothing to hold
            r.owned = std::move(it->second.first);
            r.state = it->second.second;
            m_cutStack.push_back(std::move(r));
        }
        m_bCanPaste = 1;
    }
    if (action != 2)
        m_bCanPaste = m_cutStack.empty() ? 0 : 1;
    m_actionStack.pop_back();
    m_bCanUndo = m_actionStack.empty() ? 0 : 1;
    m_doc.UpdateEditMark();
}

// =============================================================================================
// Renumber and sort

void CRowListLogic::OnRenumber(bool distinct)
{
    if (!CanRenumber())
        return;
    Host().CommitRenumberBase();
    std::vector<int> items;
    const std::vector<int> selected = Window().SelectedItems();
    if (selected.size() >= 2) {
        for (int item : selected)
            if (item >= 0 && item < m_nItems - 1)
                items.push_back(item);
    } else {
        items.resize(static_cast<std::size_t>(std::max(m_nItems - 1, 0)));
        for (int i = 0; i < static_cast<int>(items.size()); ++i)
            items[static_cast<std::size_t>(i)] = i;
    }
    RenumberRows(items, distinct);
}

void CRowListLogic::RenumberRows(const std::vector<int>& items, bool distinct)
{
    if (items.empty())
        return;
    const long long base = m_doc.m_params.m_nRenumberBase;
    long long offset = base - ItemRow(items.front())->m_nNumber;
    int previous = 0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        CRowRecord& row = *ItemRow(items[k]);
        const int old = row.m_nNumber;
        if (k > 0 && distinct && old == previous)
            ++offset;
        const int number = SaturatedInt(k == 0 ? base : old + offset);
        m_doc.EditRowValue(row, [number](CRowRecord& r) { r.SetNumber(number); });
        previous = old;
        if (items[k] == m_nItems - 2)
            m_doc.m_params.m_nNextNumber = row.m_nNumber;
    }
    Window().ItemsChanged(items.front(), items.back());
}

bool CRowListLogic::TrackEdited() const
{
    return m_doc.m_nRangeFirst != -1;
}

void CRowListLogic::OnSortRows()
{
    if (m_nItems < 3 || TrackEdited())
        return;
    const std::size_t n = static_cast<std::size_t>(m_nItems - 2);
    RowList& rows = m_doc.m_rowList;
    // One key per row, its number above its place: sorting the keys keeps rows of equal
    // numbers in their order, and compares without subtracting.
    std::vector<std::uint64_t> keys(n);
    for (std::size_t i = 0; i < n; ++i)
        keys[i] = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(rows[i]->m_nNumber) ^
                                              0x80000000u)
                   << 32) |
                  i;
    if (std::is_sorted(keys.begin(), keys.end()))
        return;
    const RowPlaces places = NoteRowPlaces();

    m_sortBackup.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_sortBackup[i] = rows[i].get();
    std::sort(keys.begin(), keys.end());
    Window().BeginReorderItems();
    RowList sorted(rows.size());
    std::vector<std::uint8_t> states(rows.size());
    std::vector<int> placeOf(rows.size());
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = static_cast<std::uint32_t>(keys[k]);
        sorted[k] = std::move(rows[i]);
        states[k] = m_itemStates[i];
        placeOf[i] = static_cast<int>(k);
    }
    for (std::size_t i = n; i < rows.size(); ++i) {
        sorted[i] = std::move(rows[i]);
        states[i] = m_itemStates[i];
        placeOf[i] = static_cast<int>(i);
    }
    rows = std::move(sorted);
    m_itemStates = std::move(states);
    Window().EndReorderItems(placeOf);
    RestoreRowPlaces(places);
    // The selection went with its rows; the queue of selected rows names their new places.
    UpdateMultiSelection();
    if (const CRowRecord* loaded = ItemRow(m_nLoadedRow)) {
        m_doc.m_nRowAbove =
            IsNeighbourRow(m_nLoadedRow - 1, *loaded, false) ? m_nLoadedRow - 1 : -1;
        m_doc.m_nRowBelow = -1;
    }

    // While a row is loaded the edit flags are parked: the sort changes the parked ones, which
    // come back when the row is released.
    const bool parked = m_bEditSuspended != 0;
    int& canCut = parked ? m_savedEditFlags[0] : m_bCanCut;
    int& canPaste = parked ? m_savedEditFlags[1] : m_bCanPaste;
    int& canUndo = parked ? m_savedEditFlags[2] : m_bCanUndo;
    int& sortUndo = parked ? m_savedEditFlags[3] : m_bSortUndo;
    // A sort after a sort ends the history; a first sort keeps it, so that cut rows can still
    // be pasted. Undo waits for the next paste or the undo of the sort.
    if (sortUndo) {
        ClearEditStacks();
        canPaste = 0;
    }
    sortUndo = 1;
    canUndo = 0;
    canCut = 0;
    m_doc.UpdateEditMark();
}

void CRowListLogic::OnUndoSort()
{
    if (m_nItems < 3 || !m_bSortUndo || TrackEdited())
        return;
    RowList& rows = m_doc.m_rowList;
    // The rows of the backup that are still in the list go back to their order, in the places
    // such rows hold now; rows pasted since the sort stay where they stand.
    std::unordered_map<const CRowRecord*, std::size_t> order;
    for (const CRowRecord* row : m_sortBackup)
        order.emplace(row, order.size());
    std::vector<std::size_t> places;
    std::vector<std::pair<std::size_t, std::size_t>> backed;  // backup position, list index
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (auto it = order.find(rows[i].get()); it != order.end()) {
            places.push_back(i);
            backed.emplace_back(it->second, i);
        }
    std::sort(backed.begin(), backed.end());
    const RowPlaces kept = NoteRowPlaces();
    Window().BeginReorderItems();
    RowList restored(rows.size());
    std::vector<std::uint8_t> states(m_itemStates);
    std::vector<int> placeOf(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!order.count(rows[i].get())) {
            restored[i] = std::move(rows[i]);
            placeOf[i] = static_cast<int>(i);
        }
    for (std::size_t k = 0; k < backed.size(); ++k) {
        restored[places[k]] = std::move(rows[backed[k].second]);
        states[places[k]] = m_itemStates[backed[k].second];
        placeOf[backed[k].second] = static_cast<int>(places[k]);
    }
    rows = std::move(restored);
    m_itemStates = std::move(states);
    Window().EndReorderItems(placeOf);
    RestoreRowPlaces(kept);
    UpdateMultiSelection();
    m_sortBackup.clear();
    m_bSortUndo = 0;
    m_bCanUndo = m_actionStack.empty() ? 0 : 1;
    m_bCanCut = m_cutStack.empty() ? 0 : 1;
    m_doc.UpdateEditMark();
}

// =============================================================================================
// Rows named by index

CRowListLogic::RowPlaces CRowListLogic::NoteRowPlaces() const
{
    RowPlaces places;
    places.rows = {ItemRow(m_nLoadedRow),        ItemRow(m_nTrackRow),
                   ItemRow(m_doc.m_nRangeFirst), ItemRow(m_doc.m_nRangeLast),
                   ItemRow(m_doc.m_nCurRow),     ItemRow(m_doc.m_nTrackFirstRow)};
    for (int item : m_doc.m_itemQueue)
        places.queued.push_back(ItemRow(item));
    places.direction = RangeDirection();
    return places;
}

void CRowListLogic::RestoreRowPlaces(const RowPlaces& places)
{
    // The track's next frames lie on the side of its first row where the loaded row (or else
    // its last frame row) is; a sort that moved that row to the other side turns the track.
    auto side = [this] {
        const int first = m_doc.m_nRangeFirst;
        auto of = [first](int item) {
            return item == first || item < 0 ? 0 : item > first ? 1 : -1;
        };
        return first < 0 ? 0 : of(m_nLoadedRow) ? of(m_nLoadedRow) : of(m_doc.m_nRangeLast);
    };
    const int before = side();

    std::unordered_map<const CRowRecord*, int> items;
    for (int i = 0; i < ItemCount(); ++i)
        items.emplace(ItemRow(i), i);
    auto find = [&](const CRowRecord* row) {
        const auto it = row ? items.find(row) : items.end();
        return it == items.end() ? -1 : it->second;
    };
    const std::array<int*, 6> indices = {&m_nLoadedRow,        &m_nTrackRow,
                                         &m_doc.m_nRangeFirst, &m_doc.m_nRangeLast,
                                         &m_doc.m_nCurRow,     &m_doc.m_nTrackFirstRow};
    for (std::size_t k = 0; k < indices.size(); ++k)
        if (places.rows[k])
            *indices[k] = find(places.rows[k]);
    // A queued row keeps its place in the queue: the run traces the rows that were chosen.
    std::deque<int> queue;
    for (const CRowRecord* row : places.queued)
        if (const int item = find(row); item >= 0)
            queue.push_back(item);
    m_doc.m_itemQueue = std::move(queue);

    const int after = side();
    const int direction =
        before != 0 && after != 0 && before != after ? -places.direction : places.direction;
    m_pUpwardRange = direction < 0 ? ItemRow(m_doc.m_nRangeFirst) : nullptr;
}

int CRowListLogic::RangeDirection() const
{
    const CRowRecord* first = ItemRow(m_doc.m_nRangeFirst);
    return !first ? 0 : first == m_pUpwardRange ? -1 : 1;
}

bool CRowListLogic::BeforeRangeStart(int item) const
{
    const int first = m_doc.m_nRangeFirst;
    return item < 0 || (RangeDirection() < 0 ? item > first : item < first);
}
