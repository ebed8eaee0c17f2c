/*
 * Tests of the main frame's floating dialog bars (zoom and speed, the upper and lower image tool
 * bars, the colour plate, the graph window's FFT options), of some frame menus, and of commands
 * that start outside programs, driven through an application that AppFixture starts. BarsFixture
 * resets the tool entries of both layers before Start and attaches a HintLog to the document, so a
 * test can assert which update hints a slider, button or click broadcast and with what int. A test
 * that restarts the application must detach the log before resetting ui and app, then attach it to
 * the new document after Start. ProgramsFixture puts small logging scripts first on PATH, so the
 * shell commands start those scripts and Logged reads what they were given.
 */
#include "AppFixture.h"

#include "app/DialogBars.h"
#include "app/MesFrame.h"
#include "app/SubFrame.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "image/RGBquad.h"
#include "tracking/ChainRun.h"
#include "shell/CommandIds.h"
#include "shell/ProgramSettings.h"
#include "shell/ShellDoc.h"
#include "widgets/ui/ControlBinder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Records every hint the document broadcasts, in order. When HintAs can read the payload as a
// non-null int pointer it also keeps the int: a zoom slider moved to 8 leaves HINT_IMAGE_ZOOM in
// hints and 8 in ints.
struct HintLog : CDocObserver {
    std::vector<int> hints;
    std::vector<int> ints;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        if (int* i = HintAs<int*>(payload))
            ints.push_back(*i);
    }
    // How many times the hint was broadcast since the log was last cleared; zero if never.
    int Count(int hint) const
    {
        return static_cast<int>(std::count(hints.begin(), hints.end(), hint));
    }
};

struct BarsFixture : AppFixture {
    HintLog log;
    // The tool entries of both layers are reset before Start, so each test begins from the same
    // entries; the log is attached only after Start, once there is a document to observe.
    void SetUp() override
    {
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        ASSERT_TRUE(Start());
        Doc().AddObserver(&log);
    }
    void TearDown() override
    {
        // If Start failed, the ASSERT in SetUp left early and app or its document may be null; the
        // log is detached only when there is a document to detach it from.
        if (app && app->Document())
            Doc().RemoveObserver(&log);
        AppFixture::TearDown();
    }
    template <typename T>
    T* Bar(int id)
    {
        // dynamic_cast gives null when there is no bar with this id or it is not a T, which is why
        // the tests ASSERT on the result before using it.
        return dynamic_cast<T*>(Frame().DialogBar(id));
    }
};

// Waits (running the event loop) until `done` holds or a generous limit passed.
template <typename F>
bool SpinUntil(F done)
{
    // At most 500 spins of 10 ms, about five seconds; done is asked once more at the end so a
    // condition that became true during the last spin still counts.
    for (int i = 0; i < 500 && !done(); ++i)
        AppFixture::Spin(10);
    return done();
}

}  // namespace

using DialogBars = BarsFixture;

TEST_F(DialogBars, BarsAreToolWindowsAboveTheFrameThatHideOnClose)
{
    Frame().show();
    for (int id :
         {IDD_ZOOM_SPEED_BAR, IDD_IMAGE_TOOL_LOWER, IDD_IMAGE_TOOL_UPPER, IDD_COLOR_PLATE_BAR}) {
        CDialogBar* bar = Frame().DialogBar(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_TRUE(bar->isWindow()) << id;
        EXPECT_EQ(bar->windowType(), Qt::Tool) << id;
        EXPECT_EQ(bar->parentWidget(), &Frame()) << id;
        // No dock widget anywhere: a bar cannot be docked.
        EXPECT_EQ(bar->findChild<QDockWidget*>(), nullptr);
    }
    EXPECT_TRUE(Frame().findChildren<QDockWidget*>().isEmpty());
    CDialogBar* zoom = Frame().DialogBar(IDD_ZOOM_SPEED_BAR);
    EXPECT_EQ(zoom->windowTitle(), "Zoom & Speed");
    EXPECT_FALSE(zoom->isHidden());
    // close is refused and returns false, yet the bar ends up hidden: closing a bar only hides it.
    EXPECT_FALSE(zoom->close());  // refused: the bar only hides
    EXPECT_TRUE(zoom->isHidden());
    QAction* toggle = Frame().Actions().Action(ID_VIEW_ZOOM_SPEED);
    // The toggle's checked state is refreshed from the bar's visibility before it is read;
    // triggering it then shows the same bar object again.
    Frame().Actions().UpdateAll();
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_FALSE(zoom->isHidden());
    EXPECT_EQ(Frame().DialogBar(IDD_ZOOM_SPEED_BAR), zoom);
}

// A bar comes back exactly where it was left, start after start: what is kept is the place of
// the bar's own area, which does not depend on whether the window manager has put its frame
// round the bar yet when the bar is placed again.
TEST_F(DialogBars, PositionsAndVisibilityComeBackAtTheNextStart)
{
    Frame().show();
    CDialogBar* upper = Frame().DialogBar(IDD_IMAGE_TOOL_UPPER);
    upper->show();
    upper->move(120, 90);
    Frame().DialogBar(IDD_ZOOM_SPEED_BAR)->hide();
    Spin(20);
    // Read after the spin, so the move has been applied to the geometry that is later compared.
    const QPoint where = upper->geometry().topLeft();
    const QPoint zoomWhere = Frame().DialogBar(IDD_ZOOM_SPEED_BAR)->geometry().topLeft();
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(Frame().close());
        // The stored value of the upper bar, shown at close, is its x and y followed by 1; it is
        // checked at each of the three closes, so a restart must keep the place unchanged.
        const std::string key = "BarSettings/DialogBar" + std::to_string(IDD_IMAGE_TOOL_UPPER);
        EXPECT_EQ(Stored(key.c_str()).toStdString(),
                  std::to_string(where.x()) + " " + std::to_string(where.y()) + " 1");
        // Restart order: detach from the old document, drop ui and app, start again, attach to the
        // new document.
        Doc().RemoveObserver(&log);
        ui.reset();
        app.reset();
        ASSERT_TRUE(Start());
        Doc().AddObserver(&log);
        Frame().show();
        Spin(20);
        EXPECT_FALSE(Frame().DialogBar(IDD_IMAGE_TOOL_UPPER)->isHidden());
        EXPECT_EQ(Frame().DialogBar(IDD_IMAGE_TOOL_UPPER)->geometry().topLeft(), where);
        EXPECT_TRUE(Frame().DialogBar(IDD_ZOOM_SPEED_BAR)->isHidden());
        EXPECT_EQ(Frame().DialogBar(IDD_ZOOM_SPEED_BAR)->geometry().topLeft(), zoomWhere);
    }
}

TEST_F(DialogBars, ZoomAndSpeedSlidersDriveTheViewAndTheSpeed)
{
    auto* bar = Bar<CZoomSpeedBarWnd>(IDD_ZOOM_SPEED_BAR);
    ASSERT_NE(bar, nullptr);
    // Start values: 30 fps, display shift 4 and original intensity ticked.
    EXPECT_EQ(bar->SpeedLabel()->text(), " 30 fps");
    EXPECT_EQ(bar->ShiftSlider()->value(), 4);
    EXPECT_TRUE(bar->OriginalCheck()->isChecked());
    bar->SpeedSlider()->setValue(5);
    EXPECT_EQ(bar->SpeedLabel()->text(), "1.0 fps");
    EXPECT_EQ(theDisplaySettings.playbackSpeedIndex, 5);
    // The speed slider changes the setting only: no hint is broadcast for it.
    EXPECT_TRUE(log.hints.empty());
    bar->ZoomSlider()->setValue(8);
    EXPECT_EQ(log.hints, std::vector<int>{HINT_IMAGE_ZOOM});
    EXPECT_EQ(log.ints, std::vector<int>{8});
    bar->ShiftSlider()->setValue(8);
    EXPECT_EQ(log.Count(HINT_ZOOM_SPEED_CHANGED), 1);
    bar->OriginalCheck()->click();
    EXPECT_FALSE(theDisplaySettings.useOriginalIntensity);
    // What the image view calls.
    ZoomSpeedBar().SetZoomPosition(2);
    EXPECT_EQ(bar->ZoomSlider()->value(), 2);
    ZoomSpeedBar().ShowFrameTime(41);
    EXPECT_EQ(bar->FrameTimeLabel()->text(), "   41 ms");
    // An original intensity of -1 shows "---" while the on-screen value still shows.
    ZoomSpeedBar().ShowIntensity(-1, RGB(255, 255, 255));
    EXPECT_EQ(bar->OriginalLabel()->text(), "---");
    EXPECT_EQ(bar->OnScreenLabel()->text(), "255 ");
    EXPECT_EQ(log.Count(HINT_IMAGE_ZOOM), 1);
}

// Each scale text is drawn centred on its value's tick, where the slider's style draws that
// tick (half a handle in from the value's handle position), at the bar's size and wider.
TEST_F(DialogBars, ScaleTextsStandUnderTheirTicks)
{
    auto* bar = Bar<CZoomSpeedBarWnd>(IDD_ZOOM_SPEED_BAR);
    ASSERT_NE(bar, nullptr);
    bar->show();
    Spin(10);
    struct Case {
        CSliderScale* scale;
        QSlider* slider;
        QStringList texts;
        std::vector<int> values;
    };
    const Case cases[] = {
        {bar->ZoomScale(), bar->ZoomSlider(), {"0.25", "1", "5", "10"}, {0, 4, 9, 14}},
        {bar->ShiftScale(), bar->ShiftSlider(), {"8", "10", "12", "14", "16"}, {0, 2, 4, 6, 8}}};
    // The bar is first measured at its own width, then made 150 pixels wider, so texts must follow
    // their ticks as the slider stretches.
    for (int wider : {0, 150}) {
        bar->resize(bar->width() + wider, bar->height());
        Spin(10);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.texts.join(' ').toStdString() + " wider by " + std::to_string(wider));
            ASSERT_NE(c.scale, nullptr);
            ASSERT_EQ(c.scale->MarkCount(), c.texts.size());
            QStyleOptionSlider o;
            o.initFrom(c.slider);
            const int len = c.slider->style()->pixelMetric(QStyle::PM_SliderLength, &o, c.slider);
            // The columns the scale's texts ink.
            const QImage drawn = c.scale->grab().toImage();
            // The paper colour is the top-middle pixel; a pixel more than 60 grey levels darker
            // counts as ink, and a column counts as inked if any of its pixels is.
            const QRgb paper = drawn.pixel(drawn.width() / 2, 0);
            std::vector<bool> ink(static_cast<std::size_t>(drawn.width()), false);
            for (int x = 0; x < drawn.width(); ++x)
                for (int y = 0; y < drawn.height(); ++y)
                    if (qGray(drawn.pixel(x, y)) < qGray(paper) - 60)
                        ink[static_cast<std::size_t>(x)] = true;
            QRect previous;
            for (int i = 0; i < c.scale->MarkCount(); ++i) {
                const CSliderScale::Mark& m = c.scale->MarkAt(i);
                EXPECT_EQ(m.text, c.texts[i]);
                // The tick is the handle's left edge for the value plus half a handle. For
                // example, a 200-pixel slider with a 20-pixel handle gives value 4 of 0 to 14 at 4
                // × 180 / 14, rounded to 51, plus 10: 61.
                const int tick =
                    QStyle::sliderPositionFromValue(c.slider->minimum(), c.slider->maximum(),
                                                    c.values[i], c.slider->width() - len) +
                    len / 2;
                const QRect r = c.scale->MarkRect(i);
                EXPECT_NEAR(c.scale->mapToGlobal(r.center()).x(),
                            c.slider->mapToGlobal(QPoint(tick, 0)).x(), 2)
                    << m.text.toStdString();
                EXPECT_TRUE(c.scale->rect().contains(r)) << m.text.toStdString();
                // Each mark's rectangle must hold some ink, so a text is really drawn there and
                // not only placed.
                EXPECT_TRUE(std::any_of(ink.begin() + r.left(), ink.begin() + r.right() + 1,
                                        [](bool b) { return b; }))
                    << m.text.toStdString();
                if (i > 0) {
                    EXPECT_LT(previous.right(), r.left());
                }
                // The columns between the previous text (plus one pixel) and this one must be
                // blank, so no text spills into the gap; for the first mark the check starts at
                // column 0.
                for (int x = previous.isNull() ? 0 : previous.right() + 2; x < r.left() - 1; ++x)
                    EXPECT_FALSE(ink[static_cast<std::size_t>(x)]) << "ink at " << x;
                previous = r;
            }
        }
    }
    // At start the display shift is 4 (a 12-bit display): the handle stands under "12".
    EXPECT_EQ(bar->ShiftSlider()->value(), 4);
}

TEST_F(DialogBars, TheFirstShiftTablesShowTheZoomAndSpeedBar)
{
    // The bar is shown only when the shift tables are first built, which can happen once per
    // process, so a later run of this test has nothing to see.
    if (theRGBquad.ShiftTablesBuilt())
        GTEST_SKIP() << "the shift tables were built earlier in this run";
    CDialogBar* bar = Frame().DialogBar(IDD_ZOOM_SPEED_BAR);
    bar->hide();
    theRGBquad.ShiftTable(4);
    EXPECT_TRUE(SpinUntil([&] { return !bar->isHidden(); }));
}

TEST_F(DialogBars, ImageToolBarColoursAndTheColourPlate)
{
    auto* upper = Bar<CImageToolUpperWnd>(IDD_IMAGE_TOOL_UPPER);
    auto* plate = Bar<CColorPlateBarWnd>(IDD_COLOR_PLATE_BAR);
    ASSERT_TRUE(upper && plate);
    Frame().show();
    upper->show();
    // The mono button starts checked, so the red paint colour shows as a grey; after the switch to
    // RGB the swatch and the status text give the real red.
    EXPECT_TRUE(upper->MonoButton()->isChecked());
    ImageToolUpper().SetPaintColor(RGB(255, 0, 0));
    EXPECT_EQ(upper->ColorEdit(3)->text(), "85");
    EXPECT_EQ(upper->Swatch()->Fill(), QColor(85, 85, 85));
    upper->RgbButton()->click();
    EXPECT_EQ(upper->Swatch()->Fill(), QColor(255, 0, 0));
    ASSERT_FALSE(ui->statusTexts.empty());
    EXPECT_EQ(ui->statusTexts.back().second, "r: 255  g: 0  b: 0");
    EXPECT_EQ(upper->ColorEdit(3)->text(), "85");

    // A typed value out of range is held to it with the message; the field has the keyboard
    // with the value selected, so the next keys type a new one over it.
    QLineEdit* green = upper->ColorEdit(1);
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::mouseClick(green, Qt::LeftButton);
    // The bar itself takes the keyboard (not only the frame it shares its activation with).
    auto barActive = [upper] { return QApplication::activeWindow() == upper; };
    ASSERT_TRUE(SpinUntil(barActive));
    // Ctrl+A selects the field's text so the typed digits replace it; at "300" the value is out of
    // range, one message is shown and the value is held at 255, selected again.
    QTest::keyClick(green, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(green, QStringLiteral("300"));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages.back().text, kColorRangeMessage);
    EXPECT_EQ(ImageToolUpper().green, 255);
    EXPECT_EQ(green->text(), "255");
    ASSERT_TRUE(SpinUntil(barActive));
    EXPECT_EQ(QApplication::focusWidget(), green);
    EXPECT_EQ(green->selectedText(), "255");
    // Because 255 is selected, the single key replaces it, giving 1, and no second message comes.
    QTest::keyClicks(green, QStringLiteral("1"));
    EXPECT_EQ(ImageToolUpper().green, 1);
    EXPECT_EQ(ui->messages.size(), 1u);
    // The arrows step it, and the Up key in the field.
    QTest::keyClick(green, Qt::Key_Up);
    EXPECT_EQ(ImageToolUpper().green, 2);
    QTest::mouseClick(upper->ColorArrows(1)->findChildren<QToolButton*>().front(), Qt::LeftButton);
    EXPECT_EQ(ImageToolUpper().green, 3);
    EXPECT_EQ(green->text(), "3");

    // "Color plate On/Off" shows the plate; closing the plate unticks the box.
    EXPECT_TRUE(plate->isHidden());
    upper->PlateCheck()->click();
    EXPECT_FALSE(plate->isHidden());
    EXPECT_TRUE(upper->PlateCheck()->isChecked());
    // The plate shows the current RGB values, including the green of 3 set above.
    EXPECT_EQ(plate->Plate()->Fill(), QColor(255, 3, 0));
    plate->close();
    EXPECT_TRUE(plate->isHidden());
    EXPECT_FALSE(upper->PlateCheck()->isChecked());
    EXPECT_EQ(ImageToolUpper().colorPlateShown, 0);
    // The view action shows the plate again and ticks the box, so box and plate stay in step both
    // ways.
    Frame().Actions().Action(ID_VIEW_COLOR_PLATE)->trigger();
    EXPECT_TRUE(upper->PlateCheck()->isChecked());
    EXPECT_EQ(upper->Swatch()->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(DialogBars, ApplyingTypedFieldsMovesTheSelectedFigure)
{
    auto* upper = Bar<CImageToolUpperWnd>(IDD_IMAGE_TOOL_UPPER);
    upper->show();
    Doc().SetActiveLayer(LAYER_BMP);
    CElement* dot = Doc().RegisterFigure(std::make_unique<CDot>(10, 20, 0, 1), 1, 0);
    // No figure selected: 適用 is grey, a click on it changes nothing.
    app->OnIdle();
    EXPECT_EQ(upper->DescriptionLabel()->text(), "----");
    EXPECT_FALSE(upper->ApplyButton()->isEnabled());
    log.hints.clear();
    QTest::mouseClick(upper->ApplyButton(), Qt::LeftButton);
    EXPECT_EQ(log.Count(HINT_REDRAW_IMAGE), 0);

    ImageToolUpper().SelectFigure(dot);
    EXPECT_TRUE(upper->FieldEdit(0)->isEnabled());
    EXPECT_EQ(upper->DescriptionLabel()->text(), "Dot  1 / 1\nto be customized.");
    app->OnIdle();
    EXPECT_TRUE(upper->ApplyButton()->isEnabled());
    upper->FieldEdit(0)->setText(QStringLiteral("33"));  // Hy: the column
    upper->FieldEdit(1)->setText(QStringLiteral("44"));  // Vx: the row
    QTest::mouseClick(upper->ApplyButton(), Qt::LeftButton);
    // Field 0 sets the imaginary part of the position and field 1 the real part; one redraw hint
    // follows the apply.
    EXPECT_DOUBLE_EQ(dot->GetPosition().imag(), 33);
    EXPECT_DOUBLE_EQ(dot->GetPosition().real(), 44);
    EXPECT_EQ(log.Count(HINT_REDRAW_IMAGE), 1);
    // Deleted figures are dropped from the bar at the next idle pass, and 適用 greys.
    Doc().RemoveFigure(dot);
    Doc().ClearUndoList(Doc().GetUndoList(LAYER_BMP));
    app->OnIdle();
    EXPECT_EQ(upper->DescriptionLabel()->text(), "----");
    EXPECT_FALSE(upper->FieldEdit(0)->isEnabled());
    EXPECT_FALSE(upper->ApplyButton()->isEnabled());
}

TEST_F(DialogBars, FigureKindListClicks)
{
    auto* lower = Bar<CImageToolLowerWnd>(IDD_IMAGE_TOOL_LOWER);
    ASSERT_NE(lower, nullptr);
    lower->show();
    Doc().SetActiveLayer(LAYER_BMP);
    Doc().RegisterFigure(std::make_unique<CDot>(1, 1, 0, 1), 1, 0);
    Doc().SetActiveLayer(LAYER_REF);
    Doc().RegisterFigure(std::make_unique<CDot>(2, 2, 0, 1), 1, 0);
    CFigureKindList* list = lower->List();
    // One dot on each layer gives two rows; the second dot was added on the reference layer, which
    // is left active, so its layer button is checked.
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Dot");
    EXPECT_EQ(list->model()->index(0, 1).data().toString(), "1");
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "個数");
    EXPECT_EQ(list->model()->index(1, 0).data(StateImageRole).toInt(), 6);
    EXPECT_TRUE(lower->LayerButton(LAYER_REF)->isChecked());

    const QRect name = list->visualRect(list->model()->index(0, 0));
    // Five pixels in from the left of the name cell falls on the state image: a click there
    // toggles whether the kind is shown, without selecting the row.
    const QPoint stateImage(name.left() + 5, name.center().y());
    list->selectionModel()->clearSelection();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, stateImage);
    EXPECT_EQ(FindToolEntry(ID_FIG_DOT, LAYER_BMP)->shown, 0);
    // Unchecked, still marked (selected on adding): image 3.
    EXPECT_EQ(list->model()->index(0, 0).data(StateImageRole).toInt(), 3);
    EXPECT_FALSE(list->selectionModel()->isRowSelected(0, {}));
    // Hiding the only kind on the bitmap layer unticks that layer's box; showing it again ticks
    // it.
    EXPECT_FALSE(lower->LayerCheck(LAYER_BMP)->isChecked());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, stateImage);
    EXPECT_TRUE(lower->LayerCheck(LAYER_BMP)->isChecked());
    // A click on the name selects the row; one below the last row changes nothing.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(name.left() + 60, name.center().y()));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0, {}));
    // Two pixels above the viewport's bottom lies below the last row: the click keeps the earlier
    // selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(name.left() + 60, list->viewport()->height() - 2));
    EXPECT_TRUE(list->selectionModel()->isRowSelected(0, {}));
    // The layer radio buttons move the document's layer.
    lower->LayerButton(LAYER_BMP)->click();
    // The layer radio button moves the document's active layer and switches the Draw tools bar to
    // the image layer's set.
    EXPECT_EQ(Doc().m_nActiveLayer, LAYER_BMP);
    EXPECT_EQ(Frame().Bar("Draw tools")->ToolSetId(), kDrawToolsImageLayer);
}

// A fresh start has no figures: a layer box unticked and ticked again stays ticked, and the
// other box keeps its tick.
TEST_F(DialogBars, ALayerBoxTickedAgainStaysTicked)
{
    auto* lower = Bar<CImageToolLowerWnd>(IDD_IMAGE_TOOL_LOWER);
    ASSERT_NE(lower, nullptr);
    lower->show();
    for (int layer : {LAYER_BMP, LAYER_REF}) {
        SCOPED_TRACE(layer);
        QCheckBox* box = lower->LayerCheck(layer);
        // 1 - layer picks the other box, which holds only while the two layers are numbered 0 and
        // 1.
        QCheckBox* other = lower->LayerCheck(1 - layer);
        ASSERT_TRUE(box->isChecked());
        ASSERT_TRUE(other->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_FALSE(box->isChecked());
        EXPECT_TRUE(other->isChecked());
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(other->isChecked());
        // Spinning the event loop checks that no queued update unticks the box afterwards.
        Spin(10);
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(other->isChecked());
    }
}

TEST_F(DialogBars, FftOptionsBarOfTheGraphWindow)
{
    CFftOptionsBarWnd* fft = app->GraphFrame()->FftOptionsWindow();
    ASSERT_NE(fft, nullptr);
    // The FFT scale slider runs from 0 to 5 and starts at 2; a move stores the new scale and
    // broadcasts one FFT hint.
    EXPECT_EQ(fft->Slider()->maximum(), 5);
    EXPECT_EQ(fft->Slider()->value(), 2);
    fft->Slider()->setValue(3);
    EXPECT_EQ(theDisplaySettings.fftDisplayScale, 3);
    EXPECT_EQ(log.hints, std::vector<int>{HINT_DIBVIEW_FFT});
}

TEST_F(DialogBars, ChainPointsArriveThroughTheEventLoop)
{
    // The application's own poster queues onto the event loop.
    platform::UiHandler* recorder = platform::SetUiHandler(&app->UiHandler());
    // SetUiHandler returns the handler it replaces, which is put back at the end of the test.
    Doc().m_evContinue.Reset();
    // Points travel as (row, column), where the figure stands.
    std::thread worker([] {
        // The post is made from another thread and the worker is joined before any spin, so the
        // figure can appear only once the event loop handles the queued message.
        PostChainMessage(
            ChainPost{ChainMessage::Hit, ChainCoordinate(-1.5), ChainCoordinate(2.25)});
    });
    worker.join();
    const CFigureList& restarts = *Doc().GetFigureList(ID_FIG_CRESTART, LAYER_BMP);
    EXPECT_TRUE(SpinUntil([&] { return !restarts.empty(); }));
    ASSERT_EQ(restarts.size(), 1u);
    // The real part is the row, -1.5, as posted first; the event is set once the hit has been
    // handled.
    EXPECT_DOUBLE_EQ(restarts[0]->GetPosition().real(), -1.5);
    EXPECT_TRUE(Doc().m_evContinue.IsSet());
    // The figure-kind bar got the row.
    EXPECT_GE(FigureKindBar().FindRow(FindToolEntry(ID_FIG_CRESTART, LAYER_BMP)), 0);
    platform::SetUiHandler(recorder);
}

TEST_F(DialogBars, MenusOfTheFrame)
{
    QStringList titles;
    for (QAction* a : Frame().menuBar()->actions())
        titles << a->text();
    // Only the relative order of the menu titles is checked, not their indexes.
    EXPECT_LT(titles.indexOf("表示(&V)"), titles.indexOf("イメージ(&I)"));
    EXPECT_LT(titles.indexOf("シェル(&S)"), titles.indexOf("ｳｨﾝﾄﾞｳ(&W)"));
    QMenu* shell = Frame().Menu(QStringLiteral("シェル(&S)"));
    QStringList items;
    for (QAction* a : shell->actions())
        if (!a->isSeparator())
            items << a->text();
    EXPECT_EQ(items, (QStringList{"DriveView  更新", "エクスプローラ", "電卓", "Mifes", "Plotra",
                                  "Zorvel_L"}));
    // The graph and message windows come and go from the view menu.
    Trigger(ID_VIEW_GRAPH);
    // ID_VIEW_GRAPH toggles the graph window: triggered twice it is shown and hidden again.
    EXPECT_TRUE(app->GraphFrame()->isVisible());
    Frame().Actions().UpdateAll();
    EXPECT_TRUE(Frame().Actions().Action(ID_VIEW_GRAPH)->isChecked());
    Trigger(ID_VIEW_GRAPH);
    EXPECT_FALSE(app->GraphFrame()->isVisible());
    Trigger(ID_VIEW_MESSAGE);
    EXPECT_TRUE(app->MessageFrame()->isVisible());
    Trigger(ID_VIEW_MESSAGE);
}

TEST(ToolkitTranslations, QtDialogTextsFollowTheLocale)
{
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Without the toolkit's Japanese catalogue the test cannot run; it fails instead of skipping
    // when the tools are required.
    if (!QFile::exists(dir + QStringLiteral("/qtbase_ja.qm"))) {
        if (testsupport::ToolsRequired())
            FAIL() << "qtbase_ja.qm missing (qt6-translations-l10n)";
        GTEST_SKIP() << "the toolkit's translations are not installed";
    }
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    EXPECT_TRUE(InstallToolkitTranslations());
    // The translations are read while the Japanese locale is installed; the C locale is then
    // installed and the caller's default locale put back, so later tests see English texts again.
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    QLocale::setDefault(QLocale(QLocale::C));
    InstallToolkitTranslations();
    QLocale::setDefault(before);
    EXPECT_NE(cancel, "Cancel");
    EXPECT_NE(lookIn, "Look in:");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

// ---------------------------------------------------------------------------------------------
// Outside programs started for real: small scripts that log their arguments and folder.

struct ProgramsFixture : BarsFixture {
    testsupport::TempDir tools;
    std::string savedPath;
    void SetUp() override
    {
        // PATH is saved for TearDown; the script folder comes first, and /usr/bin and /bin stay so
        // the scripts' sh and mv are still found.
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        fs::create_directories(tools / "bin");
        for (const char* name : {"xdg-open", "gnome-calculator", "gedit"})
            Script(tools / "bin" / name, (tools / (std::string(name) + ".log")).string());
        ::setenv("PATH", ((tools / "bin").string() + ":/usr/bin:/bin").c_str(), 1);
        BarsFixture::SetUp();
    }
    void TearDown() override
    {
        BarsFixture::TearDown();
        ::setenv("PATH", savedPath.c_str(), 1);
    }
    // A program that writes its folder and then each argument on a line of `log`.
    static void Script(const fs::path& path, const std::string& log)
    {
        // The script writes to a .tmp file and then renames it, so the log appears only once it is
        // complete and Logged never reads half of it.
        testsupport::WriteFile(path,
                               "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; "
                               "done; } > '" +
                                   log + ".tmp' && mv '" + log + ".tmp' '" + log + "'\n");
        // owner_all makes the script executable by the test's user.
        fs::permissions(path, fs::perms::owner_all);
    }
    std::vector<std::string> Logged(const std::string& name)
    {
        const fs::path log = tools / (name + ".log");
        // SpinUntil's result is not checked: if no log appears, an empty list is returned and the
        // callers' size assertions fail.
        SpinUntil([&] { return fs::exists(log); });
        std::vector<std::string> lines;
        std::istringstream in(testsupport::ReadFile(log));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

using FramePrograms = ProgramsFixture;

TEST_F(FramePrograms, EachCommandStartsItsProgramWithItsArguments)
{
    // The folder name holds shell substitutions and quotes; had it passed through a shell, a file
    // named pwned would have been created, which the end of the test checks.
    const std::string folder = (tools / "cells $(touch pwned); `x` 'y'").string();
    fs::create_directories(folder);
    Doc().m_strInputDir = folder + "/";
    Trigger(ID_SHELL_FOLDERS);
    const auto opened = Logged("xdg-open");
    // The first line is the folder the program started in, the second the one argument: the input
    // folder without its trailing slash.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], folder);

    Trigger(ID_SHELL_CALCULATOR);
    EXPECT_EQ(Logged("gnome-calculator").size(), 1u);  // the folder only: no arguments
    Trigger(ID_SHELL_EDITOR);
    EXPECT_EQ(Logged("gedit").size(), 1u);

    // The graph program starts in its own folder, a name with blanks and shell characters.
    const fs::path graphDir = tools / "Pla V81 $HOME;";
    fs::create_directories(graphDir);
    Script(graphDir / "PlaV81", (tools / "graph.log").string());
    theProgramSettings.plaPath = (graphDir / "PlaV81").string();
    theProgramSettings.plaFolder = graphDir.string() + "/";
    Trigger(ID_SHELL_GRAPH);
    const auto graph = Logged("graph");
    ASSERT_EQ(graph.size(), 1u);
    // The single line is the working folder: the graph program is started in plaFolder, and no
    // arguments are passed.
    EXPECT_EQ(graph[0], graphDir.string());

    // The earlier log is removed so Logged waits for the new run's file and not the folder run's.
    fs::remove(tools / "xdg-open.log");
    Trigger(ID_WEB_UPDATE);
    const auto web = Logged("xdg-open");
    ASSERT_EQ(web.size(), 2u);
    EXPECT_EQ(web[1], theProgramSettings.updateUrl);
    // Nothing went through a shell.
    EXPECT_FALSE(fs::exists(tools / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(FramePrograms, AGraphProgramThatCannotStartIsForgotten)
{
    // Not executable.
    testsupport::WriteFile(tools / "PlaV81", "data");
    theProgramSettings.plaPath = (tools / "PlaV81").string();
    theProgramSettings.plaFolder = tools.Path().string() + "/";
    Trigger(ID_SHELL_GRAPH);
    // A graph program that cannot start is cleared from the settings without a message to the
    // user.
    EXPECT_TRUE(theProgramSettings.plaPath.empty());
    EXPECT_TRUE(ui->messages.empty());
    // The web page without an opener on PATH asks for the internet.
    ::setenv("PATH", "/nonexistent", 1);
    // The application is restarted under the empty PATH, with the log moved from the old document
    // to the new one.
    Doc().RemoveObserver(&log);
    ui.reset();
    app.reset();
    ASSERT_TRUE(Start());
    Doc().AddObserver(&log);
    Trigger(ID_WEB_CODEC);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "インターネットに接続してください。\n");
}
