/*
 * Keeps two process-wide maps from view keys to factories, held in function-local statics so they
 * are built on first use whatever the order of static initialisation. Register overwrites an
 * existing entry, except while RegisterDefaultViews runs, when emplace keeps the entry already
 * there. The Find functions return a pointer into the map that stays valid until that key is
 * replaced or the maps are cleared.
 */
#include "widgets/ui/ViewRegistry.h"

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
// Set while RegisterDefaultViews registers the subsystems' own views.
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

void RegisterDefaultViews(const std::function<void()>& registerAll)
{
    g_bRegisteringDefaults = true;
    registerAll();
    g_bRegisteringDefaults = false;
}
