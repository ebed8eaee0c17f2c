#include "app/QtUiHandler.h"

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
