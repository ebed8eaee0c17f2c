#pragma once
// The document's seven counters of checked rows (CZorvelDoc::m_checkCounts). The row list counts
// into them and the panes' idle update, the spread commands and the track commands read them;
// every side names a counter through this one table, so a pane reads the counter the list fills.

#include <cstddef>

enum CheckCounter : int {
    kCountChainRows = 0,       // image rows with a chain (row kind 0)
    kCountCellTracks = 1,      // "*Cell" tracks with their points
    kCountStereoChains = 2,    // "*Stereo" chains
    kCountFigureRows = 3,      // rows holding drawn figures
    kCountPreparedRows = 4,    // image rows ready for chain tracing (row kind 1)
    kCountCellPrepared = 5,    // "*Cell" items ready for box tracing
    kCountStereoPrepared = 6,  // "*Stereo" items ready for tracing
};
inline constexpr int kCheckCounterCount = 7;

// The counter of a work-row request {pane kind, selector}: pane kinds 0 and 1 (the bending and
// flagellum panes), 4 and 7 (the swimming-path and swimming-cell panes), 5 (the stereo pane);
// every other kind (the drawn-figure pane, 6) the figure counter. For pane kind 0 only the two low
// bits of the selector count.
constexpr int CheckCounterOf(int paneKind, int selector)
{
    switch (paneKind) {
        case 0:
            return (selector & 3) == 0 ? kCountChainRows : kCountPreparedRows;
        case 1:
            return selector == 0 ? kCountChainRows : kCountPreparedRows;
        case 4:
            return selector == 0 ? kCountCellTracks : kCountCellPrepared;
        case 7:
            return kCountCellPrepared;
        case 5:
            return selector == 0 ? kCountStereoChains : kCountStereoPrepared;
        default:
            return kCountFigureRows;
    }
}

// The element of `counts` for a request.
template <class Counts>
constexpr auto& CheckCount(Counts& counts, int paneKind, int selector)
{
    return counts[static_cast<std::size_t>(CheckCounterOf(paneKind, selector))];
}
