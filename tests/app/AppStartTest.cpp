/*
 * Tests the application's start and close. This covers reading, clamping and writing back the
 * settings file; the main title and the hidden secondary windows; a close cancelled at the save
 * question; pending steps dropped by the close; and opening or failing to open a file named on the
 * command line. Further tests check that the movie libraries are not loaded at start, that the
 * numeric locale becomes C, that the title is refreshed by idle passes, that recent files are kept
 * across runs, and that the test folders are kept apart from the user's. Each test runs a fresh
 * application through AppFixture::Start and reads the written settings with Stored.
 */
#include "AppFixture.h"

#include "app/MesFrame.h"
#include "app/SubFrame.h"
#include "shell/AppState.h"
#include "shell/FrameTitle.h"
#include "shell/ProgramSettings.h"
#include "widgets/ui/StepEvent.h"

#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWindow>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <link.h>
#include <pwd.h>
#include <unistd.h>

using platform::Answer;

namespace {

// Counts the process-step events posted to it and accepts them; every other event goes to QObject.
struct StepRecorder : QObject {
    int steps = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == kProcessStepEvent) {
            ++steps;
            return true;
        }
        return QObject::event(e);
    }
};

}  // namespace

using AppStart = AppFixture;

TEST_F(AppStart, OutOfRangeValuesAreClampedAndWrittenBackAtClose)
{
    Prepare({{"Settings/AVI_type", "7"},
             {"Settings/DS_EncodecType", "-2"},
             {"Settings/EditFPS", "0"},
             {"Settings/EditFPS_Dib", "299700"},
             {"Settings/FPS_AviReplay", "-1"},
             {"Settings/FPS_AviReplay_Dib", "4"},
             {"Settings/Dib_Mono_to_RGB", "2"},
             {"Version 1.0/Brush_Index", "12"},
             {"Version 1.0/Pane_Calc", "9"},
             {"Version 1.0/DirHistCal_0", "/data/a/"},
             {"Version 1.0/DirHistCal_1", "/data/b/"},
             {"Version 1.0/DirHistCal_2", ""},
             {"Version 1.0/DirHistCal_3", "/stale/"},
             {"UserDef/good/Header", "0"},
             {"UserDef/good/Height", "480"},
             {"UserDef/good/Width", "640"},
             {"UserDef/good/Stream", "0"},
             {"UserDef/good/FileSize", "307200"},
             {"UserDef/good/FileExt", ".RAW"},
             {"UserDef/broken/Header", "0"},
             {"UserDef/broken/Width", "640"},
             {"UserDef/broken/FileSize", "307200"},
             {"UserDef/broken/FileExt", ".BRK"}});
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().ToolPaneKind(), 0);
    EXPECT_EQ(CanvasBrushIndex, 6);
    // The prepared list has entries 0 and 1, an empty entry 2 and a further entry 3, and its
    // length reads as 2.
    EXPECT_EQ(HistoryLength(AppState().m_histories.Get(CFolderHistories::Cal)), 2);

    QSignalSpy closed(&Frame(), &CMainFrame::frameClosed);
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(closed.count(), 1);

    EXPECT_EQ(Stored("Settings/AVI_type"), "0");
    EXPECT_EQ(Stored("Settings/DS_EncodecType"), "0");
    // A stored 0 is replaced by 300000 and -1 by 1, while 299700 is kept as it was.
    EXPECT_EQ(Stored("Settings/EditFPS"), "300000");
    EXPECT_EQ(Stored("Settings/EditFPS_Dib"), "299700");
    EXPECT_EQ(Stored("Settings/FPS_AviReplay"), "1");
    EXPECT_EQ(Stored("Settings/FPS_AviReplay_Dib"), "1");
    EXPECT_EQ(Stored("Settings/Dib_Mono_to_RGB"), "0");
    EXPECT_EQ(Stored("Version 1.0/Brush_Index"), "6");
    EXPECT_EQ(Stored("Version 1.0/Pane_Calc"), "0");
    EXPECT_EQ(Stored("Version 1.0/DirHistCal_1"), "/data/b/");
    EXPECT_EQ(Stored("Version 1.0/DirHistCal_2"), "");
    // The good format is written again under its own key name; the broken one is gone.
    QSettings written(profilePath, QSettings::IniFormat);
    written.beginGroup(QStringLiteral("UserDef"));
    // The broken format, which lacks Height and Stream, is dropped. The good one's key is built
    // from FileSize, Header, Width, Height and Stream followed by the extension:
    // 307200_0_640_480_0.RAW.
    EXPECT_EQ(written.childGroups(), QStringList{QStringLiteral("307200_0_640_480_0.RAW")});
    written.endGroup();
    EXPECT_EQ(Stored("UserDef/307200_0_640_480_0.RAW/Width"), "640");
    // The bar state was not prepared, but the close writes it anyway.
    EXPECT_NE(Stored("BarSettings/State"), "<missing>");

    // The next start reads the list up to its end only.
    app.reset();
    // The second start reads the file the first close wrote.
    ASSERT_TRUE(Start());
    EXPECT_EQ(HistoryLength(AppState().m_histories.Get(CFolderHistories::Cal)), 2);
}

TEST_F(AppStart, NewDocumentTitleAndHiddenSecondaryWindows)
{
    ASSERT_TRUE(Start());
    const std::string expected =
        "  EDIT( )   Point [新規.zvh]( )   Header ( )   Cfg [Defalt.cfg]( )   "
        "ImageDir [" +
        Doc().m_params.Image_file_path + "*.*]   Ref []";
    EXPECT_EQ(Frame().windowTitle().toStdString(), expected);
    ASSERT_NE(app->GraphFrame(), nullptr);
    ASSERT_NE(app->MessageFrame(), nullptr);
    EXPECT_FALSE(app->GraphFrame()->isVisible());
    EXPECT_FALSE(app->MessageFrame()->isVisible());
    // Closing either only hides it.
    app->GraphFrame()->show();
    // close() returning false means the close was refused; the window is only hidden.
    EXPECT_FALSE(app->GraphFrame()->close());
    EXPECT_FALSE(app->GraphFrame()->isVisible());
}

TEST_F(AppStart, TheWindowTitleShowsAPatternOfOneStarAsItIs)
{
    StartOptions o = Options();
    o.showWindow = true;
    ASSERT_TRUE(Start({}, o, true));
    EXPECT_TRUE(Frame().isVisible());
    // With showWindow, the frame comes up maximized.
    EXPECT_TRUE(Frame().windowState() & Qt::WindowMaximized);
    Doc().m_params.Image_file_path.clear();
    Doc().m_strInputFilter = "*";
    Frame().UpdateTitleText();
    ASSERT_NE(Frame().windowHandle(), nullptr);
    // An empty image path with the filter "*" shows as "ImageDir [*]", not "*.*".
    EXPECT_TRUE(Frame().windowHandle()->title().contains(QStringLiteral("ImageDir [*]")));
}

TEST_F(AppStart, CancelAtTheSaveQuestionKeepsRunningWithTheProfileWritten)
{
    ASSERT_TRUE(Start());
    Doc().m_strPointName = "cells.zvh";
    Doc().m_strPointPath = (dir / "cells.zvh").string();
    Doc().SetPointModified(1);
    Frame().SwitchToolPane(3);
    // The queued Cancel answers the save question the close raises.
    ui->QueueAnswer(Answer::Cancel);
    QSignalSpy closed(&Frame(), &CMainFrame::frameClosed);
    EXPECT_FALSE(Frame().close());
    EXPECT_EQ(closed.count(), 0);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].text.find("保存しますか"), std::string::npos);
    EXPECT_EQ(ui->messages[0].buttons, platform::Buttons::YesNoCancel);
    // The tool pane is written although the close was cancelled.
    EXPECT_EQ(Stored("Version 1.0/Pane_Calc"), "3");
    // Still running: commands work and a second close can go through.
    Frame().SwitchToolPane(1);
    EXPECT_EQ(Frame().ToolPaneKind(), 1);
    ui->QueueAnswer(Answer::No);
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(closed.count(), 1);
    // A second close answered No goes through and stores the pane chosen since.
    EXPECT_EQ(Stored("Version 1.0/Pane_Calc"), "1");
}

TEST_F(AppStart, PendingStepsNeverArriveAfterTheCloseBegan)
{
    ASSERT_TRUE(Start());
    StepRecorder view;
    for (int i = 0; i < 3; ++i)
        PostProcessStep(&view);
    QCoreApplication::postEvent(&view, new QEvent(QEvent::User));
    // Three steps and one User event are pending when the close begins; processEvents delivers
    // what is left, and no step reaches the recorder.
    Frame().close();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.steps, 0);
}

TEST_F(AppStart, APointFileOnTheCommandLineOpensWithoutTheReportFlag)
{
    const std::string file = testsupport::DataPath("document/new_document.zvh").string();
    ASSERT_TRUE(Start({QString::fromStdString(file)}));
    EXPECT_EQ(Doc().m_strPointName, "new_document.zvh");
    // The file opens without the report flag, and its full path becomes the only recent file.
    EXPECT_EQ(AppState().m_bLoadReport, 0);
    ASSERT_EQ(AppState().m_recentFiles.Size(), 1);
    EXPECT_EQ(AppState().m_recentFiles.Entries()[0], file);
}

TEST_F(AppStart, AFileThatCannotBeOpenedIsReportedAndEndsTheStartWritingNothing)
{
    const std::string missing = (dir / "missing.zvh").string();
    // A file that cannot be opened fails the start: there is no main frame, one message, no recent
    // file and no settings file.
    EXPECT_FALSE(Start({QString::fromStdString(missing)}));
    EXPECT_EQ(app->MainFrame(), nullptr);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].text.find("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"), std::string::npos);
    EXPECT_EQ(AppState().m_recentFiles.Size(), 0);
    EXPECT_FALSE(QFile::exists(profilePath));
}

namespace {

bool MovieLibrariesLoaded()
{
    // Walks the loaded shared objects. The callback returns 1 at the first name containing
    // "libavformat", which ends the walk with a nonzero result.
    return dl_iterate_phdr(
               [](dl_phdr_info* info, std::size_t, void*) {
                   return std::strstr(info->dlpi_name, "libavformat") ? 1 : 0;
               },
               nullptr) != 0;
}

}  // namespace

TEST_F(AppStart, TheMovieLibrariesWaitForTheFirstMovie)
{
    // Linked into the program they would load before main and double the start-up time.
    ASSERT_TRUE(Start());
    EXPECT_FALSE(MovieLibrariesLoaded());
}

TEST_F(AppStart, NumbersUseTheCLocaleAfterQtStarted)
{
    // Without the German locale, the test fails when tools are required and is skipped otherwise.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        if (testsupport::ToolsRequired())
            FAIL() << "the de_DE.UTF-8 locale is missing (scripts/install-deps makes it)";
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    }
    char text[16];
    std::snprintf(text, sizeof text, "%g", 0.5);
    // Before the start, printf uses the German decimal comma; after it, the C locale's point.
    EXPECT_STREQ(text, "0,5");
    ASSERT_TRUE(Start());
    std::snprintf(text, sizeof text, "%g", 0.5);
    EXPECT_STREQ(text, "0.5");
}

TEST_F(AppStart, IdleRefreshesTheTitleOncePerBurst)
{
    ASSERT_TRUE(Start());
    // Lets the start's own idle passes finish before counting.
    Spin(20);
    Doc().SetHeaderModified(1);
    EXPECT_EQ(Doc().m_bTitleDirty, 1);
    const int before = app->IdlePasses();
    QObject target;
    for (int i = 0; i < 50; ++i)
        QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    Spin(30);
    const int passes = app->IdlePasses() - before;
    EXPECT_GE(passes, 1);
    EXPECT_LE(passes, 3);
    EXPECT_EQ(Doc().m_bTitleDirty, 0);
    // The idle pass clears the dirty flag and marks the header as modified in the title.
    EXPECT_TRUE(Frame().windowTitle().contains(QStringLiteral("Header (*)")));
}

TEST_F(AppStart, RecentFilesAreKeptAcrossRuns)
{
    const std::string file = testsupport::DataPath("document/new_document.zvh").string();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(app->OpenDocumentFile(QString::fromStdString(file)));
    EXPECT_TRUE(Frame().close());
    // The close writes the opened file as the first recent file, and the next start reads it back.
    EXPECT_EQ(Stored("Recent File List/File1").toStdString(), file);
    app.reset();
    ASSERT_TRUE(Start());
    ASSERT_EQ(AppState().m_recentFiles.Size(), 1);
}

// The ui tests run with a home, settings and data folder of their own: nothing a test does
// (Qt's file dialog state, the program's settings, its desktop files) reaches the user's.
TEST(TestFolders, SettingsAndHomeAreTheTestsOwn)
{
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    // The trailing "/" makes rfind(..., 0) a whole-directory prefix test, so "/tmp/" does not
    // match "/tmpx/...".
    const std::string ownHome = std::filesystem::weakly_canonical(user->pw_dir).string() + "/";
    const std::string temp =
        std::filesystem::weakly_canonical(std::filesystem::temp_directory_path()).string() + "/";
    for (auto location : {QStandardPaths::HomeLocation, QStandardPaths::GenericConfigLocation,
                          QStandardPaths::GenericDataLocation, QStandardPaths::GenericCacheLocation,
                          QStandardPaths::RuntimeLocation}) {
        const std::string path = std::filesystem::weakly_canonical(
                                     QStandardPaths::writableLocation(location).toStdString())
                                     .string() +
                                 "/";
        // Each writable location must lie under the temporary directory and outside the user's
        // real home.
        EXPECT_NE(path.rfind(temp, 0), std::string::npos) << path;
        EXPECT_EQ(path.rfind(ownHome, 0), std::string::npos) << path;
    }
    // Qt's default settings file must lie outside the user's home as well.
    const std::string settings = QSettings().fileName().toStdString();
    EXPECT_EQ(settings.rfind(ownHome, 0), std::string::npos) << settings;
}
