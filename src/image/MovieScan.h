#pragma once
// Building the frame index of a movie (image/MovieFrameIndex.h) with FFmpeg: from the container's
// own index where that lists every packet, else in one pass over the packets. Only the movie
// reader includes this header.

#include "image/FfmpegSupport.h"
#include "image/MovieFrameIndex.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace movie {

// How a packet read again is recognised.
enum class CheckKind {
    Bytes,             // its bytes (byte positions are not stable: a seek may split packets anew)
    BytesAndPosition,  // its bytes and byte position
    DecodeTime,        // its decoding time stamp (the container's index lists every packet)
};
std::uint32_t PacketCheck(const AVPacket& packet, CheckKind kind);

// A packet the reader and the index count: of the stream, with bytes. An empty packet would
// drain the decoder.
inline bool CountedPacket(const AVPacket& packet, int streamIndex)
{
    return packet.stream_index == streamIndex && packet.size > 0;
}

// A decoder for a video stream; `threads` 0 lets it choose, `maxPixels` 0 keeps its limit.
CodecContextPtr OpenVideoDecoder(const AVStream& stream, int threads, std::int64_t maxPixels);

struct MovieScan {
    CMovieFrameIndex index;
    CheckKind check = CheckKind::Bytes;
    bool byBytes = false;  // the file is repositioned by byte positions, else by time stamps
    // The container does not frame the packets (a parser cuts the stream into pictures): a file
    // cut short ends in a picture whose data stops without the demuxer saying so.
    bool endUnframed = false;
};

// Indexes the video stream `streamIndex` of the demuxer `opened` (just opened, not yet read).
// `reopen` gives a fresh view of the same bytes for the pass over the packets; `fileSize` is
// their number (-1 unknown). Nothing when the packets cannot be read.
std::optional<MovieScan> ScanMovie(AVFormatContext* opened, int streamIndex,
                                   const std::function<std::unique_ptr<ByteSource>()>& reopen,
                                   const std::string& fileName, std::int64_t fileSize,
                                   int decoderThreads);

}  // namespace movie
