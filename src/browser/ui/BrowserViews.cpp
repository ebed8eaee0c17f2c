#include "browser/ui/BrowserViews.h"

#include "browser/ui/FileListView.h"
#include "browser/ui/FolderTreeView.h"
#include "widgets/ui/FrameServices.h"
#include "widgets/ui/ViewRegistry.h"

#include <QTimer>

namespace {

// The map of the view's own commands in the frame that holds it, or null.
CCommandMap* CommandsOf(QWidget* parent, const QWidget* view)
{
    CFrameServices* frame = CFrameServices::Of(parent);
    return frame ? &frame->ViewCommands(view) : nullptr;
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
        if (CCommandMap* map = CommandsOf(parent, view))
            view->RegisterCommands(*map);
        // Once every pane of the frame exists, the trees and lists fill themselves.
        QTimer::singleShot(0, view, [view] { view->OnInitialUpdate(); });
        return view;
    });
    RegisterFrameView(FrameView::OutputFiles, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
        auto* view = new CFoutView(doc, parent);
        if (CCommandMap* map = CommandsOf(parent, view))
            view->RegisterCommands(*map);
        return view;
    });
}
