#include "shell/RunStops.h"

#include <algorithm>
#include <set>

CRunStops::Registration::~Registration()
{
    Release();
}

CRunStops::Registration::Registration(Registration&& other) noexcept
    : m_owner(other.m_owner), m_id(other.m_id)
{
    other.m_owner = nullptr;
}

CRunStops::Registration& CRunStops::Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        Release();
        m_owner = other.m_owner;
        m_id = other.m_id;
        other.m_owner = nullptr;
    }
    return *this;
}

void CRunStops::Registration::Release()
{
    CRunStops* owner = m_owner;
    m_owner = nullptr;
    if (owner)
        owner->Remove(m_id);
}

CRunStops::Registration CRunStops::Add(std::function<void()> stop)
{
    const int id = ++m_nextId;
    m_runs.push_back({id, std::move(stop)});
    return Registration(this, id);
}

void CRunStops::Remove(int id)
{
    m_runs.remove_if([id](const Entry& e) { return e.id == id; });
    if (m_runs.empty() && m_then) {
        // Taken first: `then` may stop runs again or register new ones.
        const std::function<void()> then = std::move(m_then);
        m_then = nullptr;
        then();
    }
}

bool CRunStops::StopAll(std::function<void()> then)
{
    // Nothing is called back while the runs are being told: a stop that ends its run at once
    // leaves the answer to the return value.
    m_then = nullptr;
    // A stop may end other runs and add or remove registrations: the list is looked at afresh
    // after each, and each run is told once.
    std::set<int> stopped;
    for (;;) {
        auto next = std::find_if(m_runs.begin(), m_runs.end(),
                                 [&](const Entry& e) { return !stopped.count(e.id); });
        if (next == m_runs.end())
            break;
        stopped.insert(next->id);
        if (const std::function<void()> stop = next->stop)
            stop();
    }
    if (m_runs.empty())
        return true;
    m_then = std::move(then);
    return false;
}

CRunStops& RunStops()
{
    static CRunStops stops;
    return stops;
}
