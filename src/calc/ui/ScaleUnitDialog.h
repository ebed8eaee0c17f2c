#pragma once
// The calibration dialog of the H-shape scale bars: the known length L between the bars (in
// the user's own unit) and whether several measurements are averaged (otherwise the last one
// is used).

#include "widgets/ui/CodeDialog.h"

class QCheckBox;
class QLineEdit;

class CScaleUnitDialog : public CCodeDialog {
    Q_OBJECT
public:
    explicit CScaleUnitDialog(QWidget* parent);

    int m_bAverage = 1;
    double m_dLength = 0.0;

    QCheckBox* AverageCheck() const { return m_average; }
    QLineEdit* LengthEdit() const { return m_length; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* m_average = nullptr;
    QLineEdit* m_length = nullptr;
};
