// The program exactly as main() starts it, on the X server and window manager of the test that
// runs it (WindowManagerTest.cpp), with a script of a user's steps: every click and key goes
// through the server (xdotool), so the window manager and the platform handle it as they handle
// a user's. Only what a step needs beforehand (rows, a figure, the playback speed) is set up
// directly.
//
//   wm_child <case> <folder>
//
// case: "draw-bar"      a row loaded, another clicked, "Draw tools" floated from 表示, Line
//                       pressed on it, then Z
//       "movie-bar"     the same with "Oscon tools": Movie pressed at the slowest speed, then Esc
//       "dialog-draw-bar"   a row loaded, another clicked, "Draw tools" floated from 表示; the
//                       speed slider of "Zoom & Speed" clicked, then Line pressed on the bar,
//                       then Z
//       "dialog-select-bar" the same with R of "Image Tool Upper" and Box Select on "Select
//                       tools", then Z
//       "dialog-movie-bar"  the same with the speed slider and Movie on "Oscon tools" at the
//                       slowest speed, then Esc
//       "dialog-bars"   presses on the controls of "Zoom & Speed", "Image Tool Lower" and "Image
//                       Tool Upper"; the speed slider clicked, then Home; "300" typed into R,
//                       the message answered with Return, then "1"
//       "row-number"    "3a" typed into a row's number editor (opened with F2, then by a click
//                       on the selected label), Return, the message answered with Return, Down
//       "scan-notice"   "Do Scan Density" pressed on the floating "Diagnosis" bar with a scan
//                       box mostly off the image; both messages answered with Return
//       "chain-notice"  a row loaded, "AutoTracking" floated from 表示, C-Base clicked twice and
//                       D-End once beside the image, Do Track pressed on the bar; the notice
//                       read for a while, then every box answered with Return
//       "message-boxes" the program's kinds of message box, each put up as the program puts it
//                       up: its title bar and buttons looked at, Escape pressed and its close
//                       box clicked, then answered with Return
//       "floating"      every floating window of the frames: the tool bars floated (the
//                       palettes from 表示, "Main" dragged out of its row by its handle, the rest
//                       floated by the program), the dialog bars shown; each closed by its close
//                       box
//       "frames"        the graph and message windows shown from ｳｨﾝﾄﾞｳ
//       "batch-<kind>[-<way>]"  a point registered (the document modified), then a batch run
//                       of <kind> ("conversion", "measurement", "fft" over 600 images;
//                       "calculation", 一般図形 点 / 輝度平均 over two point files of 6,000
//                       rows) from the input file list's menu; while it goes the main window is
//                       closed: by its close box (as openbox draws it), or with "-alt-f4" by
//                       Alt+F4 once a double click on a row has given it the keys (then Ctrl+S),
//                       or with "-menu" by ﾌｧｲﾙ > アプリケーションの終了 clicked in its menu
//                       bar; or with "-abort" the run's 中止 is clicked instead and the program
//                       left open; every question of the close answered with its No button
//       "frame-buttons" every floating window of the frames (as "floating" has them) and every
//                       kind of message box: what the window manager lets the user do with each
//       "title-double-clicks" the title of "Main" (dragged out of its row), "Draw tools" (from
//                       表示), "Zoom & Speed" and "Image Tool Lower" double-clicked
//       "title-drags"   the title of "Select tools" (from 表示) dragged over the image view, then
//                       over the frame's rows of bars
//       "wheel"         a row loaded; the wheel turned over combo boxes of the panes and the
//                       DirInp bar, a number field with arrows and the speed slider, with the
//                       keys in the row list, the image view or a field of the pane; then
//                       over each once it has the keys
//       "dialog-frames" dialogs put up as the program puts them up (the version box, ﾌｧｲﾙ >
//                       開く, 286, a two-button question, FFT, the batch conversion's files):
//                       the user's requests to the window manager about each
//       "run-windows"   two batch conversions over 3000 images: Space at the first's start;
//                       the user's requests about the second's window, then 中止 clicked
//       "owned-frames"  the graph and message windows shown from ｳｨﾝﾄﾞｳ: their frames,
//                       their place above the main window and a minimise request for each;
//                       a right click in the message log; the graph window minimised, then
//                       the main window minimised and restored
//       "dialogs-above-owned"  the graph and message windows showing over the screen's
//                       centre: the version box, ﾌｧｲﾙ > 開く, the save question of Alt+F4
//                       (cancelled), the batch conversion's dialog and its run's window
//       "looking-during-batch"  a conversion of 1500 images from the input file list's menu;
//                       while it goes, a scroll bar's arrow and the wheel over the input file
//                       list and the row list, the handles of two splitters dragged, the wheel
//                       over the message window's log, the graph window's splitter dragged, a
//                       double click on a row, the commands offered; then 中止 and the wheel
//                       once more
//       "file-list-selection"  a file clicked in the input, then in the output file list, each
//                       followed by a click on a row: the file's row on the screen after each
//       "pane-run-<pane>[-<way>]"  3,000 rows added (the point file modified), then the run
//                       of <pane> ("figure": 点 / 輝度平均 of the drawn-figure pane, "bending":
//                       輝度 of the bending pane) over 3,000 rows started with its 計算 button;
//                       while it goes the main window is closed by its close box, or with
//                       "-alt-f4" by Alt+F4 once a click on the status bar has given it the
//                       keys, or with "-menu" by ﾌｧｲﾙ > アプリケーションの終了; the result-file
//                       dialog answered with a name and Return, every other box with its
//                       default button, the save question with No
//       "figure-bar-presses"  a row loaded; on each bar of the drawing tools, docked and
//                       floating, a press on a button, a separator, a gap and the handle, each
//                       after a click on a row (and, docked, in R of "Image Tool Upper"); then
//                       R clicked, Draw tools' separator pressed, Down, and a row clicked,
//                       ページめくり's handle pressed, Down
//       "long-paths"    dialogs put up as the program puts them up for a folder whose path
//                       is over 400 characters long (286, the file-exists question of a save,
//                       イメージ > 読み込み and 書き込み opening in that folder): where each
//                       lies, then one of its buttons clicked
//       "title-drops"   the titles of "Select tools" and "Draw tools" dragged onto the rows of
//                       bars: after "Main", at the end of the second row, before "Main"
// It prints what the test checks, one fact a line, and "end" when the script has run.

#include "app/DialogBars.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "browser/ui/DialogAviRate.h"
#include "browser/ui/FileListView.h"
#include "app/LockSplitter.h"
#include "app/MainFrame.h"
#include "app/MesFrame.h"
#include "graph/ui/MessageView.h"
#include "app/QtUiHandler.h"
#include "app/SubFrame.h"
#include "app/ToolBars.h"
#include "app/ZorvelApp.h"
#include "app/ZorvelMain.h"
#include "calc/BendingPane.h"
#include "calc/CalcV.h"
#include "calc/FigurePane.h"
#include "calc/ui/CalcFormView.h"
#include "document/RowRecord.h"
#include "document/ZorvelDoc.h"
#include "document/UpdateHints.h"
#include "document/ui/DialogRegister.h"
#include "document/DocumentDialogs.h"
#include "document/DocumentPrompts.h"
#include "image/AviWriter.h"
#include "figure/Box.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "platform/Numbers.h"
#include "graph/FigureAnalysis.h"
#include "imageview/ImageEditController.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "imageview/ui/CiliaView.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/CommandIds.h"
#include "tracking/TrackPanes.h"
#include "widgets/ui/CommandActions.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/FrameServices.h"
#include "widgets/ui/ResultFileDialog.h"
#include "browser/ui/DialogAviRate.h"
#include "graph/ui/FftDialogs.h"
#include "graph/ui/MessageView.h"

#include "imageview/ImageViewTestSupport.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include "InputListMenu.h"
#include "XWindowFrame.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionToolBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 4;
// The script's own folder (the second argument).
fs::path s_folder;
// The row list's sort and renumber commands.
constexpr int kIdSort = 32798;
constexpr int kIdRenumber = 32789;
// The AutoTracking bar's Do Track.
constexpr int kIdDoTrack = 32941;

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

CMainFrame* Frame()
{
    CZorvelApp* app = CZorvelApp::Instance();
    return app ? app->MainFrame() : nullptr;
}

CZorvelView* RowList()
{
    return qobject_cast<CZorvelView*>(Frame()->View(FrameView::RowList));
}

CZorvelDoc& Doc()
{
    return *CZorvelApp::Instance()->Document();
}

// A sanitizer build on a busy machine is slow; the conditions are polled, so a quick one does
// not wait the time out. Between polls the event loop sleeps until the server or a timer has
// something for it, leaving the processor to the program's other threads (the one that reads
// the server's events) and to the window manager.
bool WaitFor(const std::function<bool()>& condition, int ms = 30000)
{
    if (condition())
        return true;
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    bool met = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (met)
            return;
        met = condition();
        if (met || timer.elapsed() > ms)
            loop.quit();
    });
    poll.start();
    loop.exec();
    return met;
}

// Counts the marks (MarkWindow) the program is given by the server.
class MarkCount : public QAbstractNativeEventFilter {
public:
    MarkCount() { QCoreApplication::instance()->installNativeEventFilter(this); }
    ~MarkCount() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY ||
            static_cast<const xcb_property_notify_event_t*>(message)->atom != m_atom)
            return false;
        ++m_seen;
        return true;
    }
    // Marks the frame's window; true once the program has been given the mark.
    bool Mark()
    {
        const int before = m_seen;
        m_atom = MarkWindow(Frame()->internalWinId(), "_ZORVEL_TEST_MARK");
        return m_atom && WaitFor([&] { return m_seen > before; });
    }

private:
    unsigned long m_atom = 0;
    int m_seen = 0;
};

// Returns once the window manager has handled everything the program has asked of the server so
// far, and the program has been given, and has handled, what the window manager did in answer
// (frames drawn, windows placed and activated, the close box's request, the input it passed
// on): the screen as a user sees it once it settles, however slow the machine. Call it before
// judging what the window manager shows (a title bar, a frame, a place) or where the keyboard
// is; a step whose answer the program makes in its turn (an activation it asks for after a
// message box) needs one call more, which SettledKeyboard and SettledTitleBar make. False
// when the window manager did not answer.
bool WaitForWindowManager()
{
    // The program's requests out, and taken by the server.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!WindowManagerCaughtUp(30000))
        return false;
    // Everything the server sent the program before the mark is handled with it.
    static MarkCount marks;
    if (!marks.Mark())
        return false;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    return true;
}

// Lets what the server and the window manager do after a step reach the program (the window
// manager caught up), then `ms` milliseconds more for steps that need the time to pass (a
// double-click interval).
void Settle(int ms = 0)
{
    WaitForWindowManager();
    if (ms > 0)
        WaitFor([] { return false; }, ms);
}

// With ZORVEL_TEST_SHOTS set to a folder, the screen at a stage is kept there as "<name>.png".
void Shot(const char* name)
{
    const char* folder = std::getenv("ZORVEL_TEST_SHOTS");
    if (!folder || !*folder)
        return;
    Settle(300);
    testsupport::RunTool(
        {"import", "-window", "root", (fs::path(folder) / (std::string(name) + ".png")).string()});
}

bool Xdo(const std::vector<std::string>& args)
{
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), args.begin(), args.end());
    const bool ok = testsupport::RunTool(command).exitCode == 0;
    if (!ok)
        Say(QStringLiteral("xdotool-failed"));
    return ok;
}

// The left button clicked at a point of a widget (its centre by default), `times` in a row.
bool Click(QWidget* widget, QPoint at = {}, int times = 1)
{
    if (!widget)
        return false;
    const QPoint global = widget->mapToGlobal(at.isNull() ? widget->rect().center() : at);
    const bool ok = Xdo({"mousemove", std::to_string(global.x()), std::to_string(global.y()),
                         "click", "--repeat", std::to_string(times), "--delay", "80", "1"});
    Settle();
    return ok;
}

bool Key(const std::string& key)
{
    const bool ok = Xdo({"key", key});
    Settle();
    return ok;
}

// A window or widget as the test names it.
QString Name(const QWidget* w)
{
    if (!w)
        return QStringLiteral("none");
    if (w == Frame())
        return QStringLiteral("frame");
    if (w == RowList())
        return QStringLiteral("row-list");
    if (w == Frame()->View(FrameView::ImageView))
        return QStringLiteral("image-view");
    if (w->isWindow() && !w->windowTitle().isEmpty())
        return w->windowTitle();
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// Which window is active and which widget has the keyboard.
QString Keyboard()
{
    QWidget* focus = QApplication::focusWidget();
    // A view's viewport stands for the view.
    if (focus && focus->parentWidget() &&
        (focus->parentWidget() == RowList() ||
         focus->parentWidget() == Frame()->View(FrameView::ImageView)))
        focus = focus->parentWidget();
    return QStringLiteral("active=") + Name(QApplication::activeWindow()) +
           QStringLiteral(" focus=") + Name(focus);
}

// Where the keyboard is once the window manager and the program are done with the last step:
// the same after the window manager has caught up once more (the program may ask it for an
// activation in answer to what it did).
QString SettledKeyboard()
{
    QString keyboard, before;
    WaitFor([&] {
        WaitForWindowManager();
        before = keyboard;
        keyboard = Keyboard();
        return keyboard == before;
    });
    return keyboard;
}

void SayKeyboard(const QString& fact)
{
    Say(fact + QLatin1Char(' ') + SettledKeyboard());
}

// A click on the status bar's message pane: the frame becomes the active window, the keyboard
// stays with the frame's widget that had it.
bool ActivateFrame()
{
    auto* pane = Frame()->statusBar()->findChild<QLabel*>(QStringLiteral("MessagePane"));
    Click(pane, {20, pane ? pane->height() / 2 : 0});
    return WaitFor([] { return Frame()->isActiveWindow(); });
}

QWidget* RowCell(int item, int visualColumn)
{
    CZorvelView* list = RowList();
    const QModelIndex index =
        list->model()->index(item, list->horizontalHeader()->logicalIndex(visualColumn));
    list->scrollTo(index);
    return list->viewport();
}

QPoint RowCellCentre(int item, int visualColumn)
{
    CZorvelView* list = RowList();
    return list
        ->visualRect(
            list->model()->index(item, list->horizontalHeader()->logicalIndex(visualColumn)))
        .center();
}

int LoadedRow()
{
    return RowList()->Logic().m_nLoadedRow;
}

// A row loaded with a double click, then another row clicked: the keyboard is in the row list.
bool LoadRowThenClickAnother()
{
    if (!ActivateFrame())
        return false;
    Click(RowCell(0, 1), RowCellCentre(0, 1), 2);
    if (!WaitFor([] { return LoadedRow() == 0; }))
        return false;
    Click(RowCell(2, 1), RowCellCentre(2, 1));
    return WaitFor([] { return RowList()->hasFocus(); });
}

// The frame made active and row 0 loaded by a double click; says what failed.
bool LoadFirstRow()
{
    if (!ActivateFrame()) {
        Say(QStringLiteral("frame-not-active"));
        return false;
    }
    Click(RowCell(0, 1), RowCellCentre(0, 1), 2);
    if (!WaitFor([] { return LoadedRow() == 0; })) {
        Say(QStringLiteral("not-loaded"));
        return false;
    }
    return true;
}

// The 表示 menu by its key, then the item's keys.
bool FromViewMenu(const std::vector<std::string>& keys, CZorvelToolBar* bar)
{
    Key("alt+v");
    for (const std::string& key : keys)
        Key(key);
    return WaitFor([bar] { return bar->isVisible() && bar->isWindow(); });
}

// Presses a button of a floating bar shown from 表示 and says where the keyboard is.
XWindowFrame XFrame(const QWidget* window);
QRect Outer(const XWindowFrame& f);
QRect SettledOuter(const QWidget* window);

// Presses a button of a floating bar shown from 表示, then its title bar, and says where the
// keyboard is after each.
bool PressOnFloatingBar(const char* title, const std::vector<std::string>& menuKeys, int command)
{
    CZorvelToolBar* bar = Frame()->Bar(title);
    if (!FromViewMenu(menuKeys, bar)) {
        Say(QStringLiteral("not-shown ") + QString::fromUtf8(title));
        return false;
    }
    Settle();
    SayKeyboard(QStringLiteral("shown"));
    QWidget* button = bar->widgetForAction(bar->ButtonAction(command));
    Click(button);
    SayKeyboard(QStringLiteral("pressed"));
    Shot(title);
    const XWindowFrame f = XFrame(bar);
    if (f.framed && f.top > 8) {
        const QRect outer = Outer(f);
        Xdo({"mousemove", std::to_string(outer.x() + outer.width() / 3),
             std::to_string(outer.y() + f.top / 2), "click", "1"});
        Settle();
        SayKeyboard(QStringLiteral("title-pressed"));
    }
    return true;
}

void DrawBar()
{
    if (!LoadRowThenClickAnother())
        return;
    if (!PressOnFloatingBar("Draw tools", {"d", "d", "Return"}, ID_FIG_LINE))
        return;
    Say(QStringLiteral("tool %1").arg(
        Frame()->Bar("Draw tools")->ButtonAction(ID_FIG_LINE)->isChecked() ? "line" : "other"));
    const int before = LoadedRow();
    Key("z");
    WaitFor([before] { return LoadedRow() != before; });
    Say(QStringLiteral("loaded %1 -> %2").arg(before).arg(LoadedRow()));
}

void MovieBar()
{
    // The slowest speed: a movie over the rows would take ten seconds.
    auto* speed = static_cast<CZoomSpeedBarWnd*>(Frame()->DialogBar(IDD_ZOOM_SPEED_BAR));
    speed->SpeedSlider()->setValue(0);
    if (!LoadRowThenClickAnother())
        return;
    if (!PressOnFloatingBar("Oscon tools", {"o"}, ID_CMD_MOVIE))
        return;
    WaitFor([] { return Doc().m_bRunning != 0; });
    Say(QStringLiteral("running %1").arg(Doc().m_bRunning));
    // Escape handled when Key returns, however long the steps before took: from then on the
    // movie loads no row, which at its slowest speed it would have done within the wait.
    Key("Escape");
    const int afterEscape = LoadedRow();
    Settle(4000);
    Say(QStringLiteral("after-escape running %1 moved %2")
            .arg(Doc().m_bRunning)
            .arg(LoadedRow() - afterEscape));
}

// The speed slider's handle, where a click gives it the keyboard without moving it.
QPoint SliderHandle(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = slider->invertedAppearance();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// Once the window manager has made the frame the active window and the image view has the
// keyboard (or a while has passed): where the keyboard is, with the window manager's active
// window.
void SayKeyboardOnceTheFrameIsActive(const QString& fact)
{
    QWidget* view = Frame()->View(FrameView::ImageView);
    WaitFor(
        [view] {
            return ReadActiveWindow() == Frame()->internalWinId() && Frame()->isActiveWindow() &&
                   view && view->hasFocus();
        },
        5000);
    Settle();
    SayKeyboard(fact + QStringLiteral(" server-active=") +
                (ReadActiveWindow() == Frame()->internalWinId() ? QStringLiteral("frame")
                                                                : QStringLiteral("other")));
}

// A row loaded, another clicked; a figure-tool bar floated from 表示; then a click on a floating
// dialog bar's control, which takes the keyboard; then a press on the tool bar's button.
bool PressOnFloatingBarAfterDialogBar(const char* title, const std::vector<std::string>& menuKeys,
                                      int command, const char* control)
{
    CMainFrame* frame = Frame();
    frame->ShowDialogBar(IDD_IMAGE_TOOL_UPPER);
    auto* zoom = static_cast<CZoomSpeedBarWnd*>(frame->DialogBar(IDD_ZOOM_SPEED_BAR));
    auto* upper = static_cast<CImageToolUpperWnd*>(frame->DialogBar(IDD_IMAGE_TOOL_UPPER));
    if (!WaitFor([=] { return zoom->isVisible() && upper->isVisible(); })) {
        Say(QStringLiteral("not-shown dialog bars"));
        return false;
    }
    // Apart from each other and from the tool bars floating at the left.
    zoom->move(700, 150);
    upper->move(1150, 300);
    Settle();
    if (!LoadRowThenClickAnother())
        return false;
    CZorvelToolBar* bar = frame->Bar(title);
    if (!FromViewMenu(menuKeys, bar)) {
        Say(QStringLiteral("not-shown ") + QString::fromUtf8(title));
        return false;
    }
    Settle();
    QWidget* target = nullptr;
    if (std::string(control) == "speed-slider") {
        target = zoom->SpeedSlider();
        Click(target, SliderHandle(zoom->SpeedSlider()));
    } else {
        target = upper->ColorEdit(0);
        Click(target);
    }
    WaitFor([target] { return target->hasFocus() && target->window()->isActiveWindow(); }, 5000);
    SayKeyboard(QStringLiteral("control-clicked"));
    Click(bar->widgetForAction(bar->ButtonAction(command)));
    SayKeyboardOnceTheFrameIsActive(QStringLiteral("pressed"));
    Shot((std::string("after-dialog-bar-") + title).c_str());
    return true;
}

// The speed slider, then Line on "Draw tools", then Z: the next row is loaded.
void DialogThenDrawBar()
{
    if (!PressOnFloatingBarAfterDialogBar("Draw tools", {"d", "d", "Return"}, ID_FIG_LINE,
                                          "speed-slider"))
        return;
    const int before = LoadedRow();
    Key("z");
    WaitFor([before] { return LoadedRow() != before; }, 5000);
    Say(QStringLiteral("loaded %1 -> %2").arg(before).arg(LoadedRow()));
}

// R of "Image Tool Upper", then Box Select on "Select tools", then Z: the next row is loaded and
// R keeps its text.
void DialogThenSelectBar()
{
    auto* upper = static_cast<CImageToolUpperWnd*>(Frame()->DialogBar(IDD_IMAGE_TOOL_UPPER));
    upper->ColorEdit(0)->setText(QStringLiteral("0"));
    if (!PressOnFloatingBarAfterDialogBar("Select tools", {"s", "s", "Return"}, ID_FIG_BOXSELECT,
                                          "red"))
        return;
    const int before = LoadedRow();
    Key("z");
    WaitFor([before] { return LoadedRow() != before; }, 5000);
    Say(QStringLiteral("loaded %1 -> %2").arg(before).arg(LoadedRow()));
    Say(QStringLiteral("red %1").arg(upper->ColorEdit(0)->text()));
}

// The speed slider at the slowest speed, then Movie on "Oscon tools", then Esc: the movie
// stops.
void DialogThenMovieBar()
{
    auto* speed = static_cast<CZoomSpeedBarWnd*>(Frame()->DialogBar(IDD_ZOOM_SPEED_BAR));
    speed->SpeedSlider()->setValue(0);
    if (!PressOnFloatingBarAfterDialogBar("Oscon tools", {"o"}, ID_CMD_MOVIE, "speed-slider"))
        return;
    WaitFor([] { return Doc().m_bRunning != 0; }, 5000);
    Say(QStringLiteral("running %1 speed %2")
            .arg(Doc().m_bRunning)
            .arg(speed->SpeedSlider()->value()));
    Key("Escape");
    WaitFor([] { return Doc().m_bRunning == 0; }, 2500);
    Say(QStringLiteral("after-escape running %1 loaded %2").arg(Doc().m_bRunning).arg(LoadedRow()));
}

// Answers each message box once it is up and active with Return pressed through the server, and
// first tells `onBox` of it. A box comes up inside the step that raised it: the answer comes
// from the event loop the box runs.
class BoxAnswerer {
public:
    explicit BoxAnswerer(std::function<void(QMessageBox&)> onBox) : m_onBox(std::move(onBox))
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    int Answered() const { return m_answered; }

private:
    void Poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (m_busy || !box || box == m_last || !box->isActiveWindow())
            return;
        m_busy = true;
        m_last = box;
        m_onBox(*box);
        Xdo({"key", "Return"});
        ++m_answered;
        m_busy = false;
    }

    std::function<void(QMessageBox&)> m_onBox;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
    bool m_busy = false;
    int m_answered = 0;
};

void DialogBars()
{
    CMainFrame* frame = Frame();
    frame->ShowDialogBar(IDD_IMAGE_TOOL_UPPER);
    auto* zoom = static_cast<CZoomSpeedBarWnd*>(frame->DialogBar(IDD_ZOOM_SPEED_BAR));
    auto* lower = static_cast<CImageToolLowerWnd*>(frame->DialogBar(IDD_IMAGE_TOOL_LOWER));
    auto* upper = static_cast<CImageToolUpperWnd*>(frame->DialogBar(IDD_IMAGE_TOOL_UPPER));
    if (!WaitFor([=] { return zoom->isVisible() && lower->isVisible() && upper->isVisible(); })) {
        Say(QStringLiteral("not-shown dialog bars"));
        return;
    }
    // Apart, so that each press lands on its own bar.
    zoom->move(700, 150);
    lower->move(700, 520);
    upper->move(1150, 300);
    Settle();
    if (!LoadRowThenClickAnother())
        return;
    // Each control that takes the keyboard in a dialog takes it on a click, from the frame.
    const std::pair<const char*, QWidget*> presses[] = {
        {"speed-slider", zoom->SpeedSlider()}, {"layer-button", lower->LayerButton(0)},
        {"layer-check", lower->LayerCheck(1)}, {"kind-list", lower->List()->viewport()},
        {"rgb-button", upper->RgbButton()},
    };
    for (const auto& [name, widget] : presses) {
        ActivateFrame();
        Click(widget);
        QWidget* bar = widget->window();
        WaitFor([bar] { return QApplication::activeWindow() == bar; }, 5000);
        SayKeyboard(QStringLiteral("pressed ") + QString::fromLatin1(name));
    }
    // The speed slider clicked, then Home: the slowest speed.
    ActivateFrame();
    Click(zoom->SpeedSlider());
    WaitFor([zoom] { return zoom->SpeedSlider()->hasFocus(); });
    Key("Home");
    WaitFor([zoom] { return zoom->SpeedSlider()->value() == 0; });
    Say(QStringLiteral("home %1").arg(zoom->SpeedLabel()->text()));
    // "300" typed into R: the message, answered with Return; then R has the keyboard with its
    // text selected, and a value typed right after is taken.
    ActivateFrame();
    QLineEdit* red = upper->ColorEdit(0);
    red->setText(QStringLiteral("0"));
    Click(red);
    WaitFor([red] { return red->hasFocus(); });
    Key("ctrl+a");
    {
        BoxAnswerer answerer(
            [](QMessageBox& box) { Say(QStringLiteral("box %1").arg(box.text())); });
        Xdo({"type", "300"});
        WaitFor(
            [&answerer] { return answerer.Answered() == 1 && !QApplication::activeModalWidget(); });
        WaitFor([red] { return red->hasFocus(); });
        Settle();
    }
    SayKeyboard(QStringLiteral("refused"));
    Say(QStringLiteral("selected %1").arg(red->selectedText()));
    Xdo({"type", "1"});
    WaitFor([] { return ImageToolUpper().red == 1; });
    Say(QStringLiteral("corrected %1").arg(ImageToolUpper().red));
    Shot("dialog-bars");
    ActivateFrame();
    SayKeyboard(QStringLiteral("frame-clicked"));
}

// The commands of the row list's menu and keys, as the list gives them now.
QString ListCommands()
{
    CCommandActions& actions = Frame()->Actions();
    QStringList states;
    const std::pair<const char*, int> commands[] = {{"sort", kIdSort},
                                                    {"renumber", kIdRenumber},
                                                    {"cut", ID_EDIT_CUT},
                                                    {"paste", ID_EDIT_PASTE},
                                                    {"undo", ID_EDIT_UNDO}};
    for (const auto& [name, id] : commands) {
        actions.Update(id);
        states << QStringLiteral("%1=%2")
                      .arg(QString::fromLatin1(name))
                      .arg(actions.Action(id)->isEnabled() ? 1 : 0);
    }
    return states.join(QLatin1Char(' '));
}

QString OneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char('|'));
}

void RowNumber()
{
    if (!ActivateFrame())
        return;
    CZorvelView* list = RowList();
    // A copy first, so that paste and undo have something to do.
    Click(RowCell(3, 1), RowCellCentre(3, 1));
    Key("alt+e");
    Key("c");
    Say(QStringLiteral("commands-before %1").arg(ListCommands()));
    for (const char* opener : {"F2", "click"}) {
        // The last opener's steps may take less than the double-click time: this click on the
        // same cell would then make a double click, which loads the row.
        Settle(QApplication::doubleClickInterval() + 200);
        Click(RowCell(1, 1), RowCellCentre(1, 1));
        if (std::string(opener) == "F2") {
            Key("F2");
        } else {
            // A click on the label of the selected row, after the double-click time.
            Settle(QApplication::doubleClickInterval() + 200);
            Click(RowCell(1, 0), RowCellCentre(1, 0));
        }
        auto editing = [list] {
            for (QLineEdit* editor : list->viewport()->findChildren<QLineEdit*>())
                if (editor->isVisible())
                    return true;
            return false;
        };
        if (!WaitFor(editing)) {
            Say(QStringLiteral("no-editor %1").arg(QString::fromLatin1(opener)));
            continue;
        }
        BoxAnswerer answerer([opener](QMessageBox& box) {
            Say(QStringLiteral("box %1 %2").arg(QString::fromLatin1(opener), OneLine(box.text())));
        });
        Xdo({"type", "3a"});
        Key("Return");
        WaitFor(
            [&answerer] { return answerer.Answered() == 1 && !QApplication::activeModalWidget(); });
        // The window manager activates the frame again.
        WaitFor([] { return Frame()->isActiveWindow(); });
        SayKeyboard(QStringLiteral("refused %1").arg(QString::fromLatin1(opener)));
        Say(QStringLiteral("commands %1 %2").arg(QString::fromLatin1(opener), ListCommands()));
        Say(QStringLiteral("rows %1 loaded=%2 sorted=%3")
                .arg(QString::fromLatin1(opener))
                .arg(LoadedRow())
                .arg(RowList()->Logic().CanUndoSort() ? 1 : 0));
        Key("Down");
        const std::vector<int> selected = list->SelectedItems();
        Say(QStringLiteral("down %1 selected %2")
                .arg(QString::fromLatin1(opener))
                .arg(selected.size() == 1 ? selected.front() : -1));
    }
    Say(QStringLiteral("number %1").arg(list->Logic().ItemRow(1)->m_nNumber));
}

void ScanNotice()
{
    if (!LoadFirstRow())
        return;
    // A scan box mostly off the 64 x 48 image.
    Doc().SetActiveLayer(LAYER_BMP);
    Doc().RegisterFigure(std::make_unique<CBoxProfile>(40, 50, 140, 200, 0x0000ff, 1), 1, 0);
    CZorvelToolBar* bar = Frame()->Bar("Diagnosis");
    if (!FromViewMenu({"n"}, bar)) {
        Say(QStringLiteral("not-shown Diagnosis"));
        return;
    }
    ActivateFrame();
    // Each box as it stands once up: its owner, and its centre against the frame's and the
    // bar's.
    BoxAnswerer answerer([bar](QMessageBox& box) {
        // Where the window manager has put it once it stays there.
        const QPoint centre = SettledOuter(&box).center();
        Shot(box.text().startsWith(QStringLiteral("Scanning")) ? "scan-notice" : "scan-invalid");
        Say(QStringLiteral("box %1 owner=%2 from-frame-centre=%3 from-bar-centre=%4")
                .arg(OneLine(box.text()),
                     Name(box.parentWidget() ? box.parentWidget()->window() : nullptr))
                .arg((centre - Frame()->frameGeometry().center()).manhattanLength())
                .arg((centre - bar->frameGeometry().center()).manhattanLength()));
    });
    Click(bar->widgetForAction(bar->ButtonAction(ID_DO_SCAN_DENSITY)));
    WaitFor([&answerer] { return answerer.Answered() == 2 && !QApplication::activeModalWidget(); });
}

// A click at an image point (row, column) of the image view.
bool ClickImage(double row, double column)
{
    auto* view = qobject_cast<CCiliaView*>(Frame()->View(FrameView::ImageView));
    if (!view)
        return false;
    const double z = view->Cilia().Zoom();
    const double shift = z > 1.0 ? 0.5 : 0.0;
    const QPoint at(static_cast<int>((column + shift) * z) - view->horizontalScrollBar()->value(),
                    static_cast<int>((row + shift) * z) - view->verticalScrollBar()->value());
    return Click(view->viewport(), at);
}

// The text a row list's cell shows under a column's heading.
QString RowCellText(int item, const QString& heading)
{
    QAbstractItemModel* model = RowList()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        if (model->headerData(column, Qt::Horizontal).toString() == heading)
            return model->index(item, column).data().toString();
    return QStringLiteral("<no column>");
}

template <class T>
T* ShownWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

// The boxes of a chain run, each answered with Return through the server once it is up and
// active; the tracer's notice only after the user has read it for a while. Screenshots aside,
// nothing here runs the event loop: what the boxes let through is what the user gets.
class ChainRunBoxes {
public:
    ChainRunBoxes()
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    int Answered() const { return static_cast<int>(m_order.size()); }
    QString Order() const { return m_order.join(QLatin1Char(' ')); }
    bool QuestionWithNotice() const { return m_together; }
    QString Notice() const { return m_notice; }

private:
    void Poll()
    {
        if (ShownWindow<QMessageBox>() && ShownWindow<CDialogRegisterBase>())
            m_together = true;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || !modal->isActiveWindow())
            return;
        QString name;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (m_reading != box) {
                m_reading = box;
                m_readSince.start();
                m_notice =
                    QStringLiteral("%1 owner=%2")
                        .arg(OneLine(box->text()),
                             Name(box->parentWidget() ? box->parentWidget()->window() : nullptr));
                Shot("chain-notice");
            }
            if (m_readSince.elapsed() < 1500)
                return;
            name = QStringLiteral("notice");
        } else if (qobject_cast<CDialogRegisterBase*>(modal)) {
            Shot("chain-question");
            name = QStringLiteral("question");
        } else {
            name = QString::fromLatin1(modal->metaObject()->className());
        }
        m_last = modal;
        m_order << name;
        Xdo({"key", "Return"});
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;
    QPointer<QMessageBox> m_reading;
    QElapsedTimer m_readSince;
    QString m_notice;
    QStringList m_order;
    bool m_together = false;
};

void ChainNotice()
{
    if (!LoadFirstRow())
        return;
    CZorvelToolBar* bar = Frame()->Bar("AutoTracking");
    if (!FromViewMenu({"r", "Return"}, bar)) {
        Say(QStringLiteral("not-shown AutoTracking"));
        return;
    }
    ActivateFrame();
    // Beside the 64 x 48 image, below it and to its right.
    Click(bar->widgetForAction(bar->ButtonAction(ID_FIG_CBASE)));
    ClickImage(100, 20);
    ClickImage(110, 30);
    Click(bar->widgetForAction(bar->ButtonAction(ID_FIG_DEND)));
    ClickImage(60, 100);
    auto count = [](int kind) {
        const CFigureList* list = Doc().GetFigureList(kind, LAYER_BMP);
        return list ? static_cast<int>(list->size()) : 0;
    };
    Say(QStringLiteral("drawn base=%1 end=%2").arg(count(ID_FIG_CBASE)).arg(count(ID_FIG_DEND)));
    // The bar's buttons follow at the idle pass, which comes once the loop waits for events.
    QWidget* doTrack = bar->widgetForAction(bar->ButtonAction(kIdDoTrack));
    WaitFor([doTrack] {
        QEventLoop idle;
        QTimer::singleShot(50, &idle, &QEventLoop::quit);
        idle.exec();
        return doTrack->isEnabled();
    });
    Shot("chain-drawn");
    ChainRunBoxes boxes;
    Click(doTrack);
    WaitFor([&boxes] {
        return boxes.Answered() >= 3 && !QApplication::activeModalWidget() &&
               !Doc().m_bWorkerRunning;
    });
    Settle();
    Say(QStringLiteral("notice %1").arg(boxes.Notice()));
    Say(QStringLiteral("together %1").arg(boxes.QuestionWithNotice() ? 1 : 0));
    Say(QStringLiteral("order %1").arg(boxes.Order()));
    // The title marks the point file changed: "Point [rows.zvh](*)".
    const QRegularExpression pointMark(QStringLiteral("Point \\[[^\\]]*\\](\\(.\\))"));
    Say(QStringLiteral("registered 元=%1 先端=%2 point=%3")
            .arg(RowCellText(0, QStringLiteral("元")), RowCellText(0, QStringLiteral("先端")),
                 pointMark.match(Frame()->windowTitle()).captured(1)));
}

// ---------------------------------------------------------------------------------------------
// What the window manager shows of a window

// A window's frame as the server and the window manager have it (Qt's own idea of the frame
// may stay at none when the frame came after it looked).
XWindowFrame XFrame(const QWidget* window)
{
    return ReadXWindowFrame(window->internalWinId());
}

bool Framed(const QWidget* window)
{
    const XWindowFrame f = XFrame(window);
    return f.framed && f.top > 0;
}

// The window with its frame.
QRect Outer(const XWindowFrame& f)
{
    return {f.x - f.left, f.y - f.top, f.width + f.left + f.right, f.height + f.top + f.bottom};
}

// A window with its frame once the window manager and the program are done placing and sizing
// it: the same after the window manager has caught up once more.
QRect SettledOuter(const QWidget* window)
{
    QRect outer, before;
    WaitFor([&] {
        WaitForWindowManager();
        before = outer;
        const XWindowFrame f = XFrame(window);
        outer = f.framed ? Outer(f) : QRect();
        return !outer.isNull() && outer == before;
    });
    return outer;
}

// The window manager's title bar over a window, as the screen shows it: the band between the
// frame's top and the window's own, as wide as the frame. Null without a title bar.
QImage TitleBar(const QWidget* window)
{
    const XWindowFrame f = XFrame(window);
    if (!f.framed || f.top < 8)
        return {};
    const QRect outer = Outer(f);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, outer.x(), outer.y(), outer.width(), f.top)
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The title bar once the window manager has drawn all the program asked of it (its size, its
// caption, its activation): the same after the window manager has caught up once more. Judge
// a title bar by this one.
QImage SettledTitleBar(const QWidget* window)
{
    QImage bar, before;
    WaitFor([&] {
        WaitForWindowManager();
        before = bar;
        bar = TitleBar(window);
        return !bar.isNull() && bar == before;
    });
    return bar;
}

QImage Column(const QImage& image, int x)
{
    return image.copy(x, 0, 1, image.height());
}

// The caption as a title bar far wider than it draws it: the columns from the first to the last
// that differ from the bar's plain background (its most common column), the ends of the bar
// (icon, buttons) left out.
QImage CaptionInk(const QImage& bar)
{
    const int from = 60, to = bar.width() - 100;
    if (to <= from)
        return {};
    std::vector<std::pair<QImage, int>> kinds;
    for (int x = from; x < to; ++x) {
        const QImage c = Column(bar, x);
        auto it = std::find_if(kinds.begin(), kinds.end(),
                               [&c](const std::pair<QImage, int>& k) { return k.first == c; });
        if (it == kinds.end())
            kinds.push_back({c, 1});
        else
            ++it->second;
    }
    const QImage plain = std::max_element(kinds.begin(), kinds.end(), [](auto& a, auto& b) {
                             return a.second < b.second;
                         })->first;
    int first = -1, last = -1;
    for (int x = from; x < to; ++x)
        if (Column(bar, x) != plain) {
            if (first < 0)
                first = x;
            last = x;
        }
    return first < 0 ? QImage() : bar.copy(first, 0, last - first + 1, bar.height());
}

// Whether a title bar shows the caption whole: the caption's pixels somewhere in it.
bool ShowsWhole(const QImage& bar, const QImage& caption)
{
    if (bar.isNull() || caption.isNull() || bar.height() != caption.height())
        return false;
    for (int x = 0; x + caption.width() <= bar.width(); ++x)
        if (bar.copy(x, 0, caption.width(), bar.height()) == caption)
            return true;
    return false;
}

// Counts the events of some kinds a window receives.
class EventCount : public QObject {
public:
    EventCount(QObject* watched, std::vector<QEvent::Type> types)
        : m_watched(watched), m_types(std::move(types))
    {
        watched->installEventFilter(this);
    }
    ~EventCount() override
    {
        if (m_watched)
            m_watched->removeEventFilter(this);
    }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (std::find(m_types.begin(), m_types.end(), event->type()) != m_types.end()) {
            if (event->type() != QEvent::KeyPress ||
                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                ++m_count;
        }
        return false;
    }

private:
    QPointer<QObject> m_watched;
    std::vector<QEvent::Type> m_types;
    int m_count = 0;
};

// The close box of a framed window, at the right end of its title bar.
QPoint CloseBox(const QWidget* window)
{
    const XWindowFrame f = XFrame(window);
    const QRect outer = Outer(f);
    return {outer.right() - f.top / 2, outer.top() + f.top / 2};
}

bool ClickAt(QPoint global)
{
    const bool ok =
        Xdo({"mousemove", std::to_string(global.x()), std::to_string(global.y()), "click", "1"});
    Settle();
    return ok;
}

// ﾌｧｲﾙ opened from the menu bar by a click: says which items it offers, then clicks
// アプリケーションの終了 when it is there. False, after saying why, when the menu is not shown.
bool EndFromTheFileMenu(const char* shot)
{
    QMenuBar* bar = Frame()->menuBar();
    QMenu* file = nullptr;
    for (QAction* a : bar->actions())
        if (a->menu() && a->text().startsWith(QString::fromUtf8("ﾌｧｲﾙ")))
            file = a->menu();
    if (!file) {
        Say(QStringLiteral("no-file-menu"));
        return false;
    }
    Click(bar, bar->actionGeometry(file->menuAction()).center());
    if (!WaitFor([&] { return file->isVisible(); })) {
        Say(QStringLiteral("menu-not-shown"));
        return false;
    }
    QAction* exit = nullptr;
    QStringList enabled;
    for (QAction* a : file->actions()) {
        if (CCommandActions::IdOf(a) == ID_APP_EXIT)
            exit = a;
        if (a->isEnabled() && !a->isSeparator() && a->isVisible())
            enabled << a->text();
    }
    Shot(shot);
    Say(QStringLiteral("menu-enabled %1").arg(enabled.join(QLatin1Char('|'))));
    if (exit)
        ClickAt(file->mapToGlobal(file->actionGeometry(exit).center()));
    return true;
}

const char* AnswerName(platform::Answer a)
{
    switch (a) {
        case platform::Answer::Ok:
            return "Ok";
        case platform::Answer::Cancel:
            return "Cancel";
        case platform::Answer::Yes:
            return "Yes";
        case platform::Answer::No:
            return "No";
        default:
            return "other";
    }
}

// The kinds of message box the program puts up, each with the shortest text it has: the caption
// and the buttons decide the width when the text is short.
struct BoxKind {
    const char* name;
    const char* text;
    std::string_view caption;
    platform::Icon icon;
    platform::Buttons buttons;
};
const BoxKind kBoxKinds[] = {
    {"plain", "Read error", platform::kAppCaption, platform::Icon::None, platform::Buttons::Ok},
    {"warning", "整数値を入力して下さい", platform::kAppCaption, platform::Icon::Warning,
     platform::Buttons::Ok},
    {"information", "グラフデータ書き込み正常終了\n3 lines in\na.dat", platform::kAppCaption,
     platform::Icon::Information, platform::Buttons::Ok},
    {"error", "Read error", platform::kAppCaption, platform::Icon::Error, platform::Buttons::Ok},
    {"image-plain", "Read error", kImageErrorCaption, platform::Icon::None, platform::Buttons::Ok},
    {"image-warning", kImageSizeMessage.data(), kImageErrorCaption, platform::Icon::Warning,
     platform::Buttons::Ok},
    {"ok-cancel", "3 items checked.\nHead item: 60\n", platform::kAppCaption, platform::Icon::None,
     platform::Buttons::OkCancel},
    {"yes-no", "後で更新できるようにマークしますか？\n", platform::kAppCaption,
     platform::Icon::Question, platform::Buttons::YesNo},
    {"yes-no-cancel", "a.zvh\nに加えた変更を保存しますか？\n", platform::kAppCaption,
     platform::Icon::Question, platform::Buttons::YesNoCancel},
};

QMessageBox* ActiveBox()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isActiveWindow() && Framed(box) ? box : nullptr;
}

// The caption of a window's wide title bar once the window manager has drawn it.
QImage SettledCaption(const QWidget* window)
{
    return CaptionInk(SettledTitleBar(window));
}

// The caption of a box drawn by a title bar wider than any caption needs: a box of the same
// kind (the same window type, owner, modality and buttons), made wide by its button row. Modal,
// as the program's boxes are, the window manager gives it the keyboard when it goes up.
QImage WideCaption(const BoxKind& kind)
{
    QMessageBox wide(QtUiHandler::ToQtIcon(kind.icon),
                     QString::fromUtf8(kind.caption.data(), qsizetype(kind.caption.size())),
                     QString(), QtUiHandler::ToQtButtons(kind.buttons), Frame());
    wide.findChild<QDialogButtonBox*>()->setMinimumWidth(1300);
    wide.setWindowModality(Qt::ApplicationModal);
    wide.show();
    WaitFor([&] { return wide.isActiveWindow() && Framed(&wide); });
    const QImage caption = SettledCaption(&wide);
    wide.hide();
    Settle();
    return caption;
}

// A floating window's caption as its own title bar draws it once the window is made far wider
// than the caption needs (a little to the left, so that it stays on the screen), then the window
// as it was.
QImage OwnWideCaption(QWidget* window)
{
    const QPoint place = window->pos();
    const int minimum = window->minimumWidth();
    window->move(0, place.y());
    window->setMinimumWidth(1300);
    WaitFor([window] { return XFrame(window).width >= 1300; });
    const QImage caption = SettledCaption(window);
    window->setMinimumWidth(minimum);
    window->resize(window->sizeHint().expandedTo(window->minimumSize()));
    window->move(place);
    WaitFor([window] { return XFrame(window).width < 1300; });
    Settle();
    return caption;
}

void MessageBoxes()
{
    Xdo({"mousemove", "5", "5"});
    for (const BoxKind& kind : kBoxKinds) {
        if (!ActivateFrame()) {
            Say(QStringLiteral("frame-not-active"));
            return;
        }
        const QImage caption = WideCaption(kind);
        QString facts = QStringLiteral("box %1").arg(QString::fromLatin1(kind.name));
        bool looked = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QMessageBox* box = ActiveBox();
            if (looked || !box)
                return;
            looked = true;
            poll.stop();
            // The caption as the window manager has drawn it once done with the box.
            const QImage bar = SettledTitleBar(box);
            const bool whole = ShowsWhole(bar, caption);
            if (const char* folder = std::getenv("ZORVEL_TEST_SHOTS"); folder && *folder) {
                caption.save(QString::fromLocal8Bit(folder) + "/caption-" + kind.name + ".png");
                bar.save(QString::fromLocal8Bit(folder) + "/title-" + kind.name + ".png");
            }
            QStringList cut;
            for (QAbstractButton* b : box->buttons())
                if (b->isVisible() && b->width() < b->sizeHint().width())
                    cut << b->text();
            facts += QStringLiteral(" caption=%1 buttons=%2 width=%3")
                         .arg(whole ? "whole" : "cut",
                              cut.isEmpty() ? QStringLiteral("whole") : cut.join(QLatin1Char('/')))
                         .arg(box->width());
            Shot((std::string("box-") + kind.name).c_str());
            // Escape, then the close box: each handled by the window manager and the box, then
            // what became of it.
            EventCount escapes(box, {QEvent::KeyPress});
            Key("Escape");
            WaitFor([&] { return escapes.Count() > 0 || !box->isVisible(); });
            if (!box->isVisible()) {
                facts += QStringLiteral(" escape=closed");
                return;
            }
            facts += QStringLiteral(" escape=stays");
            ClickAt(CloseBox(box));
            if (!box->isVisible()) {
                facts += QStringLiteral(" close=closed");
                return;
            }
            facts += QStringLiteral(" close=stays");
            Xdo({"key", "Return"});
        });
        poll.start();
        const platform::Answer answer =
            platform::MessageBox(kind.text, kind.caption, kind.icon, kind.buttons);
        poll.stop();
        Say(facts + QStringLiteral(" answer=%1").arg(QString::fromLatin1(AnswerName(answer))));
    }
}

// A floating window: its title bar (the frame above it high enough for one) and title.
QString FrameFacts(QWidget* window)
{
    const XWindowFrame f = XFrame(window);
    return QStringLiteral("title-bar=%1 title=%2")
        .arg(f.framed && f.top >= 12 ? "yes" : "no", window->windowTitle());
}

// A tool bar taken out of its row by a drag of its handle, as a user floats one, to a point of
// the screen.
void DragOut(QToolBar* bar, QPoint to)
{
    // The handle where the style puts it on a horizontal bar in a row.
    QStyleOptionToolBar option;
    option.initFrom(bar);
    option.features = QStyleOptionToolBar::Movable;
    option.toolBarArea = Qt::TopToolBarArea;
    option.state |= QStyle::State_Horizontal;
    const QPoint handle = bar->mapToGlobal(
        bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, bar).center());
    // Each step seen by the program before the next (a drag that has begun takes the mouse).
    Xdo({"mousemove", std::to_string(handle.x()), std::to_string(handle.y()), "mousedown", "1"});
    Settle(200);
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = handle + (to - handle) * step / 6;
        Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y())});
        Settle(200);
    }
    Xdo({"mouseup", "1"});
    WaitFor([bar] { return bar->isFloating() && bar->isVisible(); });
    Settle();
}

// Every floating window of the frames up on the screen, framed by the window manager: the tool
// bars floated (the palettes from 表示, "Main" dragged out of its row by its handle, the rest
// floated by the program), the dialog bars shown, the graph window's bars taken out of their row.
std::vector<QWidget*> FloatEveryWindow()
{
    CMainFrame* frame = Frame();
    ActivateFrame();
    // "Main" out of its row by a drag of its handle, as a user floats a bar.
    DragOut(frame->Bar("Main"), QPoint(300, 300));
    std::vector<QWidget*> windows;
    int y = 400;
    for (CZorvelToolBar* bar : frame->Bars()) {
        if (bar->isHidden()) {
            frame->Actions().Map().Execute(bar->Info().viewCommand);
        } else if (!bar->isFloating()) {
            bar->FloatAt(QPoint(400, y));
            bar->show();
            y += 70;
        }
        windows.push_back(bar);
    }
    for (int id :
         {IDD_ZOOM_SPEED_BAR, IDD_IMAGE_TOOL_LOWER, IDD_IMAGE_TOOL_UPPER, IDD_COLOR_PLATE_BAR}) {
        frame->ShowDialogBar(id);
        windows.push_back(frame->DialogBar(id));
    }
    CSubFrame* graph = CZorvelApp::Instance()->GraphFrame();
    frame->Actions().Map().Execute(ID_VIEW_GRAPH);
    WaitFor([graph] { return graph->isVisible(); });
    // The graph window's bars as a drag out of their row leaves them: tool windows without a
    // frame of their own.
    y = 150;
    for (QToolBar* bar : graph->findChildren<QToolBar*>()) {
        bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        bar->move(800, y);
        bar->show();
        y += 80;
        windows.push_back(bar);
    }
    WaitFor([&] {
        return std::all_of(windows.begin(), windows.end(),
                           [](QWidget* w) { return w->isVisible() && Framed(w); });
    });
    Settle(800);
    return windows;
}

void FloatingWindows()
{
    CMainFrame* frame = Frame();
    const std::vector<QWidget*> windows = FloatEveryWindow();
    Shot("floating");
    // One at a time, each put up again last, so that no other stands over its close box.
    for (QWidget* window : windows)
        window->hide();
    Settle();
    for (QWidget* window : windows) {
        // Below the graph window and whole on the screen.
        window->move(std::max(0, 1580 - window->frameGeometry().width()), 760);
        window->show();
        WaitFor([window] { return window->isVisible() && Framed(window); });
        Settle();
        QString facts = FrameFacts(window);
        const QImage bar = SettledTitleBar(window);
        facts += ShowsWhole(bar, OwnWideCaption(window)) ? QStringLiteral(" caption=whole")
                                                         : QStringLiteral(" caption=cut");
        ClickAt(CloseBox(window));
        WaitFor([window] { return window->isHidden(); });
        QString menu;
        if (auto* bar = qobject_cast<CZorvelToolBar*>(window)) {
            frame->Actions().Update(bar->Info().viewCommand);
            menu = frame->Actions().Action(bar->Info().viewCommand)->isChecked()
                       ? QStringLiteral(" ticked")
                       : QStringLiteral(" unticked");
        }
        Say(QStringLiteral("floating %1 %2 closed=%3%4")
                .arg(window->windowTitle().replace(QLatin1Char(' '), QLatin1Char('_')), facts,
                     window->isHidden() ? "hidden" : "shown", menu));
        window->hide();
    }
}

// A window's name in a fact: its title, blanks as underscores.
QString FactName(const QWidget* window)
{
    return window->windowTitle().replace(QLatin1Char(' '), QLatin1Char('_'));
}

// What the window manager lets the user do with a window once it has framed it and said so:
// whether it can be minimised and maximised, and what the window's own hints ask (_MOTIF_WM_HINTS
// functions: all, or with or without minimise and maximise).
QString FrameButtons(const QWidget* window)
{
    const unsigned long id = window->internalWinId();
    std::vector<std::string> actions;
    WaitFor([&] { return Framed(window) && !(actions = ReadAllowedActions(id)).empty(); }, 10000);
    Settle();
    actions = ReadAllowedActions(id);
    auto allows = [&actions](const char* action) {
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    };
    const bool minimise = allows("_NET_WM_ACTION_MINIMIZE");
    const bool maximise =
        allows("_NET_WM_ACTION_MAXIMIZE_HORZ") || allows("_NET_WM_ACTION_MAXIMIZE_VERT");
    // MWM_HINTS_FUNCTIONS = 1; MWM_FUNC_ALL = 1, MINIMIZE = 8, MAXIMIZE = 16.
    const std::vector<long> motif = ReadMotifHints(id);
    QString hinted = QStringLiteral("all");
    if (motif.size() >= 2 && (motif[0] & 1) && !(motif[1] & 1))
        hinted = (motif[1] & (8 | 16)) ? QStringLiteral("min-or-max") : QStringLiteral("neither");
    return QStringLiteral("minimise=%1 maximise=%2 hints=%3")
        .arg(minimise ? "yes" : "no", maximise ? "yes" : "no", hinted);
}

void FrameButtonsOfEveryWindow()
{
    const std::vector<QWidget*> windows = FloatEveryWindow();
    for (QWidget* window : windows)
        Say(QStringLiteral("buttons %1 %2").arg(FactName(window), FrameButtons(window)));
    Shot("frame-buttons");
    for (QWidget* window : windows)
        window->hide();
    Xdo({"mousemove", "5", "5"});
    for (const BoxKind& kind : kBoxKinds) {
        if (!ActivateFrame()) {
            Say(QStringLiteral("frame-not-active"));
            return;
        }
        bool looked = false;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QMessageBox* box = ActiveBox();
            if (looked || !box)
                return;
            looked = true;
            poll.stop();
            Say(QStringLiteral("buttons box-%1 %2")
                    .arg(QString::fromLatin1(kind.name), FrameButtons(box)));
            Shot((std::string("buttons-box-") + kind.name).c_str());
            Xdo({"key", "Return"});
        });
        poll.start();
        platform::MessageBox(kind.text, kind.caption, kind.icon, kind.buttons);
        poll.stop();
    }
}

// The middle of a window's title bar, where the window manager shows the title.
QPoint TitlePoint(const QWidget* window)
{
    const XWindowFrame f = XFrame(window);
    const QRect outer = Outer(f);
    return {outer.center().x(), outer.y() + f.top / 2};
}

void DoubleClickTitle(const QWidget* window)
{
    const QPoint at = TitlePoint(window);
    Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "--repeat", "2",
         "--delay", "80", "1"});
}

// The title dragged, each step seen before the next, and let go at a screen point.
void DragTitle(const QWidget* window, QPoint to)
{
    const QPoint from = TitlePoint(window);
    Xdo({"mousemove", std::to_string(from.x()), std::to_string(from.y()), "mousedown", "1"});
    Settle(200);
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = from + (to - from) * step / 6;
        Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y())});
        Settle(200);
    }
    Xdo({"mouseup", "1"});
}

QString AreaName(Qt::ToolBarArea area)
{
    switch (area) {
        case Qt::TopToolBarArea:
            return QStringLiteral("top");
        case Qt::BottomToolBarArea:
            return QStringLiteral("bottom");
        case Qt::LeftToolBarArea:
            return QStringLiteral("left");
        case Qt::RightToolBarArea:
            return QStringLiteral("right");
        default:
            return QStringLiteral("none");
    }
}

// Whether a tool bar is docked (and where) once it has settled.
QString Docking(CZorvelToolBar* bar)
{
    WaitFor([bar] { return !bar->isWindow() && bar->isVisible(); }, 5000);
    Settle();
    if (bar->isWindow())
        return QStringLiteral("docked=no");
    return QStringLiteral("docked=yes area=%1").arg(AreaName(Frame()->toolBarArea(bar)));
}

// A window's frame on the screen: its place and size.
QString FrameRect(const QWidget* window)
{
    const QRect outer = Outer(XFrame(window));
    return QStringLiteral("%1,%2 %3x%4")
        .arg(outer.x())
        .arg(outer.y())
        .arg(outer.width())
        .arg(outer.height());
}

void TitleDoubleClicks()
{
    CMainFrame* frame = Frame();
    ActivateFrame();
    // Dialog bars never dock: each stays as it stood.
    for (int id : {IDD_ZOOM_SPEED_BAR, IDD_IMAGE_TOOL_LOWER}) {
        QWidget* bar = frame->DialogBar(id);
        frame->ShowDialogBar(id);
        WaitFor([bar] { return Framed(bar); });
        Settle();
        const QString before = FrameRect(bar);
        DoubleClickTitle(bar);
        // Judged once the window manager would have changed it.
        WaitFor([bar, before] { return FrameRect(bar) != before; }, 3000);
        Settle();
        const QString after = FrameRect(bar);
        Say(QStringLiteral("double-click %1 shown=%2 frame=%3")
                .arg(FactName(bar), bar->isVisible() ? "yes" : "no",
                     after == before ? QStringLiteral("same") : after));
    }
    // "Main" dragged out of its row by its handle, then its title double-clicked: back in its
    // place in the row.
    CZorvelToolBar* main = frame->Bar("Main");
    const QRect docked = main->geometry();
    DragOut(main, QPoint(300, 300));
    WaitFor([main] { return Framed(main); });
    Settle();
    Say(QStringLiteral("floated Main %1").arg(main->isWindow() ? "yes" : "no"));
    DoubleClickTitle(main);
    const QString docking = Docking(main);
    // The frame's rows make room for it step by step (its docks are animated).
    WaitFor([main, docked] { return main->geometry() == docked; }, 5000);
    Settle();
    const QRect back = main->geometry();
    Say(QStringLiteral("double-click Main %1 place=%2")
            .arg(docking, back == docked ? QStringLiteral("same")
                                         : QStringLiteral("%1,%2 %3x%4 (was %5,%6 %7x%8)")
                                               .arg(back.x())
                                               .arg(back.y())
                                               .arg(back.width())
                                               .arg(back.height())
                                               .arg(docked.x())
                                               .arg(docked.y())
                                               .arg(docked.width())
                                               .arg(docked.height())));
    // A palette floated from 表示, never docked: into the frame's top rows.
    CZorvelToolBar* draw = frame->Bar("Draw tools");
    FromViewMenu({"d", "d", "Return"}, draw);
    WaitFor([draw] { return Framed(draw); });
    Settle();
    DoubleClickTitle(draw);
    Say(QStringLiteral("double-click Draw_tools %1").arg(Docking(draw)));
    Shot("title-double-clicked");
}

void TitleDrags()
{
    CMainFrame* frame = Frame();
    ActivateFrame();
    CZorvelToolBar* select = frame->Bar("Select tools");
    FromViewMenu({"s", "s", "Return"}, select);
    WaitFor([select] { return Framed(select); });
    Settle();
    // Over the image view's middle: the bar only moves.
    QWidget* view = frame->View(FrameView::ImageView);
    const QRect before = Outer(XFrame(select));
    DragTitle(select, view->mapToGlobal(view->rect().center()));
    WaitFor([select, before] { return Outer(XFrame(select)) != before; }, 5000);
    Settle();
    Say(QStringLiteral("drag-over-view Select_tools floating=%1 moved=%2")
            .arg(select->isWindow() ? "yes" : "no",
                 Outer(XFrame(select)) != before ? "yes" : "no"));
    // Over the frame's rows of bars, right of the "Main" bar's row: docked at the top.
    CZorvelToolBar* main = frame->Bar("Main");
    const QPoint row = main->mapToGlobal(main->rect().center());
    const QPoint rows(frame->mapToGlobal(QPoint(frame->width() * 3 / 4, 0)).x(), row.y());
    DragTitle(select, rows);
    Say(QStringLiteral("drag-over-rows Select_tools %1").arg(Docking(select)));
    Shot("title-dragged");
}

void Frames()
{
    CMainFrame* frame = Frame();
    CZorvelApp* app = CZorvelApp::Instance();
    const std::pair<const char*, QWidget*> windows[] = {{"graph", app->GraphFrame()},
                                                        {"message", app->MessageFrame()}};
    frame->Actions().Map().Execute(ID_VIEW_GRAPH);
    frame->Actions().Map().Execute(ID_VIEW_MESSAGE);
    for (const auto& [name, window] : windows) {
        QWidget* w = window;
        // Framed, and sized to the frame once the window manager has told it.
        WaitFor([w] { return w->isVisible() && Framed(w); });
        const QRect outer = SettledOuter(w);
        Say(QStringLiteral("frame %1 %2,%3 %4x%5")
                .arg(QString::fromLatin1(name))
                .arg(outer.x())
                .arg(outer.y())
                .arg(outer.width())
                .arg(outer.height()));
    }
    Shot("frames");
}

// ---------------------------------------------------------------------------------------------
// The main window closed while a batch run goes

// The window the window manager has made active, as the server has it.
unsigned long ActiveXWindow()
{
    const testsupport::ToolResult r = testsupport::RunTool({"xdotool", "getactivewindow"});
    return r.exitCode == 0 ? std::strtoul(r.out.c_str(), nullptr, 10) : 0;
}

// Whether the server shows a window mapped, with the window manager's frame around it.
bool ShownByWindowManager(const QWidget* window)
{
    const XWindowFrame f = XFrame(window);
    const testsupport::ToolResult r =
        testsupport::RunTool({"xdotool", "search", "--onlyvisible", "--name", "."});
    return f.known && f.framed &&
           r.out.find(std::to_string(window->internalWinId())) != std::string::npos;
}

// Answers the dialogs a batch run asks for before it starts: the output in `out`.
class BatchSetUpAnswers {
public:
    // `look`, when given, is called with each dialog once it is up, before it is answered.
    explicit BatchSetUpAnswers(fs::path out, std::function<void(QWidget*)> look = {})
        : m_out(std::move(out)), m_look(std::move(look))
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || !modal->isVisible())
            return;
        m_last = modal;
        if (m_look) {
            m_timer.stop();
            m_look(modal);
            m_timer.start();
        }
        const QString folder = QString::fromStdString(m_out.string());
        QTimer::singleShot(0, modal, [modal, folder] {
            if (auto* conv = qobject_cast<CFileDialogConv*>(modal)) {
                conv->setDirectory(folder);
                QLineEdit* name = conv->FileNameEdit();
                name->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(name, QStringLiteral("c_000.bmp"));
                QTest::keyClick(name, Qt::Key_Return);
            } else if (auto* measure = qobject_cast<CDialogImageMeasure*>(modal)) {
                measure->accept();
            } else if (auto* fft = qobject_cast<CDialogFftSpectrum*>(modal)) {
                fft->accept();
            } else if (auto* items = qobject_cast<CDialogBatchItems*>(modal)) {
                items->Group(0)->button(0)->click();   // 点
                items->Group(1)->button(12)->click();  // 輝度平均
                items->accept();
            } else if (auto* params = qobject_cast<CDialogBatchParams*>(modal)) {
                params->accept();
            } else if (auto* output = qobject_cast<CFileOutput*>(modal)) {
                output->setDirectory(folder);
                output->accept();
            } else {
                Say(QStringLiteral("unexpected %1").arg(modal->metaObject()->className()));
            }
        });
    }

    fs::path m_out;
    std::function<void(QWidget*)> m_look;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

// The questions of the close: each told once up and active (with what the run and the document
// are then), and answered with its No button clicked through the server.
class CloseQuestions {
public:
    explicit CloseQuestions(CFinpView* list) : m_list(list)
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

private:
    void Poll()
    {
        QMessageBox* box = ActiveBox();
        if (m_busy || !box || box == m_last)
            return;
        m_busy = true;
        m_last = box;
        Settle();
        Shot("batch-close-question");
        Say(QStringLiteral("question %1 running=%2 progress=%3 rows=%4")
                .arg(OneLine(box->text()))
                .arg(m_list && m_list->BatchRunning() ? 1 : 0)
                .arg(m_list && m_list->ProgressDialog() && m_list->ProgressDialog()->isVisible()
                         ? "shown"
                         : "hidden")
                .arg(Doc().m_rowList.size()));
        if (QAbstractButton* no = box->button(QMessageBox::No))
            ClickAt(no->mapToGlobal(no->rect().center()));
        m_busy = false;
    }

    QPointer<CFinpView> m_list;
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
    bool m_busy = false;
};

constexpr int kBatchPointRows = 6000;
// A stop lets the run finish its file in hand: thousands of rows, minutes on a loaded machine
// with the sanitizer. Just short of the harness's limit for a script that tells nothing new.
constexpr int kFinishingFileInHandMs = 280000;

// The "<name>[k]=value" lines of a graph-program data file: the most values of one name.
int DatRows(const fs::path& path)
{
    std::map<std::string, int> counts;
    std::istringstream lines(testsupport::ReadFile(path));
    std::string line;
    int most = 0;
    while (std::getline(lines, line)) {
        const std::size_t close = line.find('>');
        if (line.empty() || line[0] != '<' || close == std::string::npos ||
            line.find("]=") == std::string::npos)
            continue;
        most = std::max(most, ++counts[line.substr(1, close - 1)]);
    }
    return most;
}

// The "<A(t=k)>" spectra of an FFT result file.
int Spectra(const std::string& text)
{
    std::set<std::string> times;
    for (std::size_t at = text.find("<A(t="); at != std::string::npos;
         at = text.find("<A(t=", at + 1))
        times.insert(text.substr(at, text.find('>', at) - at));
    return static_cast<int>(times.size());
}

// Point files of `rows` dots each on one image beside them.
void WriteBatchPointFiles(const fs::path& in, const std::vector<std::string>& names, int rows)
{
    GreyImage(64, 48, 90)->SaveByType(in / "img.bmp", 1, kImageBmp, 1);
    for (const std::string& name : names) {
        std::string text = "[scale = 1]\r\n[Image_file_path = " + in.string() +
                           "/]\r\ndata number    number of points\r\n";
        for (int i = 0; i < rows; ++i) {
            text += platform::Format("%10d     %10d [img.bmp ]\r\n", i + 1, 1);
            text += platform::Format("0: %d %d d\r\n", 10000 + (i % 40) * 1000,
                                     8000 + (i % 30) * 1000);
        }
        testsupport::WriteFile(in / name, text);
    }
}

// The files a batch run had begun (a calculation: with the file in hand; the others: done)
// when the main window was first told to close or the run's 中止 was clicked.
class StopMoment : public QObject {
public:
    StopMoment(CFinpView* list, CDialogBatchProgress* progress) : m_list(list)
    {
        Frame()->installEventFilter(this);
        QObject::connect(progress->AbortButton(), &QAbstractButton::clicked, this,
                         [this] { Take(); });
    }
    ~StopMoment() override
    {
        if (Frame())
            Frame()->removeEventFilter(this);
    }
    int Begun() const { return m_begun; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            Take();
        return false;
    }

private:
    void Take()
    {
        if (m_begun < 0 && m_list && m_list->Runner())
            m_begun = m_list->Runner()->m_nFilesDone;
    }
    QPointer<CFinpView> m_list;
    int m_begun = -1;
};

void BatchClose(const QString& which, const fs::path& folder)
{
    const bool measurement = which.contains(QLatin1String("measurement"));
    const bool calculation = which.contains(QLatin1String("calculation"));
    const bool fft = which.contains(QLatin1String("fft"));
    const bool conversion = !measurement && !calculation && !fft;
    const bool abort = which.endsWith(QLatin1String("-abort"));
    const int kFiles = calculation ? 2 : 600;
    const fs::path in = folder / "frames";
    const fs::path out = folder / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    if (calculation) {
        WriteBatchPointFiles(in, {"a.zvh", "b.zvh"}, kBatchPointRows);
    } else {
        for (int i = 0; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%03d.bmp", i);
            GreyImage(16, 12, i % 250)->SaveByType(in / name, 1, kImageBmp, 1);
        }
    }
    // The document modified: a registered point on the reference layer (what the measurement
    // measures).
    Doc().SetActiveLayer(LAYER_REF);
    Doc().RegisterFigure(std::make_unique<CDot>(5.0, 6.0, 0, 1), 0, 0);
    auto* list = qobject_cast<CFinpView*>(Frame()->View(FrameView::InputFiles));
    const TextPair pair{in.string() + "/", calculation ? "*.zvh" : "*.bmp"};
    Doc().m_strInputDir = pair.first;
    Doc().m_strInputFilter = pair.second;
    Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    if (!WaitFor([&] { return !list->Model().Listing() && list->Model().rowCount() == kFiles; })) {
        Say(QStringLiteral("not-listed %1").arg(list->Model().rowCount()));
        return;
    }
    const std::size_t ownRows = Doc().m_rowList.size();
    Say(QStringLiteral("before rows=%1 title=%2").arg(ownRows).arg(Frame()->windowTitle()));
    bool closed = false;
    QObject::connect(Frame(), &CMainFrame::frameClosed, [&closed] { closed = true; });
    {
        BatchSetUpAnswers answers(out);
        const auto [menu, item] =
            measurement   ? std::pair{"画像ファイル計測", "全選択＋計測"}
            : calculation ? std::pair{"全選択＋計算", "一般図形"}
            : fft         ? std::pair{"FFT", "全選択　＋　FFT"}
                          : std::pair{"画像ファイル切り出し", "全選択＋切り出し"};
        const bool chosen = testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8(menu),
                                                                 QString::fromUtf8(item));
        if (!chosen) {
            Say(QStringLiteral("no-menu-item"));
            return;
        }
    }
    // Going, with files still to come, and its window shown by the window manager.
    CDialogBatchProgress* progress = list->ProgressDialog();
    if (!WaitFor([&] {
            return list->BatchRunning() && list->Runner()->m_nFilesDone >= 1 && progress &&
                   ShownByWindowManager(progress);
        })) {
        Say(QStringLiteral("not-running"));
        return;
    }
    Shot(measurement ? "batch-run-measurement" : "batch-run-conversion");
    Say(QStringLiteral("running progress=shown active=%1")
            .arg(ActiveXWindow() == progress->internalWinId() ? "progress" : "other"));
    CloseQuestions questions(list);
    StopMoment moment(list, progress);
    if (abort) {
        // The run's own 中止 at the same point, the program left open.
        ClickAt(progress->AbortButton()->mapToGlobal(progress->AbortButton()->rect().center()));
        WaitFor([&] { return !list->BatchRunning(); }, kFinishingFileInHandMs);
    } else if (which.endsWith(QLatin1String("-alt-f4"))) {
        // The main window taken by a double click on a row, which loads nothing while the run
        // goes, nor does Ctrl+S save; then the window manager's key.
        const int loaded = LoadedRow();
        Click(RowCell(kRows - 1, 1), RowCellCentre(kRows - 1, 1), 2);
        WaitFor([] { return Frame()->isActiveWindow(); });
        Key("ctrl+s");
        Shot(measurement ? "batch-keys-measurement" : "batch-keys-conversion");
        Say(QStringLiteral("blocked loaded=%1 active=%2 title=%3")
                .arg(LoadedRow() == loaded ? "same" : QString::number(LoadedRow()))
                .arg(ActiveXWindow() == Frame()->internalWinId() ? "frame" : "other")
                .arg(Frame()->windowTitle()));
        // A calculation's row-progress window may stand over the row: the main window is then
        // taken by its status bar. (Alt+F4 with that window active is its own 中止 for the
        // rows of the file in hand, not the program's close.)
        if (ActiveXWindow() != Frame()->internalWinId() && !ActivateFrame())
            Say(QStringLiteral("frame-not-active"));
        Key("alt+F4");
    } else if (which.endsWith(QLatin1String("-menu"))) {
        // ﾌｧｲﾙ opened from the menu bar: what it offers while the run goes, then the end.
        if (!EndFromTheFileMenu(measurement ? "batch-menu-measurement" : "batch-menu-conversion"))
            return;
    } else {
        ClickAt(CloseBox(Frame()));
    }
    // The close ends the run and the program; a close that is not heard leaves the run to its
    // end and the window up.
    if (!abort) {
        WaitFor([&] { return closed; }, kFinishingFileInHandMs);
        Say(QStringLiteral("closed %1 frame=%2")
                .arg(closed ? "yes" : "no")
                .arg(ShownByWindowManager(Frame()) ? "shown" : "gone"));
    }
    Say(QStringLiteral("files-done %1 of %2")
            .arg(list->Runner() ? list->Runner()->m_nFilesDone : -1)
            .arg(kFiles));
    // What the run left in its output folder: the outputs so far, each whole.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
        names.insert(entry.path().filename().string());
    // What is left, told apart from how many files the run had begun when it was told to
    // stop: the same after a close and after 中止 at the same point.
    const int begun = moment.Begun();
    const auto each = [begun](int n) {
        return n == begun ? QStringLiteral("each-begun") : QString::number(n);
    };
    QStringList left;
    if (calculation) {
        std::set<int> rows;
        for (const std::string& name : names)
            rows.insert(DatRows(out / name));
        QStringList counts;
        for (int n : rows)
            counts << QString::number(n);
        left << QStringLiteral("files=%1 rows=%2")
                    .arg(each(static_cast<int>(names.size())))
                    .arg(counts.join(QLatin1Char(',')));
    }
    for (const std::string& name : names) {
        const fs::path path = out / name;
        if (measurement || fft) {
            const std::string text = testsupport::ReadFile(path);
            int columns = 0;
            for (std::size_t at = text.find("dens_"); at != std::string::npos;
                 at = text.find("dens_", at + 1))
                ++columns;
            left << QStringLiteral("%1 columns=%2")
                        .arg(QString::fromStdString(name))
                        .arg(each(measurement ? columns : Spectra(text)));
        }
    }
    if (conversion) {
        int whole = 0;
        for (const std::string& name : names) {
            CDib image;
            whole += name.rfind("c_", 0) == 0 && image.ReadBmpFile(out / name) != 0 &&
                             image.GetWidth() == 16 && image.GetHeight() == 12
                         ? 1
                         : 0;
        }
        left << QStringLiteral("whole=%1 others=%2")
                    .arg(each(whole))
                    .arg(names.size() - static_cast<std::size_t>(whole));
    }
    Say(QStringLiteral("left %1").arg(left.isEmpty() ? QStringLiteral("none")
                                                      : left.join(QLatin1Char(';'))));
    if (calculation || fft)
        return;
    if (measurement) {
        const std::string text = testsupport::ReadFile(out / "f000_1.dat");
        int columns = 0;
        for (std::size_t at = text.find("dens_"); at != std::string::npos;
             at = text.find("dens_", at + 1))
            ++columns;
        Say(QStringLiteral("outputs files=%1 columns=%2")
                .arg(QString::fromStdString(*names.begin()))
                .arg(columns));
        if (names.size() != 1)
            Say(QStringLiteral("outputs-count %1").arg(names.size()));
    } else {
        int whole = 0;
        QStringList others;
        for (const std::string& name : names) {
            CDib image;
            if (name.rfind("c_", 0) == 0 && image.ReadBmpFile(out / name) != 0 &&
                image.GetWidth() == 16 && image.GetHeight() == 12)
                ++whole;
            else
                others << QString::fromStdString(name);
        }
        Say(QStringLiteral("outputs whole=%1 others=%2")
                .arg(whole)
                .arg(others.isEmpty() ? QStringLiteral("none") : others.join(QLatin1Char(','))));
    }
}

// ---------------------------------------------------------------------------------------------
// The wheel over controls that do not have the keyboard

// A control the wheel is turned over: the tool pane shown for it and its object name.
struct WheelTarget {
    const char* name;
    int pane;
    QString control;
};

// The shown and enabled control of an object name, in the frame or a floating bar.
QWidget* ShownControl(const QString& name)
{
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible() && w->isEnabled())
            return w;
    return nullptr;
}

// What a combo box, a number field or a slider shows.
QString Shown(const QWidget* control)
{
    if (auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    if (auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return QString::number(slider->value());
    return QStringLiteral("<none>");
}

// The fields of the shown tool pane on the screen, other than `control`.
std::vector<QLineEdit*> PaneFields(const QWidget* control)
{
    std::vector<QLineEdit*> fields;
    auto* pane = dynamic_cast<QWidget*>(Frame()->CurrentPane());
    if (!pane)
        return fields;
    for (QLineEdit* edit : pane->findChildren<QLineEdit*>())
        if (edit != control && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() &&
            !edit->visibleRegion().isEmpty() && !qobject_cast<QComboBox*>(edit->parentWidget()))
            fields.push_back(edit);
    return fields;
}

// Where the keyboard is: "row-list", "image-view", "field" (the pane's `field`), "control"
// (the `control` under test), or the widget's name.
QString KeysAt(const QWidget* field, const QWidget* control)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->parentWidget() &&
        (focus->parentWidget() == RowList() ||
         focus->parentWidget() == Frame()->View(FrameView::ImageView)))
        focus = focus->parentWidget();
    if (focus && focus == field)
        return QStringLiteral("field");
    if (focus && control && (focus == control || control->isAncestorOf(focus)))
        return QStringLiteral("control");
    return Name(focus);
}

// The keyboard put at a place as a user puts it there: a click on a row, a double click that
// loads a row (the image view then takes the keys), a click into a field of the pane (the first
// that takes it: some stay off until their check box is on). The field clicked is kept.
bool PutKeys(const QString& place, QLineEdit*& field, const QWidget* control)
{
    if (place == QLatin1String("row-list"))
        Click(RowCell(2, 1), RowCellCentre(2, 1));
    else if (place == QLatin1String("image-view"))
        Click(RowCell(0, 1), RowCellCentre(0, 1), 2);
    else
        for (QLineEdit* candidate : PaneFields(control)) {
            field = candidate;
            Click(field);
            if (WaitFor([&] { return KeysAt(field, control) == place; }, 1500))
                return true;
        }
    return WaitFor([&] { return KeysAt(field, control) == place; }, 5000);
}

// Notches of the wheel turned through the server over the centre of a control: down (button 5)
// or up (button 4).
void TurnWheel(const QWidget* control, int notches, bool down = true)
{
    const QPoint at = control->mapToGlobal(control->rect().center());
    Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "--repeat",
         std::to_string(notches), "--delay", "80", down ? "5" : "4"});
    Settle();
}

void WheelOverControls()
{
    const WheelTarget targets[] = {
        {"bending-direction", 0, QString::number(IDC_REFERENCE_OPTION)},
        {"bending-s_end", 0, QString::number(IDC_BEND_TRIMMING)},
        {"dirinp-input-pattern", 0, QStringLiteral("InputPatternCombo")},
        {"cilia-tracking-exponent", 1, ControlName("combo", IDC_TR_INDEX1)},
        // A number field with arrows and a slider, which already keep their values.
        {"bending-nspan", 0, QString::number(IDC_BEND_NSPAN)},
        {"speed-slider", 0, QStringLiteral("SpeedSlider")},
    };
    // The dialog bars aside, clear of the panes, the row list and the image view.
    for (int id : {IDD_ZOOM_SPEED_BAR, IDD_IMAGE_TOOL_LOWER, IDD_IMAGE_TOOL_UPPER})
        if (CDialogBar* bar = Frame()->DialogBar(id))
            bar->move(1250, id == IDD_ZOOM_SPEED_BAR ? 560 : 80);
    if (!LoadFirstRow())
        return;
    for (const WheelTarget& t : targets) {
        const QString name = QString::fromLatin1(t.name);
        Frame()->SwitchToolPane(t.pane);
        Settle();
        QWidget* control = ShownControl(t.control);
        QLineEdit* field = nullptr;
        if (!control || PaneFields(control).empty()) {
            Say(QStringLiteral("not-shown %1 control=%2").arg(name, Name(control)));
            continue;
        }
        for (const QString place : {"row-list", "image-view", "field"}) {
            if (!PutKeys(place, field, control)) {
                Say(QStringLiteral("no-keys %1 %2 keys=%3")
                        .arg(name, place, KeysAt(field, control)));
                continue;
            }
            const QString before = Shown(control);
            TurnWheel(control, 2);
            const QString after = Shown(control);
            Say(QStringLiteral("wheel %1 %2 %3 keys=%4")
                    .arg(name, place,
                         after == before ? QStringLiteral("kept")
                                         : QStringLiteral("changed %1 -> %2").arg(before, after),
                         KeysAt(field, control)));
        }
        // With the keyboard the control takes the wheel: a click gives it the keys (Escape
        // closes a combo's list).
        Click(control);
        if (qobject_cast<QComboBox*>(control))
            Key("Escape");
        const QString before = Shown(control);
        const auto* combo = qobject_cast<QComboBox*>(control);
        const bool atEnd = combo && combo->currentIndex() == combo->count() - 1;
        TurnWheel(control, 1, !atEnd);
        Say(QStringLiteral("keyed-wheel %1 %2 keys=%3")
                .arg(name,
                     Shown(control) == before ? QStringLiteral("kept") : QStringLiteral("changed"),
                     KeysAt(field, control)));
    }
    Shot("wheel");
}

// ---------------------------------------------------------------------------------------------
// What the window manager does with the program's dialogs, its runs' windows and its graph and
// message windows when the user asks it

// What the window manager lets the user do with a window once it has framed it and said so.
QString WindowActions(const QWidget* window)
{
    const unsigned long id = window->internalWinId();
    std::vector<std::string> actions;
    WaitFor([&] { return Framed(window) && !(actions = ReadAllowedActions(id)).empty(); }, 10000);
    Settle();
    actions = ReadAllowedActions(id);
    auto allows = [&actions](const char* action) {
        return std::find(actions.begin(), actions.end(), action) != actions.end() ? "yes" : "no";
    };
    return QStringLiteral("minimise=%1 maximise=%2 full-screen=%3 resize=%4")
        .arg(allows("_NET_WM_ACTION_MINIMIZE"), allows("_NET_WM_ACTION_MAXIMIZE_HORZ"),
             allows("_NET_WM_ACTION_FULLSCREEN"), allows("_NET_WM_ACTION_RESIZE"));
}

// The window's own size as the server has it once the window manager is done with the last
// request: "same" as `before`, or the new one.
QString SizeAfter(const QWidget* window, QSize before)
{
    Settle();
    const XWindowFrame f = XFrame(window);
    const QSize after(f.width, f.height);
    return after == before ? QStringLiteral("same")
                           : QStringLiteral("%1x%2").arg(after.width()).arg(after.height());
}

QSize XSize(const QWidget* window)
{
    const XWindowFrame f = XFrame(window);
    return {f.width, f.height};
}

// The frame's bottom right corner dragged 150 pixels right and down, each step seen.
void DragFrameCorner(const QWidget* window)
{
    const QPoint from = Outer(XFrame(window)).bottomRight() - QPoint(1, 1);
    Xdo({"mousemove", std::to_string(from.x()), std::to_string(from.y())});
    Settle(100);
    Xdo({"mousedown", "1"});
    Settle(200);
    for (int step = 1; step <= 6; ++step) {
        const QPoint at = from + QPoint(25, 25) * step;
        Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y())});
        Settle(100);
    }
    Xdo({"mouseup", "1"});
}

QString OnScreen(const QWidget* window)
{
    return ReadIconic(window->internalWinId()) ? QStringLiteral("iconic") : QStringLiteral("shown");
}

// The user's requests to the window manager about a dialog or a run's window, each judged
// once it has handled it: what it offers; a drag of the frame's corner; a double click on the
// title; a request to maximise, then one to fill the screen (as a panel sends them); a request to
// minimise (as xdotool and panels send it), and where the dialog and the main window then are.
// Whatever a request did is put back before the next.
QString DialogFrameFacts(QWidget* window)
{
    const std::string id = std::to_string(window->internalWinId());
    QString facts = WindowActions(window);
    QSize before = XSize(window);
    DragFrameCorner(window);
    facts += QStringLiteral(" drag=") + SizeAfter(window, before);
    before = XSize(window);
    DoubleClickTitle(window);
    facts += QStringLiteral(" title-double-click=") + SizeAfter(window, before);
    window->showNormal();
    Settle();
    before = XSize(window);
    RequestWindowState(window->internalWinId(), "_NET_WM_STATE_MAXIMIZED_VERT",
                       "_NET_WM_STATE_MAXIMIZED_HORZ");
    facts += QStringLiteral(" maximise-request=") + SizeAfter(window, before);
    window->showNormal();
    Settle();
    before = XSize(window);
    RequestWindowState(window->internalWinId(), "_NET_WM_STATE_FULLSCREEN");
    facts += QStringLiteral(" full-screen-request=") + SizeAfter(window, before);
    window->showNormal();
    Settle();
    Xdo({"windowminimize", id});
    Settle();
    facts += QStringLiteral(" minimise-request=%1 main-window=%2")
                 .arg(OnScreen(window), OnScreen(Frame()));
    if (ReadIconic(window->internalWinId()) || ReadIconic(Frame()->internalWinId())) {
        Xdo({"windowactivate", id});
        Settle();
    }
    return facts;
}

// Runs `open`, which puts up a dialog and returns once it is closed; once the dialog is up,
// framed and active, `act` is given it, once. False when no dialog came up.
bool WhenDialogUp(const std::function<void()>& open, const std::function<void(QDialog&)>& act)
{
    ActivateFrame();
    bool looked = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (looked || !dialog || !dialog->isActiveWindow() || !Framed(dialog))
            return;
        looked = true;
        poll.stop();
        act(*dialog);
    });
    poll.start();
    open();
    poll.stop();
    return looked;
}

// A dialog put up by `open` (which returns once it is closed); once it is up, framed and active,
// its facts are told as "dialog <name> ...", then it is closed as its Cancel closes it.
void LookAtDialog(const QString& name, const std::function<void()>& open)
{
    const bool up = WhenDialogUp(open, [&](QDialog& dialog) {
        Shot(("dialog-" + name.toStdString()).c_str());
        Say(QStringLiteral("dialog %1 %2").arg(name, DialogFrameFacts(&dialog)));
        QTimer::singleShot(0, &dialog, [d = &dialog] { d->done(QDialog::Rejected); });
    });
    if (!up)
        Say(QStringLiteral("dialog %1 not-up").arg(name));
}

void DialogFrames()
{
    Xdo({"mousemove", "5", "5"});
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"version", [] { Frame()->Actions().Map().Execute(ID_APP_ABOUT); }},
        {"file-open", [] { Frame()->Actions().Map().Execute(ID_FILE_OPEN); }},
        {"avi-rate",
         [] {
             CDialogAviRate::Ask(Frame(), QStringLiteral("run.avi"),
                                 QStringLiteral("29.97 fps, 300 frames, 640 x 480"));
         }},
        {"question",
         [] {
             platform::MessageBox("後で更新できるようにマークしますか？\n", platform::kAppCaption,
                                  platform::Icon::Question, platform::Buttons::YesNo);
         }},
        {"fft",
         [] {
             CFftDialogState state;
             CDialogFft dialog(state, Frame());
             dialog.exec();
         }},
        {"conversion-files",
         [] {
             CFileDialogConv dialog(QStringLiteral("cell_000.bmp"), 1, Frame(), nullptr);
             dialog.exec();
         }},
    };
    for (const auto& [name, open] : dialogs)
        LookAtDialog(QString::fromLatin1(name), open);
}

// A dialog put up by `open` (which returns once it is closed and says what it answered): once it
// is up, framed and active, whether it lies inside the screen with each of its buttons, then a
// click through the server on the button `button` picks of it: "long <name> inside=<yes|no>
// buttons=<all-inside|the ones outside> click=<closed|missed> <what open says>".
void ClickInLongPathDialog(const QString& name,
                           const std::function<QAbstractButton*(QDialog&)>& button,
                           const std::function<QString()>& open)
{
    QString facts;
    QString answer;
    const bool up = WhenDialogUp([&] { answer = open(); }, [&](QDialog& shown) {
        QDialog* dialog = &shown;
        Settle();
        Shot(("long-" + name.toStdString()).c_str());
        const QRect screen = dialog->screen()->geometry();
        const QRect outer = Outer(XFrame(dialog));
        facts = QStringLiteral("inside=%1").arg(screen.contains(outer) ? "yes" : "no");
        QStringList outside;
        const XWindowFrame f = XFrame(dialog);
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
            if (!b->isVisible())
                continue;
            // Where the server has the button: the dialog's window where the server has it.
            const QRect place(QPoint(f.x, f.y) + b->mapTo(dialog, QPoint(0, 0)), b->size());
            if (!screen.contains(place) || !outer.contains(place))
                outside << b->text();
        }
        facts += QStringLiteral(" buttons=") + (outside.isEmpty() ? QStringLiteral("all-inside")
                                                                  : outside.join(QLatin1Char('|')));
        QPointer<QDialog> stillUp(dialog);
        Click(button(*dialog));
        const bool closed = WaitFor([&] { return !stillUp || !stillUp->isVisible(); }, 5000);
        facts += QStringLiteral(" click=") + (closed ? "closed" : "missed");
        if (!closed)
            QTimer::singleShot(0, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    });
    Say(QStringLiteral("long %1 %2 %3").arg(name, up ? facts : QStringLiteral("not-up"), answer));
}

// The button of `dialog` whose text is `text`.
QAbstractButton* ButtonOf(QDialog& dialog, const QString& text)
{
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

QAbstractButton* RejectButtonOf(QDialog& dialog)
{
    for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::RejectRole)
                return b;
    return nullptr;
}

void LongPaths(const fs::path& root)
{
    Xdo({"mousemove", "5", "5"});
    const fs::path folder = testsupport::LongFolder(root / "long", 420);
    const std::string file = (folder / "fig.ref").string();
    ClickInLongPathDialog(
        QStringLiteral("avi-rate"),
        [](QDialog& d) { return ButtonOf(d, QString::fromUtf8("書き換え")); },
        [&file] {
            const std::optional<double> rate =
                CDialogAviRate::Ask(Frame(), QString::fromStdString(file),
                                    QStringLiteral("29.97 fps, 300 frames, 640 x 480"));
            return QStringLiteral("rate=") +
                   (rate ? QStringLiteral("chosen") : QStringLiteral("none"));
        });
    ClickInLongPathDialog(
        QStringLiteral("file-exists"),
        [](QDialog& d) { return ButtonOf(d, QString::fromUtf8("ｷｬﾝｾﾙ")); },
        [&folder] {
            const bool overwrite =
                GetDocumentPrompts().ConfirmOverwrite("fig.ref", folder.string() + "/");
            return QStringLiteral("overwrite=") + (overwrite ? "yes" : "no");
        });
    // Both image dialogs open in the folder last used.
    Doc().Host().FolderHistory("DirHistDib") = {folder.string() + "/"};
    ClickInLongPathDialog(QStringLiteral("image-read"), RejectButtonOf, [] {
        const std::optional<std::string> chosen =
            GetImageFileDialogs().ChooseImageToRead("イメージ読み込み");
        return QStringLiteral("chosen=") + (chosen ? "yes" : "no");
    });
    ClickInLongPathDialog(QStringLiteral("image-save"), RejectButtonOf, [&folder] {
        ImageSaveChoice choice;
        choice.path = (folder / "cell.bmp").string();
        return QStringLiteral("chosen=") +
               (GetImageFileDialogs().ChooseImageToSave(choice) ? "yes" : "no");
    });
}

// Images for a batch run in `folder`/frames, listed in the input file list; the list, or null
// when they were not listed.
CFinpView* ListImagesForRun(const fs::path& folder, int files)
{
    const fs::path in = folder / "frames";
    fs::create_directories(in);
    for (int i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.bmp", i);
        GreyImage(16, 12, i % 250)->SaveByType(in / name, 1, kImageBmp, 1);
    }
    auto* list = qobject_cast<CFinpView*>(Frame()->View(FrameView::InputFiles));
    const TextPair pair{in.string() + "/", "*.bmp"};
    Doc().m_strInputDir = pair.first;
    Doc().m_strInputFilter = pair.second;
    Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    if (!WaitFor([&] { return !list->Model().Listing() && list->Model().rowCount() == files; }))
        return nullptr;
    return list;
}

// A conversion of every listed image into `out` started from the input list's menu; the run's
// window once it is going and shown by the window manager, or null.
CDialogBatchProgress* StartConversion(CFinpView* list, const fs::path& out)
{
    fs::create_directories(out);
    {
        BatchSetUpAnswers answers(out);
        if (!testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("画像ファイル切り出し"),
                                                  QString::fromUtf8("全選択＋切り出し")))
            return nullptr;
    }
    CDialogBatchProgress* progress = list->ProgressDialog();
    if (!WaitFor([&] {
            return list->BatchRunning() && list->Runner()->m_nFilesDone >= 1 && progress &&
                   ShownByWindowManager(progress);
        }))
        return nullptr;
    return progress;
}

// Two batch conversions. At the start of the first the run's window has the keys and Space
// takes 中止; in the second the user's requests to the window manager about the run's window,
// then a click on 中止.
void RunWindows(const fs::path& folder)
{
    constexpr int kFiles = 3000;
    CFinpView* list = ListImagesForRun(folder, kFiles);
    if (!list) {
        Say(QStringLiteral("not-listed"));
        return;
    }
    CDialogBatchProgress* progress = StartConversion(list, folder / "first");
    if (!progress) {
        Say(QStringLiteral("not-running first"));
        return;
    }
    // The window manager activates the run's window in its turn, after it has shown it.
    const bool active = WaitFor([progress] {
        WaitForWindowManager();
        return ReadActiveWindow() == progress->internalWinId();
    });
    SayKeyboard(QStringLiteral("run-start server-active=%1").arg(active ? "run" : "other"));
    Xdo({"key", "space"});
    WaitFor([list] { return !list->BatchRunning(); });
    Say(QStringLiteral("space running=%1 files-done-below-all=%2")
            .arg(list->BatchRunning() ? 1 : 0)
            .arg(list->Runner() && list->Runner()->m_nFilesDone < kFiles ? "yes" : "no"));
    progress = StartConversion(list, folder / "second");
    if (!progress) {
        Say(QStringLiteral("not-running second"));
        return;
    }
    Shot("run-window");
    Say(QStringLiteral("run-window %1 running=%2")
            .arg(DialogFrameFacts(progress))
            .arg(list->BatchRunning() ? 1 : 0));
    Click(progress->AbortButton());
    WaitFor([list] { return !list->BatchRunning(); });
    Say(QStringLiteral("aborted running=%1").arg(list->BatchRunning() ? 1 : 0));
}

// Whether the user sees the window, as the server has it: "seen" or "unseen".
QString Seen(const QWidget* window)
{
    return ReadViewable(window->internalWinId()) ? QStringLiteral("seen")
                                                 : QStringLiteral("unseen");
}

// Whether `window` stands above every window of `below` in the window manager's stack.
bool StackedAbove(const QWidget* window, std::initializer_list<const QWidget*> below)
{
    const std::vector<unsigned long> stack = ReadStackingOrder();
    auto level = [&stack](const QWidget* w) {
        return std::find(stack.begin(), stack.end(), w->internalWinId()) - stack.begin();
    };
    const auto top = level(window);
    if (top == static_cast<long>(stack.size()))
        return false;
    return std::all_of(below.begin(), below.end(),
                       [&](const QWidget* w) { return level(w) < top; });
}

// A minimised window brought back as a user does, once the window manager has it back at
// `outer` (it may first draw it growing from its icon, where a click goes to what lies below).
void Uniconify(const QWidget* window, QRect outer)
{
    const unsigned long id = window->internalWinId();
    Xdo({"windowactivate", std::to_string(id)});
    WaitFor(
        [&] {
            Settle();
            return ReadViewable(id) && !ReadIconic(id) && Outer(XFrame(window)) == outer;
        },
        10000);
}

// The graph window minimised alone, then the main window minimised by the user and restored:
// where both windows are while it is down, and once it is back.
void OwnerMinimised(QWidget* graph, QWidget* message)
{
    ActivateFrame();
    Settle();
    const QPoint messagePlace = Outer(XFrame(message)).topLeft();
    const QRect graphPlace = Outer(XFrame(graph));
    Xdo({"windowminimize", std::to_string(graph->internalWinId())});
    WaitFor([graph] { return ReadIconic(graph->internalWinId()); }, 10000);
    Settle();
    const unsigned long main = Frame()->internalWinId();
    const QRect mainPlace = Outer(XFrame(Frame()));
    Xdo({"windowminimize", std::to_string(main)});
    WaitFor([main] { return ReadIconic(main); }, 10000);
    // The windows the main window owns go down with it, at once or a moment later.
    WaitFor(
        [&] {
            Settle();
            return !ReadViewable(message->internalWinId()) && !ReadViewable(graph->internalWinId());
        },
        10000);
    Shot("owner-minimised");
    Say(QStringLiteral("owner-minimised main=%1 graph=%2 message=%3")
            .arg(OnScreen(Frame()), Seen(graph), Seen(message)));
    Uniconify(Frame(), mainPlace);
    WaitFor(
        [&] {
            Settle();
            return ReadViewable(message->internalWinId()) && StackedAbove(message, {Frame()});
        },
        10000);
    Settle();
    Shot("owner-restored");
    Say(QStringLiteral("owner-restored main=%1 graph=%2 message=%3 message-above-main=%4 "
                       "message-place=%5 topmost=%6")
            .arg(Seen(Frame()), OnScreen(graph), Seen(message),
                 StackedAbove(message, {Frame()}) ? "yes" : "no",
                 Outer(XFrame(message)).topLeft() == messagePlace ? "same" : "moved",
                 ReadKeptAbove(graph->internalWinId()) || ReadKeptAbove(message->internalWinId())
                     ? "yes"
                     : "no"));
    // The graph window restored by the user comes back above the main window.
    Uniconify(graph, graphPlace);
    ActivateFrame();
    WaitFor(
        [&] {
            Settle();
            return StackedAbove(graph, {Frame()}) && StackedAbove(message, {Frame()});
        },
        10000);
    Say(QStringLiteral("frame-restored graph=%1 above-main-window=%2")
            .arg(Seen(graph), StackedAbove(graph, {Frame()}) && StackedAbove(message, {Frame()})
                                  ? "yes"
                                  : "no"));
}

// The graph and message windows shown from ｳｨﾝﾄﾞｳ: what the window manager offers for each,
// whether each stays above the main window once that is clicked, and a minimise request for
// each (then it is put back): where it, the main window and the other window then are. Last a
// right click in the message log, and whether a menu opened.
void OwnedFrames()
{
    CZorvelApp* app = CZorvelApp::Instance();
    QWidget* graph = app->GraphFrame();
    QWidget* message = app->MessageFrame();
    Frame()->Actions().Map().Execute(ID_VIEW_GRAPH);
    Frame()->Actions().Map().Execute(ID_VIEW_MESSAGE);
    WaitFor([&] { return Framed(graph) && Framed(message); });
    Settle();
    ActivateFrame();
    Settle();
    const std::vector<unsigned long> stack = ReadStackingOrder();
    auto level = [&stack](const QWidget* w) {
        return std::find(stack.begin(), stack.end(), w->internalWinId()) - stack.begin();
    };
    Shot("owned-frames");
    const std::pair<const char*, QWidget*> windows[] = {{"graph", graph}, {"message", message}};
    for (const auto& [name, window] : windows) {
        QWidget* other = window == graph ? message : graph;
        QString facts = WindowActions(window);
        facts += QStringLiteral(" above-main-window=%1")
                     .arg(level(window) > level(Frame()) ? "yes" : "no");
        const std::string id = std::to_string(window->internalWinId());
        const QWidget* all[] = {window, Frame(), other};
        QRect places[3];
        for (int i = 0; i < 3; ++i)
            places[i] = Outer(XFrame(all[i]));
        Xdo({"windowminimize", id});
        Settle();
        facts += QStringLiteral(" minimise-request=%1 main-window=%2 other=%3")
                     .arg(OnScreen(window), OnScreen(Frame()), OnScreen(other));
        Shot((std::string("owned-minimised-") + name).c_str());
        for (int i = 0; i < 3; ++i)
            if (ReadIconic(all[i]->internalWinId()))
                Uniconify(all[i], places[i]);
        Say(QStringLiteral("owned %1 %2").arg(QString::fromLatin1(name), facts));
    }
    // The message window over the graph window, which starts over a part of it: the click only
    // once the window manager has it there.
    Xdo({"windowactivate", std::to_string(message->internalWinId())});
    WaitFor([&] {
        WaitForWindowManager();
        const std::vector<unsigned long> order = ReadStackingOrder();
        const auto at = [&order](const QWidget* w) {
            return std::find(order.begin(), order.end(), w->internalWinId()) - order.begin();
        };
        return at(message) < static_cast<long>(order.size()) && at(message) > at(graph);
    });
    Settle();
    auto* log = qobject_cast<CMesFrame*>(message)->View();
    const std::string text = "On flagellum.\n";
    Doc().UpdateAllViews(nullptr, HINT_MESSAGE_HIT, &text);
    const QPoint at = log->viewport()->mapToGlobal(QPoint(30, 12));
    Xdo({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "3"});
    Settle(300);
    Shot("log-right-click");
    Say(QStringLiteral("log-right-click menu=%1")
            .arg(QApplication::activePopupWidget() ? "shown" : "none"));
    if (QApplication::activePopupWidget())
        Key("Escape");
    OwnerMinimised(graph, message);
}

// Whether a window the program put up with the graph and message windows showing stands above
// the main window and both of them, and has the keys; judged once the window manager is done
// with it (a slow one may restack a moment after it shows the window).
QString AboveOwnedFacts(QWidget* window)
{
    CZorvelApp* app = CZorvelApp::Instance();
    QWidget* graph = app->GraphFrame();
    QWidget* message = app->MessageFrame();
    auto above = [&] { return StackedAbove(window, {Frame(), graph, message}); };
    auto keys = [&] {
        return window->isActiveWindow() && ReadActiveWindow() == window->internalWinId();
    };
    WaitFor(
        [&] {
            Settle();
            return above() && keys();
        },
        10000);
    return QStringLiteral("above=%1 keys=%2 frames=%3,%4")
        .arg(above() ? "yes" : "no", keys() ? "yes" : "no", Seen(graph), Seen(message));
}

// Tells "<name> <facts>" of the first modal window up, framed and active after `open` is called
// (which may return only once it is closed), then closes it with `close`.
void LookAboveOwned(const QString& name, const std::function<void()>& open,
                    const std::function<void(QWidget*)>& close)
{
    bool looked = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (looked || !modal || !modal->isActiveWindow() || !Framed(modal))
            return;
        looked = true;
        poll.stop();
        Shot(("above-owned-" + name.toStdString()).c_str());
        Say(name + QLatin1Char(' ') + AboveOwnedFacts(modal));
        close(modal);
    });
    poll.start();
    open();
    WaitFor([&] { return looked; }, 30000);
    poll.stop();
    if (!looked)
        Say(name + QStringLiteral(" not-up ") + Keyboard());
    Settle();
}

// The graph and message windows shown and put over the screen's centre, the main window then
// clicked; the version box, ﾌｧｲﾙ > 開く, the save question of Alt+F4, the batch conversion's
// dialog and its run's window, each as it comes up.
void DialogsAboveOwned(const fs::path& folder)
{
    CZorvelApp* app = CZorvelApp::Instance();
    QWidget* graph = app->GraphFrame();
    QWidget* message = app->MessageFrame();
    Frame()->Actions().Map().Execute(ID_VIEW_GRAPH);
    Frame()->Actions().Map().Execute(ID_VIEW_MESSAGE);
    WaitFor([&] { return Framed(graph) && Framed(message); });
    // Moved once the window manager has placed them where they first go.
    const QPoint centre = QGuiApplication::primaryScreen()->geometry().center();
    const std::pair<QWidget*, QPoint> places[] = {{graph, centre - QPoint(320, 320)},
                                                  {message, centre - QPoint(160, 100)}};
    for (const auto& [window, place] : places)
        WaitFor(
            [&, window = window, place = place] {
                window->move(place);
                Settle();
                return Outer(XFrame(window)).topLeft() == place;
            },
            10000);
    ActivateFrame();
    WaitFor([&] {
        Settle();
        return StackedAbove(graph, {Frame()}) && StackedAbove(message, {Frame()});
    }, 10000);
    Shot("above-owned-frames");
    auto cancel = [](QWidget* modal) {
        QTimer::singleShot(0, modal, [modal] {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(QDialog::Rejected);
        });
    };
    CFinpView* list = ListImagesForRun(folder, 1500);
    ActivateFrame();
    LookAboveOwned(QStringLiteral("version"),
                   [] { Frame()->Actions().Map().Execute(ID_APP_ABOUT); }, cancel);
    ActivateFrame();
    LookAboveOwned(QStringLiteral("file-open"),
                   [] { Frame()->Actions().Map().Execute(ID_FILE_OPEN); }, cancel);
    // The point file modified, so that the close asks; its Cancel keeps the program up. The
    // window manager's key goes to the window it has made active.
    Doc().SetPointModified(1);
    ActivateFrame();
    WaitFor(
        [] {
            Settle();
            return ReadActiveWindow() == Frame()->internalWinId() && Frame()->isActiveWindow();
        },
        10000);
    LookAboveOwned(
        QStringLiteral("save-question"), [] { Key("alt+F4"); },
        [](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QAbstractButton* button = box ? box->button(QMessageBox::Cancel) : nullptr;
            if (!button) {
                Say(QStringLiteral("save-question no-cancel"));
                return;
            }
            // A click that another window takes leaves the question up: closed as Cancel
            // closes it.
            ClickAt(button->mapToGlobal(button->rect().center()));
            if (!WaitFor([box] { return !box->isVisible(); }, 5000))
                QTimer::singleShot(0, box, [box] { box->reject(); });
        });
    if (!list) {
        Say(QStringLiteral("not-listed"));
        return;
    }
    ActivateFrame();
    const fs::path out = folder / "converted";
    fs::create_directories(out);
    {
        BatchSetUpAnswers answers(out, [](QWidget* modal) {
            if (qobject_cast<CFileDialogConv*>(modal)) {
                WaitFor([modal] { return modal->isActiveWindow() && Framed(modal); }, 10000);
                Shot("above-owned-conversion");
                Say(QStringLiteral("conversion-dialog ") + AboveOwnedFacts(modal));
            }
        });
        if (!testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("画像ファイル切り出し"),
                                                  QString::fromUtf8("全選択＋切り出し"))) {
            Say(QStringLiteral("no-menu-item"));
            return;
        }
    }
    CDialogBatchProgress* progress = list->ProgressDialog();
    if (!WaitFor([&] {
            return list->BatchRunning() && progress && ShownByWindowManager(progress);
        })) {
        Say(QStringLiteral("not-running"));
        return;
    }
    const QString facts = AboveOwnedFacts(progress);
    Shot("above-owned-run-window");
    Say(QStringLiteral("run-window ") + facts);
    // A click that another window takes leaves the run going: ended as 中止 ends it.
    Click(progress->AbortButton());
    if (!WaitFor([list] { return !list->BatchRunning(); }, 5000))
        progress->Stop();
    WaitFor([list] { return !list->BatchRunning(); });
}

// ---------------------------------------------------------------------------------------------
// Sliders' tracks and the wheel, a radio group's Tab and arrows, a dialog's mnemonic letters
//
//   "slider-track"      the speed slider of "Zoom & Speed" at its slowest speed (its handle
//                       clicked, then Home): clicks on its track to the right (near the end,
//                       lower on the slider, just beside the handle) and to the left; the
//                       button held on the track's middle; a click on the zoom slider's track;
//                       a click on the quality slider's track in the AVI compression options
//   "slider-wheel"      the zoom slider's handle clicked, then Down, a notch of the wheel
//                       toward the user and one away
//   "radio-tab"         the rate-rewrite dialog with 30.00 fps chosen: Tab round into its
//                       radio group, then Down, Up twice, Up once more, Tab
//   "register-letters"  the two registration questions, each answered by a letter: plain
//                       "n" and "y", and Alt+N
//   "pane-mnemonics"    the bending pane's Scale (&S) and Nspan (&N) by Alt and their letters,
//                       and by a plain S from a check box; Alt+S from the row list

// Runs `step` once on the first active modal dialog of class T, from the dialog's own loop.
template <class T>
class OnModal {
public:
    explicit OnModal(std::function<void(T&)> step) : m_step(std::move(step))
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isActiveWindow())
                return;
            m_timer.stop();
            Settle();
            m_step(*dialog);
        });
        m_timer.start();
    }

private:
    std::function<void(T&)> m_step;
    QTimer m_timer;
};

// Where a slider's handle stands at `value`.
QRect HandleRectAt(QSlider* slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = value;
    option.sliderValue = value;
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->invertedAppearance();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

// The Zoom & Speed bar once shown, moved clear of the main window's bars, the main window
// active; null, after saying so, when the bar does not show.
CZoomSpeedBarWnd* ZoomSpeedBarInReach()
{
    auto* bar = static_cast<CZoomSpeedBarWnd*>(Frame()->DialogBar(IDD_ZOOM_SPEED_BAR));
    if (!WaitFor([bar] { return bar->isVisible(); })) {
        Say(QStringLiteral("not-shown Zoom & Speed"));
        return nullptr;
    }
    bar->move(700, 150);
    Settle();
    ActivateFrame();
    return bar;
}

// A click at a point of a slider: "<value before> -> <value after>".
QString ClickSlider(QSlider* slider, QPoint at)
{
    const int before = slider->value();
    Click(slider, at);
    return QStringLiteral("%1 -> %2").arg(before).arg(slider->value());
}

void SliderTrack()
{
    CZoomSpeedBarWnd* bar = ZoomSpeedBarInReach();
    if (!bar)
        return;
    QSlider* speed = bar->SpeedSlider();
    Click(speed, SliderHandle(speed));
    WaitFor([speed] { return speed->hasFocus(); }, 5000);
    Key("Home");
    WaitFor([speed] { return speed->value() == 0; }, 5000);
    Say(QStringLiteral("home %1").arg(bar->SpeedLabel()->text()));
    const int middle = speed->height() / 2;
    Click(speed, QPoint(speed->width() - 3, middle));
    Say(QStringLiteral("track-right %1 value=%2")
            .arg(bar->SpeedLabel()->text())
            .arg(speed->value()));
    Say(QStringLiteral("track-lower %1")
            .arg(ClickSlider(speed, QPoint(speed->width() - 3, speed->height() - 2))));
    Say(QStringLiteral("track-left %1").arg(ClickSlider(speed, QPoint(2, middle))));
    const QRect handle = HandleRectAt(speed, speed->value());
    Say(QStringLiteral("track-beside %1")
            .arg(ClickSlider(speed, QPoint(handle.right() + 2, middle))));

    // Held on the track's middle from the slowest speed until the slider stands still.
    Key("Home");
    WaitFor([speed] { return speed->value() == 0; }, 5000);
    const int half = (speed->minimum() + speed->maximum()) / 2;
    const QPoint pointer =
        speed->mapToGlobal(QPoint(HandleRectAt(speed, half).center().x(), middle));
    Xdo({"mousemove", std::to_string(pointer.x()), std::to_string(pointer.y()), "mousedown", "1"});
    int last = -1;
    QElapsedTimer still;
    still.start();
    WaitFor(
        [&] {
            if (speed->value() != last) {
                last = speed->value();
                still.restart();
            }
            return still.elapsed() > 2000;
        },
        20000);
    Xdo({"mouseup", "1"});
    Settle();
    // Where the handle first reaches the pointer, a page at a time from the start.
    const int page = 4;
    const int x = speed->mapFromGlobal(pointer).x();
    int reached = 0;
    while (reached < speed->maximum() && HandleRectAt(speed, reached).right() < x)
        reached += page;
    Say(QStringLiteral("held to=%1 reached=%2").arg(speed->value()).arg(reached));

    QSlider* zoom = bar->ZoomSlider();
    Say(QStringLiteral("zoom-track %1")
            .arg(ClickSlider(zoom, QPoint(zoom->width() - 3, zoom->height() / 2))));
    Shot("slider-track");

    // The quality of a compressor that takes one, in the AVI compression options.
    AviCompressOptions options;
    options.quality = 0;
    const auto compressors = AviCompressors();
    for (std::size_t i = 0; i < compressors.size(); ++i)
        if (compressors[i].quality) {
            options.compressor = static_cast<int>(i);
            break;
        }
    OnModal<QDialog> compression([](QDialog& dialog) {
        auto* quality = dialog.findChild<QSlider*>(QStringLiteral("Quality"));
        if (!quality || !quality->isEnabled()) {
            Say(QStringLiteral("avi-quality not-offered"));
        } else {
            Say(QStringLiteral("avi-quality %1")
                    .arg(
                        ClickSlider(quality, QPoint(quality->width() - 3, quality->height() / 2))));
            Shot("avi-quality");
        }
        Key("Escape");
    });
    GetDocumentDialogs().ChooseAviCompression(options);
}

void SliderWheel()
{
    CZoomSpeedBarWnd* bar = ZoomSpeedBarInReach();
    if (!bar)
        return;
    QSlider* zoom = bar->ZoomSlider();
    Click(zoom, SliderHandle(zoom));
    WaitFor([zoom] { return zoom->hasFocus(); }, 5000);
    SayKeyboard(QStringLiteral("clicked"));
    int before = zoom->value();
    Key("Down");
    Say(QStringLiteral("down %1 -> %2").arg(before).arg(zoom->value()));
    before = zoom->value();
    TurnWheel(zoom, 1, true);
    Say(QStringLiteral("notch-down %1 -> %2").arg(before).arg(zoom->value()));
    before = zoom->value();
    TurnWheel(zoom, 1, false);
    Say(QStringLiteral("notch-up %1 -> %2").arg(before).arg(zoom->value()));
}

// The text of a radio, or the name of another widget.
QString ControlText(const QWidget* w)
{
    if (auto* radio = qobject_cast<const QRadioButton*>(w))
        return radio->text();
    return Name(w);
}

void RadioTab()
{
    theAviSettings.rewriteChoice = 1;  // 30.00 fps
    OnModal<CDialogAviRate> script([](CDialogAviRate& dialog) {
        auto focus = [] { return QApplication::focusWidget(); };
        auto checked = [&dialog] {
            for (QRadioButton* r : dialog.findChildren<QRadioButton*>())
                if (r->isChecked())
                    return r->text();
            return QStringLiteral("none");
        };
        auto say = [&](const char* fact) {
            Say(QStringLiteral("%1 focus=%2 checked=%3")
                    .arg(QString::fromLatin1(fact), ControlText(focus()), checked()));
        };
        say("opened");
        // Tab round until the keys come into the group from outside it.
        bool outside = !qobject_cast<QRadioButton*>(focus());
        for (int i = 0; i < 10; ++i) {
            Key("Tab");
            const bool radio = qobject_cast<QRadioButton*>(focus()) != nullptr;
            if (radio && outside)
                break;
            outside = !radio;
        }
        say("tab-in");
        Shot("radio-tab");
        Key("Down");
        say("down");
        Key("Up");
        Key("Up");
        say("up-up");
        Key("Up");
        say("wrap");
        Key("Tab");
        say("tab-out");
        Key("Escape");
    });
    CDialogAviRate::Ask(Frame(), QStringLiteral("movie.avi"), QString());
}

void RegisterLetters()
{
    const struct {
        const char* question;
        const char* key;
    } cases[] = {{"rows", "n"}, {"confirm", "n"}, {"confirm", "y"}, {"confirm", "alt+n"}};
    for (const auto& c : cases) {
        QString focus;
        OnModal<CDialogRegisterBase> answer([&focus, &c](CDialogRegisterBase& dialog) {
            focus = Name(QApplication::focusWidget());
            Key(c.key);
            // A letter that answers nothing leaves the question up: Escape then cancels it.
            if (!WaitFor([&dialog] { return !dialog.isVisible(); }, 3000))
                Key("Escape");
        });
        int check = 0;
        const std::string message = "Lines\n1\nRegistering...";
        const int code = std::string(c.question) == "rows"
                             ? GetDocumentDialogs().RegisterRows(message, check)
                             : GetDocumentDialogs().RegisterConfirm(message, check);
        Say(QStringLiteral("register %1 %2 focus=%3 answer=%4")
                .arg(QString::fromLatin1(c.question), QString::fromLatin1(c.key), focus)
                .arg(code));
    }
}

// The bending pane's mnemonics: Alt+S and Alt+N from its angle field, a plain S from its "-⊿"
// check box, then Alt+S with the keys in the row list. Says where the keys went and the menu
// shown, if any.
void PaneMnemonics()
{
    Frame()->SwitchToolPane(0);
    auto* pane = qobject_cast<CCalcFormView*>(Frame()->ToolPaneWidget());
    if (!pane || !WaitFor([&] { return pane->isVisible(); })) {
        Say(QStringLiteral("no-pane"));
        return;
    }
    const auto say = [](const char* fact) {
        // A menu the key opened shows within a while; none is waited for as long.
        WaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        Say(QStringLiteral("%1 focus=%2 menu=%3")
                .arg(QString::fromLatin1(fact), Name(QApplication::focusWidget()),
                     menu ? menu->title() : QStringLiteral("none")));
        if (menu)
            Key("Escape");
        WaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000);
    };
    if (!ActivateFrame())
        Say(QStringLiteral("frame-not-active"));
    QLineEdit* angle = pane->ControlAs<QLineEdit>(IDC_ANGLE_CORRECTION);
    pane->ensureWidgetVisible(angle);
    Click(angle);
    WaitFor([&] { return angle && angle->hasFocus(); }, 5000);
    Shot("pane-mnemonics");
    Key("alt+s");
    say("pane alt+s");
    Key("alt+n");
    say("pane alt+n");
    QAbstractButton* check = pane->ControlAs<QAbstractButton>(IDC_MINUS_DELTA);
    pane->ensureWidgetVisible(check);
    if (check)
        check->setFocus(Qt::TabFocusReason);
    WaitFor([&] { return check && check->hasFocus(); }, 5000);
    Key("s");
    say("check s");
    Click(RowCell(0, 1), RowCellCentre(0, 1));
    WaitFor([] { return RowList()->hasFocus(); }, 5000);
    Key("alt+s");
    say("rows alt+s");
}

// ---------------------------------------------------------------------------------------------
// Looking about while a batch run goes, and the file lists' selection

// The arrow at the end of a scroll bar that scrolls on.
QPoint AddArrow(const QScrollBar* bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()
        ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar)
        .center();
}

// The left button pressed at one point of the screen, moved in steps and released at another.
bool DragOnScreen(QPoint from, QPoint to)
{
    std::vector<std::string> steps{"mousemove", std::to_string(from.x()), std::to_string(from.y()),
                                   "mousedown", "1"};
    for (int i = 1; i <= 4; ++i) {
        const QPoint at = from + (to - from) * i / 4;
        steps.insert(steps.end(), {"sleep", "0.05", "mousemove", std::to_string(at.x()),
                                   std::to_string(at.y())});
    }
    steps.insert(steps.end(), {"sleep", "0.05", "mouseup", "1"});
    const bool ok = Xdo(steps);
    Settle();
    return ok;
}

// "moved" or "kept", with whether the run still goes.
QString Moved(bool moved, const CFinpView* list)
{
    return QStringLiteral("%1 running=%2")
        .arg(moved ? QStringLiteral("moved") : QStringLiteral("kept"))
        .arg(list->BatchRunning() ? 1 : 0);
}

// The commands of a frame's actions enabled now, by id.
QString EnabledCommands(CCommandActions& actions)
{
    actions.UpdateAll();
    QList<int> ids = actions.Ids();
    std::sort(ids.begin(), ids.end());
    QStringList enabled;
    for (int id : ids)
        if (actions.Action(id)->isEnabled())
            enabled << QString::number(id);
    return enabled.isEmpty() ? QStringLiteral("none") : enabled.join(QLatin1Char(','));
}

// Two notches of the wheel over a scroll area, toward its far end unless it stands there:
// whether it scrolled.
bool WheelScrolls(QAbstractScrollArea* area)
{
    QScrollBar* bar = area->verticalScrollBar();
    const int before = bar->value();
    TurnWheel(area->viewport(), 2, before < bar->maximum());
    return bar->value() != before;
}

// While a conversion of many images goes: the wheel and a scroll bar's arrow over the input file
// list and the row list, the handles of the frame's splitters dragged, the wheel over the
// message window's log and the graph window's splitter dragged, a double click on a row; what
// the commands offer then. Once the run has ended by its 中止, the wheel once more.
void BatchLooking(const fs::path& folder)
{
    constexpr int kFiles = 1500;
    const fs::path in = folder / "frames";
    const fs::path out = folder / "results";
    fs::create_directories(in);
    fs::create_directories(out);
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%04d.bmp", i);
        GreyImage(16, 12, i % 250)->SaveByType(in / name, 1, kImageBmp, 1);
    }
    // The row list low enough to scroll its rows, the file lists high enough to show some.
    CLockSplitterWnd* b = Frame()->Splitter('B');
    const int height = b->sizes().value(0) + b->sizes().value(1);
    b->setSizes({height - 90, 90});
    CLockSplitterWnd* c = Frame()->Splitter('C');
    c->setSizes({200, c->sizes().value(0) + c->sizes().value(1) - 200});
    auto* list = qobject_cast<CFinpView*>(Frame()->View(FrameView::InputFiles));
    const TextPair pair{in.string() + "/", "*.bmp"};
    Doc().m_strInputDir = pair.first;
    Doc().m_strInputFilter = pair.second;
    Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    if (!WaitFor([&] { return !list->Model().Listing() && list->Model().rowCount() == kFiles; })) {
        Say(QStringLiteral("not-listed %1").arg(list->Model().rowCount()));
        return;
    }
    // The graph and message windows shown from ｳｨﾝﾄﾞｳ, low on the right, clear of the lists and
    // of the run's window in the middle of the screen; the log long enough to scroll.
    CZorvelApp* app = CZorvelApp::Instance();
    Frame()->Actions().Map().Execute(ID_VIEW_GRAPH);
    Frame()->Actions().Map().Execute(ID_VIEW_MESSAGE);
    CSubFrame* graph = app->GraphFrame();
    CMesFrame* message = app->MessageFrame();
    // Moved once the program has put them where it puts them.
    if (!WaitFor([&] {
            return Framed(graph) && Framed(message) &&
                   SettledOuter(graph).topLeft() == QPoint(20, 50) &&
                   SettledOuter(message).topLeft() == QPoint(20, 370);
        })) {
        Say(QStringLiteral("frames-not-shown"));
        return;
    }
    graph->setGeometry(1040, 620, 520, 340);
    message->setGeometry(640, 660, 360, 300);
    if (!WaitFor([&] {
            return SettledOuter(graph).contains(QPoint(1100, 700)) &&
                   SettledOuter(message).contains(QPoint(700, 700));
        })) {
        Say(QStringLiteral("frames-not-moved"));
        return;
    }
    for (int i = 0; i < 200; ++i)
        message->View()->append(QStringLiteral("line %1").arg(i));
    Settle();
    {
        BatchSetUpAnswers answers(out);
        if (!testsupport::ChooseFromInputListMenu(*list, QString::fromUtf8("画像ファイル切り出し"),
                                                  QString::fromUtf8("全選択＋切り出し"))) {
            Say(QStringLiteral("no-menu-item"));
            return;
        }
    }
    CDialogBatchProgress* progress = list->ProgressDialog();
    if (!WaitFor([&] {
            return list->BatchRunning() && list->Runner()->m_nFilesDone >= 1 && progress &&
                   ShownByWindowManager(progress);
        })) {
        Say(QStringLiteral("not-running"));
        return;
    }
    Say(QStringLiteral("running yes"));
    const struct {
        const char* name;
        QAbstractScrollArea* view;
    } lists[] = {{"input-list", list->Report()}, {"row-list", RowList()}};
    for (const auto& l : lists) {
        const QString name = QString::fromLatin1(l.name);
        QScrollBar* bar = l.view->verticalScrollBar();
        if (!bar->isVisible() || bar->maximum() < 2) {
            Say(QStringLiteral("no-scroll %1 max=%2").arg(name).arg(bar->maximum()));
            continue;
        }
        // Down one line by the arrow, then back up by the wheel.
        int before = bar->value();
        ClickAt(bar->mapToGlobal(AddArrow(bar)));
        Say(QStringLiteral("arrow %1 %2").arg(name, Moved(bar->value() != before, list)));
        before = bar->value();
        TurnWheel(l.view->viewport(), 2, false);
        Say(QStringLiteral("wheel %1 %2").arg(name, Moved(bar->value() != before, list)));
    }
    for (const char which : {'A', 'C'}) {
        CLockSplitterWnd* splitter = Frame()->Splitter(which);
        QSplitterHandle* handle = splitter->handle(1);
        const int before = splitter->sizes().value(0);
        const QPoint from = handle->mapToGlobal(handle->rect().center());
        const QPoint by = splitter->orientation() == Qt::Horizontal ? QPoint(60, 0) : QPoint(0, 40);
        DragOnScreen(from, from + by);
        Say(QStringLiteral("splitter %1 %2")
                .arg(QLatin1Char(which))
                .arg(Moved(splitter->sizes().value(0) != before, list)));
    }
    Say(QStringLiteral("wheel message-log %1").arg(Moved(WheelScrolls(message->View()), list)));
    {
        QSplitter* splitter = graph->Splitter();
        QSplitterHandle* handle = splitter->handle(1);
        const int before = splitter->sizes().value(0);
        const QPoint from = handle->mapToGlobal(handle->rect().center());
        DragOnScreen(from, from + QPoint(0, 30));
        Say(QStringLiteral("splitter graph %1")
                .arg(Moved(splitter->sizes().value(0) != before, list)));
    }
    // A double click on a row loads nothing, and only the program's end is offered.
    const int loaded = LoadedRow();
    Click(RowCell(kRows - 1, 1), RowCellCentre(kRows - 1, 1), 2);
    Say(QStringLiteral("double-click loaded=%1 running=%2")
            .arg(LoadedRow() == loaded ? QStringLiteral("same") : QString::number(LoadedRow()))
            .arg(list->BatchRunning() ? 1 : 0));
    Say(QStringLiteral("enabled %1 running=%2")
            .arg(EnabledCommands(Frame()->Actions()))
            .arg(list->BatchRunning() ? 1 : 0));
    Say(QStringLiteral("graph-enabled %1 running=%2")
            .arg(EnabledCommands(graph->Actions()))
            .arg(list->BatchRunning() ? 1 : 0));
    Shot("batch-looking");
    // 中止, then the wheel over the input file list once more.
    ClickAt(progress->AbortButton()->mapToGlobal(progress->AbortButton()->rect().center()));
    if (!WaitFor([&] { return !list->BatchRunning(); })) {
        Say(QStringLiteral("not-aborted"));
        return;
    }
    Say(QStringLiteral("ended wheel %1").arg(Moved(WheelScrolls(list->Report()), list)));
}

// The highlight on the screen in one row of a file list: how many of its pixels, and whether the
// row's right end (at the window's edge) is highlighted.
QString ShownSelection(const CListViewEx* view, int row)
{
    Settle(100);
    const QWidget* viewport = view->viewport();
    const QRect cells = view->visualRect(view->model()->index(row, 0));
    const QPoint at = viewport->mapToGlobal(QPoint(0, cells.top()));
    const QImage shot = viewport->screen()
                            ->grabWindow(0, at.x(), at.y(), viewport->width(), cells.height())
                            .toImage();
    const QColor highlight = view->palette().color(QPalette::Active, QPalette::Highlight);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += QColor(shot.pixel(x, y)) == highlight;
    const bool edge =
        !shot.isNull() && QColor(shot.pixel(shot.width() - 3, shot.height() / 2)) == highlight;
    return count == 0 ? QStringLiteral("none")
                      : QStringLiteral("shown edge=%1").arg(edge ? "yes" : "no");
}

// A file clicked in the input and in the output file list, then a row of the row list: the
// file's row as the screen shows it after each click.
void FileListSelection()
{
    CLockSplitterWnd* c = Frame()->Splitter('C');
    c->setSizes({200, c->sizes().value(0) + c->sizes().value(1) - 200});
    // The file lists wider than their columns.
    CLockSplitterWnd* d = Frame()->Splitter('D');
    const QList<int> sizes = d->sizes();
    const int width = sizes.value(0) + sizes.value(1) + sizes.value(2) + sizes.value(3);
    d->setSizes({60, (width - 120) / 2, 60, width - 120 - (width - 120) / 2});
    const TextPair pair{s_folder.string() + "/", "*.bmp"};
    Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    Doc().UpdateAllViews(nullptr, HINT_FOUT_SHOW_FOLDER, &pair);
    if (!ActivateFrame()) {
        Say(QStringLiteral("frame-not-active"));
        return;
    }
    const struct {
        const char* name;
        FrameView view;
    } lists[] = {{"input", FrameView::InputFiles}, {"output", FrameView::OutputFiles}};
    for (const auto& l : lists) {
        auto* files = qobject_cast<CFileView*>(Frame()->View(l.view));
        if (!WaitFor(
                [&] { return !files->Model().Listing() && files->Model().rowCount() == kRows; })) {
            Say(QStringLiteral("not-listed %1").arg(files->Model().rowCount()));
            continue;
        }
        CListViewEx* report = files->Report();
        const QString name = QString::fromLatin1(l.name);
        Say(QStringLiteral("columns %1 %2")
                .arg(name)
                .arg(report->horizontalHeader()->length() < report->viewport()->width() ? "narrower"
                                                                                        : "wider"));
        Click(report->viewport(), report->visualRect(files->Model().index(1, 1)).center());
        Say(QStringLiteral("file-clicked %1 %2").arg(name, ShownSelection(report, 1)));
        Shot(l.view == FrameView::InputFiles ? "input-file-clicked" : "output-file-clicked");
        Click(RowCell(2, 1), RowCellCentre(2, 1));
        Say(QStringLiteral("row-clicked %1 %2 selected=%3")
                .arg(name, ShownSelection(report, 1))
                .arg(files->SelectedRows() == std::vector<int>{1} ? "kept" : "lost"));
    }
    Shot("file-lists-selection");
}

// ---------------------------------------------------------------------------------------------
// The main window closed while a calculation pane's run over rows goes

constexpr int kRunRows = 3000;

// The windows a pane's run and the close put up, each answered once it is up and active, and
// told with how the run then stands: the result-file dialog with the file's name typed and
// Return, the save question with its No button, any other box with its default button.
class PaneRunAnswers {
public:
    PaneRunAnswers(fs::path result, std::function<QString()> state)
        : m_result(std::move(result)), m_state(std::move(state))
    {
        m_timer.setInterval(50);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (m_busy || !modal || modal == m_last || !modal->isVisible() || !modal->isActiveWindow())
            return;
        m_busy = true;
        m_last = modal;
        Settle();
        if (auto* output = qobject_cast<CFileOutput*>(modal)) {
            Shot("pane-run-result-dialog");
            Say(QStringLiteral("result-dialog %1").arg(m_state()));
            QLineEdit* name = output->FileNameEdit();
            name->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, QString::fromStdString(m_result.string()));
            Key("Return");
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->text().contains(QString::fromUtf8("変更を保存"))) {
                Shot("pane-run-question");
                Say(QStringLiteral("question %1 %2").arg(OneLine(box->text()), m_state()));
                if (QAbstractButton* no = box->button(QMessageBox::No))
                    ClickAt(no->mapToGlobal(no->rect().center()));
            } else {
                Say(QStringLiteral("box %1 %2").arg(OneLine(box->text()), m_state()));
                QAbstractButton* answer = box->defaultButton();
                if (!answer && !box->buttons().isEmpty())
                    answer = box->buttons().front();
                if (answer)
                    ClickAt(answer->mapToGlobal(answer->rect().center()));
            }
        } else {
            Say(QStringLiteral("unexpected %1").arg(modal->metaObject()->className()));
        }
        m_busy = false;
    }

    fs::path m_result;
    std::function<QString()> m_state;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    bool m_busy = false;
};

// The lines of a result file that begin with the number of a measured row.
int ResultRows(const fs::path& path)
{
    std::istringstream lines(testsupport::ReadFile(path));
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) {
        const int number = std::atoi(line.c_str());
        rows += number >= 100 && number < 100 + kRunRows ? 1 : 0;
    }
    return rows;
}

void PaneRunClose(const QString& which, const fs::path& folder)
{
    const bool bending = which.startsWith(QLatin1String("pane-run-bending"));
    // The rows measured, before the two special rows: one image, a figure on each.
    Doc().m_strInputDir = folder.string() + "/";
    const TextPair pair{Doc().m_strInputDir, "*.bmp"};
    Doc().UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &pair);
    std::vector<std::unique_ptr<CRowRecord>> added;
    for (int i = 0; i < kRunRows; ++i) {
        // The bending pane measures tracked flagella.
        auto row = std::make_unique<CRowRecord>(bending ? kRowKindChain : kRowKindImage, "a.bmp",
                                                100 + i, "");
        if (bending)
            for (int k = 0; k < 30; ++k)
                row->m_chainPoints.push_back(Vec2(12000, 4000 + 1000 * k));
        else
            row->m_dots = {Vec2(12000, 10000)};
        row->UpdateKindFlags();
        added.push_back(std::move(row));
    }
    auto& rows = Doc().m_rowList;
    rows.insert(rows.end() - 2, std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
    // Rows added: the point file is modified.
    Doc().SetPointModified(1);
    Doc().UpdateAllViews(nullptr, HINT_LIST_RESET);
    Frame()->SwitchToolPane(bending ? 0 : 6);
    auto* pane = qobject_cast<CCalcFormView*>(Frame()->ToolPaneWidget());
    if (!pane || !WaitFor([&] { return pane->isVisible(); })) {
        Say(QStringLiteral("no-pane"));
        return;
    }
    // A control scrolled into the pane's view first, as a user scrolls to it.
    const auto button = [&](int id) {
        QAbstractButton* b = pane->ControlAs<QAbstractButton>(id);
        if (b) {
            pane->ensureWidgetVisible(b);
            Settle();
        }
        return b;
    };
    const auto tick = [&](int id) {
        QAbstractButton* b = button(id);
        if (b && !b->isChecked())
            Click(b, {6, b->height() / 2});
        return b && b->isChecked();
    };
    if (bending ? !tick(IDC_BEND_ITEM_TRACE + 4) || !tick(IDC_BEND_AVERAGE)
                : !tick(IDC_FIG_KIND_FIRST) || !tick(IDC_FIG_ITEM_FIRST + 12)) {
        Say(QStringLiteral("not-chosen"));
        return;
    }
    Say(QStringLiteral("before rows=%1 listed=%2 title=%3")
            .arg(Doc().m_rowList.size())
            .arg(RowList()->Logic().ItemCount())
            .arg(Frame()->windowTitle()));
    bool closed = false;
    QObject::connect(Frame(), &CMainFrame::frameClosed, [&closed] { closed = true; });
    const fs::path result = folder / "result.csv";
    QPointer<CCalcFormView> watched = pane;
    PaneRunAnswers answers(result, [watched, &result] {
        const bool progress = watched && watched->Progress() && watched->Progress()->isVisible();
        QStringList modals;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isModal())
                modals << QString::fromLatin1(w->metaObject()->className());
        return QStringLiteral("running=%1 progress=%2 result=%3 modal=%4")
            .arg(Doc().m_bFrameRunFlag)
            .arg(progress ? "shown" : "hidden")
            .arg(fs::exists(result) ? "written" : "none")
            .arg(modals.join(QLatin1Char(',')));
    });
    Click(button(IDC_CALCULATE));
    // Going, with rows still to come, and its progress shown by the window manager.
    if (!WaitFor([&] {
            return Doc().m_bFrameRunFlag && pane->Progress() &&
                   ShownByWindowManager(pane->Progress());
        })) {
        Say(QStringLiteral("not-running flag=%1 progress=%2 work=%3 result=%4")
                .arg(Doc().m_bFrameRunFlag)
                .arg(pane->Progress() ? (pane->Progress()->isVisible() ? "shown" : "hidden")
                                      : "none")
                .arg(Doc().m_workList.size())
                .arg(fs::exists(result) ? "written" : "none"));
        return;
    }
    Shot(bending ? "pane-run-bending" : "pane-run-figure");
    Say(QStringLiteral("running progress=shown"));
    if (which.endsWith(QLatin1String("-alt-f4"))) {
        ActivateFrame();
        Key("alt+F4");
    } else if (which.endsWith(QLatin1String("-menu"))) {
        if (!EndFromTheFileMenu("pane-run-menu"))
            return;
    } else {
        ClickAt(CloseBox(Frame()));
    }
    WaitFor([&] { return closed; }, 60000);
    Say(QStringLiteral("closed %1 frame=%2")
            .arg(closed ? "yes" : "no")
            .arg(ShownByWindowManager(Frame()) ? "shown" : "gone"));
    Say(QStringLiteral("result rows=%1 of %2").arg(ResultRows(result)).arg(kRunRows));
}

// ---------------------------------------------------------------------------------------------
// Presses anywhere on the bars of the drawing tools; floating bars dropped on the rows

// The bars of the drawing tools: the draw bar and the palettes.
std::vector<CZorvelToolBar*> FigureToolBars()
{
    std::vector<CZorvelToolBar*> bars;
    for (CZorvelToolBar* bar : Frame()->Bars())
        if (bar->Info().barClass == BarClass::Draw || bar->Info().barClass == BarClass::Palette)
            bars.push_back(bar);
    return bars;
}

// A bar's handle, where the style puts it on a horizontal bar, in the bar's coordinates.
QRect HandleRect(QToolBar* bar)
{
    QStyleOptionToolBar option;
    option.initFrom(bar);
    option.features = QStyleOptionToolBar::Movable;
    option.toolBarArea = Qt::TopToolBarArea;
    option.state |= QStyle::State_Horizontal;
    return bar->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, bar);
}

// Where on a bar a press lands, in the bar's coordinates: a button (Draw nothing where the bar
// has it, else its first), its first separator, a gap (the middle of the widest stretch of the
// bar's middle line with no control, off the handle) and the handle. Null for what it lacks.
struct BarSpot {
    const char* name;
    QPoint at;
};
std::vector<BarSpot> SpotsOf(CZorvelToolBar* bar)
{
    const QRect handle = HandleRect(bar);
    QPoint button, separator;
    if (QAction* none = bar->ButtonAction(ID_FIG_NONE))
        button = bar->widgetForAction(none)->geometry().center();
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        if (!w || !w->isVisible())
            continue;
        if (a->isSeparator() && separator.isNull())
            separator = w->geometry().center();
        if (!a->isSeparator() && button.isNull() && qobject_cast<QToolButton*>(w))
            button = w->geometry().center();
    }
    QPoint gap;
    const int y = bar->height() / 2;
    int runStart = -1, best = 0;
    for (int x = handle.right() + 1; x <= bar->width(); ++x) {
        const bool empty = x < bar->width() && !bar->childAt(QPoint(x, y));
        if (empty && runStart < 0)
            runStart = x;
        if (!empty && runStart >= 0) {
            if (x - runStart > best) {
                best = x - runStart;
                gap = QPoint((runStart + x - 1) / 2, y);
            }
            runStart = -1;
        }
    }
    return {
        {"button", button}, {"separator", separator}, {"gap", gap}, {"handle", handle.center()}};
}

// Whether a bar shows every button (no button of hidden buttons, as long as its buttons).
bool Whole(QToolBar* bar)
{
    auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    return (!more || !more->isVisible()) && bar->width() >= bar->sizeHint().width();
}

// A bar's place once the frame has laid its rows out (its docks are animated): the same after
// the window manager and the program have caught up once more.
QRect SettledGeometry(QWidget* bar)
{
    QRect place, before;
    WaitFor([&] {
        Settle(100);
        before = place;
        place = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
        return place == before;
    });
    return place;
}

// Puts a bar docked (in its row; a bar that floats in a row of its own after the frame's
// rows) or floating over the image view, whole; false when it does not come there.
bool PutBar(CZorvelToolBar* bar, bool docked)
{
    if (bar->isHidden())
        Frame()->Actions().Map().Execute(bar->Info().viewCommand);
    if (docked) {
        if (bar->isWindow()) {
            WaitFor([bar] { return bar->isVisible(); });
            Settle();
            // In a row of its own after the frame's rows, whole.
            Frame()->addToolBarBreak(Qt::TopToolBarArea);
            Frame()->addToolBar(Qt::TopToolBarArea, bar);
            bar->DockAgain();
        }
        if (!WaitFor([bar] { return bar->isVisible() && !bar->isWindow(); }))
            return false;
    } else {
        if (!bar->isWindow()) {
            bar->FloatAt(QPoint(300, 700));
            bar->resize(bar->sizeHint());
            bar->show();
        }
        if (!WaitFor([bar] { return bar->isVisible() && Framed(bar); }))
            return false;
    }
    SettledGeometry(bar);
    return true;
}

// The keyboard given elsewhere as a user gives it: a click on a row of the row list, and then
// for a docked bar a click into R of "Image Tool Upper" (another window).
bool KeysElsewhere(QLineEdit* red, bool intoRed)
{
    Click(RowCell(2, 1), RowCellCentre(2, 1));
    if (!WaitFor([] { return RowList()->hasFocus() && Frame()->isActiveWindow(); }, 5000))
        return false;
    if (!intoRed)
        return true;
    Click(red);
    return WaitFor([red] { return red->hasFocus() && red->window()->isActiveWindow(); }, 5000);
}

// Once the frame is the active window with the keyboard in the image view, or a while has
// passed: where the keyboard is.
QString KeyboardAfterPress()
{
    QWidget* view = Frame()->View(FrameView::ImageView);
    WaitFor([view] { return Frame()->isActiveWindow() && view->hasFocus(); }, 2000);
    return SettledKeyboard();
}

void FigureBarPresses()
{
    CMainFrame* frame = Frame();
    frame->ShowDialogBar(IDD_IMAGE_TOOL_UPPER);
    auto* upper = static_cast<CImageToolUpperWnd*>(frame->DialogBar(IDD_IMAGE_TOOL_UPPER));
    // The other dialog bars out of the way.
    for (int id : {IDD_ZOOM_SPEED_BAR, IDD_IMAGE_TOOL_LOWER})
        frame->DialogBar(id)->hide();
    if (!WaitFor([upper] { return upper->isVisible() && Framed(upper); })) {
        Say(QStringLiteral("not-shown Image Tool Upper"));
        return;
    }
    upper->move(1250, 400);
    Settle();
    if (!LoadFirstRow())
        return;
    QLineEdit* red = upper->ColorEdit(0);
    for (CZorvelToolBar* bar : FigureToolBars()) {
        const bool dockedAtStart = bar->isVisible() && !bar->isWindow();
        for (const bool docked : {true, false}) {
            const QString where =
                FactName(bar) + (docked ? QStringLiteral(" docked") : QStringLiteral(" floating"));
            if (!PutBar(bar, docked)) {
                Say(QStringLiteral("not-placed %1").arg(where));
                continue;
            }
            Shot((QStringLiteral("presses-") + FactName(bar) +
                  (docked ? QStringLiteral("-docked") : QStringLiteral("-floating")))
                     .toUtf8()
                     .constData());
            if (!Whole(bar))
                Say(QStringLiteral("squeezed %1").arg(where));
            for (const BarSpot& spot : SpotsOf(bar)) {
                const QString fact =
                    QStringLiteral("press %1 %2").arg(where, QString::fromLatin1(spot.name));
                if (spot.at.isNull()) {
                    Say(fact + QStringLiteral(" absent"));
                    continue;
                }
                if (!KeysElsewhere(red, docked)) {
                    Say(fact + QStringLiteral(" keys-not-elsewhere ") + Keyboard());
                    continue;
                }
                Click(bar, spot.at);
                Say(fact + QLatin1Char(' ') + KeyboardAfterPress());
            }
        }
        // Back as it was: in its place in its row, or hidden.
        if (dockedAtStart) {
            bar->DockAgain();
            WaitFor([bar] { return bar->isVisible() && !bar->isWindow(); });
        } else {
            bar->hide();
        }
        Settle();
    }

    // The user's steps and keys: R clicked, a press on the floating Draw tools' separator, Down;
    // the row list clicked, a press on the docked ページめくり's handle, Down.
    auto down = [red](const char* name, CZorvelToolBar* bar, bool docked, const char* spotName) {
        if (!PutBar(bar, docked)) {
            Say(QStringLiteral("not-placed %1").arg(FactName(bar)));
            return;
        }
        Click(RowCell(2, 1), RowCellCentre(2, 1));
        if (!docked)
            Click(red);
        Settle();
        QPoint at;
        for (const BarSpot& spot : SpotsOf(bar))
            if (std::string(spot.name) == spotName)
                at = spot.at;
        const QString redBefore = red->text();
        auto selected = [] {
            const std::vector<int> items = RowList()->SelectedItems();
            return items.size() == 1 ? items.front() : -1;
        };
        const int selectedBefore = selected();
        const int loaded = LoadedRow();
        Click(bar, at);
        KeyboardAfterPress();
        Key("Down");
        WaitFor([loaded] { return LoadedRow() != loaded; }, 3000);
        Settle();
        Say(QStringLiteral("down %1 red=%2 loaded=%3->%4 selected=%5->%6")
                .arg(QString::fromLatin1(name),
                     red->text() == redBefore ? QStringLiteral("kept")
                                              : redBefore + QStringLiteral("->") + red->text())
                .arg(loaded)
                .arg(LoadedRow())
                .arg(selectedBefore)
                .arg(selected()));
    };
    down("draw-separator", frame->Bar("Draw tools"), false, "separator");
    frame->Bar("Draw tools")->hide();
    down("page-handle", frame->Bar("ページめくり"), true, "handle");
    Shot("presses-done");
}

// A floating bar's title dragged so that its frame's left edge lands at `left` with the pointer
// at `y`, across the rows.
void DropByTitle(CZorvelToolBar* bar, int left, int y)
{
    const QRect outer = Outer(XFrame(bar));
    const QPoint from = TitlePoint(bar);
    DragTitle(bar, QPoint(left + from.x() - outer.x(), y));
}

// Where a dropped bar went once the frame has laid its rows out: docked or a window of its own
// (framed or not), the bars of its row from left to right, and whether it shows every button.
QString DropFacts(CZorvelToolBar* bar)
{
    WaitFor([bar] { return !bar->isWindow() && bar->isVisible(); }, 5000);
    const QRect place = SettledGeometry(bar);
    if (bar->isWindow())
        return QStringLiteral("docked=no window=%1")
            .arg(Framed(bar) ? QStringLiteral("framed") : QStringLiteral("frameless"));
    std::vector<std::pair<int, QString>> row;
    for (CZorvelToolBar* other : Frame()->Bars())
        if (other->isVisible() && !other->isWindow() &&
            other->mapToGlobal(QPoint(0, 0)).y() == place.y())
            row.push_back({other->mapToGlobal(QPoint(0, 0)).x(), FactName(other)});
    std::sort(row.begin(), row.end());
    QStringList names;
    for (const auto& [x, name] : row)
        names << name;
    // Still there a while later, once the window manager has dealt with the window the bar
    // floated in.
    Settle(1000);
    const bool stays = SettledGeometry(bar) == place && !bar->isWindow();
    return QStringLiteral("docked=yes area=%1 row=%2 whole=%3 stays=%4")
        .arg(AreaName(Frame()->toolBarArea(bar)), names.join(QLatin1Char('|')),
             Whole(bar) ? QStringLiteral("yes") : QStringLiteral("no"),
             stays ? QStringLiteral("yes") : QStringLiteral("no"));
}

// The rows of bars at the top as they stand: each row's bars from left to right.
QString TopRows()
{
    std::map<int, std::vector<std::pair<int, QString>>> rows;
    for (CZorvelToolBar* bar : Frame()->Bars())
        if (bar->isVisible() && !bar->isWindow() &&
            Frame()->toolBarArea(bar) == Qt::TopToolBarArea) {
            const QPoint at = bar->mapToGlobal(QPoint(0, 0));
            rows[at.y()].push_back({at.x(), FactName(bar) + (Whole(bar) ? "" : "(squeezed)")});
        }
    QStringList lines;
    for (auto& [y, row] : rows) {
        std::sort(row.begin(), row.end());
        QStringList names;
        for (const auto& [x, name] : row)
            names << name;
        lines << names.join(QLatin1Char('|'));
    }
    return lines.join(QStringLiteral(" / "));
}

void TitleDrops()
{
    CMainFrame* frame = Frame();
    ActivateFrame();
    CZorvelToolBar* main = frame->Bar("Main");
    CZorvelToolBar* page = frame->Bar("ページめくり");
    SettledGeometry(main);
    Say(QStringLiteral("rows-before %1").arg(TopRows()));
    CZorvelToolBar* select = frame->Bar("Select tools");
    CZorvelToolBar* draw = frame->Bar("Draw tools");
    auto rowMiddle = [](QWidget* bar) { return bar->mapToGlobal(bar->rect().center()).y(); };
    // Each drop from a bar floating away from the rows: from 表示 the first time, then taken
    // out of its row by a drag of its handle, as a user floats it.
    const struct {
        const char* name;
        CZorvelToolBar* bar;
        std::function<int()> left;  // where the frame's left edge is let go
        std::function<int()> y;     // the pointer across the rows
    } drops[] = {
        {"after-main", select,
         [main] { return main->mapToGlobal(QPoint(main->width() * 3 / 4, 0)).x(); },
         [main, rowMiddle] { return rowMiddle(main); }},
        {"row-end", select,
         [page] {
             return page->window()->mapToGlobal(QPoint(page->window()->width() - 400, 0)).x();
         },
         [page, rowMiddle] { return rowMiddle(page); }},
        {"before-main", select, [main] { return main->mapToGlobal(QPoint(0, 0)).x() + 2; },
         [main, rowMiddle] { return rowMiddle(main); }},
        {"after-main", select,
         [main] { return main->mapToGlobal(QPoint(main->width() * 3 / 4, 0)).x(); },
         [main, rowMiddle] { return rowMiddle(main); }},
        {"draw-after-main", draw,
         [main] { return main->mapToGlobal(QPoint(main->width() * 3 / 4, 0)).x(); },
         [main, rowMiddle] { return rowMiddle(main); }},
    };
    int round = 0;
    for (const auto& drop : drops) {
        ++round;
        CZorvelToolBar* bar = drop.bar;
        if (bar->isHidden()) {
            Frame()->Actions().Map().Execute(bar->Info().viewCommand);
        } else if (!bar->isWindow()) {
            DragOut(bar, QPoint(500, 600));
        }
        if (!WaitFor([bar] { return bar->isVisible() && bar->isWindow() && Framed(bar); })) {
            Say(QStringLiteral("not-floating %1").arg(FactName(bar)));
            continue;
        }
        SettledOuter(bar);
        DropByTitle(bar, drop.left(), drop.y());
        Say(QStringLiteral("drop %1 %2 %3 %4")
                .arg(round)
                .arg(QString::fromLatin1(drop.name), FactName(bar), DropFacts(bar)));
        Say(QStringLiteral("rows %1 %2").arg(round).arg(TopRows()));
        Shot(("title-drop-" + std::to_string(round)).c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// Floating bars' sizes
//
//   "bar-sizes"     "Oscon tools" floated from 表示 and its window resized to 200 x 300 through
//                   the window manager (as a drag of its frame ends); then each dialog bar
//                   (Zoom & Speed, Image Tool Lower and Upper, Color plate, the graph window's
//                   FFT options taken out of its row) asked to be 500 x 450; then "300" typed
//                   into R of "Image Tool Upper", the message answered with Return, and what the
//                   window manager offers for that bar while it has the keys back

// The bar's buttons as they stand inside its window: how many of them are shown whole inside it
// of how many it has, in how many rows.
QString ButtonRows(QToolBar* bar)
{
    int buttons = 0, inside = 0;
    std::set<int> rows;
    for (QAction* action : bar->actions()) {
        QWidget* button = bar->widgetForAction(action);
        if (!button || action->isSeparator() || !action->isVisible())
            continue;
        ++buttons;
        if (button->isVisible() && bar->rect().contains(button->geometry())) {
            ++inside;
            rows.insert(button->y());
        }
    }
    return QStringLiteral("shown=%1/%2 rows=%3").arg(inside).arg(buttons).arg(rows.size());
}

void BarSizes()
{
    CMainFrame* frame = Frame();
    ActivateFrame();
    CZorvelToolBar* oscon = frame->Bar("Oscon tools");
    if (!oscon) {
        Say(QStringLiteral("no-bar Oscon_tools"));
        return;
    }
    if (!FromViewMenu({"o"}, oscon) || !WaitFor([oscon] { return Framed(oscon); })) {
        Say(QStringLiteral("not-floating Oscon_tools"));
        return;
    }
    SettledOuter(oscon);
    const int whole = oscon->width();
    Xdo({"windowsize", std::to_string(oscon->internalWinId()), "200", "300"});
    // The window manager's size, then the bar's own answer to it.
    WaitFor([oscon] {
        WaitForWindowManager();
        return XFrame(oscon).width == 200;
    });
    SettledOuter(oscon);
    Shot("bar-sizes-oscon");
    const XWindowFrame f = XFrame(oscon);
    Say(QStringLiteral("wrapped Oscon_tools %1 width=%2 narrower=%3 height-fits=%4")
            .arg(ButtonRows(oscon))
            .arg(f.width)
            .arg(whole > 200 ? "yes" : "no")
            .arg(f.height < 300 ? "yes" : "no"));

    std::vector<QWidget*> bars;
    for (int id :
         {IDD_ZOOM_SPEED_BAR, IDD_IMAGE_TOOL_LOWER, IDD_IMAGE_TOOL_UPPER, IDD_COLOR_PLATE_BAR}) {
        frame->ShowDialogBar(id);
        bars.push_back(frame->DialogBar(id));
    }
    CSubFrame* graph = CZorvelApp::Instance()->GraphFrame();
    frame->Actions().Map().Execute(ID_VIEW_GRAPH);
    WaitFor([graph] { return graph->isVisible(); });
    // Out of its row as a drag leaves it: a tool window without a frame of its own.
    auto* fft = graph->findChild<QToolBar*>(QStringLiteral("FFT options"));
    fft->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    fft->move(800, 150);
    fft->show();
    bars.push_back(fft);
    WaitFor([&] {
        return std::all_of(bars.begin(), bars.end(),
                           [](QWidget* w) { return w->isVisible() && Framed(w); });
    });
    for (QWidget* bar : bars) {
        SettledOuter(bar);
        const QSize before = XSize(bar);
        Xdo({"windowsize", std::to_string(bar->internalWinId()), "500", "450"});
        Say(QStringLiteral("resized %1 size=%2 %3")
                .arg(FactName(bar), SizeAfter(bar, before), WindowActions(bar)));
    }
    Shot("bar-sizes-dialog-bars");

    // A refused entry gives the keyboard back to the bar's field (new flags for its window).
    auto* upper = static_cast<CImageToolUpperWnd*>(frame->DialogBar(IDD_IMAGE_TOOL_UPPER));
    ActivateFrame();
    QLineEdit* red = upper->ColorEdit(0);
    red->setText(QStringLiteral("0"));
    Click(red);
    WaitFor([red] { return red->hasFocus(); });
    Key("ctrl+a");
    {
        BoxAnswerer answerer([](QMessageBox&) {});
        Xdo({"type", "300"});
        WaitFor(
            [&answerer] { return answerer.Answered() == 1 && !QApplication::activeModalWidget(); });
        WaitFor([red] { return red->hasFocus(); });
        Settle();
    }
    // While the bar has the keys back.
    Settle();
    Say(QStringLiteral("refused Image_Tool_Upper %1").arg(WindowActions(upper)));
}

void Script(const QString& which)
{
    Frame()->raise();
    if (which == QLatin1String("draw-bar"))
        DrawBar();
    else if (which == QLatin1String("movie-bar"))
        MovieBar();
    else if (which == QLatin1String("dialog-bars"))
        DialogBars();
    else if (which == QLatin1String("dialog-draw-bar"))
        DialogThenDrawBar();
    else if (which == QLatin1String("dialog-select-bar"))
        DialogThenSelectBar();
    else if (which == QLatin1String("dialog-movie-bar"))
        DialogThenMovieBar();
    else if (which == QLatin1String("row-number"))
        RowNumber();
    else if (which == QLatin1String("scan-notice"))
        ScanNotice();
    else if (which == QLatin1String("chain-notice"))
        ChainNotice();
    else if (which == QLatin1String("message-boxes"))
        MessageBoxes();
    else if (which == QLatin1String("floating"))
        FloatingWindows();
    else if (which == QLatin1String("frames"))
        Frames();
    else if (which.startsWith(QLatin1String("batch-")))
        BatchClose(which, s_folder);
    else if (which == QLatin1String("frame-buttons"))
        FrameButtonsOfEveryWindow();
    else if (which == QLatin1String("title-double-clicks"))
        TitleDoubleClicks();
    else if (which == QLatin1String("title-drags"))
        TitleDrags();
    else if (which == QLatin1String("wheel"))
        WheelOverControls();
    else if (which == QLatin1String("dialog-frames"))
        DialogFrames();
    else if (which == QLatin1String("run-windows"))
        RunWindows(s_folder);
    else if (which == QLatin1String("owned-frames"))
        OwnedFrames();
    else if (which == QLatin1String("dialogs-above-owned"))
        DialogsAboveOwned(s_folder);
    else if (which == QLatin1String("slider-track"))
        SliderTrack();
    else if (which == QLatin1String("slider-wheel"))
        SliderWheel();
    else if (which == QLatin1String("radio-tab"))
        RadioTab();
    else if (which == QLatin1String("register-letters"))
        RegisterLetters();
    else if (which == QLatin1String("pane-mnemonics"))
        PaneMnemonics();
    else if (which == QLatin1String("looking-during-batch"))
        BatchLooking(s_folder);
    else if (which == QLatin1String("file-list-selection"))
        FileListSelection();
    else if (which.startsWith(QLatin1String("pane-run-")))
        PaneRunClose(which, s_folder);
    else if (which == QLatin1String("figure-bar-presses"))
        FigureBarPresses();
    else if (which == QLatin1String("title-drops"))
        TitleDrops();
    else if (which == QLatin1String("long-paths"))
        LongPaths(s_folder);
    else if (which == QLatin1String("bar-sizes"))
        BarSizes();
    Say(QStringLiteral("end"));
    // Out of the event loop without the close's questions: nothing of the document is kept.
    QCoreApplication::exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: wm_child <case> <folder>\n");
        return 2;
    }
    const QString which = QString::fromLocal8Bit(argv[1]);
    const fs::path folder = argv[2];
    s_folder = folder;
    std::string rows = "data number    number of points\r\n";
    for (int i = 0; i < kRows; ++i) {
        const std::string name = std::string(1, static_cast<char>('a' + i)) + ".bmp";
        if (GreyImage(64, 48, 40)->SaveByType(folder / name, 1, kImageBmp, 1) != 1)
            return 2;
        rows += "         " + std::to_string(i + 1) + "              0 [" + name + " ]\r\n";
    }
    const fs::path pointFile = folder / "rows.zvh";
    testsupport::WriteFile(pointFile, rows);
    const std::string pointArg = pointFile.string();
    std::vector<char*> programArgs{argv[0], const_cast<char*>(pointArg.c_str()), nullptr};

    StartOptions options;
    options.profilePath = QString::fromStdString((folder / "Zorvel.conf").string());
    options.showSplash = false;
    options.startupWaitMs = 0;
    options.registerFileTypes = false;
    const int code = ZorvelMain(2, programArgs.data(), options,
                                [which] { QTimer::singleShot(0, [which] { Script(which); }); });
    Say(QStringLiteral("exit %1").arg(code));
    return code;
}
