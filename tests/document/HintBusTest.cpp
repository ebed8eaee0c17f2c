/*
 * Tests the hint bus, which sends a numbered hint with an optional typed payload to the attached
 * observers. Each Probe writes "name:code" into a vector shared by the test, so the order of calls
 * across observers can be checked. A Probe can also run an action on one chosen code, which lets
 * it attach, detach or broadcast again in the middle of a dispatch. The cases cover sender
 * skipping, duplicate attaches, changes to the observer set during dispatch, nested broadcasts and
 * which payload types each code accepts.
 */
#include "document/HintBus.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// An observer that records what it receives and can run an action on a given code.
class Probe : public CDocObserver {
public:
    explicit Probe(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    // The entry is logged before the action runs, so an observer that detaches itself still
    // appears for the hint that triggered it. lastInt changes only when HintAs yields a non-null
    // int*, so hints with other payloads leave it as it was.
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override
    {
        m_log->push_back(m_name + ":" + std::to_string(hint));
        received.push_back(hint);
        if (action && hint == actionHint)
            action();
        if (int* value = HintAs<int*>(payload))
            lastInt = *value;
    }
    std::vector<int> received;
    // -1 is not one of the codes these tests send, so no action runs until a test sets both
    // fields.
    int actionHint = -1;
    std::function<void()> action;
    int lastInt = 0;

private:
    std::string m_name;
    // The log is not owned. It is declared before the probes in each test, so it outlives them.
    std::vector<std::string>* m_log;
};

}  // namespace

TEST(HintBus, CallsEveryObserverInOrderAndSkipsTheSender)
{
    std::vector<std::string> log;
    CHintBus bus;
    Probe a("a", &log), b("b", &log), c("c", &log);
    bus.Attach(&a);
    bus.Attach(&b);
    bus.Attach(&c);
    bus.Attach(&b);  // attaching twice changes nothing
    bus.UpdateAllViews(&b, HINT_REDRAW_IMAGE);
    // b is the sender and was attached twice, yet it is neither called nor logged twice. Only a
    // and c appear, with 205 as the value of HINT_REDRAW_IMAGE.
    EXPECT_EQ(log, (std::vector<std::string>{"a:205", "c:205"}));

    int zoom = 3;
    bus.UpdateAllViews(nullptr, HINT_IMAGE_ZOOM, &zoom);
    // With a null sender, b is called as well, and it reads the zoom through the int* payload.
    EXPECT_EQ(b.lastInt, 3);
    // a code nobody handles is delivered and ignored without harm
    bus.UpdateAllViews(nullptr, 9999);
    EXPECT_EQ(a.received.back(), 9999);
}

TEST(HintBus, ObserversRemovedDuringDispatchAreNotCalled)
{
    std::vector<std::string> log;
    CHintBus bus;
    Probe a("a", &log), b("b", &log), c("c", &log);
    bus.Attach(&a);
    bus.Attach(&b);
    bus.Attach(&c);
    // a removes itself and c while handling the broadcast
    a.actionHint = HINT_LIST_RESET;
    a.action = [&] {
        bus.Detach(&a);
        bus.Detach(&c);
    };
    bus.UpdateAllViews(nullptr, HINT_LIST_RESET);
    // c was removed by a before its turn, so the log stops at b. The one observer left is b.
    EXPECT_EQ(log, (std::vector<std::string>{"a:133", "b:133"}));
    EXPECT_EQ(bus.ObserverCount(), 1u);
    log.clear();
    bus.UpdateAllViews(nullptr, HINT_LIST_RESET);
    EXPECT_EQ(log, (std::vector<std::string>{"b:133"}));
}

TEST(HintBus, ObserverAddedDuringDispatchWaitsForTheNextBroadcast)
{
    std::vector<std::string> log;
    CHintBus bus;
    Probe a("a", &log), late("late", &log);
    bus.Attach(&a);
    a.actionHint = HINT_IMAGE_REINIT;
    a.action = [&] { bus.Attach(&late); };
    bus.UpdateAllViews(nullptr, HINT_IMAGE_REINIT);
    // late was attached inside the dispatch, so it is not called in that dispatch.
    EXPECT_EQ(log, (std::vector<std::string>{"a:203"}));
    bus.UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
    EXPECT_EQ(log.back(), "late:205");
}

TEST(HintBus, NestedBroadcastsRunToTheEndFirst)
{
    std::vector<std::string> log;
    CHintBus bus;
    Probe list("list", &log), pane("pane", &log);
    bus.Attach(&list);
    bus.Attach(&pane);
    // the row list answers a list reset with a pane-load hint, and the pane then leaves
    list.actionHint = HINT_LIST_RESET;
    list.action = [&] { bus.UpdateAllViews(&list, HINT_CALC_PANE_LOAD); };
    pane.actionHint = HINT_CALC_PANE_LOAD;
    pane.action = [&] { bus.Detach(&pane); };
    bus.UpdateAllViews(nullptr, HINT_LIST_RESET);
    // The nested broadcast skips its sender, list, and reaches pane, which then detaches. The
    // outer broadcast finds no pane left, so pane is logged only once.
    EXPECT_EQ(log, (std::vector<std::string>{"list:133", "pane:120"}));
    EXPECT_FALSE(bus.IsAttached(&pane));
    EXPECT_EQ(bus.ObserverCount(), 1u);
}

TEST(HintBus, DetachAllDuringDispatchStopsDelivery)
{
    std::vector<std::string> log;
    CHintBus bus;
    Probe a("a", &log), b("b", &log);
    bus.Attach(&a);
    bus.Attach(&b);
    a.actionHint = HINT_REDRAW_IMAGE;
    a.action = [&] { bus.DetachAll(); };
    bus.UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
    // b is never called once DetachAll runs inside a's handler.
    EXPECT_EQ(log, (std::vector<std::string>{"a:205"}));
    EXPECT_EQ(bus.ObserverCount(), 0u);
}

TEST(HintBus, PayloadsAreTypedPerCode)
{
    int n = 1;
    TextPair folder{"/data/", "*.bmp"};
    FigureList figures;
    EXPECT_TRUE(PayloadFits(HINT_IMAGE_ZOOM, &n));
    EXPECT_FALSE(PayloadFits(HINT_IMAGE_ZOOM, &folder));
    EXPECT_TRUE(PayloadFits(HINT_FINP_SHOW_FOLDER, &folder));
    EXPECT_TRUE(PayloadFits(HINT_REGISTER_DOTS, &figures));
    EXPECT_FALSE(PayloadFits(HINT_REDRAW_IMAGE, &n));
    EXPECT_TRUE(PayloadFits(HINT_REDRAW_FIGURE, {}));  // null figure: redraw everything
    EXPECT_TRUE(PayloadFits(HINT_PANES_RUNNING, &n));  // any pointer
    // HintAs gives null when the payload holds a pointer of another type.
    EXPECT_EQ(HintAs<int*>(HintPayload{&folder}), nullptr);
    EXPECT_EQ(HintAs<const TextPair*>(HintPayload{&folder})->second, "*.bmp");
}
