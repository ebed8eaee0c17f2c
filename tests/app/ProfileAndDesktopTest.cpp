/*
 * Checks three pieces of the desktop side: a settings profile kept as an INI file with nested
 * sections, the registration of the program's file types and desktop entry, and the starting of
 * outside programs. The profile tests write, flush and read back through a second profile on the
 * same path. The launcher tests pass shell-like arguments to a Python script and read /proc to
 * find this process's child processes, zombies included. That way they confirm that a watched
 * program is reported to its owner's callback and always reaped.
 */
#include "app/FileRegistration.h"
#include "app/QtProfile.h"
#include "widgets/ui/ProgramLauncher.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <memory>
#include <set>
#include <unistd.h>
#include <gtest/gtest.h>

using testsupport::TempDir;

TEST(QtProfile, SectionsNestAndTheFileIsIni)
{
    TempDir dir;
    // The ZorvelSoft folder does not exist yet inside the temporary folder, so the flush has to
    // create it before the file can be read back below.
    const QString path = QString::fromStdString((dir / "ZorvelSoft/Zorvel.conf").string());
    {
        CQtProfile p(path);
        p.WriteString("Settings", "Path to PLA", "/opt/Pla V81/PLAV81, beta");
        p.WriteInt("Version 1.0", "Brush_Index", 3);
        // A backslash in a section name nests it, so SubSections("UserDef") lists "640_480.RAW"
        // and "other".
        p.WriteString("UserDef\\640_480.RAW", "Width", "640");
        p.WriteString("UserDef\\other", "Width", "1");
        p.Flush();
    }
    // A fresh profile on the same path sees only what Flush wrote to the file, not what the first
    // one held in memory.
    CQtProfile p(path);
    EXPECT_EQ(p.GetString("Settings", "Path to PLA"), "/opt/Pla V81/PLAV81, beta");
    EXPECT_EQ(p.GetInt("Version 1.0", "Brush_Index", 0), 3);
    EXPECT_EQ(p.SubSections("UserDef"), (std::vector<std::string>{"640_480.RAW", "other"}));
    EXPECT_EQ(p.Keys("UserDef\\other"), std::vector<std::string>{"Width"});
    EXPECT_FALSE(p.ReadString("Settings", "missing").has_value());
    // RemoveTree drops UserDef with all its subsections and leaves Settings untouched.
    p.RemoveTree("UserDef");
    EXPECT_TRUE(p.SubSections("UserDef").empty());
    EXPECT_EQ(p.GetString("Settings", "Path to PLA").substr(0, 4), "/opt");
    p.Flush();
    const std::string text = testsupport::ReadFile(path.toStdString());
    EXPECT_NE(text.find("[Settings]"), std::string::npos);
    EXPECT_EQ(text.find("UserDef"), std::string::npos);

    // A hand-written value with commas reads whole.
    testsupport::WriteFile(dir / "hand.conf", "[Settings]\nPath%20to%20Mifes=/a,b\n");
    // The key is written with %20 for its spaces and is looked up by its plain name, and the
    // value's comma does not split it.
    CQtProfile hand(QString::fromStdString((dir / "hand.conf").string()));
    EXPECT_EQ(hand.GetString("Settings", "Path to Mifes"), "/a,b");
    EXPECT_TRUE(CQtProfile::DefaultPath().endsWith(QStringLiteral("/ZorvelSoft/Zorvel.conf")));
}

TEST(FileTypes, WrittenForTheUserOnlyWhenMissing)
{
    TempDir dir;
    const QString home = QString::fromStdString(dir.Path().string());
    const QString exe = QStringLiteral("/opt/Zorvel tools/zorvel");
    std::filesystem::create_directories(dir / "icons/hicolor/scalable/apps");
    // An icon the user already has must survive, since registration writes only missing files.
    testsupport::WriteFile(dir / "icons/hicolor/scalable/apps/zorvel.svg", "<svg mine/>");
    // The registration starts its own database refresh, detached; with two refreshes of one
    // folder at once, one fails to rename its files. Hide the tool so the test's refresh is the
    // only one.
    const QByteArray path = qgetenv("PATH");
    // With PATH pointing at the temporary folder, no refresh tool can be found, so
    // mimeRefreshStarted must be false.
    qputenv("PATH", dir.Path().string().c_str());
    const FileRegistrationResult first = RegisterFileTypes(home, exe);
    const FileRegistrationResult second = RegisterFileTypes(home, exe);
    // PATH is restored before any ASSERT or REQUIRE_TOOL could end the test early.
    qputenv("PATH", path);
    EXPECT_FALSE(first.mimeRefreshStarted);
    EXPECT_EQ(first.written.size(), 2);
    EXPECT_EQ(testsupport::ReadFile(dir / "icons/hicolor/scalable/apps/zorvel.svg"), "<svg mine/>");
    EXPECT_TRUE(second.written.isEmpty());

    REQUIRE_TOOL("desktop-file-validate");
    const auto desktop = testsupport::RunTool(
        {"desktop-file-validate", (dir / "applications/zorvel.desktop").string()});
    EXPECT_EQ(desktop.exitCode, 0) << desktop.out << desktop.err;
    // The path with a space is quoted in Exec and followed by %f for the opened file.
    EXPECT_NE(testsupport::ReadFile(dir / "applications/zorvel.desktop")
                  .find("Exec=\"/opt/Zorvel tools/zorvel\" %f"),
              std::string::npos);

    // The shared-mime-info database built from our entry maps *.zvh to the point-file type.
    REQUIRE_TOOL("update-mime-database");
    const auto mime = testsupport::RunTool({"update-mime-database", (dir / "mime").string()});
    ASSERT_EQ(mime.exitCode, 0) << mime.err;
    const std::string globs = testsupport::ReadFile(dir / "mime/globs2");
    EXPECT_NE(globs.find(std::string(kPointMimeType) + ":*.zvh"), std::string::npos) << globs;
    EXPECT_NE(globs.find(std::string(kPointMimeType) + ":*.pnt"), std::string::npos);
}

TEST(FileTypes, TheDesktopEntryKeepsAnOddPathOneArgument)
{
    // Inside the quoted Exec value, a quote becomes \\", $ becomes \\$, a backslash becomes four
    // backslashes and % becomes %%.
    const std::string entry = DesktopEntry(QStringLiteral("/x/a\"b$c\\d%e/zorvel")).toStdString();
    EXPECT_NE(entry.find("Exec=\"/x/a\\\\\"b\\\\$c\\\\\\\\d%%e/zorvel\" %f"), std::string::npos)
        << entry;
}

TEST(ProgramLauncher, ArgumentsReachTheProgramAsTheyAre)
{
    TempDir dir;
    const std::string out = (dir / "argv.txt").string();
    const std::string marker = (dir / "marker").string();
    // The script writes its arguments after the first to the file named by argv[1], one per line.
    const std::string script =
        "import sys\nopen(sys.argv[1], 'w').write('\\n'.join(sys.argv[2:]))\n";
    const std::vector<std::string> args = {
        "-c", script, out, "a b; touch " + marker, "$(touch " + marker + ")", "`id`"};
    ASSERT_TRUE(StartProgram(testsupport::Python(), args, dir.Path().string()));
    // This waits up to 200 × 20 ms = 4 s for the file, then 50 ms more so the write can finish
    // after the file appears.
    for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
        QThread::msleep(20);
    QThread::msleep(50);
    EXPECT_EQ(testsupport::ReadFile(out),
              "a b; touch " + marker + "\n$(touch " + marker + ")\n`id`");
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Both a file without execute permission and an empty program name fail to start.
    EXPECT_FALSE(StartProgram((dir / "argv.txt").string(), {}));  // not executable
    EXPECT_FALSE(StartProgram("", {}));
}

namespace {

// Our own child processes, zombies included, from /proc.
std::set<int> ChildProcesses()
{
    std::set<int> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The command name in parentheses may itself hold spaces or ')', so parsing starts after
        // the last ')', where the state and then the parent pid follow.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        std::istringstream rest(line.substr(close + 1));
        rest >> state >> parent;
        if (parent == ::getpid())
            children.insert(std::stoi(name));
    }
    return children;
}

}  // namespace

TEST(ProgramLauncher, AWatchedProgramIsReportedAndReapedEvenWithoutItsOwner)
{
    // Children that already exist are excluded, so processes left by earlier tests do not count.
    const std::set<int> before = ChildProcesses();
    std::vector<int> results;
    QObject listener;
    ASSERT_TRUE(StartProgramWatched(testsupport::Python(), {"-c", "pass"}, {}, &listener,
                                    [&](bool ok) { results.push_back(ok ? 1 : 0); }));
    ASSERT_TRUE(StartProgramWatched(testsupport::Python(), {"-c", "raise SystemExit(3)"}, {},
                                    &listener, [&](bool ok) { results.push_back(ok ? 1 : 0); }));
    bool goneOwnersCall = false;
    auto gone = std::make_unique<QObject>();
    ASSERT_TRUE(StartProgramWatched(testsupport::Python(), {"-c", "pass"}, {}, gone.get(),
                                    [&](bool) { goneOwnersCall = true; }));
    // The owner is destroyed while its program may still run: its callback must never fire, yet
    // the process must still be reaped.
    gone.reset();

    QElapsedTimer clock;
    clock.start();
    std::set<int> left;
    // Events are pumped so the callbacks can arrive, and the loop stops once no new child remains
    // and both results are in, or after 10 s.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
        left.clear();
        for (const int pid : ChildProcesses())
            if (!before.count(pid))
                left.insert(pid);
    } while ((!left.empty() || results.size() < 2) && clock.elapsed() < 10000);
    EXPECT_TRUE(left.empty()) << left.size() << " child processes were never reaped";
    // The finishing order is unknown, so the results are sorted: exit code 3 gives 0 and "pass"
    // gives 1.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<int>{0, 1}));
    EXPECT_FALSE(goneOwnersCall);
}
