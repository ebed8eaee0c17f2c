#pragma once
// The frame's floating windows (the tool bars taken out of their dock and the dialog bars) leave
// the keyboard where it is: a press on one neither activates it nor moves the focus, as the
// platform's floating bars do, so the keys go on to the frame and its view. A press into one of
// their text fields is the exception: the window then takes the keyboard for the typing, until
// another window is activated.

#include <Qt>

class QWidget;

// A floating window of the frame stands in a small frame of the window manager's: a title bar
// with the window's title and a close box, no other buttons.
inline constexpr Qt::WindowFlags kFloatingWindowFlags =
    Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

// For a floating window each time it goes up (its platform window made, not yet on the screen).
void KeepFrameKeyboard(QWidget* window);
