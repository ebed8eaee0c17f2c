#include "browser/ui/BrowserViews.h"

#include "app/CommandActions.h"
#include "app/MainFrame.h"
#include "app/ViewRegistry.h"
#include "browser/ui/FileListView.h"
#include "browser/ui/FolderTreeView.h"

#include <QTimer>

namespace {

CCommandMap* CommandsOf(QWidget* parent)
{
    auto* frame = parent ? qobject_cast<CMainFrame*>(parent->window()) : nullptr;
    return frame ? &frame->Actions().Map() : nullptr;
}

}  // namespace

void RegisterBrowserViews()
{
    RegisterFrameView(FrameView::InputFolders, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
        return new CDinpView(doc, parent);
    });
    RegisterFrameView(FrameView::OutputFolders, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
        return new CDoutView(doc, parent);
    });
    RegisterFrameView(FrameView::InputFiles, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
        auto* view = new CFinpView(doc, parent);
        if (CCommandMap* map = CommandsOf(parent))
            view->RegisterCommands(*map);
        // Once every pane of the frame exists, the trees and lists fill themselves.
        QTimer::singleShot(0, view, [view] { view->OnInitialUpdate(); });
        return view;
    });
    RegisterFrameView(FrameView::OutputFiles, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
        auto* view = new CFoutView(doc, parent);
        if (CCommandMap* map = CommandsOf(parent))
            view->RegisterCommands(*map);
        return view;
    });
}
