#include "shell/CommandMap.h"

#include "platform/Ui.h"

#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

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

// Two windows and the frame: a command goes to the active window's handler, else to the frame's;
// a command that only windows which are not active handle is disabled. The state shown is that
// of the handler the command goes to. QueryAs and ExecuteAs route as though a given window were
// active, whichever is.
TEST(CommandMap, ACommandGoesToTheActiveWindowThenTheFrame)
{
    CCommandMap map;
    const int list = 0, image = 0, pane = 0;
    const void* active = nullptr;
    map.SetActiveWindow([&] { return active; });
    std::string ran;
    auto handler = [&](const char* who) { return [&ran, who] { ran += who; }; };
    auto state = [](bool enabled) { return [enabled](CmdUI& ui) { ui.enabled = enabled; }; };
    enum { kBoth = 1, kListOnly, kFrameAndImage, kFrameOnly };
    map.Window(&list).Set(kBoth, handler("L"), state(false));
    map.Window(&image).Set(kBoth, handler("I"), state(true));
    map.Window(&list).Set(kListOnly, handler("L"));
    map.Set(kFrameAndImage, handler("F"));
    map.Window(&image).Set(kFrameAndImage, handler("I"));
    map.Set(kFrameOnly, handler("F"));
    map.Window(&pane);  // a window without commands

    const struct {
        const void* active;
        int id;
        const char* runs;  // "" when the command is disabled
    } cases[] = {
        {&list, kBoth, ""},  // the list's own handler says disabled
        {&image, kBoth, "I"},
        {&pane, kBoth, ""},
        {nullptr, kBoth, ""},
        {&list, kListOnly, "L"},
        {&image, kListOnly, ""},  // the list is not active
        {&pane, kListOnly, ""},
        {nullptr, kListOnly, ""},
        {&image, kFrameAndImage, "I"},
        {&list, kFrameAndImage, "F"},
        {nullptr, kFrameAndImage, "F"},
        {&image, kFrameOnly, "F"},
        {&list, 99, ""},
    };
    const void* const others[] = {&list, &image, &pane, nullptr};
    for (const auto& c : cases) {
        const bool enabled = *c.runs != '\0';
        for (const void* now : others) {
            SCOPED_TRACE(testing::Message() << "id " << c.id << ", active "
                                            << (c.active == &list    ? "list"
                                                : c.active == &image ? "image"
                                                : c.active == &pane  ? "pane"
                                                                     : "none")
                                            << (now == c.active ? "" : " (As)"));
            active = now;
            ran.clear();
            if (now == c.active) {
                EXPECT_EQ(map.Query(c.id).enabled, enabled);
                EXPECT_EQ(map.Execute(c.id), enabled);
            } else {
                // Routed as though c.active were active, whichever window is.
                EXPECT_EQ(map.QueryAs(c.id, c.active).enabled, enabled);
                EXPECT_EQ(map.ExecuteAs(c.id, c.active), enabled);
            }
            EXPECT_EQ(ran, c.runs);
        }
    }

    // The guard holds back whichever handler the command goes to.
    active = &image;
    map.SetGuard([](int id) { return id == kBoth; });
    EXPECT_FALSE(map.Query(kBoth).enabled);
    EXPECT_FALSE(map.Execute(kBoth));
    EXPECT_FALSE(map.QueryAs(kBoth, &image).enabled);
    EXPECT_FALSE(map.ExecuteAs(kBoth, &image));
    map.SetGuard({});

    // A window that goes takes its handlers, active or not.
    map.RemoveWindow(&list);
    EXPECT_EQ(map.FindWindow(&list), nullptr);
    active = &list;
    EXPECT_FALSE(map.Has(kListOnly));
    EXPECT_TRUE(map.Query(kFrameAndImage).enabled);
    ran.clear();
    EXPECT_TRUE(map.Execute(kFrameAndImage));
    EXPECT_EQ(ran, "F");
    EXPECT_EQ(map.Ids(), (std::vector<int>{kFrameAndImage, kFrameOnly}));
    EXPECT_EQ(map.FindWindow(&image)->Ids(), (std::vector<int>{kBoth, kFrameAndImage}));

    // A handler may remove its own window while it runs.
    map.Window(&image).Set(kBoth, [&] {
        map.RemoveWindow(&image);
        ran = "gone";
    });
    active = &image;
    EXPECT_TRUE(map.Execute(kBoth));
    EXPECT_EQ(ran, "gone");
    EXPECT_FALSE(map.Has(kBoth));
}
