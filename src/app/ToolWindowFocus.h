#pragma once
// The frame's floating windows (the tool bars taken out of their dock and the dialog bars) leave
// the keyboard where it is: a press on one neither activates it nor moves the focus, as the
// platform's floating bars do, so the keys go on to the frame and its view. A press on a control
// that takes the keyboard is the exception: the window then takes it, until another window is
// activated. In a tool bar only its text fields take the keyboard (its buttons never do); in a
// dialog bar every control that takes it in a dialog does (a field, a slider, a combo box, a
// check box or a button, a list).

#include <Qt>

class QWidget;

enum class FloatingKind { ToolBar, DialogBar };

// A floating window of the frame stands in a small frame of the window manager's: a title bar
// with the window's title and a close box, no other buttons.
inline constexpr Qt::WindowFlags kFloatingWindowFlags =
    Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;

// For a floating window each time it goes up (its platform window made, not yet on the screen).
void KeepFrameKeyboard(QWidget* window, FloatingKind kind);

// A dialog bar keeps the size of its template, its controls laid out: the user cannot resize it
// (nor, so, maximise it) and what it shows later never widens it.
void KeepTemplateSize(QWidget& bar);
