#pragma once
// The lock keys' state: Caps Lock, Num Lock, Scroll Lock and kana. Qt does not report it; an
// X11 server's keyboard extension keeps it as the keyboard's indicators. Without an X11
// display (Wayland, offscreen) nobody answers and every lock reads as off.

#include <functional>
#include <memory>
#include <string>

struct LockKeyState {
    bool known = false;  // a reader answered; the rest is meaningful only then
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool kana = false;
};

using LockKeyReader = std::function<LockKeyState()>;

// The state now: the installed reader's answer, by default the application's X11 display's.
LockKeyState ReadLockKeys();
// Installs a reader (tests say "Caps Lock on" with one); an empty one restores the default.
// Returns the one installed before.
LockKeyReader SetLockKeyReader(LockKeyReader reader);

// The indicators of an X display on a connection of its own (name as in DISPLAY, empty for
// DISPLAY itself). Reads as unknown when the display cannot be opened or lacks the keyboard
// extension.
class CX11LockKeys {
public:
    explicit CX11LockKeys(const std::string& displayName);
    ~CX11LockKeys();
    CX11LockKeys(const CX11LockKeys&) = delete;
    CX11LockKeys& operator=(const CX11LockKeys&) = delete;
    bool IsOpen() const;
    LockKeyState Read();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
