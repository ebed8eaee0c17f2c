#pragma once
// CCalcViewM: the swimming-path pane's window (tool-pane kind 4, form 187). Its decisions and
// values live in CSwimPane; the window shows them in its controls, reads them back and asks
// for the brightness figure before a brightness run.

#include "calc/SwimPane.h"
#include "calc/ui/CalcFormView.h"

class CCalcViewM : public CCalcFormView {
    Q_OBJECT
public:
    CCalcViewM(CZorvelDoc& doc, QWidget* parent);

    CSwimPane& Core() { return m_core; }

    bool ReadControls() override;
    void ShowControls() override;
    QSize sizeHint() const override;

protected:
    PaneIdleMembers IdleMembers() const override;

private:
    void BuildForm();

    CSwimPane m_core;
    QButtonGroup* m_items = nullptr;
    QButtonGroup* m_steps = nullptr;
};
