#pragma once
// The two confirmations of figure registration (title "図形登録"): the message with an icon,
// "はい(&Y)", "いいえ(&N)" and "ｷｬﾝｾﾙ", and one check box. CDialogRegisterRows (dialog 271)
// asks whether the figures go into the selected rows too; CDialogRegisterConfirm (dialog 282)
// whether registration keeps asking. exec() ends with 6 (Yes) or 7 (No) after the check box's
// value went into m_nCheck, or 2 (Cancel, Escape, the close box) leaving it.

#include "widgets/ui/CodeDialog.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

class CDialogRegisterBase : public CCodeDialog {
    Q_OBJECT
public:
    // Filled before exec(), read after it.
    QString m_strMessage = "Drawings\nNumber\nRegistering...";
    int m_nCheck = 0;

    QCheckBox* CheckBox() const { return m_check; }
    QLabel* MessageLabel() const { return m_message; }
    QPushButton* YesButton() const { return m_yes; }
    QPushButton* NoButton() const { return m_no; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    CDialogRegisterBase(const QString& checkText, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void Finish(int code);

    QLabel* m_message;
    QCheckBox* m_check;
    QPushButton* m_yes;
    QPushButton* m_no;
    QPushButton* m_cancel;
};

class CDialogRegisterRows : public CDialogRegisterBase {
    Q_OBJECT
public:
    explicit CDialogRegisterRows(QWidget* parent = nullptr);
};

class CDialogRegisterConfirm : public CDialogRegisterBase {
    Q_OBJECT
public:
    explicit CDialogRegisterConfirm(QWidget* parent = nullptr);
};
