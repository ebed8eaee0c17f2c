#include "widgets/ui/ListViewEx.h"

#include "support/UiWait.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct ListFixture : ::testing::Test {
    QStandardItemModel model{3, 3};
    CListViewEx view;
    void SetUp() override
    {
        const char* rows[3][3] = {{"row one", "12", "a comment that is much too long"},
                                  {"2", "", "short"},
                                  {"a label that is far too long for it", "3", ""}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QString::fromUtf8(rows[r][c])));
        view.setModel(&model);
        view.SetColumnFormat(1, 1);  // right
        view.SetColumnFormat(2, 2);  // centre
        for (int c = 0; c < 3; ++c)
            view.setColumnWidth(c, 110);
        view.resize(600, 200);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        QApplication::processEvents();
    }
};

}  // namespace

using ListViewEx = ListFixture;

TEST_F(ListViewEx, LongTextsAreCutAndKeepTheAlignmentBefore)
{
    std::vector<int> align;
    const auto texts = view.DrawnTexts(0, &align);
    EXPECT_EQ(texts[0], "row one");
    EXPECT_EQ(texts[1], "12");
    EXPECT_EQ(texts[2].substr(texts[2].size() - 3), "...");
    EXPECT_LT(texts[2].size(), std::string("a comment that is much too long").size());
    EXPECT_EQ(align[1], 1);
    EXPECT_EQ(align[2], 1);  // cut: it takes column 1's alignment

    const auto second = view.DrawnTexts(1, &align);
    EXPECT_TRUE(second[1].empty());
    EXPECT_EQ(align[2], 2);  // not cut: its own

    const auto third = view.DrawnTexts(2);
    EXPECT_EQ(third[0].substr(third[0].size() - 3), "...");

    // A column so narrow that not even the first character fits keeps that one.
    view.setColumnWidth(2, 4);
    EXPECT_EQ(view.DrawnTexts(1)[2], "s...");
}

TEST_F(ListViewEx, TheSelectionReachesTheRightEdgeOnlyWhileFocused)
{
    view.selectRow(1);
    ASSERT_TRUE(view.hasFocus());
    EXPECT_TRUE(view.IsRowDrawnSelected(1));
    EXPECT_FALSE(view.IsRowDrawnSelected(0));
    QImage shot = view.viewport()->grab().toImage();
    const int y = view.rowViewportPosition(1) + view.rowHeight(1) / 2;
    const QColor highlight = view.palette().color(QPalette::Active, QPalette::Highlight);
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 3, y)), highlight);
    EXPECT_EQ(QColor(shot.pixel(view.columnWidth(0) + 20, y)), highlight);

    // Another window takes the focus: the row is drawn unselected unless shown always.
    QLineEdit other;
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(view.IsRowDrawnSelected(1));
    view.SetShowSelectionAlways(true);
    EXPECT_TRUE(view.IsRowDrawnSelected(1));
    view.SetShowSelectionAlways(false);
    model.item(1, 0)->setData(true, DropHighlightRole);
    EXPECT_TRUE(view.IsRowDrawnSelected(1));
}

TEST_F(ListViewEx, LabelsAreEditedOnlyWhenAllowed)
{
    auto editorOpen = [&] {
        auto* editor = view.viewport()->findChild<QLineEdit*>();
        return editor && editor->isVisible();
    };
    view.setCurrentIndex(model.index(0, 0));
    view.edit(model.index(0, 0));
    EXPECT_FALSE(editorOpen());
    view.SetLabelEditAllowed(true);
    view.edit(model.index(0, 0));
    EXPECT_TRUE(editorOpen());
}

// F2 on a row whose comment cell is current: a list of whole rows edits the row's label, a
// list of cells the cell, and a list without label editing (the file lists) nothing.
TEST_F(ListViewEx, TheEditKeyEditsTheLabelOfAWholeRow)
{
    const struct {
        bool labelEdit, fullRow;
        int editedColumn;  // -1: no editor
    } cases[] = {{true, true, 0}, {true, false, 2}, {false, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.labelEdit << c.fullRow);
        view.SetLabelEditAllowed(c.labelEdit);
        view.SetFullRowSelect(c.fullRow);
        view.setFocus();
        view.setCurrentIndex(model.index(1, 2));
        QTest::keyClick(&view, Qt::Key_F2);
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(view.indexWidget(model.index(1, column)) != nullptr, column == c.editedColumn)
                << "column " << column;
        if (QWidget* editor = QApplication::focusWidget(); editor && view.isAncestorOf(editor))
            QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
    }
}

TEST_F(ListViewEx, StateImagesAndFullRowSelection)
{
    QPixmap check(12, 12);
    check.fill(Qt::red);
    view.SetStateImages({check});
    model.item(0, 0)->setData(1, StateImageRole);
    EXPECT_EQ(view.LabelWidth(0), view.columnWidth(0) - 12);
    QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(3, view.rowViewportPosition(0) + 3)), QColor(Qt::red));

    EXPECT_TRUE(view.GetFullRowSelect());
    EXPECT_FALSE(view.SetFullRowSelect(true));
    EXPECT_TRUE(view.SetFullRowSelect(false));
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_TRUE(view.SetFullRowSelect(true));

    view.SetColumnOrder({0, 2, 1});
    EXPECT_EQ(view.horizontalHeader()->visualIndex(2), 1);
    CListCtrlEx control;
    control.setModel(&model);
    control.SetColumnOrder({0, 2, 1});
    EXPECT_EQ(control.horizontalHeader()->visualIndex(2), 2);
    control.SetLabelEditAllowed(false);
    EXPECT_FALSE(control.LabelEditAllowed());
}

namespace {

// A list of three rows in three columns of 110 pixels, in a window wider than the columns, with
// the keyboard.
struct ShownList {
    QStandardItemModel model{3, 3};
    std::unique_ptr<CListViewEx> view;

    explicit ShownList(std::unique_ptr<CListViewEx> list) : view(std::move(list))
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("%1.%2").arg(r).arg(c)));
        view->setModel(&model);
        for (int c = 0; c < 3; ++c)
            view->setColumnWidth(c, 110);
        view->resize(600, 200);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        QApplication::setActiveWindow(view.get());
        view->setFocus();
        EXPECT_TRUE(testsupport::WaitFor([&] { return view->hasFocus(); }, 5000));
    }

    void ClickRow(int row, int column)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(model.index(row, column)).center());
    }

    // The viewport as the screen shows it now: the pixels the window holds after the repaints
    // its clicks asked for, not a paint of the whole list made for the picture.
    QImage OnScreen() const
    {
        testsupport::WaitFor([] { return false; }, 100);
        const QPoint at = view->viewport()->mapTo(view.get(), QPoint());
        return view->screen()
            ->grabWindow(view->winId(), at.x(), at.y(), view->viewport()->width(),
                         view->viewport()->height())
            .toImage();
    }

    int Middle(int row) const { return view->rowViewportPosition(row) + view->rowHeight(row) / 2; }
};

struct ListKind {
    const char* name;
    std::function<std::unique_ptr<CListViewEx>()> make;
    // The selection band reaches the window's right edge (else it ends with the columns).
    bool toClientEdge;
};

const ListKind kListKinds[] = {
    {"a list of the main window", [] { return std::make_unique<CListViewEx>(); }, true},
    {"a list on a dialog or bar", [] { return std::make_unique<CListCtrlEx>(); }, false},
};

}  // namespace

// Two rows clicked one after the other in a list that has the keys: the second row's band on
// the screen reaches the window's right edge in a list of the main window and ends with the
// columns on a dialog's or bar's list, and no trace of the first row's band is left.
TEST(ListBands, AClickedRowsBandOnTheScreen)
{
    for (const ListKind& kind : kListKinds) {
        SCOPED_TRACE(kind.name);
        ShownList list(kind.make());
        list.ClickRow(0, 0);
        list.ClickRow(2, 1);
        const QImage shot = list.OnScreen();
        ASSERT_FALSE(shot.isNull());
        const QColor highlight = list.view->palette().color(QPalette::Active, QPalette::Highlight);
        // Right in the second column, clear of its short text.
        const int edge = shot.width() - 3, inColumns = 2 * list.view->columnWidth(0) - 5;
        EXPECT_EQ(QColor(shot.pixel(inColumns, list.Middle(2))), highlight);
        EXPECT_EQ(QColor(shot.pixel(edge, list.Middle(2))) == highlight, kind.toClientEdge);
        EXPECT_NE(QColor(shot.pixel(inColumns, list.Middle(0))), highlight);
        EXPECT_NE(QColor(shot.pixel(edge, list.Middle(0))), highlight);
    }
}

// Ctrl+A is no key of the lists: the rows chosen stay as they were.
TEST(ListBands, CtrlASelectsNothing)
{
    for (const ListKind& kind : kListKinds) {
        SCOPED_TRACE(kind.name);
        ShownList list(kind.make());
        list.ClickRow(1, 0);
        QTest::keyClick(list.view.get(), Qt::Key_A, Qt::ControlModifier);
        const QModelIndexList rows = list.view->selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front().row(), 1);
    }
}

// Typing searches the labels (the first column) whichever cell was clicked last: with a row's
// name cell clicked, a name's letter finds nothing and the row stays, a label's first character
// takes the row of that label.
TEST(ListBands, TypingSearchesTheLabelsWhicheverCellWasClicked)
{
    const struct {
        const char* typed;
        int row;
    } cases[] = {{"g", 0}, {"4", 2}, {"2", 1}, {"e", 0}};
    for (const ListKind& kind : kListKinds)
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.typed);
            // A fresh list each time: its typing starts a new search.
            ShownList list(kind.make());
            const char* texts[3][2] = {{"1", "e.bmp"}, {"2", "g.bmp"}, {"4", "h.bmp"}};
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 2; ++col)
                    list.model.item(r, col)->setText(QString::fromUtf8(texts[r][col]));
            list.ClickRow(0, 1);
            QTest::keyClicks(list.view.get(), QString::fromUtf8(c.typed));
            const QModelIndexList rows = list.view->selectionModel()->selectedRows();
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows.front().row(), c.row);
            EXPECT_EQ(list.view->currentIndex().row(), c.row);
            if (c.row == 0)  // nothing found: the clicked cell stays current
                EXPECT_EQ(list.view->currentIndex().column(), 1);
        }
}
