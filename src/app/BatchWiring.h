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
// While the run goes every command is disabled but the program's end, which ends the run as
// 中止 does and then closes as usual: the rest would change what the run reads and writes.
bool BatchRunBlocks(CMainFrame& frame, int command);
