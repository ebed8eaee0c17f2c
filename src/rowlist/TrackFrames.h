#pragma once
// The frames of a swimming track for the batch run over a track: the runner allocates n
// entries, the row list fills them (HINT_COLLECT_TRACK_FRAMES) or releases them after a
// refusal, and the runner reads them back. One batch runs at a time, so the program keeps one
// table.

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
};

TrackFrameTable& TheTrackFrames();
