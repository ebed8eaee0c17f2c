#pragma once
// The runs that step on the event loop while the main window still takes a close: a batch over
// files, a calculation pane's run over rows. Each registers for as long as it goes, with how it
// is told to stop as its own 中止 stops it, and tells its end by releasing its registration.
// The close sequence (CloseSequence.h) stops every one of them and waits for their ends before
// it asks anything: no run goes on behind the save questions, and none opens a window over
// them, while a run told to stop still finishes what it has in hand as its 中止 does.

#include <functional>
#include <list>

class CRunStops {
public:
    // Keeps a run registered while it goes; released (or destroyed) when it has ended.
    class Registration {
    public:
        Registration() = default;
        ~Registration();
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        void Release();

    private:
        friend class CRunStops;
        Registration(CRunStops* owner, int id) : m_owner(owner), m_id(id) {}
        CRunStops* m_owner = nullptr;
        int m_id = 0;
    };

    // A run going from now on, told to stop by `stop`.
    [[nodiscard]] Registration Add(std::function<void()> stop);
    // Tells every registered run to stop, in the order they were registered, each once; a stop
    // may end its own run or others at once. True when none is left registered then. Otherwise
    // `then` is called once the last of them has released its registration (a later call's
    // `then` takes the place of one still waiting).
    bool StopAll(std::function<void()> then);
    bool Empty() const { return m_runs.empty(); }

private:
    struct Entry {
        int id;
        std::function<void()> stop;
    };
    void Remove(int id);
    std::list<Entry> m_runs;
    int m_nextId = 0;
    std::function<void()> m_then;
};

CRunStops& RunStops();
