#pragma once
// Fills theBatchLinks (browser/BatchLinks.h) with the main frame's calculation panes and the
// set-up dialogs of the ui layer, and empties them again when the frame goes.

class CMainFrame;
class CZorvelDoc;

void WireBatchLinks(CMainFrame& frame, CZorvelDoc& doc);
void UnwireBatchLinks();
