/*
 * Threads block in Wait on a flag guarded by one mutex; Set raises it and wakes waiters, and Wait
 * itself clears it for an auto-reset event.
 */
#include "platform/Event.h"

namespace platform {

void Event::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    // A manual-reset flag stays up, so every waiter may pass; an auto-reset one admits only one.
    if (m_manualReset)
        m_cv.notify_all();
    else
        m_cv.notify_one();
}

void Event::Reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

bool Event::Wait(std::optional<std::chrono::milliseconds> timeout)
{
    std::unique_lock lock(m_mutex);
    auto ready = [this] { return m_set; };
    if (timeout) {
        if (!m_cv.wait_for(lock, *timeout, ready))
            return false;
    } else {
        m_cv.wait(lock, ready);
    }
    if (!m_manualReset)
        m_set = false;
    return true;
}

}  // namespace platform
