// TIFF write and read: an image made from the input (1/4/8-bit with its colour table, 8-bit with a
// 16-bit sample plane, 24 or 32 bits; either byte order) is written as a page and read back with
// the same size and the same colour at every pixel, or the same samples.

#include "FuzzImages.h"
#include "image/Dib.h"
#include "image/Tiff.h"
#include "platform/Ui.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int bitCounts[] = {1, 4, 8, 24, 32};
    std::unique_ptr<CDib> image = fuzzimages::MakeImage(data, size, bitCounts, 5);
    if (!image)
        return 0;
    Tiff16BitOption = 1;
    const bool samples = image->GetSamples16() != nullptr;
    const int byteOrder = (data[0] & 0x40) ? 1 : 0;
    platform::ScopedRecordingUi ui;
    std::vector<char> buffer(image->GetImageBytes() * 3 + 2 * image->GetHeight() * 8 + 4096);
    std::FILE* stream = fmemopen(buffer.data(), buffer.size(), "w+");
    if (!stream)
        return 0;
    CTiffWriter writer;
    if (!writer.Begin(stream, byteOrder) || !image->WriteTiffBody(writer))
        std::abort();
    writer.Close();
    std::fflush(stream);
    int little = -1;
    const std::vector<std::uint32_t> pages = ListTiffPages(stream, little);
    CDib read;
    if (pages.size() != 1 || little != byteOrder || !read.ReadTiff(stream, little, pages[0]))
        std::abort();
    std::fclose(stream);
    if (!fuzzimages::SamePixels(*image, read, samples))
        std::abort();
    if (!ui.messages.empty())
        std::abort();
    return 0;
}
