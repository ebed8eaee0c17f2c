#pragma once
// CCalcView: the bending pane's window (tool-pane kind 0, form 130). Its decisions and values
// live in CBendingPane; the window shows them in its controls and reads them back.

#include "calc/BendingPane.h"
#include "calc/ui/CalcFormView.h"

class CCalcView : public CCalcFormView {
    Q_OBJECT
public:
    CCalcView(CZorvelDoc& doc, QWidget* parent);

    CBendingPane& Core() { return m_core; }

    bool ReadControls() override;
    void ShowControls() override;
    QSize sizeHint() const override;

private:
    void BuildForm();

    CBendingPane m_core;
    QButtonGroup* m_items = nullptr;
    QButtonGroup* m_forms = nullptr;
};
