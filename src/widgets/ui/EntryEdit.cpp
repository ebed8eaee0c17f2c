#include "widgets/ui/EntryEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>

namespace {

// One check at a time: its message box, or the focus it moves, must not start another.
bool g_checking = false;

// The focus goes to the button that cancels the dialog: the entry no longer matters.
bool TowardsCancel(QWidget* next)
{
    auto* button = qobject_cast<QAbstractButton*>(next);
    auto* box = button ? qobject_cast<QDialogButtonBox*>(button->parentWidget()) : nullptr;
    return box && box->buttonRole(button) == QDialogButtonBox::RejectRole;
}

// Drops the mouse press whose focus change ended in a refusal, and that press's release. Qt
// delivers the press to the button under the mouse once the message box is answered; it would
// click OK (or a pane's button) after the message.
class CPressDrop : public QObject {
public:
    using QObject::QObject;

    static void Arm()
    {
        static QPointer<CPressDrop> drop;
        if (!drop)
            drop = new CPressDrop(QCoreApplication::instance());
        drop->m_press = true;
        drop->m_release = false;
        QCoreApplication::instance()->installEventFilter(drop);
        // The press follows at once, before the event loop runs again.
        QTimer::singleShot(0, drop, [d = drop.data()] {
            if (d->m_press)
                d->Disarm();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (m_press) {
                    m_press = false;
                    m_release = true;
                    event->accept();
                    return true;
                }
                // A press of its own: the dropped press's release went to the message box.
                Disarm();
                return false;
            case QEvent::MouseButtonRelease:
                if (!m_release)
                    return false;
                Disarm();
                event->accept();
                return true;
            default:
                return false;
        }
    }

private:
    void Disarm()
    {
        m_press = m_release = false;
        QCoreApplication::instance()->removeEventFilter(this);
    }

    bool m_press = false;
    bool m_release = false;
};

// Activates a window once the window manager has given the activation back to a window of the
// program after a message box. Asked any earlier, while the box's window is going and nothing
// of the program's has the activation, a window manager that prevents focus stealing takes the
// request for one from a program the user is not working in and refuses it: the keys then go
// to the box's owner. Dropped when the user presses a key or a button first.
class CActivationAfterBox : public QObject {
public:
    static void Request(QWidget* window)
    {
        for (QObject* child : window->children())
            if (auto* pending = dynamic_cast<CActivationAfterBox*>(child))
                return pending->Try();
        (new CActivationAfterBox(window))->Try();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
                deleteLater();
                break;
            default:
                break;
        }
        return false;
    }

private:
    explicit CActivationAfterBox(QWidget* window) : QObject(window), m_window(window)
    {
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &CActivationAfterBox::Try);
        QCoreApplication::instance()->installEventFilter(this);
        // A window manager that gives the activation to another program's window never comes
        // back to it.
        QTimer::singleShot(30000, this, &QObject::deleteLater);
    }

    void Try()
    {
        const QWindow* focus = QGuiApplication::focusWindow();
        if (!focus || !focus->isVisible())
            return;
        if (m_window->isVisible() && QApplication::activeWindow() != m_window)
            m_window->activateWindow();
        deleteLater();
    }

    QWidget* m_window;
};

}  // namespace

void ReturnToEntry(QLineEdit* edit)
{
    if (edit)
        ReturnToEntry(edit, edit->text());
}

void ReturnToEntry(QLineEdit* edit, const QString& typed)
{
    if (!edit)
        return;
    if (edit->text() != typed) {
        const QSignalBlocker block(edit);
        edit->setText(typed);
    }
    // The message box gives the activation back to its owner, which need not be the field's
    // window: a floating bar refuses the keyboard until it is asked for it (and counts as
    // active while its owner is).
    QWidget* window = edit->window();
    if (window->isVisible() && QApplication::activeWindow() != window) {
        if (QWindow* handle = window->windowHandle())
            handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        CActivationAfterBox::Request(window);
    }
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}

CEntryEdit::CEntryEdit(QWidget* parent) : CEntryEdit(QString(), parent)
{
}

CEntryEdit::CEntryEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { m_state = State::Edited; });
    // Qt's own finish inside this edit's Return or focus-out is taken there; anyone else's runs
    // the check.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (m_inOwnFinish)
            m_finishedByQt = true;
        else
            Finish();
    });
}

void CEntryEdit::SetCheck(Check check)
{
    m_check = std::move(check);
    m_state = State::Taken;
}

void CEntryEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || !m_check) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Checked whether or not the text is one the edit's validator accepts.
    if (!Finish()) {
        event->accept();
        return;
    }
    m_inOwnFinish = true;
    QLineEdit::keyPressEvent(event);
    m_inOwnFinish = false;
    m_finishedByQt = false;
}

void CEntryEdit::focusOutEvent(QFocusEvent* event)
{
    const Qt::FocusReason reason = event->reason();
    const bool leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                         reason != Qt::MenuBarFocusReason &&
                         !TowardsCancel(QApplication::focusWidget());
    const bool pressed =
        reason == Qt::MouseFocusReason && QGuiApplication::mouseButtons() != Qt::NoButton;
    m_inOwnFinish = true;
    m_finishedByQt = false;
    QLineEdit::focusOutEvent(event);
    m_inOwnFinish = false;
    // Qt finishes only a text changed since its last finish; a refused entry is checked again.
    if (leaving && (m_finishedByQt || m_state != State::Taken))
        Finish(pressed);
    m_finishedByQt = false;
}

bool CEntryEdit::Finish(bool byPress)
{
    if (!m_check || g_checking)
        return true;
    QPointer<CEntryEdit> self(this);
    QPointer<QWidget> window = this->window();
    QPointer<QWidget> before = window->focusWidget();
    const QString entered = text();
    const Check check = m_check;
    // Until the focus is back: the field the focus was going to gives it up unchecked.
    g_checking = true;
    const bool taken = check();
    if (self && !taken) {
        QWidget* now = window ? window->focusWidget() : nullptr;
        if (!now || now == this || now == before) {
            // A check that put the previous value back (as its dialog's rule says) leaves
            // nothing refused in the field.
            m_state = text() == entered ? State::Refused : State::Taken;
            m_refused = entered;
            ReturnToEntry(this);
        } else {
            // The check gave the focus to the field whose entry it refused; this one is
            // checked again when it is left.
            m_state = State::Edited;
        }
        if (byPress)
            CPressDrop::Arm();
    } else if (self) {
        m_state = State::Taken;
    }
    g_checking = false;
    return taken;
}

bool CEntryEdit::EntriesTaken(QWidget* window)
{
    if (!window)
        return true;
    for (CEntryEdit* edit : window->findChildren<CEntryEdit*>()) {
        if (!edit->m_check || edit->m_state == State::Taken)
            continue;
        // The entry refused when it was left, with its message (OK came by a shortcut, whose
        // click follows the focus change): no second word.
        if (edit->m_state == State::Refused && edit->text() == edit->m_refused) {
            ReturnToEntry(edit);
            return false;
        }
        if (!edit->Finish())
            return false;
    }
    return true;
}

void CEntryEdit::EndDialog(QDialog* dialog, int code)
{
    if (!dialog || !EntriesTaken(dialog))
        return;
    if (code == QDialog::Accepted)
        dialog->accept();
    else
        dialog->done(code);
}
