// Feeds arbitrary bytes to the TIFF page walk and reader; pages that read are written back.

#include "image/Dib.h"
#include "image/Tiff.h"

#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    int little = 1;
    const std::vector<std::uint32_t> pages = ListTiffPages(file, little);
    for (std::size_t i = 0; i < pages.size() && i < 4; ++i) {
        CDib dib;
        if (!dib.ReadTiff(file, little, pages[i]))
            continue;
        std::vector<char> out(dib.GetImageBytes() * 2 + 8192);
        if (std::FILE* sink = fmemopen(out.data(), out.size(), "w+")) {
            CTiffWriter writer;
            if (writer.Begin(sink, little))
                dib.WriteTiffBody(writer);
            writer.Close();
            std::fclose(sink);
        }
    }
    // a directory offset taken from the data itself, as a caller's page table might hold
    if (size >= 8) {
        CDib dib;
        dib.ReadTiff(file, little, static_cast<std::uint32_t>(data[4] | data[5] << 8));
    }
    std::fclose(file);
    return 0;
}
