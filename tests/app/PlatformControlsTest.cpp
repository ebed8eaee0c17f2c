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

#include "support/TestSupport.h"
#include "support/UiWait.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
