#include "browser/ui/DialogAviRate.h"
#include "browser/ui/FileListView.h"
#include "browser/ui/FolderTreeView.h"
#include "document/RowRecord.h"
#include "document/ZorvelDoc.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/ProgramSettings.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/OverwriteDialog.h"
#include "widgets/ui/ResultFileDialog.h"

#include "app/InputListMenu.h"
#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QScreen>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

std::string Folder(const TempDir& dir)
{
    return dir.Path().string() + "/";
}

using testsupport::WaitFor;

std::vector<std::string> Names(CFileListModel& model)
{
    std::vector<std::string> names;
    for (const CFileItem& item : model.Items())
        names.push_back(item.name);
    return names;
}

// An input tree and list and an output tree and list over one document, rooted in a folder.
struct Panes {
    explicit Panes(const TempDir& dir) : inTree(doc), inList(doc), outTree(doc), outList(doc)
    {
        testsupport::WriteFile(dir / "mounts", "");
        for (CDriveView* tree :
             {static_cast<CDriveView*>(&inTree), static_cast<CDriveView*>(&outTree)}) {
            tree->SetRootSources(dir.Path().string(), (dir / "mounts").string());
            tree->BuildDriveTree();
        }
    }
    CZorvelDoc doc;
    CDinpView inTree;
    CFinpView inList;
    CDoutView outTree;
    CFoutView outList;
};

}  // namespace

TEST(FolderTrees, FollowTheHintsAndTellTheLists)
{
    TempDir dir;
    for (const char* f : {"data/b", "data/A", "data/c/deep", "out"})
        fs::create_directories(dir / f);
    fs::create_symlink("data", dir / "loop-to-data");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    testsupport::WriteFile(dir / "data/cell1.bmp", "1");
    testsupport::WriteFile(dir / "data/cell2.bmp", "22");
    testsupport::WriteFile(dir / "data/note.txt", "t");
    Panes p(dir);

    const TextPair input{Folder(dir) + "data", "*.bmp"};
    p.doc.UpdateAllViews(nullptr, HINT_DINP_SELECT_FOLDER, &input);
    EXPECT_EQ(p.inTree.SelectedPath(), Folder(dir) + "data/");
    EXPECT_EQ(p.doc.m_strInputDir, Folder(dir) + "data/");
    ASSERT_TRUE(WaitFor([&] { return !p.inList.Model().Listing(); }));
    EXPECT_EQ(Names(p.inList.Model()), (std::vector<std::string>{"cell1.bmp", "cell2.bmp"}));

    // The subfolders in name order; the folder link counts, the link loop does not.
    QTreeWidgetItem* data = p.inTree.currentItem();
    ASSERT_NE(data, nullptr);
    QStringList children;
    for (int i = 0; i < data->parent()->childCount(); ++i)
        children << data->parent()->child(i)->text(0);
    EXPECT_EQ(children, (QStringList{"data", "loop-to-data", "out"}));
    p.inTree.expandItem(data);
    QStringList sub;
    for (int i = 0; i < data->childCount(); ++i)
        sub << data->child(i)->text(0);
    EXPECT_EQ(sub, (QStringList{"A", "b", "c"}));
    EXPECT_EQ(data->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    EXPECT_EQ(data->child(2)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // A click on a folder lists it with the document's pattern.
    p.doc.m_strInputFilter = "*.*";
    p.inTree.setCurrentItem(data->child(2));
    EXPECT_EQ(p.doc.m_strInputDir, Folder(dir) + "data/c/");
    ASSERT_TRUE(WaitFor([&] { return !p.inList.Model().Listing(); }));
    EXPECT_EQ(p.inList.Model().rowCount(), 0);

    // A folder that is gone leaves the recent folders and the tree keeps its folder.
    auto& recent = p.doc.Host().FolderHistory("DirHistBar");
    recent = {Folder(dir) + "gone/", Folder(dir) + "data/", "", ""};
    const TextPair gone{Folder(dir) + "gone/", "*.*"};
    p.doc.UpdateAllViews(nullptr, HINT_DINP_SELECT_FOLDER, &gone);
    EXPECT_EQ(recent, (std::vector<std::string>{Folder(dir) + "data/", "", "", ""}));
    EXPECT_EQ(p.doc.m_strInputDir, Folder(dir) + "data/c/");

    // The document's own folder gone (a point file names it): the tree shows the folder it can,
    // the document keeps its own and the list shows that one, also with a new pattern; a click
    // on the folder the tree shows chooses it.
    p.doc.m_strInputDir = Folder(dir) + "gone/";
    p.doc.UpdateAllViews(nullptr, HINT_DINP_SELECT_FOLDER, &gone);
    EXPECT_EQ(p.inTree.SelectedPath(), Folder(dir) + "data/c/");
    EXPECT_EQ(p.doc.m_strInputDir, Folder(dir) + "gone/");
    EXPECT_EQ(p.inList.Model().Folder(), Folder(dir) + "gone/");
    const TextPair pattern{"", "*.txt"};
    p.doc.UpdateAllViews(nullptr, HINT_DINP_SELECT_FOLDER, &pattern);
    EXPECT_EQ(p.inList.Model().Folder(), Folder(dir) + "gone/");
    EXPECT_EQ(p.inList.Model().Pattern(), "*.txt");
    p.inTree.resize(300, 400);
    p.inTree.show();
    ASSERT_NE(p.inTree.currentItem(), nullptr);
    p.inTree.scrollToItem(p.inTree.currentItem());
    QTest::mouseClick(p.inTree.viewport(), Qt::LeftButton, {},
                      p.inTree.visualItemRect(p.inTree.currentItem()).center());
    EXPECT_EQ(p.doc.m_strInputDir, Folder(dir) + "data/c/");
    EXPECT_EQ(p.inList.Model().Folder(), Folder(dir) + "data/c/");
    p.inTree.hide();

    // The output tree: a folder given becomes the output folder and its list shows it.
    const TextPair output{Folder(dir) + "data", "*.txt"};
    p.doc.UpdateAllViews(nullptr, HINT_DOUT_SELECT_FOLDER, &output);
    EXPECT_EQ(p.doc.m_strOutputDir, Folder(dir) + "data/");
    ASSERT_TRUE(WaitFor([&] { return !p.outList.Model().Listing(); }));
    EXPECT_EQ(Names(p.outList.Model()), std::vector<std::string>{"note.txt"});

    // A path without its final '/' stops at the level above; a missing folder is not selected.
    EXPECT_FALSE(p.inTree.SelectPath(Folder(dir) + "DATA/b/"));
    EXPECT_TRUE(p.outTree.SelectPath(Folder(dir) + "data/c/deep"));
    EXPECT_EQ(p.outTree.SelectedPath(), Folder(dir) + "data/c/");

    // A folder made after its parent was read is found, not taken for gone.
    fs::create_directories(dir / "data" / "made-later");
    recent = {Folder(dir) + "data/made-later/", "", "", ""};
    const TextPair later{Folder(dir) + "data/made-later/", "*.*"};
    p.doc.UpdateAllViews(nullptr, HINT_DINP_SELECT_FOLDER, &later);
    EXPECT_EQ(p.doc.m_strInputDir, Folder(dir) + "data/made-later/");
    EXPECT_EQ(recent.front(), Folder(dir) + "data/made-later/");
}

TEST(FileLists, ShowWhatLsShowsInThePartsColumns)
{
    TempDir dir;
    fs::create_directories(dir / "sub");
    testsupport::WriteFile(dir / "b.TXT", "12345");
    testsupport::WriteFile(dir / ".hidden", "");
    testsupport::WriteFile(dir / "細胞01.bmp", std::string(1000, 'x'));
    testsupport::WriteFile(dir / std::string("\x83\x65\x83\x58\x83\x67.dat"), "cp932");  // テスト
    {
        std::ofstream big(dir / "a-big.avi", std::ios::binary);
        big.seekp(5LL * 1024 * 1024 * 1024 - 1);
        big.put('\0');
    }
    fs::create_symlink("nothing", dir / "dangling");
    CZorvelDoc doc;
    CFinpView list(doc);
    list.resize(600, 300);
    list.Model().ListFolderNow(Folder(dir), "*.*");
    const CFileListModel& m = list.Model();
    ASSERT_EQ(m.rowCount(), 6);
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, (QStringList{"File Name", "Ext", "Size", "Last Modified"}));
    std::vector<int> aligns;
    const auto texts = list.Report()->DrawnTexts(0, &aligns);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], ".hidden");
    EXPECT_EQ(list.Report()->columnWidth(0), 192);

    // Name order without case, the CP932 name decoded, sizes past 4 GiB.
    QStringList shown;
    for (int r = 0; r < m.rowCount(); ++r)
        shown << m.data(m.index(r, 0), Qt::DisplayRole).toString();
    EXPECT_EQ(shown, (QStringList{".hidden", "a-big.avi", "b.TXT", "dangling", "テスト.dat",
                                  "細胞01.bmp"}));
    EXPECT_EQ(m.data(m.index(1, 2), Qt::DisplayRole).toString(), "5368709120");
    EXPECT_EQ(m.data(m.index(2, 1), Qt::DisplayRole).toString(), ".txt");

    // A click on the size column sorts ascending, a second click keeps it.
    for (int click = 0; click < 2; ++click) {
        emit list.Report()->horizontalHeader()->sectionClicked(2);
        EXPECT_EQ(m.Item(m.rowCount() - 1).name, "a-big.avi");
        EXPECT_EQ(m.Item(0).size, 0u);
    }

    // The list style commands switch between the report and the plain list of names.
    list.SetReportStyle(false);
    EXPECT_FALSE(list.IsReportStyle());
    list.SetReportStyle(true);
    EXPECT_TRUE(list.IsReportStyle());
}

TEST(FileLists, ALargeFolderShowsItsFirstRowsBeforeItIsListed)
{
    TempDir dir;
    constexpr int kFiles = 20000;
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(dir / ("f" + std::to_string(i) + ".bmp"));
    CZorvelDoc doc;
    CFinpView list(doc);
    list.Model().SetStepBudget(1);
    int listed = 0;
    QObject::connect(&list.Model(), &CFileListModel::listed, [&] { ++listed; });
    const TextPair pair{Folder(dir), "*.bmp"};
    doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    // Back from the hint with rows shown and the rest to come.
    EXPECT_TRUE(list.Model().Listing());
    EXPECT_GT(list.Model().rowCount(), 0);
    EXPECT_LT(list.Model().rowCount(), kFiles);
    // A new folder while listing drops the old listing.
    doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    ASSERT_TRUE(WaitFor([&] { return !list.Model().Listing(); }, 20000));
    EXPECT_EQ(list.Model().rowCount(), kFiles);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(list.Model().Item(0).name, "f0.bmp");
    EXPECT_EQ(list.Model().Item(1).name, "f1.bmp");
    EXPECT_EQ(list.Model().Item(2).name, "f10.bmp");

    // Missing folders give an empty list.
    const TextPair missing{Folder(dir) + "missing/", "*.*"};
    doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &missing);
    EXPECT_EQ(list.Model().rowCount(), 0);
    EXPECT_FALSE(list.Model().Listing());
}

// Files chosen while the folder is still being listed stay chosen when the listing ends, and a
// column click keeps the same files chosen wherever they move.
TEST(FileLists, TheSelectionSurvivesTheListingAndTheSort)
{
    TempDir dir;
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        testsupport::WriteFile(dir / ("f" + std::to_string(i) + ".bmp"),
                               std::string(static_cast<std::size_t>(kFiles - i), 'x'));
    CZorvelDoc doc;
    CFinpView list(doc);
    list.Model().SetStepBudget(1);
    const TextPair pair{Folder(dir), "*.bmp"};
    doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    ASSERT_TRUE(list.Model().Listing());
    ASSERT_GE(list.Model().rowCount(), 2);
    list.SelectRows({0, 1});
    std::vector<std::string> chosen;
    for (const CFileItem* item : list.SelectedItems())
        chosen.push_back(item->name);
    ASSERT_EQ(chosen.size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return !list.Model().Listing(); }));
    ASSERT_EQ(list.Model().rowCount(), kFiles);
    const auto selectedNames = [&] {
        std::vector<std::string> names;
        for (const CFileItem* item : list.SelectedItems())
            names.push_back(item->name);
        std::sort(names.begin(), names.end());
        return names;
    };
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(selectedNames(), chosen);
    // By size the order is reversed; the same two files stay chosen.
    list.Report()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(list.Model().Item(0).name, "f2999.bmp");
    EXPECT_EQ(selectedNames(), chosen);
}

// A file clicked in the input or the output list, in report or list form, in a window with an
// edit beside it: the file shows selected while its list has the keys (in report form the band
// reaches the window's right edge, past "Last Modified"), and once a click has given the edit
// the keys, nothing of the list is drawn selected. The screen's pixels are judged, as the
// clicks left them.
TEST(FileLists, TheSelectionShowsOnlyWhileTheListHasTheKeys)
{
    TempDir dir;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        testsupport::WriteFile(dir / name, "x");
    for (const bool output : {false, true})
        for (const bool report : {true, false}) {
            SCOPED_TRACE(std::string(output ? "output" : "input") +
                         (report ? " list, report form" : " list, list form"));
            // The window outlives the panes: it lets the list go when the panes go.
            QWidget window;
            Panes panes(dir);
            CFileView& list = output ? static_cast<CFileView&>(panes.outList)
                                     : static_cast<CFileView&>(panes.inList);
            ASSERT_EQ(list.Model().ListFolderNow(Folder(dir), "*.bmp"), 3);
            list.SetReportStyle(report);
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(&list);
            auto* other = new QLineEdit(&window);
            layout->addWidget(other);
            window.resize(800, 300);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            QApplication::setActiveWindow(&window);
            QAbstractItemView* view = report ? static_cast<QAbstractItemView*>(list.Report())
                                             : static_cast<QAbstractItemView*>(list.List());
            // The list form lays its items out once the window shows.
            ASSERT_TRUE(
                WaitFor([&] { return view->visualRect(list.Model().index(1, 0)).isValid(); }));
            const QRect row = view->visualRect(list.Model().index(1, 0));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
            ASSERT_EQ(list.SelectedRows(), std::vector<int>{1});
            const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
            // The highlighted pixels of the row on the screen, and whether its right end is.
            const auto shown = [&](bool* atEdge) {
                WaitFor([] { return false; }, 100);
                const QPoint at = view->viewport()->mapTo(&window, QPoint(0, row.top()));
                const QImage shot = window.screen()
                                        ->grabWindow(window.winId(), at.x(), at.y(),
                                                     view->viewport()->width(), row.height())
                                        .toImage();
                int count = 0;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x)
                        count += QColor(shot.pixel(x, y)) == highlight;
                *atEdge = QColor(shot.pixel(shot.width() - 3, shot.height() / 2)) == highlight;
                return count;
            };
            bool atEdge = false;
            EXPECT_GT(shown(&atEdge), 0);
            if (report) {
                ASSERT_LT(list.Report()->horizontalHeader()->length(), view->viewport()->width());
                EXPECT_TRUE(atEdge);
            }
            QTest::mouseClick(other, Qt::LeftButton);
            ASSERT_TRUE(other->hasFocus());
            EXPECT_EQ(list.SelectedRows(), std::vector<int>{1});
            EXPECT_EQ(shown(&atEdge), 0);
        }
}

// Typing in a file list in report form searches the names whichever cell was clicked: with a
// file's Size cell clicked, a name's first letter takes that file's row.
TEST(FileLists, TypingSearchesTheNamesWhicheverCellWasClicked)
{
    TempDir dir;
    for (const char* name : {"k.bmp", "m.bmp", "p.bmp"})
        testsupport::WriteFile(dir / name, "x");
    for (const bool output : {false, true}) {
        SCOPED_TRACE(output ? "output list" : "input list");
        QWidget window;
        Panes panes(dir);
        CFileView& list =
            output ? static_cast<CFileView&>(panes.outList) : static_cast<CFileView&>(panes.inList);
        ASSERT_EQ(list.Model().ListFolderNow(Folder(dir), "*.bmp"), 3);
        list.SetReportStyle(true);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&list);
        window.resize(800, 300);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        QAbstractItemView* view = list.Report();
        const auto rowOf = [&](const char* name) {
            for (int r = 0; r < list.Model().rowCount(); ++r)
                if (list.Model().Item(r).name == name)
                    return r;
            return -1;
        };
        const QModelIndex size = list.Model().index(rowOf("k.bmp"), 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(size).center());
        ASSERT_EQ(list.SelectedRows(), std::vector<int>{rowOf("k.bmp")});
        ASSERT_EQ(view->currentIndex().column(), 2);
        QTest::keyClicks(view, QStringLiteral("p"));
        EXPECT_EQ(list.SelectedRows(), std::vector<int>{rowOf("p.bmp")});
    }
}

// A column clicked with the mouse while a large folder is still being listed holds for the whole
// folder once the listing has ended, not only for the rows listed at the click.
TEST(FileLists, AColumnClickedWhileAFolderIsListedHoldsForTheWholeFolder)
{
    TempDir dir;
    constexpr int kFiles = 20000;
    // Name order mixes the extensions; extension order is .avi, .bmp, .tif, .txt.
    const char* const extensions[] = {".tif", ".bmp", ".txt", ".avi"};
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(dir / platform::Format("f%05d%s", i, extensions[i % 4]));
    CZorvelDoc doc;
    CFinpView list(doc);
    list.SetReportStyle(true);
    list.resize(600, 300);
    list.show();
    // One batch of entries per step: the listing takes many turns of the event loop.
    list.Model().SetStepBudget(0);
    QSignalSpy listed(&list.Model(), &CFileListModel::listed);
    const TextPair pair{Folder(dir), "*.*"};
    doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    ASSERT_TRUE(list.Model().Listing());
    ASSERT_GT(list.Model().rowCount(), 0);

    QHeaderView* header = list.Report()->horizontalHeader();
    ASSERT_EQ(list.Model().headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Ext");
    const QPoint ext(header->sectionViewportPosition(1) + header->sectionSize(1) / 2,
                     header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ext);
    ASSERT_TRUE(list.Model().Listing());  // the click came before the end
    EXPECT_EQ(list.Model().SortColumn(), 1);

    ASSERT_TRUE(listed.wait(60000));
    ASSERT_EQ(list.Model().rowCount(), kFiles);
    const char* const inOrder[] = {".avi", ".bmp", ".tif", ".txt"};
    for (int row = 0; row < kFiles; ++row)
        ASSERT_EQ(list.Model().Item(row).extension, inOrder[row / (kFiles / 4)]) << row;
    EXPECT_EQ(list.Model().SortColumn(), 1);
}

// A command chosen while a large folder is still being listed acts on every file of the folder:
// the listing is finished first, under the wait cursor. The right button, 全選択 and the
// store commands as a user chooses them; Ctrl+A in the list likewise.
TEST(FileLists, CommandsChosenWhileAFolderIsListedTakeTheWholeFolder)
{
    platform::ScopedRecordingUi ui;
    TempDir dir;
    constexpr int kFiles = 2000;
    for (int i = 0; i < kFiles; ++i)
        std::ofstream(dir / platform::Format("f%04d.bmp", i));
    CZorvelDoc doc;
    CFinpView list(doc);
    list.resize(600, 300);
    // One batch of entries per step: the listing takes many turns of the event loop.
    list.Model().SetStepBudget(0);
    std::vector<int> waitCursorAtEnd;
    QObject::connect(&list.Model(), &CFileListModel::listed,
                     [&] { waitCursorAtEnd.push_back(ui.waitCursorDepth); });
    doc.m_strInputDir = Folder(dir);
    doc.m_strInputFilter = "*.bmp";
    const TextPair pair{Folder(dir), "*.bmp"};
    const auto listAgain = [&] {
        doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
        ASSERT_TRUE(list.Model().Listing());
        ASSERT_GT(list.Model().rowCount(), 0);
        ASSERT_LT(list.Model().rowCount(), kFiles);
    };

    listAgain();
    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(list, {}, QString::fromUtf8("全選択")));
    EXPECT_FALSE(list.Model().Listing());
    EXPECT_EQ(list.SelectedRows().size(), std::size_t(kFiles));
    EXPECT_EQ(waitCursorAtEnd, std::vector<int>{1});
    EXPECT_EQ(ui.waitCursorDepth, 0);

    // 全選択 + 格納: a row per file of the folder.
    listAgain();
    ASSERT_TRUE(testsupport::ChooseFromInputListMenu(list, {}, QString::fromUtf8("全選択 + 格納")));
    const auto imageRows =
        std::count_if(doc.m_rowList.begin(), doc.m_rowList.end(),
                      [](const auto& row) { return row->m_nKind == kRowKindImage; });
    EXPECT_EQ(imageRows, kFiles);
    EXPECT_EQ(doc.m_rowList.front()->m_strName, "f0000.bmp");

    // Ctrl+A in the list.
    listAgain();
    list.Report()->setFocus();
    QTest::keyClick(list.Report(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(list.Model().Listing());
    EXPECT_EQ(list.SelectedRows().size(), std::size_t(kFiles));
    EXPECT_EQ(ui.waitCursorDepth, 0);
    for (const auto& m : ui.messages)
        ADD_FAILURE() << m.text;
}

// The right button on the input list; the menu's items as it shows them (separators left out,
// a sub-menu's title marked with " >"), then a mouse click on item `click` (-1: none).
QStringList ClickInputListMenu(CFinpView& list, int click)
{
    QStringList items;
    bool done = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || done)
            return;
        done = true;
        QList<QAction*> shown;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) {
                shown << a;
                items << a->text() + (a->menu() ? " >" : "");
            }
        if (click >= 0 && click < shown.size())
            QTest::mouseClick(menu, Qt::LeftButton, {},
                              menu->actionGeometry(shown[click]).center());
        if (menu->isVisible())
            menu->close();
    });
    poll.start();
    QWidget* viewport = list.Report()->viewport();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &event);
    return items;
}

// The store commands are items of the menu itself, each followed by its indented frame and
// field variants; a click on each stores (the first four take every file, the last four the
// selection). Converting is the main menu's and the tool bar's command, not the menu's.
TEST(FileLists, InputListMenuItemsAndWhatEachStores)
{
    platform::ScopedRecordingUi ui;
    TempDir dir;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        testsupport::WriteFile(dir / name, "x");
    const QString frame = QString::fromUtf8("　　　フレーム");
    const QString fields12 = QString::fromUtf8("　　　フィールド　（１，２）");
    const QString fields21 = QString::fromUtf8("　　　フィールド　（２，１）");
    const QStringList expected = {QString::fromUtf8("全選択"),
                                  QString::fromUtf8("全選択 + 格納"),
                                  frame,
                                  fields12,
                                  fields21,
                                  QString::fromUtf8("選択されたファイルを格納"),
                                  frame,
                                  fields12,
                                  fields21,
                                  QString::fromUtf8("全選択＋計算 >"),
                                  QString::fromUtf8("選択されたファイルを計算 >"),
                                  QString::fromUtf8("画像ファイル計測 >"),
                                  QString::fromUtf8("画像ファイル切り出し >"),
                                  QStringLiteral("FFT >")};
    using Rows = std::vector<std::string>;
    const Rows all = {"a.bmp", "b.bmp", "c.bmp"};
    const Rows all12 = {"a.bmp fld1", "a.bmp fld2", "b.bmp fld1",
                        "b.bmp fld2", "c.bmp fld1", "c.bmp fld2"};
    const Rows all21 = {"a.bmp fld2", "a.bmp fld1", "b.bmp fld2",
                        "b.bmp fld1", "c.bmp fld2", "c.bmp fld1"};
    const Rows chosen = {"b.bmp"};
    const Rows chosen12 = {"b.bmp fld1", "b.bmp fld2"};
    const Rows chosen21 = {"b.bmp fld2", "b.bmp fld1"};
    const std::pair<int, Rows> clicks[] = {{1, all},    {2, all},    {3, all12},    {4, all21},
                                           {5, chosen}, {6, chosen}, {7, chosen12}, {8, chosen21}};
    for (const auto& [click, rows] : clicks) {
        SCOPED_TRACE(click);
        CZorvelDoc doc;
        CFinpView list(doc);
        list.resize(400, 300);
        list.show();
        doc.m_strInputDir = Folder(dir);
        doc.m_strInputFilter = "*.bmp";
        list.Model().ListFolderNow(Folder(dir), "*.bmp");
        ASSERT_EQ(list.Model().rowCount(), 3);
        list.SelectRows({1});
        EXPECT_EQ(ClickInputListMenu(list, click).join('|').toStdString(),
                  expected.join('|').toStdString());
        Rows made;
        for (const auto& row : doc.m_rowList)
            if (row->m_nKind == kRowKindImage) {
                const std::string_view field = FieldLabel(row->m_field.Get());
                made.push_back(row->m_strName + (field.empty() ? "" : " ") + std::string(field));
            }
        EXPECT_EQ(made, rows);
    }
    for (const auto& m : ui.messages)
        ADD_FAILURE() << m.text;
}

TEST(FileLists, InputSelectionBecomesRows)
{
    TempDir dir;
    for (const char* name : {"a.zvh", "b.zvh", "c.txt"})
        testsupport::WriteFile(dir / name, "x");
    CZorvelDoc doc;
    CFinpView list(doc);
    doc.m_strInputDir = Folder(dir);
    list.Model().ListFolderNow(Folder(dir), "*.*");
    std::vector<std::string> stored;
    EXPECT_TRUE(list.GetSelectedFileNames().empty());
    list.SelectRows({0, 2});
    EXPECT_EQ(list.GetSelectedFileNames(), (std::vector<std::string>{"a.zvh", "c.txt"}));
    EXPECT_EQ(doc.GetParamRecord().Image_file_path, Folder(dir));
}

// Outside programs that log their argument list and working folder, started for real.
TEST(OutputList, OutsideProgramsGetAbsolutePathsAsSeparateArguments)
{
    TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "out");
    const fs::path log = dir / "log.txt";
    const std::string script =
        "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } >> '" +
        log.string() + "'\n";
    for (const char* name : {"bin/editor", "bin/xdg-open"}) {
        testsupport::WriteFile(dir / name, script);
        fs::permissions(dir / name, fs::perms::owner_all);
    }
    testsupport::WriteFile(dir / "data/applications/mimeinfo.cache",
                           "[MIME Cache]\ntext/plain=ed.desktop;\n");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = dataHome ? dataHome : "";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const std::string cp932 = "\x8d\xd7\x96\x45.txt";  // not UTF-8: passed on as its bytes
    for (const std::string& name :
         {std::string("-n x.txt"), std::string("a b;$(id).txt"), cp932, std::string("plain.txt")})
        testsupport::WriteFile(dir / "out" / name, "t");

    CZorvelDoc doc;
    CFoutView list(doc);
    list.Commands().SetSearchPath((dir / "bin").string());
    const TextPair pair{Folder(dir) + "out", "*.txt"};
    doc.UpdateAllViews(nullptr, HINT_FOUT_SHOW_FOLDER, &pair);
    doc.m_strOutputDir = Folder(dir) + "out/";
    ASSERT_TRUE(WaitFor([&] { return !list.Model().Listing(); }));
    ASSERT_EQ(list.Model().rowCount(), 4);
    list.SelectAll();

    const CProgramSettings saved = theProgramSettings;
    theProgramSettings.editorPath = (dir / "bin/editor").string();
    theProgramSettings.editorFolder = Folder(dir) + "bin/";
    list.Commands().SetFolder(doc.m_strOutputDir);
    list.Commands().Execute(ID_FOUT_OPEN_EDITOR, list.SelectedItems());
    ASSERT_EQ(list.Model().Item(2).name, "plain.txt");  // the CP932 name sorts last as 細胞
    list.Commands().Execute(ID_FOUT_OPEN, {&list.Model().Item(2)});
    theProgramSettings = saved;
    ::setenv("XDG_DATA_HOME", savedHome.c_str(), 1);

    const std::string out = Folder(dir) + "out/";
    auto lines = [&] { return fs::exists(log) ? testsupport::ReadFile(log) : std::string(); };
    auto count = [&](char c) {
        const std::string text = lines();
        return std::count(text.begin(), text.end(), c);
    };
    ASSERT_TRUE(WaitFor([&] { return count('\n') >= 10; }, 10000)) << lines();
    // The starts may finish in any order: each file is one argument, absolute; the editor runs
    // in its own folder.
    const std::string got = lines();
    for (const std::string& name :
         {std::string("-n x.txt"), std::string("a b;$(id).txt"), cp932, std::string("plain.txt")})
        EXPECT_NE(got.find("[" + out + name + "]\n"), std::string::npos) << got;
    EXPECT_EQ(count('['), 5) << got;
    EXPECT_NE(got.find(Folder(dir) + "bin\n["), std::string::npos) << got;
}

// The desktop's opener learns only when it runs whether a program takes the file. An opener
// that ends with a failure is reported as a start that failed, for the double click and for
// "開く": a beep and the question of opening the folder instead (yes opens the file's folder);
// an opener that ends well is not reported. The window is never held while an opener runs.
TEST(OutputList, AnOpenerThatEndsWithAFailureIsReported)
{
    TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "out");
    const fs::path log = dir / "log.txt";
    testsupport::WriteFile(dir / "bin/xdg-open",
                           "#!/bin/sh\nprintf '[%s]\\n' \"$1\" >> '" + log.string() +
                               "'\ncase \"$1\" in *good.csv) exit 0;; esac\nsleep 0.2\nexit 3\n");
    fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
    testsupport::WriteFile(dir / "data/applications/mimeinfo.cache",
                           "[MIME Cache]\ntext/csv=calc.desktop;\n");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = dataHome ? dataHome : "";
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    for (const char* name : {"bad.csv", "good.csv", "worse.csv"})
        testsupport::WriteFile(dir / "out" / name, "1,2\r\n");
    platform::ScopedRecordingUi ui;
    ui.QueueAnswer(platform::Answer::No);
    ui.QueueAnswer(platform::Answer::Yes);

    CZorvelDoc doc;
    CFoutView list(doc);
    list.Commands().SetSearchPath((dir / "bin").string());
    const std::string out = Folder(dir) + "out/";
    const TextPair pair{out, "*.csv"};
    doc.m_strOutputDir = out;
    doc.UpdateAllViews(nullptr, HINT_FOUT_SHOW_FOLDER, &pair);
    ASSERT_TRUE(WaitFor([&] { return !list.Model().Listing(); }));
    ASSERT_EQ(Names(list.Model()), (std::vector<std::string>{"bad.csv", "good.csv", "worse.csv"}));
    list.SetReportStyle(true);
    list.resize(400, 300);
    list.show();
    auto logged = [&] { return fs::exists(log) ? testsupport::ReadFile(log) : std::string(); };

    // A double click on bad.csv: the window goes on while the opener runs, then the report.
    QAbstractItemView* view = list.Report();
    const QModelIndex bad = view->model()->index(0, 0);
    const QPoint at = view->visualRect(bad).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitFor([&] { return !logged().empty(); }, 10000));
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_TRUE(WaitFor([&] { return !ui.messages.empty(); }, 10000)) << logged();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, platform::Format(kNoAssociationQuestion, ".csv"));
    EXPECT_EQ(ui.messages[0].icon, platform::Icon::Question);
    EXPECT_EQ(ui.beeps, std::vector<int>{2});

    // "開く" on good.csv and worse.csv: only worse.csv is reported; yes opens its folder.
    list.Commands().SetFolder(doc.m_strOutputDir);
    list.Commands().Execute(ID_FOUT_OPEN, {&list.Model().Item(1), &list.Model().Item(2)});
    ASSERT_TRUE(WaitFor([&] { return ui.messages.size() >= 2; }, 10000)) << logged();
    ASSERT_TRUE(WaitFor(
        [&] {
            return logged().find("[" + out.substr(0, out.size() - 1) + "]") != std::string::npos;
        },
        10000))
        << logged();
    QTest::qWait(300);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, platform::Format(kNoAssociationQuestion, ".csv"));
    const std::string got = logged();
    for (const std::string& line : {out + "bad.csv", out + "good.csv", out + "worse.csv"})
        EXPECT_NE(got.find("[" + line + "]\n"), std::string::npos) << got;
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), 4) << got;
    ::setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
}

namespace {

// `command` picked with the keyboard from the pop-up menu the right button brings up over the
// list's first row; false when the menu did not offer it enabled.
bool ChooseFromMenu(CFileView& list, const char* command)
{
    QAbstractItemView* view = list.Report();
    bool picked = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || picked)
            return;
        for (QAction* a : menu->actions())
            if (a->text() == QString::fromUtf8(command) && a->isEnabled()) {
                picked = true;
                menu->setActiveAction(a);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        menu->close();
    });
    poll.start();
    const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
    return picked;
}

// An output list over a folder of files, whose desktop opener is a script of the test's that
// logs each argument and ends as `body` decides ($1 is the file or folder).
class OpenerFixture {
public:
    OpenerFixture(const TempDir& dir, const std::vector<std::string>& names,
                  const std::string& body)
        : m_log(dir / "log.txt"), m_list(m_doc)
    {
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "out");
        testsupport::WriteFile(dir / "bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" +
                                                         m_log.string() + "'\n" + body);
        fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
        testsupport::WriteFile(dir / "data/applications/mimeinfo.cache",
                               "[MIME Cache]\ntext/plain=ed.desktop;\n");
        const char* dataHome = std::getenv("XDG_DATA_HOME");
        m_savedHome = dataHome ? dataHome : "";
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        for (const std::string& name : names)
            testsupport::WriteFile(dir / "out" / name, "t");
        m_list.Commands().SetSearchPath((dir / "bin").string());
        m_doc.m_strOutputDir = Folder(dir) + "out/";
        const TextPair pair{m_doc.m_strOutputDir, "*.txt"};
        m_doc.UpdateAllViews(nullptr, HINT_FOUT_SHOW_FOLDER, &pair);
        EXPECT_TRUE(WaitFor([&] { return !m_list.Model().Listing(); }));
        EXPECT_EQ(Names(m_list.Model()), names);
        m_list.SetReportStyle(true);
        m_list.resize(400, 300);
        m_list.show();
    }
    ~OpenerFixture() { ::setenv("XDG_DATA_HOME", m_savedHome.c_str(), 1); }

    CFoutView& List() { return m_list; }
    std::string Out() const { return m_doc.m_strOutputDir; }
    // The files (not folders) the opener was started with, in the order it logged them.
    std::vector<std::string> OpenedFiles() const
    {
        std::vector<std::string> files;
        std::istringstream in(fs::exists(m_log) ? testsupport::ReadFile(m_log) : "");
        for (std::string line; std::getline(in, line);)
            if (line.size() > 4 && line.compare(line.size() - 4, 4, ".txt") == 0)
                files.push_back(line.substr(line.rfind('/') + 1));
        return files;
    }
    // How often the opener was given the output folder (the file manager question's yes).
    int FolderOpens() const
    {
        const std::string text = fs::exists(m_log) ? testsupport::ReadFile(m_log) : "";
        const std::string line = Out().substr(0, Out().size() - 1) + "\n";
        int n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1))
            ++n;
        return n;
    }

    // Everything selected, and `command` picked from the list's pop-up menu.
    void ChooseForAll(const char* command)
    {
        m_list.SelectAll();
        EXPECT_TRUE(ChooseFromMenu(m_list, command));
    }

private:
    fs::path m_log;
    std::string m_savedHome;
    CZorvelDoc m_doc;
    CFoutView m_list;
};

}  // namespace

// "開く" on several files hands them to the opener one after another: the next file only once
// the opener of the one before has ended and its failure's question is answered. "No" stops the
// files after it; "yes" opens the folder and goes on. The window is not held meanwhile.
TEST(OutputList, OpenHandsTheFilesOverOneAfterAnother)
{
    struct Case {
        std::vector<platform::Answer> answers;
        std::vector<std::string> opened;
    };
    using platform::Answer;
    const Case cases[] = {
        {{Answer::No}, {"bad1.txt"}},
        {{Answer::Yes, Answer::No}, {"bad1.txt", "bad2.txt"}},
        {{Answer::Yes, Answer::Yes, Answer::Yes}, {"bad1.txt", "bad2.txt", "bad3.txt"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        OpenerFixture f(dir, {"bad1.txt", "bad2.txt", "bad3.txt"},
                        "case \"$1\" in *.txt) exit 3;; esac\nexit 0\n");
        platform::ScopedRecordingUi ui;
        for (Answer a : c.answers)
            ui.QueueAnswer(a);
        f.ChooseForAll("開く");
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_TRUE(WaitFor([&] { return ui.messages.size() >= c.answers.size(); }, 10000))
            << ui.messages.size();
        // Anything more would come from the event loop now.
        QTest::qWait(300);
        EXPECT_EQ(ui.messages.size(), c.answers.size());
        for (const auto& m : ui.messages)
            EXPECT_EQ(m.text, platform::Format(kNoAssociationQuestion, ".txt"));
        EXPECT_EQ(f.OpenedFiles(), c.opened);
        const int yes =
            static_cast<int>(std::count(c.answers.begin(), c.answers.end(), Answer::Yes));
        ASSERT_TRUE(WaitFor([&] { return f.FolderOpens() == yes; }, 10000)) << f.FolderOpens();
    }
}

// An opener that runs the file's program itself ends only with it: once it has run a while the
// program counts as started and the next file goes; a failure it ends with later still asks.
TEST(OutputList, AnOpenerStillRunningLetsTheNextFileGo)
{
    TempDir dir;
    const fs::path release = dir / "release";
    OpenerFixture f(dir, {"a_slow.txt", "b_good.txt"},
                    "case \"$1\" in *slow.txt) i=0; while [ ! -e '" + release.string() +
                        "' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done; exit 3;; esac\n"
                        "exit 0\n");
    f.List().SetOpenerGrace(50);
    platform::ScopedRecordingUi ui;
    ui.QueueAnswer(platform::Answer::No);
    f.ChooseForAll("開く");
    ASSERT_TRUE(WaitFor([&] { return f.OpenedFiles().size() == 2; }, 10000));
    EXPECT_EQ(f.OpenedFiles(), (std::vector<std::string>{"a_slow.txt", "b_good.txt"}));
    EXPECT_TRUE(ui.messages.empty());
    testsupport::WriteFile(release, "");
    ASSERT_TRUE(WaitFor([&] { return !ui.messages.empty(); }, 10000));
    QTest::qWait(100);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, platform::Format(kNoAssociationQuestion, ".txt"));
}

// A file that could run (here a text file with an execute bit) is never handed to the opener.
// Among several files it is told by its path, where a failed opener is reported, and the files
// after it go on or stop exactly as after an opener that failed: "開く" asks whether to open the
// folder instead (yes opens it and goes on, no stops), "EXCEL で開く" stops. A double click on
// it is told and asked about likewise.
TEST(OutputList, ARefusedFileIsToldAndTheRestGoOnAsAfterAFailedOpener)
{
    using platform::Answer;
    struct Case {
        const char* command;
        std::vector<Answer> answers;
        std::vector<std::string> opened;
        int folderOpens;
    };
    const Case cases[] = {
        {"開く", {Answer::Yes}, {"a_good.txt", "c_good.txt"}, 1},
        {"開く", {Answer::No}, {"a_good.txt"}, 0},
        {"EXCEL で開く", {}, {"a_good.txt"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.folderOpens));
        TempDir dir;
        OpenerFixture f(dir, {"a_good.txt", "b_tool.txt", "c_good.txt"}, "exit 0\n");
        fs::permissions(dir / "out/b_tool.txt", fs::perms::owner_all);
        platform::ScopedRecordingUi ui;
        ui.QueueAnswer(Answer::Ok);  // the refusal
        for (Answer a : c.answers)
            ui.QueueAnswer(a);
        f.ChooseForAll(c.command);
        std::vector<std::string> expected{
            platform::Format(kRunnableRefusedMessage, (f.Out() + "b_tool.txt").c_str())};
        for (std::size_t i = 0; i < c.answers.size(); ++i)
            expected.push_back(platform::Format(kNoAssociationQuestion, ".txt"));
        ASSERT_TRUE(WaitFor(
            [&] { return ui.messages.size() >= expected.size() && f.OpenedFiles() == c.opened; },
            10000))
            << ui.messages.size() << " " << f.OpenedFiles().size();
        ASSERT_TRUE(WaitFor([&] { return f.FolderOpens() == c.folderOpens; }, 10000));
        // Anything more would come from the event loop now.
        QTest::qWait(300);
        std::vector<std::string> told;
        for (const auto& m : ui.messages)
            told.push_back(m.text);
        EXPECT_EQ(told, expected);
        EXPECT_EQ(ui.beeps, std::vector<int>{2});
        EXPECT_EQ(f.OpenedFiles(), c.opened);
        EXPECT_EQ(f.FolderOpens(), c.folderOpens);
    }

    TempDir dir;
    OpenerFixture f(dir, {"a_good.txt", "b_tool.txt"}, "exit 0\n");
    fs::permissions(dir / "out/b_tool.txt", fs::perms::owner_all);
    platform::ScopedRecordingUi ui;
    ui.QueueAnswer(Answer::Ok);
    ui.QueueAnswer(Answer::Yes);
    const CProgramSettings saved = theProgramSettings;
    theProgramSettings.editorPath.clear();
    QAbstractItemView* view = f.List().Report();
    const QPoint at = view->visualRect(view->model()->index(1, 0)).center();
    {
        // No text editor is known: the search for one is cancelled, so the opener is next.
        ModalScript script;
        script.Then<QDialog>([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }
    theProgramSettings = saved;
    ASSERT_TRUE(WaitFor([&] { return f.FolderOpens() == 1; }, 10000));
    std::vector<std::string> told;
    for (const auto& m : ui.messages)
        told.push_back(m.text);
    EXPECT_EQ(told, (std::vector<std::string>{
                        platform::Format(kRunnableRefusedMessage, (f.Out() + "b_tool.txt").c_str()),
                        platform::Format(kNoAssociationQuestion, ".txt")}));
    EXPECT_TRUE(f.OpenedFiles().empty());
}

// "EXCEL で開く" without a spreadsheet program, and "Mifes で開く" with a kept editor that is
// gone, fall back on the opener one file after another: a file it cannot open is reported and
// the files after it are not handed over. The window is not held while an opener runs.
TEST(OutputList, ProgramCommandsStopAtTheFirstFileTheOpenerCannotOpen)
{
    struct Case {
        const char* command;
        bool goneEditor;
        std::vector<std::string> opened;    // handed to the opener
        std::vector<std::string> reported;  // "cannot be opened", in order
        std::size_t reportedAtOnce;         // before the event loop ran
    };
    const Case cases[] = {
        {"EXCEL で開く", false, {"a_good.txt", "b_bad.txt"}, {"b_bad.txt"}, 0},
        {"Mifes で開く", true, {"b_bad.txt"}, {"a_good.txt", "b_bad.txt"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TempDir dir;
        OpenerFixture f(dir, {"a_good.txt", "b_bad.txt", "c_good.txt"},
                        "case \"$1\" in *bad.txt) exit 3;; esac\nexit 0\n");
        const CProgramSettings saved = theProgramSettings;
        theProgramSettings.editorPath = c.goneEditor ? (dir / "bin/gone-editor").string() : "";
        theProgramSettings.editorFolder = c.goneEditor ? Folder(dir) + "bin/" : "";
        platform::ScopedRecordingUi ui;
        f.ChooseForAll(c.command);
        EXPECT_EQ(ui.messages.size(), c.reportedAtOnce);
        ASSERT_TRUE(WaitFor([&] { return ui.messages.size() >= c.reported.size(); }, 10000))
            << ui.messages.size();
        // Anything more would come from the event loop now.
        QTest::qWait(300);
        std::vector<std::string> reported;
        for (const auto& m : ui.messages)
            reported.push_back(m.text);
        std::vector<std::string> expected;
        for (const std::string& name : c.reported)
            expected.push_back(platform::Format(kCannotOpenMessage, (f.Out() + name).c_str()));
        EXPECT_EQ(reported, expected);
        EXPECT_EQ(ui.beeps, std::vector<int>(c.reported.size(), 2));
        EXPECT_EQ(f.OpenedFiles(), c.opened);
        EXPECT_TRUE(theProgramSettings.editorPath.empty());
        EXPECT_TRUE(theProgramSettings.editorFolder.empty());
        theProgramSettings = saved;
    }
}

// The playback-rate rewrite chosen from the output list's menu on an AVI marked read-only: the
// plain message before any dialog, and the file keeps its bytes. Made writable again, the same
// AVI gets the dialog.
TEST(OutputList, AReadOnlyAviIsRefusedBeforeTheRateDialog)
{
    REQUIRE_TOOL("ffmpeg");
    TempDir dir;
    fs::create_directories(dir / "out");
    const fs::path avi = dir / "out/movie.avi";
    const auto made = testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=size=32x24:rate=30:duration=1", "-c:v",
                                            "mjpeg", "-f", "avi", avi.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string before = testsupport::ReadFile(avi);
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    CFoutView list(doc);
    doc.m_strOutputDir = Folder(dir) + "out/";
    const TextPair pair{doc.m_strOutputDir, "*.*"};
    doc.UpdateAllViews(nullptr, HINT_FOUT_SHOW_FOLDER, &pair);
    ASSERT_TRUE(WaitFor([&] { return !list.Model().Listing(); }));
    ASSERT_EQ(Names(list.Model()), std::vector<std::string>{"movie.avi"});
    list.SetReportStyle(true);
    list.resize(400, 300);
    list.show();
    QAbstractItemView* view = list.Report();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 0)).center());
    ASSERT_EQ(list.SelectedRows(), std::vector<int>{0});

    // Any rate dialog that comes up is counted and cancelled.
    int dialogs = 0;
    QTimer guard;
    guard.setInterval(5);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<CDialogAviRate*>(QApplication::activeModalWidget())) {
            ++dialogs;
            d->reject();
        }
    });
    guard.start();
    const char* command = "MediaPlaer上での再生速度書き換え";
    for (const fs::perms mode :
         {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
          fs::perms::owner_read}) {
        SCOPED_TRACE(static_cast<int>(mode));
        fs::permissions(avi, mode);
        ui.Clear();
        ASSERT_TRUE(ChooseFromMenu(list, command));
        EXPECT_EQ(dialogs, 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, kInvalidAviMessage);
        EXPECT_TRUE(ui.beeps.empty());
        EXPECT_EQ(testsupport::ReadFile(avi), before);
    }
    fs::permissions(avi, fs::perms::owner_read | fs::perms::owner_write);
    ui.Clear();
    ASSERT_TRUE(ChooseFromMenu(list, command));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(testsupport::ReadFile(avi), before);
}

TEST(OverwriteDialogs, ChoicesOverRealFiles)
{
    TempDir dir;
    platform::ScopedRecordingUi ui;
    testsupport::WriteFile(dir / "cell.bmp", "new");
    testsupport::WriteFile(dir / "cell.bak", "old");
    {
        // An older backup is replaced only after the user agreed.
        CBackupOverwriteDialog d;
        ASSERT_TRUE(d.SetFileStatus("cell.bmp", Folder(dir)));
        ui.QueueAnswer(platform::Answer::No);
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) {
            d.BackupButton()->click();
            EXPECT_TRUE(d.isVisible());
            d.CancelButton()->click();
        });
        EXPECT_EQ(d.exec(), QDialog::Rejected);
        EXPECT_EQ(testsupport::ReadFile(dir / "cell.bak"), "old");
        EXPECT_EQ(testsupport::ReadFile(dir / "cell.bmp"), "new");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, platform::Buttons::YesNo);
    }
    {
        CBackupOverwriteDialog d;
        ASSERT_TRUE(d.SetFileStatus("cell.bmp", Folder(dir)));
        ui.QueueAnswer(platform::Answer::Yes);
        ModalScript script;
        script.Then<CBackupOverwriteDialog>([](auto& d) { d.BackupButton()->click(); });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
        // The save that follows makes the backup.
        EXPECT_EQ(testsupport::ReadFile(dir / "cell.bmp"), "new");
        ASSERT_TRUE(platform::AtomicWrite(dir / "cell.bmp", "newer"));
        EXPECT_EQ(testsupport::ReadFile(dir / "cell.bak"), "new");
    }
    {
        // "上書き" of a read-only file: writable for its owner only, and only after the click.
        testsupport::WriteFile(dir / "ro.bmp", "keep");
        fs::permissions(dir / "ro.bmp",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        COverwriteDialog d;
        ASSERT_TRUE(d.SetFileStatus("ro.bmp", Folder(dir)));
        EXPECT_EQ(fs::status(dir / "ro.bmp").permissions() & fs::perms::owner_write,
                  fs::perms::none);
        ModalScript script;
        script.Then<COverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
        EXPECT_EQ(d.exec(), QDialog::Accepted);
        const fs::perms perms = fs::status(dir / "ro.bmp").permissions();
        EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write |
                                              fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(testsupport::ReadFile(dir / "ro.bmp"), "keep");
    }
}

TEST(ResultFileDialog, OptionsFollowTheFileType)
{
    CFileOutput d(0, QString(), "calc.txt",
                  "PLA Data Files(*.dat)|*.dat|Text Files(*.txt)|*.txt|CSV Files(*.csv)|*.csv|"
                  "Zorvel_L Files(*.zvl)|*.zvl|All Files(*.*)|*.*||",
                  nullptr, nullptr, "書出", 250);
    d.m_bSeparatorChoice = 0;
    d.m_bSiblingFormat = 0;
    d.m_nSeparator = SEP_TAB;
    d.SetFilterIndex(4);
    d.show();
    EXPECT_TRUE(d.SeparatorGroup()->button(SEP_SERIAL)->isChecked());
    EXPECT_FALSE(d.GridGroup()->button(1)->isEnabled());
    EXPECT_FALSE(d.SeparatorGroup()->button(SEP_SERIAL)->isEnabled());
    EXPECT_TRUE(d.SiblingCheck()->isChecked());
    EXPECT_TRUE(d.SiblingCheck()->isEnabled());
    ASSERT_NE(d.NameNote(), nullptr);
    EXPECT_TRUE(d.NameNote()->text().startsWith("ファイル名 [calc.txt]"));

    d.SetFilterIndex(3);
    emit d.filterSelected(d.selectedNameFilter());
    EXPECT_FALSE(d.SiblingCheck()->isChecked());
    EXPECT_FALSE(d.SiblingCheck()->isEnabled());
    d.SetFilterIndex(5);
    emit d.filterSelected(d.selectedNameFilter());
    EXPECT_TRUE(d.SeparatorGroup()->button(SEP_SPACE)->isEnabled());
    d.reject();
    EXPECT_EQ(d.m_nSeparator, SEP_SERIAL);
}

TEST(FileDialogEx, HistoryLineMemorisesAndGoesToFolders)
{
    TempDir a, b;
    std::vector<std::string> history{Folder(a), "", "", ""};
    CFileDialogEx d(1, QString(), QString(), CFileDialogEx::Mode::Open, "All Files(*.*)|*.*||",
                    nullptr, &history, QString());
    EXPECT_EQ(d.HistoryCombo()->count(), 1);
    EXPECT_EQ(d.MemoButton()->text(), "↓メモる");
    EXPECT_EQ(d.GoButton()->text(), " ↑選択 ");
    d.GoToFolder(QString::fromStdString(Folder(b)));
    EXPECT_EQ(d.CurrentFolderLabel()->text().toStdString(), Folder(b));
    EXPECT_EQ(history[0], Folder(a));  // going somewhere does not change the history
    d.OnMemo();
    EXPECT_EQ(history, (std::vector<std::string>{Folder(b), Folder(a), "", ""}));
    EXPECT_EQ(d.HistoryCombo()->count(), 2);
    EXPECT_EQ(d.HistoryCombo()->itemText(0).toStdString(), Folder(b));
}

namespace {

// The dialog's own tool button (Back, Forward, parent), clicked with the mouse.
void ClickToolButton(QFileDialog& d, const char* name)
{
    auto* button = d.findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// A folder typed into the name box and confirmed with Return.
void TypeFolderAndReturn(CFileDialogEx& d, const std::string& folder)
{
    QLineEdit* name = d.FileNameEdit();
    ASSERT_NE(name, nullptr);
    name->setFocus(Qt::MouseFocusReason);
    name->selectAll();
    QTest::keyClicks(name, QString::fromStdString(folder));
    QTest::keyClick(name, Qt::Key_Return);
}

// A double click on a folder of the dialog's list, once the list shows it.
void DoubleClickFolder(QFileDialog& d, const char* name)
{
    auto* list = d.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    QModelIndex index;
    ASSERT_TRUE(WaitFor([&] {
        const QModelIndex root = list->rootIndex();
        for (int r = 0; r < list->model()->rowCount(root); ++r)
            if (list->model()->index(r, 0, root).data().toString() == QString::fromLatin1(name)) {
                index = list->model()->index(r, 0, root);
                return true;
            }
        return false;
    })) << name;
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// The "Current Dir:" line names the folder the dialog shows after every way of getting there,
// Qt's own included (a typed folder, Back and Forward send no signal of their own), and
// "↓メモる" puts that folder at the front of the history.
TEST(FileDialogEx, FolderLineFollowsEveryNavigationAndMemoTakesIt)
{
    TempDir root;
    for (const char* f : {"in/sub", "out"})
        fs::create_directories(root / f);
    testsupport::WriteFile(root / "in" / "cell.bmp", "x");
    const std::string top = Folder(root), in = top + "in/", sub = in + "sub/", out = top + "out/";
    std::vector<std::string> history{in, "", "", ""};
    CFileDialogEx d(0, QString(), QStringLiteral("calc.txt"), CFileDialogEx::Mode::Save,
                    "All Files(*.*)|*.*||", nullptr, &history, QString());
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    ASSERT_EQ(d.CurrentFolderLabel()->text().toStdString(), in);

    struct Step {
        const char* how;
        std::function<void()> go;
        std::string folder;
    };
    const Step steps[] = {
        {"typed folder and Return", [&] { TypeFolderAndReturn(d, out); }, out},
        {"Back", [&] { ClickToolButton(d, "backButton"); }, in},
        {"Forward", [&] { ClickToolButton(d, "forwardButton"); }, out},
        {"parent", [&] { ClickToolButton(d, "toParentButton"); }, top},
        {"double click", [&] { DoubleClickFolder(d, "in"); }, in},
        {"typed name in the folder and Return", [&] { TypeFolderAndReturn(d, "sub"); }, sub},
        {"Back again", [&] { ClickToolButton(d, "backButton"); }, in},
        {"Back once more", [&] { ClickToolButton(d, "backButton"); }, top},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.how);
        step.go();
        ASSERT_TRUE(WaitFor([&] {
            return d.directory().absolutePath().toStdString() + "/" == step.folder;
        })) << d.directory().absolutePath().toStdString();
        EXPECT_EQ(d.CurrentFolderLabel()->text().toStdString(), step.folder);
        QTest::mouseClick(d.MemoButton(), Qt::LeftButton);
        EXPECT_EQ(history[0], step.folder);
        EXPECT_EQ(d.HistoryCombo()->itemText(0).toStdString(), step.folder);
    }
    // Above "/" the dialog lists the computer, which is no folder to memorise.
    TypeFolderAndReturn(d, "/");
    ASSERT_TRUE(WaitFor([&] { return d.CurrentFolderLabel()->text() == "/"; }));
    ClickToolButton(d, "toParentButton");
    EXPECT_EQ(d.CurrentFolderLabel()->text(), "");
    const std::vector<std::string> before = history;
    QTest::mouseClick(d.MemoButton(), Qt::LeftButton);
    EXPECT_EQ(history, before);
    d.reject();
}

TEST(ImageFileDialog, EightBitsOfAGreySourceForceMonochrome)
{
    CFileDialogImage d(1, QString(), "x.bmp", "Bitmap(*.bmp)|*.bmp||", nullptr, nullptr);
    d.m_nTone = 1;
    d.show();
    EXPECT_TRUE(d.ToneGroup()->button(1)->isChecked());
    d.DepthGroup()->button(1)->click();
    EXPECT_TRUE(d.ToneGroup()->button(0)->isChecked());
    EXPECT_FALSE(d.ToneGroup()->button(1)->isEnabled());
    d.DepthGroup()->button(0)->click();
    EXPECT_TRUE(d.ToneGroup()->button(1)->isEnabled());
    EXPECT_TRUE(d.ToneGroup()->button(0)->isChecked());
    EXPECT_TRUE(d.PolicyGroup()->button(0)->isChecked());
}
