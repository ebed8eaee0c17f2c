#pragma once
// What the window manager tells the program on an X display: texts it puts on the root window
// (openbox names its theme and configuration there) and the frame it has put around a window
// (_NET_FRAME_EXTENTS). Read from the server itself: the toolkit's own idea of a window's frame
// may stay at none when the frame comes after it looked. Without an X display nothing is known.

#include <QMargins>

#include <optional>
#include <string>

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

// Asks the window manager to keep `window`, a frame of the program's own with minimise and
// maximise, above the program's main window and to minimise it alone. A window that names its
// owner (transient for it) goes down with the owner's whole family whichever of them is
// minimised, so the window's flags name none (a plain window); the dialog's type makes it a
// window of the program's group, which the window manager keeps above the group's main window.
// For a window whose platform window was made and has not gone up yet (its show event); each
// time it goes up again.
void OfferOwnedFrame(QWidget& window);
