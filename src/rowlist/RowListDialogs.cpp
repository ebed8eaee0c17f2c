/*
 * Keeps the values of the row-selection and jump dialogs in range as fields change, and holds the
 * values reused between uses in function-local statics.
 */
#include "rowlist/RowListDialogs.h"

void RowSelectValues::OnOpen()
{
    if (end > bottom)
        end = bottom;
    if (start > end)
        start = end;
    if (interval == 0)
        interval = 1;
}

void RowSelectValues::Clamp()
{
    // With loadFirst set, the range narrows to the image rows: imageTop 3 and imageBottom 40 turn
    // 0..50 into 3..40.
    const unsigned low = loadFirst ? imageTop : 0;
    const unsigned high = loadFirst ? imageBottom : bottom;
    if (end > high)
        end = high;
    if (start < low)
        start = low;
}

void RowSelectValues::OnStartLeft()
{
    if (start > bottom)
        start = bottom;
    if (end < start)
        end = start;
    Clamp();
}

void RowSelectValues::OnEndLeft()
{
    if (start > end)
        start = end;
    if (end > bottom)
        end = bottom;
    Clamp();
}

void RowSelectValues::OnIntervalLeft()
{
    if (interval == 0)
        interval = 1;
}

void RowSelectValues::OnLoadClicked()
{
    Clamp();
}

RowSelectValues& KeptRowSelectValues()
{
    // One instance lives for the process, so the next use opens with the last answers.
    static RowSelectValues values;
    return values;
}

void JumpValues::Clamp()
{
    const unsigned low = load ? imageTop : 0;
    const unsigned high = load ? imageBottom : bottom;
    if (line > high)
        line = high;
    if (line < low)
        line = low;
}

unsigned& KeptJumpLine()
{
    static unsigned line = 0;
    return line;
}
