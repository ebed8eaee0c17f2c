#include "app/QtUiHandler.h"
#include "widgets/ui/CaptionFit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

TEST(QtUiHandler, PostFromAnotherThreadRunsOnTheUiThread)
{
    QtUiHandler handler;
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
    EXPECT_FALSE(ran);
    for (int i = 0; i < 100 && !ran; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    platform::SetUiHandler(previous);
}

TEST(QtUiHandler, MessageBoxShowsTextAndReturnsTheButtonPressed)
{
    QtUiHandler handler;
    QString seenText, seenTitle;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seenText = box->text();
                seenTitle = box->windowTitle();
                box->button(QMessageBox::No)->click();
            }
        }
    });
    auto answer = handler.MessageBox("保存しますか?\n", "Zorvel", platform::Icon::Question,
                                     platform::Buttons::YesNoCancel);
    EXPECT_EQ(answer, platform::Answer::No);
    EXPECT_EQ(seenText, QString::fromUtf8("保存しますか?"));
    EXPECT_EQ(seenTitle, "Zorvel");
}

// Every message box is at least as wide as its title bar needs to show the caption whole,
// however short its text and few its buttons.
TEST(QtUiHandler, MessageBoxesAreAsWideAsTheirCaptions)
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        int width = -1, need = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            need = CaptionWidth(*box, box->windowTitle());
            box->reject();
        });
        handler.MessageBox(c.text, c.caption, platform::Icon::Information, c.buttons);
        EXPECT_GE(width, need);
        EXPECT_GT(need, 0);
    }
}

TEST(QtUiHandler, WaitCursorNests)
{
    QtUiHandler handler;
    handler.SetWaitCursor(true);
    handler.SetWaitCursor(true);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    handler.SetWaitCursor(false);
    handler.SetWaitCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
