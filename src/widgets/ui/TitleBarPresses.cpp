#include "widgets/ui/TitleBarPresses.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

// After Qt: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace {

// A window may go between a look at it and the next: errors on the watcher's own connection are
// expected and ignored; those of other connections go to the handler there was before.
Display* s_watchDisplay = nullptr;
XErrorHandler s_previousHandler = nullptr;

int IgnoreWatchErrors(Display* display, XErrorEvent* error)
{
    if (display == s_watchDisplay || !s_previousHandler)
        return 0;
    return s_previousHandler(display, error);
}

// The window manager's frame of a client window: its ancestor that is a child of the root.
Window FrameOf(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    for (Window w = window; w;) {
        if (!XQueryTree(display, w, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return w;
        w = parent;
    }
    return 0;
}

// The top left of a window's own area on the screen.
QPoint ScreenPlace(Display* display, Window window)
{
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

// A window of the program that the window manager may have framed.
bool Framed(const QWidget* w)
{
    return w && w->isWindow() && w->isVisible() && w->testAttribute(Qt::WA_WState_Created) &&
           !w->testAttribute(Qt::WA_DontShowOnScreen) && w->internalWinId();
}

}  // namespace

struct CTitleBarPresses::Connection {
    Display* display = nullptr;
    int opcode = 0;
    std::unique_ptr<QSocketNotifier> notifier;
    // The last press on a title bar: its window, time (server milliseconds), point, and where
    // the window stood then.
    QPointer<QWidget> pressed;
    Time pressTime = 0;
    QPoint pressPoint;
    QPoint pressPlace;

    ~Connection()
    {
        notifier.reset();
        if (display)
            XCloseDisplay(display);
        if (display == s_watchDisplay)
            s_watchDisplay = nullptr;
    }

    // The program's window whose title bar is under the pointer now, and the pointer.
    QWidget* TitleUnderPointer(QPoint& pointer) const
    {
        Window root = 0, child = 0;
        int x = 0, y = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &wx, &wy,
                           &mask) ||
            !child)
            return nullptr;
        pointer = {x, y};
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!Framed(w))
                continue;
            const auto id = static_cast<Window>(w->internalWinId());
            if (FrameOf(display, id) != child)
                continue;
            // Above the window's own area, inside its frame: the title bar.
            return y < ScreenPlace(display, id).y() ? w : nullptr;
        }
        return nullptr;
    }
};

CTitleBarPresses& CTitleBarPresses::Instance()
{
    static QPointer<CTitleBarPresses> instance;
    if (!instance)
        instance = new CTitleBarPresses;
    return *instance;
}

CTitleBarPresses::CTitleBarPresses() : QObject(QCoreApplication::instance())
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* application = x11 ? x11->display() : nullptr;
    if (!application)
        return;
    auto x = std::make_unique<Connection>();
    x->display = XOpenDisplay(DisplayString(application));
    if (!x->display)
        return;
    s_watchDisplay = x->display;
    if (!s_previousHandler)
        s_previousHandler = XSetErrorHandler(IgnoreWatchErrors);
    int event = 0, error = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(x->display, "XInputExtension", &x->opcode, &event, &error) ||
        XIQueryVersion(x->display, &major, &minor) != Success || major * 100 + minor < 201)
        return;
    // Raw events come whatever holds the pointer (the window manager grabs it on its title).
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(x->display, DefaultRootWindow(x->display), &mask, 1);
    XFlush(x->display);
    x->notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(x->display), QSocketNotifier::Read);
    connect(x->notifier.get(), &QSocketNotifier::activated, this, [this] { ReadEvents(); });
    m_x = std::move(x);
#endif
}

CTitleBarPresses::~CTitleBarPresses() = default;

bool CTitleBarPresses::Watching() const
{
    return m_x != nullptr;
}

void CTitleBarPresses::ReadEvents()
{
    Connection& x = *m_x;
    while (XPending(x.display)) {
        XEvent event;
        XNextEvent(x.display, &event);
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != x.opcode ||
            !XGetEventData(x.display, &cookie))
            continue;
        const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
        const int type = raw->evtype;
        const int button = raw->detail;
        const Time time = raw->time;
        XFreeEventData(x.display, &cookie);
        if (button != 1)
            continue;
        QPoint pointer;
        if (type == XI_RawButtonPress) {
            QWidget* window = x.TitleUnderPointer(pointer);
            const bool second =
                window && window == x.pressed &&
                time - x.pressTime <= static_cast<Time>(QApplication::doubleClickInterval()) &&
                (pointer - x.pressPoint).manhattanLength() <= QApplication::startDragDistance();
            x.pressed = window;
            x.pressTime = time;
            x.pressPoint = pointer;
            if (window)
                x.pressPlace = ScreenPlace(x.display, static_cast<Window>(window->internalWinId()));
            if (second) {
                // What the window becomes (docked) is no drag of its title, and a third press
                // starts a new click.
                x.pressed = nullptr;
                emit doubleClicked(window);
            }
        } else if (type == XI_RawButtonRelease && x.pressed) {
            QWidget* window = x.pressed;
            if (!Framed(window)) {
                x.pressed = nullptr;
                continue;
            }
            const QPoint place =
                ScreenPlace(x.display, static_cast<Window>(window->internalWinId()));
            if (place != x.pressPlace) {
                Window root = 0, child = 0;
                int px = 0, py = 0, wx = 0, wy = 0;
                unsigned int mask = 0;
                XQueryPointer(x.display, DefaultRootWindow(x.display), &root, &child, &px, &py, &wx,
                              &wy, &mask);
                x.pressed = nullptr;
                emit titleDragged(window, QPoint(px, py), place);
            }
        }
    }
}
