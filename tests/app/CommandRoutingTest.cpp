// Commands that several windows of the main window handle go to the active one (the view that
// had the focus last), and their buttons follow it, as a user reaches them with clicks and keys.

#include "AppFixture.h"

#include "app/ToolBars.h"
#include "browser/ui/FileListView.h"
#include "document/UpdateHints.h"
#include "figure/Element.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "imageview/ImageEditController.h"
#include "imageview/ImageSaver.h"
#include "imageview/ImageViewTestSupport.h"
#include "imageview/ui/CiliaView.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "shell/CommandMap.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/ViewRegistry.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct CommandRouting : AppFixture {
    CZorvelView* list = nullptr;
    CCiliaView* image = nullptr;

    // The program on four rows whose images are not loaded, and a 160 x 120 grey pattern read
    // into the image view through イメージ > 読み込み.
    void StartShown()
    {
        const auto file = dir / "rows.zvh";
        testsupport::WriteFile(file,
                               "data number    number of points\r\n"
                               "         1              0 [e.bmp ]\r\n"
                               "         2              0 [f.bmp ]\r\n"
                               "         3              0 [g.bmp ]\r\n"
                               "         4              0 [h.bmp ]\r\n");
        ASSERT_TRUE(Start({QString::fromStdString(file.string())}));
        Frame().resize(1400, 900);
        Frame().show();
        list = qobject_cast<CZorvelView*>(Frame().View(FrameView::RowList));
        image = qobject_cast<CCiliaView*>(Frame().View(FrameView::ImageView));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(image, nullptr);
        const auto bmp = dir / "pattern.bmp";
        ASSERT_EQ(GreyImage(160, 120)->SaveByType(bmp, 1, kImageBmp, 1), 1);
        {
            ModalScript script;
            script.Then<CFileDialogEx>([bmp](CFileDialogEx& d) {
                d.FileNameEdit()->setText(QString::fromStdString(bmp.string()));
                d.accept();
            });
            Trigger(ID_IMAGE_READ);
        }
        // The bar of Box Select, shown as the user does.
        Trigger(ID_VIEW_SELECT_BAR);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame().Bar("Select tools")));
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        ASSERT_NE(image->Cilia().GetDisplayedImage(), nullptr);
        ASSERT_EQ(image->Cilia().Zoom(), 1.0);
        ASSERT_EQ(list->Logic().m_nLoadedRow, -1);
    }

    int Item(std::string_view name) const
    {
        for (int i = 0; i < list->Logic().ItemCount(); ++i)
            if (list->Logic().ItemRow(i)->m_strName == name)
                return i;
        return -1;
    }
    void ClickRow(std::string_view name)
    {
        const int item = Item(name);
        ASSERT_GE(item, 0) << name;
        const QModelIndex index =
            list->model()->index(item, list->horizontalHeader()->logicalIndex(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    // A Box-Select chosen with a click on its button of the "Select tools" bar (shown from the
    // start, as the user had it) and dragged over the
    // image from (40, 30) to (100, 80).
    void DrawBoxSelect()
    {
        ClickBarButton("Select tools", ID_FIG_BOXSELECT);
        Spin(20);
        ASSERT_TRUE(Frame().Bar("Select tools")->ButtonAction(ID_FIG_BOXSELECT)->isChecked());
        QWidget* port = image->viewport();
        QTest::mouseMove(port, {40, 30});
        QTest::mousePress(port, Qt::LeftButton, {}, {40, 30});
        QTest::mouseMove(port, {70, 55});
        QTest::mouseMove(port, {100, 80});
        QTest::mouseRelease(port, Qt::LeftButton, {}, {100, 80});
    }

    // Which windows handle each id: "frame" for the frame's and the document's own handlers.
    std::map<int, std::set<std::string>> HandlersById()
    {
        const CCommandMap& map = Frame().Actions().Map();
        std::map<int, std::set<std::string>> handlers;
        for (int id : map.Ids())
            handlers[id].insert("frame");
        const std::pair<FrameView, const char*> views[] = {
            {FrameView::RowList, "row list"},         {FrameView::InputFolders, "input folders"},
            {FrameView::InputFiles, "input files"},   {FrameView::OutputFolders, "output folders"},
            {FrameView::OutputFiles, "output files"}, {FrameView::ImageView, "image view"}};
        for (const auto& [view, name] : views)
            if (const CCommandMap* own = map.FindWindow(Frame().View(view)))
                for (int id : own->Ids())
                    handlers[id].insert(name);
        if (const CCommandMap* own = map.FindWindow(Frame().ToolPaneWidget()))
            for (int id : own->Ids())
                handlers[id].insert("tool pane");
        return handlers;
    }
};

// One gesture of the user, the state the command's button and menu item show after it, and what
// the command did when its key was pressed.
struct RoutingStep {
    const char* gesture;
    std::function<void(CommandRouting&)> act;
    bool enabled;
    std::function<void(CommandRouting&)> check;
};

struct SharedCommand {
    int id;
    std::set<std::string> windows;
    std::vector<RoutingStep> steps;
};

bool ShowsRegion(const QImage& copy, const CDib& shown, const CElement& box)
{
    const ViewRect r = box.GetImageRect(&shown, 1.0);
    if (copy.width() != r.right - r.left || copy.height() != r.bottom - r.top || copy.isNull())
        return false;
    for (int y = 0; y < copy.height(); ++y)
        for (int x = 0; x < copy.width(); ++x) {
            const int grey = ((r.top + y) * 7 + (r.left + x) * 3) & 255;
            if (copy.pixelColor(x, y) != QColor(grey, grey, grey))
                return false;
        }
    return true;
}

// Copy: the row list clones the selected rows for a paste, the image view puts the Box-Select's
// region of the image on the clipboard.
const std::vector<SharedCommand>& SharedCommands()
{
    static const std::vector<SharedCommand> table = {
        {ID_EDIT_COPY,
         {"row list", "image view"},
         {
             {"a click on the Select Image row (it cannot be copied)",
              [](CommandRouting& t) { t.ClickRow("Select Image"); }, false,
              [](CommandRouting&) {
                  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull())
                      << "the image view copied";
                  EXPECT_EQ(QGuiApplication::clipboard()->text(), "") << "a disabled copy ran";
              }},
             {"a Box-Select drawn over the image", [](CommandRouting& t) { t.DrawBoxSelect(); },
              true,
              [](CommandRouting& t) {
                  const CFigureList* boxes = t.Doc().GetFigureList(ID_FIG_BOXSELECT, LAYER_REF);
                  ASSERT_TRUE(boxes && boxes->size() == 1u);
                  EXPECT_TRUE(ShowsRegion(QGuiApplication::clipboard()->image(),
                                          *t.image->Cilia().GetDisplayedImage(), *boxes->back()))
                      << "the clipboard holds " << QGuiApplication::clipboard()->image().width()
                      << " x " << QGuiApplication::clipboard()->image().height();
              }},
             {"a click on row e", [](CommandRouting& t) { t.ClickRow("e.bmp"); }, true,
              [](CommandRouting& t) {
                  EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull())
                      << "the image view copied";
                  CommandRouting::Spin(20);
                  EXPECT_TRUE(t.Frame().Actions().Action(ID_EDIT_PASTE)->isEnabled());
                  // The copy is the rows': a paste before h inserts a clone of e.
                  t.ClickRow("h.bmp");
                  CommandRouting::Spin(20);
                  QTest::keyClick(t.list, Qt::Key_V, Qt::ControlModifier);
                  std::vector<std::string> names;
                  for (int i = 0; i < t.list->Logic().ItemCount() - 2; ++i)
                      names.push_back(t.list->Logic().ItemRow(i)->m_strName);
                  EXPECT_EQ(names, (std::vector<std::string>{"e.bmp", "f.bmp", "g.bmp", "e.bmp",
                                                             "h.bmp"}));
              }},
         }},
    };
    return table;
}

}  // namespace

// Every id that two windows handle is in the table; for each, the user's clicks make a window
// active, the command's button follows that window's state, and its key runs that window's
// handler only.
TEST_F(CommandRouting, ACommandOfTwoWindowsGoesToTheActiveOne)
{
    StartShown();
    if (HasFatalFailure())
        return;
    std::map<int, std::set<std::string>> shared;
    for (const auto& [id, windows] : HandlersById())
        if (windows.size() > 1)
            shared[id] = windows;
    std::map<int, std::set<std::string>> listed;
    for (const SharedCommand& c : SharedCommands())
        listed[c.id] = c.windows;
    EXPECT_EQ(shared, listed);

    for (const SharedCommand& c : SharedCommands()) {
        QAction* action = Frame().Actions().Action(c.id);
        QWidget* button = Frame().MainBar()->widgetForAction(action);
        for (const RoutingStep& step : c.steps) {
            SCOPED_TRACE(testing::Message() << c.id << " after " << step.gesture);
            step.act(*this);
            // What the copy's steps find on the clipboard is what their key put there.
            QGuiApplication::clipboard()->clear();
            Spin(20);
            EXPECT_EQ(action->isEnabled(), step.enabled);
            if (button) {
                EXPECT_EQ(button->isEnabled(), step.enabled);
            }
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QTest::keySequence(QApplication::focusWidget(), action->shortcut());
            Spin(20);
            step.check(*this);
        }
    }
}

// The row list's cut, paste and undo are its own: with the image view or the input file list
// active, their keys and the Main bar's buttons change no row (and the keys are not the image
// view's X and Z either). With the row list active, 編集 copies, pastes and undoes as the keys
// do, chosen with the pointer.
TEST_F(CommandRouting, TheRowListsEditsActOnlyWhileItIsActive)
{
    StartShown();
    if (HasFatalFailure())
        return;
    auto names = [&] {
        std::vector<std::string> shown;
        for (int i = 0; i < list->Logic().ItemCount() - 2; ++i)
            shown.push_back(list->Logic().ItemRow(i)->m_strName);
        return shown;
    };
    const std::vector<std::string> rows = {"e.bmp", "f.bmp", "g.bmp", "h.bmp"};
    CMainToolBar* mainBar = Frame().MainBar();
    auto button = [&](int id) { return mainBar->widgetForAction(Frame().Actions().Action(id)); };

    // Row e copied with its key: the list could paste it now.
    ClickRow("e.bmp");
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    Spin(20);
    ASSERT_TRUE(button(ID_EDIT_PASTE)->isEnabled());

    // The image view's tool and edit mode as its buttons show them (its V key is V-Expand).
    auto imageTools = [&] {
        std::vector<bool> checked;
        for (int id = ID_CMD_CAPTURE; id <= ID_CMD_MODE_LAST; ++id)
            checked.push_back(Frame().Actions().Map().QueryAs(id, image).checked);
        return checked;
    };
    // The keys and the buttons of cut, paste and undo, with another window active.
    auto tryEdits = [&](QWidget* focus, const char* where) {
        SCOPED_TRACE(where);
        Spin(20);
        const QString title = Frame().windowTitle();
        const std::vector<bool> tools = imageTools();
        for (int id : {ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO}) {
            SCOPED_TRACE(id);
            EXPECT_FALSE(button(id)->isEnabled());
            QTest::mouseClick(button(id), Qt::LeftButton);
            Spin(20);
            EXPECT_EQ(QApplication::focusWidget(), focus);
            QTest::keySequence(focus, Frame().Actions().Action(id)->shortcut());
            Spin(20);
            EXPECT_EQ(names(), rows);
            EXPECT_EQ(list->Logic().m_nLoadedRow, -1) << "the key was taken as a row step";
            EXPECT_EQ(imageTools(), tools) << "the key was taken as the image view's letter";
            EXPECT_EQ(Frame().windowTitle().toStdString(), title.toStdString());
        }
    };
    QTest::mouseClick(image->viewport(), Qt::LeftButton, {}, {20, 20});
    ASSERT_EQ(Frame().ActiveView(), image);
    tryEdits(image, "the image view active");
    // The image view's own copy stays: the picture goes to the clipboard.
    QGuiApplication::clipboard()->clear();
    EXPECT_TRUE(button(ID_EDIT_COPY)->isEnabled());
    QTest::keyClick(image, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(160, 120));

    auto* inputs = qobject_cast<CFinpView*>(Frame().View(FrameView::InputFiles));
    ASSERT_NE(inputs, nullptr);
    const TextPair folder{dir.Path().string() + "/", "*.bmp"};
    Doc().m_strInputDir = folder.first;
    Doc().m_strInputFilter = folder.second;
    Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &folder);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return !inputs->Model().Listing() && inputs->Model().rowCount() == 1; }));
    QAbstractItemView* files = inputs->Report()->isVisible()
                                   ? static_cast<QAbstractItemView*>(inputs->Report())
                                   : inputs->List();
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualRect(files->model()->index(0, 0)).center());
    ASSERT_EQ(Frame().ActiveView(), inputs);
    ASSERT_EQ(inputs->GetSelectedFileNames().size(), 1u);
    tryEdits(files, "the input file list active");

    // 編集 with the pointer, the row list active.
    QMenuBar* bar = Frame().menuBar();
    QStringList titles;
    QMenu* edit = nullptr;
    for (QAction* a : bar->actions()) {
        titles << a->text();
        if (a->text() == QStringLiteral("編集(&E)"))
            edit = a->menu();
    }
    ASSERT_NE(edit, nullptr) << titles.join(' ').toStdString();
    EXPECT_EQ(titles.indexOf(QStringLiteral("編集(&E)")), 1) << titles.join(' ').toStdString();
    QStringList items;
    for (QAction* a : edit->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{"元に戻す(&U)\tCtrl+Z", "切り取り(&T)\tCtrl+X",
                                  "ｺﾋﾟｰ(&C)\tCtrl+C", "貼り付け(&P)\tCtrl+V"}));
    auto choose = [&](const char* text) {
        QAction* title = edit->menuAction();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
        if (!QTest::qWaitForWindowExposed(edit))
            return false;
        for (QAction* a : edit->actions())
            if (a->text().startsWith(QString::fromUtf8(text))) {
                if (!a->isEnabled())
                    break;
                QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(a).center());
                Spin(20);
                return !edit->isVisible();
            }
        edit->close();
        return false;
    };
    ClickRow("f.bmp");
    ASSERT_TRUE(choose("ｺﾋﾟｰ(&C)"));
    ClickRow("h.bmp");
    ASSERT_TRUE(choose("貼り付け(&P)"));
    EXPECT_EQ(names(), (std::vector<std::string>{"e.bmp", "f.bmp", "g.bmp", "f.bmp", "h.bmp"}));
    ASSERT_TRUE(choose("元に戻す(&U)"));
    EXPECT_EQ(names(), rows);
    // The copies can still be taken back, but not from the image view.
    QTest::mouseClick(image->viewport(), Qt::LeftButton, {}, {20, 20});
    EXPECT_FALSE(choose("元に戻す(&U)"));
    EXPECT_EQ(names(), rows);
}
