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
    if (m_owner)
        m_owner->m_runs.remove_if([this](const Entry& e) { return e.id == m_id; });
    m_owner = nullptr;
}

CRunStops::Registration CRunStops::Add(Run run)
{
    const int id = ++m_nextId;
    m_runs.push_back({id, std::move(run)});
    return Registration(this, id);
}

void CRunStops::StopAll()
{
    // A stop may end other runs and add or remove registrations: the list is looked at afresh
    // after each, and each run is stopped once.
    std::set<int> stopped;
    for (;;) {
        auto next = std::find_if(m_runs.begin(), m_runs.end(), [&](const Entry& e) {
            return !stopped.count(e.id) && e.run.stop && e.run.going && e.run.going();
        });
        if (next == m_runs.end())
            return;
        stopped.insert(next->id);
        const std::function<void()> stop = next->run.stop;
        stop();
    }
}

CRunStops& RunStops()
{
    static CRunStops stops;
    return stops;
}
