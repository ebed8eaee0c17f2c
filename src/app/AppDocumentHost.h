#pragma once
// The application's side of the document: the main window's layer bars, file tool bar and
// tool pane, the figure-kind bar, the image tool bar's paint colour, the new-document command,
// the folder histories, the recent files and the load-report flag. What belongs to parts not
// built yet (the calculation panes' scale dialog) keeps CDocumentHost's defaults until those
// parts override it here.
// tool pane, the new-document command, the folder histories, the recent files and the
// load-report flag, the calculation panes' scale dialog. What belongs to parts not built yet
// (the figure-kind bar, the image tool bar's paint colour) keeps CDocumentHost's defaults
// until those parts override it here.

#include "document/DocumentHost.h"

class CZorvelApp;

class CAppDocumentHost : public CDocumentHost {
public:
    explicit CAppDocumentHost(CZorvelApp& app) : m_app(app) {}

    void SwitchLayerToolBars(int layer) override;
    void CommitPaneParams() override;
    int SwitchToolPane(int kind) override;
    void NewDocumentCommand(CZorvelDoc& doc) override;
    void FillPatternCombo(const std::vector<std::string>& patterns, int selected) override;
    void FillFolderCombo(const std::vector<std::string>& folders) override;
    std::vector<std::string>& FolderHistory(std::string_view name) override;
    void AddToRecentFileList(const std::string& path) override;
    bool LoadReport() const override;
    void SetLoadReport(bool on) override;
    // The figure-kind bar and the image tool bar's paint colour.
    void AddKind(const ToolEntry& entry) override;
    void UpdateKind(const ToolEntry& entry) override;
    void RemoveKind(int kind, int layer) override;
    void RemoveLayerKinds(int layer) override;
    void ShowLayer(int layer) override;
    COLORREF GetPaintColor() const override;
    void SetPaintColor(COLORREF color) override;
    std::optional<ScaleDialogResult> AskScaleLength(double length) override;

private:
    CZorvelApp& m_app;
};
