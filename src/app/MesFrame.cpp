#include "app/MesFrame.h"

#include "graph/ui/MessageView.h"

#include <QCloseEvent>
#include <QMenuBar>

CMesFrame::CMesFrame(CZorvelDoc& doc) : m_doc(doc)
{
    setObjectName(QStringLiteral("MessageFrame"));
    setWindowTitle(QStringLiteral("Message"));
    m_view = new CMessageView(doc, this);
    setCentralWidget(m_view);
    m_view->FillEditMenu(menuBar()->addMenu(QStringLiteral("編集(&E)")));
    m_view->FillColourMenu(menuBar()->addMenu(QStringLiteral("カラー設定(&C)")));
    move(20, 370);
    resize(320, 320);
}

void CMesFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
