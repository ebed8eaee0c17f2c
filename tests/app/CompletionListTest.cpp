// The file dialogs' name box and its completion list on a real display: Qt's xcb platform, an X
// server of the test's own and openbox, keys and clicks sent through the server (xdotool). The
// test runs itself again in a process of its own there; the offscreen platform the other tests
// use closes such a list differently.

#include "AppFixture.h"

#include "shell/CommandIds.h"
#include "widgets/ui/FileDialogEx.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"
#include "support/VirtualDisplay.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Long enough for a sanitizer build on a busy machine; conditions are polled, so a quick one
// does not wait it out.
constexpr int kTimeoutMs = 60000;

bool WaitFor(const std::function<bool()>& condition)
{
    return testsupport::WaitFor(condition, kTimeoutMs);
}

// xdotool on the display this process runs on.
bool XdoTool(std::vector<std::string> args)
{
    args.insert(args.begin(), "xdotool");
    return testsupport::RunTool(args).exitCode == 0;
}

struct CompletionList : AppFixture {
    // The current test once more, in a process of its own on the xcb platform of an Xvfb with
    // openbox; its result is that process's.
    void RunOnADisplayOfItsOwn()
    {
        testsupport::VirtualDisplay display(QStringLiteral("1600x1000x24"));
        ASSERT_FALSE(display.Name().empty()) << display.Errors();
        const fs::path home = dir / "home";
        testsupport::WindowManager openbox(display, home);
        QElapsedTimer waited;
        waited.start();
        while (!display.HasWindowManager()) {
            ASSERT_LT(waited.elapsed(), 60000) << "openbox did not start";
            QThread::msleep(50);
        }
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment env = testsupport::DisplayEnvironment(display.Name(), home);
        testsupport::SuppressLeaks(env, ZORVEL_LEAK_SUPPRESSIONS);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=%1.%2")
                         .arg(QString::fromUtf8(test->test_suite_name()),
                              QString::fromUtf8(test->name()))});
        ASSERT_TRUE(child.waitForFinished(300000)) << "the run on the display did not end";
        const std::string output = child.readAll().toStdString();
        EXPECT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
                    output.find("[  PASSED  ] 1 test") != std::string::npos)
            << output;
    }
};

}  // namespace

// ファイル > 開く (Ctrl+O) with the name of a point file typed: the completion list comes up under
// the name box, and one click on 開く opens the file, as Return does.
TEST_F(CompletionList, OneClickOnTheAnswerButtonOpensTheFileWhileTheListIsUp)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        REQUIRE_TOOL("Xvfb");
        REQUIRE_TOOL("openbox");
        REQUIRE_TOOL("xdotool");
        RunOnADisplayOfItsOwn();
        return;
    }
    const fs::path folder = dir / "points";
    fs::create_directories(folder);
    Prepare({{"Version 1.0/DirHistDoc_0", (folder.string() + "/").c_str()}});
    ASSERT_TRUE(Start());
    for (const char* name : {"cell.zvh", "tail.zvh"})
        ASSERT_EQ(Doc().WritePointFile((folder / name).string(), nullptr, 0), 1);
    Frame().resize(1200, 900);
    Frame().show();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame(), kTimeoutMs));

    const struct {
        const char* how;
        const char* name;
        bool click;
    } answers[] = {{"a click on the answer button", "cell.zvh", true},
                   {"Return", "tail.zvh", false}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.how);
        bool listUp = false;
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d, kTimeoutMs));
            ASSERT_TRUE(WaitFor([&] { return d.FileNameEdit()->hasFocus(); }));
            ASSERT_TRUE(XdoTool({"type", "--delay", "40", answer.name}));
            listUp = WaitFor([&] {
                return QApplication::activePopupWidget() &&
                       d.FileNameEdit()->text() == QString::fromUtf8(answer.name);
            });
            ASSERT_TRUE(listUp) << d.FileNameEdit()->text().toStdString();
            if (answer.click) {
                QAbstractButton* button = AnswerButton(d);
                ASSERT_NE(button, nullptr);
                ASSERT_TRUE(button->isEnabled());
                const QPoint at = button->mapToGlobal(button->rect().center());
                ASSERT_TRUE(XdoTool(
                    {"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"}));
            } else {
                ASSERT_TRUE(XdoTool({"key", "Return"}));
            }
        });
        ASSERT_TRUE(XdoTool({"key", "ctrl+o"}));
        EXPECT_TRUE(WaitFor([&] {
            return Doc().m_strPointPath == (folder / answer.name).string() &&
                   !QApplication::activeModalWidget();
        })) << "open: "
            << Doc().m_strPointPath;
        EXPECT_TRUE(listUp);
        // A dialog left open ends with the script.
        ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
    }
}

// ファイル > 名前を付けて保存 with a folder typed as a path and Return: the folder is entered,
// the name box emptied, and the name box's completion list, up while the path was typed, is gone
// once the dialog has settled: nothing is left over the dialog.
TEST_F(CompletionList, ATypedFolderAndReturnLeaveNoListOverTheDialog)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        REQUIRE_TOOL("Xvfb");
        REQUIRE_TOOL("openbox");
        REQUIRE_TOOL("xdotool");
        RunOnADisplayOfItsOwn();
        return;
    }
    const fs::path folder = dir / "points";
    const fs::path sub = folder / "sub";
    fs::create_directories(sub);
    for (const char* name : {"cell.zvh", "tail.zvh", "sub2.zvh"})
        testsupport::WriteFile(folder / name, "x");
    for (const char* name : {"a.zvh", "b.zvh"})
        testsupport::WriteFile(sub / name, "x");
    Prepare({{"Version 1.0/DirHistDoc_0", (folder.string() + "/").c_str()}});
    ASSERT_TRUE(Start());
    Frame().resize(1200, 900);
    Frame().show();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));

    // The document is new and unchanged: the question before the dialog is answered Yes.
    ui->QueueAnswer(platform::Answer::Yes);
    bool entered = false;
    bool listGone = false;
    QString leftOver;
    ModalScript script;
    script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        QLineEdit* name = d.FileNameEdit();
        ASSERT_TRUE(WaitFor([&] { return name->hasFocus(); }));
        ASSERT_TRUE(XdoTool({"key", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(WaitFor([&] { return name->text().isEmpty(); }));
        const std::string typed = sub.string();
        ASSERT_TRUE(XdoTool({"type", "--delay", "40", typed}));
        ASSERT_TRUE(WaitFor([&] { return name->text() == QString::fromStdString(typed); }))
            << name->text().toStdString();
        ASSERT_TRUE(XdoTool({"key", "Return"}));
        entered = WaitFor([&] {
            return QDir(d.directory()) == QDir(QString::fromStdString(sub.string())) &&
                   name->text().isEmpty();
        });
        // Settled: no popup over the dialog, and none coming back for a while after.
        const auto listUp = [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup && name->completer() && name->completer()->popup()->isVisible())
                popup = name->completer()->popup();
            if (popup)
                leftOver = QString::fromUtf8(popup->metaObject()->className());
            return popup != nullptr;
        };
        listGone = WaitFor([&] { return !listUp(); });
        if (listGone) {
            QElapsedTimer quiet;
            quiet.start();
            while (listGone && quiet.elapsed() < 1500) {
                QApplication::processEvents(QEventLoop::AllEvents, 20);
                listGone = !listUp();
            }
        }
        Shot("typed-folder-entered");
        ASSERT_TRUE(XdoTool({"key", "Escape"}));
        if (!listGone)  // the first Escape closes the list
            ASSERT_TRUE(XdoTool({"key", "Escape"}));
    });
    ASSERT_TRUE(XdoTool({"key", "alt+f"}));
    ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    ASSERT_TRUE(XdoTool({"key", "a"}));
    EXPECT_TRUE(
        WaitFor([&] { return script.Pending() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(entered);
    EXPECT_TRUE(listGone) << "left over the dialog: " << leftOver.toStdString();
}
