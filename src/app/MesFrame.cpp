#include "app/MesFrame.h"

#include <QCloseEvent>

CMesFrame::CMesFrame(CZorvelDoc& doc) : m_doc(doc)
{
    setObjectName(QStringLiteral("MessageFrame"));
    setWindowTitle(QStringLiteral("Message"));
    setCentralWidget(new QWidget(this));
    resize(560, 360);
}

void CMesFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
