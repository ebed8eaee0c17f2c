#include "widgets/ui/RunInputFence.h"

#include "widgets/ui/ZoomView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QSinglePointEvent>
#include <QSplitterHandle>
#include <QWheelEvent>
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

// The widget of the window `top` under a point of the screen.
QWidget* WidgetAt(QWidget& top, const QPointF& global)
{
    QWidget* child = top.childAt(top.mapFromGlobal(global.toPoint()));
    return child ? child : &top;
}

// What a turn of the wheel over `under` scrolls and nothing else: the first scroll bar or
// scroll area from there up to its window (a zoom view only with the keys that scroll it), as
// the widget that takes the turn (a scroll area takes it in its viewport). None where the turn
// would zoom or nothing scrolls.
QWidget* WheelScrolls(QWidget* under, const QWheelEvent& turn)
{
    for (QWidget* w = under; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (qobject_cast<QScrollBar*>(w))
            return w;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
            if (qobject_cast<CZoomView*>(area) && CZoomView::WheelZooms(turn))
                return nullptr;
            return area->viewport();
        }
    }
    return nullptr;
}

// Hands a turn of the wheel to the one widget it scrolls, past every control on the way: one
// with the keyboard would change by it.
bool ScrollByWheel(QWidget& top, QWheelEvent& event)
{
    QWidget* target = WheelScrolls(WidgetAt(top, event.globalPosition()), event);
    if (!target)
        return false;
    QWheelEvent turn(target->mapFromGlobal(event.globalPosition()), event.globalPosition(),
                     event.pixelDelta(), event.angleDelta(), event.buttons(), event.modifiers(),
                     event.phase(), event.inverted(), event.source());
    turn.setTimestamp(event.timestamp());
    QCoreApplication::sendEvent(target, &turn);
    return true;
}

// A press there only moves what is shown: a scroll bar's arrows, page areas and thumb, and a
// splitter's handle.
bool PressOnlyLooks(const QWidget* under)
{
    return qobject_cast<const QScrollBar*>(under) || qobject_cast<const QSplitterHandle*>(under);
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

bool CRunInputFence::OnlyLooks(QWidget& window, QEvent& event)
{
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto& press = static_cast<QMouseEvent&>(event);
            if (!PressOnlyLooks(WidgetAt(window, press.globalPosition())))
                return false;
            m_lookingButtons |= press.button();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<QMouseEvent&>(event).button();
            const bool looking = m_lookingButtons.testFlag(button);
            m_lookingButtons &= ~Qt::MouseButtons(button);
            return looking;
        }
        default:
            return false;
    }
}

bool CRunInputFence::Reaches(QWindow& window, QEvent& event)
{
    QWidget* widget = TopLevelWidgetOf(window);
    if (!widget || widget == m_runWindow)
        return true;
    // A dialog, not a frame of dialog type that stays above the main window.
    if (qobject_cast<QDialog*>(widget) || widget->windowType() == Qt::Popup)
        return true;
    if (OnlyLooks(*widget, event))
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
    auto& window = *static_cast<QWindow*>(watched);
    if (Reaches(window, *event))
        return false;
    // Kept away from the window; a turn of the wheel still scrolls what it is over.
    if (event->type() == QEvent::Wheel)
        if (QWidget* top = TopLevelWidgetOf(window))
            ScrollByWheel(*top, *static_cast<QWheelEvent*>(event));
    return true;
}
