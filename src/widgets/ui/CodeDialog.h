#pragma once
// A dialog whose caller reads the code exec() ends with: OK, Yes, No, an apply-to-all or a Back
// button each end it with a code of their own, and Cancel with the dialog's Cancel code (2 in
// the questions that follow the Yes/No/Cancel numbering, Rejected in a plain OK/Cancel dialog).
// Escape, the window's close box and every reject() end it with that Cancel code too, so that
// neither is read as another answer (QDialog would end it with 0, whatever Cancel's code).

#include <QDialog>

class CCodeDialog : public QDialog {
    Q_OBJECT
public:
    // Ends the dialog as its Cancel does: the Cancel button, Escape and the close box come here.
    void reject() override;

protected:
    CCodeDialog(int cancelCode, QWidget* parent);

private:
    int m_cancelCode;
};
