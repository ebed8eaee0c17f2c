#pragma once
// An application started for a test: its settings file in a temporary folder, no splash wait,
// the main window hidden, no desktop files written, and a recorder answering message boxes.

#include "app/MainFrame.h"
#include "app/ZorvelApp.h"
#include "document/ZorvelDoc.h"
#include "platform/Ui.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/FileDialogEx.h"

#include "support/TestSupport.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

struct AppFixture : ::testing::Test {
    testsupport::TempDir dir;
    QString profilePath = QString::fromStdString((dir / "ZorvelSoft/Zorvel.conf").string());
    std::unique_ptr<CZorvelApp> app;
    std::unique_ptr<platform::ScopedRecordingUi> ui;

    StartOptions Options() const
    {
        StartOptions o;
        o.profilePath = profilePath;
        o.showSplash = false;
        o.startupWaitMs = 0;
        o.showWindow = false;
        o.registerFileTypes = false;
        o.quitOnClose = false;
        return o;
    }

    // Starts the application; the recorder goes in after the application's own handler. The
    // recorder runs a posted call at once on the thread that posts it: a test that starts the
    // chain-tracing worker switches `ui->queuePosts` on and runs the calls (RunPosted), or
    // installs the application's own poster, or the worker would run the window's side of the
    // run and join itself.
    bool Start(const QStringList& arguments = {}, StartOptions options = {},
               bool useOptions = false)
    {
        // Handlers are restored in the reverse order of their installation: the earlier run's
        // recorder and application go first, or one of them would put back a freed handler.
        ui.reset();
        app.reset();
        app = std::make_unique<CZorvelApp>(useOptions ? options : Options());
        ui = std::make_unique<platform::ScopedRecordingUi>();
        return app->InitInstance(arguments);
    }

    void TearDown() override
    {
        ui.reset();
        app.reset();
    }

    CMainFrame& Frame() { return *app->MainFrame(); }
    // Runs a command as its menu item or button does; it must be enabled.
    void Trigger(int command)
    {
        Frame().Actions().Update(command);
        QAction* action = Frame().Actions().Action(command);
        ASSERT_TRUE(action->isEnabled()) << command;
        action->trigger();
    }
    // Chooses a command with a click on its button of a tool bar, as the user does; a hidden
    // bar is shown first through its 表示 item. The drawing bars' press makes the image view the
    // active view before the command.
    void ClickBarButton(const char* title, int command)
    {
        CZorvelToolBar* bar = Frame().Bar(title);
        ASSERT_NE(bar, nullptr) << title;
        if (bar->isHidden()) {
            Trigger(bar->Info().viewCommand);
            // A floating bar that goes up may take the activation from the frame.
            if (Frame().isVisible()) {
                Frame().activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
            }
        }
        bar->EnsureButtons();
        // The idle pass a user's click always comes after.
        Frame().Actions().Update(command);
        QWidget* button = bar->widgetForAction(bar->ButtonAction(command));
        ASSERT_NE(button, nullptr) << title << " " << command;
        ASSERT_TRUE(button->isEnabled()) << title << " " << command << " is grey";
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // A menu of the shown main window opened with the pointer, and the command's item clicked.
    void ChooseMenuItem(const char* menuTitle, int command)
    {
        QMenuBar* bar = Frame().menuBar();
        QMenu* menu = nullptr;
        for (QAction* a : bar->actions())
            if (a->menu() && a->text() == QString::fromUtf8(menuTitle))
                menu = a->menu();
        ASSERT_NE(menu, nullptr) << menuTitle;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QAction* item = Frame().Actions().Action(command);
        ASSERT_TRUE(menu->actions().contains(item)) << command;
        ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }
    CZorvelDoc& Doc() { return *app->Document(); }

    // Runs the event loop for a while (it blocks between events, so idle passes run).
    static void Spin(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // With ZORVEL_TEST_SHOTS set to a folder (the test run on a real display), the screen at
    // each stage is kept there as "<name>.png".
    static void Shot(const char* name)
    {
        const char* folder = std::getenv("ZORVEL_TEST_SHOTS");
        if (!folder || !*folder)
            return;
        Spin(300);
        testsupport::RunTool(
            {"import", "-window", "root",
             (std::filesystem::path(folder) / (std::string(name) + ".png")).string()});
    }

    // Writes values into the settings file before the start.
    void Prepare(const std::vector<std::pair<const char*, const char*>>& values)
    {
        QSettings s(profilePath, QSettings::IniFormat);
        for (const auto& [key, value] : values)
            s.setValue(QString::fromUtf8(key), QString::fromUtf8(value));
        s.sync();
    }

    QString Stored(const char* key)
    {
        QSettings s(profilePath, QSettings::IniFormat);
        return s.value(QString::fromUtf8(key), QStringLiteral("<missing>")).toString();
    }
};

// `text` typed into `widget` key by key; a character no key of QTest's names (Japanese) comes
// as the text of a key press, as an input method gives it.
inline void TypeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// A file dialog answered as a user does: in the path's folder, its name typed over the proposed
// one, and Return. (A whole path typed would meet the name box's completion list, which comes
// when the folders are read.)
inline void TypePathAndReturn(CFileDialogEx& dialog, const std::filesystem::path& path)
{
    dialog.setDirectory(QString::fromStdString(path.parent_path().string()));
    QLineEdit* name = dialog.FileNameEdit();
    name->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    TypeText(name, QString::fromStdString(path.filename().string()));
    QTest::keyClick(name, Qt::Key_Return);
}
