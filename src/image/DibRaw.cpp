// Raw files: Bayer mosaic frames and the raw 8-bit formats.

#include "image/Dib.h"
#include "image/FileIo.h"
#include "image/Imgcb.h"
#include "image/KVRBayer.h"
#include "platform/AtomicFile.h"
#include "platform/Ui.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The largest frame ReadBayerFrame accepts, and the frame ReadBayer reads. The row buffer in
// ReadBayerFrame is sized by this width, so the limit also bounds how far its writes can go.
constexpr int kBayerWidth = 512;
constexpr int kBayerHeight = 384;

// Shows the text in a warning box under the image error caption. Every refusal in this file uses
// it except those in ReadRawPlane, which call the message box directly.
void ShowError(std::string_view text)
{
    platform::MessageBox(text, kImageErrorCaption, platform::Icon::Warning);
}

// The bytes of an open file, -1 when they cannot be told.
long long FileBytes(std::FILE* file)
{
    // A regular file takes its size from fstat. Any other stream falls back to seeking to its end
    // and back, which restores the read position, or gives -1 when any of those seeks fails.
    struct stat st {};
    const int fd = fileno(file);
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_size;
    const off_t at = ftello(file);
    if (at < 0 || fseeko(file, 0, SEEK_END) != 0)
        return -1;
    const off_t end = ftello(file);
    return fseeko(file, at, SEEK_SET) == 0 ? end : -1;
}

}  // namespace

int CDib::ReadBayer(const std::filesystem::path& path)
{
    Reset();
    std::FILE* file = platform::OpenRegularFile(path);
    if (!file) {
        ShowError("エラー: " + path.string() + " が開きません。\n");
        return 0;
    }
    // The file is closed whatever the outcome, and the fixed-size reader's 1 or 0 is passed on.
    const int ok = ReadBayer(file);
    std::fclose(file);
    return ok;
}

int CDib::ReadBayer(std::FILE* file)
{
    return ReadBayerFrame(file, kBayerWidth, kBayerHeight);
}

int CDib::ReadBayerFrame(std::FILE* file, int width, int height)
{
    Reset();
    // A frame must be at least 2 by 2 and no larger than the fixed frame, because the row buffer
    // below holds only kBayerWidth values.
    if (!file || width < 2 || height < 2 || width > kBayerWidth || height > kBayerHeight)
        return 0;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // A file too short for the frame is refused before the frame is allocated.
    const long long size = imageio::FileSize(file);
    const long position = std::ftell(file);
    // When the size or the position cannot be told, this check is skipped and the short read below
    // refuses the file instead. Example: a 512 by 384 frame needs 196608 bytes after the current
    // position.
    if (size >= 0 && position >= 0 && static_cast<unsigned long long>(size - position) < count) {
        ShowError(kImageSizeMessage);
        return 0;
    }
    std::vector<std::uint8_t> samples(count);
    if (std::fread(samples.data(), 1, count, file) != count || std::ferror(file)) {
        ShowError(kImageSizeMessage);
        return 0;
    }
    // The five signature bytes follow the samples directly. Only the two accepted marks let the
    // frame through, and anything else is refused before any image is made.
    char signature[5] = {};
    if (std::fread(signature, 1, 5, file) != 5 ||
        (std::memcmp(signature, "EK BA", 5) != 0 && std::memcmp(signature, "RO BA", 5) != 0)) {
        ShowError(kBayerSignatureMessage);
        return 0;
    }
    KVRBayer_Green green(samples.data(), width, height, 0);
    if (!green.IsValid()) {
        ShowError(kBayerConversionMessage);
        return 0;
    }
    if (!Recreate(width, height, 8))
        return 0;
    SetColorTable(nullptr, 0);
    if (!CreateSection()) {
        Reset();
        return 0;
    }
    std::int16_t values[kBayerWidth];
    for (int d = 0; d < height; ++d) {
        green.SampleRow(values, 0.0f, static_cast<float>(d), static_cast<float>(width),
                        static_cast<float>(d + 1), width);
        std::uint8_t* row = RowPtr(d);
        for (int c = 0; c < width; ++c) {
            const int w = values[c];
            // Each converted value is clamped at plus or minus 16384 and scaled by 1/128 around
            // 128. For example, -200 gives -1 + 128 = 127, 256 gives 130, and 16384 or more gives
            // 255.
            row[c] = w <= -16384 ? 0 : w >= 16384 ? 255 : static_cast<std::uint8_t>(w / 128 + 128);
        }
    }
    return 1;
}

int CDib::ReadRawPlane(std::FILE* file, const CImgcb& format)
{
    // The image was made for the format: 8 bits with a 256-entry table, of its size.
    if (!m_header || m_colorCount != 256 || m_bits || GetBitCount() != 8 ||
        GetWidth() != format.m_width || GetHeight() != format.m_height || format.m_width <= 0 ||
        format.m_height <= 0 || format.m_headerSize < 0)
        return 0;
    // A file too short for the format is refused before its pixels are allocated: a format
    // may describe a gigabyte.
    const long long bytes = file ? FileBytes(file) : -1;
    // The file must hold the header plus one byte per pixel. When its size cannot be told (-1),
    // this check is skipped and a short read is left to the row reader. Example: 640 by 480 with a
    // 512-byte header needs 307712 bytes.
    if (bytes >= 0 &&
        static_cast<std::uint64_t>(bytes) < static_cast<std::uint64_t>(format.m_headerSize) +
                                                static_cast<std::uint64_t>(format.m_width) *
                                                    static_cast<std::uint64_t>(format.m_height)) {
        Reset();
        platform::MessageBox(kRawReadMessage);
        return 0;
    }
    SetColorTable(nullptr, 0);
    if (!CreateSection())
        return 0;
    const int height = format.m_height;
    // Direction 0 stores the top row first. Any other value puts file row r into image row height
    // - 1 - r, so the first file row of a 480-row image lands in row 479.
    const bool topDown = format.m_direction == 0;
    const std::size_t width = static_cast<std::size_t>(format.m_width);
    const bool ok =
        file && imageio::ReadRowsAt(file, static_cast<std::uint64_t>(format.m_headerSize),
                                    static_cast<std::size_t>(height), width, width,
                                    [&](std::size_t fileRow) {
                                        const int r = static_cast<int>(fileRow);
                                        return RowPtr(topDown ? r : height - 1 - r);
                                    });
    if (!ok) {
        Reset();
        platform::MessageBox(kRawReadMessage);
        return 0;
    }
    return 1;
}
