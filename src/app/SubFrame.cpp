#include "app/SubFrame.h"

#include <QCloseEvent>

CSubFrame::CSubFrame(CZorvelDoc& doc) : m_doc(doc)
{
    setObjectName(QStringLiteral("GraphFrame"));
    setWindowTitle(QStringLiteral("Graph"));
    setCentralWidget(new QWidget(this));
    resize(640, 480);
}

void CSubFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
