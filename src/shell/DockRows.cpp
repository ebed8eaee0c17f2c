#include "shell/DockRows.h"

#include <algorithm>

DockPlace PlaceDroppedBar(const std::vector<DockRow>& rows, int pointer, int start, int length,
                          int id, int rowLength)
{
    DockPlace place;
    if (rows.empty())
        return place;
    if (pointer < rows.front().from) {
        place.kind = DockPlace::NewRowFirst;
        return place;
    }
    const auto hit = std::find_if(rows.begin(), rows.end(), [pointer](const DockRow& r) {
        return pointer >= r.from && pointer < r.to;
    });
    if (hit == rows.end())
        return place;
    place.kind = DockPlace::InRow;
    place.row = static_cast<int>(hit - rows.begin());

    // Before the first bar whose middle lies past the frame's start. A row's last bar reaches
    // to the row's end: its middle is that of its buttons.
    std::vector<RowBar> order;
    bool placed = false;
    for (const RowBar& bar : hit->bars) {
        const int shown = std::min(bar.end - bar.start, bar.length);
        if (!placed && bar.start + shown / 2 > start) {
            place.before = bar.id;
            order.push_back({id, start, start + length, length});
            placed = true;
        }
        order.push_back(bar);
    }
    if (!placed)
        order.push_back({id, start, start + length, length});

    // The row laid out whole from its start: a bar that no longer fits begins a new row.
    int used = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && used + order[i].length > rowLength) {
            place.wrapBefore.push_back(order[i].id);
            used = 0;
        }
        used += order[i].length;
    }
    return place;
}

std::vector<SlotPlace> WrapBarSlots(const std::vector<BarSlot>& barSlots, int rowLength,
                                    int spacing)
{
    std::vector<SlotPlace> places(barSlots.size());
    int row = 0;
    int used = 0;      // along the row, 0 while it is empty
    int pending = -1;  // a separator waiting for the slot after it
    for (std::size_t i = 0; i < barSlots.size(); ++i) {
        const BarSlot& slot = barSlots[i];
        if (slot.separator) {
            // A separator opening a row, or one after another, separates nothing.
            if (used > 0 && pending < 0)
                pending = static_cast<int>(i);
            continue;
        }
        const int separator =
            pending >= 0 ? barSlots[static_cast<std::size_t>(pending)].length + spacing : 0;
        if (used > 0 && used + spacing + separator + slot.length > rowLength) {
            ++row;
            used = 0;
        } else if (pending >= 0) {
            places[static_cast<std::size_t>(pending)] = {row, used + spacing};
            used += separator;
        }
        pending = -1;
        const int start = used > 0 ? used + spacing : 0;
        places[i] = {row, start};
        used = start + slot.length;
    }
    return places;
}
