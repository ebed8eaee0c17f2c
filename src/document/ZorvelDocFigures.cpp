// CZorvelDoc: the figure lists of the two layers, the chain slots and the undo records.

#include "document/ZorvelDoc.h"

#include "figure/Element.h"

#include <algorithm>
#include <span>

namespace {

// Both ends of the range count, and SelectDustRemovalKinds walks every id between them, so the ids
// from ID_FIG_BXPAINTSMPL to ID_FIG_ELPAINTVAL must stay contiguous and in that order.
bool IsDustRemovalKind(int kind)
{
    return kind >= ID_FIG_BXPAINTSMPL && kind <= ID_FIG_ELPAINTVAL;
}

// Drops the records that name a figure of the list about to be emptied: a later figure may
// take a freed figure's address, and an undo must never reach it through an old record.
void ForgetRecordsOf(UndoList& undo, const CFigureList& list)
{
    // Records with a null figure are kept. This covers marks and group markers, and also
    // UNDO_REMOVED records, which hold their figure in owned and leave figure null.
    std::erase_if(undo, [&](const CUndoRecord& r) { return r.figure && list.Contains(r.figure); });
}

}  // namespace

ToolEntry* CZorvelDoc::FindToolEntry(int kind, int layer) const
{
    // Forwards to the free function of the same name and adds nothing of its own.
    return ::FindToolEntry(kind, layer);
}

ToolEntry* CZorvelDoc::FindToolEntryAnyLayer(int kind, int& layer) const
{
    return ::FindToolEntryAnyLayer(kind, layer);
}

CFigureList& CZorvelDoc::ListOf(const ToolEntry& entry)
{
    // The array is picked by the entry's own layer, not by a caller's layer. Nothing checks
    // entry.index here; GetFigureList checks it before calling.
    return entry.layer == LAYER_REF ? m_refFigures[static_cast<std::size_t>(entry.index)]
                                    : m_bmpFigures[static_cast<std::size_t>(entry.index)];
}

CFigureList* CZorvelDoc::GetFigureList(int kind, int layer)
{
    const ToolEntry* entry = FindToolEntry(kind, layer);
    // Returns null for an unknown kind or for an index outside the requested layer's array
    // (kRefKindCount or kBmpKindCount).
    if (!entry || entry->index < 0 ||
        entry->index >= (layer == LAYER_REF ? kRefKindCount : kBmpKindCount))
        return nullptr;
    return &ListOf(*entry);
}

CFigureList* CZorvelDoc::GetShownFigureList(int kind, int layer)
{
    const ToolEntry* entry = FindToolEntry(kind, layer);
    // The entry is looked up twice: once here for its shown flag, and again inside GetFigureList.
    return entry && entry->shown ? GetFigureList(kind, layer) : nullptr;
}

CFigureList* CZorvelDoc::FindFigureList(const CElement* figure, int& layer)
{
    if (!figure)
        return nullptr;
    // The image layer is searched before the reference layer. Finding the figure switches the
    // active layer to the one that holds it, which also shows that layer and swaps its toolbars
    // through the host.
    for (int l : {LAYER_BMP, LAYER_REF}) {
        for (CFigureList& list : l == LAYER_BMP ? std::span<CFigureList>(m_bmpFigures)
                                                : std::span<CFigureList>(m_refFigures)) {
            if (!list.Contains(figure))
                continue;
            layer = l;
            if (m_nActiveLayer != l)
                SetActiveLayer(l);
            return &list;
        }
    }
    return nullptr;
}

// Searches only the given layer and never switches the active layer, so popping undo records
// leaves the user's layer alone.
CFigureList* CZorvelDoc::ListHolding(int layer, const CElement* figure)
{
    if (!figure)
        return nullptr;
    for (CFigureList& list : layer == LAYER_REF ? std::span<CFigureList>(m_refFigures)
                                                : std::span<CFigureList>(m_bmpFigures))
        if (list.Contains(figure))
            return &list;
    return nullptr;
}

int CZorvelDoc::SetActiveLayer(int layer)
{
    // Any value other than LAYER_REF becomes LAYER_BMP. The result is mirrored into the global
    // ActiveLayer and returned.
    m_nActiveLayer = layer == LAYER_REF ? LAYER_REF : LAYER_BMP;
    ActiveLayer = m_nActiveLayer;
    Host().ShowLayer(m_nActiveLayer);
    Host().SwitchLayerToolBars(m_nActiveLayer);
    return m_nActiveLayer;
}

FigureList CZorvelDoc::ShownLayerFigures(int layer) const
{
    FigureList figures;
    // Walks the layer's tool-table rows in [first, end). Figures come out grouped by kind in table
    // order, and hidden kinds are skipped. The pointers are not owned and are only valid until the
    // lists change.
    const int first = layer == LAYER_REF ? m_nRefFirst : m_nBmpFirst;
    const int end = layer == LAYER_REF ? m_nRefEnd : m_nBmpEnd;
    for (int row = first; row < end; ++row) {
        const ToolEntry& entry = theToolTable[static_cast<std::size_t>(row)];
        if (!entry.shown)
            continue;
        const CFigureList& list = layer == LAYER_REF
                                      ? m_refFigures[static_cast<std::size_t>(entry.index)]
                                      : m_bmpFigures[static_cast<std::size_t>(entry.index)];
        for (const auto& f : list)
            figures.push_back(f.get());
    }
    return figures;
}

void CZorvelDoc::RebuildVisibleFigureLists()
{
    // The image layer's figures come first, then the reference layer's. This runs after every list
    // change so m_visibleFigures never keeps a pointer to a removed figure.
    m_visibleFigures = ShownLayerFigures(LAYER_BMP);
    FigureList ref = ShownLayerFigures(LAYER_REF);
    m_visibleFigures.insert(m_visibleFigures.end(), ref.begin(), ref.end());
}

void CZorvelDoc::ClearToolFigureCounts()
{
    ResetToolEntries(LAYER_BMP);
}

void CZorvelDoc::ClearRefFigureCounts()
{
    ResetToolEntries(LAYER_REF);
}

void CZorvelDoc::SelectDustRemovalKinds(const ToolEntry* entry)
{
    if (!entry || !IsDustRemovalKind(entry->kind))
        return;
    // Every other kind in the dust-removal range that has an image-layer entry is selected and
    // refreshed. The lookup always uses LAYER_BMP, even for an entry of the other layer.
    for (int kind = ID_FIG_BXPAINTSMPL; kind <= ID_FIG_ELPAINTVAL; ++kind) {
        ToolEntry* other = FindToolEntry(kind, LAYER_BMP);
        if (!other || other == entry)
            continue;
        other->selected = 1;
        Host().UpdateKind(*other);
    }
}

void CZorvelDoc::RefreshKind(ToolEntry& entry, bool add)
{
    // With add true the host is told of the kind before it is updated; RegisterFigure passes true.
    if (add)
        Host().AddKind(entry);
    Host().UpdateKind(entry);
    SelectDustRemovalKinds(&entry);
}

CElement** CZorvelDoc::GetChainSlot(int kind, int layer)
{
    // ID_FIG_CHAIN has one slot per layer: index 1 for the reference layer, 0 otherwise. The other
    // kinds ignore the layer: ID_FIG_COSCON+2 maps to index 2, and ID_FIG_CTRACE to index 5. A
    // null result means the kind has no slot.
    if (kind == ID_FIG_CHAIN)
        return &m_chainSlots[layer == LAYER_REF ? 1 : 0];
    if (kind >= ID_FIG_COSCON && kind <= ID_FIG_CSTEREO)
        return &m_kindChainSlots[static_cast<std::size_t>(kind - ID_FIG_COSCON)];
    if (kind == ID_FIG_CTRACE)
        return &m_kindChainSlots[5];
    return nullptr;
}

void CZorvelDoc::SetChainSlot(int kind, CElement* figure, int layer)
{
    // Kinds without a slot are ignored without notice.
    if (CElement** slot = GetChainSlot(kind, layer))
        *slot = figure;
}

void CZorvelDoc::ForgetSlotsOf(const CElement* figure)
{
    // Clears every slot in both arrays that names the figure. Callers do this before the figure is
    // freed or handed to an undo record.
    for (CElement*& slot : m_chainSlots)
        if (slot == figure)
            slot = nullptr;
    for (CElement*& slot : m_kindChainSlots)
        if (slot == figure)
            slot = nullptr;
}

void CZorvelDoc::ForgetSlotsIn(const CFigureList& list)
{
    // The list-wide form of ForgetSlotsOf, used before a whole list is cleared.
    for (CElement*& slot : m_chainSlots)
        if (slot && list.Contains(slot))
            slot = nullptr;
    for (CElement*& slot : m_kindChainSlots)
        if (slot && list.Contains(slot))
            slot = nullptr;
}

bool CZorvelDoc::CountsFigure(const ToolEntry& entry, const CElement& figure)
{
    // A chain point with a predecessor is not counted, so a chain of four points counts once.
    // Every figure of any other kind counts.
    return !(entry.kind == ID_FIG_CHAIN && figure.GetPrev());
}

int CZorvelDoc::CountOf(const ToolEntry& entry, const CFigureList& list)
{
    return static_cast<int>(std::count_if(list.begin(), list.end(),
                                          [&](const auto& f) { return CountsFigure(entry, *f); }));
}

void CZorvelDoc::KeepNeighboursIn(const CFigureList& list, CElement& figure)
{
    // Cuts a link to a neighbour that is no longer in the list, for example one removed while this
    // figure sat in an undo record. This runs before Relink.
    if (figure.GetPrev() && !list.Contains(figure.GetPrev()))
        figure.SetPrev(nullptr);
    if (figure.GetNext() && !list.Contains(figure.GetNext()))
        figure.SetNext(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Adding and removing figures

CElement* CZorvelDoc::RegisterFigure(std::unique_ptr<CElement> figure, int select, int keepSlot)
{
    if (!figure)
        return nullptr;
    const int kind = figure->GetKind();
    // layer goes in as the active layer and may come back as the layer whose entry was found; that
    // is why it is compared with m_nActiveLayer below.
    int layer = m_nActiveLayer;
    ToolEntry* entry = FindToolEntryAnyLayer(kind, layer);
    if (!entry)
        return nullptr;
    // Marking the kind shown makes ShownLayerFigures include the new figure.
    entry->shown = 1;
    if (layer != m_nActiveLayer)
        SetActiveLayer(layer);
    if (CountsFigure(*entry, *figure))
        ++entry->count;
    if (entry->selectOnAdd && select)
        entry->selected = 1;
    RefreshKind(*entry, true);

    CFigureList& list = ListOf(*entry);
    std::size_t position = list.size();
    // A figure whose predecessor is in the list goes right after it; otherwise it is appended.
    // IndexOf returning size or more means the predecessor is absent. Example: list [A,B,C] and
    // prev B gives index 1, position 2, and the list becomes [A,B,new,C].
    if (CElement* prev = figure->GetPrev()) {
        const std::size_t i = list.IndexOf(prev);
        if (i < list.size())
            position = i + 1;
    }
    CElement* added = list.Insert(position, std::move(figure));
    CElement** slot = nullptr;
    if (added->IsChain()) {
        slot = GetChainSlot(kind, layer);
        // A nonzero keepSlot leaves the slot on its current figure. The record still carries the
        // slot, so undo can step it back.
        if (slot && !keepSlot)
            *slot = added;
    }
    // Only raw pointers go into the record, because the figure stays owned by its list.
    PushUndoRecord(GetUndoList(layer), UNDO_ADDED, kind, &list, nullptr, added, slot);
    RebuildVisibleFigureLists();
    return added;
}

int CZorvelDoc::RemoveFigure(CElement* figure)
{
    int layer = LAYER_BMP;
    // Also reports the layer, and may switch the active layer.
    CFigureList* list = FindFigureList(figure, layer);
    if (!list)
        return 0;
    const int kind = figure->GetKind();
    if (ToolEntry* entry = FindToolEntry(kind, layer)) {
        // The count never drops below zero.
        if (CountsFigure(*entry, *figure) && entry->count > 0)
            --entry->count;
        if (entry->selectOnAdd)
            entry->selected = 1;
        Host().UpdateKind(*entry);
        SelectDustRemovalKinds(entry);
    }
    CElement** slot = figure->IsChain() ? GetChainSlot(kind, layer) : nullptr;
    // The end of a chain steps back; so does a slot that held the figure itself.
    if (slot && (!figure->GetNext() || *slot == figure))
        *slot = figure->GetPrev();
    // Runs after the step-back, so only slots still naming the figure (such as another layer's)
    // are cleared.
    ForgetSlotsOf(figure);
    // The record takes the figure out of the list and owns it from here on. The caller's pointer
    // stays valid only while the record lives.
    PushUndoRecord(GetUndoList(layer), UNDO_REMOVED, kind, list, nullptr, figure, slot);
    RebuildVisibleFigureLists();
    // Returns 1 when the figure was in a list; figures in no list give 0 and are left untouched.
    return 1;
}

void CZorvelDoc::PushUndoRecord(UndoList& undo, int action, int kind, CFigureList* list,
                                std::unique_ptr<CElement> owned, CElement* figure, CElement** slot)
{
    CUndoRecord record;
    record.action = action;
    record.kind = kind;
    record.list = list;
    record.slot = slot;
    if (action == UNDO_REMOVED) {
        // The figure leaves its list for the record; its neighbours close the gap.
        if (list && figure && list->Contains(figure)) {
            // The list's order before removal is kept so PopUndoRecord can find where to put the
            // figure back.
            for (const auto& f : *list)
                record.listCopy.push_back(f.get());
            owned = list->Take(figure);
        }
        if (owned)
            owned->Unlink();
    } else {
        // For the other actions only the pointer is kept. Any owned copy passed in, such as an
        // UNDO_CHANGED earlier state, goes into owned below.
        record.figure = figure;
    }
    record.owned = std::move(owned);
    undo.push_back(std::move(record));
}

void CZorvelDoc::ClearUndoList(UndoList& undo)
{
    undo.clear();
}

CUndoRecord CZorvelDoc::PopUndoRecord(UndoList& undo)
{
    // An empty stack gives a default-constructed record.
    if (undo.empty())
        return {};
    CUndoRecord record = std::move(undo.back());
    undo.pop_back();
    // Storage is released once the stack empties.
    if (undo.empty())
        undo.shrink_to_fit();
    // The layer comes from which of the two stacks undo is.
    const int layer = LayerOfUndoList(undo);

    switch (record.action) {
        case UNDO_CHANGED:
            if (CFigureList* list = ListHolding(layer, record.figure); list && record.owned) {
                // owned holds the figure's earlier state. It is copied back only when the live
                // figure is still on that layer.
                record.figure->CopyFrom(*record.owned);
                KeepNeighboursIn(*list, *record.figure);
                record.figure->Relink();
            }
            // The earlier state is dropped even when it was not applied.
            record.owned.reset();
            break;
        case UNDO_REMOVED:
            if (record.owned && record.list) {
                // Back after the nearest figure that stood before it and is still there.
                CFigureList& list = *record.list;
                // Example: the snapshot is [A,B,X,C] and B has since been deleted. The walk back
                // from X misses B, finds A at index 0, and X goes in at position 1. If no earlier
                // figure is left, X goes to the front.
                const auto at =
                    std::find(record.listCopy.begin(), record.listCopy.end(), record.owned.get());
                std::size_t position = 0;
                for (auto it = at; it != record.listCopy.begin();) {
                    --it;
                    const std::size_t i = list.IndexOf(*it);
                    if (i < list.size()) {
                        position = i + 1;
                        break;
                    }
                }
                CElement* restored = list.Insert(position, std::move(record.owned));
                KeepNeighboursIn(list, *restored);
                restored->Relink();
                // If the restored point follows the figure the slot holds, the slot moves forward
                // to it, undoing RemoveFigure's step-back.
                if (record.slot && restored->GetPrev() && restored->GetPrev() == *record.slot)
                    *record.slot = restored;
                // The restored figure is returned so UndoLayer can pass it to the views.
                record.figure = restored;
            }
            record.listCopy.clear();
            break;
        case UNDO_SLOT:
            // The slot is set back only to null or to a figure still on the layer.
            if (record.slot && (!record.figure || ListHolding(layer, record.figure)))
                *record.slot = record.figure;
            break;
        case UNDO_ADDED:
        case UNDO_FROM_FILE:
            if (record.list && record.list->Contains(record.figure)) {
                if (record.slot && *record.slot == record.figure)
                    *record.slot = record.figure->GetPrev();
                ForgetSlotsOf(record.figure);
                // The unique_ptr returned by Take is discarded, which destroys the figure.
                record.list->Take(record.figure);  // deleted here
            } else if (record.slot && *record.slot == record.figure) {
                *record.slot = nullptr;
            }
            // The returned record never carries a pointer to a freed figure.
            record.figure = nullptr;
            break;
        default:
            break;
    }
    RebuildVisibleFigureLists();
    return record;
}

int CZorvelDoc::UndoLayer(int layer)
{
    UndoList& undo = GetUndoList(layer);
    if (undo.empty())
        return 0;
    // Records are pushed START ... END, so an END popped first opens a group, and popping
    // continues up to its START.
    bool groupOpen = false;
    while (!undo.empty()) {
        // Outside a group, one record is undone, but UNDO_FROM_FILE records keep the loop going.
        // Example: a stack [MARK, FF a, FF b] pops b, then a, then MARK; MARK's kind is
        // ID_FIG_NONE and its action is not UNDO_FROM_FILE, so the loop stops there.
        CUndoRecord record = PopUndoRecord(undo);
        if (record.action == UNDO_GROUP_END) {
            groupOpen = true;
            continue;
        }
        if (record.action == UNDO_GROUP_START)
            break;
        if (record.kind != ID_FIG_NONE) {
            if (m_nActiveLayer != layer)
                SetActiveLayer(layer);
            if (ToolEntry* entry = FindToolEntry(record.kind, layer)) {
                if (entry->selectOnAdd)
                    entry->selected = 1;
                // Counted again from the list: a chain counts once, by its first point.
                const int before = entry->count;
                entry->count = CountOf(*entry, ListOf(*entry));
                switch (record.action) {
                    case UNDO_ADDED:
                        if (record.kind == ID_FIG_CTRACE) {
                            int extend = 1;
                            // extend is passed by address to the views.
                            UpdateAllViews(nullptr, HINT_STEP_UP_RANGE, &extend);
                        } else if (record.kind == ID_FIG_SAMPLING) {
                            UpdateAllViews(nullptr, HINT_SAMPLING_AVERAGE);
                        }
                        break;
                    case UNDO_REMOVED:
                        // When a kind's count rises from zero, the host is given the kind's row
                        // again.
                        if (before == 0 && entry->count > 0)
                            Host().AddKind(*entry);
                        if (record.kind == ID_FIG_SAMPLING)
                            UpdateAllViews(nullptr, HINT_SAMPLING_AVERAGE, record.figure);
                        break;
                    case UNDO_FROM_FILE:
                        if (record.kind == ID_FIG_SAMPLING)
                            UpdateAllViews(nullptr, HINT_SAMPLING_AVERAGE);
                        break;
                    default:
                        break;
                }
                Host().UpdateKind(*entry);
                SelectDustRemovalKinds(entry);
            }
        }
        if (record.action != UNDO_FROM_FILE && !groupOpen)
            break;
    }
    RebuildVisibleFigureLists();
    UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
    // Returns 1 whenever anything was popped, 0 on an empty stack.
    return 1;
}

void CZorvelDoc::ResetReferenceFigures()
{
    // Figures held by reference-layer undo records forget their image too, so a restored figure
    // carries no old image.
    for (CFigureList& list : m_refFigures)
        for (const auto& f : list)
            f->ForgetImage();
    for (CUndoRecord& record : m_undoRef)
        if (record.owned)
            record.owned->ForgetImage();
}

void CZorvelDoc::ClearKindFigures(ToolEntry* entry, int keepRow)
{
    if (!entry)
        return;
    CFigureList& list = ListOf(*entry);
    // Slots and records are dropped before Clear frees the figures, so neither is left naming a
    // freed one.
    ForgetSlotsIn(list);
    ForgetRecordsOf(m_undoBmp, list);
    ForgetRecordsOf(m_undoRef, list);
    list.Clear();
    RebuildVisibleFigureLists();
    entry->count = 0;
    // keepRow keeps the host row, selected and empty; otherwise the kind is hidden and its row
    // removed.
    if (keepRow) {
        entry->selected = 1;
        Host().UpdateKind(*entry);
    } else {
        entry->shown = 0;
        Host().RemoveKind(entry->kind, entry->layer);
    }
}

void CZorvelDoc::ClearImageFigures()
{
    // ReloadCurrentImage sets this flag while it refreshes, so reloading the same image keeps the
    // figures.
    if (m_bKeepFigures)
        return;
    for (CFigureList& list : m_bmpFigures)
        list.Clear();
    RebuildVisibleFigureLists();
    // Chain slot 0 and kind slots 0 to 4 belong to the image layer. Clearing the whole stack makes
    // a per-record purge unneeded.
    m_chainSlots[0] = nullptr;
    for (std::size_t i = 0; i < 5; ++i)
        m_kindChainSlots[i] = nullptr;
    m_undoBmp.clear();
    ClearToolFigureCounts();
    Host().RemoveLayerKinds(LAYER_BMP);
    m_nChainTailMark = 0;
    m_nTracerRestartMark = -1;
}

void CZorvelDoc::ClearReferenceFigures()
{
    // The reference-layer counterpart of ClearImageFigures. It also resets sampling and tells the
    // views the reference state changed; slot 1 and kind slot 5 are this layer's.
    for (CFigureList& list : m_refFigures)
        list.Clear();
    RebuildVisibleFigureLists();
    ClearRefFigureCounts();
    Host().RemoveLayerKinds(LAYER_REF);
    ResetSampling();
    UpdateAllViews(nullptr, HINT_REFERENCE_STATE);
    m_chainSlots[1] = nullptr;
    m_kindChainSlots[5] = nullptr;
    m_undoRef.clear();
}
