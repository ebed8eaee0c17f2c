/*
 * Tests the UI layer both with no handler installed and under ScopedRecordingUi, which answers
 * message boxes from a queue and records messages, beeps, status texts, the wait-cursor depth and
 * posted calls.
 */
#include "platform/Ui.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Ui, WithoutHandlerMessageBoxesTakeTheirFirstButton)
{
    // The previous handler is kept and set back at the end; with none, MessageBox returns the
    // first button (Yes of Yes/No/Cancel) and Post runs its call at once.
    UiHandler* previous = SetUiHandler(nullptr);
    EXPECT_EQ(MessageBox("x", "c", Icon::Question, Buttons::YesNoCancel), Answer::Yes);
    int ran = 0;
    Post([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    SetUiHandler(previous);
}

TEST(Ui, RecorderScriptsAnswersAndRecords)
{
    ScopedRecordingUi ui;
    ui.QueueAnswer(Answer::No);
    EXPECT_EQ(MessageBox("保存しますか?", "Zorvel", Icon::Question, Buttons::YesNoCancel),
              Answer::No);
    EXPECT_EQ(MessageBox("again", "error!", Icon::Warning), Answer::Ok);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "保存しますか?");
    EXPECT_EQ(ui.messages[1].caption, "error!");
    Beep(2);
    SetStatusText("busy");
    {
        WaitCursor wait;
        EXPECT_EQ(ui.waitCursorDepth, 1);
    }
    EXPECT_EQ(ui.waitCursorDepth, 0);
    EXPECT_EQ(ui.beeps, std::vector<int>{2});
    ASSERT_EQ(ui.statusTexts.size(), 1u);
    EXPECT_EQ(ui.statusTexts[0].second, "busy");

    // With queuePosts set, Post only queues, so ran is still 0; RunPosted also runs the post made
    // from inside a running one and returns the count, 2.
    ui.queuePosts = true;
    int ran = 0;
    Post([&] { ++ran; Post([&] { ++ran; }); });
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(ui.RunPosted(), 2);
    EXPECT_EQ(ran, 2);
}
