/*
 * Connects the document host's callbacks to the running application: each method forwards to the
 * main frame, its file bar, the figure-kind bar, the upper image tool bar or the shared AppState.
 * Methods that go through the main frame do nothing when there is none, or return the kind they
 * were given. Folder histories, the recent-file list and the load-report flag are kept in
 * AppState, so they are shared by every document.
 */
#include "app/AppDocumentHost.h"

#include "app/MainFrame.h"
#include "app/ZorvelApp.h"
#include "calc/ui/ScaleUnitDialog.h"
#include "figure/ToolTable.h"
#include "shell/AppState.h"
#include "shell/FigureKindBar.h"
#include "shell/ImageToolBar.h"
#include "shell/PaneSwitcher.h"

void CAppDocumentHost::SwitchLayerToolBars(int layer)
{
    if (CMainFrame* frame = m_app.MainFrame())
        frame->ReloadLayerToolSets(layer);
}

void CAppDocumentHost::CommitPaneParams()
{
    CommitShownPaneParams();
}

int CAppDocumentHost::SwitchToolPane(int kind)
{
    CMainFrame* frame = m_app.MainFrame();
    // Without a main frame the requested kind comes back unchanged; for example, asking for kind 3
    // returns 3.
    return frame ? frame->SwitchToolPane(kind) : kind;
}

void CAppDocumentHost::NewDocumentCommand(CZorvelDoc&)
{
    m_app.NewDocument();
}

void CAppDocumentHost::FillPatternCombo(const std::vector<std::string>& patterns, int selected)
{
    if (CMainFrame* frame = m_app.MainFrame())
        frame->FileBar()->SetInputFilters(patterns, selected);
}

void CAppDocumentHost::FillFolderCombo(const std::vector<std::string>& folders)
{
    if (CMainFrame* frame = m_app.MainFrame())
        frame->FileBar()->FillFolderCombo(folders);
}

std::vector<std::string>& CAppDocumentHost::FolderHistory(std::string_view name)
{
    // A name that AppState's histories do not hold falls back to the base host's history for that
    // name.
    if (std::vector<std::string>* history = AppState().m_histories.Find(name))
        return *history;
    return CDocumentHost::FolderHistory(name);
}

void CAppDocumentHost::AddToRecentFileList(const std::string& path)
{
    AppState().m_recentFiles.Add(path);
}

bool CAppDocumentHost::LoadReport() const
{
    return AppState().m_bLoadReport != 0;
}

void CAppDocumentHost::SetLoadReport(bool on)
{
    AppState().m_bLoadReport = on ? 1 : 0;
}

// The bar keeps the program's tool-table rows themselves as its rows.
void CAppDocumentHost::AddKind(const ToolEntry& entry)
{
    // The row is looked up by the entry's kind and layer, and an entry with no matching tool-table
    // row is not added to the bar.
    if (ToolEntry* row = FindToolEntry(entry.kind, entry.layer))
        FigureKindBar().AddKind(*row);
}

void CAppDocumentHost::UpdateKind(const ToolEntry& entry)
{
    // The row is found the same way as in AddKind, and an unmatched kind leaves the bar unchanged.
    if (ToolEntry* row = FindToolEntry(entry.kind, entry.layer))
        FigureKindBar().UpdateKind(*row);
}

void CAppDocumentHost::RemoveKind(int kind, int layer)
{
    FigureKindBar().RemoveKind(kind, layer);
}

void CAppDocumentHost::RemoveLayerKinds(int layer)
{
    FigureKindBar().RemoveLayerKinds(layer);
}

void CAppDocumentHost::ShowLayer(int layer)
{
    FigureKindBar().ShowLayer(layer);
}

COLORREF CAppDocumentHost::GetPaintColor() const
{
    return ImageToolUpper().GetPaintColor();
}

void CAppDocumentHost::SetPaintColor(COLORREF color)
{
    ImageToolUpper().SetPaintColor(color);
}

std::optional<ScaleDialogResult> CAppDocumentHost::AskScaleLength(double length)
{
    CScaleUnitDialog dialog(m_app.MainFrame());
    dialog.m_dLength = length;
    // A cancelled dialog gives no result; otherwise the result holds the edited length and whether
    // m_bAverage was nonzero.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return ScaleDialogResult{dialog.m_dLength, dialog.m_bAverage != 0};
}
