#pragma once
// What the movie reader and the AVI writer share of FFmpeg: owning handles, byte sources and
// sinks behind AVIOContext (files are never opened by FFmpeg itself, so no path is ever taken
// for a URL or a file-name pattern), quiet logging and exact frame rates. Only the movie code
// in this folder includes this header.

#include "image/FfmpegApi.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace movie {

// Loads FFmpeg on first use and silences its diagnostics (the program reports through its own
// messages). False, after the message, when the libraries cannot be loaded: nothing else here
// may then be called.
bool InitFfmpeg();
std::string ErrorText(int code);

struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, SwsDeleter>;

// Bytes to read: a file or a block of memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Bytes read, 0 at the end, negative on error.
    virtual int Read(std::uint8_t* buffer, int size) = 0;
    // lseek-like; whence SEEK_SET, SEEK_CUR, SEEK_END. Negative on error.
    virtual std::int64_t Seek(std::int64_t offset, int whence) = 0;
    virtual std::int64_t Size() = 0;
};
std::unique_ptr<ByteSource> OpenFileSource(const std::filesystem::path& path);
std::unique_ptr<ByteSource> MemorySource(const std::uint8_t* data, std::size_t size);

// An AVIOContext over a byte source (read) or a stdio stream (write, seekable). The source or
// stream must outlive it.
class IoContext {
public:
    IoContext() = default;
    ~IoContext();
    IoContext(const IoContext&) = delete;
    IoContext& operator=(const IoContext&) = delete;
    bool OpenRead(ByteSource* source);
    bool OpenWrite(std::FILE* stream);
    AVIOContext* Get() const { return m_io; }
    // Write errors the sink saw (AVIOContext reports them late or not at all).
    bool Failed() const { return m_failed; }

private:
    static int ReadPacket(void* opaque, std::uint8_t* buffer, int size);
    static int WritePacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t SeekSource(void* opaque, std::int64_t offset, int whence);
    static std::int64_t SeekStream(void* opaque, std::int64_t offset, int whence);

    AVIOContext* m_io = nullptr;
    ByteSource* m_source = nullptr;
    std::FILE* m_stream = nullptr;
    bool m_failed = false;
};

// Opens a demuxer on a byte source; nested opens (playlists, references to other files) are
// refused. Null on failure.
struct InputFormat {
    InputFormat() = default;
    ~InputFormat();
    InputFormat(const InputFormat&) = delete;
    InputFormat& operator=(const InputFormat&) = delete;
    bool Open(ByteSource* source, const std::string& fileName);

    AVFormatContext* context = nullptr;
    IoContext io;
};

// Frames per second as an exact fraction: the NTSC rates (29.97, 59.94, 23.976 ...) become
// n*1000/1001, others the nearest fraction with a small denominator. {0, 1} for a rate that is
// not a positive finite number.
AVRational ExactFrameRate(double fps);

}  // namespace movie
