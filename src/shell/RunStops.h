#pragma once
// The runs that step on the event loop while the main window still takes a close: a batch over
// files, a calculation pane's run over rows. Each registers, while its owner lives, how it is
// told going and how it ends as its own 中止 ends it. The close sequence (CloseSequence.h) ends
// every one of them, then the document's own runs, before it asks anything: no run goes on
// behind the save questions, and none opens a window over them.

#include <functional>
#include <list>

class CRunStops {
public:
    struct Run {
        std::function<bool()> going;
        std::function<void()> stop;
    };

    // Keeps a run registered while it lives.
    class Registration {
    public:
        Registration() = default;
        ~Registration();
        Registration(Registration&& other) noexcept;
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        friend class CRunStops;
        Registration(CRunStops* owner, int id) : m_owner(owner), m_id(id) {}
        void Release();
        CRunStops* m_owner = nullptr;
        int m_id = 0;
    };

    [[nodiscard]] Registration Add(Run run);
    // Stops every run that goes, in the order they were registered; a stop may end another run
    // or unregister its own owner.
    void StopAll();

private:
    struct Entry {
        int id;
        Run run;
    };
    std::list<Entry> m_runs;
    int m_nextId = 0;
};

CRunStops& RunStops();
