#pragma once
// CCalcViewD: the drawn-figure pane's window (tool-pane kind 6, form 248). Its decisions and
// values live in CFigurePane; the window shows them in its controls and reads them back.

#include "calc/FigurePane.h"
#include "calc/ui/CalcFormView.h"

class CCalcViewD : public CCalcFormView {
    Q_OBJECT
public:
    CCalcViewD(CZorvelDoc& doc, QWidget* parent);

    CFigurePane& Core() { return m_core; }

    bool ReadControls() override;
    void ShowControls() override;
    QSize sizeHint() const override;

private:
    void BuildForm();

    CFigurePane m_core;
    QButtonGroup* m_kinds = nullptr;
    QButtonGroup* m_items = nullptr;
};
