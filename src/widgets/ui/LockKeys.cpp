/*
 * Reads the lock keys' indicator bits through the X keyboard extension, either on the
 * application's own X11 display or on a connection that CX11LockKeys opens itself. ReadIndicators
 * looks up each lock's indicator bit by name once per IndicatorMasks, then tests the server's
 * current indicator state against those bits. A failed extension query or state read gives the
 * default, unknown state. ReadLockKeys prefers a reader installed through SetLockKeyReader over
 * the application display.
 */
#include "widgets/ui/LockKeys.h"

#include <QGuiApplication>

// After Qt: Xlib's macros (None, Bool, KeyPress ...) would clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// Indicator bits of the four locks, looked up by their keymap names once per display.
struct IndicatorMasks {
    bool resolved = false;
    unsigned caps = 0, num = 0, scroll = 0, kana = 0;
};

unsigned IndicatorMask(Display* display, const char* name)
{
    // With only-if-exists set, a name the server never interned gives None, so that lock's mask is
    // 0 and it always reads off.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return 0;
    int index = -1;
    // Indices outside 0..31 would overflow the 32-bit shift below, so such an indicator also gets
    // mask 0.
    if (!XkbGetNamedIndicator(display, atom, &index, nullptr, nullptr, nullptr) || index < 0 ||
        index >= 32)
        return 0;
    return 1u << index;
}

LockKeyState ReadIndicators(Display* display, IndicatorMasks& masks)
{
    int opcode = 0, event = 0, error = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
    // A failed query returns before resolved is set, so the next call tries the lookup again.
    if (!masks.resolved) {
        if (!XkbQueryExtension(display, &opcode, &event, &error, &major, &minor))
            return {};
        masks.caps = IndicatorMask(display, "Caps Lock");
        masks.num = IndicatorMask(display, "Num Lock");
        masks.scroll = IndicatorMask(display, "Scroll Lock");
        masks.kana = IndicatorMask(display, "Kana");
        masks.resolved = true;
    }
    unsigned state = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success)
        return {};
    LockKeyState locks;
    locks.known = true;
    locks.caps = (state & masks.caps) != 0;
    locks.num = (state & masks.num) != 0;
    locks.scroll = (state & masks.scroll) != 0;
    locks.kana = (state & masks.kana) != 0;
    return locks;
}

// The display the application's windows are on, when the platform is X11.
LockKeyState ReadApplicationDisplay()
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return {};
    static Display* known = nullptr;
    static IndicatorMasks masks;
    // Masks belong to one display; a different Display pointer clears them so the bits are looked
    // up anew.
    if (display != known) {
        known = display;
        masks = {};
    }
    return ReadIndicators(display, masks);
#else
    return {};
#endif
}

LockKeyReader& InstalledReader()
{
    static LockKeyReader reader;
    return reader;
}

}  // namespace

LockKeyState ReadLockKeys()
{
    const LockKeyReader& reader = InstalledReader();
    // An empty std::function tests false, so the default display read takes over.
    return reader ? reader() : ReadApplicationDisplay();
}

LockKeyReader SetLockKeyReader(LockKeyReader reader)
{
    LockKeyReader previous = std::move(InstalledReader());
    InstalledReader() = std::move(reader);
    return previous;
}

struct CX11LockKeys::Connection {
    Display* display = nullptr;
    IndicatorMasks masks;
};

CX11LockKeys::CX11LockKeys(const std::string& displayName)
    : m_connection(std::make_unique<Connection>())
{
    // Null makes Xlib take the DISPLAY environment variable.
    m_connection->display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
}

CX11LockKeys::~CX11LockKeys()
{
    // Display stays null when XOpenDisplay failed, so there is nothing to close then.
    if (m_connection->display)
        XCloseDisplay(m_connection->display);
}

bool CX11LockKeys::IsOpen() const
{
    return m_connection->display != nullptr;
}

LockKeyState CX11LockKeys::Read()
{
    if (!m_connection->display)
        return {};
    return ReadIndicators(m_connection->display, m_connection->masks);
}
