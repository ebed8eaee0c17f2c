// The save questions of a close, reached as a user reaches them: parameters changed by picking
// another input pattern in the file bar, then the main window closed. A parameter file that was
// read is asked about (in any letter case but the default name's); parameters that came with a
// point file are saved with the point file, whose question covers them. A file deleted since it
// was read keeps the program open; the file open already, chosen again, asks nothing.

#include "AppFixture.h"

#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OverwriteDialog.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

namespace fs = std::filesystem;
using platform::Answer;

namespace {

const char* const kHeader = "data number    number of points\r\n";

struct CloseQuestion : AppFixture {
    void ReadParameterFile(const fs::path& path)
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            d.FileNameEdit()->setText(QString::fromStdString(path.string()));
            d.accept();
        });
        Trigger(ID_CFG_READ);
    }
    void OpenPointFile(const fs::path& path)
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            d.FileNameEdit()->setText(QString::fromStdString(path.string()));
            d.accept();
        });
        Trigger(ID_FILE_OPEN);
    }
    // The next input pattern, picked with the keyboard in the file bar: the parameters' image
    // type follows it.
    std::string PickAnotherInputPattern()
    {
        QComboBox* patterns = Frame().FileBar()->InputCombo();
        patterns->setFocus();
        const std::string before = Doc().m_params.Image_file_ext;
        QTest::keyClick(patterns, Qt::Key_Down);
        EXPECT_NE(Doc().m_params.Image_file_ext, before);
        return Doc().m_params.Image_file_ext;
    }
    QString Title()
    {
        Spin(20);
        return Frame().windowTitle();
    }
    std::vector<std::string> Questions()
    {
        std::vector<std::string> texts;
        for (const auto& m : ui->messages)
            if (m.buttons == platform::Buttons::YesNoCancel)
                texts.push_back(m.text);
        return texts;
    }
};

}  // namespace

TEST_F(CloseQuestion, AReadParameterFileIsAskedAbout)
{
    // The name read, and the last answer: Yes saves the file, No leaves it.
    const std::pair<const char*, Answer> cases[] = {{"work1.cfg", Answer::Yes},
                                                    {"defalt.CFG", Answer::No}};
    const std::string original = "[scale = 2]\r\n[Image_file_ext = tif]\r\n";
    for (const auto& [name, last] : cases) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Start());
        Frame().show();
        const fs::path cfg = dir / name;
        testsupport::WriteFile(cfg, original);
        ReadParameterFile(cfg);
        ASSERT_EQ(Doc().m_strCfgName, name);
        const std::string ext = PickAnotherInputPattern();
        EXPECT_TRUE(Title().contains(QStringLiteral("Cfg [%1](*)").arg(QString::fromLatin1(name))))
            << Title().toStdString();
        const std::vector<std::string> question{cfg.string() + "\nに加えた変更を保存しますか？\n"};

        // Cancel: the program stays, the file as it was.
        ui->messages.clear();
        ui->QueueAnswer(Answer::Cancel);
        EXPECT_FALSE(Frame().close());
        EXPECT_EQ(Questions(), question);
        EXPECT_EQ(testsupport::ReadFile(cfg), original);
        EXPECT_TRUE(Frame().isVisible());

        ui->messages.clear();
        ui->QueueAnswer(last);
        {
            // Yes: the file-exists dialog, then the parameters written over the file.
            ModalScript script;
            if (last == Answer::Yes)
                script.Then<CBackupOverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
            EXPECT_TRUE(Frame().close());
        }
        EXPECT_EQ(Questions(), question);
        const std::string text = testsupport::ReadFile(cfg);
        if (last == Answer::Yes) {
            EXPECT_NE(text.find("[Image_file_ext = " + ext + "]"), std::string::npos);
            EXPECT_NE(text.find("[scale = 2]"), std::string::npos);
            EXPECT_EQ(Doc().m_bCfgModified, 0);
        } else {
            EXPECT_EQ(text, original);
        }
    }
}

// "Cfg [work1.zvh](*)": the parameters came with the point file and are saved into it; the
// default parameter file is never asked about.
TEST_F(CloseQuestion, ParametersOfAPointFileAreSavedWithThePointFile)
{
    ASSERT_TRUE(Start());
    Frame().show();
    const fs::path work = dir / "work1.zvh";
    testsupport::WriteFile(work, std::string("[scale = 2]\r\n[Image_file_ext = tif]\r\n") +
                                     kHeader + "         1              0 [a.tif ]\r\n");
    OpenPointFile(work);
    ASSERT_EQ(Doc().m_strCfgName, "Defalt.cfg");
    const std::string ext = PickAnotherInputPattern();
    EXPECT_TRUE(Title().contains(QStringLiteral("Header (*)   Cfg [work1.zvh](*)")))
        << Title().toStdString();

    ui->messages.clear();
    ui->QueueAnswer(Answer::Yes);
    QSignalSpy closed(&Frame(), &CMainFrame::frameClosed);
    {
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
        EXPECT_TRUE(Frame().close());
    }
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(Questions(),
              std::vector<std::string>{work.string() + "\nに加えた変更を保存しますか？\n"});
    const std::string text = testsupport::ReadFile(work);
    EXPECT_NE(text.find("[Image_file_ext = " + ext + "]"), std::string::npos);
    EXPECT_NE(text.find("[a.tif ]"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "Defalt.cfg"));
}

// ファイル > アプリケーションの終了 after the parameter file or the reference-drawing file with
// changes was deleted, answered Yes: the program stays open, and the question is all it says.
TEST_F(CloseQuestion, YesForAFileDeletedSinceItWasReadKeepsTheProgramOpenWithoutAWord)
{
    for (const bool reference : {false, true}) {
        SCOPED_TRACE(reference ? "fig.ref" : "work1.cfg");
        ASSERT_TRUE(Start());
        Frame().show();
        const fs::path file = dir / (reference ? "fig.ref" : "work1.cfg");
        if (reference) {
            Doc().SetActiveLayer(LAYER_REF);
            ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(5, 5, 0, 1), 0, 0), nullptr);
            ASSERT_TRUE(Doc().WriteReferenceDrawings(file.string()));
            // Added to the figures drawn: an addition that can be taken back, a change to save.
            ASSERT_EQ(Doc().AddReferenceDrawings(file.string(), 0), 1);
        } else {
            testsupport::WriteFile(file, "[scale = 2]\r\n[Image_file_ext = tif]\r\n");
            ReadParameterFile(file);
            PickAnotherInputPattern();
        }
        fs::remove(file);
        ui->messages.clear();
        ui->QueueAnswer(Answer::Yes);
        QSignalSpy closed(&Frame(), &CMainFrame::frameClosed);
        ChooseMenuItem("ﾌｧｲﾙ(&F)", ID_APP_EXIT);
        Spin(50);
        EXPECT_EQ(closed.count(), 0);
        EXPECT_TRUE(Frame().isVisible());
        std::vector<std::string> told;
        for (const auto& m : ui->messages)
            told.push_back(m.text);
        EXPECT_EQ(told,
                  std::vector<std::string>{file.string() + "\nに加えた変更を保存しますか？\n"});
        EXPECT_FALSE(fs::exists(file));
    }
}

// The point file open already, edited, and chosen again from the ファイル menu's recent files or
// with Ctrl+O: it is only brought forward. No save question, nothing read again: the edit stays
// in the document, still to be saved. A file named as the new document is no different.
TEST_F(CloseQuestion, TheOpenFileChosenAgainKeepsItsEdit)
{
    ASSERT_TRUE(Start());
    Frame().show();
    for (const char* name : {"work1.zvh", "新規.zvh"}) {
        SCOPED_TRACE(name);
        const fs::path work = dir / name;
        testsupport::WriteFile(work, std::string("[scale = 2]\r\n[Image_file_ext = tif]\r\n") +
                                         kHeader + "         1              0 [a.tif ]\r\n");
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        ui->Clear();
        ui->QueueAnswer(Answer::No);  // the last file's edit, when it is asked about
        OpenPointFile(work);
        ASSERT_EQ(Doc().m_strPointPath, work.string());
        ASSERT_EQ(AppState().m_recentFiles.Entries().at(0), work.string());
        const std::string ext = PickAnotherInputPattern();
        ASSERT_TRUE(Doc().IsModified());
        for (const bool recent : {true, false}) {
            SCOPED_TRACE(recent ? "the first recent file" : "Ctrl+O");
            ui->Clear();
            // Were the question asked, No would read the file again.
            ui->QueueAnswer(Answer::No);
            if (recent) {
                ChooseMenuItem("ﾌｧｲﾙ(&F)", ID_FILE_MRU_FIRST);
            } else {
                ModalScript script;
                script.Then<CFileDialogEx>([&](CFileDialogEx& d) { TypePathAndReturn(d, work); });
                Frame().activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
                auto* rows = Frame().findChild<CZorvelView*>();
                ASSERT_NE(rows, nullptr);
                rows->setFocus();
                QTest::keyClick(rows, Qt::Key_O, Qt::ControlModifier);
                EXPECT_TRUE(testsupport::WaitFor([&] { return script.Pending() == 0; }));
            }
            Spin(50);
            EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().text;
            EXPECT_EQ(Doc().m_strPointPath, work.string());
            EXPECT_EQ(Doc().m_params.Image_file_ext, ext);
            EXPECT_TRUE(Doc().IsModified());
            EXPECT_EQ(AppState().m_recentFiles.Entries().at(0), work.string());
        }
    }
}
