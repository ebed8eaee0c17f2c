#pragma once
// What the document asks of the application shell: the drawing-tool bars, the figure-kind bar,
// the file tool bar, the upper image tool bar, the tool panes, the folder histories, the
// recent-file list and the new-document command. The app derives from this class and hands
// the document its object; every operation does nothing by default, and the folder histories,
// the paint colour and the load-report flag are then kept here, so the document works (and is
// tested) without a window.

#include "image/Dib.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CZorvelDoc;
struct ToolEntry;

// The scale dialog of the calculation panes: the reference length and the averaging option.
struct ScaleDialogResult {
    double length = 0.0;
    bool average = false;
};

class CDocumentHost {
public:
    virtual ~CDocumentHost() = default;

    // ----- main frame
    // The "Diagnosis" and "Draw tools" bars take the tool sets of the layer (0 image, 1 reference).
    virtual void SwitchLayerToolBars(int layer) {}
    // Copies the edits of the shown tool pane into the document's parameter record.
    virtual void CommitPaneParams() {}
    // Shows tool pane `kind` (0..7) and returns the kind shown before.
    virtual int SwitchToolPane(int kind) { return kind; }
    // The application's new-document command: asks the point-file question (unless the
    // document skips it) and renews the document and its views. The default does the
    // document's part.
    virtual void NewDocumentCommand(CZorvelDoc& doc);

    // ----- figure-kind bar (CImageToolLower)
    // Inserts the kind's row when it is missing.
    virtual void AddKind(const ToolEntry& entry) {}
    // Refreshes the kind's row (count, selection, shown state); drops it when the kind has no
    // figures, unless it is a kind that always keeps its row.
    virtual void UpdateKind(const ToolEntry& entry) {}
    virtual void RemoveKind(int kind, int layer) {}
    virtual void RemoveLayerKinds(int layer) {}
    // The bar shows the active layer.
    virtual void ShowLayer(int layer) {}
    // The box-tracking pane's fixed-size moving-box option.
    virtual bool FixedMovingBoxes() const { return false; }

    // ----- file tool bar
    virtual void FillPatternCombo(const std::vector<std::string>& patterns, int selected) {}
    virtual void FillFolderCombo(const std::vector<std::string>& folders) {}

    // ----- upper image tool bar
    virtual COLORREF GetPaintColor() const { return m_paintColor; }
    virtual void SetPaintColor(COLORREF color) { m_paintColor = color; }

    // ----- calculation panes
    // The scale dialog, showing `length`; nothing when cancelled.
    virtual std::optional<ScaleDialogResult> AskScaleLength(double length) { return {}; }

    // ----- application
    // A folder history by its profile name ("DirHistBar", "DirHistRef" ...), ten entries at most.
    virtual std::vector<std::string>& FolderHistory(std::string_view name);
    virtual void AddToRecentFileList(const std::string& path) {}
    // While on, a successful point-file read is reported.
    virtual bool LoadReport() const { return m_bLoadReport; }
    virtual void SetLoadReport(bool on) { m_bLoadReport = on; }

private:
    std::map<std::string, std::vector<std::string>, std::less<>> m_histories;
    COLORREF m_paintColor = 0;
    bool m_bLoadReport = true;
};
