#pragma once
// The switchable tool pane in the main window's upper left: eight kinds of pane, one shown at a
// time. Switching commits the leaving pane's parameter edits into the document, replaces the
// pane, tells the new pane to load (while the shown kind still reads the old one), and then
// announces the new kind.

#include "shell/PaneIdle.h"

class CZorvelDoc;
class CParamRecord;
class CAppState;

enum class PaneCommit { None, Calculation, Tracking, Tone };

struct PaneKindInfo {
    int kind;
    const char* className;
    int form;      // the form's dialog id
    int command;   // the window menu's and the page-turning bar's command
    int loadHint;  // sent after the pane was created
    PaneCommit commit;
    const char* menuText;
};

// Kinds 0 .. 7; null for others.
const PaneKindInfo* FindPaneKind(int kind);
// The kind a pane command shows, -1 for other commands.
int PaneKindOfCommand(int command);
// The eight commands in the page-turning bar's order.
const int* PageBarCommands();

// A tool pane as the switcher sees it.
class CToolPane {
public:
    virtual ~CToolPane() = default;
    // Controls into members (the data exchange's saving direction).
    virtual void StoreControls() {}
    // The pane's own copy of the parameter record; null for panes that keep none.
    virtual CParamRecord* ParamCopy() { return nullptr; }
    // The idle pass: checks and enables (see PaneIdle.h).
    virtual void OnIdleUpdate(const PaneIdleInputs& inputs) {}
};

// Where the pane lives: the main window's splitter cell.
class CPaneHost {
public:
    virtual ~CPaneHost() = default;
    virtual CToolPane* CurrentPane() = 0;
    // Keeps the cell's width and height for RestoreLayout.
    virtual void SaveLayout() = 0;
    virtual void DestroyPane() = 0;
    // Creates the pane of a kind in the cell and returns it.
    virtual CToolPane* CreatePane(int kind) = 0;
    // The kept size back, the pane made active, the layout recomputed, the title updated.
    virtual void RestoreLayout() = 0;
};

class CPaneSwitcher {
public:
    CPaneSwitcher(CZorvelDoc& doc, CPaneHost& host, CAppState& app);
    ~CPaneSwitcher();
    CPaneSwitcher(const CPaneSwitcher&) = delete;
    CPaneSwitcher& operator=(const CPaneSwitcher&) = delete;

    // The pane at start: created with its just-created flag set; no hint is sent.
    void CreateInitialPane(int kind);
    // Shows the pane of `kind` (0 .. 7) and returns the kind shown before.
    int SwitchToolPane(int kind);
    // The shown pane's edits into the document's record; the header and parameter-file marks
    // are set when anything changed.
    void CommitPaneParams();

    int Kind() const { return m_nKind; }
    // The payload of HINT_TOOL_PANE_SWITCHED: receivers read the new kind through it.
    int* KindAddress() { return &m_nKind; }

private:
    CZorvelDoc& m_doc;
    CPaneHost& m_host;
    CAppState& m_app;
    int m_nKind = 0;
};

// The switcher of the main window, for the document's commit before it writes parameters.
CPaneSwitcher* ShownPaneSwitcher();
// Commits the shown pane's edits when there is a main window.
void CommitShownPaneParams();
