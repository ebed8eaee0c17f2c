// The program from its command line to its close, offscreen: the real document behind the main
// window, its questions answered by the recorder and its file dialogs scripted.

#include "AppFixture.h"

#include "document/DocumentPrompts.h"
#include "document/PointDocument.h"
#include "document/PointFile.h"
#include "platform/Numbers.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OverwriteDialog.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Answer;

namespace {

const std::string kHeader = "data number    number of points\r\n";

std::string Row(int number, const std::string& name, const std::string& points = "")
{
    int count = 0;
    for (char c : points)
        count += c == '\n';
    return platform::Format("%10d     %10d [%s]\r\n", number, count, name.c_str()) + points;
}

std::vector<std::string> RowNames(const CPointDocument& doc)
{
    std::vector<std::string> names;
    for (const auto& row : doc.m_rowList)
        names.push_back(row->m_strName);
    return names;
}

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

using EndToEnd = AppFixture;

TEST_F(EndToEnd, CommandLineFileEditCloseQuestionAndSaveAs)
{
    const fs::path cells = dir / "data" / "cells.zvh";
    testsupport::WriteFile(cells, "[scale = 2]\r\n" + kHeader +
                                      Row(1, "a.bmp ", "0: 10 20 T\r\n1: 30 40 E\r\n") +
                                      Row(2, "b.bmp "));
    ASSERT_TRUE(Start({QString::fromStdString(cells.string())}));

    // The document holds the file's rows; the command line opens without the report.
    EXPECT_EQ(RowNames(Doc()),
              (std::vector<std::string>{"a.bmp", "b.bmp", "Select Image", "No. Intval"}));
    EXPECT_EQ(Doc().m_params.scale, 2.0);
    EXPECT_TRUE(ui->messages.empty());
    const QString title = Frame().windowTitle();
    EXPECT_TRUE(title.startsWith("  EDIT( )   Point [cells.zvh]( )   Header ( )   Cfg [cells.zvh]"))
        << title.toStdString();
    EXPECT_EQ(AppState().m_recentFiles.Entries().at(0), cells.string());

    // An edit mark shows in the title on the next idle pass.
    Doc().m_rowList[1]->SetComment("moved");
    Doc().UpdateEditMark();
    Spin(20);
    EXPECT_TRUE(Frame().windowTitle().startsWith("  EDIT(*)"));

    // Closing asks the save question; Cancel keeps the program with its profile written.
    ui->QueueAnswer(Answer::Cancel);
    QSignalSpy closed(&Frame(), &CMainFrame::frameClosed);
    EXPECT_FALSE(Frame().close());
    EXPECT_EQ(closed.count(), 0);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, cells.string() + "\nに加えた変更を保存しますか？\n");
    EXPECT_EQ(ui->messages[0].buttons, platform::Buttons::YesNoCancel);
    EXPECT_NE(Stored("BarSettings/State"), "<missing>");
    EXPECT_TRUE(Doc().IsModified());
    ui->messages.clear();

    // Save as, over an existing file: the file dialog, then the file-exists dialog.
    const fs::path saved = dir / "out" / "saved.zvh";
    testsupport::WriteFile(saved, "old contents");
    ASSERT_EQ(::link(saved.c_str(), (dir / "out" / "keep.zvh").c_str()), 0);
    {
        ModalScript script;
        script
            .Then<CFileDialogEx>([&](CFileDialogEx& d) {
                EXPECT_EQ(d.windowTitle(), "保存するファイル名の指定");
                EXPECT_EQ(d.FileNameEdit()->text(), "cells.zvh");
                d.FileNameEdit()->setText(QString::fromStdString(saved.string()));
                d.accept();
            })
            .Then<CBackupOverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
        Trigger(ID_FILE_SAVE_AS);
    }
    // Written into the file itself: its other name sees the new contents, and no copy of the
    // old ones is left.
    EXPECT_EQ(testsupport::ReadFile(dir / "out" / "keep.zvh"), testsupport::ReadFile(saved));
    EXPECT_NE(testsupport::ReadFile(saved), "old contents");
    EXPECT_EQ(FilesIn(dir / "out"), (std::vector<std::string>{"keep.zvh", "saved.zvh"}));
    // The file reads back with the rows and parameters the document holds.
    CParamRecord record;
    CDocParams held;
    std::optional<PointFileContent> back = ReadPointFile(saved, record, held, PointFileKeyTable);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->rows.size(), 2u);
    EXPECT_EQ(back->rows[0]->m_strName, "a.bmp");
    EXPECT_EQ(back->rows[0]->m_chainPoints, Doc().m_rowList[0]->m_chainPoints);
    EXPECT_EQ(back->rows[0]->m_chainPoints.size(), 2u);
    EXPECT_EQ(back->rows[1]->m_strName, "b.bmp");
    EXPECT_EQ(record.scale, 2.0);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text.rfind("データ書き込み正常終了\n", 0), 0u);

    // The document is named after the file; the folder and the file go into the histories.
    Spin(20);
    EXPECT_TRUE(Frame().windowTitle().startsWith("  EDIT( )   Point [saved.zvh]( )"))
        << Frame().windowTitle().toStdString();
    EXPECT_EQ(AppState().m_histories.Get(CFolderHistories::Doc)[0], (dir / "out").string() + "/");
    EXPECT_EQ(AppState().m_recentFiles.Entries().at(0), saved.string());

    // Nothing left to ask: the close goes through.
    ui->messages.clear();
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(Stored("Version 1.0/DirHistDoc_0").toStdString(), (dir / "out").string() + "/");
}

TEST_F(EndToEnd, ABrokenPointFileOnTheCommandLineIsReportedAndLeftAsItWas)
{
    const fs::path broken = dir / "broken.zvh";
    const std::string text = "[scale = 3]\r\n" + kHeader + Row(1, "a.bmp ") + "junk\r\n";
    testsupport::WriteFile(broken, text);
    EXPECT_FALSE(Start({QString::fromStdString(broken.string())}));
    EXPECT_EQ(app->MainFrame(), nullptr);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text.rfind("不正なデータファイルです。\nat 4:\n junk", 0), 0u)
        << ui->messages[0].text;
    EXPECT_EQ(testsupport::ReadFile(broken), text);
    EXPECT_EQ(AppState().m_recentFiles.Size(), 0);
}

namespace {

// File dialogs that answer with a given path at once, or are cancelled (the real dialog does
// not let a folder be chosen as a file; the command line, drops and the recent files do).
class ChosenPath : public CDocumentPrompts {
public:
    explicit ChosenPath(std::optional<std::string> path) : m_path(std::move(path))
    {
        m_previous = SetDocumentPrompts(this);
    }
    ~ChosenPath() override { SetDocumentPrompts(m_previous); }
    std::optional<std::string> ChooseFile(const FileDialogRequest&) override { return m_path; }
    bool ConfirmOverwrite(const std::string&, const std::string&) override { return true; }
    std::optional<SplitDialogResult> ChooseSplit(const FileDialogRequest&, int) override
    {
        return std::nullopt;
    }

private:
    std::optional<std::string> m_path;
    CDocumentPrompts* m_previous = nullptr;
};

// The rows, names and figures a failed open must leave as they were.
std::string DocumentState(CZorvelDoc& doc)
{
    std::string s;
    for (const auto& row : doc.m_rowList)
        s += row->m_strName + ";";
    std::string params;
    AppendParameterLines(params, doc.m_params, doc.m_docParams);
    return s + doc.m_strPointPath + "|" + doc.m_strCfgPath + "|" + doc.m_strRefTitle + "|" +
           std::to_string(doc.ShownLayerFigures(LAYER_REF).size()) + params;
}

}  // namespace

// A folder, a fifo and a device where a point, parameter or reference file is expected: every
// open command, a drop and a recent-file entry report it and the program goes on with the
// document as it was.
TEST_F(EndToEnd, FoldersFifosAndDevicesAreReportedAndTheProgramGoesOn)
{
    const fs::path cells = dir / "cells.zvh";
    testsupport::WriteFile(cells, "[scale = 2]\r\n" + kHeader + Row(1, "a.bmp ", "0: 1 2 T\r\n"));
    ASSERT_TRUE(Start({QString::fromStdString(cells.string())}));
    fs::create_directories(dir / "folder.zvh");
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::string before = DocumentState(Doc());

    for (const std::string& path :
         {(dir / "folder.zvh").string(), (dir / "fifo").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        for (int command : {ID_FILE_OPEN, ID_FILE_ADD_POINTS, ID_FILE_ADD_POINTS_CFG, ID_CFG_READ,
                            ID_REF_READ, ID_REF_ADD}) {
            ui->messages.clear();
            ChosenPath chosen(path);
            Trigger(command);
            ASSERT_EQ(ui->messages.size(), 1u) << command;
            EXPECT_NE(ui->messages[0].text.find("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"),
                      std::string::npos)
                << command;
            EXPECT_EQ(DocumentState(Doc()), before) << command;
        }

        ui->messages.clear();
        emit Frame().filesDropped({QString::fromStdString(path)});
        EXPECT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(DocumentState(Doc()), before);

        // A recent file that has become a folder (or a fifo): reported and dropped from the list.
        AppState().m_recentFiles.Add(path);
        ui->messages.clear();
        Trigger(ID_FILE_MRU_FIRST);
        EXPECT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(AppState().m_recentFiles.Entries().at(0), cells.string());
        EXPECT_EQ(DocumentState(Doc()), before);
    }
    // The program still works.
    ui->messages.clear();
    ChosenPath again(cells.string());
    Trigger(ID_FILE_OPEN);
    EXPECT_EQ(Doc().m_rowList.size(), 3u);
}

TEST_F(EndToEnd, AFolderOnTheCommandLineIsReportedAndEndsTheStartCleanly)
{
    fs::create_directories(dir / "folder.zvh");
    EXPECT_FALSE(Start({QString::fromStdString((dir / "folder.zvh").string())}));
    EXPECT_EQ(app->MainFrame(), nullptr);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_NE(ui->messages[0].text.find("ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"), std::string::npos);
    EXPECT_EQ(AppState().m_recentFiles.Size(), 0);
}

// What a command throws ends that command: it is reported, and the next command runs.
TEST_F(EndToEnd, ACommandThatThrowsIsReportedAndTheProgramGoesOn)
{
    ASSERT_TRUE(Start());
    app->Actions().Map().Set(ID_FILE_SPLIT_SAVE, [] { throw std::bad_alloc(); });
    ui->messages.clear();
    Trigger(ID_FILE_SPLIT_SAVE);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "メモリーが不足しています。\n");
    EXPECT_EQ(ui->messages[0].icon, platform::Icon::Error);
    ui->messages.clear();
    Trigger(ID_FILE_CLOSE_NO_SAVE);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(Doc().m_rowList.size(), 2u);
}

// A point file read as parameters: the parameter save command and the close question's Yes
// leave its bytes alone.
TEST_F(EndToEnd, AParameterSaveNeverWritesOverAPointFile)
{
    const fs::path cells = dir / "cells.zvh";
    testsupport::WriteFile(cells, "[scale = 2]\r\n" + kHeader + Row(1, "a.bmp ", "0: 1 2 T\r\n"));
    const std::string bytes = testsupport::ReadFile(cells);
    ASSERT_TRUE(Start());
    {
        ChosenPath chosen(cells.string());
        Trigger(ID_CFG_READ);
    }
    ASSERT_EQ(Doc().m_strCfgName, "cells.zvh");
    Doc().m_params.scale = 5;
    Doc().SetCfgModified(1);
    ChosenPath cancelled(std::nullopt);
    ui->messages.clear();
    Trigger(ID_CFG_SAVE);
    EXPECT_EQ(testsupport::ReadFile(cells), bytes);
    ui->QueueAnswer(Answer::Yes);
    EXPECT_FALSE(Frame().close());  // Save As was cancelled: the program stays
    EXPECT_EQ(testsupport::ReadFile(cells), bytes);
    bool said = false;
    for (const auto& m : ui->messages)
        said = said || m.text.find("はポイントファイルです。") != std::string::npos;
    EXPECT_TRUE(said);
}
