#pragma once
// CProcessView, the tool pane "画像処理" (form 153): the window of CProcessLogic.

#include "imagepanes/ProcessLogic.h"
#include "widgets/ui/FormPane.h"

class CProcessView : public CFormPane {
    Q_OBJECT
public:
    CProcessView(CZorvelDoc& doc, QWidget* parent);

    void StoreControls() override;
    CProcessLogic& Logic() { return m_logic; }

protected:
    CPaneControls& Controls() override { return m_logic.Controls(); }
    void Load() override { m_logic.OnUpdate(HINT_PROCESS_PANE_LOAD, {}); }
    void OnHint(int hint, const HintPayload& payload) override { m_logic.OnUpdate(hint, payload); }
    int LoadHint() const override { return HINT_PROCESS_PANE_LOAD; }

private:
    CProcessLogic m_logic;
};

// Registers the tone and processing panes with the pane switcher (kinds 3 and 2), leaving
// factories registered before (tests) in place.
void RegisterImagePanes();
