#pragma once
// The row list's pictures, drawn once when first asked for: 16 state images (check boxes of
// four colours, filled red for the loaded row), 16-pixel kind images (an owl, a bird, a bat, a
// perch branch, the same four on magenta for rows with drawn figures, a delta for the interval
// row, and three spare pictures), and eight 32-pixel coloured tiles.

#include <QList>
#include <QPixmap>

// State image k (1..16) is element k - 1.
const QList<QPixmap>& RowStateImages();
// The 16-pixel image of a row kind 0..11; a null pixmap outside.
const QPixmap& RowKindIcon(int kind);
// The 32-pixel tile of a row kind 0..7; a null pixmap outside.
const QPixmap& RowKindTile(int kind);
