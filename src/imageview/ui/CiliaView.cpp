/*
 * Builds the image view over its logic object, sends each queued step event either to timed
 * playback or to the logic, prints the image as a single fitted page, and registers the factory
 * the main frame uses to create the view and fill its command map. The constructor makes this view
 * the logic's host before input setup, and the destructor clears the shell's image-view link, the
 * controller's bars and the logic's host in turn.
 */
#include "imageview/ui/CiliaView.h"

#include "document/ZorvelDoc.h"
#include "imageview/ui/ImageViewBars.h"
#include "imageview/ui/QtImageFileDialogs.h"
#include "imageview/ui/QtImageViewDialogs.h"
#include "shell/CommandMap.h"
#include "widgets/ui/FrameServices.h"
#include "widgets/ui/StepEvent.h"
#include "widgets/ui/ViewRegistry.h"

#include <QPainter>

CCiliaView::CCiliaView(CZorvelDoc& doc, QWidget* parent)
    : CCiliaView(std::make_unique<CCiliaViewLogic>(doc), parent)
{
}

CCiliaView::CCiliaView(std::unique_ptr<CCiliaViewLogic> logic, QWidget* parent)
    : CZoomView(*logic, parent), m_cilia(std::move(logic))
{
    setObjectName(QStringLiteral("ImageView"));
    m_cilia->SetHost(this);
    SetUpInput();
}

CCiliaView::~CCiliaView()
{
    SetImageViewLink(nullptr);
    m_cilia->Edit().SetBars(nullptr);
    m_cilia->SetHost(nullptr);
}

void CCiliaView::PostStep()
{
    PostProcessStep(this);
}

void CCiliaView::Activate()
{
    setFocus(Qt::OtherFocusReason);
}

void CCiliaView::ShowZoomPosition(int index)
{
    emit zoomChanged(index);
}

void CCiliaView::customEvent(QEvent* event)
{
    if (event->type() != kProcessStepEvent) {
        CZoomView::customEvent(event);
        return;
    }
    ++m_steps;
    const CZorvelDoc& doc = m_cilia->Doc();
    // Playback takes the step only while the document's running flag is 1 or -1 and no box tracing
    // is under way; in every other state the logic dispatches it.
    if ((doc.m_bRunning == 1 || doc.m_bRunning == -1) && !doc.m_bBoxTracing) {
        RunPlaybackStep();
        return;
    }
    m_cilia->DispatchStep();
}

void CCiliaView::AfterPaint()
{
    m_cilia->AfterDraw();
}

int CCiliaView::PreparePrintPages(const QSize& area, int)
{
    const ZoomSize size = m_cilia->PrintSize();
    m_printPlacement = FitToPage(size.cx, size.cy, area.width(), area.height());
    // A scale of zero or less means nothing fits: no pages are offered, and PaintPrintPage draws
    // nothing.
    return m_printPlacement.scale > 0 ? 1 : 0;
}

void CCiliaView::PaintPrintPage(QPainter& painter, int page)
{
    if (page != 0 || m_printPlacement.scale <= 0)
        return;
    painter.save();
    painter.translate(m_printPlacement.left, m_printPlacement.top);
    painter.scale(m_printPlacement.scale, m_printPlacement.scale);
    PaintForPrint(painter);
    painter.restore();
}

void RegisterImageView(ExtraImageViewCommands moreCommands)
{
    InstallQtImageViewDialogs();
    RegisterFrameView(
        FrameView::ImageView,
        [moreCommands = std::move(moreCommands)](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
            auto* view = new CCiliaView(doc, parent);
            InstallQtImageFileDialogs(doc);
            CCiliaViewLogic& logic = view->Cilia();
            logic.OnInitialUpdate();
            // The zoom commands of the menus and the zoom bar act on this view.
            if (CFrameServices* frame = CFrameServices::Of(parent)) {
                CCommandMap& map = frame->ViewCommands(view);
                if (CViewRuns* runs = logic.Runs())
                    runs->SetCommands(map);
                // These handlers hold the logic by reference, so the map's entries must go with
                // the view; each reports the new zoom index, which reaches the Zoom & Speed bar
                // through zoomChanged.
                map.Set(ID_ZOOM_IN, [&logic] {
                    logic.OnZoomIn();
                    logic.Host().ShowZoomPosition(logic.ZoomIndex());
                });
                map.Set(ID_ZOOM_OUT, [&logic] {
                    logic.OnZoomOut();
                    logic.Host().ShowZoomPosition(logic.ZoomIndex());
                });
                for (int id = ID_ZOOM_PRESET_FIRST; id <= ID_ZOOM_PRESET_LAST; ++id)
                    map.Set(
                        id,
                        [&logic, id] {
                            logic.OnZoomPreset(id);
                            logic.Host().ShowZoomPosition(logic.ZoomIndex());
                        },
                        [&logic, id](CmdUI& ui) {
                            ui.checked = logic.ZoomIndex() == id - ID_ZOOM_PRESET_FIRST;
                        });
                InstallImageViewCommands(*view, map);
                if (moreCommands)
                    moreCommands(map, doc, logic, view);
            }
            return view;
        });
}
