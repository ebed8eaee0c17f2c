#pragma once
// Every dialog and message box is at least as wide as the window manager's title bar needs to
// show its caption whole, and never narrower than its own layout needs: a message box keeps its
// button row and its text whole whatever its caption.

#include "shell/TitleBarTheme.h"

#include <QString>

#include <optional>

class QWidget;

// The title bar the windows get: the window manager's theme when it can be read (openbox's on
// an X display), else nothing. Read once per application.
const std::optional<TitleBarTheme>& WindowManagerTitleBar();
// Tests set the theme the rule measures with (nothing: the margin for unknown themes); returns
// the one in use before.
std::optional<TitleBarTheme> SetWindowManagerTitleBar(std::optional<TitleBarTheme> theme);

// The width a window's client area needs for its title bar to show `caption` whole: measured in
// the theme's title font with the room of its title bar's elements, or, with no theme known,
// with a margin that covers the common ones.
int CaptionWidth(const QWidget& window, const QString& caption);

// Widens `window` (a dialog or a message box) to its caption's width, at most the screen's; a
// wider one stays as it is. Every dialog is fitted when it goes up and when its caption changes (DialogFrame.h).
void FitToCaption(QWidget& window);
