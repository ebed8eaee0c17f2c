// The row list window offscreen: the rows of a point file through the model, check marks and
// their state images, the column order per pane, the chain severing dialog, and the list in the
// main window.

#include "app/AppFixture.h"
#include "document/DocFakes.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ChainSeverDialog.h"
#include "rowlist/ui/RowListArt.h"
#include "rowlist/ui/RowListModel.h"
#include "rowlist/ui/ZorvelView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

struct ViewFixture : ::testing::Test {
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    FakeHost host;
    CZorvelDoc doc{&host};
    CZorvelView view{doc};

    ViewFixture()
    {
        doc.OnNewDocument();
        const auto path = dir / "tracks.zvh";
        testsupport::WriteFile(path,
                               testsupport::ReadFile(testsupport::DataPath("rowlist/tracks.zvh")));
        EXPECT_TRUE(doc.OpenDocumentFile(path.string(), 0));
        ui.Clear();
        view.resize(900, 400);
        view.show();
        QApplication::processEvents();
    }
    QString Text(int row, int column) const
    {
        return view.model()->index(row, column).data().toString();
    }
    int State(int row) const { return view.model()->index(row, 0).data(StateImageRole).toInt(); }
    int Row(const char* name) const
    {
        const QModelIndexList found =
            view.model()->match(view.model()->index(0, 1), Qt::DisplayRole, QString::fromUtf8(name),
                                1, Qt::MatchExactly);
        return found.isEmpty() ? -1 : found.front().row();
    }
};

using ZorvelView = ViewFixture;

}  // namespace

TEST_F(ZorvelView, ShowsTheRowsOfThePointFile)
{
    const QAbstractItemModel* model = view.model();
    ASSERT_EQ(model->rowCount(), 26);
    ASSERT_EQ(model->columnCount(), 18);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "    Number");
    EXPECT_EQ(model->headerData(10, Qt::Horizontal).toString(), "コメント(ここをクリック)");
    // The widths of the table, widened alike for a font wider than 6-pixel characters.
    const double scale = view.columnWidth(0) / 95.0;
    EXPECT_GE(scale, 1.0);
    EXPECT_NEAR(view.columnWidth(10), 200 * scale, 1.0);
    EXPECT_GE(view.columnWidth(5), 30 * scale - 1.0);
    EXPECT_EQ(view.FirstColumnFormat(), 1);
    EXPECT_EQ(view.ColumnFormat(3), 1);
    EXPECT_EQ(view.ColumnFormat(10), 0);

    const int full = Row("img_003.bmp");
    ASSERT_GE(full, 0);
    const QStringList texts = {"103", "img_003.bmp", "fld1", "3", "Tb", "2", "2", "1", "3", "2",
                               "",    "2",           "1",    "1", "1",  "1", "1", "1"};
    for (int c = 0; c < 18; ++c)
        EXPECT_EQ(Text(full, c), texts[c]) << c;
    EXPECT_EQ(Text(Row("img_001.bmp"), 10), "still 1");
    const int cell = Row("*Cell_00003");
    EXPECT_EQ(Text(cell, 5), "Box");
    EXPECT_EQ(Text(cell, 10), "clip.avi<1> - clip.avi<10>");
    const int last = model->rowCount() - 1;
    EXPECT_EQ(Text(last - 1, 1), "Select Image");
    EXPECT_EQ(Text(last, 1), "No. Intval");
    EXPECT_EQ(Text(last, 0), "+1");
    // The kind's picture beside the number; the state image of its kind.
    EXPECT_FALSE(model->index(full, 0).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(State(full), 1);
    EXPECT_EQ(State(0), 9);
    EXPECT_EQ(view.StateImages().size(), 16);
    // What the list draws: the number right-aligned, a text cut to its column.
    std::vector<int> align;
    const std::vector<std::string> drawn = view.DrawnTexts(cell, &align);
    EXPECT_EQ(drawn[0], "200");
    EXPECT_EQ(align[0], 1);
    EXPECT_EQ(drawn[5], "Box") << "fits its column";
}

TEST_F(ZorvelView, CheckingARowChangesItsStateImage)
{
    const int full = Row("img_003.bmp");
    QSignalSpy changed(view.model(), &QAbstractItemModel::dataChanged);
    view.Logic().ToggleRowCheck(full);
    EXPECT_EQ(State(full), 2);
    // The change notice goes out once per pass of the event loop, for every row changed.
    view.Logic().ToggleRowCheck(full + 2);
    view.Logic().ToggleRowCheck(full + 1);
    EXPECT_TRUE(changed.isEmpty());
    QApplication::processEvents();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), full);
    EXPECT_EQ(changed.front().at(1).toModelIndex().row(), full + 2);
    view.Logic().ToggleRowCheck(full + 2);
    view.Logic().ToggleRowCheck(full + 1);
    // The checks of a pane's request go through the document.
    WorkRowRequest request{0, 2};
    doc.UpdateAllViews(nullptr, HINT_TOGGLE_WORK_ROW_CHECKS, &request);
    EXPECT_EQ(State(Row("img_000.bmp")), 10);
    // The drawn image follows: the state picture of a checked row differs from an unchecked.
    const QImage checked = RowStateImages().at(1).toImage();
    const QImage plain = RowStateImages().at(0).toImage();
    EXPECT_NE(checked, plain);
    view.Logic().ToggleRowCheck(full);
    EXPECT_EQ(State(full), 1);
}

TEST_F(ZorvelView, ColumnOrderFollowsThePaneKind)
{
    QHeaderView* header = view.horizontalHeader();
    auto visualOrder = [&] {
        std::array<int, 18> order{};
        for (int v = 0; v < 18; ++v)
            order[static_cast<std::size_t>(v)] = header->logicalIndex(v);
        return order;
    };
    int kind = 6;
    doc.UpdateAllViews(nullptr, HINT_TOOL_PANE_SWITCHED, &kind);
    EXPECT_EQ(visualOrder(), ColumnOrderOf(6));
    kind = 7;
    doc.UpdateAllViews(nullptr, HINT_TOOL_PANE_SWITCHED, &kind);
    EXPECT_EQ(visualOrder(), ColumnOrderOf(7));
    kind = 2;
    doc.UpdateAllViews(nullptr, HINT_TOOL_PANE_SWITCHED, &kind);
    EXPECT_EQ(visualOrder(), ColumnOrderOf(0));
    // The texts stay with their columns.
    EXPECT_EQ(Text(Row("img_003.bmp"), 4), "Tb");
}

TEST_F(ZorvelView, RowsAddedAndSelection)
{
    const int before = view.model()->rowCount();
    QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
    const std::string more =
        "data number    number of points\r\n"
        "       300              0 [later.bmp ]\r\n";
    testsupport::WriteFile(dir / "more.zvh", more);
    ASSERT_TRUE(doc.OpenDocumentFile((dir / "more.zvh").string(), 1));
    EXPECT_EQ(view.model()->rowCount(), before + 1);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(Text(before - 2, 1), "later.bmp");
    // The multi-row selection becomes the document's selection queue.
    view.selectionModel()->select(
        QItemSelection(view.model()->index(1, 0), view.model()->index(3, 17)),
        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    doc.UpdateAllViews(nullptr, HINT_SELECTION_CHANGED);
    EXPECT_EQ(doc.m_selectedRows, (std::vector<int>{1, 2, 3}));
    view.Logic().MarkRowLoaded(5);
    EXPECT_TRUE(view.selectionModel()->isRowSelected(5, {}));
    view.Logic().ReleaseLoadedRow();
    EXPECT_FALSE(view.selectionModel()->isRowSelected(5, {}));
    // The top row is remembered for the point file.
    view.scrollToBottom();
    QApplication::processEvents();
    doc.UpdateAllViews(nullptr, HINT_GET_TOP_INDEX);
    EXPECT_GT(theProcessParams.zorvel_view_top_index, 0);
    theProcessParams.zorvel_view_top_index = 0;
}

TEST_F(ZorvelView, ChainSeverDialog)
{
    CDialogChainSever dialog;
    ChainSeverSettings settings{10, 10, 0, 0};
    dialog.Show(settings);
    EXPECT_EQ(dialog.Frames()->text(), "10");
    EXPECT_EQ(dialog.PieceFrames()->text(), "10");
    EXPECT_EQ(dialog.Methods()->checkedId(), 0);
    EXPECT_FALSE(dialog.AskEach()->isChecked());
    // A value outside 1 .. 2147483647 keeps the dialog open with the message.
    for (const char* bad : {"0", "-3", "abc", "2147483648"}) {
        dialog.PieceFrames()->setText(bad);
        EXPECT_FALSE(dialog.Read(settings)) << bad;
    }
    EXPECT_EQ(ui.messages.size(), 4u);
    dialog.PieceFrames()->setText("3");
    dialog.Methods()->button(2)->setChecked(true);
    dialog.AskEach()->setChecked(true);
    ASSERT_TRUE(dialog.Read(settings));
    EXPECT_EQ(settings.pieceFrames, 3);
    EXPECT_EQ(settings.method, 2);
    EXPECT_EQ(settings.askEach, 1);
    // Run modally and answered with OK.
    ChainSeverSettings asked{8, 4, 1, 0};
    QTimer::singleShot(0, [&dialog] { dialog.accept(); });
    ASSERT_TRUE(dialog.Ask(asked));
    EXPECT_EQ(asked.method, 1);
    EXPECT_EQ(asked.pieceFrames, 4);
    QTimer::singleShot(0, [&dialog] { dialog.reject(); });
    EXPECT_FALSE(dialog.Ask(asked));
}

// The row list in the main window's left column, on the document the program opened.
struct MainWindowRows : AppFixture {};

TEST_F(MainWindowRows, TheMainWindowShowsTheRowList)
{
    const auto path = dir / "tracks.zvh";
    testsupport::WriteFile(path,
                           testsupport::ReadFile(testsupport::DataPath("rowlist/tracks.zvh")));
    ASSERT_TRUE(Start({QString::fromStdString(path.string())}));
    auto* list = qobject_cast<CZorvelView*>(Frame().View(FrameView::RowList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 26);
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), "clip.avi");
    // Switching the tool pane reorders the columns.
    Frame().SwitchToolPane(6);
    EXPECT_EQ(list->horizontalHeader()->logicalIndex(3), 4);
    Frame().SwitchToolPane(0);
    EXPECT_EQ(list->horizontalHeader()->logicalIndex(3), 3);
    // A new document empties the list to its two special rows.
    Doc().OnNewDocument();
    EXPECT_EQ(list->model()->rowCount(), 2);
}
