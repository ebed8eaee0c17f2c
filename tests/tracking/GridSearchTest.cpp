// The offset grids and the grid search: grid layout, candidate placement, the choice of the
// best candidate (ties, NaN) and the refusal of indices outside the grids.

#include "tracking/GridSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(GridSearch, GridTablesFollowTheirSizeIndex)
{
    for (int s = 0; s < kGridSizeCount; ++s) {
        const int r = s + 1, w = 2 * r + 1;
        EXPECT_EQ(GridWidth[s], w);
        EXPECT_EQ(GridPointCount[s], w * w);
        EXPECT_EQ(GridCentreIndex[s], (w * w - 1) / 2);
        const Vec2* g = GridOffsets(s);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g[0], Vec2(-r, -r));
        EXPECT_EQ(g[1], Vec2(-r, -r + 1));  // y is the inner order
        EXPECT_EQ(g[w], Vec2(-r + 1, -r));
        EXPECT_EQ(g[GridCentreIndex[s]], Vec2(0, 0));
        EXPECT_EQ(g[w * w - 1], Vec2(r, r));
    }
    EXPECT_EQ(GridPointCount[9], 441);
    EXPECT_EQ(GridCentreIndex[9], 220);
    EXPECT_EQ(GridOffsets(-1), nullptr);
    EXPECT_EQ(GridOffsets(10), nullptr);
    // The ring is the kernel's tap layout: the 3 x 3 grid without its centre.
    const Vec2* g = GridOffsets(0);
    for (int i = 0, k = 0; i < 9; ++i) {
        if (i == 4)
            continue;
        EXPECT_EQ(NeighbourRing8[static_cast<std::size_t>(k++)], g[i]);
    }
}

TEST(GridSearch, CandidatesAroundTheCentre)
{
    CGridSearch grid(0);
    ASSERT_TRUE(grid.IsReady());
    EXPECT_EQ(grid.GetCount(), 9);
    grid.SetCentre(100, 50, 2.5);
    EXPECT_EQ(grid.GetCandidates()[0], Vec2(97.5, 47.5));
    EXPECT_EQ(grid.GetCandidates()[4], Vec2(100, 50));
    EXPECT_EQ(grid.GetCandidates()[8], Vec2(102.5, 52.5));

    ASSERT_EQ(grid.SetGrid(9), 1);
    EXPECT_EQ(grid.GetCount(), 441);
    EXPECT_EQ(grid.GetCandidates()[220], Vec2(0, 0));  // zeroed when made
    EXPECT_EQ(grid.GetSizeIndex(), 9);
}

TEST(GridSearch, BestIsTheFirstLowestValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> values;
        int best;
    };
    const Case cases[] = {
        {"all equal", {5, 5, 5, 5, 5, 5, 5, 5, 5}, 0},
        {"tie at 7 and 3", {9, 9, 9, 1, 9, 9, 9, 1, 9}, 3},
        {"NaN after index 0 never chosen", {4, nan, 3, nan, 9, 9, 9, 9, 9}, 2},
        {"NaN at index 0 stays best", {nan, 1, 0, -5, 9, 9, 9, 9, 9}, 0},
        {"last", {9, 9, 9, 9, 9, 9, 9, 9, -1}, 8},
    };
    for (const Case& c : cases) {
        CGridSearch grid(0);
        grid.SetCentre(10, 20, 1);
        for (int i = 0; i < 9; ++i)
            grid.SetValue(c.values[static_cast<std::size_t>(i)], i);
        const Vec2 best = grid.GetBest();
        EXPECT_EQ(grid.GetBestIndex(), c.best) << c.name;
        EXPECT_EQ(best, grid.GetCandidates()[static_cast<std::size_t>(c.best)]) << c.name;
    }
}

TEST(GridSearch, IndicesOutsideTheGridsAreRefused)
{
    CGridSearch bad(10);
    EXPECT_FALSE(bad.IsReady());
    EXPECT_EQ(bad.GetCount(), 0);
    EXPECT_EQ(bad.SetValue(1.0, 0), 0);
    EXPECT_EQ(bad.GetBest(), Vec2(0, 0));
    EXPECT_FALSE(CGridSearch(-1).IsReady());

    CGridSearch grid(1);
    EXPECT_EQ(grid.SetGrid(-3), 0);
    EXPECT_EQ(grid.SetGrid(10), 0);
    EXPECT_EQ(grid.GetCount(), 25);  // the old grid stays
    EXPECT_EQ(grid.SetValue(1.0, 25), 0);
    EXPECT_EQ(grid.SetValue(1.0, -1), 0);
    EXPECT_EQ(grid.SetValue(1.0, 24), 1);
    // Values never set do not win over a set one.
    grid.GetBest();
    EXPECT_EQ(grid.GetBestIndex(), 24);
}
