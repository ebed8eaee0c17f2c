/*
 * Tests the Qt user-interface handler against a live QApplication: posting work from another
 * thread, message boxes answered from inside their own modal loop, box widths and the wait cursor.
 * Each message-box test queues a zero-delay timer before calling MessageBox. That timer fires
 * inside the box's modal loop, where it reads the box and then answers or closes it. Tests that
 * install the handler or a title-bar theme put back the previous one afterwards.
 */
#include "app/QtUiHandler.h"
#include "widgets/ui/CaptionFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

TEST(QtUiHandler, PostFromAnotherThreadRunsOnTheUiThread)
{
    QtUiHandler handler;
    // SetUiHandler returns the handler it replaces, so the test can restore it at the end.
    auto* previous = platform::SetUiHandler(&handler);
    std::thread::id ranOn;
    bool ran = false;
    std::thread worker([&] {
        platform::Post([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
    });
    worker.join();
    // Joining the worker only proves the post was queued; the callable waits for this thread's
    // event loop, so it cannot have run yet.
    EXPECT_FALSE(ran);
    // At most 100 rounds, so a post that never arrives fails the test instead of hanging it.
    for (int i = 0; i < 100 && !ran; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(ran);
    // The id matches the test's own thread, which owns the event loop.
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    platform::SetUiHandler(previous);
}

TEST(QtUiHandler, MessageBoxShowsTextAndReturnsTheButtonPressed)
{
    QtUiHandler handler;
    QString seenText, seenTitle;
    // MessageBox blocks in a modal loop, so this zero-delay timer fires while the box is on
    // screen.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seenText = box->text();
                seenTitle = box->windowTitle();
                // Clicking No ends the modal loop, and MessageBox must map that to Answer::No.
                box->button(QMessageBox::No)->click();
            }
        }
    });
    // The trailing newline is passed in but expected to be gone from the shown text: "保存しますか?\n"
    // becomes "保存しますか?".
    auto answer = handler.MessageBox("保存しますか?\n", "Zorvel", platform::Icon::Question,
                                     platform::Buttons::YesNoCancel);
    EXPECT_EQ(answer, platform::Answer::No);
    EXPECT_EQ(seenText, QString::fromUtf8("保存しますか?"));
    EXPECT_EQ(seenTitle, "Zorvel");
}

// Every message box is at least as wide as its title bar needs to show the caption whole,
// however short its text and few its buttons, and never narrower than its buttons need.
TEST(QtUiHandler, MessageBoxesAreAsWideAsTheirCaptionsAndTheirButtons)
{
    QtUiHandler handler;
    const struct {
        const char* text;
        const char* caption;
        platform::Buttons buttons;
    } cases[] = {
        {"3 items checked.\nHead item: 60\n", "Zorvel", platform::Buttons::OkCancel},
        {"OK?", "Zorvel", platform::Buttons::Ok},
        {"n", "Oscon-Chain, Tip から Tail を削除。", platform::Buttons::YesNo},
        {"", "Modify moving Trace Chain && Restart BoxTracing.", platform::Buttons::Ok},
        {"a.zvh\nに加えた変更を保存しますか？\n", "Zorvel", platform::Buttons::YesNoCancel},
        {"Read error", "error!", platform::Buttons::AbortRetryIgnore},
    };
    // With the window manager's theme read, and with the margin for unknown themes.
    TitleBarTheme openbox;
    // A theme whose label is centred with no client padding, the first of the two runs.
    openbox.labelCentered = true;
    openbox.clientPaddingX = 0;
    for (const std::optional<TitleBarTheme>& theme :
         {std::optional<TitleBarTheme>(openbox), std::optional<TitleBarTheme>()}) {
        // The previous title-bar setting is kept and put back after each theme's cases.
        const std::optional<TitleBarTheme> before = SetWindowManagerTitleBar(theme);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.caption) + (theme ? " (theme)" : " (no theme)"));
            int width = -1, need = 0;
            QStringList cut;
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                width = box->width();
                need = CaptionWidth(*box, box->windowTitle());
                for (QAbstractButton* b : box->buttons())
                    if (b->width() < b->sizeHint().width())
                        cut << b->text();
                // done(Cancel) closes every box here whatever its buttons, because only its
                // geometry matters.
                box->done(QMessageBox::Cancel);
            });
            handler.MessageBox(c.text, c.caption, platform::Icon::Information, c.buttons);
            EXPECT_GE(width, need);
            EXPECT_GT(need, 0);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char(',')).toStdString();
        }
        SetWindowManagerTitleBar(before);
    }
}

// A Yes/No question has no Cancel: Escape does nothing, its close box is off and a close does
// nothing either; only its buttons answer it. Every other box takes Escape as its Cancel (as
// its OK when that is all it has).
TEST(QtUiHandler, OnlyTheButtonsAnswerAYesNoQuestion)
{
    QtUiHandler handler;
    const struct {
        platform::Buttons buttons;
        bool escapeAnswers;
        platform::Answer answer;  // by Escape, or else by the first button
    } cases[] = {
        {platform::Buttons::YesNo, false, platform::Answer::Yes},
        {platform::Buttons::YesNoCancel, true, platform::Answer::Cancel},
        {platform::Buttons::OkCancel, true, platform::Answer::Cancel},
        {platform::Buttons::Ok, true, platform::Answer::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        bool upAfterEscape = false, upAfterClose = false, closeBox = true;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            // Read before Escape, while the box is certainly still up.
            closeBox = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
            QTest::keyClick(box, Qt::Key_Escape);
            upAfterEscape = box->isVisible();
            if (!upAfterEscape)
                return;
            // close() returning false means the close was refused; it counts only if the box also
            // stays visible.
            upAfterClose = !box->close() && box->isVisible();
            // Reached only when Escape left the box up (the YesNo case), so Yes must answer it;
            // any other box was already closed with its Escape answer.
            box->button(QMessageBox::Yes)->click();
        });
        EXPECT_EQ(handler.MessageBox("?", "Zorvel", platform::Icon::Question, c.buttons), c.answer);
        EXPECT_EQ(upAfterEscape, !c.escapeAnswers);
        EXPECT_EQ(upAfterClose, !c.escapeAnswers);
        EXPECT_EQ(closeBox, c.escapeAnswers);
    }
}

TEST(QtUiHandler, WaitCursorNests)
{
    QtUiHandler handler;
    // Two holds, so the wait cursor must survive the first release.
    handler.SetWaitCursor(true);
    handler.SetWaitCursor(true);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    handler.SetWaitCursor(false);
    handler.SetWaitCursor(false);
    // Only after both releases is the override cursor gone.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
