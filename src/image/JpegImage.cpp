#include "image/JpegImage.h"

#include "image/Dib.h"
#include "image/FileIo.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"

#include <algorithm>
#include <csetjmp>
#include <new>
#include <string>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

// libjpeg reports fatal errors by calling error_exit, which must not return; ours jumps back
// with longjmp. The functions that hold the jump point below are plain C-style code: no object
// with a destructor lives in their frames, so nothing is skipped by the jump. The C++ callers
// own every buffer, outside those frames.

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    int damaged;  // a warning that the data is corrupt or cut off
};

void OnWarning(j_common_ptr info, int level)
{
    jpeg_error_mgr* err = info->err;
    if (level < 0) {
        switch (err->msg_code) {
            case JWRN_JPEG_EOF:
            case JWRN_HIT_MARKER:
            case JWRN_HUFF_BAD_CODE:
            case JWRN_ARITH_BAD_CODE:
            case JWRN_MUST_RESYNC:
                reinterpret_cast<ErrorManager*>(err)->damaged = 1;
                break;
            default:
                break;
        }
        // as the standard manager: the first warning to standard error
        if (err->num_warnings == 0 || err->trace_level >= 3)
            err->output_message(info);
        err->num_warnings++;
    } else if (err->trace_level >= level) {
        err->output_message(info);
    }
}

void InstallErrorManager(ErrorManager& err)
{
    jpeg_std_error(&err.base);
    err.base.error_exit = CJpegImage::OnJpegError;
    err.base.emit_message = OnWarning;
    err.damaged = 0;
}

void ShowWithPath(std::string_view format, const std::filesystem::path& path)
{
    std::string text(format);
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path.string());
    platform::MessageBox(text, kImageErrorCaption, platform::Icon::Warning);
}

// Decompression state kept across the two jump-protected steps.
struct Decoder {
    jpeg_decompress_struct info;
    ErrorManager err;
    int created;
};

// Step one: header and start of decompression. 1 when the output can be taken, -1 when the
// picture is too large, 0 otherwise.
int StartDecoder(Decoder* d, std::FILE* stream, bool bgr)
{
    if (setjmp(d->err.jump))
        return 0;
    jpeg_create_decompress(&d->info);
    d->created = 1;
    jpeg_stdio_src(&d->info, stream);
    jpeg_read_header(&d->info, TRUE);
    // A header that announces more samples than an image may hold is refused before the
    // library allocates anything for it.
    const std::uint64_t samples = static_cast<std::uint64_t>(d->info.image_width) *
                                  d->info.image_height * std::max(d->info.num_components, 1);
    if (samples > CDib::kMaxImageBytes)
        return -1;
    // Nor may it announce more 8 x 8 blocks than the file can hold. Every block is coded: in
    // at least one bit with Huffman codes, in at least a hundred-thousandth of a bit with the
    // arithmetic coder (its most skewed state). A shorter file is cut off, which would be found
    // only after the library had made its buffers (a progressive file's hold the whole
    // picture, two bytes per sample, cleared at the start).
    std::uint64_t blocks = 0;
    for (int c = 0; c < d->info.num_components; ++c)
        blocks += static_cast<std::uint64_t>(d->info.comp_info[c].width_in_blocks) *
                  d->info.comp_info[c].height_in_blocks;
    const long long fileSize = imageio::FileSize(stream);
    const std::uint64_t blocksPerByte = d->info.arith_code ? 100000 : 8;
    if (fileSize >= 0 && blocks > static_cast<std::uint64_t>(fileSize) * blocksPerByte)
        return 0;
    const J_COLOR_SPACE space = d->info.out_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_RGB && space != JCS_CMYK)
        return 0;
    if (space == JCS_RGB && bgr)
        d->info.out_color_space = JCS_EXT_BGR;
    d->info.mem->max_memory_to_use = static_cast<long>(CDib::kMaxImageBytes) * 2;
    jpeg_start_decompress(&d->info);
    return 1;
}

// Step two: every scanline into the sink's rows, one per call. 1 when all arrived undamaged.
int ReadLines(Decoder* d, JpegRowSink* sink)
{
    if (setjmp(d->err.jump))
        return 0;
    while (d->info.output_scanline < d->info.output_height) {
        const int r = static_cast<int>(d->info.output_scanline);
        JSAMPROW row = sink->Row(r);
        if (!row || jpeg_read_scanlines(&d->info, &row, 1) != 1)
            return 0;
        // Cut-off or corrupt data: the picture is refused now, not after the library has
        // made up every row that follows.
        if (d->err.damaged)
            return 0;
        sink->RowDone(r);
    }
    jpeg_finish_decompress(&d->info);
    return d->err.damaged ? 0 : 1;
}

struct Encoder {
    jpeg_compress_struct info;
    ErrorManager err;
    int created;
};

int Encode(Encoder* e, std::FILE* stream, int width, int height, J_COLOR_SPACE space,
           int components, JpegRowSource* source)
{
    if (setjmp(e->err.jump))
        return 0;
    jpeg_create_compress(&e->info);
    e->created = 1;
    jpeg_stdio_dest(&e->info, stream);
    e->info.image_width = static_cast<JDIMENSION>(width);
    e->info.image_height = static_cast<JDIMENSION>(height);
    e->info.input_components = components;
    e->info.in_color_space = space;
    jpeg_set_defaults(&e->info);
    jpeg_set_quality(&e->info, 100, TRUE);
    jpeg_start_compress(&e->info, TRUE);
    while (e->info.next_scanline < e->info.image_height) {
        JSAMPROW row =
            const_cast<std::uint8_t*>(source->Row(static_cast<int>(e->info.next_scanline)));
        if (!row)
            return 0;
        jpeg_write_scanlines(&e->info, &row, 1);
    }
    jpeg_finish_compress(&e->info);
    return 1;
}

// The whole picture into one buffer (the adapter's own reading).
class BufferSink : public JpegRowSink {
public:
    explicit BufferSink(const std::filesystem::path& name) : m_name(name) {}
    bool Begin(int width, int height, int components, int colorSpace) override
    {
        m_rowBytes = static_cast<std::size_t>(width) * components;
        const std::uint64_t size = static_cast<std::uint64_t>(m_rowBytes) * height;
        if (size == 0 || size > CDib::kMaxImageBytes)
            return false;
        buffer.reset(new (std::nothrow) std::uint8_t[size]);
        if (!buffer) {
            ShowWithPath(kJpegBufferMessage, m_name);
            return false;
        }
        this->width = width;
        this->height = height;
        this->components = components;
        this->colorSpace = colorSpace;
        this->size = static_cast<std::size_t>(size);
        return true;
    }
    std::uint8_t* Row(int row) override { return buffer.get() + row * m_rowBytes; }

    std::unique_ptr<std::uint8_t[]> buffer;
    int width = 0, height = 0, components = 0, colorSpace = 0;
    std::size_t size = 0;

private:
    const std::filesystem::path& m_name;
    std::size_t m_rowBytes = 0;
};

class BufferSource : public JpegRowSource {
public:
    explicit BufferSource(const CJpegImage& image) : m_image(image) {}
    const std::uint8_t* Row(int row) override { return m_image.Row(row); }

private:
    const CJpegImage& m_image;
};

}  // namespace

void CJpegImage::OnJpegError(jpeg_common_struct* info)
{
    info->err->output_message(info);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

int CJpegImage::Decode(std::FILE* stream, JpegRowSink& sink, bool bgr,
                       const std::filesystem::path& nameForMessages)
{
    if (!stream)
        return 0;
    auto decoder = std::make_unique<Decoder>();
    decoder->info.err = &decoder->err.base;
    InstallErrorManager(decoder->err);
    decoder->created = 0;
    int ok = 0;
    const int started = StartDecoder(decoder.get(), stream, bgr);
    if (started == 1) {
        const jpeg_decompress_struct& info = decoder->info;
        // libjpeg's own colour-space numbers, with B, G, R rows reported as RGB
        const int space =
            info.out_color_space == JCS_EXT_BGR ? int(kRgb) : int(info.out_color_space);
        if (sink.Begin(static_cast<int>(info.output_width), static_cast<int>(info.output_height),
                       info.output_components, space))
            ok = ReadLines(decoder.get(), &sink);
    } else if (started < 0) {
        ShowWithPath(kJpegBufferMessage, nameForMessages);
    }
    if (decoder->created)
        jpeg_destroy_decompress(&decoder->info);
    return ok;
}

int CJpegImage::Encode(std::FILE* stream, int width, int height, Rows rows, JpegRowSource& source)
{
    if (!stream || width <= 0 || height <= 0)
        return 0;
    J_COLOR_SPACE space = JCS_GRAYSCALE;
    int components = 1;
    switch (rows) {
        case Rows::Grey:
            break;
        case Rows::Rgb:
            space = JCS_RGB, components = 3;
            break;
        case Rows::Bgr:
            space = JCS_EXT_BGR, components = 3;
            break;
        case Rows::Bgrx:
            space = JCS_EXT_BGRX, components = 4;
            break;
    }
    auto encoder = std::make_unique<Encoder>();
    encoder->info.err = &encoder->err.base;
    InstallErrorManager(encoder->err);
    encoder->created = 0;
    const int ok = ::Encode(encoder.get(), stream, width, height, space, components, &source);
    if (encoder->created)
        jpeg_destroy_compress(&encoder->info);
    return ok && !std::ferror(stream) ? 1 : 0;
}

int CJpegImage::EncodeFile(const std::filesystem::path& path, int width, int height, Rows rows,
                           JpegRowSource& source)
{
    platform::AtomicFile out(path);
    if (!out.Open()) {
        ShowWithPath(kJpegOpenMessage, path);
        return 0;
    }
    if (!Encode(out.Stream(), width, height, rows, source))
        return 0;  // the target stays as it was
    return out.Commit() ? 1 : 0;
}

CJpegImage::CJpegImage(int width, int height, int components)
{
    const std::uint64_t size = static_cast<std::uint64_t>(std::max(width, 0)) *
                               static_cast<std::uint64_t>(std::max(height, 0)) *
                               static_cast<std::uint64_t>(std::max(components, 0));
    if (size == 0 || size > CDib::kMaxImageBytes)
        return;
    m_buffer.reset(new (std::nothrow) std::uint8_t[size]());
    if (!m_buffer)
        return;
    m_width = width;
    m_height = height;
    m_components = components;
    m_size = static_cast<std::size_t>(size);
    m_colorSpace = components == 3 ? kRgb : components == 4 ? kCmyk : kGrayscale;
}

CJpegImage::~CJpegImage() = default;

void CJpegImage::Free()
{
    m_buffer.reset();
    m_width = m_height = m_components = 0;
    m_size = 0;
    m_colorSpace = 0;
}

int CJpegImage::Read(const std::filesystem::path& path)
{
    Free();
    std::FILE* stream = platform::OpenRegularFile(path);
    if (!stream) {
        ShowWithPath(kJpegOpenMessage, path);
        return 0;
    }
    const int ok = Read(stream, path);
    std::fclose(stream);
    return ok;
}

int CJpegImage::Read(std::FILE* stream, const std::filesystem::path& nameForMessages)
{
    Free();
    BufferSink sink(nameForMessages);
    if (!Decode(stream, sink, false, nameForMessages))
        return 0;
    m_buffer = std::move(sink.buffer);
    m_width = sink.width;
    m_height = sink.height;
    m_components = sink.components;
    m_size = sink.size;
    m_colorSpace = sink.colorSpace;
    return 1;
}

int CJpegImage::Write(std::FILE* stream) const
{
    if (!m_buffer || m_size == 0 || (m_components != 1 && m_components != 3))
        return 0;
    BufferSource source(*this);
    return Encode(stream, m_width, m_height, m_components == 3 ? Rows::Rgb : Rows::Grey, source);
}

int CJpegImage::Write(const std::filesystem::path& path) const
{
    if (!m_buffer || m_size == 0 || (m_components != 1 && m_components != 3))
        return 0;
    BufferSource source(*this);
    return EncodeFile(path, m_width, m_height, m_components == 3 ? Rows::Rgb : Rows::Grey, source);
}
