// The program's own windows offscreen: every drawing tool's figure drawn with the mouse on a
// loaded image row, registered with Space and saved; then each figure edited in each edit mode
// and taken back with Backspace, registered again: the point file is the same line by line.

#include "../../image/ImageFileUtil.h"
#include "app/AppFixture.h"
#include "figure/Element.h"
#include "figure/ToolTable.h"
#include "imageview/ImageEditController.h"
#include "imageview/ui/CiliaView.h"
#include "platform/Text.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "widgets/ui/ViewRegistry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace {

struct RoundTrip : AppFixture {
    CCiliaView* image = nullptr;
    CZorvelView* rows = nullptr;

    void SetUp() override
    {
        for (const char* name : {"a.bmp", "b.bmp"}) {
            CDib dib;
            ASSERT_EQ(imagefile::MakeImage(dib, 200, 150, 8, 7)->SaveAsMappedBmp(dir / name), 1);
        }
        const auto path = dir / "rows.zvh";
        testsupport::WriteFile(path,
                               "data number    number of points\r\n"
                               "         0              0 [a.bmp ]\r\n"
                               "         1              0 [b.bmp ]\r\n");
        ASSERT_TRUE(Start({QString::fromStdString(path.string())}));
        image = qobject_cast<CCiliaView*>(Frame().View(FrameView::ImageView));
        rows = qobject_cast<CZorvelView*>(Frame().View(FrameView::RowList));
        ASSERT_NE(image, nullptr);
        ASSERT_NE(rows, nullptr);
        Frame().resize(1200, 900);
        Frame().show();
        Doc().m_strInputDir = dir.Path().string() + "/";
        Doc().m_bConfirmRegistration = 0;
        Doc().m_nPenWidth = 1;
        QApplication::processEvents();
    }

    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), image->viewport()->mapToGlobal(QPointF(at)), button,
                          buttons, mods);
        QApplication::sendEvent(image->viewport(), &event);
    }
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void Click(QPoint at) { Drag(at, at); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(image, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(image, &release);
    }
    CImageEditController& Edit() { return image->Cilia().Edit(); }
    // The rows of the point file the program writes: the lines after the header line.
    std::vector<std::string> Saved(const char* name)
    {
        const auto path = dir / name;
        EXPECT_EQ(Doc().WritePointFile(path.string(), nullptr, 0), 1);
        const std::string text = platform::DecodeText(testsupport::ReadFile(path));
        std::vector<std::string> lines;
        bool header = false;
        for (std::string_view line : platform::SplitLines(text)) {
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (header && !line.empty())
                lines.emplace_back(line);
            header = header || line == "data number    number of points";
        }
        return lines;
    }
};

}  // namespace

TEST_F(RoundTrip, DrawnFiguresRegisterWithSpaceAndEditsUndoneSaveTheSameFile)
{
    rows->Logic().OnLButtonDblClk(0);
    ASSERT_NE(image->Cilia().GetDisplayedImage(), nullptr);
    ASSERT_EQ(image->Cilia().Zoom(), 1.0);
    image->setFocus();
    Doc().SetActiveLayer(LAYER_BMP);
    // At zoom 1 without scrolling a client point (x, y) is the image point at row y, column x.
    Trigger(ID_FIG_DOT);
    Click({20, 30});
    Trigger(ID_FIG_LINE);
    Drag({40, 20}, {70, 60});
    Trigger(ID_FIG_BOX);
    Drag({100, 50}, {110, 54});
    Trigger(ID_FIG_ELLIPSE);
    Drag({150, 40}, {160, 60});
    Trigger(ID_FIG_TSHAPE);
    Drag({40, 100}, {50, 120});
    Trigger(ID_FIG_HSHAPE);
    Drag({100, 100}, {100, 120});
    Trigger(ID_FIG_CHAIN);
    Click({150, 100});
    Click({160, 110});
    Click({170, 105});
    Key(Qt::Key_Tab);
    EXPECT_EQ(*Doc().GetChainSlot(ID_FIG_CHAIN, LAYER_BMP), nullptr) << "Tab ends the chain";

    Key(Qt::Key_Space);
    const std::vector<std::string> first = Saved("first.zvh");
    // Points are (row, column) times 1000. The box is centred on its start with the end as a
    // corner: its position, the middle of its lower side and its corner. The ellipse is its
    // surrounding box's. The T-shape: the crossing, the stem's end, and the crossing plus the
    // unturned size. A rubber figure is made at the first move, here the middle of the drag:
    // the H-shape's anchor is the middle of (100, 100) and (110, 100); the end then drags its
    // handle, the bar ends at row 120.
    const std::vector<std::string> expected = {
        "         0             18 [a.bmp ]",
        "0: 30000 20000 d",  // Dot
        "1: 20000 40000 l",  // Line
        "2: 60000 70000 L",
        "3: 50000 100000 x",  // Box
        "4: 54000 100000",
        "5: 54000 110000 X",
        "6: 40000 150000 p",  // Ellipse
        "7: 60000 150000",
        "8: 60000 160000 P",
        "9: 100000 40000 u",  // T-Shape
        "10: 120000 40000",
        "11: 120000 50000 U",
        "12: 105000 100000 h",  // H-Shape
        "13: 105000 100000",
        "14: 120000 100000 H",
        "15: 100000 150000 c",  // Chain
        "16: 110000 160000",
        "17: 105000 170000 C",
        "         1              0 [b.bmp ]",
    };
    ASSERT_EQ(first.size(), expected.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], expected[i]) << "line " << i;

    // Back to the image with its figures; every figure in every edit mode, each taken back.
    ASSERT_EQ(rows->Logic().m_nLoadedRow, 1);
    rows->Logic().OnLButtonDblClk(0);
    ASSERT_FALSE(Doc().m_visibleFigures.empty());
    int edits = 0;
    for (int mode : {ID_CMD_SELECT_EXPAND, ID_CMD_SELECT_EXPAND + 1, ID_CMD_SELECT_EXPAND + 2,
                     ID_CMD_SELECT_EXPAND + 3, ID_CMD_SELECT_VEXPAND, ID_CMD_REPAINT,
                     ID_CMD_COPYMOVE, ID_CMD_ERASE}) {
        const FigureList figures = Doc().m_visibleFigures;
        for (CElement* f : figures) {
            Trigger(mode);
            const ViewPoint handle = Edit().HandlePointOf(f);
            const QPoint at(handle.x, handle.y);
            Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
            ASSERT_EQ(image->Cilia().m_pPickedFigure, f) << mode << " kind " << f->GetKind();
            Drag(at, at + QPoint(7, 4));
            ++edits;
            Key(Qt::Key_Backspace);
        }
    }
    EXPECT_GT(edits, 8);
    // The edits marked the kinds for registration: Space stores them into the row again.
    EXPECT_EQ(Doc().FindToolEntry(ID_FIG_BOX, LAYER_BMP)->selected, 1);
    Key(Qt::Key_Space);
    EXPECT_EQ(Saved("second.zvh"), first);
}

// Shift+Erase on a chain's middle point takes its tail; one Undo brings the tail back, and the
// screen shows the link to the restored point at once, as it did before the erase.
TEST_F(RoundTrip, UndoOfAShiftEraseDrawsTheRestoredLinkAtOnce)
{
    rows->Logic().OnLButtonDblClk(0);
    ASSERT_NE(image->Cilia().GetDisplayedImage(), nullptr);
    ASSERT_EQ(image->Cilia().Zoom(), 1.0);
    image->setFocus();
    Doc().SetActiveLayer(LAYER_BMP);
    Trigger(ID_FIG_CHAIN);
    for (int x : {30, 55, 80, 105, 130})
        Click({x, 70});
    Key(Qt::Key_Tab);
    ASSERT_EQ(Doc().m_visibleFigures.size(), 5u);
    CElement* third = Doc().m_visibleFigures[2];
    ASSERT_NE(third->GetNext(), nullptr);

    // What the screen shows of the view once the queued paints are done.
    QWidget* port = image->viewport();
    const auto onScreen = [&] {
        QApplication::processEvents();
        const QPoint at = port->mapTo(port->window(), QPoint(0, 0));
        return port->screen()
            ->grabWindow(port->window()->winId(), at.x(), at.y(), 200, 150)
            .toImage();
    };
    Trigger(ID_CMD_ERASE);
    Mouse(QEvent::MouseMove, {180, 130}, Qt::NoButton, Qt::NoButton);
    const QImage before = onScreen();
    // The middle of the segment 3-4 carries the chain's line.
    const QPoint mid(92, 70);
    ASSERT_NE(before.pixel(mid), before.pixel(mid + QPoint(0, 6))) << "the link is drawn";

    // The pointer on the third point picks it; the view shows its guide line.
    const ViewPoint handle = Edit().HandlePointOf(third);
    const QPoint at(handle.x, handle.y);
    Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(image->Cilia().m_pPickedFigure, third);
    onScreen();
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    ASSERT_EQ(third->GetNext(), nullptr) << "the tail is erased";
    ASSERT_EQ(Doc().m_visibleFigures.size(), 3u);
    EXPECT_NE(onScreen().pixel(mid), before.pixel(mid)) << "the link is gone";

    Key(Qt::Key_Backspace);
    ASSERT_EQ(Doc().m_visibleFigures.size(), 5u);
    ASSERT_NE(third->GetNext(), nullptr);
    Mouse(QEvent::MouseMove, {180, 130}, Qt::NoButton, Qt::NoButton);
    const QImage after = onScreen();
    EXPECT_EQ(QColor(after.pixel(mid)).name().toStdString(),
              QColor(before.pixel(mid)).name().toStdString());
    EXPECT_TRUE(after == before) << "the view after Undo is the view before the erase";
}
