/*
 * Binds the image view's measurement commands to one CFigureAnalysis, which an AnalysisHolder owns
 * as a Qt child of the owner widget, so the analysis goes away with that widget.
 * RegisterFigureAnalysisCommands connects the analysis to the view's shown image and to the
 * frame's graph window. It adds each command with a handler that runs the operation and then
 * copies the measuring points back into the view, and it hooks the view's key callbacks to the
 * same analysis. ImageViewAnalysis hands out the newest analysis through a file-level pointer.
 */
#include "graph/ui/AnalysisCommands.h"

#include "document/ZorvelDoc.h"
#include "imageview/CiliaViewLogic.h"
#include "shell/CommandMap.h"
#include "widgets/ui/FrameServices.h"

#include <QObject>
#include <QWidget>

namespace {

// Set by each new holder; a later holder overwrites it, and an older holder's destructor leaves it
// alone.
CFigureAnalysis* g_analysis = nullptr;

// Owns the analysis for the life of the view it was made for.
class AnalysisHolder : public QObject {
public:
    AnalysisHolder(CZorvelDoc& doc, QObject* parent) : QObject(parent), analysis(doc)
    {
        g_analysis = &analysis;
    }
    ~AnalysisHolder() override
    {
        // Cleared only while this holder is still the registered one, so destroying an older
        // holder never nulls a newer view's analysis.
        if (g_analysis == &analysis)
            g_analysis = nullptr;
    }
    CFigureAnalysis analysis;
};

}  // namespace

CFigureAnalysis* ImageViewAnalysis()
{
    return g_analysis;
}

void RegisterFigureAnalysisCommands(CCommandMap& map, CZorvelDoc& doc, CCiliaViewLogic& view,
                                    QWidget* owner)
{
    // Qt deletes the holder with owner, and the lambdas below hold references to its analysis and
    // to view, so they are only valid while both live.
    auto* holder = new AnalysisHolder(doc, owner);
    CFigureAnalysis& a = holder->analysis;
    // The analysis reads whatever image the view displays at the moment it runs, not the one shown
    // at registration.
    a.m_image = [&view] { return static_cast<const CDib*>(view.GetDisplayedImage()); };
    a.m_showGraphFrame = [owner] {
        if (CFrameServices* frame = CFrameServices::Of(owner))
            frame->ShowGraphWindow();
    };
    // kind is passed to CanRun for the enabled state, so commands that share a kind are enabled or
    // disabled together.
    const struct {
        int id;
        int kind;
        void (CFigureAnalysis::*run)();
    } commands[] = {
        {ID_DO_SCAN_DENSITY, 32922, &CFigureAnalysis::OnDoScanDensity},
        {ID_DO_CUSTOMIZE_BOX, 32922, &CFigureAnalysis::OnDoCustomizeBox},
        {ID_DO_ALL_SCAN_DENSITY, 32922, &CFigureAnalysis::OnDoAllScanDensity},
        {ID_DO_RIDGE_WALK, 32925, &CFigureAnalysis::OnDoRidgeWalk},
        {ID_DO_DENSITY_HISTOGRAM, 32923, &CFigureAnalysis::OnDoDensityHistogram},
        {ID_DO_DIRECTION_BY_FFT, 32924, &CFigureAnalysis::OnDoDirectionByFft},
    };
    for (const auto& c : commands) {
        map.Set(
            c.id,
            [&a, &view, run = c.run] {
                (a.*run)();
                // The image view keeps the measuring points of the last measurement.
                view.m_ptMeasureA = a.m_ptMeasureA;
                view.m_ptMeasureB = a.m_ptMeasureB;
            },
            [&a, kind = c.kind](CmdUI& ui) { ui.enabled = a.CanRun(kind); });
    }
    // The L and P keys on the figure under edit.
    const auto keepMeasure = [&a, &view] {
        view.m_ptMeasureA = a.m_ptMeasureA;
        view.m_ptMeasureB = a.m_ptMeasureB;
    };
    // The key-driven ridge walk and box scan copy the measuring points back like the mapped
    // commands; the box profile plot does not.
    view.m_walkRidge = [&a, keepMeasure](CElement* line) {
        a.WalkRidge(line);
        keepMeasure();
    };
    view.m_scanBoxDensity = [&a, keepMeasure](CElement* box) {
        a.ScanDensity(box, false);
        keepMeasure();
    };
    view.m_plotBoxProfile = [&a](CElement* box) { a.PlotBoxProfile(box); };
    // The FFT of the shown image runs in the auxiliary pane; its window comes up when hidden.
    map.Set(
        ID_CMD_FFT_SHOWN_IMAGE,
        [&a, &view] {
            view.OnFftShownImage();
            if (a.m_showGraphFrame)
                a.m_showGraphFrame();
        },
        [&view](CmdUI& ui) { ui.enabled = view.GetDisplayedImage() != nullptr; });
}
