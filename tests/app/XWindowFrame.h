#pragma once
// A window as the X server has it, read on a connection of the test's own: its place and size
// on the screen and the frame the window manager put around it (_NET_FRAME_EXTENTS). Qt-free,
// so that Xlib's names stay out of the Qt code that uses it.

struct XWindowFrame {
    bool known = false;   // the window exists on the server
    bool framed = false;  // the window manager has told its frame
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

XWindowFrame ReadXWindowFrame(unsigned long window);
