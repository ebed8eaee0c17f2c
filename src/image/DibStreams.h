#pragma once
// An image written as one file into a stream the caller opened at its start and closes: what
// CDib::SaveByType hands the file it opened to. Each tells its own failure while writing; 1 when
// the image was written.

#include <cstdio>

class CDib;

// A single-page TIFF file (byte order 1 = "II", else "MM"); it ends any multi-page output.
int WriteTiffStream(const CDib& image, std::FILE* stream, int byteOrder);
// A JPEG file at quality 100: grey for an image with a grey table unless `components` is 3.
int WriteJpegStream(const CDib& image, std::FILE* stream, int components);
