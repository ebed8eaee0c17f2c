/*
 * Keeps the Cancel code and makes every reject() end exec() with it.
 */
#include "widgets/ui/CodeDialog.h"

CCodeDialog::CCodeDialog(int cancelCode, QWidget* parent)
    : QDialog(parent), m_cancelCode(cancelCode)
{
}

void CCodeDialog::reject()
{
    done(m_cancelCode);
}
