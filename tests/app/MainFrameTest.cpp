#include "AppFixture.h"

#include "app/DialogBars.h"
#include "app/LockSplitter.h"
#include "app/MesFrame.h"
#include "app/SubFrame.h"
#include "document/HintBus.h"
#include "figure/ToolTable.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/LockKeys.h"
#include "widgets/ui/ToolIcons.h"
#include "widgets/ui/ViewRegistry.h"

#include <QApplication>
#include <QDropEvent>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>
#include <QWindow>

#include <map>

namespace {

std::vector<std::string> g_log;

// A tool pane that keeps a copy of the document's parameters.
class TestPane : public QWidget, public CToolPane {
public:
    TestPane(int kind, CZorvelDoc& doc, QWidget* parent) : QWidget(parent), m_kind(kind)
    {
        setObjectName(QStringLiteral("TestPane%1").arg(kind));
        copy = doc.m_params;
    }
    ~TestPane() override { g_log.push_back("destroy " + std::to_string(m_kind)); }
    QSize sizeHint() const override { return {380, 150}; }
    void StoreControls() override { g_log.push_back("store " + std::to_string(m_kind)); }
    CParamRecord* ParamCopy() override { return &copy; }
    void OnIdleUpdate(const PaneIdleInputs&) override { ++idles; }
    CParamRecord copy;
    int idles = 0;

private:
    int m_kind;
};

struct HintLog : CDocObserver {
    std::vector<int> hints;
    std::vector<const TextPair*> pairs;
    std::vector<TextPair> pairValues;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        hints.push_back(hint);
        if (const TextPair* p = HintAs<const TextPair*>(payload))
            pairValues.push_back(*p);
    }
};

struct MainFrameFixture : AppFixture {
    HintLog log;
    void SetUp() override
    {
        for (int kind : {0, 2, 3})
            RegisterToolPane(kind, [kind](CZorvelDoc& doc, QWidget* parent) {
                return new TestPane(kind, doc, parent);
            });
        ASSERT_TRUE(Start());
        Doc().AddObserver(&log);
        g_log.clear();
    }
    void TearDown() override
    {
        if (app && app->Document())
            Doc().RemoveObserver(&log);
        AppFixture::TearDown();
        ClearViewFactories();
    }
    TestPane* Pane() { return dynamic_cast<TestPane*>(Frame().ToolPaneWidget()); }
};

}  // namespace

using MainFrameTest = MainFrameFixture;

TEST_F(MainFrameTest, TheSplittersHoldTheirCells)
{
    CLockSplitterWnd* a = Frame().Splitter('A');
    CLockSplitterWnd* b = Frame().Splitter('B');
    CLockSplitterWnd* c = Frame().Splitter('C');
    CLockSplitterWnd* d = Frame().Splitter('D');
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(a->count(), 2);
    EXPECT_EQ(b->widget(0), Frame().ToolPaneWidget());
    EXPECT_EQ(b->widget(1), Frame().View(FrameView::RowList));
    EXPECT_EQ(c->widget(0), d);
    EXPECT_EQ(c->widget(1), Frame().View(FrameView::ImageView));
    EXPECT_EQ(d->count(), 4);
    EXPECT_EQ(d->widget(2), Frame().View(FrameView::OutputFolders));
    EXPECT_FALSE(a->IsLocked());
    Frame().resize(1400, 900);
    Frame().show();
    QCoreApplication::processEvents();
    EXPECT_EQ(a->sizes().at(0), 380);  // the pane's form width
    EXPECT_EQ(b->sizes().at(0), 150);  // and height
    EXPECT_EQ(c->sizes().at(0), 60);   // the file panes' height at creation
    EXPECT_EQ(d->sizes().mid(0, 3), (QList<int>{200, 150, 150}));
}

TEST_F(MainFrameTest, SwitchingPanesCommitsFirstAndHintsInOrder)
{
    EXPECT_EQ(Pane()->objectName(), "TestPane0");
    const int edited = Doc().m_params.nspan + 1;
    Pane()->copy.nspan = edited;
    Frame().resize(1200, 800);
    Frame().show();
    QCoreApplication::processEvents();
    Frame().Splitter('A')->setSizes({333, 800});
    const int width = Frame().Splitter('A')->sizes().at(0);
    log.hints.clear();  // the file panes' first listing

    EXPECT_EQ(Frame().SwitchToolPane(2), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"store 0", "destroy 0"}));
    EXPECT_EQ(log.hints, (std::vector<int>{HINT_PROCESS_PANE_LOAD, HINT_TOOL_PANE_SWITCHED}));
    EXPECT_EQ(Doc().m_params.nspan, edited);
    EXPECT_EQ(Doc().m_bHeaderModified, 1);
    EXPECT_EQ(Doc().m_bCfgModified, 1);
    EXPECT_EQ(Pane()->objectName(), "TestPane2");
    EXPECT_EQ(AppState().m_bPaneJustCreated[2], 1);
    EXPECT_EQ(Frame().Splitter('A')->sizes().at(0), width);
    EXPECT_TRUE(Frame().windowTitle().contains(QStringLiteral("Cfg [Defalt.cfg](*)")));

    // The same kind again: nothing at all.
    log.hints.clear();
    g_log.clear();
    EXPECT_EQ(Frame().SwitchToolPane(2), 2);
    EXPECT_TRUE(log.hints.empty());
    EXPECT_TRUE(g_log.empty());

    // The swimming-cell tracking pane; the menu follows the kind.
    Frame().Actions().Action(ID_PANE_TRACK_M)->trigger();
    EXPECT_EQ(Frame().ToolPaneKind(), 7);
    EXPECT_EQ(Frame().ToolPaneWidget()->objectName(), "CTrackViewM");
    Frame().Actions().UpdateAll();
    EXPECT_TRUE(Frame().Actions().Action(ID_PANE_TRACK_M)->isChecked());
    EXPECT_FALSE(Frame().Actions().Action(ID_PANE_PROCESS)->isChecked());
}

TEST_F(MainFrameTest, TheIdlePassUpdatesTheShownPane)
{
    app->OnIdle();
    app->OnIdle();
    EXPECT_EQ(Pane()->idles, 2);
}

TEST_F(MainFrameTest, EveryButtonIsAnActionWithItsOwnPictureAndTip)
{
    for (CZorvelToolBar* bar : Frame().Bars()) {
        // Hidden palettes make their buttons when first shown.
        if (bar->isHidden()) {
            EXPECT_TRUE(bar->actions().isEmpty()) << bar->Info().title;
        }
        bar->EnsureButtons();
        const ToolSet* set = FindToolSet(bar->ToolSetId());
        ASSERT_NE(set, nullptr);
        for (const ToolButton& b : set->buttons) {
            if (b.kind != ToolButton::Button)
                continue;
            SCOPED_TRACE(b.id);
            QAction* a = bar->ButtonAction(b.id);
            ASSERT_NE(a, nullptr);
            EXPECT_TRUE(HasOwnPicture(b.id));
            EXPECT_FALSE(a->icon().isNull());
            EXPECT_FALSE(a->toolTip().isEmpty());
        }
    }
    // A button whose command has no handler yet is disabled.
    Frame().Actions().UpdateAll();
    EXPECT_FALSE(Frame().Actions().Action(32943)->isEnabled());
    EXPECT_TRUE(Frame().Actions().Action(ID_PANE_CALC)->isEnabled());
}

TEST_F(MainFrameTest, StartingBarsFollowTheBarSet)
{
    auto shown = [&](const char* title) { return !Frame().Bar(title)->isHidden(); };
    for (const char* t : {"Main", "DirInp", "Zoom", "ページめくり", "For moving cells"})
        EXPECT_TRUE(shown(t)) << t;
    for (const char* t :
         {"Draw tools", "Select tools", "Oscon tools", "AutoTracking", "StereoPair", "Diagnosis"})
        EXPECT_FALSE(shown(t)) << t;
    EXPECT_FALSE(Frame().DialogBar(IDD_ZOOM_SPEED_BAR)->isHidden());
    EXPECT_FALSE(Frame().DialogBar(IDD_IMAGE_TOOL_LOWER)->isHidden());
    EXPECT_TRUE(Frame().DialogBar(IDD_IMAGE_TOOL_UPPER)->isHidden());
    EXPECT_TRUE(Frame().DialogBar(IDD_COLOR_PLATE_BAR)->isHidden());

    // "Bar" = 1: the tracking set with the image tool bar.
    Doc().RemoveObserver(&log);
    app.reset();
    Prepare({{"Version 1.0/Bar", "1"}});
    ASSERT_TRUE(Start());
    Doc().AddObserver(&log);
    EXPECT_TRUE(shown("AutoTracking"));
    EXPECT_FALSE(shown("For moving cells"));
    EXPECT_FALSE(Frame().DialogBar(IDD_IMAGE_TOOL_UPPER)->isHidden());
}

TEST_F(MainFrameTest, TheBarLayoutComesBackAtTheNextStart)
{
    Frame().Actions().Action(ID_VIEW_DIR_BAR)->trigger();
    Frame().Actions().Action(ID_VIEW_STEREO_BAR)->trigger();
    EXPECT_TRUE(Frame().Bar("DirInp")->isHidden());
    EXPECT_TRUE(Frame().close());
    Doc().RemoveObserver(&log);
    app.reset();
    ASSERT_TRUE(Start());
    Doc().AddObserver(&log);
    EXPECT_TRUE(Frame().Bar("DirInp")->isHidden());
    EXPECT_FALSE(Frame().Bar("StereoPair")->isHidden());
    EXPECT_FALSE(Frame().Bar("Main")->isHidden());
}

TEST_F(MainFrameTest, ClosingABarHidesItAndItsToggleBringsItBack)
{
    Frame().show();
    QWidget* dock = Frame().DialogBar(IDD_ZOOM_SPEED_BAR);
    EXPECT_TRUE(dock->isWindow());
    dock->close();
    EXPECT_TRUE(dock->isHidden());
    QAction* toggle = Frame().Actions().Action(ID_VIEW_ZOOM_SPEED);
    Frame().Actions().UpdateAll();
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_FALSE(dock->isHidden());
    EXPECT_EQ(Frame().DialogBar(IDD_ZOOM_SPEED_BAR), dock);

    CZorvelToolBar* bar = Frame().Bar("Zoom");
    bar->close();
    EXPECT_TRUE(bar->isHidden());
    Frame().Actions().Action(ID_VIEW_ZOOM_BAR)->trigger();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(Frame().saveState().isEmpty());
}

TEST_F(MainFrameTest, DockingToggleIsOnlyForFloatingBars)
{
    CCommandActions& actions = Frame().Actions();
    actions.UpdateAll();
    // A docked bar: the item stays grey and its command changes nothing.
    CZorvelToolBar* zoom = Frame().Bar("Zoom");
    EXPECT_FALSE(zoom->isFloating());
    EXPECT_FALSE(actions.Action(ID_DOCK_ZOOM_BAR)->isEnabled());
    actions.Map().Execute(ID_DOCK_ZOOM_BAR);
    EXPECT_TRUE(zoom->DockingAllowed());

    // "Draw tools" floats from the start: docking goes off and comes back on all sides.
    CZorvelToolBar* draw = Frame().Bar("Draw tools");
    EXPECT_EQ(draw->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
    ASSERT_TRUE(draw->isFloating());
    QAction* dock = actions.Action(ID_DOCK_DRAW_BAR);
    EXPECT_TRUE(dock->isEnabled());
    EXPECT_TRUE(dock->isChecked());
    Trigger(ID_DOCK_DRAW_BAR);
    EXPECT_FALSE(draw->DockingAllowed());
    actions.UpdateAll();
    EXPECT_FALSE(dock->isChecked());
    Trigger(ID_DOCK_DRAW_BAR);
    EXPECT_EQ(draw->allowedAreas(), Qt::AllToolBarAreas);
}

// The pointer over a button shows the button's prompt in the status bar, on a floating bar (its
// own window) as on a docked one, and takes it away when it leaves.
TEST_F(MainFrameTest, ButtonsOfFloatingBarsShowTheirPromptsInTheStatusBar)
{
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    QStatusBar* status = Frame().statusBar();
    // The pointer comes onto the button and leaves it (the window system's enter and leave).
    auto hover = [&](CZorvelToolBar* bar, int id) {
        QWidget* button = bar->widgetForAction(bar->ButtonAction(id));
        if (!button)
            return QStringLiteral("<no button>");
        const QPointF local = button->rect().center();
        QEnterEvent enter(local, button->mapTo(button->window(), local),
                          button->mapToGlobal(local));
        QApplication::sendEvent(button, &enter);
        const QString shown = status->currentMessage();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
        return shown;
    };
    EXPECT_EQ(hover(Frame().Bar("Main"), ID_FILE_NEW), QStringLiteral("新規にファイルを作成"));
    EXPECT_TRUE(status->currentMessage().isEmpty());

    const int kLine = 32899;
    for (auto [view, title, id] : {std::tuple{ID_VIEW_DRAW_BAR, "Draw tools", kLine},
                                   std::tuple{ID_VIEW_DIAGNOSIS_BAR, "Diagnosis", 0},
                                   std::tuple{ID_VIEW_OSCON_BAR, "Oscon tools", 0}}) {
        SCOPED_TRACE(title);
        Trigger(view);
        CZorvelToolBar* bar = Frame().Bar(title);
        ASSERT_TRUE(bar->isFloating());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
        if (id == 0)  // the bar's first button
            for (QAction* a : bar->actions())
                if (!a->isSeparator() && qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
                    id = CCommandActions::IdOf(a);
                    break;
                }
        const QString prompt = Frame().Actions().Action(id)->statusTip();
        ASSERT_FALSE(prompt.isEmpty());
        EXPECT_EQ(hover(bar, id), prompt);
        EXPECT_TRUE(status->currentMessage().isEmpty());
    }
}

// The palettes that start hidden float at x 50, each at a height of its own, as tool windows
// owned by the frame: shown, they stand where they were put, above the frame.
TEST_F(MainFrameTest, HiddenPalettesFloatAtTheirOwnPlaces)
{
    const struct {
        const char* title;
        int view;
        int dock;
        int y;
    } floating[] = {{"Diagnosis", ID_VIEW_DIAGNOSIS_BAR, ID_DOCK_DIAGNOSIS_BAR, 200},
                    {"Oscon tools", ID_VIEW_OSCON_BAR, ID_DOCK_OSCON_BAR, 250},
                    {"AutoTracking", ID_VIEW_TRACKING_BAR, ID_DOCK_TRACKING_BAR, 300},
                    {"StereoPair", ID_VIEW_STEREO_BAR, ID_DOCK_STEREO_BAR, 350},
                    {"Draw tools", ID_VIEW_DRAW_BAR, ID_DOCK_DRAW_BAR, 450},
                    {"Select tools", ID_VIEW_SELECT_BAR, ID_DOCK_SELECT_BAR, 500}};
    Frame().show();
    for (const auto& f : floating) {
        SCOPED_TRACE(f.title);
        CZorvelToolBar* bar = Frame().Bar(f.title);
        EXPECT_TRUE(bar->isHidden());
        EXPECT_TRUE(bar->isFloating());
        EXPECT_EQ(Frame().toolBarArea(bar), Qt::TopToolBarArea);  // in the saved layout
        Trigger(f.view);
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->pos(), QPoint(50, f.y));
        EXPECT_EQ(bar->windowType(), Qt::Tool);
        ASSERT_NE(bar->windowHandle(), nullptr);
        EXPECT_EQ(bar->windowHandle()->transientParent(), Frame().windowHandle());
        Frame().Actions().Update(f.dock);
        EXPECT_TRUE(Frame().Actions().Action(f.dock)->isEnabled());
    }
    // The docked bars stay in their rows.
    for (const char* t : {"Main", "DirInp", "Zoom", "ページめくり", "For moving cells"})
        EXPECT_FALSE(Frame().Bar(t)->isFloating()) << t;
}

// The bars the user left floating (the palettes shown from 表示, a bar dragged out of its
// dock) come back at their places after a restart. Each goes up on the screen once, after the
// frame is there (a window manager keeps an owned window above its owner only when it appears
// after the owner; one taken down and put up again at once may be placed anew), at its place
// and size.
TEST_F(MainFrameTest, FloatingBarsComeBackAboveTheFrameAtTheirPlaces)
{
    const std::pair<const char*, int> palettes[] = {
        {"Diagnosis", ID_VIEW_DIAGNOSIS_BAR},   {"Oscon tools", ID_VIEW_OSCON_BAR},
        {"AutoTracking", ID_VIEW_TRACKING_BAR}, {"StereoPair", ID_VIEW_STEREO_BAR},
        {"Draw tools", ID_VIEW_DRAW_BAR},       {"Select tools", ID_VIEW_SELECT_BAR}};
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    CZorvelToolBar* zoom = Frame().Bar("Zoom");
    // What a drag out of the dock does.
    zoom->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    zoom->move(700, 420);
    zoom->show();
    for (auto [title, view] : palettes)
        Trigger(view);
    Frame().Bar("StereoPair")->move(320, 610);
    std::map<std::string, QRect> places;  // the size is the bar's own: only the place counts
    for (CZorvelToolBar* bar : Frame().Bars())
        if (bar->isFloating() && bar->isVisible())
            places[bar->Info().title] = bar->geometry();
    ASSERT_EQ(places.size(), std::size(palettes) + 1);
    EXPECT_TRUE(Frame().close());
    Doc().RemoveObserver(&log);
    app.reset();

    ASSERT_TRUE(Start());
    Doc().AddObserver(&log);
    struct Change {
        bool visible;
        bool frameOnScreen;
        QRect geometry;
    };
    std::map<std::string, std::vector<Change>> changes;
    std::vector<QMetaObject::Connection> watches;
    for (const auto& [title, place] : places) {
        SCOPED_TRACE(title);
        CZorvelToolBar* bar = Frame().Bar(title.c_str());
        ASSERT_TRUE(bar->isFloating());
        EXPECT_FALSE(bar->isHidden());
        bar->winId();
        QWindow* window = bar->windowHandle();
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(window->isVisible()) << "on the screen before the frame";
        watches.push_back(
            QObject::connect(window, &QWindow::visibleChanged, window, [&, bar, title](bool on) {
                const QWindow* frame = Frame().windowHandle();
                changes[title].push_back({on, frame && frame->isVisible(), bar->geometry()});
            }));
    }
    Frame().show();
    Spin(50);
    for (const QMetaObject::Connection& c : watches)
        QObject::disconnect(c);
    for (const auto& [title, place] : places) {
        SCOPED_TRACE(title);
        CZorvelToolBar* bar = Frame().Bar(title.c_str());
        const std::vector<Change>& seen = changes[title];
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].visible);
        EXPECT_TRUE(seen[0].frameOnScreen);
        EXPECT_EQ(seen[0].geometry.topLeft(), place.topLeft());
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->geometry(), seen[0].geometry) << "resized on the screen";
        EXPECT_EQ(bar->windowType(), Qt::Tool);
        EXPECT_EQ(bar->windowHandle()->transientParent(), Frame().windowHandle());
    }
}

// The graph and message windows belong to the frame and start where they always start. Each is
// a frame of its own with minimise and maximise, which names no owner to the window manager (an
// owned window would be minimised with its owner's whole family): a plain window, not a dialog
// or a tool window. That it stays above the frame and minimises alone is seen under openbox.
TEST_F(MainFrameTest, TheGraphAndMessageWindowsAreOwnedByTheFrame)
{
    Frame().show();
    // Hidden at start, also with the frame on the screen: a hidden one comes up when asked.
    EXPECT_TRUE(app->GraphFrame()->isHidden());
    EXPECT_TRUE(app->MessageFrame()->isHidden());
    Trigger(ID_VIEW_GRAPH);
    Trigger(ID_VIEW_MESSAGE);
    const struct {
        QWidget* window;
        QPoint pos;
        QSize size;
    } windows[] = {{app->GraphFrame(), {20, 50}, {640, 640}},
                   {app->MessageFrame(), {20, 370}, {320, 320}}};
    for (const auto& w : windows) {
        SCOPED_TRACE(w.window->objectName().toStdString());
        ASSERT_TRUE(w.window->isVisible());
        ASSERT_NE(w.window->windowHandle(), nullptr);
        EXPECT_EQ(w.window->parentWidget(), &Frame());
        EXPECT_EQ(w.window->windowType(), Qt::Window);
        const Qt::WindowFlags flags = w.window->windowFlags();
        EXPECT_TRUE(flags.testFlags(Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
        EXPECT_EQ(w.window->pos(), w.pos);
        EXPECT_EQ(w.window->size(), w.size);
    }
    // Still a frame of its own: hidden by its close, shown again by the view menu.
    EXPECT_FALSE(app->GraphFrame()->close());
    EXPECT_FALSE(app->GraphFrame()->isVisible());
    Trigger(ID_VIEW_GRAPH);
    EXPECT_TRUE(app->GraphFrame()->isVisible());
    EXPECT_EQ(app->GraphFrame()->pos(), QPoint(20, 50));
}

TEST_F(MainFrameTest, TheStatusBarIndicators)
{
    EXPECT_EQ(Frame().PaneText(1), QStringLiteral("ｶﾅ"));
    EXPECT_EQ(Frame().PaneText(4), QStringLiteral("SCRL"));
    static const int ids[] = {ID_SEPARATOR, 0xE801, 0xE802};
    const int repaints = Frame().IndicatorRepaints();
    app->SetMainStatusIndicators(ids, sizeof ids);
    EXPECT_EQ(Frame().IndicatorRepaints(), repaints + 1);
    app->SetMainStatusIndicators(ids, sizeof ids);
    EXPECT_EQ(Frame().IndicatorRepaints(), repaints + 1);
    EXPECT_EQ(Frame().CurrentIndicators(), ids);
    app->UiHandler().SetStatusText(0, "Loading <a.bmp>");
    EXPECT_EQ(Frame().PaneText(0), "Loading <a.bmp>");
}

// The idle pass lights the CAP, NUM, SCRL and kana panes by the lock keys; where their state
// cannot be read they stay as they are.
TEST_F(MainFrameTest, TheIdlePassLightsTheLockKeyIndicators)
{
    Frame().SetDefaultStatusIndicators();
    auto pane = [this](int id) -> QLabel* {
        for (QLabel* label : Frame().findChildren<QLabel*>())
            if (label->property("indicatorId").toInt() == id)
                return label;
        return nullptr;
    };
    const int ids[] = {ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    for (int id : ids)
        ASSERT_NE(pane(id), nullptr) << id;
    LockKeyState locks;
    const LockKeyReader previous = SetLockKeyReader([&locks] { return locks; });
    struct Case {
        LockKeyState state;
        bool lit[4];  // kana, CAP, NUM, SCRL
    } cases[] = {
        {{true, true, false, false, false}, {false, true, false, false}},
        {{true, true, true, true, false}, {false, true, true, true}},
        {{true, false, false, false, true}, {true, false, false, false}},
        {{true, false, true, false, false}, {false, false, true, false}},
        {{}, {false, false, true, false}},  // unknown: as the last pass left them
        {{true, false, false, false, false}, {false, false, false, false}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        locks = c.state;
        app->OnIdle();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pane(ids[i])->isEnabled(), c.lit[i]) << ids[i];
    }
    // A lock pane that a view wrote its text into (the zoom view's scroll area goes into the
    // kana pane) stays readable.
    Frame().SetPaneText(1, QStringLiteral("Scroll area: 80 x 60; Zoom: x100 %"));
    locks = {true, true, true, true, false};
    app->OnIdle();
    EXPECT_TRUE(pane(ID_INDICATOR_KANA)->isEnabled());
    EXPECT_TRUE(pane(ID_INDICATOR_CAPS)->isEnabled());
    locks = {true, false, false, false, false};
    app->OnIdle();
    EXPECT_TRUE(pane(ID_INDICATOR_KANA)->isEnabled());
    EXPECT_FALSE(pane(ID_INDICATOR_CAPS)->isEnabled());
    SetLockKeyReader(previous);
}

TEST_F(MainFrameTest, RightClickOnADrawToolOpensItsColourMenu)
{
    CZorvelToolBar::s_execMenus = false;
    CZorvelToolBar* draw = Frame().Bar("Draw tools");
    draw->EnsureButtons();
    Doc().SetActiveLayer(LAYER_REF);
    QWidget* dot = draw->widgetForAction(draw->ButtonAction(ID_FIG_DOT));
    ASSERT_NE(dot, nullptr);
    QTest::mouseClick(dot, Qt::RightButton);
    QMenu* menu = draw->LastColorMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), "ColorMenu174");
    EXPECT_EQ(Doc().m_pPickedTool, FindToolEntry(ID_FIG_DOT, LAYER_REF));
    EXPECT_TRUE(Frame().Actions().Action(ID_LAYER_REF)->isChecked());
    EXPECT_FALSE(Frame().Actions().Action(ID_LAYER_BMP)->isChecked());
    EXPECT_TRUE(log.hints.empty());  // a right click does not activate the image view
    // The swatch spans the menu: the dot's colour fills it but for 6 pixels at each side.
    QAction* swatch = nullptr;
    for (QAction* a : menu->actions())
        if (qobject_cast<QWidgetAction*>(a))
            swatch = a;
    ASSERT_NE(swatch, nullptr);
    menu->popup(dot->mapToGlobal(QPoint(4, 4)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QRect item = menu->actionGeometry(swatch);
    const QImage shot = menu->grab().toImage();
    const COLORREF c = FindToolEntry(ID_FIG_DOT, LAYER_REF)->color;
    const QColor dotColour(GetRValue(c), GetGValue(c), GetBValue(c));
    for (int x : {item.left() + 6, item.center().x(), item.right() - 6})
        EXPECT_EQ(shot.pixelColor(x, item.center().y()).name(), dotColour.name()) << x;
    EXPECT_NE(shot.pixelColor(item.right() - 4, item.center().y()).name(), dotColour.name());
    menu->hide();
    log.hints.clear();  // the idle passes while the menu was up

    // A palette's stamp has no row: the swatch shows the paint colour.
    Frame().Hooks().paintColor = [] { return QColor(10, 20, 30); };
    CZorvelToolBar* tracking = Frame().Bar("AutoTracking");
    tracking->OnRightButton(ID_FIG_BOXSAMPLING, {});
    EXPECT_EQ(Doc().m_pPickedTool, FindToolEntry(ID_FIG_SAMPLING, LAYER_REF));
    EXPECT_EQ(tracking->SwatchColor(nullptr), QColor(10, 20, 30));

    // "Eye drop" on a palette shows the image tool bar; a left press activates the image view.
    QWidget* imageTool = Frame().DialogBar(IDD_IMAGE_TOOL_UPPER);
    const bool before = imageTool->isVisible();
    tracking->OnRightButton(ID_EYE_DROP, {});
    EXPECT_NE(imageTool->isVisible(), before);
    QTest::mousePress(dot, Qt::LeftButton);
    QTest::mouseRelease(dot, Qt::LeftButton);
    EXPECT_EQ(log.hints, std::vector<int>{HINT_ACTIVATE_IMAGE_VIEW});
    CZorvelToolBar::s_execMenus = true;
}

TEST_F(MainFrameTest, ATypedFolderKeepsItsCase)
{
    CFileToolBar* bar = Frame().FileBar();
    Frame().show();
    bar->FolderCombo()->setFocus();
    // The combo shows the input folder since the row list's reset: the typing replaces it.
    bar->FolderCombo()->lineEdit()->selectAll();
    QTest::keyClicks(bar->FolderCombo()->lineEdit(), QStringLiteral("/Data/Cells"));
    Frame().Actions().UpdateAll();
    EXPECT_TRUE(Frame().Actions().Action(ID_END_EDIT)->isEnabled());
    Frame().Actions().Action(ID_END_EDIT)->trigger();
    ASSERT_FALSE(log.pairValues.empty());
    EXPECT_EQ(log.pairValues.back().first, "/Data/Cells");
    EXPECT_EQ(log.pairValues.back().second, Doc().m_strInputFilter);
    EXPECT_FALSE(bar->HasPendingEdit());

    // An output pattern is kept in lower case in a new slot.
    bar->OutputCombo()->setFocus();
    bar->OutputCombo()->lineEdit()->selectAll();
    QTest::keyClicks(bar->OutputCombo()->lineEdit(), QStringLiteral("*.PNG"));
    bar->CommitPendingEdit();
    EXPECT_EQ(bar->OutputCombo()->currentText(), "*.png");
    EXPECT_EQ(Doc().m_strOutputFilter, "*.png");
    EXPECT_EQ(log.hints.back(), HINT_FOUT_SHOW_FOLDER);
}

TEST_F(MainFrameTest, InputPatternsAndTheFolderHistory)
{
    CFileToolBar* bar = Frame().FileBar();
    EXPECT_EQ(bar->InputCombo()->count(), static_cast<int>(bar->InputFilters().size()));
    EXPECT_EQ(bar->InputFilters().back(), "*.zvh");
    bar->InputCombo()->setCurrentIndex(2);
    bar->OnInputFilterChosen();
    EXPECT_EQ(Doc().m_strInputFilter, "*.bmp");
    // The document keeps the choice: its index and the image extension it writes.
    EXPECT_EQ(Doc().m_nFilterIndex, 2);
    EXPECT_EQ(Doc().m_params.Image_file_ext, "bmp");
    EXPECT_EQ(log.pairValues.back().first, "");
    log.hints.clear();
    bar->OnInputFilterChosen();  // the same pattern again: nothing
    EXPECT_TRUE(log.hints.empty());

    // Folders that exist: the input tree drops a folder that is gone from the history.
    testsupport::TempDir a, b;
    const std::string folderA = a.Path().string() + "/", folderB = b.Path().string() + "/";
    FolderHistory& history = AppState().m_histories.Get(CFolderHistories::Bar);
    history[0] = folderA;
    history[1] = folderB;
    Doc().m_strInputDir = folderB;
    bar->PromoteInputDirectory();
    EXPECT_EQ(history[0], folderB);
    EXPECT_EQ(history[1], folderA);
    EXPECT_EQ(bar->FolderCombo()->count(), 2);
    EXPECT_EQ(bar->FolderCombo()->currentText().toStdString(), folderB);
    EXPECT_EQ(bar->InputCombo()->currentIndex(), 2);
}

TEST_F(MainFrameTest, RenumberBaseAcceptsIntegersOnly)
{
    CMainToolBar* bar = Frame().MainBar();
    Doc().m_params.m_nRenumberBase = 7;
    bar->ResetRenumberBase();
    EXPECT_EQ(bar->RenumberCombo()->currentText(), "7");
    bar->RenumberCombo()->setEditText(QStringLiteral("1.5"));
    EXPECT_EQ(bar->CommitRenumberBase(), 0);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, CRenumberHistory::kInvalidMessage);
    EXPECT_EQ(bar->RenumberCombo()->currentText(), "0");
    EXPECT_EQ(Doc().m_params.m_nRenumberBase, 7);
    bar->RenumberCombo()->setEditText(QStringLiteral("12 34"));
    EXPECT_EQ(bar->CommitRenumberBase(), 1);
    EXPECT_EQ(Doc().m_params.m_nRenumberBase, 12);
}

TEST_F(MainFrameTest, LayerToolSets)
{
    Frame().ReloadLayerToolSets(1);
    EXPECT_EQ(Frame().Bar("Draw tools")->ToolSetId(), 159);
    EXPECT_EQ(Frame().Bar("Diagnosis")->ToolSetId(), 197);
    Frame().ReloadLayerToolSets(0);
    EXPECT_EQ(Frame().Bar("Draw tools")->ToolSetId(), 225);
    EXPECT_EQ(Frame().Bar("Draw tools")->ReloadToolSet(12345), -1);
    EXPECT_EQ(Frame().Bar("Draw tools")->ToolSetId(), 225);
}

TEST_F(MainFrameTest, TheAltKeyAloneLeavesTheMenuBarAlone)
{
    Frame().show();
    QApplication::setActiveWindow(&Frame());
    Frame().View(FrameView::RowList)->setFocusPolicy(Qt::StrongFocus);
    Frame().View(FrameView::RowList)->setFocus();
    QCoreApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    QTest::keyPress(focus, Qt::Key_Alt);
    QTest::keyRelease(focus, Qt::Key_Alt);
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame().menuBar()->activeAction(), nullptr);
    EXPECT_FALSE(Frame().menuBar()->hasFocus());
    // Alt with a menu's letter still opens it.
    QTest::keyClick(focus, Qt::Key_V, Qt::AltModifier);
    QCoreApplication::processEvents();
    ASSERT_NE(Frame().menuBar()->activeAction(), nullptr);
    EXPECT_EQ(Frame().menuBar()->activeAction()->text(), QStringLiteral("表示(&V)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

TEST_F(MainFrameTest, DroppedFilesOpenAsPointFiles)
{
    const std::string file = testsupport::DataPath("document/new_document.zvh").string();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    QSignalSpy dropped(&Frame(), &CMainFrame::filesDropped);
    EXPECT_TRUE(Frame().acceptDrops());
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &drop);
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(Doc().m_strPointName, "new_document.zvh");
    EXPECT_EQ(AppState().m_recentFiles.Entries().at(0), file);
}
