/*
 * Keeps the figure-kind list's rows in step with the tool-table entries they point to, and tells
 * an optional View what changed. Entry flags flow into rows through AddKind, UpdateKind and
 * RecountSelection. User actions such as ToggleRow, OnLayerCheck and CheckRow flow back by writing
 * the entry's shown flag, and RefreshVisibleFigures then has the document rebuild its figure lists
 * and redraw. Adding, updating, removing and selecting rows end in Recompute, so the
 * selected-and-shown count that gates registration stays current. RemoveLayerKinds and RemoveKind
 * do nothing until a view is set.
 */
#include "shell/FigureKindBar.h"

#include "document/ZorvelDoc.h"
#include "figure/ToolTable.h"
#include "platform/Numbers.h"
#include "shell/ShellDoc.h"

#include <algorithm>

// One instance, built on the first call and kept for the program's life, so every caller shares
// its rows and layer state.
CFigureKindBar& FigureKindBar()
{
    static CFigureKindBar bar;
    return bar;
}

// Kinds in the first group keep an empty row on any layer, the basic shapes keep it only on
// LAYER_BMP, and every other kind loses its row when its count drops to 0.
bool KeepsEmptyKindRow(int kind, int layer)
{
    switch (kind) {
        case ID_FIG_LREF:
        case ID_FIG_TREF:
        case ID_FIG_DEND:
        case ID_FIG_COSCON:
        case ID_FIG_CBASE:
        case ID_FIG_CRESTART:
        case ID_FIG_TREFREF:
            return true;
        case ID_FIG_DOT:
        case ID_FIG_LINE:
        case ID_FIG_BOX:
        case ID_FIG_ELLIPSE:
        case ID_FIG_TSHAPE:
        case ID_FIG_HSHAPE:
            return layer == LAYER_BMP;
        default:
            return false;
    }
}

void CFigureKindBar::SetDocument(CZorvelDoc* doc, CShellDocExtras* extras)
{
    m_doc = doc;
    m_extras = extras;
}

// A whole-list refresh, needed after rows are inserted or erased because the indexes of later rows
// shift; without a view the call is dropped.
void CFigureKindBar::Reset()
{
    if (m_view)
        m_view->RowsReset();
}

// Out-of-range rows, including -1, are ignored, so callers need no check of their own.
void CFigureKindBar::Changed(int row)
{
    if (m_view && row >= 0 && row < RowCount())
        m_view->RowChanged(row);
}

// m_ready only ever turns true here; the view reads the layer values before it redraws the rows.
void CFigureKindBar::InitKindList()
{
    m_ready = true;
    if (m_view) {
        m_view->ShowLayerValues();
        m_view->RowsReset();
    }
}

// Matches by the entry's address, not its kind, so two entries of the same kind get separate rows;
// -1 when the entry has no row.
int CFigureKindBar::FindRow(const ToolEntry* entry) const
{
    for (int i = 0; i < RowCount(); ++i)
        if (m_rows[static_cast<std::size_t>(i)].entry == entry)
            return i;
    return -1;
}

// The row must be in range, since RowAt does no check; the result runs from 1 to 8. Example: a
// checked, unmarked row on LAYER_REF gives 1 + 1 + 0 + 4 = 6, and an unchecked, marked row on
// another layer gives 1 + 0 + 2 + 0 = 3.
int CFigureKindBar::StateImage(int row) const
{
    const Row& r = RowAt(row);
    return 1 + (r.checked ? 1 : 0) + (r.marked ? 2 : 0) + (r.entry->layer == LAYER_REF ? 4 : 0);
}

std::string CFigureKindBar::NameText(int row) const
{
    return RowAt(row).entry->name;
}

std::string CFigureKindBar::CountText(int row) const
{
    return platform::Format("%d", RowAt(row).entry->count);
}

// Counts check marks, not the entries' shown flags; the two can differ between a flag change and
// the next RecountSelection.
int CFigureKindBar::ShownRowCount(int layer) const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [layer](const Row& r) {
        return r.checked && r.entry->layer == layer;
    }));
}

// A row counts only when it is selected in the list and its entry is both shown and selected;
// RegisterSelectedKinds does nothing while the count is 0.
void CFigureKindBar::Recompute()
{
    m_selectedAndShown =
        static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) {
            return r.selected && r.entry->shown && r.entry->selected;
        }));
}

// An existing row keeps its check mark and red fill and takes only the list selection from the
// entry. A new row takes all three from the entry and forces a full Reset because the list grew.
// Always returns 1.
int CFigureKindBar::AddKind(ToolEntry& entry)
{
    int row = FindRow(&entry);
    if (row < 0) {
        Row r;
        r.entry = &entry;
        r.checked = entry.shown != 0;
        r.marked = entry.selected != 0;
        m_rows.push_back(r);
        row = RowCount() - 1;
        Reset();
    }
    m_rows[static_cast<std::size_t>(row)].selected = entry.selected != 0;
    Recompute();
    Changed(row);
    if (m_view)
        m_view->EnsureVisible(row);
    return 1;
}

// An entry without a row changes nothing but the count. Example: a basic shape on LAYER_REF whose
// count falls to 0 loses its row, while the same kind on LAYER_BMP keeps a row showing count 0.
void CFigureKindBar::UpdateKind(ToolEntry& entry)
{
    const int row = FindRow(&entry);
    if (row >= 0) {
        if (entry.count == 0 && !KeepsEmptyKindRow(entry.kind, entry.layer)) {
            m_rows.erase(m_rows.begin() + row);
            Reset();
        } else {
            Row& r = m_rows[static_cast<std::size_t>(row)];
            r.selected = entry.selected != 0;
            r.marked = entry.selected != 0;
            r.checked = entry.shown != 0;
            Changed(row);
        }
    }
    Recompute();
}

// Kind 0 means every kind of the layer. When nothing matches, the call returns before touching any
// row or the view.
void CFigureKindBar::RemoveRows(int layer, int kind)
{
    const auto gone = std::remove_if(m_rows.begin(), m_rows.end(), [layer, kind](const Row& r) {
        return r.entry->layer == layer && (kind == 0 || r.entry->kind == kind);
    });
    if (gone == m_rows.end())
        return;
    m_rows.erase(gone, m_rows.end());
    // The rows left are added again: each takes its entry's state.
    for (Row& r : m_rows) {
        r.checked = r.entry->shown != 0;
        r.marked = r.entry->selected != 0;
        r.selected = r.entry->selected != 0;
    }
    // One Reset after the erase and the resync, since the remaining rows may have moved to new
    // indexes.
    Reset();
}

// Without a view the rows are left as they are and only nothing is recounted either.
void CFigureKindBar::RemoveLayerKinds(int layer)
{
    if (!m_view)
        return;
    RemoveRows(layer, 0);
    Recompute();
}

// Only rows matching both the kind and the layer go, and a kind of 0 passed here takes the whole
// layer.
void CFigureKindBar::RemoveKind(int kind, int layer)
{
    if (!m_view)
        return;
    RemoveRows(layer, kind);
    Recompute();
}

// Brings each check mark back to its entry's shown flag and repaints only the rows that changed.
// Each layer's box is set from whether any of its entries is shown, index 1 for LAYER_REF and 0
// for every other layer, so a layer with no rows ends up unticked.
void CFigureKindBar::RecountSelection()
{
    bool any[2] = {false, false};
    for (int i = 0; i < RowCount(); ++i) {
        Row& r = m_rows[static_cast<std::size_t>(i)];
        const bool shown = r.entry->shown != 0;
        if (r.checked != shown) {
            r.checked = shown;
            Changed(i);
        }
        if (shown)
            any[r.entry->layer == LAYER_REF ? 1 : 0] = true;
    }
    m_layerShown[0] = any[0];
    m_layerShown[1] = any[1];
    Recompute();
}

// Counts ID_FIG_CHAIN and any kind id numbered from ID_FIG_COSCON up to ID_FIG_CGUIDE. It reads
// the entries' shown flags, not the check marks.
int CFigureKindBar::AnyChainKindVisible() const
{
    for (const Row& r : m_rows) {
        const int kind = r.entry->kind;
        if (r.entry->shown &&
            (kind == ID_FIG_CHAIN || (kind >= ID_FIG_COSCON && kind <= ID_FIG_CGUIDE)))
            return 1;
    }
    return 0;
}

// The rebuild comes before the redraw hint so the views draw from the new lists; without a
// document nothing happens.
void CFigureKindBar::RefreshVisibleFigures()
{
    if (!m_doc)
        return;
    m_doc->RebuildVisibleFigureLists();
    m_doc->UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
}

// No Changed call here, because the view itself reported this selection and only the count needs
// recomputing.
void CFigureKindBar::SetRowSelected(int row, bool selected)
{
    if (row < 0 || row >= RowCount())
        return;
    m_rows[static_cast<std::size_t>(row)].selected = selected;
    Recompute();
}

// The row must be in range, since there is no check. Returns whether the mark changed, so callers
// can count changes; recounting and refreshing the figures are left to the caller.
bool CFigureKindBar::CheckRow(int row)
{
    Row& r = m_rows[static_cast<std::size_t>(row)];
    if (r.checked)
        return false;
    r.checked = true;
    r.entry->shown = 1;
    Changed(row);
    return true;
}

bool CFigureKindBar::UncheckRow(int row)
{
    Row& r = m_rows[static_cast<std::size_t>(row)];
    if (!r.checked)
        return false;
    r.checked = false;
    r.entry->shown = 0;
    Changed(row);
    return true;
}

// Touches only the row, never the entry, so the next UpdateKind or RemoveRows resets the fill from
// the entry's selected flag.
bool CFigureKindBar::MarkRow(int row)
{
    Row& r = m_rows[static_cast<std::size_t>(row)];
    if (r.marked)
        return false;
    r.marked = true;
    Changed(row);
    return true;
}

bool CFigureKindBar::UnmarkRow(int row)
{
    Row& r = m_rows[static_cast<std::size_t>(row)];
    if (!r.marked)
        return false;
    r.marked = false;
    Changed(row);
    return true;
}

// Any layer other than LAYER_REF is treated as LAYER_BMP. Returns the number of rows whose check
// mark was newly set; OnLayerCheck refreshes figures only when that is nonzero.
int CFigureKindBar::ShowLayerRows(int layer)
{
    layer = layer == LAYER_REF ? LAYER_REF : LAYER_BMP;
    int changed = 0;
    for (int i = 0; i < RowCount(); ++i)
        if (RowAt(i).entry->layer == layer && CheckRow(i))
            ++changed;
    RecountSelection();
    // Ticked even when the layer has no row yet: the user's tick stands.
    m_layerShown[layer] = true;
    if (m_view)
        m_view->ShowLayerCheck(layer);
    return changed;
}

// Unlike ShowLayerRows, this neither folds the layer nor touches its box; OnLayerCheck unticks the
// box afterwards.
int CFigureKindBar::HideLayerRows(int layer)
{
    int changed = 0;
    for (int i = 0; i < RowCount(); ++i)
        if (RowAt(i).entry->layer == layer && UncheckRow(i))
            ++changed;
    return changed;
}

// Flips the check mark and the entry's shown flag each on its own. Example: checking the first row
// of a layer with none checked ticks the layer's box, and unchecking its last checked row
// (ShownRowCount 0) unticks it; any other toggle leaves the box alone. Figures are refreshed on
// every toggle.
void CFigureKindBar::ToggleRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    Row& r = m_rows[static_cast<std::size_t>(row)];
    // An index into m_layerShown, 1 for LAYER_REF and 0 otherwise, kept apart from the entry's
    // layer value passed to ShownRowCount.
    const int layer = r.entry->layer == LAYER_REF ? 1 : 0;
    r.checked = !r.checked;
    r.entry->shown = r.entry->shown ? 0 : 1;
    const int shownRows = ShownRowCount(r.entry->layer);
    if (r.checked || shownRows == 0) {
        // The layer's box follows: ticked with its first shown row, unticked with its last.
        m_layerShown[layer] = r.checked;
        RecountSelection();
        if (m_view)
            m_view->ShowLayerCheck(layer);
    }
    Changed(row);
    RefreshVisibleFigures();
}

// Also sets the document's active layer. ShowLayer is the variant for a change that came from the
// document, and it does not call back into it.
void CFigureKindBar::OnLayerRadio(int layer)
{
    layer = layer == LAYER_REF ? LAYER_REF : LAYER_BMP;
    m_layer = layer;
    // The document's active layer; it has the bar show it and the layer bars load their sets.
    if (m_doc)
        m_doc->SetActiveLayer(layer);
    if (m_view)
        m_view->ShowLayerValues();
}

void CFigureKindBar::ShowLayer(int layer)
{
    m_layer = layer == LAYER_REF ? LAYER_REF : LAYER_BMP;
    if (m_view)
        m_view->ShowLayerValues();
}

// The layer is folded as in ShowLayerRows. The count is recomputed on both branches, but figures
// are rebuilt only when at least one check mark changed, so ticking a layer that is already fully
// checked does no redraw.
void CFigureKindBar::OnLayerCheck(int layer, bool ticked)
{
    layer = layer == LAYER_REF ? LAYER_REF : LAYER_BMP;
    int changed = 0;
    if (ticked) {
        changed = ShowLayerRows(layer);
    } else {
        changed = HideLayerRows(layer);
        m_layerShown[layer] = false;
        if (m_view)
            m_view->ShowLayerCheck(layer);
    }
    Recompute();
    if (changed)
        RefreshVisibleFigures();
}

namespace {

// The three trace kinds; with trackingOnly set, RegisterSelectedKinds handles only these.
bool IsTrackingKind(int kind)
{
    return kind == ID_FIG_CTRACE || kind == ID_FIG_BOXTRACE || kind == ID_FIG_ELLIPSETRACE;
}

// Kinds whose figures are cleared and whose row is removed right after they are registered.
bool IsEmptiedOnRegistration(int kind)
{
    return kind == ID_FIG_CSTEREO || IsTrackingKind(kind);
}

}  // namespace

// Returns 1 at once when no row is both selected and shown, or when there is no document.
// m_bRegistrationPass is set to 1 and not reset here. A failed registration returns 0 straight
// away and leaves later selected rows untouched. Rows selected in the list whose entry is not
// selected are not registered, and they keep their selection unless they are marked.
int CFigureKindBar::RegisterSelectedKinds(int trackingOnly)
{
    if (m_selectedAndShown == 0 || !m_doc)
        return 1;
    m_doc->m_bRegistrationPass = 1;
    // Registering changes the rows (a kind's row may go): the selection is taken first and each
    // row looked up again when its turn comes.
    std::vector<ToolEntry*> selection;
    for (const Row& r : m_rows)
        if (r.selected)
            selection.push_back(r.entry);
    for (ToolEntry* entry : selection) {
        if (FindRow(entry) < 0)
            continue;
        const int kind = entry->kind;
        if (trackingOnly && !IsTrackingKind(kind))
            continue;
        if (entry->selected) {
            if (!m_doc->RegisterToolFigures(entry, trackingOnly))
                return 0;
            // A box or ellipse trace with the fixed size set uses it up: the flag clears, the
            // views get HINT_TRACKM_ENABLE, and the row keeps its selection and mark.
            if (m_extras && m_extras->fixedSizeSet &&
                (kind == ID_FIG_BOXTRACE || kind == ID_FIG_ELLIPSETRACE)) {
                m_extras->fixedSizeSet = 0;
                m_doc->UpdateAllViews(nullptr, HINT_TRACKM_ENABLE);
                continue;
            }
            if (IsEmptiedOnRegistration(kind)) {
                // Deletes the figures and takes the kind's row out through the document's host.
                m_doc->ClearKindFigures(entry, 0);
                RemoveKind(kind, entry->layer);
                continue;
            }
        }
        // Each row cleared here lowers SelectedAndShownCount through Recompute, one row at a time.
        const int row = FindRow(entry);
        if (row < 0)
            continue;
        Row& r = m_rows[static_cast<std::size_t>(row)];
        if (entry->selected || r.marked) {
            r.selected = false;
            r.marked = false;
            Changed(row);
            Recompute();
        }
    }
    return 1;
}
