// Feeds arbitrary bytes to the raw readers: the first bytes describe a raw format read from the
// rest; the bytes, repeated to a full frame, also go through the Bayer reader.

#include "image/Dib.h"
#include "image/Imgcb.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    // raw plane: width 1..64, height 1..64, header 0..255, direction
    {
        const int width = 1 + data[0] % 64, height = 1 + data[1] % 64;
        const int header = data[2];
        CImgcb format(static_cast<std::int32_t>(size), width, height, data[3] & 1, header, ".F");
        std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
        if (file) {
            CDib dib(format.m_createWidth, format.m_createHeight, 8);
            dib.ReadRawPlane(file, format);
            std::fclose(file);
        }
        FindRawFormat(size, ".PLN");
    }
    // Bayer frame: the input repeated over the 512 x 384 samples, then a signature
    {
        std::vector<std::uint8_t> frame(512 * 384 + 8);
        for (std::size_t i = 0; i < 512 * 384; ++i)
            frame[i] = data[i % size];
        std::memcpy(frame.data() + 512 * 384, data[0] & 1 ? "EK BAY 2" : "RO BAY 2", 8);
        std::FILE* file = fmemopen(frame.data(), frame.size(), "rb");
        if (file) {
            CDib dib;
            dib.ReadBayer(file);
            std::fclose(file);
        }
    }
    return 0;
}
