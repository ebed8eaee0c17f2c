#pragma once
// Presses of the left button on the title bars the window manager draws around the program's
// windows. The title bar is the window manager's own window, so the toolkit never sees them: they
// are read from the X server's input extension (the raw button events every client may watch),
// on a connection of their own, and placed by where the pointer is. Without an X display, or
// with a server lacking the extension, nothing is reported.

#include <QObject>
#include <QPoint>

#include <memory>

class QWidget;

class CTitleBarPresses : public QObject {
    Q_OBJECT
public:
    // The application's watcher, made on first use (and watching from then on).
    static CTitleBarPresses& Instance();
    ~CTitleBarPresses() override;

    // Whether presses can be seen at all.
    bool Watching() const;

signals:
    // Two presses on the same window's title bar within the double-click time and distance.
    void doubleClicked(QWidget* window);
    // The button, pressed on a window's title bar, released after the window manager moved the
    // window; `pointer` is where on the screen it was released, `place` where the window's own
    // top left then stands.
    void titleDragged(QWidget* window, QPoint pointer, QPoint place);

private:
    CTitleBarPresses();
    struct Connection;
    void ReadEvents();
    std::unique_ptr<Connection> m_x;
};
