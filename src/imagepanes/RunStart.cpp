#include "imagepanes/RunStart.h"

#include "document/ZorvelDoc.h"

#include <type_traits>
#include <variant>

bool RefuseEmptyRun(CZorvelDoc& doc)
{
    if (!doc.m_selectedRows.empty())
        return false;
    doc.m_bRunning = 0;
    doc.m_bBoxTracing = 0;
    doc.m_bStopRequest = 1;
    doc.UpdateAllViews(nullptr, HINT_ENSURE_ROW_VISIBLE);
    return true;
}

void StepQueuedRows(CZorvelDoc& doc)
{
    doc.m_bRunning = 2;
    doc.UpdateAllViews(nullptr, HINT_START_PROCESSING);
}

void BeginRun(CZorvelDoc& doc)
{
    doc.m_pStartMarkImage.reset();
    doc.m_pEndMarkImage.reset();
    theProcessSettings.MarkEndPending = 0;
    doc.m_processRun.Reset();
    StepQueuedRows(doc);
}

void RestartRun(CZorvelDoc& doc)
{
    if (RunGoing(doc) || RefuseEmptyRun(doc))
        return;
    // The mode and the images stay as they are: after a run has ended (mode none) the rows
    // are stepped through and nothing more is accumulated.
    StepQueuedRows(doc);
}

bool RunGoing(const CZorvelDoc& doc)
{
    return doc.m_bRunning != 0 || doc.m_bBoxTracing != 0 || doc.m_bWorkerRunning != 0;
}

bool HintCarriesObject(const HintPayload& payload)
{
    return std::visit(
        [](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return false;
            else
                return v != nullptr;
        },
        payload);
}
