#pragma once
// Where a tool bar dropped on a docking area of the frame goes: into the row under the pointer,
// at the place among that row's bars where its frame was let go; and which bars then begin rows
// of their own, since a row too long for the area wraps (its last bars go to a new row) rather
// than squeezing a bar behind a button of hidden buttons. Lengths are along the rows (widths in
// the top and bottom areas, heights at the sides), places across them. And how a floating bar
// of dynamic size lays its own buttons out in rows when its frame is narrower than they are.

#include <vector>

// A docked bar of a row: the caller's name for it, where it starts and ends along the row, and
// its whole length (every button shown).
struct RowBar {
    int id = 0;
    int start = 0;
    int end = 0;
    int length = 0;
};

// A row of docked bars: the band it covers across the rows [from, to), its bars in order.
struct DockRow {
    int from = 0;
    int to = 0;
    std::vector<RowBar> bars;
};

struct DockPlace {
    enum Kind {
        InRow,        // in `row`, before the bar `before` (0: at the row's end)
        NewRowFirst,  // a row of its own before every other
        NewRowLast,   // a row of its own after every other
    };
    Kind kind = NewRowLast;
    int row = -1;
    int before = 0;
    // The bars that begin a new row once the dropped bar is in its row (each takes the bars
    // after it in its row along).
    std::vector<int> wrapBefore;
};

// `rows` in order from the frame's edge inward; `pointer` is across the rows; `start` is where
// the dropped bar's frame begins along them, `length` the bar's whole length and `id` its name;
// `rowLength` is how long a row may be.
DockPlace PlaceDroppedBar(const std::vector<DockRow>& rows, int pointer, int start, int length,
                          int id, int rowLength);

// A place of a bar's buttons: a button or another control, or a separator; its length along the
// row.
struct BarSlot {
    int length = 0;
    bool separator = false;
};

// Where a slot stands once the bar's buttons are laid out in rows: its row (-1: not shown, a
// separator where a row breaks or at the bar's end) and its start along the row.
struct SlotPlace {
    int row = -1;
    int start = 0;
};

// The slots in rows no longer than `rowLength`, `spacing` between neighbours: each row takes as
// many as fit, and a slot too long for any row stands alone in one. A separator between two rows
// is not shown: the break between them separates.
std::vector<SlotPlace> WrapBarSlots(const std::vector<BarSlot>& barSlots, int rowLength,
                                    int spacing);
