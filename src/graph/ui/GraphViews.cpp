/*
 * Qt zoom views that each own a pane logic object and forward the view's events to it.
 * CGraphPaneView takes ownership of the logic, registers itself as the logic's host for its
 * lifetime, and reports each scroll position to it. CDibView and CGraphView only choose which
 * logic to build, and reach it again by downcasting Pane().
 */
#include "graph/ui/GraphViews.h"

#include "graph/ui/FftDialogs.h"
#include "image/Dib.h"
#include "platform/Ui.h"
#include "widgets/ui/DibImage.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>

// The base is handed a reference to the logic before m_pane takes ownership. Moving the unique_ptr
// keeps the same object, so that reference stays valid.
CGraphPaneView::CGraphPaneView(std::unique_ptr<CGraphPaneLogic> logic, QWidget* parent)
    : CZoomView(*logic, parent), m_pane(std::move(logic))
{
    m_pane->SetHost(this);
}

CGraphPaneView::~CGraphPaneView()
{
    // The host is cleared here because m_pane, and so the logic, outlives this body. The logic is
    // left holding no pointer to a view being torn down.
    m_pane->SetHost(nullptr);
}

void CGraphPaneView::Activate()
{
    setFocus(Qt::OtherFocusReason);
}

void CGraphPaneView::ShowZoomPosition(int index)
{
    emit zoomChanged(index);
}

void CGraphPaneView::scrollContentsBy(int dx, int dy)
{
    CZoomView::scrollContentsBy(dx, dy);
    // The logic is told only after the base has scrolled, so ScrollPosition() already holds the
    // new offsets.
    m_pane->OnScrolled(ScrollPosition());
}

// ----- the image pane --------------------------------------------------------------------------

CDibView::CDibView(CZorvelDoc& doc, QWidget* parent)
    : CGraphPaneView(std::make_unique<CDibViewLogic>(doc, QtGraphDialogs()), parent)
{
    setObjectName(QStringLiteral("DibView"));
}

CDibViewLogic& CDibView::Dib() const
{
    // This cast holds because this class's constructor only ever builds a CDibViewLogic.
    return static_cast<CDibViewLogic&>(Pane());
}

void CDibView::OnImageRead()
{
    Dib().OnImageRead();
}

void CDibView::OnImageWrite()
{
    Dib().OnImageWrite();
}

void CDibView::OnEditCopy()
{
    // Nothing is copied when the zoom level has no image or the image has no pixel bits.
    if (CDib* image = Dib().GetZoomImage(Dib().ZoomIndex()); image && image->GetBits())
        CopyToClipboard(*image);
}

// ----- the graph -------------------------------------------------------------------------------

CGraphView::CGraphView(CZorvelDoc& doc, QWidget* parent)
    : CGraphPaneView(std::make_unique<CGraphViewLogic>(doc), parent)
{
    setObjectName(QStringLiteral("GraphView"));
}

CGraphViewLogic& CGraphView::Graph() const
{
    return static_cast<CGraphViewLogic&>(Pane());
}
