#include "shell/CloseSequence.h"

#include "document/ZorvelDoc.h"
#include "figure/ToolTable.h"
#include "shell/RunStops.h"
#include "shell/ShellDoc.h"

CloseStop StopRunsForClose(CZorvelDoc& doc, CShellDocExtras& extras)
{
    if (doc.m_bTracking || doc.m_bBoxTracing) {
        doc.m_bRunning = 0;
        doc.m_bBoxTracing = 0;
        doc.m_bTracking = 0;
        doc.m_bStopped = 1;
        if (extras.hasBoxTracker) {
            if (extras.deleteBoxTracker)
                extras.deleteBoxTracker();
            extras.hasBoxTracker = false;
        }
        if (ToolEntry* chain = doc.FindToolEntry(ID_FIG_CHAIN, LAYER_REF)) {
            chain->shown = 1;
            doc.Host().UpdateKind(*chain);
        }
        doc.RebuildVisibleFigureLists();
        doc.UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
        return CloseStop::BoxTracking;
    }
    if (doc.m_bRunning) {
        doc.m_bRunning = 0;
        doc.m_bBoxTracing = 0;
        doc.m_bStopRequest = 1;
        doc.UpdateAllViews(nullptr, HINT_ENSURE_ROW_VISIBLE);
        return CloseStop::Run;
    }
    if (extras.queueRunFlag || doc.m_bWorkerRunning || extras.chainWorker) {
        // The queue ends as its Stop ends it: the worker's last report, handled after this,
        // starts no next row. Nothing the worker uses may go before it has ended.
        EndChainQueue(doc, extras);
        StopChainWorker(doc, extras, true);
        return CloseStop::Worker;
    }
    int release = 1;
    doc.UpdateAllViews(nullptr, HINT_RELEASE_IMAGE_SOURCES, &release);
    return CloseStop::ReleaseSources;
}

bool RunCloseSequence(CZorvelDoc& doc, CShellDocExtras& extras, CCloseSteps& steps,
                      std::function<void()> closeAgain)
{
    // The runs of their own (a batch, a pane's run over rows) end first as their 中止 ends
    // them: the file in hand finished and written, what they put into the document or the
    // settings for the run back before anything is saved, and whatever their end asks before
    // the questions. A run that ends later has the close come again then.
    if (!RunStops().StopAll(std::move(closeAgain)))
        return false;
    // A worker is waited for whatever else was running.
    if (StopRunsForClose(doc, extras) != CloseStop::Worker && extras.chainWorker)
        StopChainWorker(doc, extras, true);
    steps.RemovePendingSteps();
    steps.SaveFrameSettings();
    return steps.CanCloseFrame();
}
