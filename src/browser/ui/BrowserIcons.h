#pragma once
// The file browser's pictures from the desktop's icon theme (the style's own where the theme
// has none): folders, the trees' roots and the file lists' sixteen file kinds.

#include <QIcon>

QIcon FolderIcon(bool open);
// 0 the file system root, 1 the home folder, 2 a mounted medium.
QIcon RootIcon(int kind);
// By the file lists' icon index (FileIconIndex).
QIcon FileKindIcon(int index);
