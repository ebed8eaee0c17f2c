#pragma once
// The program's own button and window icons, drawn with QPainter: figure tools show their
// figure in the tool's colour, the other commands a small picture of what they do.

#include <QIcon>

// The icon of a command id (empty for ids without a picture). Cached.
QIcon CommandIcon(int id);
// The application's icon.
QIcon ApplicationIcon();
// Whether a command has a picture of its own (a letter badge is drawn otherwise).
bool HasOwnPicture(int id);
