#include "widgets/ui/CodeDialog.h"

#include <QFont>
#include <QFontMetrics>

int CaptionWidth(const QWidget& window, const QString& caption)
{
    // Title bars set the caption in a bold face of their own, often a little wider than the
    // window's; the icon and three buttons are about a line high each, and margins and gaps
    // take the rest.
    QFont bold = window.font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return fm.horizontalAdvance(caption) * 5 / 4 + 6 * fm.height();
}

CCodeDialog::CCodeDialog(int cancelCode, QWidget* parent)
    : QDialog(parent), m_cancelCode(cancelCode)
{
}

void CCodeDialog::reject()
{
    done(m_cancelCode);
}
