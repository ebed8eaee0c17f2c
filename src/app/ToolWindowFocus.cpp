#include "app/ToolWindowFocus.h"

#include <QEvent>
#include <QLineEdit>
#include <QWidget>
#include <QWindow>

namespace {

// Installed on the window and on its text fields.
class CKeyboardKeeper : public QObject {
public:
    explicit CKeyboardKeeper(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

    // The window refuses the keyboard; its text fields (a spin field's or a combo's too) ask
    // for it on a press.
    void Keep()
    {
        Refuse(true);
        for (QLineEdit* edit : m_window->findChildren<QLineEdit*>())
            edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            if (event->type() == QEvent::WindowDeactivate)
                Refuse(true);
        } else if (event->type() == QEvent::MouseButtonPress) {
            auto* edit = static_cast<QLineEdit*>(watched);
            if (!edit->isReadOnly() && edit->isEnabled() && !m_window->isActiveWindow()) {
                Refuse(false);
                m_window->activateWindow();
            }
        }
        return false;
    }

private:
    void Refuse(bool refuse)
    {
        if (QWindow* handle = m_window->windowHandle())
            handle->setFlag(Qt::WindowDoesNotAcceptFocus, refuse);
    }

    QWidget* m_window;
};

}  // namespace

void KeepFrameKeyboard(QWidget* window)
{
    CKeyboardKeeper* keeper = nullptr;
    for (QObject* child : window->children())
        if ((keeper = dynamic_cast<CKeyboardKeeper*>(child)))
            break;
    if (!keeper)
        keeper = new CKeyboardKeeper(window);
    keeper->Keep();
}
