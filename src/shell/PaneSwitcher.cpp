/*
 * Holds the table of the eight pane kinds and runs the swap of the shown tool pane. A switcher
 * registers itself on construction as the process-wide shown one, so the free functions at the end
 * can reach it for a commit. A switch runs in a fixed order: save the layout, commit the leaving
 * pane's edits, destroy and create the pane through the host, set the just-created flag, send the
 * new kind's load hint, restore the layout, and only then store the new kind and announce it. The
 * commit kind in each table row picks which of the document's copy routines takes the pane's
 * record.
 */
#include "shell/PaneSwitcher.h"

#include "document/ZorvelDoc.h"
#include "shell/AppState.h"

namespace {

// Indexed by kind: each row's first field equals its position, which FindPaneKind relies on when
// it returns &kPaneKinds[kind]. Kinds 2 and 7 commit nothing.
const PaneKindInfo kPaneKinds[kPaneKindCount] = {
    {0, "CCalcView", 130, 32771, HINT_CALC_PANE_LOAD, PaneCommit::Calculation, "繊毛・鞭毛－計算"},
    {1, "CTrackView", 131, 32773, HINT_TRACK_PANE_LOAD, PaneCommit::Tracking,
     "繊毛・鞭毛－トラッキング"},
    {2, "CProcessView", 153, 32772, HINT_PROCESS_PANE_LOAD, PaneCommit::None, "画像処理"},
    {3, "CToneView", 175, 32955, HINT_TONE_PANE_LOAD, PaneCommit::Tone, "トーン・モノクロ化"},
    {4, "CCalcViewM", 187, 32965, HINT_CALCM_PANE_LOAD, PaneCommit::Calculation, "遊泳－計算"},
    {5, "CCalcViewS", 190, 33003, HINT_CALCS_PANE_LOAD, PaneCommit::Calculation,
     "計算－ステレオペア"},
    {6, "CCalcViewD", 248, 33066, HINT_CALCD_PANE_LOAD, PaneCommit::Calculation, "計算ー描画図形"},
    {7, "CTrackViewM", 249, 33078, HINT_TRACKM_PANE_LOAD, PaneCommit::None, "遊泳ートラッキング"},
};

// The same eight commands as the table, in the bar's order rather than by kind: kinds 0, 1, 4, 7,
// 3, 2, 6, 5.
const int kPageBarCommands[kPaneKindCount] = {32771, 32773, 32965, 33078,
                                              32955, 32772, 33066, 33003};

// A function-local static, so the slot is null until a switcher is built and is shared by every
// caller in the process.
CPaneSwitcher*& Shown()
{
    static CPaneSwitcher* shown = nullptr;
    return shown;
}

}  // namespace

const PaneKindInfo* FindPaneKind(int kind)
{
    return kind >= 0 && kind < kPaneKindCount ? &kPaneKinds[kind] : nullptr;
}

int PaneKindOfCommand(int command)
{
    for (const PaneKindInfo& info : kPaneKinds)
        if (info.command == command)
            return info.kind;
    return -1;
}

const int* PageBarCommands()
{
    return kPageBarCommands;
}

CPaneSwitcher::CPaneSwitcher(CZorvelDoc& doc, CPaneHost& host, CAppState& app)
    : m_doc(doc), m_host(host), m_app(app)
{
    // A later switcher takes the slot over; the destructor clears it only while it still points at
    // this one.
    Shown() = this;
}

CPaneSwitcher::~CPaneSwitcher()
{
    if (Shown() == this)
        Shown() = nullptr;
}

void CPaneSwitcher::CreateInitialPane(int kind)
{
    // The kind is stored even when it is out of range; the flag is set only for a valid kind
    // because it indexes m_bPaneJustCreated.
    m_nKind = kind;
    m_host.CreatePane(kind);
    if (FindPaneKind(kind))
        m_app.m_bPaneJustCreated[static_cast<std::size_t>(kind)] = 1;
}

int CPaneSwitcher::SwitchToolPane(int kind)
{
    const PaneKindInfo* info = FindPaneKind(kind);
    // Asking for the shown kind or an unknown one changes nothing and returns the current kind.
    if (kind == m_nKind || !info)
        return m_nKind;
    m_host.SaveLayout();
    // The old pane is destroyed next, so its edits must reach the document now.
    CommitPaneParams();
    m_host.DestroyPane();
    m_host.CreatePane(kind);
    m_app.m_bPaneJustCreated[static_cast<std::size_t>(kind)] = 1;
    // The shown kind is still the old one while the new pane loads.
    m_doc.UpdateAllViews(nullptr, info->loadHint);
    m_host.RestoreLayout();
    const int old = m_nKind;
    m_nKind = kind;
    m_doc.UpdateAllViews(nullptr, HINT_TOOL_PANE_SWITCHED, &m_nKind);
    return old;
}

void CPaneSwitcher::CommitPaneParams()
{
    const PaneKindInfo* info = FindPaneKind(m_nKind);
    CToolPane* pane = m_host.CurrentPane();
    if (!info || !pane)
        return;
    // Controls first, so the parameter copy holds what the controls show.
    pane->StoreControls();
    CParamRecord* copy = pane->ParamCopy();
    if (!copy)
        return;
    int changed = 0;
    switch (info->commit) {
        case PaneCommit::Calculation:
            changed = m_doc.m_params.CopyChangedValues(*copy);
            break;
        case PaneCommit::Tracking:
            changed = m_doc.m_params.CopyTrackingValues(*copy);
            break;
        case PaneCommit::Tone:
            changed = m_doc.m_params.CopyToneValues(*copy);
            break;
        case PaneCommit::None:
            break;
    }
    // A nonzero result from the copy routine sets both marks.
    if (changed) {
        m_doc.SetHeaderModified(1);
        m_doc.SetCfgModified(1);
    }
}

CPaneSwitcher* ShownPaneSwitcher()
{
    return Shown();
}

void CommitShownPaneParams()
{
    // Without a shown switcher this does nothing.
    if (CPaneSwitcher* s = Shown())
        s->CommitPaneParams();
}
