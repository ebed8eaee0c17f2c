#include "widgets/ui/ControlRules.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>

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
                // Before the combo shows; a key or the focus for one made editable later.
                DropListCompletion(qobject_cast<QComboBox*>(watched));
                break;
            case QEvent::FocusIn:
            case QEvent::KeyPress:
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
