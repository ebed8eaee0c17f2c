// BMP files: reading into the image's own memory, writing, and RLE re-encoding.

#include "image/Dib.h"

#include "image/DibStreams.h"
#include "image/FileIo.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <vector>

namespace {

// The BMP file header: 'BM', the file size at byte 2, two reserved 16-bit words, and the pixel
// data offset at byte 10, all little-endian.
constexpr std::size_t kFileHeaderBytes = 14;
// Header blocks beyond this (header, masks, table and any gap before the pixels) are not BMPs
// we can trust.
constexpr std::uint32_t kMaxHeaderBlock = 1 << 20;

// Assembles the value byte by byte, so it depends neither on the host's byte order nor on
// alignment.
std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void PutLe16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Bytes left in the file from its current position; -1 when it cannot be told.
long long BytesLeft(std::FILE* file)
{
    const long here = std::ftell(file);
    const long long size = imageio::FileSize(file);
    // A failed ftell or a position past the reported size gives -1, which the reader treats as an
    // unknown length and so never as data cut short.
    return here < 0 || size < here ? -1 : size - here;
}

// Reads `count` rows of `rowBytes` from the file position into rows that `rowAt` gives, in file
// order, and leaves the position after them.
template <typename RowAt>
bool ReadRows(std::FILE* file, std::size_t count, std::size_t rowBytes, RowAt rowAt)
{
    const long pos = std::ftell(file);
    if (pos < 0)
        return false;
    // Reads at the absolute offset taken from ftell; each file row goes to the buffer rowAt
    // returns for its index, which lets the caller turn bottom-up files over.
    if (!imageio::ReadRowsAt(file, static_cast<std::uint64_t>(pos), count, rowBytes, rowBytes,
                             rowAt))
        return false;
    // The position is set past the rows explicitly, so any later read continues after the pixels.
    return std::fseek(file, pos + static_cast<long>(count * rowBytes), SEEK_SET) == 0;
}

using imageio::WriteRows;

bool ValidBitCount(int bits)
{
    // The depths the reader accepts; any other, such as 0 or 2, refuses the file.
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// --- RLE ----------------------------------------------------------------------------------

// Decodes an RLE8 / RLE4 stream into top-row-first rows; false on a malformed stream.
bool DecodeRle(const std::uint8_t* in, std::size_t size, bool four, int width, int height,
               std::uint8_t* rows, std::size_t stride)
{
    std::size_t i = 0;
    int x = 0, y = 0;  // y counts from the bottom row, as the stream does
    // Stores one pixel at column x of stream row y and moves x on; pixels beyond the width or
    // above the top row are dropped, so a delta or an overlong run cannot write outside the rows.
    // In RLE4 an even x sets the high nibble and an odd x the low one: x = 5 changes the low
    // nibble of byte 2.
    auto put = [&](int value) {
        if (x < width && y < height) {
            // Stream row 0 is the bottom row, stored last: with height 4, y = 0 lands in row 3.
            std::uint8_t* row = rows + static_cast<std::size_t>(height - 1 - y) * stride;
            if (four) {
                std::uint8_t& b = row[x / 2];
                b = (x & 1) ? static_cast<std::uint8_t>((b & 0xF0) | (value & 0x0F))
                            : static_cast<std::uint8_t>((b & 0x0F) | (value << 4));
            } else {
                row[x] = static_cast<std::uint8_t>(value);
            }
        }
        ++x;
    };
    // Codes are byte pairs; a single byte left at the end is ignored.
    while (i + 1 < size) {
        std::uint8_t count = in[i], value = in[i + 1];
        i += 2;
        // An encoded run of count pixels; in RLE4 the pair's two nibbles alternate, high first, so
        // 5, 0x12 gives 1 2 1 2 1.
        if (count) {
            for (int k = 0; k < count; ++k)
                put(four ? ((k & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            // A delta needs two more bytes: columns to move right, then rows to move up.
            if (i + 1 >= size)
                return false;
            x += in[i];
            y += in[i + 1];
            i += 2;
        } else {  // absolute run of `value` pixels
            // An absolute run of value pixels; RLE4 packs two per byte, so 5 pixels take 3 bytes,
            // and the stream is refused if they are not all there.
            std::size_t bytes = four ? (value + 1u) / 2 : value;
            if (i + bytes > size)
                return false;
            for (int k = 0; k < value; ++k)
                put(four ? ((k & 1) ? in[i + k / 2] & 0x0F : in[i + k / 2] >> 4) : in[i + k]);
            // Absolute data is padded to an even byte count: 3 bytes move i on by 4.
            i += (bytes + 1) & ~std::size_t(1);
        }
        // y may equal height after the end-of-line of the top row; any further row means the
        // stream is malformed.
        if (y > height)
            return false;
    }
    return true;  // a stream without its end mark keeps what it drew
}

int PixelAt(const std::uint8_t* row, int x, bool four)
{
    // A pixel's index: its byte at 8 bits; at 4 bits the high nibble for an even x and the low one
    // for an odd x.
    return four ? ((x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4) : row[x];
}

// Encodes top-row-first rows as an RLE8 / RLE4 stream (bottom row first).
std::vector<std::uint8_t> EncodeRle(const std::uint8_t* rows, std::size_t stride, int width,
                                    int height, bool four)
{
    std::vector<std::uint8_t> out;
    // Only a capacity guess; the vector grows as the stream needs.
    out.reserve(static_cast<std::size_t>(width) * height / 2 + 64);
    // Rows are written bottom row first, the order in which DecodeRle counts them.
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = rows + static_cast<std::size_t>(y) * stride;
        int x = 0;
        while (x < width) {
            // A run: the same pixel (RLE8) or the same alternating pair (RLE4).
            int run = 1;
            // In RLE4 a run is an alternating pair: each pixel is compared with x or x + 1 by the
            // parity of its distance, so 1 2 1 2 1 3 gives a run of 5. Runs stop at 255, the
            // largest count a byte holds.
            if (four) {
                while (x + run < width && run < 255 &&
                       PixelAt(row, x + run, true) == PixelAt(row, x + (run & 1), true))
                    ++run;
            } else {
                while (x + run < width && run < 255 && row[x + run] == row[x])
                    ++run;
            }
            // An encoded pair is written for three or more pixels, for a run that ends the row,
            // and when fewer than three pixels are left, because an absolute stretch of 1 or 2
            // would read as the escapes 0 1 (end of bitmap) and 0 2 (delta).
            if (run >= 3 || x + run == width || width - x < 3) {
                int first = PixelAt(row, x, four);
                // For RLE4 the pair byte holds the first two pixels, a single pixel repeated in
                // both nibbles; RLE8 uses only first.
                int second = run > 1 ? PixelAt(row, x + 1, four) : first;
                out.push_back(static_cast<std::uint8_t>(run));
                out.push_back(static_cast<std::uint8_t>(four ? (first << 4 | second) : first));
                x += run;
                continue;
            }
            // A literal stretch until the next run of three (at least 3 pixels, at most 255).
            int n = 0;
            // The stretch grows until, at 3 or more pixels, a run would start: three equal bytes
            // at 8 bits, or at 4 bits a pair that repeats over the next four pixels.
            while (x + n < width && n < 255) {
                if (x + n + 2 < width) {
                    bool repeat = four ? (PixelAt(row, x + n, true) == PixelAt(row, x + n + 2, true) &&
                                          n + 3 < width - x &&
                                          PixelAt(row, x + n + 1, true) == PixelAt(row, x + n + 3, true))
                                       : (row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2]);
                    if (repeat && n >= 3)
                        break;
                }
                ++n;
            }
            // At least 3 for the escape rule, at most what is left; this branch is reached only
            // with three or more pixels left, so the minimum cannot undo the maximum.
            n = std::max(n, 3);
            n = std::min(n, width - x);
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(n));
            std::size_t bytes = four ? (n + 1u) / 2 : static_cast<std::size_t>(n);
            for (std::size_t b = 0; b < bytes; ++b) {
                if (four) {
                    int hi = PixelAt(row, x + 2 * static_cast<int>(b), true);
                    // An odd count leaves the low nibble of the last byte 0.
                    int lo = x + 2 * static_cast<int>(b) + 1 < x + n
                                 ? PixelAt(row, x + 2 * static_cast<int>(b) + 1, true)
                                 : 0;
                    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
                } else {
                    out.push_back(row[x + b]);
                }
            }
            // Padding to an even byte count, as the decoder's rounding expects: 5 RLE8 pixels are
            // written as 0, 5, five bytes and one 0.
            if (bytes & 1)
                out.push_back(0);
            x += n;
        }
        out.push_back(0);
        out.push_back(y == 0 ? 1 : 0);  // end of line, or end of bitmap after the top row
    }
    return out;
}

}  // namespace

// Reads a BMP from the file's position into owned memory with rows top first. keepCompressed keeps
// bottom-up RLE8/RLE4 data encoded as read; shortPixelsAllowed takes plain pixel data cut short by
// the file's end and leaves the missing bytes zero. badStart ends true only when the file is null
// or its first 14 bytes cannot be read or lack 'BM'.
int CDib::ReadBmpCommon(std::FILE* file, bool keepCompressed, bool& badStart,
                        bool shortPixelsAllowed)
{
    Reset();
    badStart = true;
    if (!file)
        return 0;
    std::uint8_t fileHeader[kFileHeaderBytes];
    if (std::fread(fileHeader, 1, kFileHeaderBytes, file) != kFileHeaderBytes ||
        fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return 0;
    badStart = false;
    const std::uint32_t offBits = Le32(fileHeader + 10);
    // The offset must leave room for the 14-byte file header and a 40-byte info header, so
    // anything below 54 is refused.
    if (offBits < kFileHeaderBytes + sizeof(BITMAPINFOHEADER) || offBits > kMaxHeaderBlock)
        return 0;
    // The block is everything between the file header and the pixels (info header, masks, table
    // and any gap), so reading it leaves the file at the pixel data.
    std::vector<std::uint8_t> block(offBits - kFileHeaderBytes);
    if (std::fread(block.data(), 1, block.size(), file) != block.size())
        return 0;

    const std::uint32_t headerSize = Le32(block.data());
    // Larger info headers are accepted; only their first 40 bytes are used.
    if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > block.size())
        return 0;
    BITMAPINFOHEADER in;
    std::memcpy(&in, block.data(), sizeof in);
    // A negative height marks rows stored top first.
    const bool topDown = in.biHeight < 0;
    // INT32_MIN is refused because its negation overflows.
    if (in.biWidth <= 0 || in.biHeight == 0 || in.biHeight == INT32_MIN ||
        !ValidBitCount(in.biBitCount))
        return 0;
    const int width = in.biWidth;
    const int height = topDown ? -in.biHeight : in.biHeight;

    // Bit fields: the three masks follow a 40-byte header, or lie inside a larger one.
    bool bitFields = in.biCompression == BI_BITFIELDS;
    std::uint32_t masks[3] = {0, 0, 0};
    std::size_t tableStart = headerSize;
    if (bitFields) {
        if (headerSize == sizeof(BITMAPINFOHEADER)) {
            // After a 40-byte header the block must also hold the 12 mask bytes, and the table
            // then starts behind them.
            if (block.size() < headerSize + 12)
                return 0;
            tableStart += 12;
        }
        for (int k = 0; k < 3; ++k)
            masks[k] = Le32(block.data() + 40 + 4 * k);
    }
    bool rle = (in.biCompression == BI_RLE8 && in.biBitCount == 8) ||
               (in.biCompression == BI_RLE4 && in.biBitCount == 4);
    // Besides plain RGB, only 16-bit bit fields with any masks, 32-bit bit fields with the
    // standard masks, and bottom-up RLE when keepCompressed is set are accepted, so the section
    // reader refuses RLE files.
    if (in.biCompression != BI_RGB) {
        bool accepted = (bitFields && in.biBitCount == 16) ||
                        (bitFields && in.biBitCount == 32 && masks[0] == 0x00FF0000 &&
                         masks[1] == 0x0000FF00 && masks[2] == 0x000000FF) ||
                        (keepCompressed && rle && !topDown);
        if (!accepted)
            return 0;
    }
    if (bitFields && in.biBitCount == 32)
        bitFields = false;  // the standard masks are the plain 32-bit layout

    // The colour table: only images of up to 8 bits have one, of at most 2^bits entries.
    int colours = 0;
    // biClrUsed 0 means the full 2^bits entries, so an 8-bit file gets 256. Depths above 8 keep no
    // table whatever biClrUsed says, since the block is skipped as a whole.
    if (in.biBitCount <= 8) {
        const std::uint32_t most = 1u << in.biBitCount;
        colours = static_cast<int>(in.biClrUsed ? in.biClrUsed : most);
        if (in.biClrUsed > most)
            return 0;
    }
    // The table must lie inside the block that was read.
    if (tableStart + 4 * static_cast<std::size_t>(colours) > block.size())
        return 0;

    // The stride rounds each row up to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes,
    // stored as 12. StrideFor gives 0 for a width too large.
    const std::uint64_t stride = StrideFor(width, in.biBitCount);
    const std::uint64_t pixelBytes = stride * static_cast<std::uint64_t>(height);
    if (stride == 0 || pixelBytes > kMaxImageBytes) {
        platform::MessageBox(kImageSizeMessage, kImageErrorCaption, platform::Icon::Warning);
        return 0;
    }
    const bool keepRle = rle && keepCompressed;
    // Kept RLE data is sized by biSizeImage, which must be set and within the limit; plain data is
    // the stride times the height.
    const std::uint64_t dataBytes = keepRle ? in.biSizeImage : pixelBytes;
    long long left = BytesLeft(file);
    if (keepRle && (dataBytes == 0 || dataBytes > kMaxImageBytes))
        return 0;
    // Pixel data that stops short: refused, or read as far as it goes with the rest black.
    const bool cutShort = left >= 0 && static_cast<std::uint64_t>(left) < dataBytes;
    // Encoded data is never taken short; plain data only when shortPixelsAllowed is set.
    if (cutShort && (keepRle || !shortPixelsAllowed))
        return 0;

    // An in-memory block of a 40-byte header, the masks of a 16-bit bit-field image, the table.
    const std::size_t maskBytes = bitFields ? 12 : 0;
    // The block in memory is always a 40-byte header, then the 12 mask bytes only for 16-bit bit
    // fields, then the table.
    const std::size_t blockSize = sizeof(BITMAPINFOHEADER) + maskBytes + 4 * colours;
    m_headerBlock = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[blockSize]());
    if (!m_headerBlock)
        return 0;
    m_header = reinterpret_cast<BITMAPINFOHEADER*>(m_headerBlock.get());
    *m_header = in;
    // The stored header is normalised: size 40, a positive height because the rows are kept top
    // first, BI_RGB unless masks or kept RLE data need another compression, and biClrUsed equal to
    // the table's entries.
    m_header->biSize = sizeof(BITMAPINFOHEADER);
    m_header->biHeight = height;
    m_header->biCompression = keepRle ? in.biCompression : (bitFields ? BI_BITFIELDS : BI_RGB);
    m_header->biSizeImage = keepRle ? static_cast<std::uint32_t>(dataBytes) : 0;
    m_header->biClrUsed = m_header->biClrImportant = static_cast<std::uint32_t>(colours);
    m_colorCount = colours;
    // An image with a table is indexed; one without is direct colour.
    m_pixelKind = colours ? 1 : 3;
    ComputeMetrics();
    m_stride = static_cast<std::size_t>(stride);
    // Masks sit in front of the table in memory as in the file (ComputeMetrics skips them).
    if (bitFields)
        for (int k = 0; k < 3; ++k)
            PutLe32(m_headerBlock.get() + sizeof(BITMAPINFOHEADER) + 4 * k, masks[k]);
    if (colours) {
        std::memcpy(m_colorTable, block.data() + tableStart, 4 * static_cast<std::size_t>(colours));
        ApplyGreyTest();
    }
    // A 16-bit image gets kind 1 with the colour flag 1, so neither IsGrey nor IsColour holds and
    // most pixel operations refuse it, while PixelColor still reads it through its masks.
    if (in.biBitCount == 16) {
        m_pixelKind = 1;
        m_colorFlag = 1;
    }

    // Pixels start at bfOffBits, where the block ended.
    auto pixels =
        cutShort ? std::unique_ptr<std::uint8_t[]>(
                       new (std::nothrow) std::uint8_t[std::max<std::uint64_t>(dataBytes, 1)]())
                 : std::unique_ptr<std::uint8_t[]>(
                       new (std::nothrow) std::uint8_t[std::max<std::uint64_t>(dataBytes, 1)]);
    // The buffer is zeroed only for cut-short data, so what the file lacks stays zero; a complete
    // read fills every byte.
    if (!pixels) {
        Reset();
        return 0;
    }
    m_imageBytes = static_cast<std::size_t>(dataBytes);
    bool ok;
    if (keepRle) {
        ok = std::fread(pixels.get(), 1, m_imageBytes, file) == m_imageBytes;
    } else {
        std::uint8_t* base = pixels.get();
        const std::size_t rowBytes = m_stride;
        const std::size_t rows = static_cast<std::size_t>(height);
        // Maps a file row to a stored row: in a bottom-up file of height 4, file row 0 is stored
        // as row 3.
        auto rowAt = [&](std::size_t fileRow) {
            std::size_t r = topDown ? fileRow : rows - 1 - fileRow;
            return base + r * rowBytes;
        };
        if (cutShort) {
            // Whole rows first, then what is left of the next file row: a stride of 12 with 30
            // bytes left gives two rows and 6 bytes of the third.
            const std::size_t whole = static_cast<std::size_t>(left) / rowBytes;
            const std::size_t rest = static_cast<std::size_t>(left) % rowBytes;
            ok = ReadRows(file, whole, rowBytes, rowAt) &&
                 (rest == 0 || std::fread(rowAt(whole), 1, rest, file) == rest);
        } else {
            ok = ReadRows(file, rows, rowBytes, rowAt);
        }
    }
    if (!ok) {
        Reset();
        return 0;
    }
    // The image takes the buffer over only after a complete read.
    AdoptPixels(std::move(pixels));
    return 1;
}

int CDib::ReadBmpSection(std::FILE* file)
{
    // Accepts pixel data cut short and refuses RLE files; beyond the size message it shows
    // nothing.
    bool badStart = false;
    return ReadBmpCommon(file, false, badStart, true);
}

int CDib::ReadBmp(std::FILE* file)
{
    bool badStart = false;
    // Keeps RLE data encoded and refuses short pixel data; any failure also shows "Read error".
    if (ReadBmpCommon(file, true, badStart))
        return 1;
    platform::MessageBox("Read error");
    return 0;
}

int CDib::ReadBmpFile(const std::filesystem::path& path)
{
    // A file that cannot be opened still leaves the image reset, as a failed read does.
    std::FILE* file = platform::OpenRegularFile(path);
    if (!file) {
        Reset();
        return 0;
    }
    int ok = ReadBmpSection(file);
    std::fclose(file);
    return ok;
}

int CDib::AttachBmpFile(const std::filesystem::path& path)
{
    Reset();
    struct stat st {};
    std::FILE* file = platform::OpenRegularFile(path);
    // A file that cannot be opened or measured is reported as empty too.
    if (!file || fstat(fileno(file), &st) != 0 || st.st_size == 0) {
        if (file)
            std::fclose(file);
        platform::MessageBox("Empty bitmap file");
        return 0;
    }
    bool badStart = false;
    // Short pixel data and RLE files are refused here.
    int ok = ReadBmpCommon(file, false, badStart);
    std::fclose(file);
    if (!ok) {
        platform::MessageBox("Invalid bitmap file");
        return 0;
    }
    return 1;
}

int CDib::WriteBmp(std::FILE* file) const
{
    if (!file || !m_header || !m_bits) {
        platform::MessageBox("write error");
        return 0;
    }
    const bool masks = m_header->biCompression == BI_BITFIELDS;
    // On disk the header block is the 40-byte header, the 12 masks of a bit-field image and the
    // table: an 8-bit image with 256 entries gives 1064 bytes and puts the pixels at offset 1078.
    const std::uint32_t headerBytes =
        static_cast<std::uint32_t>(sizeof(BITMAPINFOHEADER) + (masks ? 12 : 0) + 4 * m_colorCount);
    const std::uint32_t offBits = static_cast<std::uint32_t>(kFileHeaderBytes) + headerBytes;
    std::uint8_t fileHeader[kFileHeaderBytes] = {'B', 'M'};
    PutLe32(fileHeader + 2, offBits + static_cast<std::uint32_t>(m_imageBytes));
    PutLe16(fileHeader + 6, 0);
    PutLe16(fileHeader + 8, 0);
    PutLe32(fileHeader + 10, offBits);

    // The written header copies the image's, so its positive height marks the rows as bottom-up,
    // the order they are written below.
    BITMAPINFOHEADER out = *m_header;
    out.biSize = sizeof(BITMAPINFOHEADER);
    out.biSizeImage = static_cast<std::uint32_t>(m_imageBytes);
    // Masks and table are written as they sit in memory after the 40-byte header.
    bool ok = std::fwrite(fileHeader, 1, sizeof fileHeader, file) == sizeof fileHeader &&
              std::fwrite(&out, 1, sizeof out, file) == sizeof out &&
              std::fwrite(m_headerBlock.get() + sizeof(BITMAPINFOHEADER), 1,
                          headerBytes - sizeof(BITMAPINFOHEADER), file) ==
                  headerBytes - sizeof(BITMAPINFOHEADER);
    if (ok) {
        if (IsCompressed()) {
            // RLE data is written as kept, already in stream order.
            ok = std::fwrite(m_bits, 1, m_imageBytes, file) == m_imageBytes;
        } else {
            const std::size_t rows = static_cast<std::size_t>(GetHeight());
            // File row 0 is the image's bottom row.
            ok = WriteRows(file, rows, m_stride,
                           [&](std::size_t fileRow) { return RowPtr(static_cast<int>(rows - 1 - fileRow)); });
        }
    }
    // ferror also catches a failure of an earlier write on the stream.
    if (!ok || std::ferror(file)) {
        platform::MessageBox("write error");
        return 0;
    }
    return 1;
}

int CDib::SaveAsMappedBmp(const std::filesystem::path& path) const
{
    if (!m_header || !m_bits)
        return 0;
    // WriteBmp reports its own failures; a failed open or commit returns 0 with no message here.
    platform::AtomicFile out(path);
    if (!out.Open())
        return 0;
    if (!WriteBmp(out.Stream()))
        return 0;
    return out.Commit() ? 1 : 0;
}

int CDib::Compress(int compress)
{
    const int bits = GetBitCount();
    if (!m_bits || (bits != 4 && bits != 8))
        return 0;
    const bool four = bits == 4;
    if (compress) {
        // Compressing data that is already compressed does nothing and succeeds.
        if (IsCompressed())
            return 1;
        std::vector<std::uint8_t> stream =
            EncodeRle(m_bits, m_stride, GetWidth(), GetHeight(), four);
        // The stream is empty only for an image without rows.
        if (stream.empty()) {
            platform::MessageBox("Driver can't do compression");
            return 0;
        }
        auto data = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[stream.size()]);
        if (!data) {
            platform::MessageBox("Unable to compress this DIB");
            return 0;
        }
        std::memcpy(data.get(), stream.data(), stream.size());
        // The 16-bit plane is dropped with the plain rows, since encoded pixels cannot be
        // addressed.
        m_samples16.reset();
        AdoptPixels(std::move(data));
        // The stream's length becomes the image size that WriteBmp writes out as it is.
        m_imageBytes = stream.size();
        m_header->biCompression = four ? BI_RLE4 : BI_RLE8;
        m_header->biSizeImage = static_cast<std::uint32_t>(m_imageBytes);
        return 1;
    }
    if (!IsCompressed())
        return 1;
    const std::uint64_t stride = StrideFor(GetWidth(), bits);
    const std::uint64_t bytes = stride * static_cast<std::uint64_t>(GetHeight());
    if (stride == 0 || bytes > kMaxImageBytes)
        return 0;
    // Zeroed so that pixels the stream skips by a delta or an end mark stay index 0; a failed
    // decode leaves the image compressed.
    auto rows = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]());
    if (!rows ||
        !DecodeRle(m_bits, m_imageBytes, four, GetWidth(), GetHeight(), rows.get(), stride)) {
        platform::MessageBox("Unable to compress this DIB");
        return 0;
    }
    // ComputeMetrics runs only after the header is back to BI_RGB and the plain rows are in place.
    m_header->biCompression = BI_RGB;
    m_header->biSizeImage = 0;
    AdoptPixels(std::move(rows));
    ComputeMetrics();
    return 1;
}

// The file is opened as the document opens an output: one that cannot be created or replaced
// gets the document's report of a file that could not be opened, one whose new bytes cannot
// take its place the report of a failed save, each naming the file, and the file stays as it
// was. A failure while writing is told by the writer of the type.
int CDib::SaveByType(const std::filesystem::path& path, int components, int type,
                     int tiffByteOrder) const
{
    // Other types are refused before the file is opened.
    if (type < 1 || type > 3)
        return 0;
    platform::AtomicFile out(path);
    if (!out.Open()) {
        platform::ReportLoadFailure(path);
        return 0;
    }
    const int written = type == 1   ? WriteBmp(out.Stream())
                        : type == 2 ? WriteJpegStream(*this, out.Stream(), components)
                                    : WriteTiffStream(*this, out.Stream(), tiffByteOrder);
    if (!written) {
        // Abandoning keeps the existing file as it was.
        out.Abandon();
        // The BMP and TIFF writers have told what failed; the JPEG encoder tells nothing.
        if (type == 2)
            platform::ReportSaveFailure(path);
        return 0;
    }
    if (!out.Commit()) {
        platform::ReportSaveFailure(path);
        return 0;
    }
    return 1;
}
