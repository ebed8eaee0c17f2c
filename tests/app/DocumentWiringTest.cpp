// The document behind the main window: its commands on the menus and bars, its dialogs, and
// what it asks of the application (histories, recent files, bars, the pane, the load report).

#include "AppFixture.h"

#include "browser/ui/FolderTreeView.h"
#include "calc/BendingPane.h"
#include "calc/CalcV.h"
#include "calc/FigurePane.h"
#include "calc/SwimPane.h"
#include "document/PointDocument.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "platform/Numbers.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "tracking/TrackPanes.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OverwriteDialog.h"
#include "widgets/ui/ViewRegistry.h"

#include "support/KeyAnsweredBoxes.h"
#include "support/ModalScript.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using platform::Answer;

namespace {

const std::string kHeader = "data number    number of points\r\n";

std::string Row(int number, const std::string& name)
{
    return platform::Format("%10d     %10d [%s]\r\n", number, 0, name.c_str());
}

void Put(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Answers the next file dialog with a path.
void Choose(ModalScript& script, const fs::path& path)
{
    script.Then<CFileDialogEx>([path](CFileDialogEx& d) {
        d.FileNameEdit()->setText(QString::fromStdString(path.string()));
        d.accept();
    });
}

QStringList MenuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            texts << a->text();
    return texts;
}

QMenu* MenuOf(QMainWindow& frame, const QString& title)
{
    for (QAction* a : frame.menuBar()->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

// A tool pane that keeps what the idle pass gave it.
class IdlePane : public QWidget, public CToolPane {
public:
    using QWidget::QWidget;
    void OnIdleUpdate(const PaneIdleInputs& in) override { inputs = in; }
    PaneIdleInputs inputs;
};

}  // namespace

// The value of a parameter line of a point file as written ("" when the line is missing).
std::string ParameterOf(const fs::path& file, const std::string& key)
{
    const std::string text = platform::DecodeText(testsupport::ReadFile(file));
    const std::string start = "[" + key + " = ";
    const std::size_t at = text.find(start);
    if (at == std::string::npos)
        return {};
    const std::size_t from = at + start.size();
    return text.substr(from, text.find("]\r\n", from) - from);
}

struct DocumentWiring : AppFixture {
    // The main window shown, with its input tree and row list.
    void Show()
    {
        Frame().resize(1400, 900);
        Frame().show();
        inputTree = qobject_cast<CDriveView*>(Frame().View(FrameView::InputFolders));
        ASSERT_NE(inputTree, nullptr);
        rowList = Frame().findChild<CZorvelView*>();
        ASSERT_NE(rowList, nullptr);
    }
    // A point file chosen in the dialog of an open or add command.
    void Open(int command, const fs::path& file)
    {
        ModalScript script;
        Choose(script, file);
        Trigger(command);
        Spin(20);
    }
    std::string Title() { return Frame().windowTitle().toStdString(); }
    // A click on a folder of the input tree beside the one it shows ("" clicks the one shown).
    void ClickFolder(const QString& name = {})
    {
        QTreeWidgetItem* item = inputTree->currentItem();
        ASSERT_NE(item, nullptr);
        if (!name.isEmpty()) {
            QTreeWidgetItem* parent = item->parent();
            ASSERT_NE(parent, nullptr);
            item = nullptr;
            for (int i = 0; i < parent->childCount(); ++i)
                if (parent->child(i)->text(0) == name)
                    item = parent->child(i);
            ASSERT_NE(item, nullptr) << name.toStdString();
        }
        inputTree->scrollToItem(item);
        // On the part of the item in view: the tree's column may be wider than the tree.
        QTest::mouseClick(
            inputTree->viewport(), Qt::LeftButton, {},
            inputTree->visualItemRect(item).intersected(inputTree->viewport()->rect()).center());
    }
    // A double click on the first row's name.
    void DoubleClickFirstRow()
    {
        const QModelIndex cell =
            rowList->model()->index(0, rowList->horizontalHeader()->logicalIndex(1));
        QTest::mouseDClick(rowList->viewport(), Qt::LeftButton, {},
                           rowList->visualRect(cell).center());
        Spin(20);
    }
    // Ctrl+S in the row list, answered with 上書き.
    void SaveWithCtrlS()
    {
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        rowList->setFocus();
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
        QTest::keyClick(rowList, Qt::Key_S, Qt::ControlModifier);
    }

    // Ctrl+O in the row list, the file's full path typed into the dialog and Enter.
    void OpenWithCtrlO(const fs::path& file)
    {
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        rowList->setFocus();
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            QLineEdit* name = d.FileNameEdit();
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, QString::fromStdString(file.string()));
            // The first Return may only close the list of completions the typing opened.
            QTest::keyClick(name, Qt::Key_Return);
            if (d.isVisible())
                QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::keyClick(rowList, Qt::Key_O, Qt::ControlModifier);
        Spin(20);
    }
    // Ctrl+S in the row list; the overwrite question, when it comes, answered with Return (its
    // 上書き). True when it came.
    bool SaveWithCtrlSAnsweredByKey()
    {
        Frame().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        rowList->setFocus();
        bool asked = false;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* d = qobject_cast<CBackupOverwriteDialog*>(QApplication::activeModalWidget());
            if (!d || !d->isActiveWindow())
                return;
            asked = true;
            QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return);
        });
        watch.start();
        QTest::keyClick(rowList, Qt::Key_S, Qt::ControlModifier);
        return asked;
    }
    // The marks and names of the title hold each part.
    void ExpectTitleHolds(const std::vector<std::string>& parts)
    {
        for (const std::string& part : parts)
            EXPECT_NE(Title().find(part), std::string::npos) << part << " in " << Title();
    }

    CDriveView* inputTree = nullptr;
    CZorvelView* rowList = nullptr;

    // A double click on the first row's name, as a user loads its image: it loads, untold.
    void ExpectTheFirstRowLoadsOnADoubleClick(CZorvelView& rows)
    {
        const QModelIndex cell = rows.model()->index(0, rows.horizontalHeader()->logicalIndex(1));
        ASSERT_EQ(Doc().m_rowList[0]->m_strName, "a.bmp");
        ui->messages.clear();
        QTest::mouseDClick(rows.viewport(), Qt::LeftButton, {}, rows.visualRect(cell).center());
        EXPECT_EQ(rows.Logic().m_nLoadedRow, 0);
        EXPECT_TRUE(Doc().m_bImageLoaded);
        EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().text;
    }
};

TEST_F(DocumentWiring, TheDocumentsCommandsAreOnTheMenus)
{
    ASSERT_TRUE(Start());
    QMenu* file = MenuOf(Frame(), "ﾌｧｲﾙ(&F)");
    ASSERT_NE(file, nullptr);
    const QStringList fileTexts = MenuTexts(file);
    for (const char* text : {"新規作成(&N)\tCtrl+N", "開く(&O)...\tCtrl+O",
                             "上書き保存(&S)\tCtrl+S", "名前を付けて保存(&A)...",
                             "追加読み込み(&I)", "追加読み込み；cfg も変更(&J)", "分割保存..."})
        EXPECT_TRUE(fileTexts.contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(MenuTexts(MenuOf(Frame(), "パラメーター(&P)")),
              (QStringList{"読み込み(&R)", "上書き保存(&S)", "名付けて保存(&A)"}));
    EXPECT_EQ(MenuTexts(MenuOf(Frame(), "補助線")),
              (QStringList{"読み込み(&L)", "追加読込(&A)", "名付けて保存(&A)", "上書き保存(&S)",
                           "消去(&C)"}));

    // The reference drawings can be saved only when there is something to save.
    Frame().Actions().UpdateAll();
    EXPECT_FALSE(Frame().Actions().Action(ID_REF_SAVE_AS)->isEnabled());
    EXPECT_FALSE(Frame().Actions().Action(ID_REF_SAVE)->isEnabled());
    ASSERT_EQ(Doc().m_nActiveLayer, LAYER_REF);
    ASSERT_NE(Doc().RegisterFigure(std::make_unique<CDot>(5, 5, 0, 1), 0, 0), nullptr);
    Frame().Actions().UpdateAll();
    EXPECT_TRUE(Frame().Actions().Action(ID_REF_SAVE_AS)->isEnabled());
    EXPECT_FALSE(Frame().Actions().Action(ID_REF_SAVE)->isEnabled());  // no file named yet

    // Saved under a name: the file is written, named in the title, and becomes a row.
    const fs::path ref = dir / "refs" / "lines.ref";
    fs::create_directories(ref.parent_path());
    {
        ModalScript script;
        Choose(script, ref);
        Trigger(ID_REF_SAVE_AS);
    }
    EXPECT_TRUE(fs::exists(ref));
    EXPECT_EQ(Doc().m_strRefTitle, "lines.ref");
    EXPECT_EQ(Doc().m_rowList.at(0)->m_strName, "*|lines.ref");
    EXPECT_EQ(AppState().m_histories.Get(CFolderHistories::Ref)[0],
              ref.parent_path().string() + "/");
    Spin(20);
    EXPECT_TRUE(Frame().windowTitle().endsWith("Ref [lines.ref]"));
    Trigger(ID_REF_CLEAR);
    EXPECT_EQ(Doc().m_strRefTitle, "");
}

TEST_F(DocumentWiring, ParameterFilesThroughTheirMenu)
{
    ASSERT_TRUE(Start());
    const fs::path cfg = dir / "cfg" / "cells.cfg";
    fs::create_directories(cfg.parent_path());
    Doc().m_params.scale = 4;
    Doc().UpdateAllViews(nullptr, HINT_CALC_PANE_LOAD);  // the shown pane takes the value
    Doc().SetCfgModified(1);
    {
        ModalScript script;
        Choose(script, cfg);
        Trigger(ID_CFG_SAVE_AS);
    }
    ASSERT_TRUE(fs::exists(cfg));
    EXPECT_EQ(ui->messages.back().text.rfind("データ書き込み正常終了\n129 lines in\n", 0), 0u);
    EXPECT_EQ(AppState().m_histories.Get(CFolderHistories::Cfg)[0],
              cfg.parent_path().string() + "/");

    Doc().m_params.scale = 1;
    {
        ModalScript script;
        Choose(script, cfg);
        Trigger(ID_CFG_READ);
    }
    EXPECT_EQ(Doc().m_params.scale, 4.0);
    EXPECT_EQ(Doc().m_strCfgName, "cells.cfg");
    Spin(20);
    EXPECT_TRUE(Frame().windowTitle().contains("Cfg [cells.cfg]( )"));

    // The close asks about the modified parameter file (not the default one); Cancel stays.
    Doc().SetCfgModified(1);
    ui->messages.clear();
    ui->QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(Frame().close());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, cfg.string() + "\nに加えた変更を保存しますか？\n");
}

TEST_F(DocumentWiring, OpeningAddingSplittingAndStartingAgain)
{
    ASSERT_TRUE(Start());
    const fs::path run = dir / "run.zvh";
    Put(run,
        kHeader + Row(1, "a.bmp ") + Row(2, "b.bmp ") + Row(3, "c.bmp ") + Row(4, "*Cell_00001 "));
    {
        // Opened from the menu (not the command line): the read is reported.
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            EXPECT_EQ(d.windowTitle(), "ファイル読み込み(Point file)");
            EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFile);
            d.FileNameEdit()->setText(QString::fromStdString(run.string()));
            d.accept();
        });
        Trigger(ID_FILE_OPEN);
    }
    ASSERT_EQ(Doc().m_rowList.size(), 6u);
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().text.rfind("データ読み込み正常終了\n", 0), 0u);

    const fs::path more = dir / "more.zvh";
    Put(more, kHeader + Row(7, "d.bmp "));
    {
        ModalScript script;
        Choose(script, more);
        Trigger(ID_FILE_ADD_POINTS);
    }
    ASSERT_EQ(Doc().m_rowList.size(), 7u);
    EXPECT_EQ(Doc().m_rowList[4]->m_strName, "d.bmp");
    Spin(20);
    EXPECT_TRUE(Frame().windowTitle().contains("Point [run.zvh](*)"));

    // Four image rows in files of two, each with the item row.
    {
        ModalScript script;
        script.Then<CFileDialogDsave>([&](CFileDialogDsave& d) {
            EXPECT_EQ(d.FramesEdit()->text(), "4");
            d.FramesEdit()->setText("2");
            emit d.FramesEdit()->editingFinished();
            d.FileNameEdit()->setText(QString::fromStdString((dir / "parts" / "cut.zvh").string()));
            d.accept();
        });
        fs::create_directories(dir / "parts");
        Trigger(ID_FILE_SPLIT_SAVE);
    }
    EXPECT_TRUE(fs::exists(dir / "parts" / "cut-1.zvh"));
    EXPECT_TRUE(fs::exists(dir / "parts" / "cut-2.zvh"));
    EXPECT_EQ(ui->messages.back().text.rfind("データ書き込み正常終了\n2 Files\n", 0), 0u);
    EXPECT_EQ(AppState().m_recentFiles.Entries().at(0), (dir / "parts" / "cut-2.zvh").string());

    // A new document asks first; Cancel keeps the rows.
    Doc().m_rowList[0]->SetComment("edited");
    Doc().UpdateEditMark();
    ui->messages.clear();
    ui->QueueAnswer(Answer::Cancel);
    Trigger(ID_FILE_NEW);
    EXPECT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(Doc().m_rowList.size(), 7u);
    // Closing without saving asks nothing and starts a new document.
    ui->messages.clear();
    Trigger(ID_FILE_CLOSE_NO_SAVE);
    EXPECT_TRUE(ui->messages.empty());
    EXPECT_EQ(Doc().m_rowList.size(), 2u);
    EXPECT_EQ(Doc().m_strPointName, "新規.zvh");
    EXPECT_FALSE(Doc().IsModified());
}

// "追加読み込み；cfg も変更" of a file from another folder takes its parameters, but its image
// folder ".\\" stays the document's folder: the title shows it and the document's own rows still
// load their images from there.
TEST_F(DocumentWiring, AddingWithParametersKeepsTheDocumentsImageFolder)
{
    const fs::path a = dir / "A", b = dir / "B";
    Put(a / "a.zvh", "[Image_file_path = .\\]\r\n[Image_file_ext = bmp]\r\n[scale = 1]\r\n" +
                         kHeader + Row(1, "a.bmp "));
    Put(b / "b.zvh", "[Image_file_path = .\\]\r\n[Image_file_ext = bmp]\r\n[scale = 2]\r\n" +
                         kHeader + Row(2, "b.bmp "));
    ASSERT_TRUE(testsupport::WriteBlankBmp(a / "a.bmp", 32, 24));
    ASSERT_TRUE(Start());
    Frame().resize(1400, 900);
    Frame().show();
    {
        ModalScript script;
        Choose(script, a / "a.zvh");
        Trigger(ID_FILE_OPEN);
    }
    const std::string own = (a / "").string();
    ASSERT_EQ(Doc().m_params.Image_file_path, own);
    {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            EXPECT_EQ(d.windowTitle(), "追加読み込み(Point data & cfg)");
            d.FileNameEdit()->setText(QString::fromStdString((b / "b.zvh").string()));
            d.accept();
        });
        Trigger(ID_FILE_ADD_POINTS_CFG);
    }
    ASSERT_EQ(Doc().m_rowList.size(), 4u);
    EXPECT_EQ(Doc().m_params.scale, 2.0);  // the added file's parameters are taken
    EXPECT_EQ(Doc().m_strCfgTitle, "b.zvh");
    EXPECT_EQ(Doc().m_strPointDir, own);
    EXPECT_EQ(Doc().m_params.Image_file_path, own);
    EXPECT_EQ(Doc().m_strInputDir, own);
    Spin(20);
    EXPECT_TRUE(
        Frame().windowTitle().contains(QString::fromStdString("ImageDir [" + own + "*.bmp]")))
        << Frame().windowTitle().toStdString();

    auto* rows = Frame().findChild<CZorvelView*>();
    ASSERT_NE(rows, nullptr);
    ExpectTheFirstRowLoadsOnADoubleClick(*rows);
}

// Opening a point file gives its own image folder, also when the document already had that
// folder and another one was clicked in the input tree since: the file's folder written as
// ".\\" and written out in full. The title names the file's folder, nothing is marked changed,
// and a double click on a row loads its image from there.
TEST_F(DocumentWiring, OpeningAPointFileTakesItsImageFolderBackFromTheInputTree)
{
    const fs::path a = dir / "A", b = dir / "B";
    const std::string own = (a / "").string(), other = (b / "").string();
    const std::string rest =
        "[Image_file_ext = bmp]\r\n[scale = 1]\r\n" + kHeader + Row(1, "a.bmp ");
    Put(a / "a.zvh", "[Image_file_path = .\\]\r\n" + rest);
    Put(a / "full.zvh", "[Image_file_path = " + own + "]\r\n" + rest);
    fs::create_directories(b);
    ASSERT_TRUE(testsupport::WriteBlankBmp(a / "a.bmp", 32, 24));
    // The point file dialog opens in A, the first folder of its history.
    Prepare({{"Version 1.0/DirHistDoc_0", own.c_str()}});
    ASSERT_TRUE(Start());
    Frame().resize(1400, 900);
    Frame().show();
    // File > Open, the name typed into the dialog and Enter.
    auto open = [&](const char* file) {
        ModalScript script;
        script.Then<CFileDialogEx>([&](CFileDialogEx& d) {
            ASSERT_EQ(d.directory().absolutePath().toStdString(), a.string());
            QLineEdit* name = d.FileNameEdit();
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, QString::fromUtf8(file));
            // The first Return may only close the list of completions the typing opened.
            QTest::keyClick(name, Qt::Key_Return);
            if (d.isVisible())
                QTest::keyClick(name, Qt::Key_Return);
        });
        Trigger(ID_FILE_OPEN);
        Spin(20);
    };
    auto title = [&] { return Frame().windowTitle().toStdString(); };
    auto* tree = qobject_cast<CDriveView*>(Frame().View(FrameView::InputFolders));
    ASSERT_NE(tree, nullptr);
    auto* rows = Frame().findChild<CZorvelView*>();
    ASSERT_NE(rows, nullptr);

    open("a.zvh");
    ASSERT_EQ(Doc().m_strInputDir, own);
    ASSERT_NE(title().find("ImageDir [" + own + "*.bmp]"), std::string::npos) << title();
    // Each open reads another file than the one open (that one would only be brought forward).
    for (const char* file : {"full.zvh", "a.zvh"}) {
        SCOPED_TRACE(file);
        // The input tree shows A among its siblings: a click on B.
        QTreeWidgetItem* shown = tree->currentItem();
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(CDriveView::GetItemPath(shown), own);
        QTreeWidgetItem* folderB = nullptr;
        for (int i = 0; i < shown->parent()->childCount(); ++i)
            if (shown->parent()->child(i)->text(0) == "B")
                folderB = shown->parent()->child(i);
        ASSERT_NE(folderB, nullptr);
        tree->scrollToItem(folderB);
        QTest::mouseClick(
            tree->viewport(), Qt::LeftButton, {},
            tree->visualItemRect(folderB).intersected(tree->viewport()->rect()).center());
        ASSERT_EQ(Doc().m_strInputDir, other);

        open(file);
        EXPECT_EQ(Doc().m_strInputDir, own);
        EXPECT_EQ(Doc().m_params.Image_file_path, own);
        EXPECT_NE(title().find("ImageDir [" + own + "*.bmp]"), std::string::npos) << title();
        EXPECT_NE(title().find("Header ( )"), std::string::npos) << title();
        EXPECT_FALSE(Doc().IsModified());

        ExpectTheFirstRowLoadsOnADoubleClick(*rows);
        Spin(20);
        EXPECT_NE(title().find("ImageDir [" + own + "*.bmp]"), std::string::npos) << title();
        EXPECT_NE(title().find("Header ( )"), std::string::npos) << title();
    }
}

// A click on folder B in the input tree, then "追加読み込み；cfg も変更" of a file with the
// document's own settings and ".\\" as its image folder: that folder counts as a change and is the
// document's folder again, not the one the tree was moved to. The title names it and marks the
// header and the parameters changed, the document's own row loads its image from there, and
// Ctrl+S writes the document's folder into its file.
TEST_F(DocumentWiring, AddingWithTheSameParametersAfterATreeClickTakesTheDocumentsFolderBack)
{
    const fs::path a = dir / "A", b = dir / "B", c = dir / "C";
    const std::string own = (a / "").string(), other = (b / "").string();
    const std::string settings =
        "[Image_file_path = .\\]\r\n[Image_file_ext = bmp]\r\n[scale = 1]\r\n";
    Put(a / "a.zvh", settings + kHeader + Row(1, "a.bmp "));
    Put(c / "c.zvh", settings + kHeader + Row(2, "c.bmp "));
    fs::create_directories(b);
    ASSERT_TRUE(testsupport::WriteBlankBmp(a / "a.bmp", 32, 24));
    ASSERT_TRUE(Start());
    Show();
    Open(ID_FILE_OPEN, a / "a.zvh");
    ASSERT_EQ(Doc().m_strInputDir, own);
    ClickFolder("B");
    ASSERT_EQ(Doc().m_strInputDir, other);

    Open(ID_FILE_ADD_POINTS_CFG, c / "c.zvh");
    ASSERT_EQ(Doc().m_rowList.size(), 4u);
    EXPECT_EQ(Doc().m_strInputDir, own);
    EXPECT_EQ(Doc().m_params.Image_file_path, own);
    EXPECT_EQ(inputTree->SelectedPath(), own) << "the tree follows the document";
    for (const std::string& part : std::vector<std::string>{
             "Point [a.zvh](*)", "Header (*)", "Cfg [c.zvh](*)", "ImageDir [" + own + "*.bmp]"})
        EXPECT_NE(Title().find(part), std::string::npos) << part << " in " << Title();

    ExpectTheFirstRowLoadsOnADoubleClick(*rowList);
    Spin(20);
    EXPECT_NE(Title().find("ImageDir [" + own + "*.bmp]"), std::string::npos) << Title();

    SaveWithCtrlS();
    EXPECT_EQ(ParameterOf(a / "a.zvh", "Image_file_path"), own);
    EXPECT_EQ(ParameterOf(a / "a.zvh", "scale"), "1");
}

// A point file whose image folder is missing, opened after the input tree showed (or was moved
// to) another folder: the tree cannot show the file's folder, but the document keeps it. A row
// load says the image is not in that folder, Ctrl+S writes the file's folder back unchanged,
// and only a click on the folder the tree shows makes that one the input folder.
TEST_F(DocumentWiring, AMissingImageFolderStaysTheFilesUntilAnotherIsChosen)
{
    const fs::path a = dir / "A", b = dir / "B";
    const std::string own = (a / "").string(), other = (b / "").string();
    const std::string gone = (dir / "gone" / "dir" / "").string();
    Put(a / "a.zvh",
        "[Image_file_path = .\\]\r\n[Image_file_ext = bmp]\r\n" + kHeader + Row(1, "a.bmp "));
    fs::create_directories(b);
    ASSERT_TRUE(testsupport::WriteBlankBmp(a / "a.bmp", 32, 24));
    const fs::path nodir = a / "nodir.zvh";
    ASSERT_TRUE(Start());
    Show();
    for (const bool clickB : {false, true}) {
        SCOPED_TRACE(clickB ? "B clicked" : "A shown");
        Put(nodir, "[Image_file_path = " + gone + "]\r\n[Image_file_ext = bmp]\r\n" + kHeader +
                       Row(1, "a.bmp "));
        Open(ID_FILE_OPEN, a / "a.zvh");
        if (clickB)
            ClickFolder("B");
        const std::string shown = clickB ? other : own;
        ASSERT_EQ(inputTree->SelectedPath(), shown);

        Open(ID_FILE_OPEN, nodir);
        EXPECT_EQ(inputTree->SelectedPath(), shown) << "the tree shows what it can";
        EXPECT_EQ(Doc().m_strInputDir, gone);
        EXPECT_EQ(Doc().m_params.Image_file_path, gone);

        ui->messages.clear();
        DoubleClickFirstRow();
        EXPECT_EQ(ui->messages.size(), 1u);
        EXPECT_EQ(ui->messages.empty() ? "" : ui->messages[0].text,
                  "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。\n" + gone + "a.bmp");
        EXPECT_EQ(rowList->Logic().m_nLoadedRow, -1);
        EXPECT_FALSE(Doc().m_bImageLoaded);
        for (const std::string& part :
             std::vector<std::string>{"Point [nodir.zvh]( )", "Header ( )", "Cfg [nodir.zvh]",
                                      "ImageDir [" + gone + "*.bmp]"})
            EXPECT_NE(Title().find(part), std::string::npos) << part << " in " << Title();
        EXPECT_FALSE(Doc().IsModified());

        // Saved all the same: the save asks first, as for any file not changed.
        ui->messages.clear();
        ui->QueueAnswer(Answer::Yes);
        SaveWithCtrlS();
        EXPECT_EQ((ui->messages.empty() ? "" : ui->messages[0].text)
                      .rfind("このファイル\n" + nodir.string(), 0),
                  0u);
        EXPECT_EQ(ParameterOf(nodir, "Image_file_path"), gone);

        // The user chooses the folder the tree shows: a click on it.
        ClickFolder();
        EXPECT_EQ(Doc().m_strInputDir, shown);
    }
}

// A point file's image extension, in the pattern list or not ("jpeg" and "xyz" are not): Ctrl+O
// reports one outside the list and shows every file, but the document keeps the file's
// extension. The title is clean, a row loads its image, Ctrl+S writes the extension back as it
// was and the file read again after a new document asks nothing.
TEST_F(DocumentWiring, AnOpenKeepsTheImageExtensionOfItsFile)
{
    const fs::path a = dir / "A";
    const std::string own = (a / "").string();
    fs::create_directories(a);
    ASSERT_TRUE(testsupport::WriteBlankBmp(a / "a.bmp", 32, 24));
    ASSERT_TRUE(Start());
    Show();
    KeyAnsweredBoxes boxes;
    struct Case {
        const char* ext;
        bool listed;
    };
    for (const Case c :
         {Case{"jpeg", false}, Case{"xyz", false}, Case{"bmp", true}, Case{"TIF", true}}) {
        SCOPED_TRACE(c.ext);
        const fs::path file = a / (std::string("p_") + c.ext + ".zvh");
        const std::string name = file.filename().string();
        const std::string pattern = "*." + QString::fromUtf8(c.ext).toLower().toStdString();
        const std::string unlisted =
            "イメージファイルの拡張子：<" + pattern + ">\nこのファイル形式は、未対応です。\n";
        Put(file, std::string("[Image_file_path = .\\]\r\n[Image_file_ext = ") + c.ext +
                      "]\r\n[scale = 1]\r\n" + kHeader + Row(1, "a.bmp "));
        auto opened = [&] {
            const auto& t = boxes.texts;
            EXPECT_EQ(std::count(t.begin(), t.end(), unlisted), c.listed ? 0 : 1);
            for (const std::string& text : t)
                EXPECT_EQ(text.find("に加えた変更を保存しますか"), std::string::npos) << text;
            EXPECT_EQ(Doc().m_params.Image_file_ext, c.ext);
            EXPECT_EQ(Doc().m_strInputFilter, pattern);
            EXPECT_FALSE(Doc().IsModified());
            Spin(20);
            ExpectTitleHolds(
                {"Point [" + name + "]( )", "Header ( )", "ImageDir [" + own + pattern + "]"});
        };

        boxes.texts.clear();
        OpenWithCtrlO(file);
        opened();

        boxes.texts.clear();
        DoubleClickFirstRow();
        EXPECT_EQ(rowList->Logic().m_nLoadedRow, 0);
        EXPECT_TRUE(Doc().m_bImageLoaded);
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        Spin(20);
        ExpectTitleHolds({"Header ( )", "ImageDir [" + own + pattern + "]"});

        // Nothing changed: the save asks first (Return: はい), then the overwrite question.
        boxes.texts.clear();
        EXPECT_TRUE(SaveWithCtrlSAnsweredByKey());
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(boxes.texts[0].rfind("このファイル\n" + file.string(), 0), 0u) << boxes.texts[0];
        EXPECT_EQ(ParameterOf(file, "Image_file_ext"), c.ext);
        EXPECT_EQ(ParameterOf(file, "Image_file_path"), own);

        // Read again after a new document (the file open would only be brought forward).
        boxes.texts.clear();
        Trigger(ID_FILE_NEW);
        OpenWithCtrlO(file);
        opened();
    }
}

// A point file in a folder whose name holds a backslash (a name the file format cannot hold
// for its image folder), with ".\\" as its image folder: the folder is resolved once, so the
// rows load their images from the file's own folder; Ctrl+S refuses with the message and
// leaves the file as it was.
TEST_F(DocumentWiring, AFolderWithABackslashInItsNameIsResolvedOnceAndNotWritten)
{
    const fs::path a = dir / "a\\b";
    const std::string own = (a / "").string();
    const fs::path file = a / "p.zvh";
    Put(file, "[Image_file_path = .\\]\r\n[Image_file_ext = bmp]\r\n" + kHeader + Row(1, "a.bmp "));
    const std::string written = testsupport::ReadFile(file);
    ASSERT_TRUE(testsupport::WriteBlankBmp(a / "a.bmp", 32, 24));
    fs::create_directories(dir / "a" / "b");  // where the folder resolved twice would lead
    ASSERT_TRUE(Start());
    Show();
    KeyAnsweredBoxes boxes;
    OpenWithCtrlO(file);
    ASSERT_EQ(Doc().m_rowList.size(), 3u);
    EXPECT_EQ(Doc().m_params.Image_file_path, own);
    EXPECT_EQ(Doc().m_strInputDir, own);
    EXPECT_FALSE(Doc().IsModified());
    Spin(20);
    ExpectTitleHolds({"Point [p.zvh]( )", "Header ( )", "ImageDir [" + own + "*.bmp]"});

    boxes.texts.clear();
    DoubleClickFirstRow();
    EXPECT_EQ(rowList->Logic().m_nLoadedRow, 0);
    EXPECT_TRUE(Doc().m_bImageLoaded);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();

    boxes.texts.clear();
    EXPECT_FALSE(SaveWithCtrlSAnsweredByKey());
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0].rfind("このファイル\n" + file.string(), 0), 0u) << boxes.texts[0];
    EXPECT_EQ(boxes.texts[1], "画像フォルダ\n  " + own +
                                  "\nの名前はデータファイルに正しく保存できません（ ] \\ "
                                  "や改行などを含みます）。\n" +
                                  file.string() + "\nは保存しませんでした。\n");
    EXPECT_EQ(testsupport::ReadFile(file), written);
}

// Choice values one past their lists (the file format keeps them; no entry of the pane's combo
// box names them), each opened with its pane shown: the combo box is blank, nothing is marked
// changed, and Ctrl+S writes the value back as the file held it.
TEST_F(DocumentWiring, AChoiceThePaneCannotShowIsSavedAsTheFileHeldIt)
{
    struct Case {
        int pane;
        const char* key;
        int value;
        QString combo;
    };
    auto calc = [](int id) { return QString::number(id); };
    auto bound = [](int id) { return ControlName("combo", id); };
    const Case cases[] = {
        {ID_PANE_CALC, "terminate", 2, calc(IDC_BEND_TIP_LABEL)},
        {ID_PANE_CALC, "trimming", 5, calc(IDC_BEND_TRIMMING)},
        {ID_PANE_CALC, "reference_option", 7, calc(IDC_REFERENCE_OPTION)},
        {ID_PANE_CALC, "reference_origin", 10, calc(IDC_REFERENCE_ORIGIN)},
        {ID_PANE_CALC, "0_radian_or_1_degree", 2, calc(IDC_ANGLE_UNIT)},
        {ID_PANE_CALC_D, "reference_option", 7, calc(IDC_REFERENCE_OPTION)},
        {ID_PANE_CALC_D, "reference_origin", 10, calc(IDC_REFERENCE_ORIGIN)},
        {ID_PANE_CALC_D, "0_radian_or_1_degree", 2, calc(IDC_ANGLE_UNIT)},
        {ID_PANE_CALC_D, "output_stack", 3, calc(IDC_FIG_OUTPUT_STACK)},
        {ID_PANE_CALC_M, "movie_x_axis", 6, calc(IDC_SWIM_X_AXIS)},
        {ID_PANE_TRACK_M, "movie_threshold_lsq", 3, bound(IDC_TM_THRESHOLD)},
        {ID_PANE_TRACK_M, "movie_order_lsq", 6, bound(IDC_TM_ORDER)},
        {ID_PANE_TRACK, "terminate", 2, bound(IDC_TR_TERMINATE)},
    };
    ASSERT_TRUE(Start());
    Show();
    KeyAnsweredBoxes boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + std::to_string(c.value) + " in pane " +
                     std::to_string(c.pane));
        // A file of its own per case: the file open already would only be brought forward.
        const std::string name = "choices_" + std::to_string(&c - cases) + ".zvh";
        const fs::path file = dir / name;
        Trigger(c.pane);
        Put(file, "[Image_file_path = .\\]\r\n[Image_file_ext = bmp]\r\n[" + std::string(c.key) +
                      " = " + std::to_string(c.value) + "]\r\n" + kHeader + Row(1, "a.bmp "));
        boxes.texts.clear();
        OpenWithCtrlO(file);
        ASSERT_EQ(Doc().m_strPointPath, file.string());
        ASSERT_EQ(ParameterOf(file, c.key), std::to_string(c.value));
        auto* combo = Frame().ToolPaneWidget()->findChild<QComboBox*>(c.combo);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentIndex(), -1) << combo->currentText().toStdString();
        EXPECT_FALSE(Doc().IsModified());
        Spin(20);
        ExpectTitleHolds({"Point [" + name + "]( )", "Header ( )"});

        boxes.texts.clear();
        EXPECT_TRUE(SaveWithCtrlSAnsweredByKey());
        ASSERT_FALSE(boxes.texts.empty());
        EXPECT_EQ(boxes.texts[0].rfind("このファイル\n" + file.string(), 0), 0u) << boxes.texts[0];
        EXPECT_EQ(ParameterOf(file, c.key), std::to_string(c.value));
        EXPECT_EQ(combo->currentIndex(), -1);
    }
}

TEST_F(DocumentWiring, LayersColoursAndThePaintColour)
{
    ASSERT_TRUE(Start());
    // The layer command toggles the layer; the two layer bars follow.
    ASSERT_EQ(Doc().m_nActiveLayer, LAYER_REF);
    EXPECT_EQ(Frame().Bar("Draw tools")->ToolSetId(), 159);
    Trigger(ID_CHANGE_LAYER);
    EXPECT_EQ(Doc().m_nActiveLayer, LAYER_BMP);
    EXPECT_EQ(ActiveLayer, LAYER_BMP);
    EXPECT_EQ(Frame().Bar("Draw tools")->ToolSetId(), 225);
    EXPECT_EQ(Frame().Bar("Diagnosis")->ToolSetId(), 226);

    // Menu 174 on "Dot": the row of the active layer, its layer checked; "パレット" edits it.
    CZorvelToolBar::s_execMenus = false;
    CZorvelToolBar* draw = Frame().Bar("Draw tools");
    draw->OnRightButton(ID_FIG_DOT, {});
    ToolEntry* dot = FindToolEntry(ID_FIG_DOT, LAYER_BMP);
    EXPECT_EQ(Doc().m_pPickedTool, dot);
    Frame().Actions().UpdateAll();  // as the idle pass does while the menu is open
    EXPECT_TRUE(Frame().Actions().Action(ID_LAYER_BMP)->isChecked());
    EXPECT_FALSE(Frame().Actions().Action(ID_LAYER_REF)->isChecked());
    {
        ModalScript script;
        script.Then<QColorDialog>([](QColorDialog& d) {
            d.setCurrentColor(QColor(0x12, 0x34, 0x56));
            d.accept();
        });
        Trigger(ID_COLOR_PALETTE_KIND);
    }
    EXPECT_EQ(dot->color, RGB(0x12, 0x34, 0x56));
    Trigger(ID_LAYER_REF);
    EXPECT_EQ(Doc().m_nActiveLayer, LAYER_REF);
    EXPECT_EQ(Frame().Bar("Draw tools")->ToolSetId(), 159);

    // "Repaint": no row, so "パレット" edits the paint colour, which the swatches then show.
    draw->OnRightButton(ID_REPAINT, {});
    EXPECT_EQ(Doc().m_pPickedTool, nullptr);
    {
        ModalScript script;
        script.Then<QColorDialog>([](QColorDialog& d) {
            d.setCurrentColor(QColor(200, 10, 20));
            d.accept();
        });
        Trigger(ID_COLOR_PALETTE);
    }
    EXPECT_EQ(Doc().Host().GetPaintColor(), RGB(200, 10, 20));
    EXPECT_EQ(draw->SwatchColor(nullptr), QColor(200, 10, 20));
    CZorvelToolBar::s_execMenus = true;
}

struct IdleWiring : AppFixture {
    void TearDown() override
    {
        AppFixture::TearDown();
        ClearViewFactories();
    }
};

TEST_F(IdleWiring, TheIdlePassReadsTheDocument)
{
    RegisterToolPane(0, [](CZorvelDoc&, QWidget* parent) { return new IdlePane(parent); });
    ASSERT_TRUE(Start());
    auto* pane = dynamic_cast<IdlePane*>(Frame().CurrentPane());
    ASSERT_NE(pane, nullptr);
    Doc().m_checkCounts[2] = 5;
    Doc().m_strSamplingText = "12 / 13";
    Doc().m_bSampledTone = 1;
    Doc().m_docParams.movie_grid = 1;
    QObject target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    Spin(20);
    EXPECT_EQ(pane->inputs.workCounts[2], 5);
    EXPECT_EQ(pane->inputs.samplingText, "12 / 13");
    EXPECT_EQ(pane->inputs.samplingValid, 1);
    EXPECT_EQ(pane->inputs.movieGrid, 1);
}
