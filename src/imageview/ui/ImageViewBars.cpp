/*
 * Connects one CCiliaView to the shell's bars by implementing both CImageViewBars and
 * CImageViewLink. The bar calls go straight to the Image Tool Upper bar, the Zoom & Speed bar or
 * the figure-kind bar through their accessors, and only the kind check loops itself. Chain-tracing
 * state and the box tracker are read from the document extras. The link calls reach the view's
 * Cilia editor and invalidate areas of the view.
 */
#include "imageview/ui/ImageViewBars.h"

#include "document/ZorvelDoc.h"
#include "imageview/ui/CiliaView.h"
#include "shell/FigureKindBar.h"
#include "shell/ShellDoc.h"
#include "shell/ZoomSpeedBar.h"
#include "widgets/ui/FrameServices.h"

// Only a reference is kept, so the view must outlive this object.
CShellImageViewBars::CShellImageViewBars(CCiliaView& view) : m_view(view)
{
}

void CShellImageViewBars::SelectFigure(CElement* figure)
{
    ImageToolUpper().SelectFigure(figure);
}

void CShellImageViewBars::ShowImageToolUpper()
{
    // When the view has no frame services, nothing is shown.
    if (CFrameServices* frame = CFrameServices::Of(&m_view))
        frame->ShowDialogBar(IDD_IMAGE_TOOL_UPPER);
}

COLORREF CShellImageViewBars::GetPaintColor() const
{
    return ImageToolUpper().GetPaintColor();
}

void CShellImageViewBars::SetPaintColor(COLORREF color)
{
    ImageToolUpper().SetPaintColor(color);
}

void CShellImageViewBars::PickPaintColor(COLORREF color)
{
    ImageToolUpper().PickPaintColor(color);
}

void CShellImageViewBars::InitSliders(int zoomMin, int zoomMax)
{
    ZoomSpeedBar().InitSliders(zoomMin, zoomMax);
}

void CShellImageViewBars::InitKindList()
{
    FigureKindBar().InitKindList();
}

void CShellImageViewBars::ShowCursorPixel(Vec2 point, int width, int height, COLORREF color)
{
    ImageToolUpper().ShowCursorPixel(point, width, height, color);
}

void CShellImageViewBars::ShowHoveredFigure(const CElement* figure)
{
    ImageToolUpper().ShowHoveredFigure(figure);
}

void CShellImageViewBars::OnFigureReleased(const CElement* figure)
{
    ImageToolUpper().OnFigureReleased(figure);
}

void CShellImageViewBars::ShowIntensity(int value, COLORREF color)
{
    ZoomSpeedBar().ShowIntensity(value, color);
}

void CShellImageViewBars::ShowFrameTime(int ms)
{
    ZoomSpeedBar().ShowFrameTime(ms);
}

void CShellImageViewBars::SpeedUp()
{
    ZoomSpeedBar().SpeedUp();
}

void CShellImageViewBars::SlowDown()
{
    ZoomSpeedBar().SlowDown();
}

int CShellImageViewBars::SpeedIntervalMs() const
{
    return ZoomSpeedBar().SpeedIntervalMs();
}

int CShellImageViewBars::AnyChainKindVisible() const
{
    return FigureKindBar().AnyChainKindVisible();
}

void CShellImageViewBars::RegisterSelectedKinds(int trackingOnly)
{
    FigureKindBar().RegisterSelectedKinds(trackingOnly);
}

// Returns true at the first selected row whose entry has a count above zero. Rows without an entry
// are skipped, and no rows gives false.
bool CShellImageViewBars::AnySelectedKindHasFigures() const
{
    const CFigureKindBar& bar = FigureKindBar();
    for (int row = 0; row < bar.RowCount(); ++row) {
        const CFigureKindBar::Row& r = bar.RowAt(row);
        if (r.selected && r.entry && r.entry->count > 0)
            return true;
    }
    return false;
}

bool CShellImageViewBars::ChainTracingRunning() const
{
    // Tracing counts as running exactly while a chain worker pointer is set.
    return DocExtras().chainWorker != nullptr;
}

void CShellImageViewBars::DeleteBoxTracker()
{
    CShellDocExtras& extras = DocExtras();
    // The deleter runs only when a tracker is flagged and a deleter is set. The flag is cleared
    // either way, so a second call does nothing.
    if (extras.hasBoxTracker && extras.deleteBoxTracker)
        extras.deleteBoxTracker();
    extras.hasBoxTracker = false;
}

void CShellImageViewBars::HighlightFigure(CElement* figure)
{
    m_view.Cilia().Edit().HighlightFigure(figure);
}

void CShellImageViewBars::UnhighlightFigure(CElement* figure)
{
    m_view.Cilia().Edit().UnhighlightFigure(figure);
}

void CShellImageViewBars::InvalidateFigure(CElement* figure)
{
    // A null figure is ignored. Otherwise the figure's invalid rectangle at the current zoom is
    // invalidated in logical coordinates.
    if (figure)
        m_view.InvalidateLogical(figure->GetInvalidRect(m_view.Cilia().Zoom(), 0), false);
}

CElement* CShellImageViewBars::FigureUnderEdit() const
{
    return m_view.Cilia().m_pEditFigure;
}
