/*
 * Tests Event: a manual-reset event stays set across waits until Reset, an auto-reset one lets a
 * single wait through per signal, and a Set on one thread wakes a waiter on another.
 */
#include "platform/Event.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

TEST(Event, ManualResetStaysSet)
{
    Event e(true, false);
    EXPECT_FALSE(e.Wait(0ms));
    e.Set();
    EXPECT_TRUE(e.Wait(0ms));
    EXPECT_TRUE(e.Wait(0ms));
    e.Reset();
    EXPECT_FALSE(e.IsSet());
}

TEST(Event, AutoResetReleasesOneWait)
{
    Event e(false, true);
    EXPECT_TRUE(e.Wait(0ms));
    EXPECT_FALSE(e.Wait(0ms));
}

TEST(Event, WakesWaiterOnAnotherThread)
{
    Event go(false, false);
    Event done(true, false);
    std::atomic<int> steps{0};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            go.Wait();
            ++steps;
        }
        done.Set();
    });
    for (int i = 0; i < 100; ++i) {
        go.Set();
        // Waiting for the worker's count before the next Set keeps two Sets from merging into one
        // release of the auto-reset event, which would leave the worker waiting forever.
        while (steps.load() <= i)
            std::this_thread::yield();
    }
    EXPECT_TRUE(done.Wait());
    worker.join();
    EXPECT_EQ(steps.load(), 100);
}
