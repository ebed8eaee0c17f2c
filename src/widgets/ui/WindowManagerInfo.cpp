#include "widgets/ui/WindowManagerInfo.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <map>
#include <string>
#include <vector>

// After Qt: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

namespace {

#if QT_CONFIG(xcb)
Display* ApplicationDisplay()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The items of a property of `format` bits, as Xlib hands them (longs for 32 bits).
template <class Item>
std::vector<Item> Property(Display* display, Window window, const char* name, int format)
{
    std::vector<Item> items;
    const Atom atom = XInternAtom(display, name, True);
    if (atom == 0)
        return items;
    Atom type = 0;
    int actualFormat = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, atom, 0, 4096, False, AnyPropertyType, &type,
                           &actualFormat, &count, &after, &data) == Success &&
        data && actualFormat == format) {
        const auto* first = reinterpret_cast<const Item*>(data);
        items.assign(first, first + count);
    }
    if (data)
        XFree(data);
    return items;
}

#endif

}  // namespace

bool OnXDisplay()
{
#if QT_CONFIG(xcb)
    return ApplicationDisplay() != nullptr;
#else
    return false;
#endif
}

std::string WindowManagerRootText(const char* property)
{
#if QT_CONFIG(xcb)
    if (Display* display = ApplicationDisplay()) {
        const std::vector<char> text =
            Property<char>(display, DefaultRootWindow(display), property, 8);
        return std::string(text.begin(), text.end());
    }
#endif
    return {};
}

std::optional<QMargins> WindowFrameExtents(const QWidget& window)
{
#if QT_CONFIG(xcb)
    Display* display = ApplicationDisplay();
    if (!display || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    // left, right, top, bottom
    const std::vector<long> extents = Property<long>(
        display, static_cast<Window>(window.internalWinId()), "_NET_FRAME_EXTENTS", 32);
    if (extents.size() != 4)
        return std::nullopt;
    return QMargins(static_cast<int>(extents[0]), static_cast<int>(extents[2]),
                    static_cast<int>(extents[1]), static_cast<int>(extents[3]));
#else
    return std::nullopt;
#endif
}

void OfferTitleAndCloseBoxOnly(QWidget& window)
{
    // The type goes to the platform window only while there is one. The widget's attribute gives
    // it once, and a later change of the platform window's flags (the keyboard refused or taken
    // back, by whichever code) would write the type of the flags alone: the platform window's own
    // record of its type, which xcb reads with its flags each time, keeps it a tool bar's.
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    constexpr int kToolBarType = 0x8;  // the xcb platform's tool bar type
    if (handle->property("_q_xcb_wm_window_type").toInt() != kToolBarType)
        handle->setProperty("_q_xcb_wm_window_type", kToolBarType);
    // The attribute changes nothing when already set: a window made again is given it anew.
    window.setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, false);
    window.setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, true);
}

void SetWindowOwner(QWidget& window, const QWidget* owner)
{
#if QT_CONFIG(xcb)
    Display* display = ApplicationDisplay();
    if (!display || !window.testAttribute(Qt::WA_WState_Created))
        return;
    const auto id = static_cast<Window>(window.internalWinId());
    if (owner && owner->testAttribute(Qt::WA_WState_Created))
        XSetTransientForHint(display, id, static_cast<Window>(owner->internalWinId()));
    else
        XDeleteProperty(display, id, XA_WM_TRANSIENT_FOR);
    // Out before the toolkit's own requests that follow (a dialog mapped next).
    XFlush(display);
#else
    (void)window;
    (void)owner;
#endif
}

std::vector<unsigned long> WindowStackingOrder()
{
    std::vector<unsigned long> windows;
#if QT_CONFIG(xcb)
    if (Display* display = ApplicationDisplay())
        for (long id : Property<long>(display, DefaultRootWindow(display),
                                      "_NET_CLIENT_LIST_STACKING", 32))
            windows.push_back(static_cast<unsigned long>(id));
#endif
    return windows;
}

void RaiseWindow(QWidget& window)
{
#if QT_CONFIG(xcb)
    Display* display = ApplicationDisplay();
    if (!display || !window.testAttribute(Qt::WA_WState_Created))
        return;
    XRaiseWindow(display, static_cast<Window>(window.internalWinId()));
    XFlush(display);
#else
    (void)window;
#endif
}

void WatchRootProperties()
{
#if QT_CONFIG(xcb)
    if (Display* display = ApplicationDisplay()) {
        const Window root = DefaultRootWindow(display);
        XWindowAttributes attributes;
        // The toolkit's own choice of the root window's events kept.
        if (XGetWindowAttributes(display, root, &attributes) &&
            !(attributes.your_event_mask & PropertyChangeMask)) {
            XSelectInput(display, root, attributes.your_event_mask | PropertyChangeMask);
            XFlush(display);
        }
    }
#endif
}

bool IsRootPropertyChange(const void* event, const char* name)
{
#if QT_CONFIG(xcb)
    Display* display = ApplicationDisplay();
    if (!display)
        return false;
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if ((generic->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(event);
    static std::map<std::string, Atom> atoms;
    auto found = atoms.find(name);
    if (found == atoms.end())
        found = atoms.emplace(name, XInternAtom(display, name, False)).first;
    return change->window == DefaultRootWindow(display) && change->atom == found->second;
#else
    (void)event;
    (void)name;
    return false;
#endif
}
