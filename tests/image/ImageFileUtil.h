#pragma once
// Helpers of the image file tests: pixels as plain bytes to compare with what outside tools dump.

#include "image/Dib.h"

#include <filesystem>
#include <string>
#include <vector>

namespace imagefile {

// The image's pixels as RGB bytes, top row first, through its colour table when it has one.
std::string ToRgb(const CDib& dib);
// The 16-bit sample plane as little-endian bytes, top row first.
std::string Plane16(const CDib& dib);
// ImageMagick's dump of a file ("rgb", "gray" ...) at the given depth, little-endian; a palette
// TIFF at depth 8 is first made RGBA by libtiff, which reads its colour map as it is meant.
std::string MagickDump(const std::filesystem::path& file, const std::string& format = "rgb",
                       int depth = 8);
// A test picture as raw RGB: smooth ramps with some noise, so palettes get many colours.
std::string Picture(int width, int height, unsigned seed);
// Random bytes over every pixel byte of the image.
void FillPattern(CDib& dib, unsigned seed);
// An image of the bit count with the grey table (up to 8 bits) and random pixels.
CDib* MakeImage(CDib& dib, int width, int height, int bits, unsigned seed);

// One read by the reader ("tiff", "bmp", "jpeg") in a child process whose memory is limited
// (tests/image/ReaderChild.cpp). `exitCode` is -1 when the child did not end normally.
struct ChildRead {
    int exitCode = -1;
    std::string messages;
    long peakKilobytes = 0;
};
ChildRead ReadInChild(const std::string& reader, const std::filesystem::path& file);

}  // namespace imagefile
