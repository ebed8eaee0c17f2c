/*
 * Reads window state from the X server, mostly on one connection that is opened on first use and
 * shared by every function here; only WindowManagerCaughtUp can be given another connection. Six
 * of the readers go through Longs, which returns a format-32 property as longs, or an empty vector
 * when there is no display, no window, no property or a different format. Callers therefore treat
 * all of those cases as "not set". The functions that write (MarkWindow, RequestWindowState and
 * the probe in WindowManagerCaughtUp) end with XSync, so the server has taken the change before
 * they return.
 */
#include "XWindowFrame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

namespace {

Display* TestDisplay()
{
    // Opened from DISPLAY on the first call and kept for the process. It stays null when no server
    // answers, and each caller checks for that.
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

std::vector<long> Longs(unsigned long window, const char* property)
{
    std::vector<long> values;
    Display* display = TestDisplay();
    if (!display || !window)
        return values;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so at most 4096 items are read. Xlib hands format-32
    // data back as an array of C long even where long is 64 bits, which is why the cast and the
    // item count match.
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 4096, False,
                           AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

}  // namespace

unsigned long ReadActiveWindow()
{
    Display* display = TestDisplay();
    if (!display)
        return 0;
    const std::vector<long> active = Longs(DefaultRootWindow(display), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : static_cast<unsigned long>(active.front());
}

std::vector<std::string> ReadAllowedActions(unsigned long window)
{
    std::vector<std::string> names;
    for (long atom : Longs(window, "_NET_WM_ALLOWED_ACTIONS"))
        if (char* name = XGetAtomName(TestDisplay(), static_cast<Atom>(atom))) {
            names.emplace_back(name);
            XFree(name);
        }
    return names;
}

std::vector<long> ReadMotifHints(unsigned long window)
{
    return Longs(window, "_MOTIF_WM_HINTS");
}

XWindowFrame ReadXWindowFrame(unsigned long window)
{
    XWindowFrame f;
    Display* display = TestDisplay();
    if (!display || !window)
        return f;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return f;
    Window child = 0;
    // Gives the window's origin in root coordinates. The frame extents are measured outward from
    // this point.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &f.x, &f.y, &child);
    f.width = a.width;
    f.height = a.height;
    f.known = true;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Exactly four CARDINALs are needed, in the order left, right, top, bottom. Otherwise known
    // stays true but framed stays false.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
        const auto* e = reinterpret_cast<const long*>(data);
        f.left = static_cast<int>(e[0]);
        f.right = static_cast<int>(e[1]);
        f.top = static_cast<int>(e[2]);
        f.bottom = static_cast<int>(e[3]);
        f.framed = true;
    }
    if (data)
        XFree(data);
    return f;
}

bool WindowManagerCaughtUp(int timeoutMs, _XDisplay* display)
{
    if (!display)
        display = TestDisplay();
    if (!display)
        return false;
    // One unmapped window per connection, which the window manager never manages.
    static Display* probeDisplay = nullptr;
    static Window probe = 0;
    // The probe is kept across calls. A call on a different display from the last one creates a
    // new probe window on that display.
    if (probeDisplay != display) {
        probeDisplay = display;
        probe = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
    }
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    // Deleting the property first means a reply to an earlier request cannot end this wait. Only
    // an answer to this request sets the property again.
    XDeleteProperty(display, probe, extents);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    // Flushes the delete and the request, so both reach the server before polling begins.
    XSync(display, False);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The property is polled every 5 ms. A timeoutMs of zero or less skips the loop and returns
    // false.
    while (std::chrono::steady_clock::now() < end) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool answered =
            XGetWindowProperty(display, probe, extents, 0, 4, False, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data && count > 0;
        if (data)
            XFree(data);
        if (answered)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

unsigned long MarkWindow(unsigned long window, const char* atomName)
{
    Display* display = TestDisplay();
    if (!display || !window)
        return 0;
    // This counter is process-wide, so every call writes a value different from the previous
    // call's.
    static long serial = 0;
    ++serial;
    const Atom atom = XInternAtom(display, atomName, False);
    XChangeProperty(display, window, atom, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&serial), 1);
    XSync(display, False);
    return atom;
}

bool ReadIconic(unsigned long window)
{
    // WM_STATE: state, icon window; IconicState is 3.
    const std::vector<long> state = Longs(window, "WM_STATE");
    // The first item of WM_STATE is the state. A window with no WM_STATE counts as not iconic.
    return !state.empty() && state.front() == IconicState;
}

bool ReadViewable(unsigned long window)
{
    Display* display = TestDisplay();
    XWindowAttributes attributes;
    // Short-circuits, so a missing display or a window of 0 gives false without querying the
    // server.
    return display && window && XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

bool ReadKeptAbove(unsigned long window)
{
    Display* display = TestDisplay();
    if (!display)
        return false;
    // Converted to long so it compares directly with the items that Longs returns.
    const long above = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    for (long state : Longs(window, "_NET_WM_STATE"))
        if (state == above)
            return true;
    return false;
}

void RequestWindowState(unsigned long window, const char* state, const char* also)
{
    Display* display = TestDisplay();
    if (!display || !window)
        return;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;  // _NET_WM_STATE_ADD
    request.xclient.data.l[1] = static_cast<long>(XInternAtom(display, state, False));
    // A zero here means the request carries no second state.
    request.xclient.data.l[2] = also ? static_cast<long>(XInternAtom(display, also, False)) : 0;
    request.xclient.data.l[3] = 2;  // from a pager or panel: the user's own request
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XSync(display, False);
}

std::vector<unsigned long> ReadStackingOrder()
{
    std::vector<unsigned long> windows;
    // Empty when there is no display or the root window has no stacking list.
    if (Display* display = TestDisplay())
        for (long id : Longs(DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING"))
            windows.push_back(static_cast<unsigned long>(id));
    return windows;
}
