// The row list window's mouse, header and menu handling, the in-place number edit, the list's
// dialogs and its commands in the main window, offscreen.

#include "../RowListFixture.h"
#include "app/AppFixture.h"
#include "app/DialogBars.h"
#include "app/MainFrame.h"
#include "app/ToolBars.h"
#include "document/CheckCounters.h"
#include "document/ui/DialogRegister.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "imageview/ImageEditController.h"
#include "imageview/ui/CiliaView.h"
#include "rowlist/RowItems.h"
#include "rowlist/ui/RowListDialogs.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/ProgramSettings.h"
#include "shell/CommandIds.h"
#include "shell/CommandMap.h"
#include "support/KeyAnsweredBoxes.h"
#include "support/ModalScript.h"
#include "support/UiWait.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OverwriteDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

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
    // The separators: after the jump, after the colour swatch, and between the groups below.
    std::vector<int> order;
    for (QAction* a : menu->actions())
        order.push_back(a->isSeparator() ? 0 : a->data().toInt());
    EXPECT_EQ(order, (std::vector<int>{33108, 33121, 33109, 33122, 33119, 0, 32888, 0, 32889, 33056,
                                       0, 33057, 0, 33060, 33120, 0, 33096, 33097}));

    // The swatch fills its item, as wide as the menu, less 6 pixels left and right and 4 at the
    // top and bottom, with the Curve kind's colour.
    ASSERT_NE(doc.m_pPickedTool, nullptr);
    const COLORREF c = doc.m_pPickedTool->color;
    const QColor curve(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    auto* swatch = menu->findChild<QWidget*>(QStringLiteral("RowMenuSwatch"));
    ASSERT_NE(swatch, nullptr);
    const QRect item = menu->actionGeometry(menu->actions()[6]);
    EXPECT_EQ(swatch->geometry(), item);
    EXPECT_GT(item.width(), menu->width() / 2);
    QMenuBar bar;
    bar.addMenu(QStringLiteral("X"));
    EXPECT_EQ(item.height(), bar.sizeHint().height()) << "as high as a menu bar";
    const QImage shot = swatch->grab().toImage();
    const int w = shot.width(), h = shot.height();
    for (QPoint inside : {QPoint(6, 4), QPoint(w - 7, h - 5), QPoint(w / 2, h / 2)})
        EXPECT_EQ(shot.pixelColor(inside), curve) << inside.x() << "," << inside.y();
    for (QPoint outside :
         {QPoint(5, h / 2), QPoint(w - 6, h / 2), QPoint(w / 2, 3), QPoint(w / 2, h - 4)})
        EXPECT_NE(shot.pixelColor(outside), curve) << outside.x() << "," << outside.y();
    menu->hide();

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
    // Each caption the track rows pass fits the title bar, with room for its icon and buttons.
    for (const char* caption :
         {"Oscon-Chain, Tip から Tail を削除。", "Oscon-Chain, End から Tail を削除。",
          "Restart-Chain, Tail を削除。", "Modify moving Trace Chain && Restart BoxTracing."}) {
        TailDialogValues values = tail;
        values.caption = caption;
        values.rangeText = "0 <= n <= 4 の範囲で Tail を削除  ";
        CDialogTailDelete shown(values);
        shown.show();
        const QFontMetrics fm = shown.fontMetrics();
        EXPECT_GE(shown.width(), fm.horizontalAdvance(QString::fromUtf8(caption)) + 4 * fm.height())
            << caption;
    }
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

// The list moves from row to row: with its columns scrolled halfway, a click (on a cell cut at
// either edge), a double click, Home, End and Down leave the columns where they were; End and
// Home go to the last and the first row. F2 after the columns were scrolled to their end opens
// the number's editor where it is seen.
TEST_F(RowListWindow, TheListNeverScrollsSidewaysButTheNumbersEditorComesIntoView)
{
    view.resize(260, 300);
    QApplication::processEvents();
    QScrollBar* sideways = view.horizontalScrollBar();
    ASSERT_GT(sideways->maximum(), 2) << "the columns fit: nothing to scroll";
    QWidget* viewport = view.viewport();
    auto rowY = [&](int row) { return view.visualRect(view.model()->index(row, 0)).center().y(); };
    const int last = view.model()->rowCount() - 1;
    struct Gesture {
        const char* what;
        std::function<void()> act;
        int row;  // the focused row after it; -1: any
    };
    const Gesture gestures[] = {
        {"a click on a cell cut at the right edge",
         [&] {
             QTest::mouseClick(viewport, Qt::LeftButton, {},
                               QPoint(viewport->width() - 3, rowY(1)));
         },
         1},
        {"a click on a cell cut at the left edge",
         [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(2, rowY(2))); }, 2},
        {"a double click",
         [&] {
             QTest::mouseDClick(viewport, Qt::LeftButton, {},
                                QPoint(viewport->width() - 3, rowY(0)));
         },
         -1},
        {"End", [&] { QTest::keyClick(&view, Qt::Key_End); }, last},
        {"Home", [&] { QTest::keyClick(&view, Qt::Key_Home); }, 0},
        {"Down", [&] { QTest::keyClick(&view, Qt::Key_Down); }, 1},
    };
    view.setFocus();
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        // As the user drags the scroll bar.
        const int halfway = sideways->maximum() / 2;
        sideways->setValue(halfway);
        g.act();
        // Past the view's own scroll to a clicked cell, which comes from a timer.
        QTest::qWait(QApplication::doubleClickInterval() + 300);
        EXPECT_EQ(sideways->value(), halfway);
        if (g.row >= 0)
            EXPECT_EQ(view.currentIndex().row(), g.row);
    }

    // F2 with the number column scrolled out of sight.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 2, rowY(1)));
    sideways->setValue(sideways->maximum());
    const QModelIndex number = view.model()->index(1, kColNumber);
    ASSERT_LT(view.visualRect(number).right(), 0) << "the number is still in sight";
    QTest::keyClick(&view, Qt::Key_F2);
    QWidget* editor = view.indexWidget(number);
    ASSERT_NE(editor, nullptr) << "no editor on the number";
    EXPECT_TRUE(viewport->rect().contains(editor->geometry()))
        << editor->geometry().x() << "," << editor->geometry().y() << " "
        << editor->geometry().width() << "x" << editor->geometry().height() << " in "
        << viewport->width() << "x" << viewport->height();
    EXPECT_TRUE(editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Escape);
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
    // The number's editor of `item`, open with the focus: `text` typed over the number and
    // Return; the editor closes (the delegate commits from the event loop).
    void TypeNumber(int item, const char* text)
    {
        const QModelIndex index = list->model()->index(item, kColNumber);
        ASSERT_TRUE(testsupport::WaitFor([&] { return list->indexWidget(index) != nullptr; }, 5000))
            << "no editor on the number of item " << item;
        auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), editor);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(text));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(testsupport::WaitFor([&] { return list->indexWidget(index) == nullptr; }, 5000))
            << "the editor stays open on item " << item;
    }
    void ClickHeader(int column)
    {
        QHeaderView* header = list->horizontalHeader();
        list->scrollTo(list->model()->index(0, column));
        const int x = header->sectionViewportPosition(column) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // The base typed into the Main bar's box, then its Renumber button; the list's commands go
    // to the list, so a row is clicked first.
    void RenumberFrom(const char* base)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(0));
        QLineEdit* edit = Frame().MainBar()->RenumberCombo()->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromUtf8(base));
        ClickBarButton("Main", 32789);
        Spin(20);
    }
    // The number's cell of `item`, clear of the check box at its left.
    QPoint NumberCell(int item)
    {
        const QModelIndex index = list->model()->index(item, kColNumber);
        list->scrollTo(index);
        const QRect r = list->visualRect(index);
        return QPoint(r.right() - 4, r.center().y());
    }
    // A click on the number of `item`, F2, the number typed and Return.
    void EditNumber(int item, const char* typed)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, NumberCell(item));
        QTest::keyClick(list, Qt::Key_F2);
        ASSERT_NO_FATAL_FAILURE(TypeNumber(item, typed));
        Spin(20);
    }
    // A key of the edit menu on the list, after the idle pass a user's key always comes after.
    void Key(Qt::Key key)
    {
        list->setFocus();
        Spin(20);
        QTest::keyClick(list, key, Qt::ControlModifier);
        Spin(20);
    }
    // The close box's question answered Yes, and the file-exists dialog's 上書き: the questions
    // asked.
    std::vector<std::string> CloseAndSave()
    {
        ui->messages.clear();
        ui->QueueAnswer(platform::Answer::Yes);
        {
            ModalScript script;
            script.Then<CBackupOverwriteDialog>([](auto& d) { d.OverwriteButton()->click(); });
            EXPECT_TRUE(Frame().close());
        }
        std::vector<std::string> questions;
        for (const auto& m : ui->messages)
            if (m.buttons == platform::Buttons::YesNoCancel)
                questions.push_back(m.text);
        return questions;
    }
    // "number name" of the rows the list shows, and of the rows of the file, the name with its
    // field label.
    std::vector<std::string> ShownRows()
    {
        std::vector<std::string> rows;
        const CRowListLogic& logic = list->Logic();
        for (int i = 0; i + 2 < logic.ItemCount(); ++i) {
            const CRowRecord& row = *logic.ItemRow(i);
            const std::string label = row.GetCycleLabel();
            rows.push_back(std::to_string(row.m_nNumber) + " " + row.m_strName +
                           (label.empty() ? "" : " " + label));
        }
        return rows;
    }
    std::vector<std::string> FileRows()
    {
        std::vector<std::string> rows;
        for (const std::string& line :
             RowListFixture::RowLines(platform::DecodeText(testsupport::ReadFile(file)))) {
            int number = 0;
            char name[64] = {};
            if (std::sscanf(line.c_str(), "%d %*d [%63[^]]", &number, name) != 2)
                continue;
            std::string text = name;
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            rows.push_back(std::to_string(number) + " " + text);
        }
        return rows;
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

// With no row loaded, a click on e and Ctrl+C, or the Main bar's copy button, copies the row: paste
// lights up, and a click on h and Ctrl+V puts a clone of e before h; e stays where it was. The
// saved file holds both.
TEST_F(RowListUser, CopyWithTheKeyOrTheButtonThenPasteInsertsAClone)
{
    const struct {
        const char* gesture;
        std::function<void(RowListUser&)> copy;
    } gestures[] = {
        {"Ctrl+C", [](RowListUser& t) { QTest::keyClick(t.list, Qt::Key_C, Qt::ControlModifier); }},
        {"the copy button",
         [](RowListUser& t) {
             QWidget* button =
                 t.Frame().MainBar()->widgetForAction(t.Frame().Actions().Action(ID_EDIT_COPY));
             ASSERT_NE(button, nullptr);
             ASSERT_TRUE(button->isEnabled());
             QTest::mouseClick(button, Qt::LeftButton);
         }},
    };
    for (const auto& g : gestures) {
        SCOPED_TRACE(g.gesture);
        StartOn(
            "data number    number of points\r\n"
            "         1              0 [e.bmp ]\r\n"
            "         2              0 [f.bmp ]\r\n"
            "         3              0 [g.bmp ]\r\n"
            "         4              0 [h.bmp ]\r\n");
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        QAction* paste = Frame().Actions().Action(ID_EDIT_PASTE);
        const int items = list->Logic().ItemCount();
        const CRowRecord* original = list->Logic().ItemRow(Item("e.bmp"));
        Click("e.bmp");
        Spin(20);
        ASSERT_EQ(list->Logic().m_nLoadedRow, -1);
        EXPECT_TRUE(Frame().Actions().Action(ID_EDIT_COPY)->isEnabled());
        EXPECT_FALSE(paste->isEnabled());
        g.copy(*this);
        Spin(20);
        EXPECT_TRUE(paste->isEnabled()) << "paste after the copy";
        EXPECT_EQ(list->Logic().ItemCount(), items) << "a copy removes nothing";
        Click("h.bmp");
        Spin(20);
        QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(list->Logic().ItemCount(), items + 1);
        std::vector<std::string> names;
        for (int i = 0; i < 5; ++i)
            names.push_back(list->Logic().ItemRow(i)->m_strName);
        EXPECT_EQ(names, (std::vector<std::string>{"e.bmp", "f.bmp", "g.bmp", "e.bmp", "h.bmp"}));
        EXPECT_EQ(list->Logic().ItemRow(0), original);
        EXPECT_NE(list->Logic().ItemRow(3), original) << "the pasted row is a clone";
        const std::vector<std::string> rows = SaveAndRead();
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_NE(rows[3].find("[e.bmp"), std::string::npos) << rows[3];
        EXPECT_NE(rows[4].find("[h.bmp"), std::string::npos) << rows[4];
    }
}

// Typing in the row list searches the Number labels, not the column clicked last: with e.bmp's
// Image file cell clicked, "g" finds nothing (e stays), "4" takes the row numbered 4.
TEST_F(RowListUser, TypingSearchesTheNumbersWhicheverCellWasClicked)
{
    const struct {
        const char* typed;
        const char* row;
    } cases[] = {{"g", "e.bmp"}, {"4", "h.bmp"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        StartOn(
            "data number    number of points\r\n"
            "         1              0 [e.bmp ]\r\n"
            "         2              0 [f.bmp ]\r\n"
            "         3              0 [g.bmp ]\r\n"
            "         4              0 [h.bmp ]\r\n");
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        Click("e.bmp");
        Spin(20);
        ASSERT_EQ(list->currentIndex().column(), kColImage);
        QTest::keyClicks(list, QString::fromUtf8(c.typed));
        Spin(20);
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front().row(), Item(c.row));
        EXPECT_EQ(list->currentIndex().row(), Item(c.row));
    }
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

// A loaded row parks cut, copy, paste and undo, not the number edit: F2 on a number, or a click
// on the number of the selected row, opens the editor, and the number typed is the row's.
TEST_F(RowListUser, NumbersAreEditedInPlaceWithARowLoaded)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(testsupport::WriteBlankBmp(dir / name));
    StartOn(
        "data number    number of points\r\n"
        "         1              0 [a.bmp ]\r\n"
        "         2              0 [b.bmp ]\r\n"
        "         3              0 [c.bmp ]\r\n");
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    CRowListLogic& rows = list->Logic();
    DoubleClick("b.bmp");
    ASSERT_EQ(rows.m_nLoadedRow, Item("b.bmp"));
    ASSERT_FALSE(rows.CanCut());

    // The number's cell, clear of the check box at its left.
    auto number = [&](std::string_view name) {
        const QModelIndex index = list->model()->index(Item(name), kColNumber);
        list->scrollTo(index);
        const QRect r = list->visualRect(index);
        return QPoint(r.right() - 4, r.center().y());
    };
    // The editor comes up on the number (a click's after the double-click time).

    // F2 on c.bmp's number, chosen with a click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, number("c.bmp"));
    ASSERT_EQ(list->currentIndex().column(), kColNumber);
    QTest::keyClick(list, Qt::Key_F2);
    ASSERT_NO_FATAL_FAILURE(TypeNumber(Item("c.bmp"), "7"));
    EXPECT_EQ(rows.ItemRow(Item("c.bmp"))->m_nNumber, 7);
    EXPECT_EQ(list->model()->index(Item("c.bmp"), kColNumber).data().toString(), "7");

    // A second click on the number of the selected row: the loaded row itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, number("b.bmp"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, number("b.bmp"));
    ASSERT_NO_FATAL_FAILURE(TypeNumber(Item("b.bmp"), "12"));
    EXPECT_EQ(rows.ItemRow(Item("b.bmp"))->m_nNumber, 12);
    EXPECT_EQ(rows.m_nLoadedRow, Item("b.bmp"));
    EXPECT_TRUE(Doc().m_bRowsEdited) << "the edit mark";
    EXPECT_FALSE(rows.CanCut()) << "cut stays parked";
}

// The list selects whole rows: F2 opens the number's editor of the row clicked, whether the
// click fell on its file name or on another column, and the number typed is the row's.
TEST_F(RowListUser, F2EditsTheNumberWhereverTheRowWasClicked)
{
    StartOn(
        "data number    number of points\r\n"
        "         1              0 [a.bmp ]\r\n"
        "         2              0 [b.bmp ]\r\n"
        "         3              0 [c.bmp ]\r\n");
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    CRowListLogic& rows = list->Logic();
    const struct {
        const char* name;
        int column;
        const char* typed;
        int number;
    } cases[] = {{"a.bmp", kColImage, "17", 17}, {"b.bmp", kColChain, "23", 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int item = Item(c.name);
        const QModelIndex cell = list->model()->index(item, c.column);
        list->scrollTo(cell);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
        ASSERT_EQ(list->currentIndex(), cell);
        QTest::keyClick(list, Qt::Key_F2);
        const QModelIndex number = list->model()->index(item, kColNumber);
        auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(number));
        ASSERT_NE(editor, nullptr) << "no editor on the number";
        EXPECT_EQ(list->indexWidget(cell), nullptr);
        EXPECT_EQ(editor->text(), QString::number(rows.ItemRow(item)->m_nNumber));
        ASSERT_NO_FATAL_FAILURE(TypeNumber(item, c.typed));
        EXPECT_EQ(rows.ItemRow(item)->m_nNumber, c.number);
        EXPECT_EQ(number.data().toString(), QString::number(c.number));
    }
    EXPECT_EQ(rows.ItemRow(Item("c.bmp"))->m_nNumber, 3);
    EXPECT_TRUE(Doc().m_bRowsEdited) << "the edit mark";
}

// Numbers typed over a row's number as a user types them, F2 and Return: blanks, signs and
// digits are read as C atoi reads them, without a message; a letter is refused with one and the
// row keeps its number.
TEST_F(RowListUser, TypedNumbersAreReadAsAtoiReadsThem)
{
    const struct {
        const char* typed;
        int number;  // -1: refused, the row keeps its own
        const char* name;
    } cases[] = {{"--5", 0, "a.bmp"}, {"+-3", 0, "b.bmp"}, {"- 3", 0, "c.bmp"},
                 {"3 4", 3, "d.bmp"}, {"-", 0, "e.bmp"},   {" ", 0, "f.bmp"},
                 {"+7", 7, "g.bmp"},  {"1a", -1, "h.bmp"}};
    std::string text = "data number    number of points\r\n";
    int number = 11;
    for (const auto& c : cases)
        text += platform::Format("%10d              0 [%s ]\r\n", number++, c.name);
    StartOn(text);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        const int item = Item(c.name);
        const int before = list->Logic().ItemRow(item)->m_nNumber;
        ui->messages.clear();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, NumberCell(item));
        QTest::keyClick(list, Qt::Key_F2);
        const QModelIndex index = list->model()->index(item, kColNumber);
        ASSERT_TRUE(testsupport::WaitFor([&] { return list->indexWidget(index) != nullptr; }));
        auto* editor = qobject_cast<QLineEdit*>(list->indexWidget(index));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        Spin(20);
        const int shown = c.number < 0 ? before : c.number;
        EXPECT_EQ(list->Logic().ItemRow(item)->m_nNumber, shown);
        EXPECT_EQ(index.data().toString(), QString::number(shown));
        if (c.number < 0) {
            ASSERT_EQ(ui->messages.size(), 1u);
            EXPECT_EQ(ui->messages[0].text, "整数値を入力して下さい");
            if (QWidget* open = list->indexWidget(index))
                QTest::keyClick(open, Qt::Key_Escape);
        } else {
            EXPECT_TRUE(ui->messages.empty()) << ui->messages.front().text;
        }
    }
}

// A track opened for editing: sorting waits (its menu command is grey and the header click does
// nothing) while points are traced on the next frames; the point on the last frame ends the
// track, the registration is confirmed, and the saved track runs from its own first frame to
// the last one traced.
TEST_F(RowListUser, SortWaitsWhileATrackIsEditedThenTraceAndSave)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
        ASSERT_TRUE(testsupport::WriteBlankBmp(dir / name));
    StartOn(
        "data number    number of points\r\n"
        "         9              0 [e.bmp ]\r\n"
        "         1              0 [a.bmp ]\r\n"
        "         2              0 [b.bmp ]\r\n"
        "         3              0 [c.bmp ]\r\n"
        "         4              0 [d.bmp ]\r\n"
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
    auto sortRefused = [&] {
        Spin(20);
        EXPECT_FALSE(Frame().Actions().Action(32798)->isEnabled());
        ClickNumberHeader();
        EXPECT_EQ(Item("e.bmp"), 0);
        EXPECT_EQ(Item("c.bmp"), 3);
    };
    sortRefused();
    // A sorted list would leave the clicks below to unscripted dialogs.
    ASSERT_FALSE(HasFailure());

    auto* image = Frame().findChild<CCiliaView*>();
    ASSERT_NE(image, nullptr);
    QTest::mouseMove(image->viewport(), QPoint(40, 30));
    QTest::mouseClick(image->viewport(), Qt::LeftButton, {}, QPoint(40, 30));
    Spin(20);
    ASSERT_EQ(list->Logic().m_nLoadedRow, Item("d.bmp")) << "the next frame";
    sortRefused();
    {
        ModalScript script;
        script.Then<CDialogRegisterConfirm>(
            [](CDialogRegisterConfirm& d) { d.YesButton()->click(); });
        QTest::mouseMove(image->viewport(), QPoint(44, 32));
        QTest::mouseClick(image->viewport(), Qt::LeftButton, {}, QPoint(44, 32));
    }
    EXPECT_EQ(Doc().m_nRangeFirst, -1) << "the track was registered";
    Spin(20);
    // Sort is the list's: enabled again once the list is the active view.
    EXPECT_FALSE(Frame().Actions().Action(32798)->isEnabled());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(5, list->viewport()->height() - 5));
    Spin(20);
    EXPECT_TRUE(Frame().Actions().Action(32798)->isEnabled());
    const std::vector<std::string> rows = SaveAndRead();
    const auto track = std::find_if(rows.begin(), rows.end(), [](const std::string& r) {
        return r.find("[*Cell_00001") != std::string::npos;
    });
    ASSERT_NE(track, rows.end());
    EXPECT_EQ(track->substr(track->find('[')), "[*Cell_00001*a.bmp*d.bmp]<a.bmp - d.bmp>");
    EXPECT_EQ(track->substr(0, 25), "         5              4");
}

// An edit that leaves the numbers as they were, then a real one, as a user makes them: the title
// keeps its EDIT mark, the close asks about the point file, and Yes saves the edit. The first
// edit is a Renumber whose typed base is refused (the rows are renumbered from the old base, 0),
// or F2 and Return on a number without typing.
TEST_F(RowListUser, AnUnchangedEditDoesNotHideTheNextOne)
{
    const std::string text =
        "data number    number of points\r\n"
        "         0              0 [a.bmp ]\r\n"
        "         1              0 [b.bmp ]\r\n"
        "         2              0 [c.bmp ]\r\n"
        "         3              0 [d.bmp ]\r\n"
        "         4              0 [e.bmp ]\r\n";
    struct Case {
        const char* name;
        std::function<void()> unchanged;
        std::function<void()> edit;
        std::vector<int> saved;  // the numbers of a.bmp .. e.bmp in the file written
    };
    const Case cases[] = {
        {"refused renumber base, then Renumber from 5",
         [&] { RenumberFrom("1.5"); },
         [&] { RenumberFrom("5"); },
         {5, 6, 7, 8, 9}},
        {"F2 and Return without a change, then 1 to 7",
         [&] { EditNumber(Item("c.bmp"), "2"); },
         [&] { EditNumber(Item("b.bmp"), "7"); },
         {0, 7, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(text);
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        c.unchanged();
        for (const char* row : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"})
            EXPECT_EQ(list->Logic().ItemRow(Item(row))->m_nNumber, row[0] - 'a') << row;
        EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("  EDIT( )")))
            << Frame().windowTitle().toStdString();
        c.edit();
        EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("  EDIT(*)")))
            << Frame().windowTitle().toStdString();

        // The close asks about the point file; Yes and the file-exists dialog's 上書き save it.
        EXPECT_EQ(CloseAndSave(),
                  std::vector<std::string>{file.string() + "\nに加えた変更を保存しますか？\n"});
        const std::vector<std::string> rows =
            RowListFixture::RowLines(platform::DecodeText(testsupport::ReadFile(file)));
        std::vector<int> numbers;
        for (const std::string& row : rows)
            if (row.find('[') != std::string::npos)
                numbers.push_back(std::atoi(row.c_str()));
        EXPECT_EQ(numbers, c.saved);
    }
}

// Edits of different kinds and rows, and undos, as a user makes them with keys and clicks: each
// leaves the rows other than the file, so the title keeps its EDIT mark, the close asks about
// the point file, and Yes writes the rows as the list shows them.
TEST_F(RowListUser, EditsAndUndosNeverHideAChangeFromTheClose)
{
    const std::string text =
        "data number    number of points\r\n"
        "         0              0 [d.bmp ]\r\n"
        "         1              0 [e.bmp ]\r\n"
        "         2              0 [f.bmp ]\r\n"
        "         3              0 [g.bmp ]\r\n"
        "         4              0 [h.bmp ]\r\n";
    auto fieldLabel = [&](int clicks) {
        Click("d.bmp");
        for (int i = 0; i < clicks; ++i)
            ClickHeader(kColField);
        Spin(20);
    };
    auto click = [&](const char* name) {
        Click(name);
        Spin(20);
    };
    const struct {
        const char* name;
        const char* shot;
        std::function<void()> edits;
        std::vector<std::string> saved;
    } cases[] = {
        {"e's number with F2, then d's field label clicked round to its own",
         "edit-mark-label",
         [&] {
             EditNumber(Item("e.bmp"), "7");
             fieldLabel(4);
         },
         {"0 d.bmp", "7 e.bmp", "2 f.bmp", "3 g.bmp", "4 h.bmp"}},
        {"d's field label fld1, then e's number 1 to 7 to 1",
         "edit-mark-number",
         [&] {
             fieldLabel(1);
             EditNumber(Item("e.bmp"), "7");
             EditNumber(Item("e.bmp"), "1");
         },
         {"0 d.bmp fld1", "1 e.bmp", "2 f.bmp", "3 g.bmp", "4 h.bmp"}},
        {"d's field label fld1, then Renumber from 5 and back from 0",
         "edit-mark-renumber",
         [&] {
             fieldLabel(1);
             RenumberFrom("5");
             RenumberFrom("0");
         },
         {"0 d.bmp fld1", "1 e.bmp", "2 f.bmp", "3 g.bmp", "4 h.bmp"}},
        {"f cut and pasted before d, Sorting, 取り消し(Sorting)",
         "edit-mark-sort",
         [&] {
             click("f.bmp");
             Key(Qt::Key_X);
             click("d.bmp");
             Key(Qt::Key_V);
             ClickBarButton("Main", 32798);
             Spin(20);
             ClickBarButton("Main", 32799);
             Spin(20);
         },
         {"2 f.bmp", "0 d.bmp", "1 e.bmp", "3 g.bmp", "4 h.bmp"}},
        {"e 1 to 7, copied and pasted before h, the copy back to 1, Ctrl+Z",
         "edit-mark-copy",
         [&] {
             EditNumber(Item("e.bmp"), "7");
             click("e.bmp");
             Key(Qt::Key_C);
             click("h.bmp");
             Key(Qt::Key_V);
             ASSERT_EQ(list->Logic().ItemRow(Item("h.bmp") - 1)->m_strName, "e.bmp");
             EditNumber(Item("h.bmp") - 1, "1");
             Key(Qt::Key_Z);
         },
         {"0 d.bmp", "7 e.bmp", "2 f.bmp", "3 g.bmp", "4 h.bmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartOn(text);
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        c.edits();
        EXPECT_EQ(ShownRows(), c.saved);
        Spin(20);
        EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("  EDIT(*)")))
            << Frame().windowTitle().toStdString();
        Shot(c.shot);
        EXPECT_EQ(CloseAndSave(),
                  std::vector<std::string>{file.string() + "\nに加えた変更を保存しますか？\n"});
        EXPECT_EQ(FileRows(), c.saved);
    }
}

// Rows chosen, then sorted by the Number header: the same rows stay selected, and Renumber
// renumbers only them.
TEST_F(RowListUser, SortKeepsTheSelectionForRenumber)
{
    StartOn(
        "data number    number of points\r\n"
        "        30              0 [a.bmp ]\r\n"
        "        10              0 [b.bmp ]\r\n"
        "        20              0 [c.bmp ]\r\n"
        "         5              0 [d.bmp ]\r\n");
    Click("b.bmp");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, Cell(Item("c.bmp")));
    ASSERT_EQ(list->SelectedItems(), (std::vector<int>{1, 2}));
    ClickNumberHeader();
    ASSERT_EQ(Item("d.bmp"), 0);
    EXPECT_EQ(list->SelectedItems(), (std::vector<int>{Item("b.bmp"), Item("c.bmp")}));
    EXPECT_EQ(Doc().m_selectedRows, (std::vector<int>{Item("b.bmp"), Item("c.bmp")}));

    auto* base = Frame().findChild<CMainToolBar*>()->findChild<QComboBox*>();
    ASSERT_NE(base, nullptr);
    base->setEditText("100");
    Spin(20);
    Trigger(32789);
    auto number = [&](std::string_view name) {
        return list->Logic().ItemRow(Item(name))->m_nNumber;
    };
    EXPECT_EQ(number("b.bmp"), 100);
    EXPECT_EQ(number("c.bmp"), 110);
    EXPECT_EQ(number("a.bmp"), 30);
    EXPECT_EQ(number("d.bmp"), 5);
}

// The spread commands follow the checked rows, a row loaded or not, and wait while a track's
// frame range is marked; the menu's state comes from the idle pass.
TEST_F(RowListUser, SpreadCommandsFollowTheCheckedRowsWithARowLoaded)
{
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"})
        ASSERT_TRUE(testsupport::WriteBlankBmp(dir / name));
    StartOn(
        "data number    number of points\r\n"
        "         1              2 [a.bmp ]\r\n"
        "0: 1000 1000 B\r\n"
        "1: 2000 2000 T\r\n"
        "         2              0 [b.bmp ]\r\n"
        "         3              0 [c.bmp ]\r\n");
    const int spreads[] = {ID_SPREAD_AS_CHAINS, ID_SPREAD_AS_DOTS, ID_SPREAD_AS_PIXELS};
    auto enabled = [&](int id) {
        Spin(20);
        return Frame().Actions().Action(id)->isEnabled();
    };
    DoubleClick("c.bmp");
    ASSERT_EQ(list->Logic().m_nLoadedRow, Item("c.bmp"));
    for (int id : spreads)
        EXPECT_FALSE(enabled(id)) << id << ": nothing checked";

    const int column = list->horizontalHeader()->logicalIndex(0);
    const QRect cell = list->visualRect(list->model()->index(Item("a.bmp"), column));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(cell.left() + 2, cell.center().y()));
    ASSERT_EQ(Doc().m_checkCounts[kCountChainRows], 1);
    for (int id : spreads)
        EXPECT_TRUE(enabled(id)) << id;
    EXPECT_FALSE(enabled(ID_SPREAD_AS_BOXES)) << "no box track checked";

    Doc().m_nRangeFirst = Doc().m_nRangeLast = Item("c.bmp");
    for (int id : spreads)
        EXPECT_FALSE(enabled(id)) << id << ": a frame range is marked";
    Doc().m_nRangeFirst = Doc().m_nRangeLast = -1;
    EXPECT_TRUE(enabled(ID_SPREAD_AS_DOTS));
    Trigger(ID_SPREAD_AS_DOTS);
    const CFigureList* dots = Doc().GetFigureList(ID_FIG_DOT, LAYER_REF);
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(dots->size(), 2u) << "the checked row's two points";
}

// A double click anywhere on a row loads it, its check box included: the first click of the
// pair checks the row as a single click does, the second loads it; the loaded row keeps the
// check. A double click on the text leaves the check alone.
TEST_F(RowListUser, DoubleClickOnTheCheckBoxLoadsTheRow)
{
    ASSERT_TRUE(testsupport::WriteBlankBmp(dir / "d.bmp", 64, 48));
    ASSERT_TRUE(testsupport::WriteBlankBmp(dir / "e.bmp", 40, 30));
    StartOn(
        "data number    number of points\r\n"
        "         1              0 [d.bmp ]\r\n"
        "         2              2 [e.bmp ]\r\n"
        "0: 1000 1000 B\r\n"
        "1: 2000 2000 T\r\n");
    auto* image = qobject_cast<CCiliaView*>(Frame().View(FrameView::ImageView));
    ASSERT_NE(image, nullptr);
    auto shownWidth = [&] {
        const CDib* shown = image->Cilia().GetDisplayedImage();
        return shown ? shown->GetWidth() : -1;
    };
    CRowListLogic& rows = list->Logic();
    const int d = Item("d.bmp"), e = Item("e.bmp");
    DoubleClick("d.bmp");
    ASSERT_EQ(rows.m_nLoadedRow, d);
    ASSERT_EQ(shownWidth(), 64);
    ASSERT_FALSE(IsCheckedImage(rows.GetItemState(e)));

    const int column = list->horizontalHeader()->logicalIndex(0);
    const QRect cell = list->visualRect(list->model()->index(e, column));
    const QPoint checkBox(cell.left() + 2, cell.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkBox);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, checkBox);
    Spin(20);
    EXPECT_EQ(rows.m_nLoadedRow, e);
    EXPECT_EQ(shownWidth(), 40);
    EXPECT_TRUE(Doc().m_bImageLoaded);
    const int kind = RefreshedKind(*rows.ItemRow(e));
    EXPECT_EQ(rows.GetItemState(e), StateImageOf(kind, kStateLoadedChecked));
    EXPECT_EQ(rows.GetItemState(d), StateImageOf(RefreshedKind(*rows.ItemRow(d)), kStatePlain));
    EXPECT_EQ(Doc().m_checkCounts[kCountChainRows], 1);
    Shot("rows-after-check-box-double-click");

    // A double click on the text of the loaded row releases it; one on d.bmp's text loads d.bmp;
    // neither touches e.bmp's check.
    DoubleClick("e.bmp");
    EXPECT_EQ(rows.m_nLoadedRow, -1);
    EXPECT_EQ(rows.GetItemState(e), StateImageOf(kind, kStatePlainChecked));
    DoubleClick("d.bmp");
    EXPECT_EQ(rows.m_nLoadedRow, d);
    EXPECT_EQ(shownWidth(), 64);
    EXPECT_EQ(rows.GetItemState(e), StateImageOf(kind, kStatePlainChecked));
    EXPECT_EQ(Doc().m_checkCounts[kCountChainRows], 1);
    // A single click on the check box unchecks it and loads nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, checkBox);
    EXPECT_EQ(rows.GetItemState(e), StateImageOf(kind, kStatePlain));
    EXPECT_EQ(rows.m_nLoadedRow, d);
    EXPECT_EQ(Doc().m_checkCounts[kCountChainRows], 0);
}

// The list has no keys of its own: Space and Return (and Enter) on the focused row neither
// check it nor load it, with no row loaded or another one loaded; Space selects the row, as the
// platform's report list does.
TEST_F(RowListUser, SpaceAndReturnNeitherCheckNorLoadARow)
{
    ASSERT_TRUE(testsupport::WriteBlankBmp(dir / "d.bmp", 64, 48));
    ASSERT_TRUE(testsupport::WriteBlankBmp(dir / "e.bmp", 40, 30));
    StartOn(
        "data number    number of points\r\n"
        "         1              0 [d.bmp ]\r\n"
        "         2              0 [e.bmp ]\r\n");
    CRowListLogic& rows = list->Logic();
    const int d = Item("d.bmp"), e = Item("e.bmp");
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "e.bmp loaded" : "no row loaded");
        if (loaded) {
            DoubleClick("e.bmp");
            ASSERT_EQ(rows.m_nLoadedRow, e);
        }
        Click("d.bmp");
        ASSERT_EQ(list->currentIndex().row(), d);
        const int stateD = rows.GetItemState(d), stateE = rows.GetItemState(e);
        const int loadedRow = rows.m_nLoadedRow;
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            QTest::keyClick(list, key);
            Spin(20);
            EXPECT_EQ(rows.GetItemState(d), stateD);
            EXPECT_EQ(rows.GetItemState(e), stateE);
            EXPECT_EQ(rows.m_nLoadedRow, loadedRow);
            EXPECT_EQ(list->currentIndex().row(), d);
            EXPECT_TRUE(list->selectionModel()->isRowSelected(d, {}));
            EXPECT_EQ(QApplication::focusWidget(), list);
        }
        EXPECT_TRUE(ui->messages.empty());
    }
}

// The list has no select-all key: Ctrl+A after a click on a row, or on two, leaves the rows
// chosen as they were; "Select Image" and "No. Intval" in particular stay unselected, as the
// commands that take the selected rows would refuse them.
TEST_F(RowListUser, CtrlASelectsNothing)
{
    ASSERT_TRUE(testsupport::WriteBlankBmp(dir / "d.bmp", 64, 48));
    ASSERT_TRUE(testsupport::WriteBlankBmp(dir / "e.bmp", 40, 30));
    StartOn(
        "data number    number of points\r\n"
        "         1              0 [d.bmp ]\r\n"
        "         2              0 [e.bmp ]\r\n");
    const int d = Item("d.bmp"), e = Item("e.bmp");
    ASSERT_EQ(list->Logic().ItemCount(), 4);  // the two rows and the two special ones
    const struct {
        const char* name;
        std::vector<int> chosen;
    } cases[] = {{"d clicked", {d}}, {"d and e clicked", {d, e}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Click("d.bmp");
        if (c.chosen.size() > 1)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, Cell(e));
        ASSERT_EQ(list->SelectedItems(), c.chosen);
        QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
        Spin(20);
        EXPECT_EQ(list->SelectedItems(), c.chosen);
        for (int row = 0; row < list->Logic().ItemCount(); ++row)
            EXPECT_EQ(list->selectionModel()->isRowSelected(row, {}),
                      std::find(c.chosen.begin(), c.chosen.end(), row) != c.chosen.end())
                << "row " << row;
    }
    EXPECT_TRUE(ui->messages.empty());
}

// However the rows were chosen (a drag over them, a click and a Shift or Ctrl click, a click and
// Shift+Down), the rows shown selected are the rows a registration takes: the Line drawn on the
// loaded row goes into both of them through the selected-rows question.
TEST_F(RowListUser, RegistrationTakesTheRowsShownSelected)
{
    for (const char* name : {"d.bmp", "e.bmp", "f.bmp"})
        ASSERT_TRUE(testsupport::WriteBlankBmp(dir / name));
    StartOn(
        "data number    number of points\r\n"
        "         1              0 [d.bmp ]\r\n"
        "         2              0 [e.bmp ]\r\n"
        "         3              0 [f.bmp ]\r\n");
    const int d = Item("d.bmp"), e = Item("e.bmp"), f = Item("f.bmp");
    DoubleClick("d.bmp");
    ASSERT_EQ(list->Logic().m_nLoadedRow, d);
    auto* kinds = static_cast<CImageToolLowerWnd*>(Frame().DialogBar(IDD_IMAGE_TOOL_LOWER));
    QTest::mouseClick(kinds->LayerButton(LAYER_BMP), Qt::LeftButton);
    ASSERT_EQ(Doc().m_nActiveLayer, LAYER_BMP);
    auto* image = Frame().findChild<CCiliaView*>();
    ASSERT_NE(image, nullptr);
    QWidget* rows = list->viewport();

    struct Gesture {
        const char* name;
        std::function<void()> select;
    };
    const Gesture gestures[] = {
        {"drag",
         [&] {
             QTest::mousePress(rows, Qt::LeftButton, {}, Cell(e));
             QTest::mouseMove(rows, Cell(e) + QPoint(0, 3));
             QTest::mouseMove(rows, Cell(f));
             QTest::mouseRelease(rows, Qt::LeftButton, {}, Cell(f));
         }},
        {"shift click",
         [&] {
             Click("e.bmp");
             QTest::mouseClick(rows, Qt::LeftButton, Qt::ShiftModifier, Cell(f));
         }},
        {"ctrl click",
         [&] {
             Click("e.bmp");
             QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, Cell(f));
         }},
        {"shift down",
         [&] {
             Click("e.bmp");
             QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
         }},
    };
    auto lines = [&](int item) { return list->Logic().ItemRow(item)->m_lines.size(); };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        // Line chosen on its bar right after the gesture on the list.
        ClickBarButton("Draw tools", ID_FIG_LINE);
        QTest::mouseMove(image->viewport(), QPoint(20, 10));
        QTest::mousePress(image->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QTest::mouseMove(image->viewport(), QPoint(30, 20));
        QTest::mouseMove(image->viewport(), QPoint(40, 30));
        QTest::mouseRelease(image->viewport(), Qt::LeftButton, {}, QPoint(40, 30));

        g.select();
        ASSERT_EQ(list->SelectedItems(), (std::vector<int>{e, f}));
        EXPECT_EQ(Doc().m_selectedRows, (std::vector<int>{e, f}));
        const std::size_t before = lines(e);
        {
            ModalScript script;
            script.Then<CDialogRegisterRows>([](CDialogRegisterRows& dialog) {
                QTest::mouseClick(dialog.CheckBox(), Qt::LeftButton);
                QTest::mouseClick(dialog.YesButton(), Qt::LeftButton);
            });
            ClickBarButton("For moving cells", ID_FIG_DOINPUT);
        }
        EXPECT_GT(lines(e), before);
        EXPECT_EQ(lines(f), lines(e));
        EXPECT_EQ(lines(d), 0u) << "the loaded row is not selected";
        ASSERT_FALSE(HasFailure());
    }
}

// A click on a row's check box checks the row and selects nothing, also when the mouse moves a
// pixel or two while the button is down: the row clicked before stays the only row selected and
// no rows are queued for the commands.
TEST_F(RowListUser, AJitteredClickOnACheckBoxSelectsNoRange)
{
    StartOn(
        "data number    number of points\r\n"
        "         1              2 [d.bmp ]\r\n"
        "0: 1000 1000 B\r\n"
        "1: 2000 2000 T\r\n"
        "         2              0 [e.bmp ]\r\n"
        "         3              2 [f.bmp ]\r\n"
        "0: 1000 1000 B\r\n"
        "1: 2000 2000 T\r\n");
    CRowListLogic& rows = list->Logic();
    const int d = Item("d.bmp"), f = Item("f.bmp");
    Click("d.bmp");
    ASSERT_EQ(list->SelectedItems(), std::vector<int>{d});
    const int column = list->horizontalHeader()->logicalIndex(0);
    const QRect cell = list->visualRect(list->model()->index(f, column));
    const QPoint box(cell.left() + 2, cell.center().y());
    ASSERT_TRUE(list->InCheckZone(box, f));
    for (const QPoint jitter : {QPoint(0, 2), QPoint(2, 0), QPoint(1, -2)}) {
        SCOPED_TRACE(testing::Message() << jitter.x() << ", " << jitter.y());
        const bool checked = IsCheckedImage(rows.GetItemState(f));
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, box);
        QTest::mouseMove(list->viewport(), box + jitter / 2);
        QTest::mouseMove(list->viewport(), box + jitter);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, box + jitter);
        EXPECT_NE(IsCheckedImage(rows.GetItemState(f)), checked);
        EXPECT_EQ(list->SelectedItems(), std::vector<int>{d});
        EXPECT_TRUE(Doc().m_selectedRows.empty());
        EXPECT_EQ(rows.m_nLoadedRow, -1);
    }
}

namespace {

// Leaves every figure question of the row list that comes up with Escape or with the close box,
// recording the question.
class QuestionLeaver {
public:
    explicit QuestionLeaver(bool closeBox)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, closeBox] { Poll(closeBox); });
        m_timer.start();
    }
    std::vector<QString> asked;

private:
    void Poll(bool closeBox)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || !modal->isVisible() ||
            !(qobject_cast<CDialogFigureDelete*>(modal) ||
              qobject_cast<CDialogFigureConvert*>(modal)))
            return;
        m_last = modal;
        asked.push_back(modal->findChild<QLabel*>()->text());
        if (closeBox) {
            QCloseEvent close;
            QApplication::sendEvent(modal->windowHandle(), &close);
        } else {
            QWidget* focus = modal->focusWidget();
            QTest::keyClick(focus ? focus : modal, Qt::Key_Escape);
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;
};

}  // namespace

// Rows e to g chosen by a drag, a click on the 決点 or 基準 header, Return at "3 lines are
// selected", then the question about e left with Escape or the close box: that is the question's
// Cancel, so nothing is deleted or converted and no question about f follows.
TEST_F(RowListUser, EscapeOrTheCloseBoxAtAColumnQuestionEndsTheCommand)
{
    std::string text =
        "data number    number of points\r\n"
        "         1              0 [d.bmp ]\r\n";
    for (const char* name : {"e.bmp", "f.bmp", "g.bmp"})
        text += platform::Format("%10d     %10d [%s ]\r\n", name[0] - 'a', 4, name) +
                "0: 1000 1000 R\r\n1: 3000 1000 R\r\n2: 1000 1000 B\r\n3: 2000 2000 T\r\n";
    StartOn(text);
    const int e = Item("e.bmp"), f = Item("f.bmp"), g = Item("g.bmp");
    CRowListLogic& rows = list->Logic();
    for (int item : {e, f, g}) {
        ASSERT_EQ(rows.ItemRow(item)->ChainPointCount(), 2);
        ASSERT_EQ(rows.ItemRow(item)->m_nChainTip, 2);
        ASSERT_EQ(rows.ItemRow(item)->GetReferenceKind(), 2);
    }
    QWidget* viewport = list->viewport();
    QHeaderView* header = list->horizontalHeader();

    struct Case {
        const char* name;
        int column;
        bool closeBox;
        const char* question;
    };
    const Case cases[] = {
        {"決点, Escape", kColChain, false, "決点 tip: 2 end: 2 を削除しますよ！"},
        {"決点, close box", kColChain, true, "決点 tip: 2 end: 2 を削除しますよ！"},
        {"基準, Escape", kColReference, false, "基準 Line を削除／変換"},
        {"基準, close box", kColReference, true, "基準 Line を削除／変換"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mousePress(viewport, Qt::LeftButton, {}, Cell(e));
        QTest::mouseMove(viewport, Cell(e) + QPoint(0, 3));
        QTest::mouseMove(viewport, Cell(g));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, Cell(g));
        ASSERT_EQ(list->SelectedItems(), (std::vector<int>{e, f, g}));
        const int modified = Doc().m_bPointModified;
        KeyAnsweredBoxes boxes;
        QuestionLeaver leaver(c.closeBox);
        const int x = header->sectionViewportPosition(c.column) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));

        EXPECT_EQ(boxes.texts, std::vector<std::string>{"3 lines are selected"});
        EXPECT_EQ(leaver.asked.size(), 1u) << "the command went on after the question about e";
        if (!leaver.asked.empty()) {
            EXPECT_EQ(leaver.asked[0], QString::fromUtf8("Number:    4\nFilename:  e.bmp\n\n") +
                                           QString::fromUtf8(c.question));
        }
        for (int item : {e, f, g}) {
            const CRowRecord& row = *rows.ItemRow(item);
            EXPECT_EQ(row.ChainPointCount(), 2) << row.m_strName;
            EXPECT_EQ(row.m_nChainTip, 2) << row.m_strName;
            EXPECT_EQ(row.GetReferenceKind(), 2) << row.m_strName;
            EXPECT_TRUE(row.m_dots.empty() && row.m_lines.empty()) << row.m_strName;
        }
        EXPECT_EQ(Doc().m_bPointModified, modified);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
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

namespace {

// Acts on each modal dialog of class T that comes up while it lives (message boxes are someone
// else's), from the dialog's own event loop as a user's keys come.
template <class T>
class DialogActor {
public:
    explicit DialogActor(std::function<void(T&)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    int acted = 0;

private:
    void Poll()
    {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_last || !dialog->isVisible())
            return;
        m_last = dialog;
        ++acted;
        m_act(*dialog);
    }

    std::function<void(T&)> m_act;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// The row list's menu opened with a right click on `item`, and `text` chosen in it with the keys.
void ChooseFromRowMenu(CZorvelView& list, int item, const QString& text)
{
    bool chosen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                chosen = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
    });
    poll.start();
    const QModelIndex cell = list.model()->index(item, kColImage);
    list.scrollTo(cell);
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, list.visualRect(cell).center());
    EXPECT_TRUE(chosen) << text.toStdString();
}

// Each value box of a row editor stands under its own heading: the middle of the heading's
// word, wherever a label of the dialog shows it, lies within the box.
void ExpectValuesUnderTheirHeadings(CRecordEditorDialog& d)
{
    const int controls[9] = {1079, 1080, 1081, 1083, 1085, 1086, 1087, 1088, 1089};
    const char* const headings[9] = {"Number", "Image file", "fld",  "決点", "基準",
                                     "根元",   "先端",       "除域", "助点"};
    QList<QLabel*> boxes;
    for (int control : controls)
        boxes << d.Display(control);
    // The middle of a word of a label's text, in dialog coordinates, as the label lays it out.
    auto wordMiddle = [&](const QString& word) -> std::optional<int> {
        for (QLabel* label : d.findChildren<QLabel*>()) {
            const QString text = label->text();
            const qsizetype at = text.indexOf(word);
            if (boxes.contains(label) || at < 0)
                continue;
            const QFontMetrics metrics = label->fontMetrics();
            const QRect area = label->contentsRect();
            const int whole = metrics.horizontalAdvance(text);
            int left = area.left();
            if (label->alignment() & Qt::AlignRight)
                left = area.right() + 1 - whole;
            else if (label->alignment() & Qt::AlignHCenter)
                left = area.left() + (area.width() - whole) / 2;
            const int middle = left + metrics.horizontalAdvance(text.left(at)) +
                               metrics.horizontalAdvance(word) / 2;
            return label->mapTo(&d, QPoint(middle, 0)).x();
        }
        return std::nullopt;
    };
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(headings[i]);
        const std::optional<int> middle = wordMiddle(QString::fromUtf8(headings[i]));
        ASSERT_TRUE(middle.has_value());
        const QRect box(boxes[i]->mapTo(&d, QPoint(0, 0)), boxes[i]->size());
        EXPECT_GE(*middle, box.left()) << "box " << box.left() << ".." << box.right();
        EXPECT_LE(*middle, box.right()) << "box " << box.left() << ".." << box.right();
    }
}

}  // namespace

// The comment (151) and file-name (191) editors, opened by a click on their column's header over
// the clicked row, the count's message answered with Return: each shows the row's values under
// their headings; a text typed and Return is the row's, one typed and Escape is dropped.
TEST_F(RowListUser, TheRowTextEditorsTakeReturnAndDropEscape)
{
    StartOn(
        "data number    number of points\r\n"
        "         1              0 [a.bmp ]\r\n"
        "         2              0 [b.bmp ]\r\n");
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    const CRowRecord* row = list->Logic().ItemRow(Item("b.bmp"));
    struct Case {
        const char* what;
        int column;
        Qt::Key key;
        const char* typed;
        const char* comment;
        const char* name;
    };
    const Case cases[] = {
        {"comment, Return", kColComment, Qt::Key_Return, "moved", "moved", "b.bmp"},
        {"comment, Escape", kColComment, Qt::Key_Escape, "dropped", "moved", "b.bmp"},
        {"file name, Return", kColImage, Qt::Key_Return, "c.bmp", "moved", "c.bmp"},
        {"file name, Escape", kColImage, Qt::Key_Escape, "d.bmp", "moved", "c.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int item = Item(row->m_strName);
        ASSERT_GE(item, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(item));
        ASSERT_EQ(list->SelectedItems(), std::vector<int>{item});
        KeyAnsweredBoxes boxes;
        DialogActor<CRecordEditorDialog> editor([&](CRecordEditorDialog& d) {
            EXPECT_EQ(d.windowTitle(),
                      c.column == kColImage ? "ファイル名・エディター" : "コメント・エディター");
            ExpectValuesUnderTheirHeadings(d);
            QLineEdit* edit = d.Edit();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromUtf8(c.typed));
            Shot(c.column == kColImage ? "file-name-editor" : "comment-editor");
            QTest::keyClick(edit, c.key);
        });
        list->scrollTo(list->model()->index(item, c.column));
        QHeaderView* header = list->horizontalHeader();
        const int x = header->sectionViewportPosition(c.column) + 5;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"1 lines are selected"});
        EXPECT_EQ(editor.acted, 1);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(row->m_strComment, c.comment);
        EXPECT_EQ(row->m_strName, c.name);
    }
}

// A file name renamed through dialog 191, and a comment written through 151, each typed and
// ended with Return: the title shows the point file's mark, as after every column's action, and
// the close asks about the point file.
TEST_F(RowListUser, ATextChangedThroughItsColumnMarksThePointFile)
{
    const struct {
        const char* what;
        int column;
        const char* typed;
    } cases[] = {{"file name", kColImage, "d.bmpx"}, {"comment", kColComment, "note"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartOn(
            "data number    number of points\r\n"
            "         0              0 [d.bmp ]\r\n"
            "         1              0 [e.bmp ]\r\n");
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        const QString marked = QStringLiteral("](*)   Header");
        ASSERT_FALSE(Frame().windowTitle().contains(marked)) << Frame().windowTitle().toStdString();
        Click("d.bmp");
        {
            KeyAnsweredBoxes boxes;
            DialogActor<CRecordEditorDialog> editor([&](CRecordEditorDialog& d) {
                QLineEdit* edit = d.Edit();
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, QString::fromUtf8(c.typed));
                QTest::keyClick(edit, Qt::Key_Return);
            });
            ClickHeader(c.column);
            EXPECT_EQ(boxes.texts, std::vector<std::string>{"1 lines are selected"});
            ASSERT_EQ(editor.acted, 1);
        }
        const CRowRecord* row = list->Logic().ItemRow(0);
        EXPECT_EQ(c.column == kColImage ? row->m_strName : row->m_strComment, c.typed);
        // The title is written in the idle pass, which comes when the event loop waits.
        EXPECT_TRUE(testsupport::WaitFor([&] {
            Spin(5);
            return Frame().windowTitle().contains(marked);
        })) << Frame().windowTitle().toStdString();
        EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("  EDIT(*)")));
        EXPECT_EQ(CloseAndSave(),
                  std::vector<std::string>{file.string() + "\nに加えた変更を保存しますか？\n"});
    }
}

// The load boxes of the jump dialog ("Go and load image.") and of the row selection (1563),
// opened from the row menu: a box the user ticked on a list with image rows shows cleared (and
// disabled) on a list without any, and ticked again on the next list with image rows. The jump's
// box is the profile's "Load_Dib_after_jump": a 0 stored there shows it cleared at the start, and
// the user's tick is written back at the close.
TEST_F(RowListUser, TheLoadBoxesKeepTheUsersChoice)
{
    for (const char* name : {"a.bmp", "b.bmp"})
        ASSERT_TRUE(testsupport::WriteBlankBmp(dir / name));
    const std::string images =
        "data number    number of points\r\n"
        "         1              0 [a.bmp ]\r\n"
        "         2              0 [b.bmp ]\r\n";
    const std::filesystem::path tracks = dir / "tracks.zvh";
    testsupport::WriteFile(tracks,
                           "data number    number of points\r\n"
                           "         5              0 [*Cell_00001*a.bmp*b.bmp]<x>\r\n");
    const std::filesystem::path imageFile = dir / "images.zvh";
    testsupport::WriteFile(imageFile, images);
    // File > Open, the name typed and Return.
    auto open = [&](const std::filesystem::path& path) {
        ModalScript script;
        script.Then<CFileDialogEx>([path](CFileDialogEx& d) {
            QLineEdit* edit = d.FileNameEdit();
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromStdString(path.string()));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        Trigger(ID_FILE_OPEN);
        ASSERT_TRUE(
            testsupport::WaitFor([&] { return Doc().m_strPointName == path.filename().string(); }));
        list = Frame().findChild<CZorvelView*>();
    };

    struct Shown {
        bool checked = false;
        bool enabled = false;
    };
    // The dialog opened from the row menu; its box read, ticked or cleared as `tick` asks (-1:
    // left), and the dialog ended with `key`.
    struct Box {
        const char* what;
        std::function<Shown(int tick, Qt::Key key)> use;
    };
    auto use = [this](const char* menu, auto* tag, auto box) {
        using Dialog = std::remove_pointer_t<decltype(tag)>;
        return [this, menu, box](int tick, Qt::Key key) {
            Shown shown;
            DialogActor<Dialog> actor([&](Dialog& d) {
                QCheckBox* check = box(d);
                shown = {check->isChecked(), check->isEnabled()};
                Shot(menu);
                if (tick >= 0 && check->isChecked() != (tick == 1))
                    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, check->height() / 2));
                QWidget* focus = d.focusWidget();
                QTest::keyClick(focus ? focus : &d, key);
            });
            ChooseFromRowMenu(*list, 0, QString::fromUtf8(menu));
            EXPECT_EQ(actor.acted, 1) << menu;
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << menu;
            return shown;
        };
    };
    const Box boxes[] = {
        {"278 Go and load image.", use("Jump to ...", static_cast<CDialogJump*>(nullptr),
                                       [](CDialogJump& d) { return d.LoadCheck(); })},
        {"277 1563", use("選択（ダイアログ）", static_cast<CDialogRowSelect*>(nullptr),
                         [](CDialogRowSelect& d) { return d.LoadCheck(); })},
    };

    // A restart with the profile holding 0: the jump's box shows cleared; ticked, it is written
    // back at the close.
    Prepare({{"Settings/Load_Dib_after_jump", "0"}});
    StartOn(images);
    Shown shown = boxes[0].use(1, Qt::Key_Return);
    EXPECT_FALSE(shown.checked) << "the profile holds 0";
    EXPECT_TRUE(shown.enabled);
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(Stored("Settings/Load_Dib_after_jump"), "1");

    ASSERT_TRUE(Start({QString::fromStdString(imageFile.string())}));
    Frame().resize(1400, 900);
    Frame().show();
    Spin(20);
    list = Frame().findChild<CZorvelView*>();
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.what);
        // Ticked by the user on the list with image rows.
        shown = box.use(1, Qt::Key_Return);
        EXPECT_TRUE(shown.enabled);
        // A list without image rows: cleared and disabled for this use, which OK ends.
        ASSERT_NO_FATAL_FAILURE(open(tracks));
        shown = box.use(-1, Qt::Key_Return);
        EXPECT_FALSE(shown.checked);
        EXPECT_FALSE(shown.enabled);
        // The next list with image rows: the user's tick.
        ASSERT_NO_FATAL_FAILURE(open(imageFile));
        shown = box.use(-1, Qt::Key_Escape);
        EXPECT_TRUE(shown.checked) << "a second document";
        EXPECT_TRUE(shown.enabled);
    }
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(Stored("Settings/Load_Dib_after_jump"), "1");
}
