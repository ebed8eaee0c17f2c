#pragma once
// A window as the X server has it, read on a connection of the test's own: its place and size
// on the screen and the frame the window manager put around it (_NET_FRAME_EXTENTS), what the
// window manager lets the user do with it, and which window is active. And the window manager
// caught up with the server. Qt-free, so that Xlib's names stay out of the Qt code that uses it.

#include <string>
#include <vector>

struct _XDisplay;

struct XWindowFrame {
    bool known = false;   // the window exists on the server
    bool framed = false;  // the window manager has told its frame
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

XWindowFrame ReadXWindowFrame(unsigned long window);

// Returns once the window manager has handled every request the server took, from any client,
// before the call: what it does for them (frames drawn, windows placed and activated, messages
// sent to their programs) is on the server then. It answers a request for the frame extents of
// an unmapped window of ours, which it handles in its turn after all of those. False when it
// did not answer within `timeoutMs`. On `display`, or on this file's own connection (DISPLAY).
bool WindowManagerCaughtUp(int timeoutMs, _XDisplay* display = nullptr);

// Changes the property `atomName` of `window` (a window of another connection): that
// connection is sent a PropertyNotify after every event the server sent it before. The atom.
unsigned long MarkWindow(unsigned long window, const char* atomName);

// The window manager's active window (_NET_ACTIVE_WINDOW); 0 when none.
unsigned long ReadActiveWindow();

// What the window manager lets the user do with a window: the names of the actions in
// _NET_WM_ALLOWED_ACTIONS ("_NET_WM_ACTION_MINIMIZE", ...); empty before it has said.
std::vector<std::string> ReadAllowedActions(unsigned long window);

// The window's _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status; empty when
// it has none.
std::vector<long> ReadMotifHints(unsigned long window);

// Whether the window manager has the window minimised (its WM_STATE iconic).
bool ReadIconic(unsigned long window);

// Whether the user sees the window: mapped, framed or not (neither minimised nor withdrawn).
bool ReadViewable(unsigned long window);

// Whether the window asks to be kept above every other program's windows
// (_NET_WM_STATE_ABOVE).
bool ReadKeptAbove(unsigned long window);

// Asks the window manager, as a program or a panel asks it, to add a state to the window's
// _NET_WM_STATE ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_FULLSCREEN", ...); `also` a
// second state in the same request, or null.
void RequestWindowState(unsigned long window, const char* state, const char* also = nullptr);

// The windows the window manager manages, from the bottom of the stack to its top
// (_NET_CLIENT_LIST_STACKING).
std::vector<unsigned long> ReadStackingOrder();
