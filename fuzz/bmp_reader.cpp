// Feeds arbitrary bytes to the BMP readers.

#include "image/Dib.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    for (int keepCompressed = 0; keepCompressed < 2; ++keepCompressed) {
        std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        if (!file)
            return 0;
        CDib dib;
        int ok = keepCompressed ? dib.ReadBmp(file) : dib.ReadBmpSection(file);
        std::fclose(file);
        // A few bytes of run-length data may stand for an image of up to a gigabyte, as a
        // mostly empty picture does; the decoder is the same for every size, so only images of
        // up to a megabyte are decoded here.
        if (ok && dib.IsCompressed() &&
            CDib::StrideFor(dib.GetWidth(), dib.GetBitCount()) * dib.GetHeight() <= (1u << 20))
            dib.Compress(0);
        if (ok && dib.HasPixels() && !dib.IsCompressed() && dib.GetBitCount() == 8)
            dib.Compress(1);
    }
    return 0;
}
