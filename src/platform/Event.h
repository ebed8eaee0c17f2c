#pragma once
// A signal between threads with the two reset behaviours of the old platform's events:
// a manual-reset event stays set until Reset; an auto-reset event releases one waiter and
// clears itself.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace platform {

class Event {
public:
    explicit Event(bool manualReset = true, bool initiallySet = false)
        : m_manualReset(manualReset), m_set(initiallySet)
    {
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    // Waits until set; false when the timeout passed first. No timeout waits for ever.
    bool Wait(std::optional<std::chrono::milliseconds> timeout = std::nullopt);

private:
    const bool m_manualReset;
    bool m_set;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
};

}  // namespace platform
