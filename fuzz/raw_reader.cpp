// Feeds arbitrary bytes to the raw readers: the first bytes describe a raw format read from the
// rest; the bytes, repeated to a whole frame of a size they choose and followed by a signature,
// go through the Bayer reader, and as they are too. The Bayer frames are small, so that each
// input runs the reader's whole path in a fraction of a millisecond; the reader is the same for
// every frame size.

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
    // Bayer frame of 2..11 x 2..11 samples: the input repeated, then a signature
    {
        const int width = 2 + data[1] % 10, height = 2 + data[2] % 10;
        const std::size_t samples = static_cast<std::size_t>(width) * height;
        std::vector<std::uint8_t> frame(samples + 8);
        for (std::size_t i = 0; i < samples; ++i)
            frame[i] = data[i % size];
        std::memcpy(frame.data() + samples, data[0] & 1 ? "EK BAY 2" : "RO BAY 2", 8);
        if (data[0] & 2)
            frame[samples + (data[3] % 5)] ^= 0x20;  // a signature that does not match
        if (std::FILE* file = fmemopen(frame.data(), frame.size(), "rb")) {
            CDib dib;
            dib.ReadBayerFrame(file, width, height);
            std::fclose(file);
        }
    }
    // the bytes as a camera file: too short, or a whole frame with what follows it
    if (std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb")) {
        CDib dib;
        dib.ReadBayer(file);
        std::fclose(file);
    }
    return 0;
}
