// The ticks of menu items and buttons: an item shows a tick while its command is checked and
// nothing beside it otherwise, however often it was checked before (a menu draws an empty box
// beside a checkable item, where the platform draws nothing).

#include "AppFixture.h"

#include "app/SubFrame.h"
#include "app/ToolBars.h"
#include "figure/ToolTable.h"
#include "imageview/ImageEditController.h"
#include "imageview/ZoomMath.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "shell/PaneSwitcher.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/ViewRegistry.h"

#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

struct MenuChecks : AppFixture {
    int savedBrush = CanvasBrushIndex;
    void TearDown() override
    {
        AppFixture::TearDown();
        ClearViewFactories();
        CanvasBrushIndex = savedBrush;
    }

    // How an item shows: "ticked", "none" (nothing beside it) or "empty box".
    static std::string Shows(const QAction* a)
    {
        if (a->isChecked())
            return "ticked";
        return a->isCheckable() ? "empty box" : "none";
    }

    QMenu* FrameMenu(const char* title)
    {
        for (QAction* a : Frame().menuBar()->actions())
            if (a->menu() && a->text() == QString::fromUtf8(title))
                return a->menu();
        return nullptr;
    }
};

}  // namespace

// Every kind of checked command of the program, checked and cleared by its own commands as a
// user does: after each step (and the idle pass that follows it) the item shows a tick while
// checked and nothing beside it otherwise.
TEST_F(MenuChecks, AnItemShowsATickWhileCheckedAndNothingOtherwise)
{
    CanvasBrushIndex = 0;
    ASSERT_TRUE(Start());
    Frame().resize(1200, 900);
    Frame().show();
    Spin(20);
    CMainFrame& frame = Frame();
    CCommandActions& actions = frame.Actions();
    QWidget* imageView = frame.View(FrameView::ImageView);
    QWidget* fileList = frame.View(FrameView::InputFiles);
    ASSERT_NE(imageView, nullptr);
    ASSERT_NE(fileList, nullptr);
    CZorvelToolBar* draw = frame.Bar("Draw tools");
    auto run = [this](int id) { return [this, id] { Trigger(id); }; };
    auto runAs = [&actions](int id, QWidget* window) {
        return [&actions, id, window] { ASSERT_TRUE(actions.Map().ExecuteAs(id, window)); };
    };
    auto click = [this](const char* bar, int id) {
        return [this, bar, id] { ClickBarButton(bar, id); };
    };
    auto rightClickBasicTool = [this, draw](int layer) {
        return [this, draw, layer] {
            Doc().SetActiveLayer(layer);
            CZorvelToolBar::s_execMenus = false;
            draw->OnRightButton(ID_FIG_LINE, QPoint(10, 10));
            CZorvelToolBar::s_execMenus = true;
        };
    };
    auto frameItem = [&actions](int id) { return [&actions, id] { return actions.Action(id); }; };
    auto windowItem = [&actions](int id, QWidget* window) {
        return [&actions, id, window] { return actions.ActionFor(id, window); };
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool checked;
    };
    const int zoomPreset = ID_ZOOM_PRESET_FIRST + 2;
    const int captureMode = ID_CMD_CAPTURE + 1;
    const struct {
        const char* item;
        std::function<QAction*()> action;
        std::vector<Step> steps;
    } items[] = {
        {"消去 (the first brush)",
         frameItem(ID_IMAGE_ERASE),
         {{"at the start", [] {}, true},
          {"ゾウで消去", run(ID_ERASE_ELEPHANT), false},
          {"消去", run(ID_IMAGE_ERASE), true}}},
        {"ゾウで消去",
         frameItem(ID_ERASE_ELEPHANT),
         {{"at the start", [] {}, false},
          {"ゾウで消去", run(ID_ERASE_ELEPHANT), true},
          {"ヘッジで消去", run(ID_ERASE_HEDGE), false}}},
        {"表示 > Main",
         frameItem(frame.Bar("Main")->Info().viewCommand),
         {{"at the start", [] {}, true},
          {"hidden", run(frame.Bar("Main")->Info().viewCommand), false},
          {"shown", run(frame.Bar("Main")->Info().viewCommand), true}}},
        {"表示 > Select tools",
         frameItem(frame.Bar("Select tools")->Info().viewCommand),
         {{"at the start", [] {}, false},
          {"shown", run(frame.Bar("Select tools")->Info().viewCommand), true},
          {"hidden", run(frame.Bar("Select tools")->Info().viewCommand), false}}},
        {"Draw tools' docking",
         frameItem(draw->Info().dockCommand),
         {{"floated", run(draw->Info().viewCommand), true},
          {"off", run(draw->Info().dockCommand), false},
          {"on", run(draw->Info().dockCommand), true}}},
        {"表示 > Image Tool Upper",
         frameItem(ID_VIEW_IMAGE_TOOL_UPPER),
         {{"shown", run(ID_VIEW_IMAGE_TOOL_UPPER), true},
          {"hidden", run(ID_VIEW_IMAGE_TOOL_UPPER), false}}},
        {"表示 > Zoom & Speed",
         frameItem(ID_VIEW_ZOOM_SPEED),
         {{"hidden", run(ID_VIEW_ZOOM_SPEED), false}, {"shown", run(ID_VIEW_ZOOM_SPEED), true}}},
        {"表示 > ステータス バー",
         frameItem(ID_VIEW_STATUS_BAR),
         {{"at the start", [] {}, true},
          {"hidden", run(ID_VIEW_STATUS_BAR), false},
          {"shown", run(ID_VIEW_STATUS_BAR), true}}},
        {"the first tool pane",
         frameItem(FindPaneKind(0)->command),
         {{"at the start", [] {}, true},
          {"another pane", run(FindPaneKind(1)->command), false},
          {"this pane", run(FindPaneKind(0)->command), true}}},
        {"ｳｨﾝﾄﾞｳ > グラフ",
         frameItem(ID_VIEW_GRAPH),
         {{"at the start", [] {}, false},
          {"shown", run(ID_VIEW_GRAPH), true},
          {"hidden", run(ID_VIEW_GRAPH), false}}},
        {"ｳｨﾝﾄﾞｳ > メッセージ",
         frameItem(ID_VIEW_MESSAGE),
         {{"shown", run(ID_VIEW_MESSAGE), true}, {"hidden", run(ID_VIEW_MESSAGE), false}}},
        {"the colour menu's レイヤーBMP",
         frameItem(ID_LAYER_BMP),
         {{"the image layer's tool", rightClickBasicTool(LAYER_BMP), true},
          {"the reference layer's tool", rightClickBasicTool(LAYER_REF), false},
          {"the image layer's tool again", rightClickBasicTool(LAYER_BMP), true}}},
        {"Draw tools' Line",
         windowItem(ID_FIG_LINE, imageView),
         {{"at the start", [] {}, false},
          {"Line", click("Draw tools", ID_FIG_LINE), true},
          {"Draw nothing", click("Draw tools", ID_FIG_NONE), false}}},
        {"Draw tools' first capture mode",
         windowItem(captureMode, imageView),
         {{"chosen", click("Draw tools", captureMode), true},
          {"the next mode", click("Draw tools", captureMode + 1), false}}},
        {"the image view's zoom preset",
         windowItem(zoomPreset, imageView),
         {{"chosen", runAs(zoomPreset, imageView), true},
          {"another preset", runAs(zoomPreset + 1, imageView), false}}},
        {"DirInp's list style",
         windowItem(32802, fileList),
         {{"report style", runAs(32803, fileList), false},
          {"list style", runAs(32802, fileList), true},
          {"report style again", runAs(32803, fileList), false}}},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.item);
        for (const Step& step : item.steps) {
            SCOPED_TRACE(step.what);
            step.act();
            // The idle pass after the step.
            actions.UpdateAll();
            EXPECT_EQ(Shows(item.action()), step.checked ? "ticked" : "none");
        }
    }
    // No command of the frame shows an empty box, whatever it showed before.
    actions.UpdateAll();
    for (int id : actions.Ids())
        EXPECT_NE(Shows(actions.Action(id)), "empty box") << id;
}

// イメージ as the user sees it after ゾウで消去: nothing beside 消去, as beside an item that was
// never checked, and a tick beside ゾウで消去.
TEST_F(MenuChecks, TheImageMenuDrawsNoBoxBesideAnUncheckedItem)
{
    CanvasBrushIndex = 0;
    ASSERT_TRUE(Start());
    Frame().resize(1200, 900);
    Frame().show();
    Spin(20);
    QMenu* image = FrameMenu("イメージ(&I)");
    ASSERT_NE(image, nullptr);
    ChooseMenuItem("イメージ(&I)", ID_ERASE_ELEPHANT);
    Spin(20);
    QTest::mouseClick(Frame().menuBar(), Qt::LeftButton, {},
                      Frame().menuBar()->actionGeometry(image->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(image));
    Spin(50);
    Shot("image-menu");
    const QImage shown = image->grab().toImage();
    // The mark column of an item (from its left edge as wide as it is high, inside a margin):
    // whether it shows anything but the menu's plain background.
    auto marked = [&](int id) {
        const QRect r = image->actionGeometry(Frame().Actions().Action(id));
        const QImage mark = shown.copy(r.x() + 2, r.y() + 2, r.height() - 4, r.height() - 4);
        for (int y = 0; y < mark.height(); ++y)
            for (int x = 0; x < mark.width(); ++x)
                if (mark.pixel(x, y) != mark.pixel(0, 0))
                    return true;
        return false;
    };
    EXPECT_FALSE(marked(ID_IMAGE_READ));
    EXPECT_FALSE(marked(ID_IMAGE_ERASE));
    EXPECT_TRUE(marked(ID_ERASE_ELEPHANT));
    image->close();
}
