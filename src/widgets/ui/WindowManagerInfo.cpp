#include "widgets/ui/WindowManagerInfo.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <vector>

// After Qt: Xlib's macros (None, Bool, Status) would clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

void OfferOwnedFrame(QWidget& window)
{
    if (!window.windowHandle())
        return;
    window.setAttribute(Qt::WA_X11NetWmWindowTypeDialog, false);
    window.setAttribute(Qt::WA_X11NetWmWindowTypeDialog, true);
}
