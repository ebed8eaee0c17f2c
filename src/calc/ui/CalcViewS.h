#pragma once
// CCalcViewS: the stereo-pair pane's window (tool-pane kind 5, form 190): scale, the angle
// between the two views, "Selected" and the three buttons; the work is CStereoPane's.

#include "calc/StereoPane.h"
#include "calc/ui/CalcFormView.h"

class CCalcViewS : public CCalcFormView {
    Q_OBJECT
public:
    CCalcViewS(CZorvelDoc& doc, QWidget* parent);

    CStereoPane& Core() { return m_core; }

    bool ReadControls() override;
    void ShowControls() override;
    QSize sizeHint() const override;

private:
    void BuildForm();

    CStereoPane m_core;
};
