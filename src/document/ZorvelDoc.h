#pragma once
// CZorvelDoc, the one document of the program: the saved state and file commands of
// CPointDocument plus the update broadcast, the run state and the events shared with the
// tracking worker. Views, panes and frames attach to it as observers.

#include "document/HintBus.h"
#include "document/PointDocument.h"
#include "platform/Event.h"

class CZorvelDoc : public CPointDocument {
public:
    CZorvelDoc();
    ~CZorvelDoc() override;

    // ----- update broadcast
    void AddObserver(CDocObserver* observer) { m_hints.Attach(observer); }
    void RemoveObserver(CDocObserver* observer) { m_hints.Detach(observer); }
    void UpdateAllViews(CDocObserver* sender, int hint, const HintPayload& payload = {})
    {
        m_hints.UpdateAllViews(sender, hint, payload);
    }
    CHintBus& HintBus() { return m_hints; }

    // ----- run state (written by the views and panes that run loops)
    int m_bRunning = 0;
    int m_bStopRequest = 1;
    int m_bStopped = 0;
    int m_bTracking = 0;
    int m_bWorkerRunning = 0;
    int m_bBoxTracing = 0;
    int m_bImageLoaded = 0;
    int m_bKeepFigures = 0;
    // Stop request to the chain-tracing worker, and the go-on after each point it posts.
    platform::Event m_evStop{false, false};
    platform::Event m_evContinue{false, false};

private:
    CHintBus m_hints;
};
