/*
 * Loads FFmpeg on demand and puts the program's own byte sources and sinks under its demuxer and
 * muxer. A ByteSource (a stdio file or a memory block) feeds an IoContext, whose static callbacks
 * FFmpeg calls with the IoContext as its opaque pointer. The callbacks turn an empty read into
 * AVERROR_EOF, failures into AVERROR(EIO) and size queries into Size(). InputFormat::Open loads
 * the libraries, opens its IoContext for reading and hands it to avformat_open_input with nested
 * opens refused, so the IoContext must outlive the format context. ExactFrameRate turns a floating
 * rate into a fraction.
 */
#include "image/FfmpegSupport.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <mutex>

namespace movie {

// LoadFfmpeg is called on each entry and loads only once, so a failure is reported every time a
// movie is touched. The log level can only be set after a successful load, because
// av_log_set_level itself goes through the loaded table.
bool InitFfmpeg()
{
    std::string error;
    if (!LoadFfmpeg(error)) {
        platform::MessageBox("Movie Error: the FFmpeg libraries cannot be loaded!\n" + error);
        return false;
    }
    // call_once sets the level a single time even when several threads make their first call
    // together.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
    return true;
}

std::string ErrorText(int code)
{
    // The zeroed buffer keeps the text terminated within AV_ERROR_MAX_STRING_SIZE whatever
    // av_strerror writes.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

namespace {

// Owns its FILE and closes it on destruction. Read reports -1 only when nothing was read and the
// stream has an error, so a short count at the end of the file is passed on and a later 0 means
// the end.
class FileSource : public ByteSource {
public:
    explicit FileSource(std::FILE* file) : m_file(file) {}
    ~FileSource() override { std::fclose(m_file); }
    int Read(std::uint8_t* buffer, int size) override
    {
        std::size_t n = std::fread(buffer, 1, static_cast<std::size_t>(size), m_file);
        if (n == 0 && std::ferror(m_file))
            return -1;
        return static_cast<int>(n);
    }
    std::int64_t Seek(std::int64_t offset, int whence) override
    {
        if (fseeko(m_file, static_cast<off_t>(offset), whence) != 0)
            return -1;
        return static_cast<std::int64_t>(ftello(m_file));
    }
    std::int64_t Size() override
    {
        // Finds the size by seeking to the end and going back, so the read position is kept.
        off_t here = ftello(m_file);
        if (fseeko(m_file, 0, SEEK_END) != 0)
            return -1;
        off_t size = ftello(m_file);
        fseeko(m_file, here, SEEK_SET);
        return static_cast<std::int64_t>(size);
    }

private:
    std::FILE* m_file;
};

// Reads from memory it does not own, which must outlive it. Seek refuses targets past the end, so
// m_pos never exceeds m_size and m_size - m_pos cannot wrap. Example: size 10 at position 8,
// Read(4) copies 2 bytes and moves to 10; the next Read returns 0, the end.
class BlockSource : public ByteSource {
public:
    BlockSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    int Read(std::uint8_t* buffer, int size) override
    {
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), m_size - m_pos);
        if (n)
            std::memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return static_cast<int>(n);
    }
    std::int64_t Seek(std::int64_t offset, int whence) override
    {
        // Any whence other than SEEK_SET or SEEK_CUR counts from the end.
        std::int64_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? static_cast<std::int64_t>(m_pos)
                                                 : static_cast<std::int64_t>(m_size);
        std::int64_t target = base + offset;
        if (target < 0 || target > static_cast<std::int64_t>(m_size))
            return -1;
        m_pos = static_cast<std::size_t>(target);
        return target;
    }
    std::int64_t Size() override { return static_cast<std::int64_t>(m_size); }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Size of the buffer each AVIOContext is given; the destructor frees it through the context.
constexpr int kIoBufferSize = 64 * 1024;

// Installed as io_open, so any attempt by the demuxer to open another resource fails with EPERM
// instead of reaching the file system.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

}  // namespace

std::unique_ptr<ByteSource> OpenFileSource(const std::filesystem::path& path)
{
    std::FILE* file = platform::OpenRegularFile(path);
    if (!file)
        return nullptr;
    return std::make_unique<FileSource>(file);
}

std::unique_ptr<ByteSource> MemorySource(const std::uint8_t* data, std::size_t size)
{
    return std::make_unique<BlockSource>(data, size);
}

// The buffer is freed through m_io->buffer rather than the pointer first allocated, since
// AVIOContext may swap its buffer and avio_context_free does not free it.
IoContext::~IoContext()
{
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

bool IoContext::OpenRead(ByteSource* source)
{
    m_source = source;
    // If avio_alloc_context fails no context owns the buffer yet, so it is freed here.
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer)
        return false;
    m_io = avio_alloc_context(buffer, kIoBufferSize, 0, this, &ReadPacket, nullptr, &SeekSource);
    if (!m_io) {
        av_free(buffer);
        return false;
    }
    return true;
}

bool IoContext::OpenWrite(std::FILE* stream)
{
    m_stream = stream;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer)
        return false;
    // write_flag 1 with a seek callback lets a muxer go back and rewrite earlier parts of the
    // stream.
    m_io = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, &WritePacket, &SeekStream);
    if (!m_io) {
        av_free(buffer);
        return false;
    }
    return true;
}

int IoContext::ReadPacket(void* opaque, std::uint8_t* buffer, int size)
{
    auto* self = static_cast<IoContext*>(opaque);
    // FFmpeg's read callbacks signal the end with AVERROR_EOF, not 0, so an empty read is
    // translated.
    int n = self->m_source->Read(buffer, size);
    if (n < 0)
        return AVERROR(EIO);
    return n == 0 ? AVERROR_EOF : n;
}

int IoContext::WritePacket(void* opaque, std::uint8_t* buffer, int size)
{
    auto* self = static_cast<IoContext*>(opaque);
    // A short write sets m_failed, so Failed() can report it even when FFmpeg drops the returned
    // error.
    if (std::fwrite(buffer, 1, static_cast<std::size_t>(size), self->m_stream) !=
        static_cast<std::size_t>(size)) {
        self->m_failed = true;
        return AVERROR(EIO);
    }
    return size;
}

std::int64_t IoContext::SeekSource(void* opaque, std::int64_t offset, int whence)
{
    auto* self = static_cast<IoContext*>(opaque);
    // AVSEEK_SIZE asks for the total size without moving; AVSEEK_FORCE is masked off so the rest
    // is a plain SEEK_* value for the source.
    if (whence & AVSEEK_SIZE)
        return self->m_source->Size();
    std::int64_t pos = self->m_source->Seek(offset, whence & ~AVSEEK_FORCE);
    return pos < 0 ? AVERROR(EIO) : pos;
}

std::int64_t IoContext::SeekStream(void* opaque, std::int64_t offset, int whence)
{
    auto* self = static_cast<IoContext*>(opaque);
    std::FILE* f = self->m_stream;
    // Size query as in FileSource::Size: to the end and back.
    if (whence & AVSEEK_SIZE) {
        off_t here = ftello(f);
        if (fseeko(f, 0, SEEK_END) != 0)
            return AVERROR(EIO);
        off_t size = ftello(f);
        fseeko(f, here, SEEK_SET);
        return size;
    }
    // A failed seek also sets m_failed, since later writes would land in the wrong place.
    if (fseeko(f, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE) != 0) {
        self->m_failed = true;
        return AVERROR(EIO);
    }
    return ftello(f);
}

// The destructor body runs before the members are destroyed, so the context is closed while io and
// its buffer still exist.
InputFormat::~InputFormat()
{
    // With our own AVIOContext the demuxer leaves it to us (IoContext frees it afterwards).
    if (context)
        avformat_close_input(&context);
}

bool InputFormat::Open(ByteSource* source, const std::string& fileName)
{
    // InitFfmpeg must come first: every FFmpeg call below goes through the loaded table.
    if (!InitFfmpeg())
        return false;
    if (!io.OpenRead(source))
        return false;
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx)
        return false;
    // pb and AVFMT_FLAG_CUSTOM_IO must be set before avformat_open_input, so it reads through our
    // context and leaves it open on close.
    ctx->pb = io.Get();
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    ctx->io_open = &RefuseNestedOpen;
    // The name only helps the probe with the extension; it is never opened.
    if (avformat_open_input(&ctx, fileName.c_str(), nullptr, nullptr) < 0)
        return false;  // ctx was freed
    // context is set only after a successful open, so the destructor never closes a context FFmpeg
    // has already freed; after a failed stream-info search it is set and the destructor closes it.
    context = ctx;
    if (avformat_find_stream_info(context, nullptr) < 0)
        return false;
    return true;
}

AVRational ExactFrameRate(double fps)
{
    // Example: 29.97 * 1.001 = 29.99997, whole 30, off by 3e-5 and 29.97 is not whole, giving
    // 30000/1001; 23.976 gives 24000/1001. An exact 30 skips this and av_d2q gives 30/1. The limit
    // of 1000 keeps the numerator at most 1,000,000.
    if (!std::isfinite(fps) || fps <= 0)
        return {0, 1};
    // Rates of the 1000/1001 family (29.97 = 30000/1001 ...), as the dialogs offer them.
    double ntsc = fps * 1.001;
    double whole = std::round(ntsc);
    if (whole >= 1 && whole <= 1000 && std::fabs(ntsc - whole) < 1e-4 &&
        std::fabs(fps - std::round(fps)) > 1e-6)
        return {static_cast<int>(whole) * 1000, 1001};
    // Nearest fraction with numerator and denominator up to 1,000,000; a non-positive part is
    // refused.
    AVRational q = av_d2q(fps, 1000000);
    if (q.num <= 0 || q.den <= 0)
        return {0, 1};
    return q;
}

}  // namespace movie
