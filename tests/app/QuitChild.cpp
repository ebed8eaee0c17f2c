// The program exactly as main() starts it (ZorvelMain: its own QApplication, the event loop,
// the application leaving it when the main window closed), with a script that closes the main
// window the way a user does once it is on the screen. QuitTest runs it as a child process.
//
//   quit_child <way> <settings file> [program arguments...]
//
// way: "title-bar"  the window system's close (the title bar's close button)
//      "exit-command"  ファイル > アプリケーションの終了
//      "cancel-then-close"  another input pattern picked in the file bar, a close whose save
//                           question is cancelled, then a close answered No
// It prints what the test checks, one fact a line: "shown ...", "closing <ms>", "question ...",
// "after-cancel ...", "visible-at-quit ..." and "exit <code>".

#include "app/MainFrame.h"
#include "app/ZorvelApp.h"
#include "app/ZorvelMain.h"
#include "shell/CommandIds.h"
#include "widgets/ui/CommandActions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <vector>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The top-level windows on the screen, by object name or title.
QString VisibleWindows()
{
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            names << (w->objectName().isEmpty() ? w->windowTitle() : w->objectName());
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && !w->inherits("QWidgetWindow"))
            names << QStringLiteral("window:") + w->title();
    names.sort();
    return names.join(QLatin1Char(','));
}

CMainFrame* Frame()
{
    CZorvelApp* app = CZorvelApp::Instance();
    return app ? app->MainFrame() : nullptr;
}

// A command as its menu item runs it: only when enabled.
bool Run(int command)
{
    CCommandActions& actions = CZorvelApp::Instance()->Actions();
    actions.Update(command);
    QAction* action = actions.Action(command);
    if (!action->isEnabled()) {
        Say(QStringLiteral("disabled %1").arg(command));
        return false;
    }
    action->trigger();
    return true;
}

// The item of the file menu, as the user picks it.
bool RunFromFileMenu(int command)
{
    QAction* wanted = CZorvelApp::Instance()->Actions().Action(command);
    for (QAction* top : Frame()->menuBar()->actions()) {
        if (!top->menu() || !top->text().startsWith(QStringLiteral("ﾌｧｲﾙ")))
            continue;
        emit top->menu()->aboutToShow();
        for (QAction* item : top->menu()->actions())
            if (item == wanted && item->isEnabled()) {
                item->trigger();
                return true;
            }
    }
    Say(QStringLiteral("not-in-menu %1").arg(command));
    return false;
}

// The title bar's close button: the close reaches the window through the window system.
void CloseByTitleBar()
{
    Say(QStringLiteral("closing %1").arg(QDateTime::currentMSecsSinceEpoch()));
    Frame()->windowHandle()->close();
}

// Answers the next message box with `button` and reports its text.
void AnswerNextBox(QMessageBox::StandardButton button)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        timer->deleteLater();
        timer->stop();
        QString text = box->text();
        text.replace(QLatin1Char('\n'), QLatin1Char('|'));
        Say(QStringLiteral("question ") + text);
        if (QAbstractButton* b = box->button(button))
            b->click();
    });
    timer->start();
}

void ShowEveryWindow()
{
    // The graph and message windows and the palettes, as the 表示 menu opens them.
    for (int command :
         {ID_VIEW_GRAPH, ID_VIEW_MESSAGE, ID_VIEW_IMAGE_TOOL_UPPER, ID_VIEW_COLOR_PLATE})
        Run(command);
}

void Script(const QString& way, const QString& settings)
{
    ShowEveryWindow();
    QTimer::singleShot(50, [way, settings] {
        Say(QStringLiteral("shown ") + VisibleWindows());
        if (way == QLatin1String("title-bar")) {
            CloseByTitleBar();
        } else if (way == QLatin1String("exit-command")) {
            Say(QStringLiteral("closing %1").arg(QDateTime::currentMSecsSinceEpoch()));
            RunFromFileMenu(ID_APP_EXIT);
        } else if (way == QLatin1String("cancel-then-close")) {
            // Another input pattern picked in the file bar: the image type of the parameters
            // changes, which the point file keeps.
            QComboBox* patterns = Frame()->FileBar()->InputCombo();
            patterns->setFocus();
            QTest::keyClick(patterns, Qt::Key_Down);
            AnswerNextBox(QMessageBox::Cancel);
            Frame()->windowHandle()->close();
            QTimer::singleShot(50, [settings] {
                QSettings written(settings, QSettings::IniFormat);
                Say(QStringLiteral("after-cancel frame=%1 state=%2 windows=%3")
                        .arg(Frame() && Frame()->isVisible() ? 1 : 0)
                        .arg(written.value(QStringLiteral("BarSettings/State")).isValid() ? 1 : 0)
                        .arg(VisibleWindows()));
                AnswerNextBox(QMessageBox::No);
                CloseByTitleBar();
            });
        }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: quit_child <way> <settings file> [arguments]\n");
        return 2;
    }
    const QString way = QString::fromLocal8Bit(argv[1]);
    const QString settings = QString::fromLocal8Bit(argv[2]);
    std::vector<char*> programArgs{argv[0]};
    for (int i = 3; i < argc; ++i)
        programArgs.push_back(argv[i]);
    int programArgc = static_cast<int>(programArgs.size());
    programArgs.push_back(nullptr);

    StartOptions options;
    options.profilePath = settings;
    options.showSplash = false;
    options.startupWaitMs = 0;
    options.registerFileTypes = false;
    const int code = ZorvelMain(programArgc, programArgs.data(), options, [way, settings] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                         [] { Say(QStringLiteral("visible-at-quit ") + VisibleWindows()); });
        QTimer::singleShot(0, [way, settings] { Script(way, settings); });
    });
    Say(QStringLiteral("exit %1").arg(code));
    return code;
}
