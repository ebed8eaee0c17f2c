#pragma once
// The document's update broadcast: observers (views, panes, frames) are called synchronously,
// in the order they attached, on the user-interface thread. The sender is skipped. Observers
// may attach or detach during a broadcast, and a broadcast may send further hints: an observer
// detached during a broadcast is not called any more, one attached during it is called from
// the next broadcast on. Codes nobody handles are simply ignored by the observers.

#include "document/UpdateHints.h"

#include <vector>

class CDocObserver {
public:
    virtual ~CDocObserver() = default;
    virtual void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) = 0;
    // A new document, or one just opened: the rows and figures shown so far are gone.
    virtual void OnInitialUpdate() {}
};

class CHintBus {
public:
    CHintBus() = default;
    CHintBus(const CHintBus&) = delete;
    CHintBus& operator=(const CHintBus&) = delete;

    void Attach(CDocObserver* observer);
    void Detach(CDocObserver* observer);
    // Detaches every observer: the document calls this before it goes away, so nothing is sent
    // to views that are already destroyed.
    void DetachAll();
    bool IsAttached(const CDocObserver* observer) const;
    std::size_t ObserverCount() const;

    void UpdateAllViews(CDocObserver* sender, int hint, const HintPayload& payload = {});
    // Calls every observer's OnInitialUpdate, with the same rules as a broadcast.
    void InitialUpdateAll();

private:
    template <typename Call>
    void ForEachObserver(CDocObserver* sender, Call call);

    std::vector<CDocObserver*> m_observers;  // null marks an observer detached mid-broadcast
    int m_depth = 0;
    bool m_holes = false;
};
