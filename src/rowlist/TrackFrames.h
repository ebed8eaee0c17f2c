#pragma once
// The frames of a swimming track: which rows its start and end texts name, and the table the
// batch run over a track reads. The runner allocates n entries, the row list fills them
// (HINT_COLLECT_TRACK_FRAMES) or releases them after a refusal, and the runner reads them back.
// One batch runs at a time, so the program keeps one table.

#include <algorithm>
#include <string>
#include <vector>

class CRowRecord;

// A track's first and last frame rows, from its start and end texts: a file name, or a movie or
// stack name with "<frame>". One movie: only its rows count, found by frame. Two movies: from
// the start movie's row of the start frame to the end movie's row of the end frame, every row
// between taken. Files: from the start file's row to the end file's row.
struct TrackEnds {
    std::string start, end;
    int startFrame = -1, endFrame = -1;
    bool framed = false;
    bool oneMovie = false;

    // False when only one of the texts has a frame number.
    bool Parse(const std::string& startText, const std::string& endText);
    // Whether a row can be a frame row at all (one movie: its rows only).
    bool Considers(const CRowRecord& row) const;
    bool IsStart(const CRowRecord& row) const;
    bool IsEnd(const CRowRecord& row) const;
};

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
