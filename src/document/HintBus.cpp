/*
 * Keeps a list of observer pointers and calls them in attach order through ForEachObserver, which
 * UpdateAllViews and InitialUpdateAll share. m_depth counts the broadcasts in progress, nested
 * ones included. While it is above zero, detaching only nulls the observer's slot and sets
 * m_holes. The outermost broadcast removes the nulls when it ends, so no running loop sees its
 * indices shift.
 */
#include "document/HintBus.h"

#include <algorithm>
#include <cassert>

void CHintBus::Attach(CDocObserver* observer)
{
    // Null and already attached observers are ignored, so each observer sits in the list once and
    // is called at most once per broadcast.
    if (observer && !IsAttached(observer))
        m_observers.push_back(observer);
}

void CHintBus::Detach(CDocObserver* observer)
{
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it == m_observers.end())
        return;
    if (m_depth > 0) {
        *it = nullptr;  // the running broadcasts skip it; compacted when they end
        m_holes = true;
    } else {
        m_observers.erase(it);
    }
}

void CHintBus::DetachAll()
{
    if (m_depth > 0) {
        std::fill(m_observers.begin(), m_observers.end(), nullptr);
        m_holes = true;
    } else {
        m_observers.clear();
    }
}

bool CHintBus::IsAttached(const CDocObserver* observer) const
{
    return observer &&
           std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

std::size_t CHintBus::ObserverCount() const
{
    // Only non-null slots are counted, so an observer detached during a broadcast stops counting
    // before its slot is compacted away.
    return static_cast<std::size_t>(
        std::count_if(m_observers.begin(), m_observers.end(), [](auto* o) { return o; }));
}

template <typename Call>
void CHintBus::ForEachObserver(CDocObserver* sender, Call call)
{
    // Observers attached during this broadcast sit beyond `count` and wait for the next one.
    const std::size_t count = m_observers.size();
    ++m_depth;
    for (std::size_t i = 0; i < count && i < m_observers.size(); ++i) {
        CDocObserver* observer = m_observers[i];
        if (observer && observer != sender)
            call(*observer);
    }
    if (--m_depth == 0 && m_holes) {
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), nullptr),
                          m_observers.end());
        m_holes = false;
    }
}

void CHintBus::UpdateAllViews(CDocObserver* sender, int hint, const HintPayload& payload)
{
    assert(PayloadFits(hint, payload));
    ForEachObserver(sender, [&](CDocObserver& o) { o.OnUpdate(sender, hint, payload); });
}

void CHintBus::InitialUpdateAll()
{
    ForEachObserver(nullptr, [](CDocObserver& o) { o.OnInitialUpdate(); });
}
