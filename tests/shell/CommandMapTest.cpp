#include "shell/CommandMap.h"

#include "platform/Ui.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>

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

TEST(CommandMap, ACommandThatThrowsIsReportedAndTheNextOneRuns)
{
    platform::ScopedRecordingUi ui;
    CCommandMap map;
    int runs = 0;
    map.Set(1, [] { throw std::bad_alloc(); });
    map.Set(2, [] { throw std::runtime_error("a broken file"); });
    map.Set(3, [] { throw 7; });
    map.Set(4, [&] { ++runs; });
    for (int id : {1, 2, 3, 4})
        EXPECT_TRUE(map.Execute(id));
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "メモリーが不足しています。\n");
    EXPECT_EQ(ui.messages[1].text, "処理を続けられませんでした。\na broken file\n");
    EXPECT_EQ(ui.messages[2].text, "処理を続けられませんでした。\n");
    for (const auto& m : ui.messages)
        EXPECT_EQ(m.icon, platform::Icon::Error);
    EXPECT_FALSE(RunReported([] { throw std::bad_alloc(); }));
    EXPECT_TRUE(RunReported([] {}));
}
