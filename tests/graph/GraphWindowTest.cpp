/*
 * Tests the graph sub-window and the message log as real widgets, on an application started by
 * AppFixture in SetUp. The graph tests check the splitter holding the image and graph panes, the
 * menus, and an FFT run from the options bar through a scripted modal dialog. They also check the
 * drawn curve in a grab and the exported text. A painter test compares CPainterSurface's own
 * Segments and Polyline drawing with the base drawing pixel by pixel. The log tests use real mouse
 * and key events through QTest for colours, fonts, undo, the context menu and the colour menu's
 * swatches. The test-pattern dialog's range checks and an analysis command's state are covered
 * last.
 */
#include "app/AppFixture.h"
#include "app/DialogBars.h"
#include "app/MesFrame.h"
#include "app/SubFrame.h"
#include "figure/Box.h"
#include "figure/ToolTable.h"
#include "graph/ui/AnalysisCommands.h"
#include "graph/ui/FftDialogs.h"
#include "graph/ui/GraphViews.h"
#include "graph/ui/MessageView.h"
#include "imageview/ImageViewTestSupport.h"
#include "support/ModalScript.h"
#include "support/UiWait.h"
#include "widgets/ui/PainterSurface.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSplitter>
#include <QTextBlock>
#include <QTest>
#include <QTextCursor>
#include <QWindow>

namespace {

struct GraphWindow : AppFixture {
    // The application is started for each test; if it fails to start, the test stops here.
    void SetUp() override { ASSERT_TRUE(Start()); }
    CSubFrame& Graph() { return *app->GraphFrame(); }
    CMessageView& Log() { return *app->MessageFrame()->View(); }
    // The colour of the character just before the end of the log.
    QColor LastColour()
    {
        QTextCursor c(Log().document());
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::Left);
        // The selection is the last character and ends at the document's end, so charFormat
        // reports that character's format.
        c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        return c.charFormat().foreground().color();
    }
    // The colour the last character is shown in: its own, or the log's for text without one.
    QColor LastShownColour()
    {
        QTextCursor c(Log().document());
        c.movePosition(QTextCursor::End);
        c.movePosition(QTextCursor::Left);
        c.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
        const QBrush brush = c.charFormat().foreground();
        // NoBrush means the character has no colour of its own, so it is drawn in the palette's
        // Text colour.
        return brush.style() == Qt::NoBrush ? Log().palette().color(QPalette::Text) : brush.color();
    }
};

TEST_F(GraphWindow, PanesMenusAndASpectrum)
{
    CSubFrame& frame = Graph();
    // Two panes: the image pane at index 0 and the graph pane at index 1.
    ASSERT_EQ(frame.Splitter()->count(), 2);
    EXPECT_EQ(frame.Splitter()->widget(0), frame.DibView());
    EXPECT_EQ(frame.Splitter()->widget(1), frame.GraphView());
    QStringList menus;
    for (QAction* a : frame.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"グラフ(&G)", "イメージ(&D)"}));
    // The enabled states are refreshed before they are read; with no image, both FFT and export
    // are off.
    frame.Actions().UpdateAll();
    EXPECT_FALSE(frame.Actions().Action(ID_DIB_FFT)->isEnabled());
    EXPECT_FALSE(frame.Actions().Action(ID_GRAPH_EXPORT)->isEnabled());

    frame.resize(700, 760);
    frame.show();
    auto image = GreyImage(128, 128);
    // Each pixel is 127 + 60 sin(8 cycles across) + 40 sin(20 cycles down). The values range from
    // 27 to 227, so they fit a byte.
    for (int r = 0; r < 128; ++r)
        for (int c = 0; c < 128; ++c)
            image->RowPtr(r)[c] =
                static_cast<std::uint8_t>(127 + 60 * std::sin(2 * M_PI * 8 * c / 128.0) +
                                          40 * std::sin(2 * M_PI * 20 * r / 128.0));
    Doc().UpdateAllViews(nullptr, HINT_DIBVIEW_NEW_IMAGE, image.get());
    frame.Actions().UpdateAll();
    ASSERT_TRUE(frame.Actions().Action(ID_DIB_FFT)->isEnabled());
    {
        // The handler queued on the script checks and accepts the CDialogFft that the button click
        // below opens; the block scope ends the script after the click.
        ModalScript script;
        script.Then<CDialogFft>([](CDialogFft& d) {
            EXPECT_EQ(d.SizeCombo()->currentText(), " 128x128");
            // The upper limit defaults to half the size: 128 / 2 = 64.
            EXPECT_EQ(d.UpperEdit()->text(), "64");
            d.WindowCombo()->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it
            // is emitted by hand for the dialog to react as to a pick.
            emit d.WindowCombo()->activated(1);
            EXPECT_EQ(d.LowerEdit()->text(), "2");
            d.accept();
        });
        frame.FftOptionsWindow()->FftButton()->click();
    }
    // Reset here because choosing window index 1 in the dialog changes this global.
    g_nFftWindow = 0;
    ASSERT_TRUE(frame.DibView()->Dib().HasTransform());
    EXPECT_EQ(Doc().m_nGraphWidth, 128);
    frame.Actions().UpdateAll();
    EXPECT_TRUE(frame.Actions().Action(ID_DIB_IFFT)->isEnabled());
    EXPECT_TRUE(frame.Actions().Action(ID_GRAPH_EXPORT)->isEnabled());
    Spin(50);
    // The spectrum's curve shows in the graph pane.
    const QImage graph = frame.GraphView()->grab().toImage();
    int curve = 0;
    for (int y = 0; y < graph.height(); ++y)
        for (int x = 0; x < graph.width(); ++x)
            curve += graph.pixelColor(x, y) == QColor(255, 255, 0);
    EXPECT_GT(curve, 20);
    // An optional screenshot when the variable is set; it does not affect the result.
    if (const char* shot = std::getenv("ZORVEL_GRAPH_SHOT"))
        frame.grab().save(QString::fromUtf8(shot));

    const QString path = QString::fromStdString((dir / "spectrum.txt").string());
    EXPECT_EQ(frame.ExportGraph(path), 1);
    const std::string text = testsupport::ReadFile(dir / "spectrum.txt");
    // A 128-wide transform exports 128 newline-ended lines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 128);

    // Clearing through the action empties the graph list and puts the graph pane back on its own
    // image.
    frame.Actions().Action(ID_GRAPH_CLEAR)->trigger();
    EXPECT_TRUE(Doc().m_graphList.empty());
    EXPECT_EQ(frame.GraphView()->Graph().GetDisplayedImage(),
              frame.GraphView()->Graph().GetOwnImage());
    frame.hide();
}

// For every pen width and scroll offset, the segments drawn by CPainterSurface's own Segments are
// compared with the base CDrawSurface::Segments. The base version is called by qualified name so
// it bypasses the override.
TEST(GraphRuns, PainterDrawsThePixelsOfSeparateLines)
{
    // Strokes along rows and columns (either way round, a single pixel), slanted ones, and
    // a scrolled surface, with thin and wide pens.
    const ViewPoint points[] = {{3, 2},   {3, 40},  {50, 7},  {10, 7}, {20, 20}, {20, 20},
                                {5, 45},  {60, 30}, {61, 2},  {61, 2}, {30, 44}, {30, 1},
                                {-5, 10}, {80, 10}, {44, 44}, {2, 2},  {9, 9}};
    const int count = static_cast<int>(std::size(points));
    for (int width : {1, 3}) {
        for (ViewPoint scroll : {ViewPoint{0, 0}, ViewPoint{-4, 3}}) {
            QImage runs(64, 48, QImage::Format_RGB32), lines(64, 48, QImage::Format_RGB32);
            runs.fill(Qt::black);
            lines.fill(Qt::black);
            {
                QPainter painter(&runs);
                CPainterSurface dc(painter, scroll);
                // The pen colour 0x00FFFF is yellow, because the surface's colour values keep red
                // in the low byte.
                ScopedPen pen(dc, DrawPen::Solid(width, 0x00FFFF));
                dc.Segments(points, count);
            }
            {
                QPainter painter(&lines);
                CPainterSurface dc(painter, scroll);
                ScopedPen pen(dc, DrawPen::Solid(width, 0x00FFFF));
                dc.CDrawSurface::Segments(points, count);
            }
            // QImage equality compares every pixel, so any one-pixel difference fails for that
            // width and scroll.
            EXPECT_EQ(runs, lines) << width << " " << scroll.x;
        }
    }
    // A run through many points passes each of them (within a pixel: a joined run draws each
    // shared end once).
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        CPainterSurface dc(painter, {0, 0});
        // 0x0000FF has red in the low byte, so the pixels looked for below are QColor(255, 0, 0).
        ScopedPen pen(dc, DrawPen::Solid(1, 0x0000FF));
        dc.Polyline(points, count);
    }
    for (const ViewPoint& p : points) {
        // Points off the image, such as (-5, 10) and (80, 10), are skipped; every other point
        // needs a red pixel in its 3 x 3 neighbourhood.
        if (!image.rect().contains(p.x, p.y))
            continue;
        int near = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near += image.rect().contains(p.x + dx, p.y + dy) &&
                        image.pixelColor(p.x + dx, p.y + dy) == QColor(255, 0, 0);
        EXPECT_GT(near, 0) << p.x << "," << p.y;
    }
}

TEST_F(GraphWindow, ZoomingOnePaneZoomsTheOther)
{
    CSubFrame& frame = Graph();
    frame.show();
    // Zooming either pane sets the other's zoom index to the same value.
    frame.GraphView()->Graph().ChangeZoom(6);
    EXPECT_EQ(frame.DibView()->Dib().ZoomIndex(), 6);
    frame.DibView()->Dib().ChangeZoom(8);
    EXPECT_EQ(frame.GraphView()->Graph().ZoomIndex(), 8);
    frame.close();
    EXPECT_TRUE(frame.isHidden());
    EXPECT_EQ(frame.GraphView()->Graph().ZoomIndex(), 8);  // closing only hides
}

TEST_F(GraphWindow, MessageLogColoursAndFonts)
{
    CMessageView& log = Log();
    const std::string hit = "On flagellum.\n", plain = "<b>next</b> & more\n";
    Doc().UpdateAllViews(nullptr, HINT_MESSAGE_HIT, &hit);
    // A hit line is drawn in green, and an appended line in the normal colour (32, 32, 160).
    EXPECT_EQ(LastColour(), QColor(0, 128, 0));
    Doc().UpdateAllViews(nullptr, HINT_MESSAGE_APPEND, &plain);
    EXPECT_EQ(LastColour(), QColor(32, 32, 160));
    // Markup is shown as it stands.
    EXPECT_TRUE(log.toPlainText().endsWith(QStringLiteral("<b>next</b> & more\n")));
    int twelve = 12, zero = 0;
    Doc().UpdateAllViews(nullptr, HINT_MESSAGE_FONT, &twelve);
    // A font size of 12 gives a height of 240, twenty times the value; 0 brings back the initial
    // height.
    EXPECT_EQ(log.CurrentFontHeight(), 240);
    Doc().UpdateAllViews(nullptr, HINT_MESSAGE_FONT, &zero);
    EXPECT_EQ(log.CurrentFontHeight(), log.InitialFontHeight());
    const QString before = log.toPlainText();
    // The log's text must be unchanged after a hint of this value.
    Doc().UpdateAllViews(nullptr, 287);
    EXPECT_EQ(log.toPlainText(), before);

    // 0x0000FF keeps red in the low byte, so the error line below is drawn in QColor(255, 0, 0).
    log.SetItemColor(CMessageView::Error, 0x0000FF);
    log.SetItemColor(CMessageView::Background, 0x000000);
    const std::string error = "Out of flagellum.\n";
    Doc().UpdateAllViews(nullptr, HINT_MESSAGE_ERROR, &error);
    EXPECT_EQ(LastColour(), QColor(255, 0, 0));
    log.OnResetColors();
    // Resetting from the log puts the document's message colours back to their defaults.
    EXPECT_EQ(Doc().m_msgColors, CZorvelDoc::kDefaultMsgColors);
    Doc().UpdateAllViews(nullptr, HINT_MESSAGE_CLEAR);
    EXPECT_TRUE(log.toPlainText().isEmpty());
}

// Setting up the log is no edit of it: on a fresh log 編集 > 元に戻す is grey, and what the user
// types is in the normal colour, also after a line of another colour, after 元に戻す and after
// 全削除.
TEST_F(GraphWindow, TheLogsSetUpIsNoUndoStepAndTypedTextIsInTheNormalColour)
{
    CMesFrame& frame = *app->MessageFrame();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CMessageView& log = Log();
    QMenuBar* bar = frame.menuBar();
    QMenu* edit = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("編集(&E)"))
            edit = a->menu();
    ASSERT_NE(edit, nullptr);
    auto item = [&](const char* text) {
        for (QAction* a : edit->actions())
            if (a->text().startsWith(QString::fromUtf8(text)))
                return a;
        ADD_FAILURE() << text;
        return static_cast<QAction*>(nullptr);
    };
    // Opens 編集 with the pointer; the item's state as shown.
    auto shownEnabled = [&](const char* text) {
        // The menu is opened with a real click, so the item's enabled state is read as a user
        // would see it.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(edit->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(edit));
        return item(text)->isEnabled();
    };
    auto choose = [&](const char* text) {
        ASSERT_TRUE(shownEnabled(text)) << text;
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(item(text)).center());
        // Waits for the menu to close, so the next step doesn't land in the open menu.
        ASSERT_TRUE(testsupport::WaitFor([&] { return !edit->isVisible(); }));
    };
    auto type = [&](const char* text) {
        QTest::mouseClick(log.viewport(), Qt::LeftButton, {}, {5, 5});
        // Ctrl+End puts the caret at the end of the log, so the text is typed after anything
        // already there.
        QTest::keyClick(&log, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(&log, QString::fromUtf8(text));
    };
    const QColor normal(32, 32, 160);

    // On a fresh log the undo item is grey, so setting up the log left no undo step; Escape closes
    // the menu.
    EXPECT_FALSE(shownEnabled("元に戻す"));
    QTest::keyClick(edit, Qt::Key_Escape);
    type("typed");
    EXPECT_EQ(log.toPlainText(), QStringLiteral("typed"));
    EXPECT_EQ(LastShownColour(), normal);
    choose("元に戻す");
    // Undo takes the typed text away completely, leaving the log empty.
    EXPECT_EQ(log.toPlainText(), QString());
    type("again");
    EXPECT_EQ(LastShownColour(), normal);

    const std::string hit = "On flagellum.\n";
    Doc().UpdateAllViews(nullptr, HINT_MESSAGE_HIT, &hit);
    // Typed right after the green hit line, without a new click, the text still comes out in the
    // normal colour.
    QTest::keyClicks(&log, QStringLiteral("after"));
    EXPECT_EQ(LastShownColour(), normal);

    choose("全削除");
    EXPECT_EQ(log.toPlainText(), QString());
    type("cleared");
    EXPECT_EQ(LastShownColour(), normal);
}

// A right click in the log, through the window system as a user's click comes (on a selected
// word and on an empty line), opens no menu of the log's own: its commands are its frame's menus
// 編集 and カラー設定, which the frame's menu bar still offers.
TEST_F(GraphWindow, ARightClickInTheLogOpensNoMenu)
{
    CMesFrame& frame = *app->MessageFrame();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    CMessageView& log = Log();
    const std::string text = "On flagellum.\n";
    Doc().UpdateAllViews(nullptr, HINT_MESSAGE_HIT, &text);
    log.selectAll();
    QWindow* window = frame.windowHandle();
    ASSERT_NE(window, nullptr);
    // One click on the selected text near the top, and one near the bottom of the viewport on an
    // empty line.
    for (const QPoint at : {QPoint(20, 16), QPoint(40, log.viewport()->height() - 10)}) {
        SCOPED_TRACE(at.y());
        const QPoint inWindow = log.viewport()->mapTo(&frame, at);
        // Sent to the window handle at the viewport point mapped into the frame, so the click
        // takes the window system's route.
        QTest::mouseClick(window, Qt::RightButton, {}, inWindow);
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    QStringList menus;
    for (QAction* a : frame.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{QStringLiteral("編集(&E)"), QStringLiteral("カラー設定(&C)")}));
}

// The colour menu draws each colour item as a 90-pixel swatch of the log's background holding
// the item's sample text in the item's colour (the background item's in the background's
// complement), from the colours of the moment the menu opens, and the item is as wide as its
// text plus 100 pixels.
TEST_F(GraphWindow, ColourMenuSwatchesShowTheCurrentColours)
{
    CMesFrame& frame = *app->MessageFrame();
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QMenuBar* bar = frame.menuBar();
    QAction* title = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("カラー設定(&C)"))
            title = a;
    ASSERT_NE(title, nullptr);
    QMenu* menu = title->menu();
    auto open = [&] {
        // Opens the colour menu with a real click on its title and waits until the menu is shown.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        return QTest::qWaitForWindowExposed(menu);
    };
    auto item = [&](const char* text) {
        for (QAction* a : menu->actions())
            if (a->text() == QString::fromUtf8(text))
                return a;
        ADD_FAILURE() << text;
        return static_cast<QAction*>(nullptr);
    };
    const char* const texts[] = {"背景", "通常", "ヒット", "OK", "エラー"};
    // Chooses an item with the pointer; a colour dialog that comes up gets the colour typed
    // into its HTML field, and Return.
    auto choose = [&](const char* text, const char* typed) {
        ASSERT_TRUE(open());
        ModalScript script;
        if (typed)
            script.Then<QColorDialog>([typed](QColorDialog& d) {
                QLineEdit* html = nullptr;
                for (QLineEdit* e : d.findChildren<QLineEdit*>())
                    if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
                        html = e;
                ASSERT_NE(html, nullptr);
                QTest::mouseClick(html, Qt::LeftButton);
                // Ctrl+A selects the field's old text, so the typed colour replaces it.
                QTest::keyClick(html, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(html, QString::fromLatin1(typed));
                QTest::keyClick(html, Qt::Key_Return);
            });
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item(text)).center());
    };
    struct Swatch {
        QRect item, swatch, inside;
    };
    auto swatch = [&](const char* text) {
        const QRect r = menu->actionGeometry(item(text));
        // The swatch starts 5 pixels in and 2 down from the item, is 90 pixels wide and is 4
        // pixels shorter than the item; inside insets it by 2 so the frame is skipped.
        const QRect s(r.left() + 5, r.top() + 2, 90, r.height() - 4);
        return Swatch{r, s, s.adjusted(2, 2, -2, -2)};
    };
    auto near = [](QColor a, QColor b) {
        // Channels may differ by 40 in total, which allows for smoothed text edges.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) <=
               40;
    };
    // Every swatch on the background, its sample text in its colour (some pixels of it).
    auto expectSwatches = [&](QColor background, const QColor(&inks)[5]) {
        const QImage shot = menu->grab().toImage();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(texts[i]);
            const Swatch s = swatch(texts[i]);
            const QString text = item(texts[i])->text();
            // The item must be at least its text's width plus 100 pixels.
            EXPECT_GE(s.item.width(), menu->fontMetrics().horizontalAdvance(text) + 100);
            EXPECT_EQ(shot.pixelColor(s.swatch.left() + 1, s.swatch.top() + 1).name(),
                      background.name());
            EXPECT_EQ(shot.pixelColor(s.swatch.right() - 1, s.swatch.center().y()).name(),
                      background.name());
            // The swatch's left edge differs from the background, showing its frame.
            EXPECT_NE(shot.pixelColor(s.swatch.left(), s.swatch.center().y()).name(),
                      background.name())
                << "framed";
            int ink = 0;
            for (int y = s.inside.top(); y <= s.inside.bottom(); ++y)
                for (int x = s.inside.left(); x <= s.inside.right(); ++x)
                    ink += near(shot.pixelColor(x, y), inks[i]);
            // At least 5 pixels near the ink colour count as sample text.
            EXPECT_GE(ink, 5) << "sample text";
        }
    };

    choose("背景", "#ffff00");
    ASSERT_EQ(Doc().m_msgColors[CMessageView::Background], RGB(255, 255, 0));
    ASSERT_TRUE(open());
    const QColor yellow(255, 255, 0);
    // The background item's ink is yellow's complement: (255 - 255, 255 - 255, 255 - 0) = (0, 0,
    // 255).
    expectSwatches(yellow, {QColor(0, 0, 255), QColor(32, 32, 160), QColor(0, 128, 0),
                            QColor(128, 0, 128), QColor(139, 0, 0)});

    // The item under the pointer: highlighted, its swatch framed in the highlighted text's
    // colour.
    const Swatch normal = swatch("通常");
    // The pointer is moved 40 pixels right of the item's centre and stays inside the item; the
    // wait lasts until the menu makes that item active.
    QTest::mouseMove(menu, normal.item.center() + QPoint(40, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() == item("通常"); }));
    const QImage hovered = menu->grab().toImage();
    EXPECT_EQ(hovered.pixelColor(normal.item.left() + 2, normal.item.center().y()).name(),
              menu->palette().color(QPalette::Highlight).name());
    // The hovered swatch's frame takes the highlighted text colour, while its inside stays yellow.
    EXPECT_EQ(hovered.pixelColor(normal.swatch.left(), normal.swatch.center().y()).name(),
              menu->palette().color(QPalette::HighlightedText).name());
    EXPECT_EQ(hovered.pixelColor(normal.swatch.left() + 1, normal.swatch.top() + 1).name(),
              yellow.name());
    QTest::keyClick(menu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));

    // "初期設定": the defaults, in every swatch.
    choose("初期設定", nullptr);
    ASSERT_EQ(Doc().m_msgColors, CZorvelDoc::kDefaultMsgColors);
    ASSERT_TRUE(open());
    // The default background's complement is (255 - 254, 255 - 250, 255 - 243) = (1, 5, 12).
    expectSwatches(QColor(254, 250, 243), {QColor(1, 5, 12), QColor(32, 32, 160), QColor(0, 128, 0),
                                           QColor(128, 0, 128), QColor(139, 0, 0)});
    QTest::keyClick(menu, Qt::Key_Escape);
}

TEST_F(GraphWindow, TestPatternDialogRefusesValuesOutOfRange)
{
    TestPatternSettings settings;
    // The dialog writes into settings only when it accepts; a refused accept leaves result() at 0
    // and shows a message.
    CDialogTestPattern dialog(settings, nullptr);
    dialog.Edit(0)->setText("0.001");  // wave number below 0.01
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_FALSE(ui->messages.empty());
    dialog.Edit(0)->setText("12");
    dialog.Edit(2)->setText("400");  // direction above 360
    // Cleared first, so the count below holds only the message from this accept.
    ui->Clear();
    dialog.accept();
    EXPECT_EQ(ui->messages.size(), 1u);
    dialog.Edit(2)->setText("45");
    dialog.Edit(4)->setText("-7000");  // the centre is not checked
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings.waveNumber, 12);
    // The accepted values reach settings, including a centre that no range check looked at.
    EXPECT_EQ(settings.centreX, -7000);
}

TEST_F(GraphWindow, AnalysisCommandsFollowTheImageLayer)
{
    ASSERT_NE(ImageViewAnalysis(), nullptr);
    // Only this one action is refreshed before its state is read. In the state the fixture starts
    // in, the density scan command is disabled.
    Frame().Actions().Update(ID_DO_SCAN_DENSITY);
    EXPECT_FALSE(Frame().Actions().Action(ID_DO_SCAN_DENSITY)->isEnabled());
}

}  // namespace
