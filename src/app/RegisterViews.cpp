#include "app/RegisterViews.h"

#include "browser/ui/BrowserViews.h"
#include "calc/ui/CalcViews.h"
#include "graph/ui/AnalysisCommands.h"
#include "image/ui/ProcessView.h"
#include "imageview/ui/CiliaView.h"
#include "rowlist/ui/ZorvelView.h"
#include "tracking/ui/TrackViews.h"
#include "widgets/ui/ViewRegistry.h"

void RegisterViews()
{
    // The row list, the folder trees and file lists, the image view and the eight tool panes
    // register here as their subsystems are built. Views registered before stay.
    RegisterDefaultViews([] {
        RegisterBrowserViews();
        RegisterImagePanes();
        // The graph's measurement commands act on the image view.
        RegisterImageView(RegisterFigureAnalysisCommands);
        RegisterTrackingPanes();
        RegisterFrameView(FrameView::RowList, [](CZorvelDoc& doc, QWidget* parent) {
            return new CZorvelView(doc, parent);
        });
        RegisterCalcViews();
    });
}
