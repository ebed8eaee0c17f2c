// The main window's folder trees as the user sees them: a folder name wider than its tree, and a
// deep folder of the output tree, are reached with the horizontal scroll bar; with the keys
// elsewhere every tree draws its selection in the inactive colours.

#include "AppFixture.h"
#include "browser/ui/FolderTreeView.h"
#include "document/UpdateHints.h"
#include "widgets/ui/ViewRegistry.h"

#include "support/UiWait.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using testsupport::WaitFor;

namespace {

struct FolderTrees : AppFixture {
    const std::string longName = "a_folder_" + std::string(120, 'x') + "_end";

    // The program started inside a folder whose name is wider than the input tree.
    void StartInside()
    {
        const fs::path inside = dir / longName;
        fs::create_directories(inside);
        const fs::path was = fs::current_path();
        fs::current_path(inside);
        const bool started = Start();
        fs::current_path(was);
        ASSERT_TRUE(started);
        Frame().resize(1200, 800);
        Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    }
    CDriveView* Tree(FrameView view) { return qobject_cast<CDriveView*>(Frame().View(view)); }

    // The horizontal scroll bar shows, and at its end the item's text is whole in view.
    static void ExpectReachable(QTreeWidget* tree, QTreeWidgetItem* item, const char* what)
    {
        QScrollBar* bar = tree->horizontalScrollBar();
        EXPECT_TRUE(WaitFor([&] { return bar->isVisible() && bar->maximum() > 0; })) << what;
        bar->setValue(bar->maximum());
        const QRect shown = tree->visualItemRect(item);
        const int text = tree->fontMetrics().horizontalAdvance(item->text(0));
        EXPECT_GE(shown.width(), text) << what;
        EXPECT_LE(shown.right(), tree->viewport()->width()) << what << ": the name's end";
        EXPECT_GT(shown.right(), tree->viewport()->width() - 40) << what;
    }
};

}  // namespace

TEST_F(FolderTrees, ANameWiderThanTheTreeAndADeepFolderAreReachedWithTheScrollBar)
{
    ASSERT_NO_FATAL_FAILURE(StartInside());
    CDriveView* input = Tree(FrameView::InputFolders);
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(WaitFor([&] {
        return input->currentItem() && input->currentItem()->text(0).toStdString() == longName;
    }));
    ASSERT_LT(input->viewport()->width(),
              input->fontMetrics().horizontalAdvance(QString::fromStdString(longName)));
    ExpectReachable(input, input->currentItem(), "input tree");

    // A folder many levels down, chosen for the output tree as its folder bar does.
    fs::path deep = dir.Path();
    for (char c = 'a'; c <= 'p'; ++c)
        deep /= std::string("level_") + c;
    fs::create_directories(deep);
    CDriveView* output = Tree(FrameView::OutputFolders);
    ASSERT_NE(output, nullptr);
    const TextPair pair{deep.string(), "*.*"};
    Doc().UpdateAllViews(nullptr, HINT_DOUT_SELECT_FOLDER, &pair);
    ASSERT_TRUE(WaitFor(
        [&] { return output->currentItem() && output->currentItem()->text(0) == "level_p"; }));
    ExpectReachable(output, output->currentItem(), "output tree");
}

// Every tree of the main window: its selection in the highlight while it has the keys, in the
// button face (not the highlight) while another view has them.
TEST_F(FolderTrees, WithTheKeysElsewhereEveryTreeDrawsItsSelectionInTheInactiveColours)
{
    ASSERT_NO_FATAL_FAILURE(StartInside());
    const QList<QTreeWidget*> trees = Frame().findChildren<QTreeWidget*>();
    ASSERT_EQ(trees.size(), 2);
    QWidget* elsewhere = Frame().View(FrameView::RowList);
    ASSERT_NE(elsewhere, nullptr);
    for (QTreeWidget* tree : trees) {
        const QString name = tree->objectName();
        ASSERT_TRUE(WaitFor([&] { return tree->currentItem() != nullptr; })) << name.toStdString();
        QTreeWidgetItem* item = tree->currentItem();
        tree->scrollToItem(item);
        tree->horizontalScrollBar()->setValue(0);
        const QColor active = tree->palette().color(QPalette::Active, QPalette::Highlight);
        // The platform's tree draws it in the button face.
        const QColor inactive = tree->palette().color(QPalette::Active, QPalette::Button);
        ASSERT_NE(active, inactive) << name.toStdString();
        // How many pixels of the item's row on the screen are of each colour.
        const auto count = [&](const QColor& colour) {
            QApplication::processEvents();
            const QRect row = tree->visualItemRect(item);
            const QPoint at = tree->viewport()->mapTo(&Frame(), row.topLeft());
            const QImage shot =
                Frame()
                    .screen()
                    ->grabWindow(Frame().winId(), at.x(), at.y(),
                                 std::min(row.width(), tree->viewport()->width() - row.left()),
                                 row.height())
                    .toImage();
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    n += QColor(shot.pixel(x, y)) == colour;
            return n;
        };
        tree->setFocus();
        ASSERT_TRUE(WaitFor([&] { return tree->hasFocus(); })) << name.toStdString();
        EXPECT_GT(count(active), 20) << name.toStdString() << " with the keys";
        elsewhere->setFocus();
        ASSERT_TRUE(WaitFor([&] { return !tree->hasFocus(); })) << name.toStdString();
        EXPECT_EQ(count(active), 0) << name.toStdString() << " with the keys elsewhere";
        EXPECT_GT(count(inactive), 20) << name.toStdString() << " with the keys elsewhere";
    }
}
