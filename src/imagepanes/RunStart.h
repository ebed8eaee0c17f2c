#pragma once
// Starting a processing run from the tone or the processing pane, and what both panes read of
// their hints.

#include "document/UpdateHints.h"

class CZorvelDoc;

// A run with no rows queued ends before anything changes: the run and box-tracing flags are
// cleared, the stop request set and HINT_ENSURE_ROW_VISIBLE sent. True when that happened.
bool RefuseEmptyRun(CZorvelDoc& doc);
// The run flag becomes 2 and HINT_START_PROCESSING makes the image view step through the queue.
void StepQueuedRows(CZorvelDoc& doc);
// The common tail of Start: the marks of the last run dropped, the run state reset, the rows
// stepped.
void BeginRun(CZorvelDoc& doc);
// Restart: the queued rows are stepped through with the processing mode and the images as they
// are, so a paused run goes on accumulating; refused quietly while a run goes.
void RestartRun(CZorvelDoc& doc);
// Start and Restart are refused quietly while a run, a box tracing or the tracing worker goes.
bool RunGoing(const CZorvelDoc& doc);
// Whether a hint carries an object (an image, for the panes' background and reference hints),
// whatever pointer type the sender used.
bool HintCarriesObject(const HintPayload& payload);
