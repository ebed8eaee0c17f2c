#pragma once
// Small test movies made with ffmpeg, each once per test program when a test first asks for it.
// Each frame's pixels encode its index (brightness 16 + 11 n mod 200, plus a ramp across and a tint
// down the picture), so a frame read at the wrong index or upside down cannot pass for the right
// one.

#include "support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace moviefixtures {

struct Movie {
    std::string name;  // file name in the fixture folder
    int width = 0;
    int height = 0;
    int frames = 0;  // as asked of ffmpeg
};

// The movies of every container and codec the reader must open.
const std::vector<Movie>& Movies();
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

}  // namespace moviefixtures
