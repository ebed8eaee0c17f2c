/*
 * Declares the tone pane, a form pane whose controls, loading and hints all go to its owned
 * CToneLogic, together with the hint that triggers its one-time load.
 */
#pragma once
// CToneView, the tool pane "トーン・モノクロ化" (form 175): the window of CToneLogic.

#include "imagepanes/ToneLogic.h"
#include "widgets/ui/FormPane.h"

class CToneView : public CFormPane {
    Q_OBJECT
public:
    CToneView(CZorvelDoc& doc, QWidget* parent);

    void StoreControls() override;
    // The pointer points into the owned logic, so it is valid only while the view lives.
    CParamRecord* ParamCopy() override { return &m_logic.Params(); }
    void OnIdleUpdate(const PaneIdleInputs& inputs) override;
    CToneLogic& Logic() { return m_logic; }

protected:
    CPaneControls& Controls() override { return m_logic.Controls(); }
    void Load() override { m_logic.OnUpdate(HINT_TONE_PANE_LOAD, {}); }
    void OnHint(int hint, const HintPayload& payload) override { m_logic.OnUpdate(hint, payload); }
    int LoadHint() const override { return HINT_TONE_PANE_LOAD; }

private:
    CToneLogic m_logic;
};
