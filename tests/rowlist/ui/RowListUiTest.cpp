// The row list window's mouse, header and menu handling, the in-place number edit, the list's
// dialogs and its commands in the main window, offscreen.

#include "../RowListFixture.h"
#include "app/AppFixture.h"
#include "app/MainFrame.h"
#include "document/ui/DialogRegister.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "imageview/ImageEditController.h"
#include "imageview/ui/CiliaView.h"
#include "rowlist/ui/RowListDialogs.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "shell/CommandMap.h"
#include "support/ModalScript.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/OverwriteDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

struct RowListWindow : ::testing::Test {
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    FakeHost docHost;
    CZorvelDoc doc{&docHost};
    CZorvelView view{doc};
    ScriptedListHost host;

    RowListWindow()
    {
        doc.OnNewDocument();
        const auto path = dir / "rows.zvh";
        testsupport::WriteFile(path,
                               "data number    number of points\r\n"
                               "         0              0 [a.bmp ]\r\n"
                               "         1              0 [b.bmp ]\r\n"
                               "         2              0 [c.bmp ]\r\n");
        EXPECT_TRUE(doc.OpenDocumentFile(path.string(), 0));
        view.SetHost(&host);
        ui.Clear();
        view.resize(900, 400);
        view.show();
        QApplication::processEvents();
    }
    ~RowListWindow() override { view.SetHost(nullptr); }
    QPoint CellPoint(int row, int dx = 0) const
    {
        const int column = view.horizontalHeader()->logicalIndex(0);
        const QRect r = view.visualRect(view.model()->index(row, column));
        return QPoint(r.left() + 2 + dx, r.center().y());
    }
};

}  // namespace

TEST_F(RowListWindow, ClicksInTheCheckZoneToggleTheCheck)
{
    CRowListLogic& list = view.Logic();
    // A bare image row has no check box; a row with a drawn figure has one.
    const int bare = list.GetItemState(0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CellPoint(0));
    EXPECT_EQ(list.GetItemState(0), bare);
    CRowRecord& row = *list.ItemRow(1);
    row.m_dots.push_back(Vec2());
    list.SetRowKind(1, row, -1);
    const int before = list.GetItemState(1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CellPoint(1));
    EXPECT_NE(list.GetItemState(1), before);
    EXPECT_EQ(list.m_nClickedRow, 1);
    EXPECT_EQ(doc.m_checkCounts[0] + doc.m_checkCounts[4] + doc.m_checkCounts[3] > 0, true);
    // A click on the text selects the row and leaves the check alone.
    const int checked = list.GetItemState(1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CellPoint(2, 60));
    EXPECT_EQ(list.GetItemState(1), checked);
    EXPECT_EQ(list.m_nClickedRow, 2);
    EXPECT_EQ(list.CanCut(), true);
    EXPECT_EQ(view.SelectedItems(), std::vector<int>{2});
}

TEST_F(RowListWindow, DoubleClickOnSelectImageOpensTheAddFilesDialog)
{
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, CellPoint(3, 60));
    EXPECT_EQ(host.filterShown, doc.m_nFilterIndex + 1);
    EXPECT_EQ(view.Logic().m_nLoadedRow, -1);
}

TEST_F(RowListWindow, HeaderClicksActOnTheSelectedRows)
{
    view.SetItemSelected(3, true);  // "Select Image"
    QHeaderView* header = view.horizontalHeader();
    const int x = header->sectionViewportPosition(kColField) + 5;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, "止まり木項目は変更できません。");
    // The header click selected no column.
    EXPECT_EQ(view.SelectedItems(), std::vector<int>{3});
}

TEST_F(RowListWindow, TheContextMenuOfARow)
{
    EXPECT_EQ(view.BuildContextMenu(3), nullptr);
    EXPECT_EQ(view.BuildContextMenu(4), nullptr);
    std::unique_ptr<QMenu> menu(view.BuildContextMenu(0));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    std::map<int, bool> enabled;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        texts << a->text();
        enabled[a->data().toInt()] = a->isEnabled();
    }
    EXPECT_EQ(texts, (QStringList{"Top", "   Top, loading ...", "Bottom", "   Bottom, loading ...",
                                  "Jump to ...", "", "パレット (Curve)", "Chain to Curve",
                                  "カスタムイメージファイル定義削除", "全選択",
                                  "選択（ダイアログ）", "遊泳軌跡結合", "遊泳軌跡分割"}));
    EXPECT_FALSE(enabled[33056]);
    EXPECT_TRUE(enabled[33060]);
    EXPECT_FALSE(enabled[33096]);
    EXPECT_FALSE(enabled[33097]);
    // Select all from the menu.
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 33060)
            a->trigger();
    EXPECT_EQ(view.SelectedItems(), (std::vector<int>{0, 1, 2}));
}

TEST_F(RowListWindow, NumbersAreEditedInPlace)
{
    QAbstractItemModel* model = view.model();
    EXPECT_TRUE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(model->index(0, 0), "1x"));
    EXPECT_EQ(ui.messages.back().text, "整数値を入力して下さい");
    EXPECT_TRUE(model->setData(model->index(0, 0), "42"));
    EXPECT_EQ(model->index(0, 0).data().toString(), "42");
}

TEST_F(RowListWindow, RowSelectAndJumpDialogs)
{
    RowSelectValues values;
    values.bottom = 20;
    values.imageTop = 2;
    values.imageBottom = 15;
    values.enableLoad = 1;
    CDialogRowSelect dialog(values);
    dialog.StartEdit()->setText("30");
    emit dialog.StartEdit()->editingFinished();
    EXPECT_EQ(dialog.StartEdit()->text(), "20");
    EXPECT_GE(dialog.EndEdit()->text().toInt(), 20);
    dialog.LoadCheck()->click();
    EXPECT_EQ(dialog.EndEdit()->text(), "15");
    dialog.IntervalEdit()->setText("0");
    emit dialog.IntervalEdit()->editingFinished();
    EXPECT_EQ(dialog.IntervalEdit()->text(), "1");
    dialog.IntervalEdit()->setText("x");
    emit dialog.IntervalEdit()->editingFinished();
    EXPECT_FALSE(ui.messages.empty());

    JumpValues jump;
    jump.line = 40;
    jump.bottom = 25;
    jump.imageBottom = 22;
    jump.load = 0;
    jump.enableLoad = 0;
    CDialogJump jd(jump);
    EXPECT_EQ(jd.LineEdit()->text(), "25");
    EXPECT_FALSE(jd.LoadCheck()->isEnabled());
}

TEST_F(RowListWindow, TailAndFigureDialogs)
{
    TailDialogValues tail;
    tail.lower = 1;
    tail.upper = 4;
    tail.n = 1;
    tail.caption = "Restart-Chain, Tail を削除。";
    CDialogTailDelete td(tail);
    EXPECT_EQ(td.windowTitle(), "Restart-Chain, Tail を削除。");
    td.Edit()->setText("5");
    td.accept();
    EXPECT_EQ(td.result(), 0);
    EXPECT_EQ(ui.messages.back().text, "1 から 4 までの整数を入力してください。");
    td.Edit()->setText("3");
    td.accept();
    EXPECT_EQ(td.result(), QDialog::Accepted);
    EXPECT_EQ(tail.n, 3u);

    FigureConvertValues convert{"Number:    1", 2, 1};
    CDialogFigureConvert cd(convert);
    EXPECT_EQ(cd.Choices()->checkedId(), 2);
    EXPECT_TRUE(cd.EraseCheck()->isChecked());
    cd.Choices()->button(4)->setChecked(true);
    cd.EraseCheck()->setChecked(false);
    cd.AllButton()->click();
    EXPECT_EQ(cd.result(), kDialogAll);
    EXPECT_EQ(convert.choice, 4);
    EXPECT_EQ(convert.erase, 0);

    CDialogFigureDelete dd("Number:    1");
    dd.AllButton()->click();
    EXPECT_EQ(dd.result(), kDialogAll);

    CRecordEditorDialog editor(151);
    CRowRecord row(kRowKindImage, "a.bmp", 7, "note");
    row.m_refPoints = {{0, 0}, {1, 1}};
    editor.SetRow(row, row.m_strComment);
    EXPECT_EQ(editor.Display(1079)->text(), "7");
    EXPECT_EQ(editor.Display(1080)->text(), "a.bmp");
    EXPECT_EQ(editor.Display(1085)->text(), "Line");
    EXPECT_EQ(editor.Edit()->text(), "note");
    EXPECT_EQ(editor.windowTitle(), "コメント・エディター");
}

struct RowListInFrame : AppFixture {};

TEST_F(RowListInFrame, TheListsCommandsAreTheFramesCommands)
{
    ASSERT_TRUE(Start({}));
    CCommandMap& map = Frame().Actions().Map();
    for (int id : {57635, 57634, 57637, 57643, 32789, 32798, 32799})
        EXPECT_TRUE(map.Has(id)) << id;
    // A new document has nothing to cut, paste, undo or sort.
    EXPECT_FALSE(map.Query(57635).enabled);
    EXPECT_FALSE(map.Query(32798).enabled);
}

namespace {

// The program started on a point file, its main window shown, with the row list at hand.
struct RowListUser : AppFixture {
    CZorvelView* list = nullptr;
    std::filesystem::path file;

    void StartOn(const std::string& text)
    {
        file = dir / "rows.zvh";
        testsupport::WriteFile(file, text);
        ASSERT_TRUE(Start({QString::fromStdString(file.string())}));
        Frame().resize(1400, 900);
        Frame().show();
        Spin(20);
        list = Frame().findChild<CZorvelView*>();
        ASSERT_NE(list, nullptr);
        ui->messages.clear();
    }
    int Item(std::string_view name) const
    {
        for (int i = 0; i < list->Logic().ItemCount(); ++i)
            if (list->Logic().ItemRow(i)->m_strName == name)
                return i;
        return -1;
    }
    QPoint Cell(int item) const
    {
        const int column = list->horizontalHeader()->logicalIndex(1);
        list->scrollTo(list->model()->index(item, column));
        const QRect r = list->visualRect(list->model()->index(item, column));
        return r.center();
    }
    void Click(std::string_view name)
    {
        const int item = Item(name);
        ASSERT_GE(item, 0) << name;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(item));
    }
    void DoubleClick(std::string_view name)
    {
        const int item = Item(name);
        ASSERT_GE(item, 0) << name;
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, Cell(item));
    }
    void ClickNumberHeader()
    {
        QHeaderView* header = list->horizontalHeader();
        const int x = header->sectionViewportPosition(kColNumber) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // File > Save over the opened file; the rows of the file written.
    std::vector<std::string> SaveAndRead()
    {
        {
            ModalScript script;
            script.Then<CBackupOverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
            Trigger(ID_FILE_SAVE);
        }
        return RowListFixture::RowLines(platform::DecodeText(testsupport::ReadFile(file)));
    }
};

bool WriteBmp(const std::filesystem::path& path)
{
    CDib dib(64, 48, 24);
    if (!dib.CreateSection())
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = dib.WriteBmp(f) != 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Cut a row, sort by a click on the Number header, paste: the cut row is in the saved file.
TEST_F(RowListUser, CutSortByTheHeaderPasteAndSave)
{
    StartOn(
        "data number    number of points\r\n"
        "         3              0 [a.bmp ]\r\n"
        "         1              0 [b.bmp ]\r\n"
        "         2              0 [c.bmp ]\r\n"
        "         0              0 [d.bmp ]\r\n");
    Click("c.bmp");
    Trigger(ID_EDIT_CUT);
    EXPECT_EQ(Item("c.bmp"), -1);
    ClickNumberHeader();
    EXPECT_EQ(Item("d.bmp"), 0);
    EXPECT_EQ(Item("a.bmp"), 2);
    EXPECT_TRUE(Frame().Actions().Map().Query(32799).enabled) << "undo sort";
    Click("a.bmp");
    Trigger(57637);  // paste
    EXPECT_EQ(Item("c.bmp"), 2);
    const std::vector<std::string> rows = SaveAndRead();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[0].find("[d.bmp"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("[b.bmp"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find("[c.bmp"), std::string::npos) << rows[2];
    EXPECT_NE(rows[3].find("[a.bmp"), std::string::npos) << rows[3];
}

// The edit menu's keys work as their menu texts say: Ctrl+X cuts the clicked row, Ctrl+V pastes
// it before the next clicked one, Ctrl+Z takes the paste back.
TEST_F(RowListUser, EditKeysCutPasteAndUndoRows)
{
    StartOn(
        "data number    number of points\r\n"
        "         0              0 [a.bmp ]\r\n"
        "         1              0 [b.bmp ]\r\n"
        "         2              0 [c.bmp ]\r\n");
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    list->setFocus();
    // Each key after an idle pass, as a user's keys come: the commands' states follow the rows.
    Click("b.bmp");
    Spin(20);
    QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Item("b.bmp"), -1);
    Click("a.bmp");
    Spin(20);
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Item("b.bmp"), 0);
    EXPECT_EQ(Item("a.bmp"), 1);
    Spin(20);
    QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Item("b.bmp"), -1);
}

// A track opened for editing, the list sorted by its header (a row of another number moves
// above the track's frames), one more point traced on the image: the point ends the track (no
// row is known to follow after a sort), the registration is confirmed, and the saved track runs
// from its own first frame to the loaded one.
TEST_F(RowListUser, SortWhileATrackIsEditedThenTraceAndSave)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
        ASSERT_TRUE(WriteBmp(dir / name));
    StartOn(
        "data number    number of points\r\n"
        "         1              0 [a.bmp ]\r\n"
        "         2              0 [b.bmp ]\r\n"
        "         3              0 [c.bmp ]\r\n"
        "         4              0 [d.bmp ]\r\n"
        "         0              0 [e.bmp ]\r\n"
        "         5              2 [*Cell_00001*a.bmp*b.bmp]<first try>\r\n"
        "0: 1000 1000 B\r\n"
        "1: 2000 2000 T\r\n");
    {
        // The tail question: nothing cut.
        ModalScript script;
        script.Then<CDialogTailDelete>([](CDialogTailDelete& d) {
            EXPECT_EQ(d.Edit()->text(), "0");
            d.accept();
        });
        DoubleClick("*Cell_00001");
    }
    ASSERT_EQ(list->Logic().m_nLoadedRow, Item("c.bmp"));
    Trigger(ID_FIG_CTRACE);
    ClickNumberHeader();
    ASSERT_EQ(Item("e.bmp"), 0);

    auto* image = Frame().findChild<CCiliaView*>();
    ASSERT_NE(image, nullptr);
    {
        ModalScript script;
        script.Then<CDialogRegisterConfirm>(
            [](CDialogRegisterConfirm& d) { d.YesButton()->click(); });
        QTest::mouseMove(image->viewport(), QPoint(40, 30));
        QTest::mouseClick(image->viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    }
    EXPECT_EQ(Doc().m_nRangeFirst, -1) << "the track was registered";
    const std::vector<std::string> rows = SaveAndRead();
    const auto track = std::find_if(rows.begin(), rows.end(), [](const std::string& r) {
        return r.find("[*Cell_00001") != std::string::npos;
    });
    ASSERT_NE(track, rows.end());
    EXPECT_EQ(track->substr(track->find('[')), "[*Cell_00001*a.bmp*c.bmp]<a.bmp - c.bmp>");
    EXPECT_EQ(track->substr(0, 25), "         5              3");
}

// The list, its menu and its dialogs drawn offscreen; with ZORVEL_SHOT_DIR set, the pictures
// are kept there for a look.
TEST_F(RowListWindow, WindowsDrawWithTheirTexts)
{
    const char* shots = std::getenv("ZORVEL_SHOT_DIR");
    auto keep = [&](QWidget& w, const char* name) {
        w.adjustSize();
        const QPixmap picture = w.grab();
        EXPECT_FALSE(picture.isNull()) << name;
        if (shots)
            picture.save(QString::fromUtf8(shots) + "/" + name + ".png");
    };
    view.SetItemSelected(1, true);
    keep(view, "list");
    std::unique_ptr<QMenu> menu(view.BuildContextMenu(0));
    ASSERT_NE(menu, nullptr);
    keep(*menu, "menu");
    RowSelectValues select;
    select.info = view.Logic().RangeInfoText();
    select.bottom = 1;
    CDialogRowSelect rowSelect(select);
    keep(rowSelect, "select");
    JumpValues jump;
    jump.info = select.info;
    CDialogJump jumpDialog(jump);
    keep(jumpDialog, "jump");
    FigureConvertValues convert{"Number:    1\nFilename:  a.bmp\n\n基準 Line を削除／変換", 3, 1};
    CDialogFigureConvert convertDialog(convert);
    keep(convertDialog, "convert");
    CRecordEditorDialog editor(191);
    ASSERT_NE(view.Logic().ItemRow(0), nullptr);
    editor.SetRow(*view.Logic().ItemRow(0), "a.bmp");
    keep(editor, "editor");
    TailDialogValues tail;
    tail.rangeText = "0 <= n <= 4 の範囲で Tail を削除  ";
    CDialogTailDelete tailDialog(tail);
    keep(tailDialog, "tail");
}
