#include "app/MesFrame.h"

#include "app/SubFrame.h"
#include "graph/ui/MessageView.h"

#include <QCloseEvent>
#include <QMenuBar>

CMesFrame::CMesFrame(CZorvelDoc& doc, QWidget* owner)
    : QMainWindow(owner, kOwnedFrameFlags), m_doc(doc)
{
    setObjectName(QStringLiteral("MessageFrame"));
    setWindowTitle(QStringLiteral("Message"));
    m_view = new CMessageView(doc, this);
    setCentralWidget(m_view);
    m_view->FillEditMenu(menuBar()->addMenu(QStringLiteral("編集(&E)")));
    menuBar()->addMenu(m_view->MakeColourMenu(menuBar()));
    SetUpOwnedFrame(*this, QRect(20, 370, 320, 320));
    // Hidden until asked for: a window of the frame not hidden by choice would count as shown
    // once the frame is.
    hide();
}

void CMesFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
