#pragma once
// Fills theBatchLinks (browser/BatchLinks.h) with the main frame's calculation panes and the
// set-up dialogs of the ui layer, and empties them again when the frame goes.

class CMainFrame;
class CZorvelDoc;

void WireBatchLinks(CMainFrame& frame, CZorvelDoc& doc);
void UnwireBatchLinks();
// Ends the input file list's batch run, if one goes, as its 中止 ends it: the frame calls it
// before its close saves or asks anything and before its panes go, which the run uses.
void EndBatchRun(CMainFrame& frame);
// Whether the input file list's batch run goes.
bool BatchRunning(CMainFrame& frame);
// Whether a window of the run (a message in the middle of a file) stands over its progress
// window: the run ends only once the user has answered it.
bool BatchRunAsking(CMainFrame& frame);
