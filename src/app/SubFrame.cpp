#include "app/SubFrame.h"

#include "app/DialogBars.h"

#include <QCloseEvent>
#include <QToolBar>

CSubFrame::CSubFrame(CZorvelDoc& doc) : m_doc(doc)
{
    setObjectName(QStringLiteral("GraphFrame"));
    setWindowTitle(QStringLiteral("Graph"));
    setCentralWidget(new QWidget(this));
    resize(640, 480);
    auto* bar = new QToolBar(QStringLiteral("FFT options"), this);
    bar->setObjectName(QStringLiteral("FFT options"));
    m_fftOptionsWnd = new CFftOptionsBarWnd(m_fftOptions, bar);
    bar->addWidget(m_fftOptionsWnd);
    addToolBar(Qt::TopToolBarArea, bar);
    m_fftOptions.SetDocument(&doc);
    m_fftOptions.InitSlider(0, 5);
    m_fftOptions.SyncSlider();
}

CSubFrame::~CSubFrame()
{
    // The bar's window goes with the frame's children; the bar object outlives it by a moment.
    delete m_fftOptionsWnd;
    m_fftOptionsWnd = nullptr;
}

void CSubFrame::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
