#include "app/ViewRegistry.h"

#include "browser/ui/BrowserViews.h"
#include "calc/ui/CalcViews.h"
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
// Set while RegisterViews registers the subsystems' own views.
bool g_bRegisteringDefaults = false;

template <class Key>
void Register(std::map<Key, ViewFactory>& views, Key key, ViewFactory factory)
{
    // A view registered before the defaults (a test's own) is kept.
    if (g_bRegisteringDefaults)
        views.emplace(key, std::move(factory));
    else
        views[key] = std::move(factory);
}
}  // namespace

void RegisterFrameView(FrameView view, ViewFactory factory)
{
    Register(FrameViews(), view, std::move(factory));
}

void RegisterToolPane(int kind, ViewFactory factory)
{
    Register(ToolPanes(), kind, std::move(factory));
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
    // register here as their subsystems are built. Views registered before stay.
    g_bRegisteringDefaults = true;
    RegisterBrowserViews();
    RegisterImagePanes();
    RegisterImageView();
    RegisterTrackingPanes();
    RegisterFrameView(FrameView::RowList, [](CZorvelDoc& doc, QWidget* parent) {
        return new CZorvelView(doc, parent);
    });
    RegisterCalcViews();
    g_bRegisteringDefaults = false;
}
