#include "widgets/ui/EntryEdit.h"

#include <QKeyEvent>

void CEntryEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    m_bRefused = false;
    // Return finishes the entry here, and its check runs before the key goes any further.
    QLineEdit::keyPressEvent(event);
    if (enter && m_bRefused)
        event->accept();
    m_bRefused = false;
}
