#pragma once
// A window as the X server has it, read on a connection of the test's own: its place and size
// on the screen and the frame the window manager put around it (_NET_FRAME_EXTENTS), what the
// window manager lets the user do with it, and which window is active. Qt-free, so that Xlib's
// names stay out of the Qt code that uses it.

#include <string>
#include <vector>

struct XWindowFrame {
    bool known = false;   // the window exists on the server
    bool framed = false;  // the window manager has told its frame
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

XWindowFrame ReadXWindowFrame(unsigned long window);

// The window manager's active window (_NET_ACTIVE_WINDOW); 0 when none.
unsigned long ReadActiveWindow();

// What the window manager lets the user do with a window: the names of the actions in
// _NET_WM_ALLOWED_ACTIONS ("_NET_WM_ACTION_MINIMIZE", ...); empty before it has said.
std::vector<std::string> ReadAllowedActions(unsigned long window);

// The window's _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status; empty when
// it has none.
std::vector<long> ReadMotifHints(unsigned long window);
