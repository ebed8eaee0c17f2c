/*
 * Tests the idle-time update of the tool panes' commands. ComputePaneIdleState takes a pane kind,
 * document-wide inputs and the pane's own choices, and returns lists of command ids to check and
 * to enable. The inputs are work counters, the queue run flag, the background flag and the movie
 * options. CheckCounterOf maps a pane kind and a selector to the work counter that pane reads.
 */
#include "shell/PaneIdle.h"

#include "document/CheckCounters.h"
#include "shell/ShellDoc.h"

#include <gtest/gtest.h>

namespace {

// Returns the on value of the first entry with the id. found tells whether the id appeared at all,
// so a test can tell an absent id from one that is switched off.
bool Flag(const std::vector<ControlFlag>& flags, int id, bool* found = nullptr)
{
    for (const ControlFlag& f : flags)
        if (f.id == id) {
            if (found)
                *found = true;
            return f.on;
        }
    if (found)
        *found = false;
    return false;
}

}  // namespace

// The row list's table of counters: the idle pass must read the element the list fills.
TEST(PaneIdle, CheckCountersByPaneKindAndSelector)
{
    // Each case gives a pane kind, a selector and the index of the counter expected for them.
    struct Case {
        int kind, selector, index;
    } cases[] = {{0, 0, 0}, {0, 4, 0}, {0, 1, 4},   {0, 2, 4}, {1, 0, 0}, {1, 1, 4},
                 {1, 4, 4}, {4, 0, 1}, {4, 1, 5},   {7, 0, 5}, {7, 1, 5}, {5, 0, 2},
                 {5, 3, 6}, {6, 0, 3}, {6, 0x8, 3}, {2, 0, 3}, {3, 1, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckCounterOf(c.kind, c.selector), c.index) << c.kind << "," << c.selector;
}

TEST(PaneIdle, TrackingPaneStartAndStopFollowTheQueueRun)
{
    PaneIdleInputs in;
    in.workCounts[4] = 3;  // image rows ready for tracing
    in.queueRunFlag = 1;
    // Pane kind 1 reads counter 4. With the queue running and 3 rows ready it checks 1172 and
    // enables Stop but not Start.
    PaneIdleState s = ComputePaneIdleState(1, in, {});
    EXPECT_TRUE(Flag(s.checks, 1172));
    EXPECT_FALSE(Flag(s.enables, 1168));  // Start
    EXPECT_TRUE(Flag(s.enables, 1211));   // Stop
    in.workCounts[4] = 0;
    in.workCounts[1] = 3;  // other pane kinds' counters do not count
    in.workCounts[5] = 3;
    s = ComputePaneIdleState(1, in, {});
    EXPECT_FALSE(Flag(s.checks, 1172));
    EXPECT_FALSE(Flag(s.enables, 1168));
    EXPECT_FALSE(Flag(s.enables, 1211));
    // With the queue stopped, a ready row and a background, Start is enabled instead of Stop.
    in.queueRunFlag = 0;
    in.workCounts.fill(0);
    in.workCounts[4] = 1;
    in.hasBackground = 1;
    s = ComputePaneIdleState(1, in, {});
    EXPECT_TRUE(Flag(s.enables, 1168));
    EXPECT_FALSE(Flag(s.enables, 1211));
    EXPECT_TRUE(Flag(s.enables, 1297));
    EXPECT_FALSE(Flag(s.enables, 1200));
}

TEST(PaneIdle, SwimmingPathPaneEnablesByItem)
{
    PaneIdleMembers pane;
    pane.itemChoice = 6;
    // Pane kind 4 ignores the document inputs here. Its enables follow itemChoice, and in the
    // later call intervalChoice and boxSelect as well.
    PaneIdleState s = ComputePaneIdleState(4, {}, pane);
    for (int id : {1410, 1039, 1550, 1463})
        EXPECT_TRUE(Flag(s.enables, id)) << id;
    for (int id : {1406, 1551, 1164})
        EXPECT_FALSE(Flag(s.enables, id)) << id;
    pane.itemChoice = 4;
    pane.intervalChoice = 2;
    pane.boxSelect = 1;
    s = ComputePaneIdleState(4, {}, pane);
    for (int id : {1406, 1551, 1463, 1405, 1209, 1210})
        EXPECT_TRUE(Flag(s.enables, id)) << id;
    EXPECT_FALSE(Flag(s.enables, 1410));
}

TEST(PaneIdle, BendingPaneFollowsTheMovieSelection)
{
    PaneIdleInputs in;
    in.workCounts[1] = 1;  // "*Cell" tracks
    in.movieSelect = 1;
    bool found = false;
    // Kind 0 reads counter 1. With a movie selected, 1050 is left out of the checks entirely
    // rather than listed as off.
    PaneIdleState s = ComputePaneIdleState(0, in, {});
    EXPECT_TRUE(Flag(s.checks, 1197));
    Flag(s.checks, 1050, &found);
    EXPECT_FALSE(found);
    in.movieSelect = 0;
    s = ComputePaneIdleState(0, in, {});
    EXPECT_FALSE(Flag(s.checks, 1050));
    // Kind 2 produces no checks at all, and kind 3 asks for the tone reference.
    EXPECT_TRUE(ComputePaneIdleState(2, in, {}).checks.empty());
    EXPECT_TRUE(ComputePaneIdleState(3, in, {}).toneReference);
}

TEST(PaneIdle, BoxTrackingPaneSwitches)
{
    PaneIdleInputs in;
    in.workCounts[5] = 2;  // "*Cell" items ready for box tracing
    in.movieGrid = 1;
    in.weightedLsq = 1;
    // Kind 7 reads counter 5. The grid and weighted least-squares options decide its other
    // enables.
    PaneIdleState s = ComputePaneIdleState(7, in, {});
    EXPECT_TRUE(Flag(s.checks, 1172));
    EXPECT_TRUE(Flag(s.enables, 1170));
    EXPECT_TRUE(Flag(s.enables, 1192));
    EXPECT_TRUE(Flag(s.enables, 1217));
    EXPECT_FALSE(Flag(s.enables, 1409));
    EXPECT_FALSE(Flag(s.enables, 1194));
}
