#pragma once
// Small test movies made with ffmpeg, each once per test program when a test first asks for it.
// Each frame carries its index in its pixels: below a ramp across the top quarter, the left half
// has the brightness 16 + 12 (n mod 16) and the right half 16 + 12 (n / 16), so a frame read at
// the wrong index (or mirrored) cannot pass for the right one, whatever the codec's error.

#include "support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace moviefixtures {

struct Movie {
    std::string name;  // file name in the fixture folder
    int width = 0;
    int height = 0;
    int frames = 0;  // as asked of ffmpeg
};
// For test names and messages.
inline void PrintTo(const Movie& movie, std::ostream* out)
{
    *out << movie.name;
}

// The movies of every container and codec the reader must open.
const std::vector<Movie>& Movies();
// The movie of that name in the list (throws when there is none).
const Movie& MovieNamed(const std::string& name);
// The folder that holds them.
const std::filesystem::path& Folder();
// The path of a movie of the list, made on first use (needs ffmpeg; throws when it fails).
std::filesystem::path PathOf(const std::string& name);

// Frame count as `ffprobe -count_frames` gives it; -1 when ffprobe fails.
int ProbeFrameCount(const std::filesystem::path& movie);
// Every frame as ffmpeg decodes it, as packed BGR rows top row first (no padding).
std::vector<std::string> DecodeAllFrames(const std::filesystem::path& movie, int width, int height);
// One frame by `-vf select=eq(n\,N)`, packed BGR.
std::string SelectFrame(const std::filesystem::path& movie, int n);
// The frame index a frame of these movies carries in its pixels (packed BGR rows).
int NumberInPixels(const std::string& packedBgr, int width, int height);
// The ffmpeg filter graph of `frames` such frames.
std::string NumberedSource(int width, int height, const std::string& rate, int frames);

}  // namespace moviefixtures
