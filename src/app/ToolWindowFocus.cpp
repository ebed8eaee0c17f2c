#include "app/ToolWindowFocus.h"

#include "widgets/ui/WindowManagerInfo.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

namespace {

// The widget a press on `pressed` gives the focus to, as the window would if it took the
// keyboard: the press's widget or the nearest of its parents that takes the focus on a click.
QWidget* FocusTakerOf(QWidget* pressed)
{
    for (QWidget* w = pressed; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// A text field the user can type into (a spin field's or a combo's too).
bool TakesTyping(QWidget* w)
{
    auto* edit = qobject_cast<QLineEdit*>(w);
    return edit && !edit->isReadOnly() && edit->isEnabled();
}

// Installed on the window and on its controls.
class CKeyboardKeeper : public QObject {
public:
    CKeyboardKeeper(QWidget* window, FloatingKind kind)
        : QObject(window), m_window(window), m_kind(kind)
    {
        window->installEventFilter(this);
    }

    // The window refuses the keyboard; its controls ask for it on a press.
    void Keep()
    {
        Refuse(true);
        for (QWidget* w : m_window->findChildren<QWidget*>())
            if (m_kind == FloatingKind::DialogBar || qobject_cast<QLineEdit*>(w))
                w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            if (event->type() == QEvent::WindowDeactivate)
                Refuse(true);
        } else if (event->type() == QEvent::MouseButtonPress &&
                   QApplication::activeWindow() != m_window &&
                   TakesKeyboard(static_cast<QWidget*>(watched))) {
            // The press goes on to the control, which takes the focus once the window is
            // active.
            Refuse(false);
            m_window->activateWindow();
        }
        return false;
    }

private:
    bool TakesKeyboard(QWidget* pressed) const
    {
        if (m_kind == FloatingKind::ToolBar)
            return TakesTyping(pressed);
        QWidget* taker = FocusTakerOf(pressed);
        // A read-only field (the colour swatch) only reacts to the press.
        auto* edit = qobject_cast<QLineEdit*>(taker);
        return taker && taker != m_window && !(edit && edit->isReadOnly());
    }

    void Refuse(bool refuse)
    {
        QWindow* handle = m_window->windowHandle();
        if (!handle || handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus) == refuse)
            return;
        handle->setFlag(Qt::WindowDoesNotAcceptFocus, refuse);
        // New flags give the platform window the type of its flags again.
        OfferTitleAndCloseBoxOnly(*m_window);
    }

    QWidget* m_window;
    FloatingKind m_kind;
};

}  // namespace

void KeepFrameKeyboard(QWidget* window, FloatingKind kind)
{
    CKeyboardKeeper* keeper = nullptr;
    for (QObject* child : window->children())
        if ((keeper = dynamic_cast<CKeyboardKeeper*>(child)))
            break;
    if (!keeper)
        keeper = new CKeyboardKeeper(window, kind);
    keeper->Keep();
}

void KeepTemplateSize(QWidget& bar)
{
    bar.adjustSize();
    bar.setFixedSize(bar.size());
}
