#include "widgets/ui/ListViewEx.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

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
