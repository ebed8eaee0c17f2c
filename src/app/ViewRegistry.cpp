#include "app/ViewRegistry.h"

#include "browser/ui/BrowserViews.h"
#include "image/ui/ProcessView.h"
#include "imageview/ui/CiliaView.h"
#include "rowlist/ui/ZorvelView.h"
#include "tracking/ui/TrackViews.h"

#include <map>

namespace {
std::map<FrameView, ViewFactory>& FrameViews()
{
    static std::map<FrameView, ViewFactory> views;
    return views;
}
std::map<int, ViewFactory>& ToolPanes()
{
    static std::map<int, ViewFactory> panes;
    return panes;
}
}  // namespace

void RegisterFrameView(FrameView view, ViewFactory factory)
{
    FrameViews()[view] = std::move(factory);
}

void RegisterToolPane(int kind, ViewFactory factory)
{
    ToolPanes()[kind] = std::move(factory);
}

const ViewFactory* FindFrameView(FrameView view)
{
    auto it = FrameViews().find(view);
    return it == FrameViews().end() ? nullptr : &it->second;
}

const ViewFactory* FindToolPane(int kind)
{
    auto it = ToolPanes().find(kind);
    return it == ToolPanes().end() ? nullptr : &it->second;
}

void ClearViewFactories()
{
    FrameViews().clear();
    ToolPanes().clear();
}

void RegisterViews()
{
    // The row list, the folder trees and file lists, the image view and the eight tool panes
    // register here as their subsystems are built.
    RegisterBrowserViews();
    RegisterImagePanes();
    RegisterImageView();
    RegisterTrackingPanes();
    RegisterFrameView(FrameView::RowList, [](CZorvelDoc& doc, QWidget* parent) {
        return new CZorvelView(doc, parent);
    });
}
