#pragma once
// Keeps the user's input away from the windows a run on the event loop reads or changes, while
// the run's own window stands beside them (not modal): the main window's menu bar stays open to
// the user, so its commands (all disabled but the program's end) and the window manager's close
// request to the main window still work. Every other window stays on screen and ignores the
// mouse, the wheel, the keys and drops, as it would under a modal window.
//
// Reached by the user while the fence stands: the run's window, every dialog (the run's
// questions and messages, its set-up dialogs), every popup (menus, a combo box's list) and the
// main window's menu bar. The other frames (the graph and message windows, the floating bars)
// are fenced as the main window is. Judged where the window system hands an event to a window,
// before the toolkit gives the keyboard to the widget under a click.
//
// What only looks goes on in every window, as it changes nothing a run reads or writes: the
// wheel over what it scrolls (a list, a tree, a pane, the image and graph views without the
// keys that zoom them; never a control that has the keyboard, which the wheel would change),
// and the mouse on a scroll bar or a splitter's handle (its press, the drag and the release).

#include <QObject>
#include <QPointer>

class QMenuBar;
class QWidget;
class QWindow;

class CRunInputFence : public QObject {
public:
    // `menuBar` is the main window's, or null for none. The fence stands until destroyed.
    CRunInputFence(QWidget& runWindow, QMenuBar* menuBar);
    ~CRunInputFence() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Reaches(QWindow& window, QEvent& event);
    bool InMenuBar(const QWidget* widget) const;
    // A mouse button pressed or released where it only looks, or the wheel turned there.
    bool OnlyLooks(QWidget& window, QEvent& event);

    QPointer<QWidget> m_runWindow;
    QPointer<QMenuBar> m_menuBar;
    // The buttons pressed on a scroll bar or a splitter's handle: their release goes there too.
    Qt::MouseButtons m_lookingButtons;
};
