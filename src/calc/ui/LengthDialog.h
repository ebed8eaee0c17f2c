#pragma once
// "Length": the length statistics of the bending pane's Length item. "Save as ..." writes the
// Length columns; "設定して閉じる" (with "長さの平均値　→　スケール" ticked) makes the mean length
// the reference length: the pane's scale is multiplied by reference / mean through
// HINT_CALC_LENGTH_RESULT on the document, and the dialog closes as "Close" does.

#include "widgets/ui/CodeDialog.h"

#include <QString>

class CZorvelDoc;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CLengthDialog : public CCodeDialog {
    Q_OBJECT
public:
    CLengthDialog(CZorvelDoc* doc, QWidget* parent);

    void SetLengthText(const QString& text) { m_strText = text; }

    double m_dMeanLength = 0.0;
    int m_bMeanToScale = 0;
    double m_dReferenceLength = 1.0;

    QCheckBox* MeanToScaleCheck() const { return m_meanToScale; }
    QLineEdit* ReferenceEdit() const { return m_reference; }
    QPushButton* SetAndCloseButton() const { return m_setAndClose; }
    QPushButton* SaveAsButton() const { return m_saveAs; }
    QLabel* TextLabel() const { return m_text; }

    void OnMeanToScale();
    void OnSetAndClose();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The controls into the values; false after the range message.
    bool ReadReference();
    bool ReadControls();
    void ShowControls();
    void EnableSet();

    CZorvelDoc* m_doc;
    QString m_strText;
    QLabel* m_text = nullptr;
    QCheckBox* m_meanToScale = nullptr;
    QLineEdit* m_reference = nullptr;
    QPushButton* m_setAndClose = nullptr;
    QPushButton* m_saveAs = nullptr;
    QPushButton* m_close = nullptr;
};
