// BMP write and read: an image made from the input (1/4/8/24/32 bits; 4 and 8 bits also
// run-length compressed) is written and read back, by both readers (the compressed file by the
// one that keeps it compressed, then expanded), with the same size and the same colour at every
// pixel.

#include "FuzzImages.h"
#include "image/Dib.h"
#include "platform/Ui.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int bitCounts[] = {1, 4, 8, 24, 32, 4, 8};
    std::unique_ptr<CDib> image = fuzzimages::MakeImage(data, size, bitCounts, 7);
    if (!image)
        return 0;
    image->FreeSamples16();
    platform::ScopedRecordingUi ui;
    // The last two choices write the image run-length compressed.
    std::unique_ptr<CDib> written = fuzzimages::MakeImage(data, size, bitCounts, 7);
    const bool compressed = data[0] % 7 >= 5;
    if (compressed && !written->Compress(1))
        return 0;
    std::vector<char> buffer(written->GetImageBytes() + image->GetImageBytes() + 4096);
    // The section reader takes no compressed file (as a DIB section holds none).
    for (int keepCompressed = compressed ? 1 : 0; keepCompressed < 2; ++keepCompressed) {
        std::FILE* stream = fmemopen(buffer.data(), buffer.size(), "w+");
        if (!stream)
            return 0;
        if (!written->WriteBmp(stream))
            std::abort();
        std::fflush(stream);
        std::rewind(stream);
        CDib read;
        const int ok = keepCompressed ? read.ReadBmp(stream) : read.ReadBmpSection(stream);
        std::fclose(stream);
        if (!ok || (read.IsCompressed() && !read.Compress(0)))
            std::abort();
        if (!fuzzimages::SamePixels(*image, read, false))
            std::abort();
    }
    if (!ui.messages.empty())
        std::abort();
    return 0;
}
