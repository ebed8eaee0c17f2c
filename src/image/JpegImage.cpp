#include "image/JpegImage.h"

#include "image/Dib.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"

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
    if (level < 0) {
        auto* err = reinterpret_cast<ErrorManager*>(info->err);
        switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC: err->damaged = 1; break;
        default: break;
        }
    }
    // the standard behaviour: the first warning (and traces when asked) to standard error
    if (level < 0) {
        if (info->err->num_warnings == 0 || info->err->trace_level >= 3)
            info->err->output_message(info);
        info->err->num_warnings++;
    } else if (info->err->trace_level >= level) {
        info->err->output_message(info);
    }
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

// Step one: header and start of decompression. 1 when the output can be taken.
int StartDecoder(Decoder* d, std::FILE* stream, std::uint64_t limitBytes)
{
    if (setjmp(d->err.jump)) {
        return 0;
    }
    jpeg_create_decompress(&d->info);
    d->created = 1;
    jpeg_stdio_src(&d->info, stream);
    jpeg_read_header(&d->info, TRUE);
    // A header that announces more samples than an image may hold is refused before the
    // library allocates anything for it.
    const std::uint64_t samples = static_cast<std::uint64_t>(d->info.image_width) *
                                  d->info.image_height * std::max(d->info.num_components, 1);
    if (samples > limitBytes)
        return -1;
    const J_COLOR_SPACE space = d->info.out_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_RGB && space != JCS_CMYK)
        return 0;
    d->info.mem->max_memory_to_use = static_cast<long>(limitBytes) * 2;
    jpeg_start_decompress(&d->info);
    return 1;
}

// Step two: every scanline into the rows, one per call. 1 when all arrived undamaged.
int ReadLines(Decoder* d, std::uint8_t* buffer, std::size_t rowBytes)
{
    if (setjmp(d->err.jump)) {
        return 0;
    }
    while (d->info.output_scanline < d->info.output_height) {
        JSAMPROW row = buffer + static_cast<std::size_t>(d->info.output_scanline) * rowBytes;
        if (jpeg_read_scanlines(&d->info, &row, 1) != 1)
            return 0;
    }
    jpeg_finish_decompress(&d->info);
    return d->err.damaged ? 0 : 1;
}

struct Encoder {
    jpeg_compress_struct info;
    ErrorManager err;
};

int Encode(Encoder* e, std::FILE* stream, const std::uint8_t* buffer, int width, int height,
           int components)
{
    if (setjmp(e->err.jump)) {
        jpeg_destroy_compress(&e->info);
        return 0;
    }
    jpeg_create_compress(&e->info);
    jpeg_stdio_dest(&e->info, stream);
    e->info.image_width = static_cast<JDIMENSION>(width);
    e->info.image_height = static_cast<JDIMENSION>(height);
    e->info.input_components = components;
    e->info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&e->info);
    jpeg_set_quality(&e->info, 100, TRUE);
    jpeg_start_compress(&e->info, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    while (e->info.next_scanline < e->info.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(buffer) + e->info.next_scanline * rowBytes;
        jpeg_write_scanlines(&e->info, &row, 1);
    }
    jpeg_finish_compress(&e->info);
    jpeg_destroy_compress(&e->info);
    return 1;
}

}  // namespace

void CJpegImage::OnJpegError(jpeg_common_struct* info)
{
    info->err->output_message(info);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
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
    std::FILE* stream = std::fopen(path.c_str(), "rb");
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
    if (!stream)
        return 0;
    auto decoder = std::make_unique<Decoder>();
    decoder->info.err = jpeg_std_error(&decoder->err.base);
    decoder->err.base.error_exit = OnJpegError;
    decoder->err.base.emit_message = OnWarning;
    decoder->err.damaged = 0;
    decoder->created = 0;

    const int started = StartDecoder(decoder.get(), stream, CDib::kMaxImageBytes);
    int ok = 0;
    if (started == 1) {
        const jpeg_decompress_struct& info = decoder->info;
        const std::uint64_t size = static_cast<std::uint64_t>(info.output_width) *
                                   info.output_height * info.output_components;
        std::unique_ptr<std::uint8_t[]> buffer;
        if (size > 0 && size <= CDib::kMaxImageBytes)
            buffer.reset(new (std::nothrow) std::uint8_t[size]);
        if (!buffer) {
            ShowWithPath(kJpegBufferMessage, nameForMessages);
        } else if (ReadLines(decoder.get(), buffer.get(),
                             static_cast<std::size_t>(info.output_width) *
                                 info.output_components)) {
            m_buffer = std::move(buffer);
            m_width = static_cast<int>(info.output_width);
            m_height = static_cast<int>(info.output_height);
            m_components = info.output_components;
            m_size = static_cast<std::size_t>(size);
            m_colorSpace = info.out_color_space;
            ok = 1;
        }
    } else if (started < 0) {
        ShowWithPath(kJpegBufferMessage, nameForMessages);
    }
    if (decoder->created)
        jpeg_destroy_decompress(&decoder->info);
    return ok;
}

int CJpegImage::Write(std::FILE* stream) const
{
    if (!m_buffer || m_size == 0 || !stream)
        return 0;
    if (m_components != 1 && m_components != 3)
        return 0;
    auto encoder = std::make_unique<Encoder>();
    encoder->info.err = jpeg_std_error(&encoder->err.base);
    encoder->err.base.error_exit = OnJpegError;
    encoder->err.damaged = 0;
    return Encode(encoder.get(), stream, m_buffer.get(), m_width, m_height, m_components) &&
                   !std::ferror(stream)
               ? 1
               : 0;
}

int CJpegImage::Write(const std::filesystem::path& path) const
{
    if (!m_buffer || m_size == 0)
        return 0;
    platform::AtomicFile out(path);
    if (!out.Open()) {
        ShowWithPath(kJpegOpenMessage, path);
        return 0;
    }
    if (!Write(out.Stream()))
        return 0;  // the target stays as it was
    return out.Commit() ? 1 : 0;
}
