#pragma once
// Every dialog and message box is at least as wide as a window manager needs to show its caption
// whole: the title bar sets the caption beside an icon and three buttons, and a window narrower
// than that shows the caption cut.

#include <QString>

class QWidget;

// The width a window needs for its title bar to show `caption` whole: the caption in the
// window's font, and room for the bar's icon and buttons.
int CaptionWidth(const QWidget& window, const QString& caption);

// Widens `window` (a dialog or a message box) to its caption's width; a wider one stays as it
// is.
void FitToCaption(QWidget& window);

// From now on every dialog and message box of the application is fitted to its caption when it
// is shown and when its caption changes. Once per application; later calls change nothing.
void FitDialogsToCaptions();
