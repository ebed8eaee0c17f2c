#pragma once
// What the window manager tells the program on an X display: texts it puts on the root window
// (openbox names its theme and configuration there) and the frame it has put around a window
// (_NET_FRAME_EXTENTS). Read from the server itself: the toolkit's own idea of a window's frame
// may stay at none when the frame comes after it looked. Without an X display nothing is known.

#include <QMargins>

#include <optional>
#include <string>
#include <vector>

class QWidget;

// Whether the program's windows are on an X display.
bool OnXDisplay();

// A text property of the root window; empty when it is not set.
std::string WindowManagerRootText(const char* property);

// The frame's width on each side of a window, once the window manager has framed it.
std::optional<QMargins> WindowFrameExtents(const QWidget& window);

// Asks the window manager for a frame with the title and a close box only: the window can be
// neither minimised nor maximised. Its flags already say so (the hints most window managers
// follow); openbox keeps those two buttons whatever the hints say, except on a window whose type
// is a tool bar's, which the window is then given first, and keeps through every later change of
// its platform window's flags (which would otherwise give it the type of its flags alone, and
// openbox reads the type again when the flags' hints change). For a window whose platform window
// was made and has not gone up yet (its show event); each time it goes up again.
void OfferTitleAndCloseBoxOnly(QWidget& window);

// An owned window's owner for the window manager (WM_TRANSIENT_FOR): `owner`'s window, or none
// when null. The window manager keeps a window above its owner and, asked to minimise either,
// minimises the owner with all it owns. For a window whose platform window was made.
void SetWindowOwner(QWidget& window, const QWidget* owner);

// The windows the window manager manages, from the bottom of the stack to its top
// (_NET_CLIENT_LIST_STACKING); empty without one.
std::vector<unsigned long> WindowStackingOrder();

// Asks the window manager to raise the window to the top of its layer.
void RaiseWindow(QWidget& window);

// The program is told of changes to the root window's properties (the window manager's lists).
void WatchRootProperties();

// Whether an event the program was given on the X display (an xcb event, as a native event
// filter is handed it) tells of a change to the root window's property `name`.
bool IsRootPropertyChange(const void* event, const char* name);
