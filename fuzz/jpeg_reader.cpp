// Feeds arbitrary bytes to the JPEG reader; small images that read are written back.

#include "image/Dib.h"
#include "image/JpegImage.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input is skipped before any stream is opened over it.
    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    CDib dib;
    const int ok = dib.ReadJpeg(file);
    std::fclose(file);
    // Only images of up to 64 KiB of image bytes (1 << 16) are written back.
    if (ok && dib.GetImageBytes() <= (1u << 16)) {
        // 8-bit images go out as one grey component, any other bit count as three colour
        // components.
        CJpegImage jpeg(dib.GetWidth(), dib.GetHeight(), dib.GetBitCount() == 8 ? 1 : 3);
        if (jpeg.GetBuffer()) {
            if (jpeg.m_components == 1)
                dib.GreyToJpegBuffer(jpeg);
            else
                dib.RgbToJpegBuffer(jpeg);
            // The sink holds m_size times four plus 4096 bytes; what is written there is dropped
            // once it is closed.
            std::vector<char> out(jpeg.m_size * 4 + 4096);
            if (std::FILE* sink = fmemopen(out.data(), out.size(), "w")) {
                jpeg.Write(sink);
                std::fclose(sink);
            }
        }
    }
    return 0;
}
