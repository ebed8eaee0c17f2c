#include "XWindowFrame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

XWindowFrame ReadXWindowFrame(unsigned long window)
{
    XWindowFrame f;
    static Display* display = XOpenDisplay(nullptr);
    if (!display || !window)
        return f;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a))
        return f;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &f.x, &f.y, &child);
    f.width = a.width;
    f.height = a.height;
    f.known = true;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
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
