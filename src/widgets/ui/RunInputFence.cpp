#include "widgets/ui/RunInputFence.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QSinglePointEvent>
#include <QWidget>
#include <QWindow>

namespace {

bool IsUserInput(QEvent::Type type)
{
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        default:
            return false;
    }
}

// The top-level widget whose window is `window` or holds it: a widget with a native window of
// its own (and its siblings) gets its input in a child window.
QWidget* TopLevelWidgetOf(const QWindow& window)
{
    const QWindow* top = &window;
    while (top->parent())
        top = top->parent();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == top)
            return widget;
    return nullptr;
}

}  // namespace

CRunInputFence::CRunInputFence(QWidget& runWindow, QMenuBar* menuBar)
    : m_runWindow(&runWindow), m_menuBar(menuBar)
{
    qApp->installEventFilter(this);
}

CRunInputFence::~CRunInputFence()
{
    qApp->removeEventFilter(this);
}

bool CRunInputFence::InMenuBar(const QWidget* widget) const
{
    return widget && m_menuBar && (widget == m_menuBar || m_menuBar->isAncestorOf(widget));
}

bool CRunInputFence::Reaches(QWindow& window, QEvent& event) const
{
    QWidget* widget = TopLevelWidgetOf(window);
    if (!widget || widget == m_runWindow)
        return true;
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Dialog || type == Qt::Popup)
        return true;
    if (!m_menuBar || widget != m_menuBar->window())
        return false;
    // In the main window only the menu bar: under the pointer, or holding the keyboard once a
    // menu has been left with Escape.
    if (event.isSinglePointEvent())
        return InMenuBar(widget->childAt(widget->mapFromGlobal(
            static_cast<QSinglePointEvent&>(event).globalPosition().toPoint())));
    if (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease ||
        event.type() == QEvent::Shortcut)
        return InMenuBar(QApplication::focusWidget());
    return false;
}

bool CRunInputFence::eventFilter(QObject* watched, QEvent* event)
{
    // A key that is a shortcut goes to its action before any window sees it: the menu bar's own
    // letters go on, other shortcuts only in a window the user may reach.
    if (event->type() == QEvent::Shortcut) {
        if (InMenuBar(qobject_cast<QWidget*>(watched)))
            return false;
        QWindow* focus = QGuiApplication::focusWindow();
        return focus && !Reaches(*focus, *event);
    }
    if (!watched->isWindowType() || !IsUserInput(event->type()))
        return false;
    return !Reaches(*static_cast<QWindow*>(watched), *event);
}
