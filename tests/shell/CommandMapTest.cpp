#include "shell/CommandMap.h"

#include <gtest/gtest.h>

TEST(CommandMap, CommandsWithoutHandlerOrDisabledDoNotRun)
{
    CCommandMap map;
    EXPECT_FALSE(map.Query(100).enabled);
    EXPECT_FALSE(map.Execute(100));
    int runs = 0;
    bool enabled = false;
    map.Set(
        100, [&] { ++runs; },
        [&](CmdUI& ui) {
            ui.enabled = enabled;
            ui.checked = runs > 0;
        });
    EXPECT_FALSE(map.Execute(100));
    EXPECT_EQ(runs, 0);
    enabled = true;
    EXPECT_TRUE(map.Execute(100));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(map.Query(100).checked);
    // A handler may replace itself while it runs.
    map.Set(200, [&] { map.Set(200, [&] { runs += 10; }); });
    EXPECT_TRUE(map.Execute(200));
    EXPECT_TRUE(map.Execute(200));
    EXPECT_EQ(runs, 11);
    map.Remove(100);
    EXPECT_FALSE(map.Has(100));
}
