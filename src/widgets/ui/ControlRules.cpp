#include "widgets/ui/ControlRules.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace {

const QString kFilterName = QStringLiteral("PlatformControls");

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

bool MoveAsTrackbar(QAbstractSlider* slider, const QKeyEvent* key)
{
    const std::optional<int> target = slider ? TrackbarTarget(*slider, key->key()) : std::nullopt;
    if (!target)
        return false;
    slider->setValue(std::clamp(*target, slider->minimum(), slider->maximum()));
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
                }
                break;
            case QEvent::Polish:
                // Before the widget shows; a key or the focus for a combo made editable later.
                NoKeyboardByWheel(qobject_cast<QWidget*>(watched));
                DropListCompletion(qobject_cast<QComboBox*>(watched));
                break;
            case QEvent::KeyPress:
                if (MoveAsTrackbar(KeyedSlider(watched), static_cast<QKeyEvent*>(event)))
                    return true;
                [[fallthrough]];
            case QEvent::FocusIn:
            case QEvent::InputMethod:
                if (auto* edit = qobject_cast<QLineEdit*>(watched))
                    DropListCompletion(qobject_cast<QComboBox*>(edit->parentWidget()));
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void FollowPlatformControls()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new CPlatformControls(app));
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
