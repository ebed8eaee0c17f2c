// The controls of every window take the user's typing and wheel as the platform has them. An
// editable combo box keeps what is typed; its history stays in the drop-down and completes
// nothing. A combo box, a number field with arrows or a slider changes by the wheel only while
// it has the keyboard; otherwise the wheel scrolls what it is over and the control keeps its
// setting.

#include "AppFixture.h"

#include "app/DialogBars.h"
#include "app/SubFrame.h"
#include "app/ToolBars.h"
#include "browser/BatchAnalysis.h"
#include "browser/BatchCalc.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "browser/ui/DialogAviMethod.h"
#include "browser/ui/DialogAviRate.h"
#include "document/ui/DialogAviCodec.h"
#include "document/ui/DialogAviCompression.h"
#include "document/ui/DialogRegister.h"
#include "image/AviWriter.h"
#include "imageview/ui/DialogRawImage.h"
#include "rowlist/ui/ChainSeverDialog.h"
#include "rowlist/ui/RowListDialogs.h"
#include "widgets/ui/ResultFileDialog.h"
#include "widgets/ui/BrightFigureDialog.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/OverwriteDialog.h"
#include "document/ParamRecord.h"
#include "graph/FftDialogRules.h"
#include "graph/ui/FftDialogs.h"
#include "image/RGBquad.h"
#include "platform/RecentFolders.h"
#include "rowlist/RowListLogic.h"
#include "rowlist/ui/ZorvelView.h"
#include "shell/AppState.h"
#include "shell/CommandIds.h"
#include "shell/ZoomSpeedBar.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/DialogArrange.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/FrameServices.h"

#include "support/ModalScript.h"
#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The row list's Renumber.
constexpr int kIdRenumber = 32789;

// The folders the DirInp bar is told to show.
struct FolderLog : CDocObserver {
    std::vector<std::string> folders;
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        if (hint == HINT_DINP_SELECT_FOLDER)
            if (const TextPair* p = HintAs<const TextPair*>(payload))
                folders.push_back(p->first);
    }
};

struct ControlsFixture : AppFixture {
    FolderLog log;
    CZorvelView* list = nullptr;

    // The program on a point file of three rows, its window up and active.
    void StartOnRows()
    {
        const fs::path file = dir / "rows.zvh";
        testsupport::WriteFile(file,
                               "data number    number of points\r\n"
                               "        30              0 [a.bmp ]\r\n"
                               "        10              0 [b.bmp ]\r\n"
                               "        20              0 [c.bmp ]\r\n");
        ASSERT_TRUE(Start({QString::fromStdString(file.string())}));
        Frame().resize(1200, 700);
        Frame().show();
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        Spin(20);
        list = Frame().findChild<CZorvelView*>();
        ASSERT_NE(list, nullptr);
        Doc().AddObserver(&log);
    }
    void TearDown() override
    {
        if (app && app->Document())
            Doc().RemoveObserver(&log);
        AppFixture::TearDown();
    }
    // A click on the row of `name` in the row list.
    void ClickRow(std::string_view name)
    {
        int item = -1;
        for (int i = 0; i < list->Logic().ItemCount(); ++i)
            if (list->Logic().ItemRow(i)->m_strName == name)
                item = i;
        ASSERT_GE(item, 0) << name;
        const QModelIndex index =
            list->model()->index(item, list->horizontalHeader()->logicalIndex(1));
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    int NumberOf(std::string_view name)
    {
        for (int i = 0; i < list->Logic().ItemCount(); ++i)
            if (list->Logic().ItemRow(i)->m_strName == name)
                return list->Logic().ItemRow(i)->m_nNumber;
        return -1;
    }
};

// Typed over a combo's edit as a user does: a click into it, Ctrl+A and the keys.
void TypeOver(QComboBox* combo, const QString& text)
{
    QLineEdit* edit = combo->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

}  // namespace

using TypedCombos = ControlsFixture;

// Each editable combo box with a history entry that starts with the typed text: the text stays
// as typed, and what the combo commits is that text.
TEST_F(TypedCombos, AnEditableComboTakesTheTextAsTyped)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRows());
    testsupport::TempDir folders;
    const fs::path run1 = folders / "run1";
    fs::create_directories(run1 / "sub");
    const QString typedRun = QString::fromStdString(run1.string());
    struct Case {
        const char* name;
        std::function<QComboBox*()> open;  // the combo with its history
        QString typed;
        std::function<void()> commit;
        std::function<QString()> committed;
        QString expected;
        std::function<void()> close = {};
    };
    std::unique_ptr<CFileDialogEx> dialog;
    std::vector<std::string> dialogHistory;
    const std::vector<Case> cases = {
        {"Main bar's renumber base",
         [&] {
             // Row a renumbered from 12: the history holds "12".
             QComboBox* base = Frame().MainBar()->RenumberCombo();
             TypeOver(base, QStringLiteral("12"));
             ClickRow("a.bmp");
             Trigger(kIdRenumber);
             EXPECT_EQ(NumberOf("a.bmp"), 12);
             EXPECT_EQ(base->itemText(0), "12");
             return base;
         },
         QStringLiteral("1"),
         [&] {
             ClickRow("a.bmp");
             Trigger(kIdRenumber);
         },
         [&] { return QString::number(NumberOf("a.bmp")); }, QStringLiteral("1")},
        {"DirInp folder",
         [&] {
             Doc().m_strInputDir = (run1 / "sub").string() + "/";
             Frame().FileBar()->PromoteInputDirectory();
             return Frame().FileBar()->FolderCombo();
         },
         typedRun,
         [&] {
             log.folders.clear();
             Trigger(ID_END_EDIT);
         },
         [&] {
             return log.folders.empty() ? QStringLiteral("<none>")
                                        : QString::fromStdString(log.folders.back());
         },
         typedRun},
        {"DirInp output pattern", [&] { return Frame().FileBar()->OutputCombo(); },
         QStringLiteral("*.t"), [&] { Trigger(ID_END_EDIT); },
         [&] { return QString::fromStdString(Doc().m_strOutputFilter); }, QStringLiteral("*.t")},
        {"file dialog's folder history",
         [&] {
             dialogHistory = {(run1 / "sub").string() + "/", "", ""};
             dialog = std::make_unique<CFileDialogEx>(
                 1, QString(), QString(), CFileDialogEx::Mode::Open, "All Files(*.*)|*.*||",
                 nullptr, &dialogHistory, QString());
             dialog->show();
             dialog->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
             return dialog->HistoryCombo();
         },
         typedRun, [&] { QTest::mouseClick(dialog->GoButton(), Qt::LeftButton); },
         [&] { return dialog->CurrentFolderLabel()->text(); },
         QString::fromStdString(run1.string() + "/"), [&] { dialog.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QComboBox* combo = c.open();
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(combo->isEditable());
        // The history holds an entry that the typed text begins.
        bool started = false;
        for (int i = 0; i < combo->count(); ++i)
            started = started ||
                      (combo->itemText(i).startsWith(c.typed) && combo->itemText(i) != c.typed);
        EXPECT_TRUE(started);
        TypeOver(combo, c.typed);
        EXPECT_EQ(combo->lineEdit()->text().toStdString(), c.typed.toStdString());
        EXPECT_EQ(combo->currentText().toStdString(), c.typed.toStdString());
        c.commit();
        EXPECT_EQ(c.committed().toStdString(), c.expected.toStdString());
        if (c.close)
            c.close();
    }
}

namespace {

// A combo box, a slider or a number field with arrows, and what it shows: those the wheel can
// change (a combo with a choice to change to, a slider with a range).
struct WheelControl {
    QWidget* control;
    QString name;
    std::function<QString()> shown;
};

std::vector<WheelControl> WheelControls(QWidget* window)
{
    std::vector<WheelControl> controls;
    // The window's own, not those of the floating bars it owns.
    auto usable = [window](QWidget* w) {
        return w->window() == window && w->isVisible() && w->isEnabled();
    };
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (usable(c) && c->count() > 1)
            controls.push_back(
                {c, QStringLiteral("combo ") + c->objectName(), [c] { return c->currentText(); }});
    for (QAbstractSlider* s : window->findChildren<QAbstractSlider*>())
        if (usable(s) && !qobject_cast<QScrollBar*>(s) && s->minimum() < s->maximum())
            controls.push_back({s, QStringLiteral("slider ") + s->objectName(),
                                [s] { return QString::number(s->value()); }});
    for (CUpDown* arrows : window->findChildren<CUpDown*>()) {
        QLineEdit* edit = arrows->Buddy();
        if (usable(edit) && usable(arrows))
            controls.push_back({edit, QStringLiteral("number field ") + edit->objectName(),
                                [edit] { return edit->text(); }});
    }
    return controls;
}

// The scroll area a control stands in, scrolled to show it; null for none.
QScrollArea* ShownInScrollArea(QWidget* control)
{
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            area->ensureWidgetVisible(control);
            return area;
        }
    return nullptr;
}

// A wheel turn of `notches` (up when positive) at a point of the screen, as the window system
// gives it: a turn of the system's own to the widget the pointer is over, for which the
// application first gives the keyboard to a control whose focus policy takes the wheel, then
// hands the turn on to the parents up to the window while none takes it.
void TurnWheelAt(QWidget* window, const QPoint& global, int notches)
{
    QWidget* under = window->childAt(window->mapFromGlobal(global));
    QWidget* receiver = under ? under : window;
    QWheelEvent turn(receiver->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(),
                     QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                     false);
    QSpontaneKeyEvent::setSpontaneous(&turn);
    QApplication::instance()->notify(receiver, &turn);
}

// A turn over the centre of `control`, which is what the pointer is over there.
void TurnWheelOver(QWidget* control, int notches)
{
    QWidget* window = control->window();
    const QPoint global = control->mapToGlobal(control->rect().center());
    QWidget* under = window->childAt(window->mapFromGlobal(global));
    ASSERT_TRUE(under == control || control->isAncestorOf(under));
    TurnWheelAt(window, global, notches);
}

void Activate(QWidget* window)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The keyboard into a control as a user puts it there: with Tab in an active window, with a
// click into a floating bar (which takes the keyboard only for such a click).
void GiveKeyboard(QWidget* control)
{
    if (!control->window()->isActiveWindow()) {
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(3, control->height() / 2));
        // The bar itself, not the frame it shares its activation with.
        ASSERT_TRUE(testsupport::WaitFor(
            [control] { return QApplication::activeWindow() == control->window(); }, 5000));
    }
    control->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(control->hasFocus());
}

// The rule over every wheel control of a window: two notches with the keyboard elsewhere change
// none of them (a pane that can scroll scrolls); with the keyboard, a notch changes it.
void CheckWheelRule(QWidget* window, QWidget* elsewhere)
{
    const std::vector<WheelControl> controls = WheelControls(window);
    ASSERT_FALSE(controls.empty());
    for (const WheelControl& c : controls) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_NO_FATAL_FAILURE(Activate(elsewhere->window()));
        elsewhere->setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(c.control->hasFocus());
        QScrollArea* area = ShownInScrollArea(c.control);
        QScrollBar* bar = area ? area->verticalScrollBar() : nullptr;
        const QString before = c.shown();
        const int scrolled = bar ? bar->value() : 0;
        // The second notch comes where the first one was, over what the scroll brought there.
        const QPoint where = c.control->mapToGlobal(c.control->rect().center());
        const QWidget* keys = QApplication::focusWidget();
        ASSERT_NO_FATAL_FAILURE(TurnWheelOver(c.control, -1));
        TurnWheelAt(c.control->window(), where, -1);
        EXPECT_EQ(c.shown().toStdString(), before.toStdString());
        EXPECT_EQ(QApplication::focusWidget(), keys) << "the wheel moved the keyboard";
        if (bar && scrolled < bar->maximum())
            EXPECT_GT(bar->value(), scrolled) << "the pane did not scroll";
        // With the keyboard the control takes the wheel.
        ShownInScrollArea(c.control);
        ASSERT_NO_FATAL_FAILURE(GiveKeyboard(c.control));
        const QString focused = c.shown();
        ASSERT_NO_FATAL_FAILURE(TurnWheelOver(c.control, 1));
        if (c.shown() == focused)
            ASSERT_NO_FATAL_FAILURE(TurnWheelOver(c.control, -2));
        EXPECT_NE(c.shown().toStdString(), focused.toStdString());
    }
}

}  // namespace

using Wheel = ControlsFixture;

// Every combo box, number field with arrows and slider of every pane, bar and dialog with such
// controls.
TEST_F(Wheel, ChangesOnlyAControlThatHasTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRows());
    QWidget* elsewhere = list;
    // The panes, in a frame low enough for their forms to scroll.
    Frame().resize(1200, 420);
    for (int kind = 0; kind < kPaneKindCount; ++kind) {
        SCOPED_TRACE("pane " + std::to_string(kind));
        Frame().SwitchToolPane(kind);
        Spin(20);
        ASSERT_NO_FATAL_FAILURE(CheckWheelRule(&Frame(), elsewhere));
    }
    // The floating bars, with the keyboard in the frame.
    Frame().resize(1200, 700);
    for (int id : {IDD_ZOOM_SPEED_BAR, IDD_IMAGE_TOOL_UPPER}) {
        SCOPED_TRACE("bar " + std::to_string(id));
        Frame().ShowDialogBar(id);
        CDialogBar* bar = Frame().DialogBar(id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
        ASSERT_NO_FATAL_FAILURE(CheckWheelRule(bar, elsewhere));
        bar->hide();
    }
    // The dialogs.
    struct Opened {
        std::shared_ptr<void> state;
        std::unique_ptr<QDialog> dialog;
    };
    const std::vector<std::pair<const char*, std::function<Opened()>>> dialogs = {
        {"265 FFT",
         [] {
             auto state = std::make_shared<CFftDialogState>();
             return Opened{state, std::make_unique<CDialogFft>(*state, nullptr)};
         }},
        {"267 FFT spectrum",
         [] {
             auto state = std::make_shared<CFftSpectrumState>();
             state->m_nTotal = state->m_nFrameTotal = 100;
             state->m_nFieldTotal = 200;
             state->m_nCount = 100;
             state->m_nTo = 99;
             return Opened{state, std::make_unique<CDialogFftSpectrum>(*state, nullptr)};
         }},
        {"260 image measurement",
         [] {
             struct State {
                 MeasureAvailability available;
                 CImageMeasureSetup setup;
             };
             auto state = std::make_shared<State>();
             state->available.line = true;
             state->setup.Preset(10, state->available);
             return Opened{state, std::make_unique<CDialogImageMeasure>(state->setup,
                                                                        state->available, nullptr)};
         }},
        {"251 drawn-figure items",
         [] {
             auto items = std::make_shared<CBatchItems>();
             items->figure = 1;
             items->figureItem = 13;
             return Opened{items,
                           std::make_unique<CDialogBatchItems>(kBatchFigure, *items, nullptr)};
         }},
        {"255 bending parameters",
         [] {
             struct State {
                 CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
                 CParamRecord record;
                 CDocParams doc;
             };
             auto state = std::make_shared<State>();
             CBatchItems items;
             items.bendQuantity = 1;
             ItemsToPane(kBatchBend, items, state->record);
             ApplyItemRules(kBatchBend, items, state->table, state->record);
             auto d = std::make_unique<CDialogBatchParams>(kBatchBend, state->table, state->record,
                                                           state->doc, nullptr);
             for (QCheckBox* read : d->findChildren<QCheckBox*>())
                 if (read->isChecked() && read->isEnabled() && read->text().isEmpty())
                     read->click();
             return Opened{state, std::move(d)};
         }},
        {"270 bitmap arrangement",
         [] {
             auto d = std::make_unique<CDialogBitmapArrange>(0);
             d->Check(1498)->click();
             d->Check(1505)->click();
             return Opened{nullptr, std::move(d)};
         }},
        {"conversion",
         [] {
             auto d = std::make_unique<CFileDialogConv>(QStringLiteral("cell_000.bmp"), 1, nullptr,
                                                        nullptr);
             d->m_s.PresetRange(10, 0);
             return Opened{nullptr, std::move(d)};
         }},
    };
    for (const auto& [name, open] : dialogs) {
        SCOPED_TRACE(name);
        Opened o = open();
        o.dialog->show();
        QWidget* cancel = nullptr;
        for (QPushButton* b : o.dialog->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled())
                cancel = b;
        ASSERT_NE(cancel, nullptr);
        ASSERT_NO_FATAL_FAILURE(CheckWheelRule(o.dialog.get(), cancel));
        o.dialog->reject();
    }
}

namespace {

// A slider of the program, the page its keys move it by, and where the program keeps its value.
struct KeyedSlider {
    const char* name;
    std::function<QAbstractSlider*()> slider;
    int page;
    std::function<int()> kept;
};

// A click on a slider, which gives it the keys; a floating bar takes them with the click.
void ClickForKeys(QAbstractSlider* slider)
{
    if (!qobject_cast<CDialogBar*>(slider->window()))
        ASSERT_NO_FATAL_FAILURE(Activate(slider->window()));
    QTest::mouseClick(slider, Qt::LeftButton);
    ASSERT_TRUE(testsupport::WaitFor([slider] { return slider->hasFocus(); }, 5000));
}

}  // namespace

using SliderKeys = ControlsFixture;

// Every slider of the program, clicked and then keys pressed as a user does: the keys move it as
// the platform's trackbar does, Right and Down a step up, Left and Up a step down, PgDn and PgUp
// a fifth of the range up and down, End and Home to the ends; what the slider sets follows.
TEST_F(SliderKeys, MoveItAsThePlatformsTrackbar)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRows());
    auto* zoomSpeed = static_cast<CZoomSpeedBarWnd*>(Frame().DialogBar(IDD_ZOOM_SPEED_BAR));
    Frame().ShowDialogBar(IDD_ZOOM_SPEED_BAR);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(zoomSpeed));
    Trigger(ID_VIEW_GRAPH);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->GraphFrame()));
    const std::vector<KeyedSlider> sliders = {
        {"zoom", [&] { return zoomSpeed->ZoomSlider(); }, 2,
         [] { return ZoomSpeedBar().ZoomIndex(); }},
        {"speed", [&] { return zoomSpeed->SpeedSlider(); }, 4,
         [] { return ZoomSpeedBar().SpeedIndex(); }},
        {"display shift", [&] { return zoomSpeed->ShiftSlider(); }, 1,
         [] { return ZoomSpeedBar().DisplayShift(); }},
        {"FFT display scale", [&] { return app->GraphFrame()->FftOptionsWindow()->Slider(); }, 1,
         [] { return theDisplaySettings.fftDisplayScale; }},
    };
    struct Keys {
        std::vector<Qt::Key> keys;
        // Where they leave the slider, from its ends and page.
        std::function<int(int low, int high, int page)> expected;
    };
    const std::vector<std::pair<const char*, Keys>> presses = {
        {"Home Down", {{Qt::Key_Home, Qt::Key_Down}, [](int low, int, int) { return low + 1; }}},
        {"Home Right", {{Qt::Key_Home, Qt::Key_Right}, [](int low, int, int) { return low + 1; }}},
        {"End Up", {{Qt::Key_End, Qt::Key_Up}, [](int, int high, int) { return high - 1; }}},
        {"End Left", {{Qt::Key_End, Qt::Key_Left}, [](int, int high, int) { return high - 1; }}},
        {"Home PgDn PgDn",
         {{Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageDown},
          [](int low, int, int page) { return low + 2 * page; }}},
        {"End PgUp",
         {{Qt::Key_End, Qt::Key_PageUp}, [](int, int high, int page) { return high - page; }}},
        {"Home Up", {{Qt::Key_Home, Qt::Key_Up}, [](int low, int, int) { return low; }}},
        {"End Down", {{Qt::Key_End, Qt::Key_Down}, [](int, int high, int) { return high; }}},
        {"End PgDn", {{Qt::Key_End, Qt::Key_PageDown}, [](int, int high, int) { return high; }}},
    };
    for (const KeyedSlider& s : sliders) {
        SCOPED_TRACE(s.name);
        QAbstractSlider* slider = s.slider();
        ASSERT_NE(slider, nullptr);
        ASSERT_TRUE(slider->isVisible());
        const int low = slider->minimum(), high = slider->maximum();
        ASSERT_GE(high - low, 5);
        ASSERT_NO_FATAL_FAILURE(ClickForKeys(slider));
        for (const auto& [name, press] : presses) {
            SCOPED_TRACE(name);
            for (Qt::Key key : press.keys)
                QTest::keyClick(slider, key);
            const int expected = press.expected(low, high, s.page);
            EXPECT_EQ(slider->value(), expected);
            EXPECT_EQ(s.kept(), expected);
        }
    }
    // The speed the step loop reads, as the bar shows it.
    QAbstractSlider* speed = zoomSpeed->SpeedSlider();
    ASSERT_NO_FATAL_FAILURE(ClickForKeys(speed));
    QTest::keyClick(speed, Qt::Key_Home);
    QTest::keyClick(speed, Qt::Key_Down);
    EXPECT_EQ(zoomSpeed->SpeedLabel()->text().toStdString(), "0.4 fps");
    QTest::keyClick(speed, Qt::Key_End);
    QTest::keyClick(speed, Qt::Key_Up);
    EXPECT_EQ(zoomSpeed->SpeedLabel()->text().trimmed().toStdString(), "30 fps");
}

namespace {

// A slider of the program and the page (a fifth of its range) its track and keys move it by.
struct ProgramSlider {
    const char* name;
    int page;
    // Calls `check` with the slider on the screen in its window.
    std::function<void(const std::function<void(QSlider*)>&)> with;
};

// The process-wide AVI settings, put back after a test.
struct AviSettingsGuard {
    decltype(theAviSettings) kept = theAviSettings;
    ~AviSettingsGuard()
    {
        theAviSettings = kept;
        SetAviCompressorPages(nullptr);
    }
};

// Every slider of the program: the dialog bars', the graph frame's FFT bar's, and the AVI
// dialogs' qualities (the compression options' 0 to 100, the MJPEG page's 1 to 100).
std::vector<ProgramSlider> EverySlider(ControlsFixture& f, const fs::path& folder)
{
    auto zoomSpeed = [&f](QSlider* (CZoomSpeedBarWnd::*slider)() const) {
        return [&f, slider](const std::function<void(QSlider*)>& check) {
            f.Frame().ShowDialogBar(IDD_ZOOM_SPEED_BAR);
            auto* bar = static_cast<CZoomSpeedBarWnd*>(f.Frame().DialogBar(IDD_ZOOM_SPEED_BAR));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
            check((bar->*slider)());
        };
    };
    return {
        {"zoom", 2, zoomSpeed(&CZoomSpeedBarWnd::ZoomSlider)},
        {"speed", 4, zoomSpeed(&CZoomSpeedBarWnd::SpeedSlider)},
        {"display shift", 1, zoomSpeed(&CZoomSpeedBarWnd::ShiftSlider)},
        {"FFT display scale", 1,
         [&f](const std::function<void(QSlider*)>& check) {
             f.Trigger(ID_VIEW_GRAPH);
             ASSERT_TRUE(QTest::qWaitForWindowExposed(f.app->GraphFrame()));
             check(f.app->GraphFrame()->FftOptionsWindow()->Slider());
         }},
        {"AVI compression quality", 20,
         [](const std::function<void(QSlider*)>& check) {
             CDialogAviCompression dialog;
             dialog.show();
             const auto compressors = AviCompressors();
             for (std::size_t i = 0; i < compressors.size(); ++i)
                 if (compressors[i].quality)
                     dialog.findChild<QComboBox*>(QStringLiteral("Compressor"))
                         ->setCurrentIndex(static_cast<int>(i));
             ASSERT_TRUE(dialog.QualitySlider()->isEnabled());
             check(dialog.QualitySlider());
         }},
        {"MJPEG quality page", 19,
         [folder](const std::function<void(QSlider*)>& check) {
             AviSettingsGuard settings;
             theAviSettings.codecChoice = kAviMjpegQuality;
             CDib image(32, 16, 24);
             image.CreateSection();
             CAviGraphWriter writer;
             ASSERT_TRUE(writer.Open(image, folder / "quality.avi"));
             CDialogAviCodec::InstallCompressorPages();
             ModalScript pages;
             pages.Then<QDialog>([&check](QDialog& page) {
                 auto* slider = page.findChild<QSlider*>();
                 EXPECT_NE(slider, nullptr);
                 if (slider)
                     check(slider);
                 page.reject();
             });
             writer.ShowCodecPropertyPages();
             writer.Stop();
         }},
    };
}

// Where a slider's handle stands at `value`.
QRect HandleAt(QSlider* slider, int value)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = value;
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    option.upsideDown = slider->invertedAppearance();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                           slider);
}

// What a group's radios and a slider set is the program's for the tests that follow: the choice
// and the value each had are put back as the user would put them, with a click, with the keys.
struct ChoiceKeeper {
    explicit ChoiceKeeper(const std::vector<QAbstractButton*>& group)
    {
        for (QAbstractButton* b : group)
            if (b->isChecked())
                kept = b;
    }
    ~ChoiceKeeper()
    {
        if (!kept || kept->isChecked())
            return;
        if (kept->isEnabled())
            kept->click();
        else
            kept->setChecked(true);
    }
    QPointer<QAbstractButton> kept;
};
struct ValueKeeper {
    explicit ValueKeeper(QSlider* slider) : slider(slider), kept(slider->value()) {}
    ~ValueKeeper()
    {
        if (slider)
            slider->setValue(kept);
    }
    QPointer<QSlider> slider;
    int kept;
};

// The slider's window active (a floating bar takes it with the click) and a click on its
// handle, which gives the slider the keys and leaves it where it stands.
void KeysByHandle(QSlider* slider)
{
    if (!qobject_cast<CDialogBar*>(slider->window()))
        ASSERT_NO_FATAL_FAILURE(Activate(slider->window()));
    const int before = slider->value();
    QTest::mouseClick(slider, Qt::LeftButton, {}, HandleAt(slider, before).center());
    ASSERT_TRUE(testsupport::WaitFor([slider] { return slider->hasFocus(); }, 5000));
    ASSERT_EQ(slider->value(), before);
}

// A turn of the wheel of `delta` eighths of a degree (a notch is 120; up, away from the user,
// when positive) over a slider, as the window system gives it.
void TurnWheelBy(QSlider* slider, int delta)
{
    const QPoint global = slider->mapToGlobal(slider->rect().center());
    QWheelEvent turn(QPointF(slider->rect().center()), QPointF(global), QPoint(), QPoint(0, delta),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&turn);
    QApplication::instance()->notify(slider, &turn);
}

// The value a slider stands at once it has stood still for a while.
int SettledValue(QSlider* slider, int stillMs)
{
    int last = slider->value();
    QElapsedTimer still;
    still.start();
    testsupport::WaitFor(
        [&] {
            if (slider->value() != last) {
                last = slider->value();
                still.restart();
            }
            return still.elapsed() > stillMs;
        },
        20000);
    return last;
}

}  // namespace

using SliderTrack = ControlsFixture;

// Every slider of the program, clicked on its track as a user clicks: each click moves it a page
// toward the click, wherever on the slider and however near the handle it is; a click on the
// handle moves nothing. Held on the track, the slider goes on a page at a time until its handle
// reaches the pointer, and stays there while the button is held.
TEST_F(SliderTrack, AClickMovesItAPageTowardTheClickAndRepeatsWhileHeld)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRows());
    for (const ProgramSlider& s : EverySlider(*this, dir.Path())) {
        SCOPED_TRACE(s.name);
        s.with([&s](QSlider* slider) {
            const ValueKeeper keeper(slider);
            ASSERT_NO_FATAL_FAILURE(KeysByHandle(slider));
            const int low = slider->minimum(), high = slider->maximum();
            ASSERT_GE(high - low, 3 * s.page);
            QTest::keyClick(slider, Qt::Key_Home);
            const int middle = slider->height() / 2;
            const struct {
                const char* where;
                std::function<QPoint()> at;
                int expected;
            } clicks[] = {
                {"near the far end", [&] { return QPoint(slider->width() - 3, middle); },
                 low + s.page},
                {"lower on the slider",
                 [&] { return QPoint(slider->width() - 3, slider->height() - 2); },
                 low + 2 * s.page},
                {"near the start", [&] { return QPoint(2, middle); }, low + s.page},
                {"just beside the handle",
                 [&] { return QPoint(HandleAt(slider, slider->value()).right() + 2, middle); },
                 low + 2 * s.page},
                {"just before the handle",
                 [&] { return QPoint(HandleAt(slider, slider->value()).left() - 2, middle); },
                 low + s.page},
                {"on the handle", [&] { return HandleAt(slider, slider->value()).center(); },
                 low + s.page},
            };
            for (const auto& c : clicks) {
                SCOPED_TRACE(c.where);
                QTest::mouseClick(slider, Qt::LeftButton, {}, c.at());
                EXPECT_EQ(slider->value(), c.expected);
            }
            // Held over the track's middle from the start.
            QTest::keyClick(slider, Qt::Key_Home);
            const int x = HandleAt(slider, (low + high) / 2).center().x();
            int reached = low;
            while (reached < high && HandleAt(slider, reached).right() < x)
                reached += s.page;
            QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x, middle));
            EXPECT_EQ(SettledValue(slider, 1500), reached);
            QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, middle));
            EXPECT_GT(reached, low + s.page);
            EXPECT_EQ(slider->value(), reached);
        });
    }
}

using SliderWheel = ControlsFixture;

// Every slider of the program with the keys: a notch of the wheel toward the user moves it as
// Down does, a step up; a notch away as Up does; the halves of a notch make one step between
// them. With the keys elsewhere the wheel leaves it be (the rule the wheel test above holds
// every control to).
TEST_F(SliderWheel, ANotchTowardTheUserMovesItAsDownDoes)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRows());
    for (const ProgramSlider& s : EverySlider(*this, dir.Path())) {
        SCOPED_TRACE(s.name);
        s.with([](QSlider* slider) {
            const ValueKeeper keeper(slider);
            ASSERT_NO_FATAL_FAILURE(KeysByHandle(slider));
            const int low = slider->minimum();
            QTest::keyClick(slider, Qt::Key_Home);
            QTest::keyClick(slider, Qt::Key_Down);
            ASSERT_EQ(slider->value(), low + 1);
            const struct {
                const char* turn;
                std::vector<int> deltas;
                int expected;
            } turns[] = {
                {"a notch toward the user", {-120}, low + 2},
                {"a notch away", {120}, low + 1},
                {"two notches toward the user", {-240}, low + 3},
                {"half a notch toward the user", {-60}, low + 3},
                {"and its other half", {-60}, low + 4},
            };
            for (const auto& t : turns) {
                SCOPED_TRACE(t.turn);
                for (int delta : t.deltas)
                    TurnWheelBy(slider, delta);
                EXPECT_EQ(slider->value(), t.expected);
            }
            QTest::keyClick(slider, Qt::Key_Home);
            TurnWheelBy(slider, 120);
            EXPECT_EQ(slider->value(), low) << "a notch away at the start";
        });
    }
}

namespace {

// The radio groups of a window, each in the order Tab visits the window.
std::vector<std::vector<QAbstractButton*>> RadioGroups(QWidget* window)
{
    std::vector<QAbstractButton*> chain;
    QWidget* w = window;
    do {
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->window() == window)
            chain.push_back(radio);
        w = w->nextInFocusChain();
    } while (w && w != window);
    // Radios share a choice by their exclusive button group, or else, auto-exclusive, by their
    // parent.
    auto key = [](QAbstractButton* b) -> const QObject* {
        if (b->group())
            return b->group()->exclusive() ? b->group() : nullptr;
        return b->autoExclusive() ? b->parentWidget() : nullptr;
    };
    std::erase_if(chain, [&key](QAbstractButton* b) { return key(b) == nullptr; });
    std::vector<std::vector<QAbstractButton*>> groups;
    for (QAbstractButton* radio : chain) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return key(g.front()) == key(radio); });
        if (group == groups.end())
            groups.push_back({radio});
        else
            group->push_back(radio);
    }
    std::erase_if(groups, [](const auto& g) { return g.size() < 2; });
    return groups;
}

// The control Tab goes on from (one that takes no Tab itself) next to `from` in the window's
// order, after it or before it, the group's other radios passed over; none when the next
// control takes Tab itself.
QWidget* TabNeighbour(QAbstractButton* from, const std::vector<QAbstractButton*>& group, bool after)
{
    for (QWidget* w = after ? from->nextInFocusChain() : from->previousInFocusChain();
         w && w != from; w = after ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (std::find(group.begin(), group.end(), w) != group.end())
            continue;
        const bool takesTab = (w->focusPolicy() & Qt::TabFocus) && w->isVisible() &&
                              w->isEnabled() && w->window() == from->window();
        if (!takesTab)
            continue;
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w))
            return w;
        return nullptr;
    }
    return nullptr;
}

QString Describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("none");
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text() + QLatin1Char('/') + b->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
}

// The radio `step` places on from `from` round `group` (in tab order) that can take the keys now.
QAbstractButton* RadioAfter(const std::vector<QAbstractButton*>& group, QAbstractButton* from,
                            int step)
{
    const int count = static_cast<int>(group.size());
    const int at = static_cast<int>(std::find(group.begin(), group.end(), from) - group.begin());
    for (int i = 1; i < count; ++i) {
        QAbstractButton* b = group[static_cast<std::size_t>((at + step * i + 2 * count) % count)];
        if (b->isVisible() && b->isEnabled())
            return b;
    }
    return from;
}

// Every radio group of a window (as far as its radios can take the keys once the groups before
// it have been through this): its last radio chosen, Tab from the control before it and
// Shift+Tab from the control after it (other radios of the group aside: those stand before or
// after it, or some of the group's fields stand between them) give the keys to that radio; Down
// then chooses the radio after it round the group and gives it the keys, and Up goes back.
void CheckRadioGroups(QWidget* window, int& groupsSeen)
{
    for (const std::vector<QAbstractButton*>& group : RadioGroups(window)) {
        SCOPED_TRACE(Describe(group.front()).toStdString());
        std::vector<QAbstractButton*> reach = group;
        std::erase_if(reach, [](QAbstractButton* b) { return !b->isVisible() || !b->isEnabled(); });
        if (reach.size() < 2)
            continue;
        ++groupsSeen;
        const ChoiceKeeper keeper{group};
        QAbstractButton* last = reach.back();
        last->setChecked(true);
        ASSERT_TRUE(last->isChecked());
        bool entered = false;
        for (const bool forward : {true, false}) {
            SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
            QWidget* from = TabNeighbour(last, group, !forward);
            if (!from)
                continue;
            entered = true;
            from->setFocus(Qt::OtherFocusReason);
            ASSERT_TRUE(from->hasFocus()) << Describe(from).toStdString();
            QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab);
            EXPECT_EQ(Describe(QApplication::focusWidget()).toStdString(),
                      Describe(last).toStdString());
        }
        EXPECT_TRUE(entered) << "no control to Tab into the group from";
        last->setFocus(Qt::TabFocusReason);
        for (const auto& [key, step] : {std::pair{Qt::Key_Down, 1}, std::pair{Qt::Key_Up, -1},
                                        std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_Right, 1}}) {
            auto* from = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            ASSERT_NE(from, nullptr);
            QAbstractButton* expected = RadioAfter(group, from, step);
            QTest::keyClick(from, key);
            EXPECT_TRUE(expected->isChecked()) << Describe(expected).toStdString();
            EXPECT_EQ(Describe(QApplication::focusWidget()).toStdString(),
                      Describe(expected).toStdString());
        }
    }
}

}  // namespace

using RadioKeys = ControlsFixture;

// Every radio group of the panes, the dialog bars and the dialogs: Tab into it lands on its
// checked radio, and the arrow keys move the choice round the group in tab order, as the
// platform's dialog manager has them.
TEST_F(RadioKeys, TabLandsOnTheCheckedRadioAndArrowsMoveTheChoice)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRows());
    AviSettingsGuard settings;
    int groupsSeen = 0;
    Frame().resize(1200, 900);
    for (int kind = 0; kind < kPaneKindCount; ++kind) {
        SCOPED_TRACE("pane " + std::to_string(kind));
        Frame().SwitchToolPane(kind);
        Spin(20);
        ASSERT_NO_FATAL_FAILURE(Activate(&Frame()));
        ASSERT_NO_FATAL_FAILURE(CheckRadioGroups(&Frame(), groupsSeen));
    }
    for (int id : {IDD_IMAGE_TOOL_LOWER, IDD_IMAGE_TOOL_UPPER, IDD_COLOR_PLATE_BAR}) {
        SCOPED_TRACE("bar " + std::to_string(id));
        Frame().ShowDialogBar(id);
        CDialogBar* bar = Frame().DialogBar(id);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
        // A click on a bar's control gives the bar the keys.
        for (QRadioButton* radio : bar->findChildren<QRadioButton*>())
            if (radio->isVisible() && radio->isEnabled()) {
                QTest::mouseClick(radio, Qt::LeftButton);
                ASSERT_TRUE(testsupport::WaitFor(
                    [bar] { return QApplication::activeWindow() == bar; }, 5000));
                break;
            }
        ASSERT_NO_FATAL_FAILURE(CheckRadioGroups(bar, groupsSeen));
        bar->hide();
    }
    // What the dialogs below edit, kept while they are up.
    auto fft = std::make_shared<CFftDialogState>();
    auto spectrum = std::make_shared<CFftSpectrumState>();
    spectrum->m_nTotal = spectrum->m_nFrameTotal = 100;
    spectrum->m_nFieldTotal = 200;
    spectrum->m_nCount = 100;
    spectrum->m_nTo = 99;
    auto pattern = std::make_shared<TestPatternSettings>();
    auto items = std::make_shared<CBatchItems>();
    items->figure = 1;
    struct Measure {
        MeasureAvailability available;
        CImageMeasureSetup setup;
    };
    auto measure = std::make_shared<Measure>();
    measure->available.line = true;
    measure->setup.Preset(10, measure->available);
    struct Params {
        CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
        CParamRecord record;
        CDocParams doc;
    };
    auto params = std::make_shared<Params>();
    auto convert = std::make_shared<FigureConvertValues>();
    convert->message = "Lines";
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<QDialog>()>>> dialogs = {
        {"265 FFT", [fft] { return std::make_unique<CDialogFft>(*fft, nullptr); }},
        {"267 FFT spectrum",
         [spectrum] { return std::make_unique<CDialogFftSpectrum>(*spectrum, nullptr); }},
        {"test pattern",
         [pattern] { return std::make_unique<CDialogTestPattern>(*pattern, nullptr); }},
        {"251 drawn-figure items",
         [items] { return std::make_unique<CDialogBatchItems>(kBatchFigure, *items, nullptr); }},
        {"260 image measurement",
         [measure] {
             return std::make_unique<CDialogImageMeasure>(measure->setup, measure->available,
                                                          nullptr);
         }},
        {"255 bending parameters",
         [params] {
             return std::make_unique<CDialogBatchParams>(kBatchBend, params->table, params->record,
                                                         params->doc, nullptr);
         }},
        {"figure conversion",
         [convert] { return std::make_unique<CDialogFigureConvert>(*convert); }},
        {"arrangement options", [] { return std::make_unique<CDialogArrangeOptions>(); }},
        {"result file",
         [] {
             return std::make_unique<CFileOutput>(0, QString(), QStringLiteral("a.dat"),
                                                  "Data(*.dat)|*.dat||", nullptr, nullptr,
                                                  QStringLiteral("書出"), 147);
         }},
        {"286 rate rewrite", [] { return std::make_unique<CDialogAviRate>(); }},
        {"285 AVI method", [] { return std::make_unique<CDialogAviMethod>(); }},
        {"codec choice", [] { return std::make_unique<CDialogAviCodec>(nullptr); }},
        {"raw image", [] { return std::make_unique<CDialogRawImage>(); }},
        {"chain sever", [] { return std::make_unique<CDialogChainSever>(); }},
        {"file exists", [] { return std::make_unique<COverwriteDialog>(); }},
        {"file exists with backup", [] { return std::make_unique<CBackupOverwriteDialog>(); }},
        {"bright figure", [] { return std::make_unique<CDialogBrightFigure>(); }},
        {"270 bitmap arrangement", [] { return std::make_unique<CDialogBitmapArrange>(1); }},
        {"resize and place", [] { return std::make_unique<CDialogResizePlace>(); }},
        {"conversion",
         [] {
             return std::make_unique<CFileDialogConv>(QStringLiteral("cell_000.bmp"), 1, nullptr,
                                                      nullptr);
         }},
        {"image save",
         [] {
             return std::make_unique<CFileDialogImage>(1, QStringLiteral("bmp"),
                                                       QStringLiteral("a.bmp"),
                                                       "Bitmap(*.bmp)|*.bmp||", nullptr, nullptr);
         }},
    };
    for (const auto& [name, open] : dialogs) {
        SCOPED_TRACE(name);
        std::unique_ptr<QDialog> dialog = open();
        dialog->show();
        ASSERT_NO_FATAL_FAILURE(Activate(dialog.get()));
        ASSERT_NO_FATAL_FAILURE(CheckRadioGroups(dialog.get(), groupsSeen));
        dialog->hide();
    }
    EXPECT_GT(groupsSeen, 0);
}

namespace {

// A dialog with mnemonic letters, a control that takes no typing to give the keys to, and what
// the letter typed there must do.
struct MnemonicCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> open;
    std::function<QWidget*(QDialog&)> keys;
    Qt::Key letter;
    std::function<void(QDialog&)> check;
};

template <class T>
T* Named(QDialog& dialog, const char* name)
{
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

QAbstractButton* ButtonOf(QDialog& dialog, const QString& text)
{
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == text)
            return b;
    return nullptr;
}

// The dialog ended with `code`.
std::function<void(QDialog&)> Ended(int code)
{
    return [code](QDialog& dialog) {
        EXPECT_TRUE(testsupport::WaitFor([&dialog] { return !dialog.isVisible(); }, 5000));
        EXPECT_EQ(dialog.result(), code);
    };
}

}  // namespace

using DialogMnemonics = ControlsFixture;

// Every dialog of the program with mnemonic letters: while a button, check box, radio or slider
// has the keys, the plain letter does what Alt and the letter do (a button or check box is
// pressed, a label gives its field the keys); typed into a field, the letter is only typed.
TEST_F(DialogMnemonics, APlainLetterActsWhileAButtonHasTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRows());
    testsupport::TempDir folder;
    testsupport::WriteFile(folder / "picked.bmp", "BM");
    const QString typed = QString::fromStdString((folder / "new.bmp").string());
    auto register_ = [](bool rows) {
        return [rows]() -> std::unique_ptr<QDialog> {
            if (rows)
                return std::make_unique<CDialogRegisterRows>();
            return std::make_unique<CDialogRegisterConfirm>();
        };
    };
    auto checkBox = [](QDialog& d) { return d.findChild<QCheckBox*>(); };
    // The compression options with a compressor that takes a quality and key frames.
    auto compression = []() -> std::unique_ptr<QDialog> {
        auto d = std::make_unique<CDialogAviCompression>();
        d->show();  // its first show puts up the options it was given
        const auto compressors = AviCompressors();
        for (std::size_t i = 0; i < compressors.size(); ++i)
            if (compressors[i].quality && compressors[i].keyFrames) {
                Named<QComboBox>(*d, "Compressor")->setCurrentIndex(static_cast<int>(i));
                break;
            }
        return d;
    };
    auto ok = [](QDialog& d) -> QWidget* { return ButtonOf(d, QStringLiteral("OK")); };
    auto fileDialog = [typed](std::function<CFileDialogEx*()> make) {
        return [typed, make]() -> std::unique_ptr<QDialog> {
            std::unique_ptr<CFileDialogEx> d(make());
            d->FileNameEdit()->setText(typed);
            return d;
        };
    };
    auto cancel = [](QDialog& d) -> QWidget* {
        for (const QString& text :
             {QStringLiteral("キャンセル"), QStringLiteral("Cancel"), QStringLiteral("ｷｬﾝｾﾙ")})
            if (QAbstractButton* b = ButtonOf(d, text))
                return b;
        return nullptr;
    };
    const std::string folderPath = folder.Path().string();
    // The bending parameters of a batch calculation, whose scale field has a label's letter.
    struct BendParams {
        CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
        CParamRecord record;
        CDocParams doc;
    };
    auto bend = std::make_shared<BendParams>();
    auto bendParams = [bend]() -> std::unique_ptr<QDialog> {
        return std::make_unique<CDialogBatchParams>(kBatchBend, bend->table, bend->record,
                                                    bend->doc, nullptr);
    };
    auto firstCheckBox = [](QDialog& d) -> QWidget* {
        for (QCheckBox* c : d.findChildren<QCheckBox*>())
            if (c->isVisible() && c->isEnabled())
                return c;
        return nullptr;
    };
    const std::vector<MnemonicCase> cases = {
        {"図形登録 (rows) N", register_(true), checkBox, Qt::Key_N, Ended(kDialogNo)},
        {"図形登録 (rows) Y", register_(true), checkBox, Qt::Key_Y, Ended(kDialogYes)},
        {"図形登録 (confirm) N", register_(false), checkBox, Qt::Key_N, Ended(kDialogNo)},
        {"図形登録 (confirm) Y", register_(false), checkBox, Qt::Key_Y, Ended(kDialogYes)},
        {"ビデオの圧縮 K", compression, ok, Qt::Key_K,
         [](QDialog& d) {
             EXPECT_TRUE(testsupport::WaitFor(
                 [&d] { return Named<QCheckBox>(d, "KeyFrames")->isChecked(); }, 5000));
         }},
        {"ビデオの圧縮 Q", compression, ok, Qt::Key_Q,
         [](QDialog& d) { EXPECT_TRUE(Named<QSlider>(d, "Quality")->hasFocus()); }},
        {"ビデオの圧縮 C", compression, ok, Qt::Key_C,
         [](QDialog& d) { EXPECT_TRUE(Named<QComboBox>(d, "Compressor")->hasFocus()); }},
        {"conversion 実行", fileDialog([] {
             return new CFileDialogConv(QStringLiteral("cell_000.bmp"), 1, nullptr, nullptr);
         }),
         cancel, Qt::Key_S, Ended(QDialog::Accepted)},
        {"image save 保存", fileDialog([] {
             return new CFileDialogImage(1, QStringLiteral("bmp"), QStringLiteral("a.bmp"),
                                         "Bitmap(*.bmp)|*.bmp||", nullptr, nullptr);
         }),
         cancel, Qt::Key_S, Ended(QDialog::Accepted)},
        {"divided save Save", fileDialog([] {
             return new CFileDialogDsave(1, QStringLiteral("bmp"), QStringLiteral("a.bmp"),
                                         "Bitmap(*.bmp)|*.bmp||", nullptr, nullptr);
         }),
         cancel, Qt::Key_S, Ended(QDialog::Accepted)},
        {"255 bending parameters S", bendParams, firstCheckBox, Qt::Key_S,
         [](QDialog& d) { EXPECT_TRUE(Named<QLineEdit>(d, "scale")->hasFocus()); }},
        {"files to choose 選択",
         [folderPath]() -> std::unique_ptr<QDialog> {
             auto d = std::make_unique<CFileDialogMt>(QStringLiteral("bmp"), QString(),
                                                      "Bitmap(*.bmp)|*.bmp||", nullptr, nullptr);
             d->setDirectory(QString::fromStdString(folderPath));
             d->FileNameEdit()->setText(QStringLiteral("picked.bmp"));
             return d;
         },
         cancel, Qt::Key_S, Ended(QDialog::Accepted)},
    };
    for (const MnemonicCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = c.open();
        dialog->show();
        ASSERT_NO_FATAL_FAILURE(Activate(dialog.get()));
        QWidget* keys = c.keys(*dialog);
        ASSERT_NE(keys, nullptr);
        keys->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(keys->hasFocus());
        QTest::keyClick(keys, c.letter);
        c.check(*dialog);
    }
    // In a field the letter is typed, whatever mnemonic it is.
    std::unique_ptr<QDialog> options = compression();
    options->show();
    ASSERT_NO_FATAL_FAILURE(Activate(options.get()));
    QCheckBox* keyFrameCheck = Named<QCheckBox>(*options, "KeyFrames");
    ASSERT_TRUE(keyFrameCheck->isEnabled());
    if (!keyFrameCheck->isChecked())
        QTest::mouseClick(keyFrameCheck, Qt::LeftButton);
    auto* every = Named<QLineEdit>(*options, "KeyFrameEvery");
    ASSERT_TRUE(every->isEnabled());
    QTest::mouseClick(every, Qt::LeftButton);
    QTest::keyClick(every, Qt::Key_End);
    QTest::keyClick(every, Qt::Key_K);
    EXPECT_TRUE(every->text().endsWith(QLatin1Char('k')));
    EXPECT_TRUE(keyFrameCheck->isChecked());
    EXPECT_TRUE(every->hasFocus());
}

using PaneMnemonics = ControlsFixture;

// Every pane's labels with a mnemonic letter, in the main window: the label shows its text
// without the "&" (the letter underlined) and names its field; while the pane has the keys, Alt
// and the letter take them into the field from another field or a check box of the pane, and
// so does the plain letter from the check box (a disabled field takes nothing, and no menu
// opens). With the keys in the row list, Alt+S opens the シェル menu.
TEST_F(PaneMnemonics, ThePanesLabelsGiveTheirFieldsTheKeys)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRows());
    std::vector<std::string> seen;
    for (int kind = 0; kind < kPaneKindCount; ++kind) {
        Frame().SwitchToolPane(kind);
        Spin(20);
        QWidget* pane = Frame().ToolPaneWidget();
        ASSERT_NE(pane, nullptr);
        for (QLabel* label : pane->findChildren<QLabel*>()) {
            const QString text = label->text();
            if (QKeySequence::mnemonic(text).isEmpty())
                continue;
            const std::string name = std::to_string(kind) + " " + text.toStdString();
            SCOPED_TRACE(name);
            seen.push_back(name);
            QWidget* field = label->buddy();
            ASSERT_NE(field, nullptr);
            EXPECT_TRUE(pane->isAncestorOf(field));
            // Shown as the text without its "&".
            QLabel plain(QString(text).remove(text.indexOf(QLatin1Char('&')), 1),
                         label->parentWidget());
            EXPECT_EQ(label->sizeHint(), plain.sizeHint());
            const int letter = QKeySequence::mnemonic(text)[0].key();
            QLineEdit* otherField = nullptr;
            for (QLineEdit* e : pane->findChildren<QLineEdit*>())
                if (e != field && e->isVisible() && e->isEnabled() &&
                    e->focusPolicy() != Qt::NoFocus)
                    otherField = e;
            QCheckBox* check = nullptr;
            for (QCheckBox* c : pane->findChildren<QCheckBox*>())
                if (c->isVisible() && c->isEnabled())
                    check = c;
            ASSERT_NE(otherField, nullptr);
            ASSERT_NE(check, nullptr);
            const struct {
                const char* from;
                QWidget* start;
                Qt::KeyboardModifiers modifiers;
            } presses[] = {{"Alt from a field", otherField, Qt::AltModifier},
                           {"Alt from a check box", check, Qt::AltModifier},
                           {"the letter from a check box", check, Qt::NoModifier}};
            for (const auto& p : presses) {
                SCOPED_TRACE(p.from);
                const bool ticked = check->isChecked();
                p.start->setFocus(Qt::OtherFocusReason);
                ASSERT_TRUE(testsupport::WaitFor([&] { return p.start->hasFocus(); }, 5000));
                QTest::keyClick(p.start, static_cast<Qt::Key>(letter), p.modifiers);
                // A field disabled for now (the swimming pane's Nspan but for curvature) leaves
                // the keys where they were, and the letter still is the pane's.
                if (field->isEnabled())
                    EXPECT_TRUE(testsupport::WaitFor([&] { return field->hasFocus(); }, 5000));
                else
                    EXPECT_TRUE(p.start->hasFocus());
                EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
                EXPECT_EQ(check->isChecked(), ticked);
            }
        }
    }
    for (const char* expected : {"0 Scale (&S)", "0 Nspan (&N)", "4 Scale (&S)",
                                 "4 Nspan (&N)\n 2-100", "5 Scale (&S)", "6 Scale (&S)"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), expected), seen.end()) << expected;

    // Outside the pane, Alt+S is the menu bar's.
    Frame().SwitchToolPane(0);
    Spin(20);
    list->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(testsupport::WaitFor([&] { return list->hasFocus(); }, 5000));
    QTest::keyClick(list, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(testsupport::WaitFor([] { return QApplication::activePopupWidget(); }, 5000));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QString::fromUtf8("シェル(&S)"));
    menu->close();
}
