#pragma once
// Where the views of the main window come from. Each cell of the splitters and each tool-pane
// kind has a factory; a cell without one holds an empty widget. The subsystems that build the
// views register their factories when the application's wiring asks them to (app/RegisterViews),
// before the main window is made.

#include <QWidget>
#include <functional>

class CZorvelDoc;

enum class FrameView { RowList, InputFolders, InputFiles, OutputFolders, OutputFiles, ImageView };

// Makes a view on the document as a child of `parent`. A tool pane's widget also derives from
// CToolPane (shell/PaneSwitcher.h); it is deleted when another pane is switched in, so a pane
// never switches panes from inside its own event handlers.
using ViewFactory = std::function<QWidget*(CZorvelDoc& doc, QWidget* parent)>;

void RegisterFrameView(FrameView view, ViewFactory factory);
void RegisterToolPane(int kind, ViewFactory factory);
// Null when nothing is registered.
const ViewFactory* FindFrameView(FrameView view);
const ViewFactory* FindToolPane(int kind);
void ClearViewFactories();

// Runs `registerAll` so that what it registers keeps the views registered before (a test's own).
void RegisterDefaultViews(const std::function<void()>& registerAll);
