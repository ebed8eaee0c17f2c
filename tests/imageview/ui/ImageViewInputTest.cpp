// The image view's mouse, keys, cursor and playback offscreen: figures drawn with the mouse at
// known points, and a movie played with Shift+Down until Shift is released.

#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "imageview/ImageEditController.h"
#include "imageview/ui/CiliaView.h"
#include "imageview/ui/ImageViewBars.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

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
    // The first move takes hold; the move from the middle to the end, (10, 5) view pixels,
    // moves the box by (2.5, 5) image pixels.
    EXPECT_EQ((*boxes)[0]->GetPosition(), Vec2(29.5 + 2.5, 49.5 + 5));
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
