// Feeds arbitrary bytes to the movie reader through an in-memory file: open, then seek on, back,
// to the end and past it, copying every frame that arrives.

#include "image/Dib.h"
#include "image/MovieReader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool setUp = [] {
        CMovieReader::SetFramePixelLimit(2048 * 2048);
        // One thread: each input decodes the same way every time.
        CMovieReader::SetDecoderThreads(1);
        AskMovieFrameRate = 0;
        return true;
    }();
    (void)setUp;
    if (size < 2)
        return 0;
    // The first byte chooses the file name the bytes come with (the extension matters for still
    // images).
    static const char* const names[] = {"m.avi", "m.mp4", "m.mkv", "m.mpg", "m.png", "m.gif"};
    std::string name = names[data[0] % 6];
    CMovieReader reader;
    if (!reader.OpenMemory(data + 1, size - 1, name))
        return 0;
    const std::int64_t last = reader.m_lastFrame;
    for (std::int64_t n :
         {std::int64_t{1}, std::int64_t{2}, last, last / 2, std::int64_t{0}, last + 1}) {
        CDib image;
        if (reader.ReadFrame(n, image) && image.GetImageBytes() != std::size_t(reader.m_bufferSize))
            __builtin_trap();
    }
    return 0;
}
