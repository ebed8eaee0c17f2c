#pragma once
// The playback rate stored in an AVI 1.0 file's headers, read and rewritten in place. The
// headers are read at their standard fixed offsets: "RIFF" .. "AVI ", "LIST" .. "hdrl", the
// 56-byte main header "avih", then "LIST" .. "strl" with a video stream header "strh"/"vids";
// a second stream of type "auds" has its sample rate rewritten with the video rate.
//
// Every value taken from the file is checked before it is used: no division by a zero field,
// no new field that does not fit 32 bits, no offset outside the file. Both open regular files
// only (never waiting on a fifo) and read the headers only where they are whole chunks in
// place: the "hdrl" list inside the RIFF chunk and the file, a 56-byte main header, each stream
// list inside "hdrl" and its stream header inside that list. The rewrite makes all its checks
// before it writes its first byte, writes only the rate fields, none of them twice, and reports
// a write that did not go through.

#include <cstdint>
#include <string>

struct AviRateInfo {
    double headerRate = 0;  // 1 000 000 / dwMicroSecPerFrame
    double streamRate = 0;  // dwRate / dwScale of the video stream
    std::uint32_t totalFrames = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// 1 when the file (a regular file that opens for reading and writing: not one marked read-only)
// holds the headers with usable rate fields (dwMicroSecPerFrame, dwScale and dwRate not 0); else
// 0 and `info` is not set. Nothing is written.
int ReadAviFrameRate(const std::string& path, AviRateInfo& info);

// Rewrites dwMicroSecPerFrame := 1 000 000 / rate, the video stream's dwRate := 10 000 000 and
// dwScale := 10 000 000 / rate (truncated), and a second "auds" stream's dwRate in proportion.
// 1 when written. 0 (nothing written) for an empty path, a file that cannot be opened for
// reading and writing (one marked read-only included), headers that differ or are not whole chunks
// in place, a rate that is not a finite number above 0, file fields that would be divided by 0, a
// new field that does not fit 32 bits, or a second stream list that is not a whole list with a
// stream header inside "hdrl"; 0 also when a write failed (the file may then hold the first field
// rewritten and not the others: see `partial`).
int RewriteAviFrameRate(const std::string& path, double rate, bool* partial = nullptr);
