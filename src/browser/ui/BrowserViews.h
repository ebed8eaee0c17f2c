#pragma once
// The four file panes of the main window: the input folder tree and file list, the output
// folder tree and file list, registered with the main frame's view registry.

void RegisterBrowserViews();
