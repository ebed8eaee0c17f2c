#pragma once
// Dialog 275, "TIFF File options": whether 16-bit grey images are written with 16 bits
// (the process-wide Tiff16BitOption) and whether a series goes into one multi-page file.

#include <QDialog>

class QCheckBox;

class CDialogTiffOptions : public QDialog {
    Q_OBJECT
public:
    explicit CDialogTiffOptions(QWidget* parent = nullptr);

    // Before showing: may the user choose a multi-page file? (Then the choice starts on.)
    void SetMultiPageAllowed(bool allowed) { m_multiPageAllowed = allowed; }
    // After OK: the multi-page choice, 1 or 0.
    int m_multiPage = 0;

    QCheckBox* SixteenBitBox() const { return m_sixteenBit; }
    QCheckBox* MultiPageBox() const { return m_multi; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnOk();

    bool m_multiPageAllowed = false;
    QCheckBox* m_sixteenBit = nullptr;
    QCheckBox* m_multi = nullptr;
};
