// Feeds arbitrary bytes to the movie reader through an in-memory file: open, then seek on, back,
// to the end and past it, copying every frame that arrives.
//
// Kept fast, so that it fuzzes thousands of inputs rather than a few: frames of more than 96 x 96
// pixels are refused before they are decoded (the decoding and conversion code is the same for
// every size), and a movie of more than kSeekFrames frames is only read at its first frames, so
// that no input decodes more than a few hundred small frames.

#include "image/Dib.h"
#include "image/MovieReader.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool setUp = [] {
        CMovieReader::SetFramePixelLimit(96 * 96);
        // One thread: each input decodes the same way every time.
        CMovieReader::SetDecoderThreads(1);
        AskMovieFrameRate = 0;
        return true;
    }();
    (void)setUp;
    constexpr std::int64_t kSeekFrames = 64;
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
    std::vector<std::int64_t> frames{1, 2, 0};
    if (last <= kSeekFrames)
        frames = {1, 2, last, last / 2, 0, last + 1};
    for (std::int64_t n : frames) {
        CDib image;
        if (reader.ReadFrame(n, image) && image.GetImageBytes() != std::size_t(reader.m_bufferSize))
            __builtin_trap();
    }
    return 0;
}
