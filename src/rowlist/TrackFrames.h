#pragma once
// The frames of a swimming track: which rows its start and end texts name. The row list fills
// the document's track frame table (document/TrackFrameTable.h) from them.

#include <string>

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
