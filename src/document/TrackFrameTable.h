#pragma once
// The frames of a swimming track for a batch run: the runner allocates n entries (the track's
// points), the row list fills them on HINT_COLLECT_TRACK_FRAMES or releases them when it
// refuses the track, and the runner reads them back.

#include <algorithm>
#include <string>
#include <vector>

struct TrackFrameTable {
    int expected = 0;
    bool allocated = false;
    std::vector<std::string> names;
    std::vector<int> frames;

    void Allocate(int n)
    {
        expected = n;
        allocated = n > 0;
        names.assign(static_cast<std::size_t>(std::max(n, 0)), std::string());
        frames.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
    }
    void Release()
    {
        allocated = false;
        names.clear();
        frames.clear();
    }
    bool Usable() const { return expected > 1 && allocated; }
    // Every entry filled (an entry's name is never empty once the row list stored it).
    bool Filled() const
    {
        return Usable() && std::none_of(names.begin(), names.end(),
                                        [](const std::string& n) { return n.empty(); });
    }
};
