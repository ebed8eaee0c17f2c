#pragma once
// The figure-kind bar ("Image Tool Lower", 図形登録) without its window: one list row per
// tool-table row in use, with its check mark (the kind is shown), red fill (marked for
// registration), list selection and layer; the layer radio buttons and the two layer check
// boxes; and the registration of the selected kinds into the document's rows.
//
// The rows name tool-table rows, which live for the whole program. Counts of shown rows are
// derived from the rows whenever they are needed, so they cannot drift.

#include <string>
#include <vector>

class CZorvelDoc;
struct CShellDocExtras;
struct ToolEntry;

class CFigureKindBar {
public:
    class View {
    public:
        virtual ~View() = default;
        // Rows were added, removed or reordered.
        virtual void RowsReset() = 0;
        // One row's texts, state image or selection changed.
        virtual void RowChanged(int row) = 0;
        virtual void EnsureVisible(int row) = 0;
        // The layer radio buttons and the two check boxes show the bar's values.
        virtual void ShowLayerValues() = 0;
        // One layer's check box shows its value; the other controls stay as they are.
        virtual void ShowLayerCheck(int layer) = 0;
    };

    struct Row {
        ToolEntry* entry = nullptr;
        bool checked = false;   // the check mark (the kind's figures are drawn)
        bool marked = false;    // the red fill
        bool selected = false;  // selected in the list
    };

    void SetView(View* view) { m_view = view; }
    bool HasWindow() const { return m_view != nullptr; }
    void SetDocument(CZorvelDoc* doc, CShellDocExtras* extras);

    // The first call marks the list prepared; every call shows the values.
    void InitKindList();
    bool KindListReady() const { return m_ready; }

    // Appends a row for the entry when there is none; selection and count follow the entry.
    int AddKind(ToolEntry& entry);
    // Drops the row of a kind without figures unless the kind always keeps its row; a kept row
    // follows the entry's count, selected and shown flags.
    void UpdateKind(ToolEntry& entry);
    void RemoveLayerKinds(int layer);
    void RemoveKind(int kind, int layer);
    // 1, or 0 when the user cancelled a registration.
    int RegisterSelectedKinds(int trackingOnly);
    void RecountSelection();
    int AnyChainKindVisible() const;
    void RefreshVisibleFigures();

    // ----- the list's rows
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    const Row& RowAt(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    int FindRow(const ToolEntry* entry) const;
    // 1 + shown + 2 x marked + 4 x layer.
    int StateImage(int row) const;
    // Column texts: the kind's name, its count ("%d").
    std::string NameText(int row) const;
    std::string CountText(int row) const;
    // The user changed the list's selection.
    void SetRowSelected(int row, bool selected);

    // ----- row operations (the check mark follows the entry's shown flag; the red fill does
    // not touch the entry)
    bool CheckRow(int row);
    bool UncheckRow(int row);
    bool IsRowMarked(int row) const { return RowAt(row).marked; }
    bool MarkRow(int row);
    bool UnmarkRow(int row);
    // Checks every row of the layer and ticks its box (the other box shows its recounted value
    // at the bar's next refresh); the number of rows changed.
    int ShowLayerRows(int layer);
    int HideLayerRows(int layer);
    // A click on the row's state image.
    void ToggleRow(int row);

    // ----- the bar's controls
    void OnLayerRadio(int layer);
    void OnLayerCheck(int layer, bool ticked);
    // The document's active layer changed: the radio buttons follow.
    void ShowLayer(int layer);

    int Layer() const { return m_layer; }
    bool LayerShown(int layer) const { return m_layerShown[layer == 1 ? 1 : 0]; }
    int ShownRowCount(int layer) const;
    int SelectedAndShownCount() const { return m_selectedAndShown; }

private:
    void Recompute();
    void Changed(int row);
    void Reset();
    void RemoveRows(int layer, int kind);

    View* m_view = nullptr;
    CZorvelDoc* m_doc = nullptr;
    CShellDocExtras* m_extras = nullptr;
    std::vector<Row> m_rows;
    int m_layer = 1;
    bool m_layerShown[2] = {true, true};
    int m_selectedAndShown = 0;
    bool m_ready = false;
};

// The program's figure-kind bar.
CFigureKindBar& FigureKindBar();

// Whether UpdateKind keeps the row of a kind without figures.
bool KeepsEmptyKindRow(int kind, int layer);
