// The save questions of a close, reached as a user reaches them: parameters changed by picking
// another input pattern in the file bar, then the main window closed. A parameter file that was
// read is asked about (in any letter case but the default name's); parameters that came with a
// point file are saved with the point file, whose question covers them.

#include "AppFixture.h"

#include "shell/CommandIds.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OverwriteDialog.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"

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
