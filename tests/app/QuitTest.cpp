// The program ends when its main window closes: the real program (ZorvelMain with its own event
// loop, tests/app/QuitChild.cpp) runs as a child process, offscreen, with a settings file of its
// own; its main window is closed as a user closes it. A watchdog kills a child that does not end
// and fails the test, so a program that stays in its event loop cannot hold up the run.

#include "support/TestSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The child's start under a sanitizer on a busy machine takes a while; its end after the close
// must not. A child that has not ended twice that long after its last close is killed.
constexpr qint64 kStartMs = 60000;
constexpr qint64 kCloseToExitMs = 5000;

struct ChildRun {
    bool ended = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QStringList lines;
    QString errors;
    qint64 closeToExitMs = -1;

    // The rest of the first (or last) line starting with `key` and a blank; "<none>" when
    // there is none.
    QString Value(const QString& key, bool last = false) const
    {
        QString value = QStringLiteral("<none>");
        for (const QString& line : lines) {
            if (line.startsWith(key + QLatin1Char(' ')))
                value = line.mid(key.size() + 1);
            else if (line == key)
                value = QString();
            else
                continue;
            if (!last)
                break;
        }
        return value;
    }
    int Count(const QString& key) const
    {
        int n = 0;
        for (const QString& line : lines)
            n += line.startsWith(key + QLatin1Char(' ')) || line == key;
        return n;
    }
};

ChildRun RunChild(const QString& way, const QString& settings, const QStringList& arguments = {})
{
    ChildRun run;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(ZORVEL_QUIT_CHILD), QStringList{way, settings} + arguments);
    if (!child.waitForStarted(10000)) {
        run.errors = child.errorString();
        return run;
    }
    // The output as it comes: each close gives the child twice kCloseToExitMs to end.
    QString output;
    int closes = 0;
    QElapsedTimer watchdog;
    watchdog.start();
    qint64 giveUpAt = kStartMs;
    while (child.state() != QProcess::NotRunning && watchdog.elapsed() < giveUpAt) {
        child.waitForFinished(20);
        output += QString::fromUtf8(child.readAllStandardOutput());
        if (const int n = static_cast<int>(output.count(QStringLiteral("\nclosing ")) +
                                           output.startsWith(QStringLiteral("closing ")));
            n > closes) {
            closes = n;
            giveUpAt = watchdog.elapsed() + 2 * kCloseToExitMs;
        }
    }
    const qint64 endedAt = QDateTime::currentMSecsSinceEpoch();
    if (child.state() != QProcess::NotRunning) {
        // Still in its event loop: the test fails, the child goes.
        child.kill();
        child.waitForFinished(5000);
    } else {
        run.ended = true;
        run.exitCode = child.exitCode();
        run.status = child.exitStatus();
    }
    output += QString::fromUtf8(child.readAllStandardOutput());
    run.lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(child.readAllStandardError());
    const QString lastClosing = run.Value(QStringLiteral("closing"), true);
    if (run.ended && !lastClosing.isEmpty())
        run.closeToExitMs = endedAt - lastClosing.toLongLong();
    return run;
}

std::string Describe(const ChildRun& run)
{
    return (QStringLiteral("output:\n") + run.lines.join(QLatin1Char('\n')) +
            QStringLiteral("\nerrors:\n") + run.errors.right(3000))
        .toStdString();
}

// Every window the close must take away is on the screen before it.
void ExpectEveryWindowShown(const ChildRun& run)
{
    const QStringList shown = run.Value(QStringLiteral("shown")).split(QLatin1Char(','));
    for (const char* name : {"MainFrame", "DialogBar216", "DialogBar185", "DialogBar215",
                             "DialogBar172", "GraphFrame", "MessageFrame"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(name))) << name << "\n" << Describe(run);
}

}  // namespace

class Quit : public ::testing::TestWithParam<const char*> {
protected:
    testsupport::TempDir dir;
    QString settings = QString::fromStdString((dir / "ZorvelSoft/Zorvel.conf").string());
};

// The title bar's close and the file menu's exit end the program at once with every window
// gone, after the settings were written.
TEST_P(Quit, ClosingTheMainWindowEndsTheProgram)
{
    const ChildRun run = RunChild(QString::fromLatin1(GetParam()), settings);
    ASSERT_TRUE(run.ended) << "the program was still running after its main window closed\n"
                           << Describe(run);
    ExpectEveryWindowShown(run);
    EXPECT_EQ(run.status, QProcess::NormalExit) << Describe(run);
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_EQ(run.Value(QStringLiteral("exit")), QStringLiteral("0")) << Describe(run);
    EXPECT_EQ(run.Value(QStringLiteral("visible-at-quit")), QString()) << Describe(run);
    ASSERT_GE(run.closeToExitMs, 0) << Describe(run);
    EXPECT_LT(run.closeToExitMs, kCloseToExitMs) << Describe(run);

    // The settings of the close: the bar layout, and the bars as they were on the screen (the
    // next start shows them again).
    QSettings written(settings, QSettings::IniFormat);
    EXPECT_FALSE(written.value(QStringLiteral("BarSettings/State")).toString().isEmpty());
    for (int bar : {216, 185, 215, 172})
        EXPECT_TRUE(written.value(QStringLiteral("BarSettings/DialogBar%1").arg(bar))
                        .toString()
                        .endsWith(QStringLiteral(" 1")))
            << bar;
}

INSTANTIATE_TEST_SUITE_P(Ways, Quit, ::testing::Values("title-bar", "exit-command"),
                         [](const auto& info) {
                             return std::string(info.param) == "title-bar" ? "TitleBar"
                                                                           : "ExitCommand";
                         });

// A cancelled save question keeps the program with its settings written; the next close
// answered No ends it.
TEST(QuitQuestion, CancelKeepsTheProgramAndNoEndsIt)
{
    testsupport::TempDir dir;
    const QString settings = QString::fromStdString((dir / "ZorvelSoft/Zorvel.conf").string());
    const fs::path cells = dir / "cells.zvh";
    testsupport::WriteFile(cells,
                           "data number    number of points\r\n"
                           "         1              0 [a.bmp ]\r\n");
    const std::string bytes = testsupport::ReadFile(cells);
    const ChildRun run = RunChild(QStringLiteral("cancel-then-close"), settings,
                                  {QString::fromStdString(cells.string())});
    ASSERT_TRUE(run.ended) << "the program was still running after its main window closed\n"
                           << Describe(run);
    EXPECT_EQ(run.Count(QStringLiteral("question")), 2) << Describe(run);
    EXPECT_EQ(
        run.Value(QStringLiteral("question")),
        QString::fromStdString(cells.string()) + QStringLiteral("|に加えた変更を保存しますか？"))
        << Describe(run);
    // After Cancel: the main window and its bars on the screen, the settings already written.
    const QString afterCancel = run.Value(QStringLiteral("after-cancel"));
    EXPECT_TRUE(afterCancel.startsWith(QStringLiteral("frame=1 state=1 windows=")))
        << Describe(run);
    EXPECT_TRUE(afterCancel.contains(QStringLiteral("DialogBar216"))) << Describe(run);
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_EQ(run.Value(QStringLiteral("visible-at-quit")), QString()) << Describe(run);
    EXPECT_LT(run.closeToExitMs, kCloseToExitMs) << Describe(run);
    // No: the point file stays as it was.
    EXPECT_EQ(testsupport::ReadFile(cells), bytes);
}
