#include "shell/CloseSequence.h"

#include "document/ZorvelDoc.h"
#include "figure/ToolTable.h"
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
        // Nothing it uses may go before the worker has ended.
        StopChainWorker(doc, extras, true);
        return CloseStop::Worker;
    }
    int release = 1;
    doc.UpdateAllViews(nullptr, HINT_RELEASE_IMAGE_SOURCES, &release);
    return CloseStop::ReleaseSources;
}

bool RunCloseSequence(CZorvelDoc& doc, CShellDocExtras& extras, CCloseSteps& steps)
{
    // A worker is waited for whatever else was running.
    if (StopRunsForClose(doc, extras) != CloseStop::Worker && extras.chainWorker)
        StopChainWorker(doc, extras, true);
    steps.RemovePendingSteps();
    steps.SaveFrameSettings();
    return steps.CanCloseFrame();
}
