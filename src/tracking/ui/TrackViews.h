#pragma once
// The two tracking panes on Qt: CTrackViewM "遊泳ートラッキング" (form 249, kind 7) and CTrackView
// "繊毛・鞭毛－トラッキング" (form 131, kind 1), windows of CTrackMLogic and CTrackLogic.

#include "tracking/TrackPanes.h"
#include "widgets/ui/FormPane.h"

class CTrackViewM : public CFormPane {
    Q_OBJECT
public:
    CTrackViewM(CZorvelDoc& doc, QWidget* parent);

    void StoreControls() override;
    void OnIdleUpdate(const PaneIdleInputs& inputs) override;
    CTrackMLogic& Logic() { return m_logic; }

protected:
    CPaneControls& Controls() override { return m_logic.Controls(); }
    void Load() override { m_logic.OnUpdate(HINT_TRACKM_PANE_LOAD, {}); }
    void OnHint(int hint, const HintPayload& payload) override { m_logic.OnUpdate(hint, payload); }
    int LoadHint() const override { return HINT_TRACKM_PANE_LOAD; }

private:
    CTrackMLogic m_logic;
};

class CTrackView : public CFormPane {
    Q_OBJECT
public:
    CTrackView(CZorvelDoc& doc, QWidget* parent);
    // A chain-tracing worker never outlives the pane that runs its queue: stop, continue, join.
    ~CTrackView() override;

    void StoreControls() override;
    CParamRecord* ParamCopy() override { return &m_logic.ParamCopy(); }
    void OnIdleUpdate(const PaneIdleInputs& inputs) override;
    CTrackLogic& Logic() { return m_logic; }

protected:
    CPaneControls& Controls() override { return m_logic.Controls(); }
    void Load() override { m_logic.OnUpdate(HINT_TRACK_PANE_LOAD, {}); }
    void OnHint(int hint, const HintPayload& payload) override { m_logic.OnUpdate(hint, payload); }
    int LoadHint() const override { return HINT_TRACK_PANE_LOAD; }

private:
    CTrackLogic m_logic;
};

// Registers both panes (kinds 1 and 7) with the pane switcher, leaving factories registered
// before (tests) in place, and makes the image views drive the tracking runs.
void RegisterTrackingPanes();
