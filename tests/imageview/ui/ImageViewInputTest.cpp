// The image view's mouse, keys, cursor and playback offscreen: figures drawn with the mouse at
// known points, and a movie played with Shift+Down until Shift is released.

#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/KeyState.h"
#include "figure/Line.h"
#include "imageview/ImageEditController.h"
#include "imageview/ui/CiliaView.h"
#include "imageview/ui/ImageViewBars.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"
#include "widgets/ui/LockKeys.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class FastBars : public CImageViewBars {
public:
    int SpeedIntervalMs() const override { return 2; }
};

// The row list's part in playback: each row is a movie frame, loaded when it becomes current.
class MovieRows : public CDocObserver {
public:
    MovieRows(CZorvelDoc& doc, CCiliaViewLogic& view, int rows)
        : m_doc(doc), m_view(view), m_rows(rows)
    {
        doc.AddObserver(this);
    }
    ~MovieRows() override { m_doc.RemoveObserver(this); }
    void Select(int row)
    {
        m_doc.m_nCurRow = row;
        m_doc.m_nRowBelow = row + 1 < m_rows ? row + 1 : -1;
        m_doc.m_nRowAbove = row > 0 ? row - 1 : -1;
        if (m_doc.SeekMovieFrame(row) && m_view.LoadImage(nullptr, 0)) {
            const CDib* shown = m_view.GetDisplayedImage();
            shownRows.push_back(row);
            greys.push_back(shown->RowPtr(shown->GetHeight() / 2)[shown->GetWidth() / 2]);
        }
    }
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
    {
        if (hint == HINT_SELECT_CURRENT_ROW)
            Select(m_doc.m_nCurRow);
    }
    std::vector<int> shownRows;
    std::vector<int> greys;

private:
    CZorvelDoc& m_doc;
    CCiliaViewLogic& m_view;
    int m_rows;
};

struct InputFixture : ::testing::Test {
    InputFixture() : view(doc)
    {
        view.resize(420, 320);
        view.show();
        view.Cilia().OnInitialUpdate();
        doc.m_nPenWidth = 1;
        QApplication::processEvents();
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), button,
                          buttons, mods);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent event(type, key, mods);
        QApplication::sendEvent(&view, &event);
    }
    CImageEditController& Edit() { return view.Cilia().Edit(); }

    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    CZorvelDoc doc;
    CCiliaView view;
};

}  // namespace

TEST_F(InputFixture, TheMouseDrawsAndEditsAtTheZoomedImagePoints)
{
    view.Cilia().ChangeZoom(6);  // x2.0
    view.horizontalScrollBar()->setValue(30);
    view.verticalScrollBar()->setValue(10);
    doc.SetActiveLayer(LAYER_BMP);
    Edit().RunCommand(ID_FIG_BOX);
    Mouse(QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::BitmapCursor);  // our own drawing cursor
    Drag({70, 50}, {90, 62});
    CFigureList* boxes = doc.GetFigureList(ID_FIG_BOX, LAYER_BMP);
    ASSERT_EQ(boxes->size(), 1u);
    // Logical (100, 60) at x2.0 is image column 49.5, row 29.5; the corner (120, 72) is
    // column 59.5, row 35.5.
    EXPECT_EQ((*boxes)[0]->GetPosition(), Vec2(29.5, 49.5));
    EXPECT_DOUBLE_EQ((*boxes)[0]->GetWidth(), 20.0);
    EXPECT_DOUBLE_EQ((*boxes)[0]->GetHeight(), 12.0);

    // The capture tool moves it; Backspace takes the move back.
    Edit().RunCommand(ID_CMD_CAPTURE + 2);  // Select & Move
    const ViewPoint handle = Edit().HandlePointOf((*boxes)[0]);
    const QPoint at(handle.x - 30, handle.y - 10);
    Drag(at, at + QPoint(20, 10));
    // Taking hold put the pointer on the handle, where the press was; (20, 10) view pixels
    // from there move the box by (5, 10) image pixels.
    EXPECT_EQ((*boxes)[0]->GetPosition(), Vec2(29.5 + 5, 49.5 + 10));
    Key(QEvent::KeyPress, Qt::Key_Backspace);
    EXPECT_EQ((*boxes)[0]->GetPosition(), Vec2(29.5, 49.5));
    // Esc with nothing running asks to unload.
    int released = 0;
    struct Watch : CDocObserver {
        int* n;
        void OnUpdate(CDocObserver*, int hint, const HintPayload&) override
        {
            if (hint == HINT_RELEASE_IMAGE_SOURCES)
                ++*n;
        }
    } watch;
    watch.n = &released;
    doc.AddObserver(&watch);
    Key(QEvent::KeyPress, Qt::Key_Escape);
    doc.RemoveObserver(&watch);
    EXPECT_EQ(released, 1);
}

TEST_F(InputFixture, ShiftDownPlaysEveryFrameOnceAndReleasingShiftStops)
{
    REQUIRE_TOOL("ffmpeg");
    const auto movie = dir / "grey.avi";
    constexpr int kFrames = 40;
    const auto made = testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                            "color=black:size=64x48:rate=25:duration=1.6", "-vf",
                                            "format=gray,geq=lum='mod(7*N,256)'", "-frames:v",
                                            std::to_string(kFrames), "-c:v", "mjpeg", "-q:v", "1",
                                            "-pix_fmt", "yuvj420p", movie.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    ASSERT_EQ(doc.OpenMovieReader(movie.string()), kFrames);
    FastBars bars;
    Edit().SetBars(&bars);
    MovieRows rows(doc, view.Cilia(), kFrames);
    rows.Select(0);
    view.setFocus();

    Key(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(doc.m_bRunning, 1);
    QElapsedTimer waited;
    waited.start();
    while (doc.m_bRunning && waited.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(doc.m_bRunning, 0);
    std::vector<int> expected(kFrames);
    for (int n = 0; n < kFrames; ++n)
        expected[static_cast<std::size_t>(n)] = n;
    ASSERT_EQ(rows.shownRows, expected);
    for (int n = 0; n < kFrames; ++n)
        EXPECT_NEAR(rows.greys[static_cast<std::size_t>(n)], (7 * n) % 256, 3) << n;

    // Backwards while Shift is held; the release stops it on the spot.
    Key(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
    waited.restart();
    while (rows.shownRows.size() < kFrames + 5 && waited.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(doc.m_bRunning, 0);
    const std::size_t stopped = rows.shownRows.size();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(rows.shownRows.size(), stopped);
    EXPECT_LT(stopped, 2u * kFrames);
    Edit().SetBars(&view.Bars());
}

namespace {

// The bars' part in the eye drop and the pixel status: what they were given.
class ColourBars : public CImageViewBars {
public:
    void SetPaintColor(COLORREF color) override { paint.push_back(color); }
    void ShowCursorPixel(Vec2, int, int, COLORREF color) override { cursor.push_back(color); }
    void ShowIntensity(int, COLORREF color) override { intensity.push_back(color); }
    std::vector<COLORREF> paint, cursor, intensity;
};

// A lock-key reader for the length of a test.
class ScopedLocks {
public:
    explicit ScopedLocks(LockKeyState state)
        : m_previous(SetLockKeyReader([state] { return state; }))
    {
    }
    ~ScopedLocks() { SetLockKeyReader(m_previous); }
    ScopedLocks(const ScopedLocks&) = delete;
    ScopedLocks& operator=(const ScopedLocks&) = delete;

private:
    LockKeyReader m_previous;
};

struct CapsState : CKeyState {
    bool IsShiftDown() const override { return false; }
    bool IsCapsLockOn() const override { return true; }
};

}  // namespace

// The right button over a held figure offers the Mode menu: plain items, none ticked, whatever
// the current mode.
TEST_F(InputFixture, TheModeMenuTicksNoItem)
{
    doc.SetActiveLayer(LAYER_BMP);
    Edit().RunCommand(ID_FIG_BOX);
    Drag({40, 40}, {80, 70});
    CFigureList* boxes = doc.GetFigureList(ID_FIG_BOX, LAYER_BMP);
    ASSERT_EQ(boxes->size(), 1u);
    for (int select = ID_CMD_SELECT_EXPAND; select <= ID_CMD_SELECT_VEXPAND; ++select) {
        SCOPED_TRACE(select);
        Edit().RunCommand(select);
        const ViewPoint handle = Edit().HandlePointOf((*boxes)[0]);
        const QPoint at(handle.x, handle.y);
        Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(Edit().HasCapture());
        Mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::LeftButton);
        auto* menu = view.findChild<QMenu*>(QStringLiteral("ModeMenu"));
        ASSERT_NE(menu, nullptr);
        int modeItems = 0;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator())
                break;
            ++modeItems;
            EXPECT_FALSE(item->isCheckable()) << item->text().toStdString();
            EXPECT_FALSE(item->isChecked()) << item->text().toStdString();
        }
        EXPECT_EQ(modeItems, ID_CMD_MODE_LAST - ID_CMD_MODE_FIRST + 1);
        menu->close();
        delete menu;
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        ASSERT_FALSE(Edit().HasCapture());
    }
}

// In H_Expand and V_Expand, and in Expand with Shift, the handle follows the mouse along one
// axis or as a square: after each move the pointer is put back on it, and the next move pulls
// the handle from there. The move that putting the pointer there makes changes nothing; a mode
// change mid-drag puts the pointer on the new mode's handle, and the figure never jumps.
TEST_F(InputFixture, ThePointerStaysOnTheHandleWhereTheHandleCannotFollowTheMouse)
{
    doc.SetActiveLayer(LAYER_BMP);
    struct Case {
        const char* name;
        int select;
        Qt::KeyboardModifiers mods;
        bool put;
    } cases[] = {
        {"H_Expand", ID_CMD_SELECT_EXPAND + 3, Qt::NoModifier, true},
        {"V_Expand", ID_CMD_SELECT_VEXPAND, Qt::NoModifier, true},
        {"Expand with Shift", ID_CMD_SELECT_EXPAND, Qt::ShiftModifier, true},
        {"Expand", ID_CMD_SELECT_EXPAND, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ClearImageFigures();
        Edit().RunCommand(ID_FIG_BOX);
        Drag({60, 60}, {140, 110});
        CFigureList* boxes = doc.GetFigureList(ID_FIG_BOX, LAYER_BMP);
        ASSERT_EQ(boxes->size(), 1u);
        CElement* box = (*boxes)[0];
        Edit().RunCommand(c.select);
        const ViewPoint handle = Edit().HandlePointOf(box);
        QPoint at(handle.x, handle.y);
        Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, c.mods);
        // Taking hold put the pointer on the handle, where the press was; both moves drag.
        const QPoint before = QCursor::pos();
        at += QPoint(6, 9);
        Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, c.mods);
        at += QPoint(6, 9);
        Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, c.mods);
        const ViewPoint held = Edit().HandlePoint();
        if (!c.put) {
            EXPECT_EQ(QCursor::pos(), before);
            Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
            continue;
        }
        ASSERT_EQ(QCursor::pos(), view.viewport()->mapToGlobal(QPoint(held.x, held.y)));
        const double width = box->GetWidth(), height = box->GetHeight();
        // The repositioning's own move, should it come late, changes nothing.
        Mouse(QEvent::MouseMove, QPoint(held.x, held.y), Qt::NoButton, Qt::LeftButton, c.mods);
        EXPECT_DOUBLE_EQ(box->GetWidth(), width);
        EXPECT_DOUBLE_EQ(box->GetHeight(), height);
        // From the handle, the mouse pulls it by its own movement: (5, 5) view pixels at x1.0
        // widen the bar side by 2 * 5 (H_Expand: W, V_Expand: H, the square: both).
        at = QPoint(held.x + 5, held.y + 5);
        Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, c.mods);
        EXPECT_NEAR(box->GetWidth(), c.select == ID_CMD_SELECT_VEXPAND ? width : width + 10, 2.0);
        EXPECT_NEAR(box->GetHeight(), c.select == ID_CMD_SELECT_EXPAND + 3 ? height : height + 10,
                    2.0);
        EXPECT_EQ(QCursor::pos(), view.viewport()->mapToGlobal(
                                      QPoint(Edit().HandlePoint().x, Edit().HandlePoint().y)));

        // A mode change mid-drag puts the pointer on the new mode's handle without changing the
        // box; the move that putting it there makes changes nothing, and the next move pulls
        // the new handle from there.
        const QPoint onHandle = QCursor::pos();
        const bool toV = c.select != ID_CMD_SELECT_VEXPAND;
        Key(QEvent::KeyPress, toV ? Qt::Key_V : Qt::Key_H);
        const double w2 = box->GetWidth(), h2 = box->GetHeight();
        const ViewPoint other = Edit().HandlePointOf(box);
        EXPECT_EQ(QCursor::pos(), view.viewport()->mapToGlobal(QPoint(other.x, other.y)));
        EXPECT_NE(QCursor::pos(), onHandle);
        Mouse(QEvent::MouseMove, QPoint(other.x, other.y), Qt::NoButton, Qt::LeftButton);
        EXPECT_DOUBLE_EQ(box->GetWidth(), w2);
        EXPECT_DOUBLE_EQ(box->GetHeight(), h2);
        Mouse(QEvent::MouseMove, QPoint(other.x + 5, other.y + 5), Qt::NoButton, Qt::LeftButton);
        EXPECT_NEAR(box->GetWidth(), toV ? w2 : w2 + 10, 2.0);
        EXPECT_NEAR(box->GetHeight(), toV ? h2 + 10 : h2, 2.0);
        const ViewPoint pulled = Edit().HandlePoint();
        EXPECT_EQ(QCursor::pos(), view.viewport()->mapToGlobal(QPoint(pulled.x, pulled.y)));
        Mouse(QEvent::MouseButtonRelease, QPoint(pulled.x, pulled.y), Qt::LeftButton, Qt::NoButton);
    }
}

// Taking hold of a figure and every change of edit mode during the drag (E, M, R, H and V, Left
// and Right, the Mode menu's items) put the pointer on the handle of the mode and hold the
// mouse, at any zoom and scroll; the mouse then pulls that handle from where the pointer is, so
// the figure never jumps. The release lets go of the mouse.
TEST_F(InputFixture, TakingHoldAndModeChangesPutThePointerOnTheModesHandle)
{
    doc.SetActiveLayer(LAYER_BMP);
    view.Cilia().ChangeZoom(6);  // x2.0
    view.horizontalScrollBar()->setValue(30);
    view.verticalScrollBar()->setValue(10);
    const QPoint scroll(30, 10);
    Edit().RunCommand(ID_FIG_BOX);
    Drag({60, 50}, {120, 100});
    CFigureList* boxes = doc.GetFigureList(ID_FIG_BOX, LAYER_BMP);
    ASSERT_EQ(boxes->size(), 1u);
    CElement* box = (*boxes)[0];
    QWidget* viewport = view.viewport();
    // The active handle of the box as the view shows it, the pointer over the view, and where
    // the user's hand has taken the pointer (the events sent carry no pointer of their own).
    const auto shownHandle = [&] {
        const ViewPoint h = Edit().HandlePointOf(box);
        return QPoint(h.x, h.y) - scroll;
    };
    const auto pointer = [&] { return viewport->mapFromGlobal(QCursor::pos()); };
    QPoint hand;
    // The hand moves the pointer by `d` with the left button down; where the view puts the
    // pointer back, the hand goes on from there.
    const auto moveBy = [&](QPoint d) {
        const QPoint before = pointer();
        hand += d;
        Mouse(QEvent::MouseMove, hand, Qt::NoButton, Qt::LeftButton);
        QApplication::processEvents();
        if (pointer() != before)
            hand = pointer();
    };

    // A press on the Move handle, off its centre, takes hold of the box: the pointer jumps onto
    // the handle and the view holds the mouse. The box then moves with the pointer.
    Edit().RunCommand(ID_CMD_SELECT_EXPAND + 1);  // Select & Move
    hand = shownHandle() + QPoint(2, -1);
    Mouse(QEvent::MouseMove, hand, Qt::NoButton, Qt::NoButton);
    Mouse(QEvent::MouseButtonPress, hand, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(Edit().HasCapture());
    EXPECT_EQ(pointer(), shownHandle());
    EXPECT_EQ(QWidget::mouseGrabber(), viewport);
    hand = pointer();
    const Vec2 held = box->GetPosition();
    moveBy({10, 6});  // 5 columns and 3 rows at x2.0
    EXPECT_EQ(box->GetPosition(), held + Vec2(3, 5));
    EXPECT_EQ(hand, shownHandle());

    struct Step {
        const char* name;
        int key;
        int mode;
        bool followsHand;  // after a move the handle is under the pointer
    } steps[] = {
        {"V", Qt::Key_V, kModeVExpand, true},       {"Right", Qt::Key_Right, kModeExpand, true},
        {"Left", Qt::Key_Left, kModeVExpand, true}, {"H", Qt::Key_H, kModeHExpand, true},
        {"E", Qt::Key_E, kModeExpand, true},        {"M", Qt::Key_M, kModeMove, true},
        {"R", Qt::Key_R, kModeRotate, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Vec2 position = box->GetPosition();
        const double width = box->GetWidth(), height = box->GetHeight();
        Key(QEvent::KeyPress, step.key);
        QApplication::processEvents();
        EXPECT_EQ(view.Cilia().m_nEditMode, step.mode);
        EXPECT_EQ(pointer(), shownHandle());
        EXPECT_EQ(QWidget::mouseGrabber(), viewport);
        EXPECT_EQ(box->GetPosition(), position);
        EXPECT_DOUBLE_EQ(box->GetWidth(), width);
        EXPECT_DOUBLE_EQ(box->GetHeight(), height);
        hand = pointer();
        // The mouse pulls the new handle from where the pointer was put.
        moveBy({4, 6});
        if (step.followsHand) {
            EXPECT_EQ(hand, shownHandle());
        }
        if (step.mode == kModeVExpand) {
            EXPECT_DOUBLE_EQ(box->GetWidth(), width);
            EXPECT_NEAR(std::abs(box->GetHeight()), std::abs(height) + 6, 1.0);
        } else if (step.mode == kModeHExpand) {
            EXPECT_NEAR(std::abs(box->GetWidth()), std::abs(width) + 4, 1.0);
            EXPECT_DOUBLE_EQ(box->GetHeight(), height);
        } else if (step.mode == kModeMove) {
            EXPECT_EQ(box->GetPosition(), position + Vec2(3, 2));
        }
    }

    // The Mode menu of the right button: the pointer is over the menu when an item is clicked,
    // and comes back onto the handle of the item's mode; Stop keeps the mode and its handle.
    for (const char* item : {"H_Expand", "Stop [Space]", "Rotate", "Expand"}) {
        SCOPED_TRACE(item);
        Mouse(QEvent::MouseButtonRelease, hand, Qt::RightButton, Qt::LeftButton);
        auto* menu = view.findChild<QMenu*>(QStringLiteral("ModeMenu"));
        ASSERT_NE(menu, nullptr);
        QAction* action = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QLatin1String(item))
                action = a;
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        const int mode = view.Cilia().m_nEditMode;
        const QPoint onItem = menu->actionGeometry(action).center();
        QCursor::setPos(menu->mapToGlobal(onItem));
        QApplication::processEvents();
        QTest::mouseClick(menu, Qt::LeftButton, {}, onItem);
        QApplication::processEvents();
        EXPECT_EQ(view.Cilia().m_nEditMode, std::strcmp(item, "H_Expand") == 0 ? kModeHExpand
                                            : std::strcmp(item, "Rotate") == 0 ? kModeRotate
                                            : std::strcmp(item, "Expand") == 0 ? kModeExpand
                                                                               : mode);
        EXPECT_EQ(pointer(), shownHandle());
        EXPECT_EQ(QWidget::mouseGrabber(), viewport);
        hand = pointer();
        delete view.findChild<QMenu*>(QStringLiteral("ModeMenu"));
    }
    const Vec2 position = box->GetPosition();
    moveBy({6, 4});
    EXPECT_EQ(hand, shownHandle());  // Expand: the corner follows the pointer
    EXPECT_EQ(box->GetPosition(), position);

    Mouse(QEvent::MouseButtonRelease, hand, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(Edit().HasCapture());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The eye drop and the R/G/B status take the colour the view shows under the mouse: a figure's
// outline where it is drawn, the image elsewhere, at any zoom and scroll.
TEST_F(InputFixture, TheEyeDropAndThePixelStatusReadWhatTheViewShows)
{
    auto grey = std::make_unique<CDib>(300, 200, 8);
    grey->SetColorTable(nullptr, 0);
    grey->m_pixelKind = 1;
    grey->m_colorFlag = 0;
    grey->CreateSection();
    std::memset(grey->GetBits(), 40, grey->GetImageBytes());
    CCiliaViewLogic& logic = view.Cilia();
    ASSERT_TRUE(logic.SetDisplayImage(logic.MakeDisplayImage(std::move(grey))));
    logic.ResetView(true);
    const COLORREF green = RGB(0, 255, 0);
    doc.RegisterFigure(std::make_unique<CLine>(50.0, 20.0, 50.0, 250.0, green, 1), 0, 0);
    ColourBars bars;
    Edit().SetBars(&bars);
    for (int index : {4, 6, 8}) {
        SCOPED_TRACE(index);
        logic.ChangeZoom(index);
        view.horizontalScrollBar()->setValue(index == 4 ? 0 : 15);
        view.verticalScrollBar()->setValue(index == 4 ? 0 : 20);
        QApplication::processEvents();
        const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // A pixel of the line's outline as shown, and one of the image beside it.
        QPoint onLine(-1, -1);
        for (int y = 0; y < shot.height() && onLine.y() < 0; ++y)
            if (shot.pixel(100, y) == qRgb(0, 255, 0))
                onLine = QPoint(100, y);
        ASSERT_GE(onLine.y(), 0);
        const QPoint beside = onLine + QPoint(0, 12);
        ASSERT_EQ(shot.pixel(beside), qRgb(40, 40, 40));

        bars.paint.clear();
        bars.cursor.clear();
        bars.intensity.clear();
        Edit().RunCommand(ID_CMD_EYEDROP);
        Mouse(QEvent::MouseMove, onLine, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, onLine, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, onLine, Qt::LeftButton, Qt::NoButton);
        Mouse(QEvent::MouseMove, beside, Qt::NoButton, Qt::NoButton);
        Mouse(QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, beside, Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(bars.paint, (std::vector<COLORREF>{green, RGB(40, 40, 40)}));
        ASSERT_GE(bars.cursor.size(), 2u);
        EXPECT_EQ(bars.cursor.front(), green);
        EXPECT_EQ(bars.cursor.back(), RGB(40, 40, 40));
        ASSERT_GE(bars.intensity.size(), 2u);
        EXPECT_EQ(bars.intensity.front(), green);
        EXPECT_EQ(bars.intensity.back(), RGB(40, 40, 40));
    }
    Edit().SetBars(&view.Bars());
}

// With Caps Lock on, a box drawn with the mouse comes out square and a line lies along an axis,
// as with Shift; off, neither. Where the lock state cannot be read, the key state installed
// before answers for Caps Lock.
TEST_F(InputFixture, CapsLockConstrainsDrawingAsShiftDoes)
{
    doc.SetActiveLayer(LAYER_BMP);
    CapsState installedCaps;
    struct Case {
        const char* name;
        LockKeyState locks;
        bool installed;  // a CKeyState saying Caps Lock is on
        bool constrained;
    } cases[] = {
        {"Caps Lock on", {true, true}, false, true},
        {"Caps Lock off", {true, false}, true, false},
        {"Num and Scroll Lock on", {true, false, true, true, false}, false, false},
        {"state unknown, the installed state says on", {}, true, true},
        {"state unknown", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ClearImageFigures();
        ScopedLocks locks(c.locks);
        const CKeyState* previous = SetKeyState(c.installed ? &installedCaps : nullptr);
        Edit().RunCommand(ID_FIG_BOX);
        Drag({60, 60}, {140, 90});  // half-extents 80 across, 30 down
        Edit().RunCommand(ID_FIG_LINE);
        Drag({60, 150}, {140, 180});
        SetKeyState(previous);
        CFigureList* boxes = doc.GetFigureList(ID_FIG_BOX, LAYER_BMP);
        CFigureList* lines = doc.GetFigureList(ID_FIG_LINE, LAYER_BMP);
        ASSERT_EQ(boxes->size(), 1u);
        ASSERT_EQ(lines->size(), 1u);
        const CElement& box = *(*boxes)[0];
        const CElement& line = *(*lines)[0];
        if (c.constrained) {
            EXPECT_DOUBLE_EQ(std::abs(box.GetWidth()), std::abs(box.GetHeight()));
            EXPECT_NEAR(std::abs(box.GetWidth()), 160.0, 1.0);
            // The line from (150, 60) to (180, 140) in (row, column) keeps its larger part.
            EXPECT_NEAR(std::abs(line.GetAngle()), M_PI / 2, 1e-9);
            EXPECT_NEAR(line.GetLength(), 80.0, 1.0);
        } else {
            EXPECT_NEAR(std::abs(box.GetWidth()), 160.0, 1.0);
            EXPECT_NEAR(std::abs(box.GetHeight()), 60.0, 1.0);
            EXPECT_NEAR(line.GetAngle(), std::atan2(80.0, 30.0), 0.02);
        }
    }
}
