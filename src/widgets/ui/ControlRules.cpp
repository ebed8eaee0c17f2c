#include "widgets/ui/ControlRules.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kFilterName = QStringLiteral("PlatformControls");
constexpr char kFormViewProperty[] = "zorvelFormView";

// The controls Qt lets the wheel change whether or not they have the keyboard. A scroll bar is
// what the wheel is for.
bool ChangesByWheel(const QObject* object)
{
    if (qobject_cast<const QScrollBar*>(object))
        return false;
    return qobject_cast<const QComboBox*>(object) ||
           qobject_cast<const QAbstractSpinBox*>(object) ||
           qobject_cast<const QAbstractSlider*>(object);
}

// Qt gives an editable combo a completer over its own list, which fills the typed text up with
// the first entry it starts.
void DropListCompletion(QComboBox* combo)
{
    if (combo && combo->lineEdit() && combo->completer())
        combo->setCompleter(nullptr);
}

// Qt hands the keyboard to the control under a turn of the window system's wheel when the
// control's focus policy takes the wheel (a combo box's does), before any filter sees the turn.
void NoKeyboardByWheel(QWidget* widget)
{
    if (widget && widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

// A slider a key moves; scroll bars keep Qt's keys.
QAbstractSlider* KeyedSlider(QObject* object)
{
    auto* slider = qobject_cast<QAbstractSlider*>(object);
    return slider && !qobject_cast<QScrollBar*>(slider) ? slider : nullptr;
}

// A slider's page for PgDn and PgUp: a fifth of its range, at least a step.
int TrackbarPage(const QAbstractSlider& slider)
{
    return std::max(slider.singleStep(), (slider.maximum() - slider.minimum()) / 5);
}

// Where a key moves a slider, as the platform's trackbar moves it (Qt's slider takes Down, Up
// and the page keys the other way round); none for other keys.
std::optional<int> TrackbarTarget(const QAbstractSlider& slider, int key)
{
    const int value = slider.value();
    switch (key) {
        case Qt::Key_Right:
        case Qt::Key_Down:
            return value + slider.singleStep();
        case Qt::Key_Left:
        case Qt::Key_Up:
            return value - slider.singleStep();
        case Qt::Key_PageDown:
            return value + TrackbarPage(slider);
        case Qt::Key_PageUp:
            return value - TrackbarPage(slider);
        case Qt::Key_End:
            return slider.maximum();
        case Qt::Key_Home:
            return slider.minimum();
        default:
            return std::nullopt;
    }
}

bool MoveAsTrackbar(QAbstractSlider* slider, int key)
{
    const std::optional<int> target = slider ? TrackbarTarget(*slider, key) : std::nullopt;
    if (!target)
        return false;
    slider->setValue(std::clamp(*target, slider->minimum(), slider->maximum()));
    return true;
}

// A wheel turn over a slider that has the keyboard, in whole notches: a notch toward the user
// moves it as Down does, one away as Up does (Qt's slider takes the wheel the other way round,
// and by several steps). What is left of a notch waits for the next turn.
class CTrackbarWheel {
public:
    void Turn(QAbstractSlider* slider, const QWheelEvent& turn)
    {
        if (slider != m_slider) {
            m_slider = slider;
            m_rest = 0;
        }
        const int delta = turn.inverted() ? -turn.angleDelta().y() : turn.angleDelta().y();
        m_rest += delta;
        for (; m_rest <= -QWheelEvent::DefaultDeltasPerStep;
             m_rest += QWheelEvent::DefaultDeltasPerStep)
            MoveAsTrackbar(slider, Qt::Key_Down);
        for (; m_rest >= QWheelEvent::DefaultDeltasPerStep;
             m_rest -= QWheelEvent::DefaultDeltasPerStep)
            MoveAsTrackbar(slider, Qt::Key_Up);
    }

private:
    QPointer<QAbstractSlider> m_slider;
    int m_rest = 0;
};

// Qt's own style option of a slider, as its painting and hit tests use it.
QStyleOptionSlider StyleOption(const QSlider& slider)
{
    struct Reader : QSlider {
        static auto Init() { return &Reader::initStyleOption; }
    };
    QStyleOptionSlider option;
    (slider.*Reader::Init())(&option);
    return option;
}

// Where the handle stands at `value`.
QRect HandleAt(const QSlider& slider, int value)
{
    QStyleOptionSlider option = StyleOption(slider);
    option.sliderPosition = option.sliderValue = value;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                          &slider);
}

// The side of the handle, at the slider's value, that `point` lies on: +1 where the values grow,
// -1 where they shrink, 0 on the handle (or across it).
int SideOfHandle(const QSlider& slider, QPoint point)
{
    const bool across = slider.orientation() == Qt::Horizontal;
    auto along = [across](QPoint p) { return across ? p.x() : p.y(); };
    const QRect handle = HandleAt(slider, slider.value());
    const int grows = along(HandleAt(slider, slider.maximum()).center()) >=
                              along(HandleAt(slider, slider.minimum()).center())
                          ? 1
                          : -1;
    if (along(point) < along(handle.topLeft()))
        return -grows;
    if (along(point) > along(handle.bottomRight()))
        return grows;
    return 0;
}

// A press on a slider's track moves it a page toward the press as the platform's trackbar
// does, and again and again while the button is held, until the handle reaches the pointer.
// Qt's own press moves the slider's page step, and only for a press on the groove some way off
// the handle; held, its repeats end with a jump to the pointer.
class CTrackPress : public QObject {
public:
    CTrackPress()
    {
        m_repeat.setSingleShot(true);
        connect(&m_repeat, &QTimer::timeout, this, [this] { Repeat(); });
    }

    // Moves the slider when `press` is on its track.
    void Press(QSlider* slider, const QMouseEvent& press)
    {
        if (press.button() != Qt::LeftButton || press.buttons() != Qt::LeftButton ||
            slider->minimum() >= slider->maximum())
            return;
        const QPoint at = press.position().toPoint();
        const int side = SideOfHandle(*slider, at);
        if (side == 0)
            return;
        m_slider = slider;
        m_pointer = at;
        m_side = side;
        Step();
        m_repeat.start(kFirstRepeatMs);
    }
    void Move(QObject* watched, const QMouseEvent& move)
    {
        if (m_slider && watched == m_slider)
            m_pointer = move.position().toPoint();
    }
    void Release(QObject* watched)
    {
        if (m_slider && watched == m_slider) {
            m_repeat.stop();
            m_slider = nullptr;
        }
    }
    // Whether the button pressed on the slider's track is still down.
    bool Holding(const QObject* slider) const
    {
        return m_slider && slider == m_slider && (QApplication::mouseButtons() & Qt::LeftButton);
    }

private:
    static constexpr int kFirstRepeatMs = 500;
    static constexpr int kRepeatMs = 50;

    void Step() { MoveAsTrackbar(m_slider, m_side > 0 ? Qt::Key_PageDown : Qt::Key_PageUp); }
    // Once the handle has reached the pointer it stays, however long the button is held.
    void Repeat()
    {
        if (!Holding(m_slider) || SideOfHandle(*m_slider, m_pointer) != m_side)
            return;
        Step();
        m_repeat.start(kRepeatMs);
    }

    QPointer<QSlider> m_slider;
    QPoint m_pointer;
    int m_side = 0;
    QTimer m_repeat;
};

// The radios that share `radio`'s choice (its exclusive button group, or the auto-exclusive
// buttons beside it), in the order Tab visits its window.
std::vector<QAbstractButton*> RadioGroup(QAbstractButton* radio)
{
    QList<QAbstractButton*> members;
    if (QButtonGroup* group = radio->group()) {
        if (group->exclusive())
            members = group->buttons();
    } else if (radio->autoExclusive() && radio->parentWidget()) {
        for (QAbstractButton* b :
             radio->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive() && !b->group())
                members.append(b);
    }
    std::vector<QAbstractButton*> ordered;
    if (members.size() < 2)
        return ordered;
    QWidget* window = radio->window();
    QWidget* w = window;
    do {
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && members.removeOne(b))
            ordered.push_back(b);
        w = w->nextInFocusChain();
    } while (w && w != window);
    ordered.insert(ordered.end(), members.begin(), members.end());
    return ordered;
}

// The platform's Tab stops at a radio group's checked radio. Qt's stops at the radio that had the
// keyboard last (each radio taking the keyboard takes that place from the others), or at the
// first while none has had it: the checked radio takes that place from the others whenever it is
// checked.
void TabStopOnChecked(QAbstractButton* radio)
{
    if (!qobject_cast<QRadioButton*>(radio) || !radio->isChecked())
        return;
    for (QAbstractButton* b : RadioGroup(radio))
        if (b->focusPolicy() != Qt::NoFocus)
            b->setFocusPolicy(Qt::FocusPolicy(b == radio ? b->focusPolicy() | Qt::TabFocus
                                                         : b->focusPolicy() & ~Qt::TabFocus));
}

// Tab (or Shift+Tab) that comes to an unchecked radio all the same (Qt gave it the tab stop when
// it took the keyboard some other way) goes on to the group's checked radio. True when it did:
// the radio Tab came to never has the keyboard.
bool TabToCheckedRadio(QWidget* watched, const QFocusEvent* focus)
{
    auto* radio = qobject_cast<QRadioButton*>(watched);
    if (!radio || radio->isChecked() ||
        (focus->reason() != Qt::TabFocusReason && focus->reason() != Qt::BacktabFocusReason))
        return false;
    for (QAbstractButton* b : RadioGroup(radio))
        if (b->isChecked() && b->isVisible() && b->isEnabled() && b->focusPolicy() != Qt::NoFocus) {
            b->setFocus(focus->reason());
            return true;
        }
    return false;
}

// The arrow keys move a radio group's choice as the platform's dialog manager moves it: Down and
// Right to the next radio in tab order, Up and Left to the one before, round the group, checking
// the radio they come to (Qt's buttons move by place on the screen, to the end only, and check
// nothing unless the radio left was checked).
bool MoveRadioChoice(QWidget* watched, const QKeyEvent* event)
{
    auto* radio = qobject_cast<QRadioButton*>(watched);
    const int key = event->key();
    const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1
                     : key == Qt::Key_Up || key == Qt::Key_Left  ? -1
                                                                 : 0;
    if (!radio || step == 0 ||
        (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier)
        return false;
    const std::vector<QAbstractButton*> group = RadioGroup(radio);
    const auto at = std::find(group.begin(), group.end(), radio);
    if (at == group.end())
        return false;
    const int count = static_cast<int>(group.size());
    const int from = static_cast<int>(at - group.begin());
    for (int i = 1; i < count; ++i) {
        QAbstractButton* next = group[static_cast<std::size_t>((from + step * i + count) % count)];
        if (!next->isVisible() || !next->isEnabled())
            continue;
        // Checked before it takes the keyboard, so Tab's rule leaves it be.
        next->click();
        next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return true;
}

// The key of a text's mnemonic letter; 0 for none.
int MnemonicKey(const QString& text)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    return mnemonic.isEmpty() ? 0 : mnemonic[0].key();
}

// The widget whose mnemonics a key in `w` answers as a dialog's: the form view it is in, else its
// window when that is a dialog (a message box does so itself); null for none.
QWidget* MnemonicScope(QWidget* w)
{
    if (!w)
        return nullptr;
    for (QWidget* up = w; up && !up->isWindow(); up = up->parentWidget())
        if (up->property(kFormViewProperty).toBool())
            return up;
    QWidget* window = w->window();
    return qobject_cast<QDialog*>(window) && !qobject_cast<QMessageBox*>(window) ? window : nullptr;
}

// A control that takes no typing (a button, check box, radio or slider): there the platform's
// dialog manager takes a plain letter as the mnemonic it is (Qt wants Alt with it everywhere).
bool TakesNoTyping(QWidget* focus)
{
    return qobject_cast<QAbstractButton*>(focus) || KeyedSlider(focus);
}

// The controls of a mnemonic letter in `scope`, in tab order (every widget of a window is in its
// chain, the labels too), each with the control that takes the keyboard for it; with
// `usableOnly` false, those shown disabled too.
struct MnemonicTarget {
    QWidget* owner;
    QWidget* control;
};
std::vector<MnemonicTarget> MnemonicTargets(QWidget* scope, int key, bool usableOnly = true)
{
    std::vector<MnemonicTarget> targets;
    const auto usable = [usableOnly](const QWidget* w) {
        return w->isVisible() && (!usableOnly || w->isEnabled());
    };
    QWidget* window = scope->window();
    QWidget* w = window;
    do {
        if ((scope == window || scope->isAncestorOf(w)) && usable(w)) {
            if (auto* button = qobject_cast<QAbstractButton*>(w);
                button && MnemonicKey(button->text()) == key)
                targets.push_back({button, button});
            if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy() &&
                                                        usable(label->buddy()) &&
                                                        MnemonicKey(label->text()) == key)
                targets.push_back({label, label->buddy()});
        }
        w = w->nextInFocusChain();
    } while (w && w != window);
    return targets;
}

// Alt and a letter while the keyboard is in a form view that has the letter's mnemonic: the
// form takes it before the window's shortcuts (its menu bar's); elsewhere they keep it.
QWidget* FormTakingAltKey(QWidget* watched, const QKeyEvent* key)
{
    if (!watched || (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier)
        return nullptr;
    QWidget* scope = MnemonicScope(watched);
    if (!scope || scope->isWindow() || MnemonicTargets(scope, key->key(), false).empty())
        return nullptr;
    return scope;
}

// A plain letter typed while a dialog's or form view's button, check box, radio or slider has
// the keyboard, and Alt and a letter anywhere in a form view, do what Alt and the letter do in a
// dialog: the one control of that mnemonic is pressed (a label's gives its buddy the keyboard);
// among several, the keyboard goes on to the next.
bool PressMnemonic(QWidget* watched, const QKeyEvent* key)
{
    if (watched != QApplication::focusWidget())
        return false;
    QWidget* scope = FormTakingAltKey(watched, key);
    const bool alt = scope != nullptr;
    if (!alt) {
        if (!TakesNoTyping(watched) ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ||
            key->text().size() != 1 || !key->text().front().isLetterOrNumber())
            return false;
        scope = MnemonicScope(watched);
        if (!scope)
            return false;
    }
    const std::vector<MnemonicTarget> targets = MnemonicTargets(scope, key->key());
    if (targets.empty())
        return alt;  // the form's letter, its control disabled: the form's all the same
    if (targets.size() == 1) {
        QWidget* control = targets.front().control;
        auto* button = qobject_cast<QAbstractButton*>(control);
        if (targets.front().owner != control && control->focusPolicy() != Qt::NoFocus)
            control->setFocus(Qt::ShortcutFocusReason);
        if (button)
            button->animateClick();
        return true;
    }
    auto current = std::find_if(targets.begin(), targets.end(), [watched](const MnemonicTarget& t) {
        return t.control == watched;
    });
    const auto next =
        current == targets.end() || current + 1 == targets.end() ? targets.begin() : current + 1;
    next->control->setFocus(Qt::ShortcutFocusReason);
    watched->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    return true;
}

class CPlatformControls : public QObject {
public:
    explicit CPlatformControls(QObject* parent) : QObject(parent) { setObjectName(kFilterName); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::Wheel:
                if (ChangesByWheel(watched)) {
                    auto* control = static_cast<QWidget*>(watched);
                    if (!HasKeyboard(control)) {
                        PassWheelOn(control, static_cast<QWheelEvent*>(event));
                        return true;
                    }
                    if (QAbstractSlider* slider = KeyedSlider(watched)) {
                        m_wheel.Turn(slider, *static_cast<QWheelEvent*>(event));
                        event->accept();
                        return true;
                    }
                }
                break;
            case QEvent::Polish:
                // Before the widget shows; a key or the focus for a combo made editable later.
                NoKeyboardByWheel(qobject_cast<QWidget*>(watched));
                DropListCompletion(qobject_cast<QComboBox*>(watched));
                if (auto* slider = qobject_cast<QSlider*>(watched))
                    connect(slider, &QAbstractSlider::actionTriggered, this,
                            &CPlatformControls::OnSliderAction, Qt::UniqueConnection);
                if (auto* radio = qobject_cast<QRadioButton*>(watched)) {
                    connect(radio, &QAbstractButton::toggled, this,
                            &CPlatformControls::OnRadioToggled, Qt::UniqueConnection);
                    TabStopOnChecked(radio);
                }
                break;
            case QEvent::MouseButtonPress:
                // The press goes on (the focus and the windows see it as ever); what Qt's slider
                // makes of it stays undone.
                if (auto* slider = qobject_cast<QSlider*>(watched))
                    m_track.Press(slider, *static_cast<QMouseEvent*>(event));
                break;
            case QEvent::MouseMove:
                m_track.Move(watched, *static_cast<QMouseEvent*>(event));
                break;
            case QEvent::MouseButtonRelease:
                m_track.Release(watched);
                break;
            case QEvent::ShortcutOverride:
                if (FormTakingAltKey(qobject_cast<QWidget*>(watched),
                                     static_cast<QKeyEvent*>(event))) {
                    event->accept();
                    return true;
                }
                break;
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                if (MoveAsTrackbar(KeyedSlider(watched), key->key()) ||
                    MoveRadioChoice(qobject_cast<QWidget*>(watched), key) ||
                    PressMnemonic(qobject_cast<QWidget*>(watched), key))
                    return true;
                if (auto* edit = qobject_cast<QLineEdit*>(watched))
                    DropListCompletion(qobject_cast<QComboBox*>(edit->parentWidget()));
                break;
            }
            case QEvent::FocusIn:
                if (TabToCheckedRadio(qobject_cast<QWidget*>(watched),
                                      static_cast<QFocusEvent*>(event)))
                    return true;
                [[fallthrough]];
            case QEvent::InputMethod:
                if (auto* edit = qobject_cast<QLineEdit*>(watched))
                    DropListCompletion(qobject_cast<QComboBox*>(edit->parentWidget()));
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Qt's own page moves of a press on the track (the first and its repeats while the button
    // is held, and the jump to the press some styles end them with) leave the slider where ours
    // put it.
    void OnSliderAction(int action)
    {
        auto* slider = qobject_cast<QAbstractSlider*>(sender());
        if (!slider || !m_track.Holding(slider) ||
            (action != QAbstractSlider::SliderPageStepAdd &&
             action != QAbstractSlider::SliderPageStepSub && action != QAbstractSlider::SliderMove))
            return;
        slider->setSliderPosition(slider->value());
    }

    void OnRadioToggled() { TabStopOnChecked(qobject_cast<QAbstractButton*>(sender())); }

    CTrackbarWheel m_wheel;
    CTrackPress m_track;
};

}  // namespace

void FollowPlatformControls()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new CPlatformControls(app));
}

void MakeFormView(QWidget* form)
{
    form->setProperty(kFormViewProperty, true);
    // Qt takes a window shortcut of a widget inside a sub-window (a label's Alt and letter) only
    // while the keyboard is in that sub-window: outside the form, Alt and the letter stay the
    // window's. Inside, the form takes its letters before any shortcut.
    const bool shown = form->isVisibleTo(form->parentWidget());
    form->setWindowFlags((form->windowFlags() & ~Qt::WindowType_Mask) | Qt::SubWindow);
    if (shown)
        form->show();
}

bool HasKeyboard(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && control && (focus == control || control->isAncestorOf(focus));
}

void PassWheelOn(QWidget* control, QWheelEvent* event)
{
    // Qt carries a turn a widget leaves on only for the turns of the window system; a turn
    // sent by the program goes to its receiver alone. Both go on here.
    QPointF at = event->position();
    QWidget* from = control;
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (from->isWindow() || from->testAttribute(Qt::WA_NoMousePropagation))
            break;
        at += from->pos();
        QWheelEvent turn(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                         event->buttons(), event->modifiers(), event->phase(), event->inverted(),
                         event->source());
        turn.setTimestamp(event->timestamp());
        turn.setAccepted(false);
        QCoreApplication::sendEvent(w, &turn);
        if (turn.isAccepted())
            break;
        from = w;
    }
    // Taken here: the control itself, or a widget it stands on, had it.
    event->accept();
}
