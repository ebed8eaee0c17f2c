// TIFF files: reading pages into a CDib, and the page writer.

#include "image/Dib.h"
#include "image/DibStreams.h"
#include "image/FileIo.h"
#include "image/Tiff.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <map>
#include <string>

// A global switch read by WriteTiffBody. When it is nonzero, an 8, 24 or 32-bit image that carries
// a 16-bit sample plane is written as a 16-bit grey page taken from that plane.
int Tiff16BitOption = 1;
// The writer shared by multi-page output. Any single save closes it first through
// EndMultiPageOutput.
CTiffWriter theTiffWriter;

namespace {

// Called each time a single save has closed the shared writer; while it is null, nothing is
// called.
TiffSingleSaveHook g_singleSaveHook = nullptr;

// Decides whether 16-bit samples must have their bytes swapped between file order and memory order
// when they are read or written.
constexpr bool kHostLittleEndian = std::endian::native == std::endian::little;

// TIFF field types
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

// Directory entries and strip arrays beyond these are not pages we can trust.
constexpr std::uint32_t kMaxEntries = 4096;
// A BitsPerSample entry with more values than this gets bits -1, which the bit-count check then
// refuses.
constexpr int kMaxSampleValues = 8;

// Rows are read in chunks of about this size and finished while they are in the cache.
constexpr std::uint64_t kTiffChunkBytes = std::uint64_t(512) << 10;

// Code of a page whose layout the reader would get wrong (tiles and the like).
constexpr int kTiffDirectoryLayout = 11;

void ShowError(std::string_view text)
{
    platform::MessageBox(text, kImageErrorCaption, platform::Icon::Warning);
}

// Only the first "%s" in the message is replaced with the path; a message without one is returned
// unchanged.
std::string WithPath(std::string_view format, const std::filesystem::path& path)
{
    std::string text(format);
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path.string());
    return text;
}

// Reads two bytes in the file's byte order. In little order p[0] becomes the low byte, so the
// bytes 0x34 0x12 give 0x1234; in big order they give 0x3412.
std::uint16_t Word(const std::uint8_t* p, bool little)
{
    return little ? static_cast<std::uint16_t>(p[0] | p[1] << 8)
                  : static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t Dword(const std::uint8_t* p, bool little)
{
    return little
               ? static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24
               : static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                     static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// One 12-byte directory entry.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint8_t value[4] = {};
    // Marks an entry that was actually seen in the directory. Remembered array entries are read
    // only when this is set.
    bool present = false;
};

// Bytes per value for the two field types the reader accepts. Any other type gives 0, which makes
// ReadArray fail.
int TypeSize(std::uint16_t type)
{
    return type == kShort ? 2 : type == kLong ? 4 : 0;
}

// The single SHORT or LONG value of an entry; false when it is not one.
bool Scalar(const Entry& e, bool little, std::uint32_t& out)
{
    // A single SHORT stands in the first two value bytes of the entry, so Word reads those bytes
    // in either byte order.
    if (e.count != 1)
        return false;
    if (e.type == kShort)
        out = Word(e.value, little);
    else if (e.type == kLong)
        out = Dword(e.value, little);
    else
        return false;
    return true;
}

// The first `wanted` values of a SHORT or LONG array entry, from the entry itself when they fit
// in its four bytes, else from the offset it holds. The values must lie in the file: its size
// bounds what is allocated, whatever count the entry claims.
bool ReadArray(std::FILE* stream, const Entry& e, bool little, std::size_t wanted,
               std::vector<std::uint32_t>& out)
{
    const int size = TypeSize(e.type);
    if (size == 0)
        return false;
    // Never reads more values than the entry holds. Asking for the needed strips from a shorter
    // array therefore yields only count values, and the caller compares the sizes.
    wanted = std::min<std::size_t>(wanted, e.count);
    // Up to four bytes stand in the entry itself: two SHORTs or one LONG. A LONG that fits has
    // count 1, so its single value is read from the start of the value bytes.
    if (static_cast<std::uint64_t>(e.count) * size <= 4) {
        out.resize(wanted);
        for (std::size_t i = 0; i < wanted; ++i)
            out[i] = size == 2 ? Word(e.value + 2 * i, little) : Dword(e.value, little);
        return true;
    }
    const std::uint64_t offset = Dword(e.value, little);
    const long long fileSize = imageio::FileSize(stream);
    // The values must end inside the file. With a 1000-byte file and offset 900, at most 25 LONGs
    // or 50 SHORTs are allowed before the read is refused.
    if (fileSize < 0 || offset > static_cast<std::uint64_t>(fileSize) ||
        wanted > (static_cast<std::uint64_t>(fileSize) - offset) / size)
        return false;
    out.resize(wanted);
    std::vector<std::uint8_t> bytes(wanted * size);
    if (!imageio::ReadAt(stream, offset, bytes.data(), bytes.size()))
        return false;
    for (std::size_t i = 0; i < wanted; ++i)
        out[i] =
            size == 2 ? Word(bytes.data() + 2 * i, little) : Dword(bytes.data() + 4 * i, little);
    return true;
}

// A short read gives 0, the same value ReadTiffHeader treats as "no directory".
std::uint16_t ReadWord(std::FILE* stream, bool little)
{
    std::uint8_t b[2] = {};
    if (!stream || std::fread(b, 1, 2, stream) != 2)
        return 0;
    return Word(b, little);
}

std::uint32_t ReadDword(std::FILE* stream, bool little)
{
    std::uint8_t b[4] = {};
    if (!stream || std::fread(b, 1, 4, stream) != 4)
        return 0;
    return Dword(b, little);
}

void PutWord(std::uint8_t* p, std::uint16_t v, bool little)
{
    if (little) {
        p[0] = static_cast<std::uint8_t>(v);
        p[1] = static_cast<std::uint8_t>(v >> 8);
    } else {
        p[0] = static_cast<std::uint8_t>(v >> 8);
        p[1] = static_cast<std::uint8_t>(v);
    }
}

void PutDword(std::uint8_t* p, std::uint32_t v, bool little)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (little ? 8 * i : 24 - 8 * i));
}

// The bit counts a page may have after its samples are summed; 24 and 32 come from three or four
// 8-bit samples.
bool ValidReadBits(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 12 || bits == 16 || bits == 24 ||
           bits == 32;
}

// The bytes in one packed row, rounded up. For example, 5 pixels at 4 bits give (20 + 7) / 8 = 3.
std::uint64_t RowBytes(std::uint64_t width, int bits)
{
    return (width * static_cast<std::uint64_t>(bits) + 7) / 8;
}

// A run of file rows: `rows` rows from `offset`, `stride` bytes apart, for image rows
// firstRow, firstRow + 1, ...
struct Strip {
    std::uint64_t offset;
    std::uint32_t firstRow;
    std::uint32_t rows;
};

}  // namespace

// Installs the function that EndMultiPageOutput calls; passing null removes it.
void SetTiffSingleSaveHook(TiffSingleSaveHook hook)
{
    g_singleSaveHook = hook;
}

// ----- reading -------------------------------------------------------------------------------

std::uint16_t ReadWordLE(std::FILE* stream)
{
    return ReadWord(stream, true);
}
std::uint32_t ReadDwordLE(std::FILE* stream)
{
    return ReadDword(stream, true);
}
std::uint16_t ReadWordBE(std::FILE* stream)
{
    return ReadWord(stream, false);
}
std::uint32_t ReadDwordBE(std::FILE* stream)
{
    return ReadDword(stream, false);
}

std::uint32_t ReadTiffHeader(std::FILE* stream, int& littleEndian)
{
    // Any earlier error or end of file refuses the header. The stream is rewound because the
    // header is always at the start.
    if (!stream || std::ferror(stream) || std::feof(stream))
        return 0;
    if (std::fseek(stream, 0, SEEK_SET) != 0)
        return 0;
    std::uint8_t mark[2];
    if (std::fread(mark, 1, 2, stream) != 2)
        return 0;
    if (mark[0] == 'I' && mark[1] == 'I')
        littleEndian = 1;
    else if (mark[0] == 'M' && mark[1] == 'M')
        littleEndian = 0;
    else
        return 0;
    ReadWord(stream, littleEndian);  // the version, 42, is not checked
    const std::uint32_t offset = ReadDword(stream, littleEndian);
    // The result is the offset of the first directory. 0 means failure, so a header that points at
    // offset 0 also reads as "no directory".
    return std::ferror(stream) || std::feof(stream) ? 0 : offset;
}

int ReadTiffDirectory(std::FILE* stream, std::uint32_t offset, int littleEndian, TiffDirectory& d)
{
    // The directory is cleared first. Fields the file lacks then keep their defaults, and a
    // refusal leaves no values from an earlier page.
    d = TiffDirectory{};
    const bool little = littleEndian != 0;
    if (!stream || std::ferror(stream))
        return kTiffDirectoryUnreadable;
    const long long fileSize = imageio::FileSize(stream);
    std::uint8_t countBytes[2];
    // The entry count and all 12-byte entries must lie inside the file. A count above kMaxEntries
    // is refused before any entries are allocated.
    if (fileSize < 0 || offset == 0 || offset + 2ull > static_cast<unsigned long long>(fileSize) ||
        !imageio::ReadAt(stream, offset, countBytes, 2))
        return kTiffDirectoryUnreadable;
    const std::uint32_t count = Word(countBytes, little);
    if (count > kMaxEntries ||
        offset + 2ull + 12ull * count > static_cast<unsigned long long>(fileSize))
        return kTiffDirectoryUnreadable;
    std::vector<std::uint8_t> bytes(12 * static_cast<std::size_t>(count));
    if (!imageio::ReadAt(stream, offset + 2ull, bytes.data(), bytes.size()))
        return kTiffDirectoryUnreadable;

    // Entries whose values may lie elsewhere in the file are only remembered during the scan. They
    // are read after the loop, once the height and RowsPerStrip are known, so only the strips the
    // rows need are fetched.
    Entry bitsEntry, offsetsEntry, countsEntry, formatEntry;
    bool sawCompression = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes.data() + 12 * static_cast<std::size_t>(i);
        Entry e;
        e.tag = Word(p, little);
        e.type = Word(p + 2, little);
        e.count = Dword(p + 4, little);
        std::memcpy(e.value, p + 8, 4);
        e.present = true;
        std::uint32_t v = 0;
        // A scalar field is taken only when its entry holds exactly one SHORT or LONG; an entry of
        // any other shape leaves the field as it was.
        switch (e.tag) {
            case 256:
                if (Scalar(e, little, v))
                    d.width = v;
                break;
            case 257:
                if (Scalar(e, little, v))
                    d.height = v;
                break;
            case 258:
                bitsEntry = e;
                break;
            case 259:
                if (Scalar(e, little, v)) {
                    sawCompression = true;
                    d.fileCompression = static_cast<int>(v);
                }
                break;
            case 262:
                if (Scalar(e, little, v))
                    d.photometric = static_cast<int>(v);
                break;
            case 266:
                if (Scalar(e, little, v))
                    d.fillOrder = static_cast<int>(v);
                break;
            case 273:
                offsetsEntry = e;
                break;
            case 274:
                if (Scalar(e, little, v))
                    d.orientation = static_cast<int>(v);
                break;
            case 277:
                if (Scalar(e, little, v))
                    d.samplesPerPixel = static_cast<int>(std::min<std::uint32_t>(v, 65535));
                break;
            case 278:
                if (Scalar(e, little, v))
                    d.rowsPerStrip = v;
                break;
            case 279:
                countsEntry = e;
                break;
            case 284:
                if (Scalar(e, little, v))
                    d.planar = static_cast<int>(v);
                break;
            case 320:
                // Only the ColorMap's offset and count are kept here. Its values are read by
                // ReadTiff once the image exists.
                if (e.type == kShort) {
                    d.colorMapOffset = Dword(e.value, little);
                    d.colorMapCount = e.count;
                }
                break;
            case 322:
            case 323:
            case 324:
            case 325:
                // Any tile tag marks the page as tiled, and that ends the read before the strip
                // arrays are touched.
                d.tiled = true;
                break;
            case 338:
                d.extraSamples = static_cast<int>(std::min<std::uint32_t>(e.count, 65535));
                break;
            case 339:
                formatEntry = e;
                break;
            default:
                break;
        }
    }
    // A page without a compression tag counts as uncompressed. Both 1 and 32771 map to compression
    // 0, which ReadTiff reads as plain rows.
    if (!sawCompression)
        d.fileCompression = 1;
    d.compression = d.fileCompression == 1 || d.fileCompression == 32771 ? 0 : d.fileCompression;

    // BitsPerSample: one value, or the sum of the values of every sample.
    if (bitsEntry.present) {
        std::vector<std::uint32_t> values;
        // More than eight values cannot fit in sampleBits, so bits becomes -1 and the page is
        // refused later. By contrast, three values of 8 give sampleCount 3 and bits 24.
        if (bitsEntry.count > kMaxSampleValues) {
            d.bits = -1;
        } else if (bitsEntry.count == 1) {
            std::uint32_t v = 0;
            if (Scalar(bitsEntry, little, v)) {
                // Each value is capped at 1024, so the sum over at most eight samples stays small.
                d.bits = static_cast<int>(std::min<std::uint32_t>(v, 1024));
                d.sampleBits[0] = d.bits;
                d.sampleCount = 1;
            }
        } else if (ReadArray(stream, bitsEntry, little, bitsEntry.count, values)) {
            d.sampleCount = static_cast<int>(values.size());
            for (std::size_t i = 0; i < values.size(); ++i) {
                d.sampleBits[i] = static_cast<int>(std::min<std::uint32_t>(values[i], 1024));
                d.bits += d.sampleBits[i];
            }
        }
    }
    if (formatEntry.present) {
        std::vector<std::uint32_t> values;
        // Only the first SampleFormat value is read, and it stands for every sample.
        if (ReadArray(stream, formatEntry, little, 1, values) && !values.empty())
            d.sampleFormat = static_cast<int>(values[0]);
    }
    // An RGB image whose bit count is a single 8 is refused like a compressed one.
    if (d.bits == 8 && d.photometric == 2 && d.sampleCount == 1)
        d.compression = 7;

    if (d.tiled)
        return kTiffDirectoryLayout;

    // Rows per strip: as given; without the tag, one strip unless several offsets say how the
    // rows are shared out.
    std::uint32_t rowsPerStrip = d.rowsPerStrip;
    // Example: height 100 with three offsets and no RowsPerStrip gives (100 + 2) / 3 = 34 rows per
    // strip. The needed count below is then (100 + 33) / 34 = 3.
    if (rowsPerStrip == 0 && offsetsEntry.present && offsetsEntry.count > 1)
        rowsPerStrip = static_cast<std::uint32_t>(
            (static_cast<std::uint64_t>(d.height) + offsetsEntry.count - 1) / offsetsEntry.count);
    // A value of zero, or one larger than the height, means a single strip holding every row.
    if (rowsPerStrip == 0 || rowsPerStrip > d.height)
        rowsPerStrip = d.height;
    d.rowsPerStrip = rowsPerStrip;
    // The strip arrays, as far as the page's rows need them.
    const std::size_t needed =
        rowsPerStrip ? (static_cast<std::size_t>(d.height) + rowsPerStrip - 1) / rowsPerStrip : 0;
    if (offsetsEntry.present && offsetsEntry.count >= 1) {
        // An unreadable strip offset array refuses the page. An unreadable byte count array is
        // only dropped and treated as absent.
        if (!ReadArray(stream, offsetsEntry, little, std::max<std::size_t>(needed, 1),
                       d.stripOffsets))
            return kTiffDirectoryUnreadable;
        // stripOffset keeps the first offset. Without the tag it stays 0, which the size check
        // below refuses.
        d.stripOffset = d.stripOffsets.empty() ? 0 : d.stripOffsets[0];
        if (offsetsEntry.count == 1)
            d.stripOffsets.resize(1);
    }
    if (countsEntry.present && countsEntry.count >= 1 &&
        !ReadArray(stream, countsEntry, little, std::max<std::size_t>(needed, 1),
                   d.stripByteCounts))
        d.stripByteCounts.clear();

    // Width and height must fit in an int, because the image is made with int dimensions.
    if (d.stripOffset == 0 || d.width == 0 || d.height == 0 || d.width > INT32_MAX ||
        d.height > INT32_MAX)
        return kTiffDirectoryBadSize;
    if (!ValidReadBits(d.bits))
        return kTiffDirectoryBadBits;
    // Colour spaces the reader cannot show get their own codes so ReadTiff can name them. Other
    // photometric values pass here and are judged there.
    switch (d.photometric) {
        case 5:
            return kTiffDirectoryCmyk;
        case 6:
            return kTiffDirectoryYCbCr;
        case 8:
            return kTiffDirectoryLab;
        default:
            return kTiffDirectoryOk;
    }
}

std::vector<std::uint32_t> ListTiffPages(std::FILE* stream, int& littleEndian)
{
    std::vector<std::uint32_t> pages;
    // The header read sets littleEndian, which every later word of the walk needs.
    std::uint32_t offset = ReadTiffHeader(stream, littleEndian);
    const long long fileSize = imageio::FileSize(stream);
    if (offset == 0 || fileSize < 0)
        return pages;
    const bool little = littleEndian != 0;
    // Directories found so far, by their first byte, with the byte after them. Directories never
    // share bytes, so the file's size bounds their number (a cycle shares them too).
    std::map<std::uint64_t, std::uint64_t> taken;
    while (offset != 0) {
        std::uint8_t countBytes[2];
        if (offset + 2ull > static_cast<unsigned long long>(fileSize) ||
            !imageio::ReadAt(stream, offset, countBytes, 2))
            break;
        // The next-directory field follows the count and the entries. A directory at 8 with 10
        // entries has it at 8 + 2 + 120 = 130 and ends at 134.
        const std::uint64_t nextField = offset + 2ull + 12ull * Word(countBytes, little);
        std::uint8_t next[4];
        if (nextField + 4 > static_cast<unsigned long long>(fileSize) ||
            !imageio::ReadAt(stream, nextField, next, 4))
            break;
        const std::uint64_t end = nextField + 4;
        // A directory that overlaps any earlier one is refused. The first directory at or after it
        // must start at or past its end, and the one before it must end at or before its start. A
        // link pointing back to 8 therefore meets the directory at 8 and stops the walk.
        auto after = taken.lower_bound(offset);
        if ((after != taken.end() && after->first < end) ||
            (after != taken.begin() && std::prev(after)->second > offset))
            break;
        taken.emplace(offset, end);
        // Offsets are listed in chain order. A bad or looping link ends the list but keeps the
        // pages found before it.
        pages.push_back(offset);
        offset = Dword(next, little);
    }
    return pages;
}

int CDib::ReadTiff(const std::filesystem::path& path)
{
    Reset();
    std::FILE* file = platform::OpenRegularFile(path);
    if (!file) {
        ShowError(WithPath(kTiffOpenMessage, path));
        return 0;
    }
    int littleEndian = 1;
    // The header gives the byte order and the first directory's offset. 0 means the file is no
    // readable TIFF, and that is reported together with its path.
    const std::uint32_t offset = ReadTiffHeader(file, littleEndian);
    int ok = 0;
    if (offset == 0)
        ShowError(WithPath(kTiffBadDirectoryMessage, path));
    else
        ok = ReadTiff(file, littleEndian, offset);
    std::fclose(file);
    return ok;
}

int CDib::ReadTiff(std::FILE* stream, int littleEndian, std::uint32_t directoryOffset)
{
    Reset();
    TiffDirectory d;
    const int code = ReadTiffDirectory(stream, directoryOffset, littleEndian, d);
    // Each directory code has its own message. Any other code, including the tiled layout, shows
    // the layout message.
    switch (code) {
        case kTiffDirectoryOk:
            break;
        case kTiffDirectoryUnreadable:
            ShowError(kTiffReadMessage);
            return 0;
        case kTiffDirectoryBadSize:
            ShowError(kImageSizeMessage);
            return 0;
        case kTiffDirectoryBadBits:
            ShowError(kTiffColorCountMessage);
            return 0;
        case kTiffDirectoryCmyk:
            ShowError(kTiffCmykMessage);
            return 0;
        case kTiffDirectoryYCbCr:
            ShowError(kTiffYCbCrMessage);
            return 0;
        case kTiffDirectoryLab:
            ShowError(kTiffLabMessage);
            return 0;
        default:
            ShowError(kTiffLayoutMessage);
            return 0;
    }
    const bool little = littleEndian != 0;
    const int bits = d.bits;
    const bool rgb = d.photometric == 2;
    // A palette page is read with its map only when it has a ColorMap offset; photometric 3
    // without one is read without a map.
    const bool hasMap = d.photometric == 3 && d.colorMapOffset != 0;
    const std::uint32_t width = d.width, height = d.height;

    // Compressed pages are refused without a word: the loader then reads them through the
    // movie reader.
    if (d.compression != 0)
        return 0;
    // Pages this reader would get wrong are refused, never shown wrongly.
    bool readable = d.fillOrder == 1 && d.sampleFormat == 1;
    // Without SamplesPerPixel, an RGB page counts one sample per byte of its bit count, and any
    // other page counts one sample.
    const int samples = d.samplesPerPixel ? d.samplesPerPixel : (rgb ? bits / 8 : 1);
    // Separate planes are refused when there is more than one sample, because rows are read as
    // interleaved pixels.
    if (d.planar != 1 && samples > 1)
        readable = false;
    if (rgb) {
        // An RGB page needs three or four 8-bit samples that match its bit count. A grey or
        // palette page needs a single sample of at most 16 bits.
        readable = readable && (bits == 24 || bits == 32) && samples == bits / 8;
        for (int i = 0; i < d.sampleCount; ++i)
            readable = readable && d.sampleBits[i] == 8;
    } else {
        readable = readable && bits <= 16 && samples == 1 && d.sampleCount <= 1;
    }
    // A colour map holds 3 x 2^bits values; no palette page has more than 16 bits.
    if (hasMap && (bits > 16 || d.colorMapCount != 3u << bits))
        readable = false;
    if (!readable) {
        ShowError(kTiffLayoutMessage);
        return 0;
    }

    // The image: 12 and 16 bits show as 8 bits with the samples kept in the 16-bit plane,
    // 32 bits as 24.
    const int imageBits = bits == 12 || bits == 16 ? 8 : bits == 32 ? 24 : bits;
    // Orientations 5 to 8 swap width and height, so the turned image is size-checked as well.
    const bool across = d.orientation >= 5 && d.orientation <= 8;  // rows become columns
    // Both checks bound the memory the image will take before anything is allocated.
    if (StrideFor(width, imageBits) * height > kMaxImageBytes ||
        (across && StrideFor(height, imageBits) * width > kMaxImageBytes)) {
        ShowError(kImageSizeMessage);
        return 0;
    }

    // Where the rows are: one strip per RowsPerStrip rows at its own offset, or one run.
    const std::uint64_t rowBytes = RowBytes(width, bits);
    // fileStride starts as the packed row length and grows by one only for the word-aligned files
    // found below.
    std::uint64_t fileStride = rowBytes;
    const std::uint32_t rowsPerStrip = d.rowsPerStrip;
    // Example: height 100 with 34 rows per strip needs 3 strips, the last holding 100 - 68 = 32
    // rows.
    const std::size_t needed = (static_cast<std::size_t>(height) + rowsPerStrip - 1) / rowsPerStrip;
    std::vector<Strip> strips;
    // A single offset is taken to mean that every row is stored in one run, whatever RowsPerStrip
    // says.
    if (d.stripOffsets.size() == 1) {
        strips.push_back({d.stripOffset, 0, height});
    } else if (d.stripOffsets.size() >= needed) {
        for (std::size_t s = 0; s < needed; ++s) {
            const std::uint32_t first = static_cast<std::uint32_t>(s * rowsPerStrip);
            strips.push_back({d.stripOffsets[s], first, std::min(rowsPerStrip, height - first)});
        }
    } else {
        ShowError(kTiffLayoutMessage);
        return 0;
    }
    // Byte counts, when given, must cover the rows: less is compressed or cut-off data. Old
    // word-aligned files (compression 32771) pad odd rows to an even length.
    if (!d.stripByteCounts.empty()) {
        if (d.stripByteCounts.size() < strips.size()) {
            ShowError(kTiffLayoutMessage);
            return 0;
        }
        const std::uint64_t firstRows = strips[0].rows;
        // Example: rowBytes 5 and a first strip of 10 rows with byte count 60 means each row is
        // padded to 6 bytes.
        if (d.fileCompression == 32771 && (rowBytes & 1) &&
            d.stripByteCounts[0] == firstRows * (rowBytes + 1))
            fileStride = rowBytes + 1;
        for (std::size_t s = 0; s < strips.size(); ++s) {
            // The last row of a strip needs no padding, so a strip of r rows needs (r - 1) *
            // stride + rowBytes bytes.
            const std::uint64_t need = (strips[s].rows - 1) * fileStride + rowBytes;
            if (d.stripByteCounts[s] < need) {
                ShowError(kTiffLayoutMessage);
                return 0;
            }
        }
    }
    const long long fileSize = imageio::FileSize(stream);
    for (const Strip& s : strips) {
        // Every strip must end inside the file. An unknown file size (-1) refuses the page.
        const std::uint64_t end = s.offset + (s.rows - 1) * fileStride + rowBytes;
        if (fileSize < 0 || end > static_cast<std::uint64_t>(fileSize)) {
            ShowError(kTiffLayoutMessage);
            return 0;
        }
    }
    // Strips that follow one another in the file are read in one go.
    std::vector<Strip> runs;
    for (const Strip& s : strips) {
        if (!runs.empty()) {
            Strip& last = runs.back();
            // Two strips merge when the second continues both the image rows and the file bytes of
            // the first. A file written one row per strip and stored contiguously is therefore
            // read as a single run.
            if (last.firstRow + last.rows == s.firstRow &&
                last.offset + static_cast<std::uint64_t>(last.rows) * fileStride == s.offset) {
                last.rows += s.rows;
                continue;
            }
        }
        runs.push_back(s);
    }

    // The image is made at the file's width and height and is turned only afterwards.
    if (!Recreate(static_cast<int>(width), static_cast<int>(height), imageBits))
        return 0;
    if (m_colorCount) {
        SetColorTable(nullptr, 0);
        if (hasMap) {
            // ColorMap: 2^bits reds, then greens, then blues; the first table-length of each.
            const std::uint64_t tableBytes = 2ull << bits;
            std::vector<std::uint8_t> values(2 * static_cast<std::size_t>(m_colorCount));
            for (int channel = 0; channel < 3; ++channel) {
                if (!imageio::ReadAt(stream, d.colorMapOffset + channel * tableBytes, values.data(),
                                     values.size())) {
                    Reset();
                    ShowError(kTiffReadMessage);
                    return 0;
                }
                for (int i = 0; i < m_colorCount; ++i) {
                    // Only the high byte of each 16-bit map value is kept.
                    const std::uint8_t high =
                        static_cast<std::uint8_t>(Word(&values[2 * i], little) >> 8);
                    RGBQUAD& q = m_colorTable[i];
                    (channel == 0 ? q.rgbRed : channel == 1 ? q.rgbGreen : q.rgbBlue) = high;
                }
            }
        }
        ApplyGreyTest();
    }
    if (!CreateUnclearedSection()) {
        Reset();
        return 0;
    }

    // The rows are read as the file holds them and turned afterwards.
    auto imageRow = [](std::uint32_t fileRow) { return static_cast<int>(fileRow); };
    // Photometric 0 stores white as 0, so the samples are inverted to show as usual.
    const bool inverted = d.photometric == 0;
    // 12 and 16-bit samples without a map go to the 16-bit plane, and the 8-bit view is made from
    // that plane.
    const bool toPlane = (bits == 12 || bits == 16) && !hasMap;
    if (toPlane && !AllocateUnclearedSamples16()) {
        Reset();
        return 0;
    }

    bool ok = true;
    bool rendered = false;  // the 8-bit view of the plane is made
    // The direct path takes 1 to 8 bits and plain 16 bits. 12 bits, 24 and 32-bit RGB, and 16-bit
    // palette pages go through the buffer.
    if (bits <= 8 || (bits == 16 && !hasMap)) {
        // Straight into the rows: the packed pixels, or the 16-bit samples into the plane. Each
        // chunk of rows is finished (byte order, inversion and, when no turn follows, the 8-bit
        // view) while it is still in the cache.
        const bool swap = bits == 16 && little != kHostLittleEndian;
        const bool turned = d.orientation >= 2 && d.orientation <= 8;
        // The 8-bit view is made chunk by chunk only when no turn follows. A turned page gets its
        // view once, after TurnAsTagged.
        rendered = toPlane && !turned;
        auto finish = [&](std::uint32_t first, std::uint32_t count) {
            for (std::uint32_t r = first; r < first + count; ++r) {
                // Inverting whole bytes also flips packed 1 and 4-bit pixels, because every bit of
                // the byte belongs to some pixel.
                if (bits <= 8 && inverted) {
                    std::uint8_t* row = RowPtr(static_cast<int>(r));
                    for (std::uint64_t i = 0; i < rowBytes; ++i)
                        row[i] = static_cast<std::uint8_t>(~row[i]);
                } else if (bits == 16 && (swap || inverted)) {
                    std::uint16_t* row = Row16(static_cast<int>(r));
                    if (swap)
                        for (std::uint32_t c = 0; c < width; ++c)
                            row[c] = static_cast<std::uint16_t>(row[c] << 8 | row[c] >> 8);
                    if (inverted)
                        for (std::uint32_t c = 0; c < width; ++c)
                            row[c] = static_cast<std::uint16_t>(~row[c]);
                }
            }
            if (rendered)
                Render16To8(static_cast<int>(first), static_cast<int>(count));
        };
        auto rowAt = [&](std::uint32_t fileRow) -> void* {
            const int r = imageRow(fileRow);
            return bits == 16 ? static_cast<void*>(Row16(r)) : static_cast<void*>(RowPtr(r));
        };
        // Example: a 3000-byte stride gives 524288 / 3000 = 174 rows per chunk; a stride larger
        // than 512 KiB still gives one row.
        const std::uint32_t chunkRows = static_cast<std::uint32_t>(
            std::max<std::uint64_t>(1, kTiffChunkBytes / std::max<std::uint64_t>(fileStride, 1)));
        for (const Strip& run : runs) {
            for (std::uint32_t done = 0; ok && done < run.rows;) {
                const std::uint32_t n = std::min(chunkRows, run.rows - done);
                const std::uint32_t first = run.firstRow + done;
                // Each chunk starts done * fileStride bytes into its run, so the pad bytes of
                // word-aligned rows are skipped by the stride.
                ok = imageio::ReadRowsAt(
                    stream, run.offset + done * fileStride, n, rowBytes, fileStride,
                    [&](std::size_t i) { return rowAt(first + static_cast<std::uint32_t>(i)); });
                if (ok)
                    finish(first, n);
                done += n;
            }
            // A failed read stops every run, and the image is then dropped with the layout
            // message.
            if (!ok)
                break;
        }
    } else {
        // Through a buffer of whole rows, converted row by row.
        const std::size_t chunkRows = std::max<std::size_t>(
            1, (std::size_t(1) << 18) / std::max<std::uint64_t>(fileStride, 1));
        std::vector<std::uint8_t> buffer;
        for (const Strip& run : runs) {
            for (std::uint32_t done = 0; ok && done < run.rows;) {
                const std::uint32_t n =
                    static_cast<std::uint32_t>(std::min<std::size_t>(chunkRows, run.rows - done));
                // The buffer ends at the last row's data, not at its padding, which matches the
                // end check made for each strip.
                const std::size_t bytes = static_cast<std::size_t>((n - 1) * fileStride + rowBytes);
                buffer.resize(bytes);
                ok = imageio::ReadAt(stream, run.offset + done * fileStride, buffer.data(), bytes);
                for (std::uint32_t i = 0; ok && i < n; ++i) {
                    const std::uint8_t* in = buffer.data() + i * fileStride;
                    const int r = imageRow(run.firstRow + done + i);
                    // RGB samples are stored red first, while the image keeps blue first. The step
                    // skips a fourth sample.
                    if (bits == 24 || bits == 32) {
                        const int step = bits / 8;
                        std::uint8_t* out = RowPtr(r);
                        for (std::uint32_t c = 0; c < width; ++c, in += step, out += 3) {
                            out[0] = in[2];
                            out[1] = in[1];
                            out[2] = in[0];
                        }
                    } else if (bits == 12) {
                        // pairs of samples in three bytes
                        auto sample = [&](std::uint32_t c) -> unsigned {
                            const std::uint8_t* p = in + 3 * (c / 2);
                            // Two 12-bit samples share three bytes: the bytes AB CD EF give 0xABC
                            // for the even sample and 0xDEF for the odd one.
                            return c & 1 ? (p[1] & 0x0Fu) << 8 | p[2] : p[0] << 4 | p[1] >> 4;
                        };
                        if (hasMap) {
                            std::uint8_t* out = RowPtr(r);
                            for (std::uint32_t c = 0; c < width; ++c)
                                out[c] = static_cast<std::uint8_t>(sample(c));
                        } else {
                            std::uint16_t* out = Row16(r);
                            for (std::uint32_t c = 0; c < width; ++c)
                                out[c] = static_cast<std::uint16_t>(inverted ? 4095 - sample(c)
                                                                             : sample(c));
                        }
                    } else {  // 16 bits with a colour map: the low byte is the index
                        std::uint8_t* out = RowPtr(r);
                        for (std::uint32_t c = 0; c < width; ++c)
                            out[c] = in[2 * c + (little ? 0 : 1)];
                    }
                }
                done += n;
            }
            if (!ok)
                break;
        }
    }
    if (!ok) {
        Reset();
        ShowError(kTiffLayoutMessage);
        return 0;
    }
    // The orientation is applied only once every row is in. If the turned image cannot be made,
    // the image is dropped.
    if (!TurnAsTagged(d.orientation)) {
        Reset();
        return 0;
    }
    // The view of a turned plane, or of any 12-bit page, is made here in one pass.
    if (toPlane && !rendered)
        Render16To8();
    return 1;
}

int CDib::TurnAsTagged(int orientation)
{
    // 1, and values the tag does not define: the first row is the top, its first pixel the left.
    if (orientation < 2 || orientation > 8 || !m_pixels)
        return 1;
    const int w = GetWidth(), h = GetHeight(), bits = GetBitCount();
    const bool across = orientation >= 5;
    const std::size_t fromStride = m_stride;
    // The old pixels and plane are moved out and kept alive until the copy ends, while the image
    // is rebuilt at its new size.
    const std::unique_ptr<std::uint8_t[]> from = std::move(m_pixels);
    const std::unique_ptr<std::uint16_t[]> fromPlane = std::move(m_samples16);
    m_bits = nullptr;
    // Orientations 5 to 8 swap the dimensions, so a 4 by 3 image becomes 3 wide and 4 tall.
    m_header->biWidth = across ? h : w;
    m_header->biHeight = across ? w : h;
    m_header->biSizeImage = 0;
    ComputeMetrics();
    if (!CreateSection() || (fromPlane && !AllocateSamples16()))
        return 0;
    if (orientation == 4) {  // bottom row first: whole rows turned over
        for (int r = 0; r < h; ++r) {
            // The image is not turned across here, so the new stride equals the old one and whole
            // rows copy unchanged.
            std::memcpy(RowPtr(h - 1 - r), from.get() + r * fromStride, m_stride);
            if (fromPlane)
                std::copy_n(fromPlane.get() + r * fromStride, m_stride, Row16(h - 1 - r));
        }
        return 1;
    }
    // mask picks out one pixel's bits: 1 for 1 bit and 15 for 4 bits; only the packed case uses
    // it.
    const unsigned mask = (1u << std::min(bits, 8)) - 1;
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* in = from.get() + r * fromStride;
        for (int c = 0; c < w; ++c) {
            int row = r, column = c;
            // Each case gives where pixel (r, c) goes. Example for orientation 6 with w 4 and h 3:
            // pixel (0, 0) lands in row 0, column 2, so the first file row becomes the right-hand
            // column.
            switch (orientation) {
                case 2:
                    column = w - 1 - c;
                    break;
                case 3:
                    row = h - 1 - r;
                    column = w - 1 - c;
                    break;
                case 5:
                    row = c;
                    column = r;
                    break;
                case 6:
                    row = c;
                    column = h - 1 - r;
                    break;
                case 7:
                    row = w - 1 - c;
                    column = h - 1 - r;
                    break;
                default:  // 8
                    row = w - 1 - c;
                    column = r;
                    break;
            }
            std::uint8_t* out = RowPtr(row);
            if (bits == 24) {
                std::memcpy(out + 3 * static_cast<std::size_t>(column), in + 3 * c, 3);
            } else if (bits == 8) {
                out[column] = in[c];
            } else {  // 1 or 4 bits, the first pixel in the high bits
                const int inBit = c * bits, outBit = column * bits;
                const unsigned v = (in[inBit / 8] >> (8 - bits - inBit % 8)) & mask;
                // Packed pixels are ORed into place, so the new rows must start at zero. Example
                // at 4 bits, column 3: outBit is 12, so the pixel goes into byte 1 shifted by 8 -
                // 4 - 4 = 0, the low nibble.
                out[outBit / 8] |= static_cast<std::uint8_t>(v << (8 - bits - outBit % 8));
            }
            if (fromPlane)
                Row16(row)[column] = fromPlane[r * fromStride + c];
        }
    }
    return 1;
}

// ----- writing -------------------------------------------------------------------------------

void WriteWordLE(std::FILE* stream, std::uint16_t value)
{
    std::uint8_t b[2];
    PutWord(b, value, true);
    // Write failures are not reported here; callers check ferror on the stream afterwards.
    std::fwrite(b, 1, 2, stream);
}

void WriteDwordLE(std::FILE* stream, std::uint32_t value)
{
    std::uint8_t b[4];
    PutDword(b, value, true);
    std::fwrite(b, 1, 4, stream);
}

void WriteWordBE(std::FILE* stream, std::uint16_t value)
{
    std::uint8_t b[2];
    PutWord(b, value, false);
    std::fwrite(b, 1, 2, stream);
}

void WriteDwordBE(std::FILE* stream, std::uint32_t value)
{
    std::uint8_t b[4];
    PutDword(b, value, false);
    std::fwrite(b, 1, 4, stream);
}

CTiffWriter::CTiffWriter() = default;

CTiffWriter::~CTiffWriter()
{
    Close();
}

// Any earlier output is closed first. If the header cannot be written, the new atomic file is
// abandoned.
int CTiffWriter::Open(const std::filesystem::path& path, int byteOrder)
{
    Close();
    auto file = std::make_unique<platform::AtomicFile>(path);
    if (!file->Open()) {
        ShowError(WithPath(kTiffOpenMessage, path));
        return 0;
    }
    m_file = std::move(file);
    if (!Begin(m_file->Stream(), byteOrder)) {
        Abandon();
        return 0;
    }
    return 1;
}

// Writes the 8-byte header with a zero first-directory link. TiffLinkOffset then marks that link
// at 4, and TiffNextIfdOffset marks where the first page starts at 8. m_completeEnd also starts at
// 8, so truncating to it keeps only the header.
int CTiffWriter::Begin(std::FILE* stream, int byteOrder)
{
    m_stream = stream;
    m_pages = 0;
    m_littleEndian = byteOrder == 1 ? 1 : 0;
    if (!m_stream || std::fseek(m_stream, 0, SEEK_SET) != 0) {
        ShowError(kTiffHeaderWriteMessage);
        return 0;
    }
    std::fwrite(m_littleEndian ? "II" : "MM", 1, 2, m_stream);
    TiffWriteWord(42);
    TiffLinkOffset = std::ftell(m_stream);
    TiffWriteDword(0);
    TiffNextIfdOffset = std::ftell(m_stream);
    m_completeEnd = TiffNextIfdOffset;
    if (std::ferror(m_stream)) {
        ShowError(kTiffHeaderWriteMessage);
        return 0;
    }
    return 1;
}

// Commits the file only when this writer opened it; a writer begun on a caller's stream just lets
// go of that stream. Both offsets return to their positions in a fresh header.
int CTiffWriter::Close()
{
    int ok = 1;
    if (m_file) {
        ok = m_file->Commit() ? 1 : 0;
        m_file.reset();
    }
    m_stream = nullptr;
    TiffLinkOffset = 4;
    TiffNextIfdOffset = 8;
    return ok;
}

void CTiffWriter::Abandon()
{
    if (m_file) {
        m_file->Abandon();
        m_file.reset();
    }
    m_stream = nullptr;
    TiffLinkOffset = 4;
    TiffNextIfdOffset = 8;
}

int CTiffWriter::CloseWithCompletePages()
{
    // Pages are kept only if at least one page completed and the file can be cut back to the end
    // of the last complete page.
    bool kept = m_file && m_pages > 0 && m_file->TruncateTo(m_completeEnd);
    if (kept) {
        // A page that failed after linking itself in must not stay in the chain.
        kept = std::fseek(m_stream, static_cast<long>(TiffLinkOffset), SEEK_SET) == 0;
        TiffWriteDword(0);
        kept = kept && std::fflush(m_stream) == 0 && !std::ferror(m_stream);
    }
    const int pages = m_pages;
    // Returns the number of complete pages kept. It returns 0 when nothing is kept, after the file
    // is abandoned.
    if (kept && Close())
        return pages;
    Abandon();
    return 0;
}

int CTiffWriter::FailPage(std::string_view message)
{
    // The target path is taken before closing, because the writer lets go of the file there.
    const std::string target = m_file ? m_file->Target().string() : std::string();
    std::string text(message);
    if (const int kept = CloseWithCompletePages())
        text += platform::Format(kTiffPagesKeptMessage.data(), target.c_str(), kept);
    ShowError(text);
    return 0;
}

void CTiffWriter::TiffWriteWord(std::uint16_t value)
{
    (m_littleEndian ? WriteWordLE : WriteWordBE)(m_stream, value);
}

void CTiffWriter::TiffWriteDword(std::uint32_t value)
{
    (m_littleEndian ? WriteDwordLE : WriteDwordBE)(m_stream, value);
}

// counter tallies the entries, so the directory's count word can be patched afterwards.
void CTiffWriter::TiffWriteEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                 std::uint32_t value, int& counter)
{
    ++counter;
    std::uint8_t b[12] = {};
    const bool little = m_littleEndian != 0;
    PutWord(b, tag, little);
    PutWord(b + 2, type, little);
    PutDword(b + 4, count, little);
    // A SHORT that stands in the entry fills its first two bytes; anything else is four bytes.
    if (type == kShort && count == 1)
        PutWord(b + 8, static_cast<std::uint16_t>(value), little);
    else
        PutDword(b + 8, value, little);
    std::fwrite(b, 1, 12, m_stream);
}

int CTiffWriter::WriteTiffDirectory(int width, int height, int bits, int compression,
                                    std::uint32_t stripOffset, std::uint32_t colorMapOffset)
{
    // Return codes: 0 when the directory is written, 2 on a stream or seek failure, 6 for an empty
    // size.
    if (!m_stream || std::ferror(m_stream))
        return 2;
    if (width <= 0 || height <= 0)
        return 6;
    if (std::fseek(m_stream, static_cast<long>(TiffNextIfdOffset), SEEK_SET) != 0)
        return 2;
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(RowBytes(width, bits));
    const std::uint32_t arrays = static_cast<std::uint32_t>(TiffNextIfdOffset);
    const std::uint32_t h = static_cast<std::uint32_t>(height);
    const bool rgb = bits == 24 || bits == 32;
    const int samples = bits / 8;
    std::vector<std::uint8_t> block;
    const bool little = m_littleEndian != 0;
    // Before the directory comes, for RGB, the BitsPerSample values (8 per sample). Otherwise it
    // is one strip per row: the offset array, then the byte count array.
    if (rgb) {
        block.resize(2 * samples);
        for (int i = 0; i < samples; ++i)
            PutWord(&block[2 * i], 8, little);
    } else {
        block.resize(8 * static_cast<std::size_t>(h));
        for (std::uint32_t i = 0; i < h; ++i) {
            // Example: 3000-byte rows starting at stripOffset 2494 get the offsets 2494, 5494 and
            // 8494.
            PutDword(&block[4 * i], stripOffset + i * rowBytes, little);
            PutDword(&block[4 * (h + i)], rowBytes, little);
        }
    }
    std::fwrite(block.data(), 1, block.size(), m_stream);
    m_directoryStart = std::ftell(m_stream);
    int n = 0;
    TiffWriteWord(0);  // the entry count, written once the entries are counted
    if (rgb) {
        // Entries go in ascending tag order. Their number must match what WriteTiffBody counted to
        // place the colour map and the pixels: 10 or 11 for RGB, 12 for palette, 11 for grey.
        TiffWriteEntry(255, kLong, 1, 1, n);
        TiffWriteEntry(256, kLong, 1, static_cast<std::uint32_t>(width), n);
        TiffWriteEntry(257, kLong, 1, h, n);
        // Three or four SHORTs do not fit in the entry, so it points at the values written at
        // arrays.
        TiffWriteEntry(258, kShort, samples, arrays, n);
        TiffWriteEntry(259, kShort, 1, static_cast<std::uint32_t>(compression), n);
        TiffWriteEntry(262, kShort, 1, 2, n);
        TiffWriteEntry(273, kLong, 1, stripOffset, n);
        TiffWriteEntry(277, kLong, 1, samples, n);
        TiffWriteEntry(279, kLong, 1, rowBytes * h, n);
        TiffWriteEntry(284, kShort, 1, 1, n);
        if (samples == 4)
            TiffWriteEntry(338, kShort, 1, 0, n);  // the fourth sample is no alpha
    } else {
        const bool indexed = bits != 16;
        TiffWriteEntry(256, kLong, 1, static_cast<std::uint32_t>(width), n);
        TiffWriteEntry(257, kLong, 1, h, n);
        TiffWriteEntry(258, kShort, 1, static_cast<std::uint32_t>(bits), n);
        TiffWriteEntry(259, kShort, 1, static_cast<std::uint32_t>(compression), n);
        TiffWriteEntry(262, kShort, 1, indexed ? 3 : 1, n);
        // One row keeps its offset and byte count in the entries themselves.
        TiffWriteEntry(273, kLong, h, h == 1 ? stripOffset : arrays, n);
        TiffWriteEntry(274, kShort, 1, 1, n);
        TiffWriteEntry(277, kLong, 1, 1, n);
        TiffWriteEntry(278, kLong, 1, 1, n);
        TiffWriteEntry(279, kLong, h, h == 1 ? rowBytes : arrays + 4 * h, n);
        TiffWriteEntry(284, kShort, 1, 1, n);
        if (indexed)
            TiffWriteEntry(320, kShort, 3u << bits, colorMapOffset, n);
    }
    // The position of this page's next-directory field, which a following page is linked through.
    m_directoryNextField = std::ftell(m_stream);
    TiffWriteDword(0);
    const long end = std::ftell(m_stream);
    // Seeks back to the count word, then to the end, so later writes continue after the directory.
    std::fseek(m_stream, static_cast<long>(m_directoryStart), SEEK_SET);
    TiffWriteWord(static_cast<std::uint16_t>(n));
    std::fseek(m_stream, end, SEEK_SET);
    return std::ferror(m_stream) ? 2 : 0;
}

int CDib::WriteTiffBody(CTiffWriter& writer) const
{
    std::FILE* stream = writer.Stream();
    const int width = GetWidth(), height = GetHeight();
    if (!stream || std::ferror(stream))
        return writer.FailPage(kTiffHeaderWriteMessage);
    if (width <= 0 || height <= 0)
        return writer.FailPage(kImageSizeMessage);
    int bits = GetBitCount();
    // A frame made 24-bit for figures or a channel still carries its 16-bit samples.
    if (Tiff16BitOption && m_samples16 && (bits == 8 || bits == 24 || bits == 32))
        bits = 16;
    // Pages we write: 1/4/8-bit palette, 16-bit grey from the sample plane, 24/32-bit RGB.
    const bool supported = m_bits && !IsCompressed() &&
                           (((bits == 1 || bits == 4 || bits == 8) && m_colorCount > 0) ||
                            (bits == 16 && m_samples16) || bits == 24 || bits == 32);
    // An unsupported image fails the page. Through FailPage, the writer's file is closed with only
    // its earlier complete pages.
    if (!supported)
        return writer.FailPage(kTiffBodyWriteMessage);
    const bool indexed = bits <= 8;
    const bool rgb = bits >= 24;
    const std::uint64_t rowBytes = RowBytes(width, bits);
    // These entry counts must match what WriteTiffDirectory writes; if they differ, the colour map
    // and the pixels land at the wrong offsets.
    const std::uint64_t entries = rgb ? (bits == 32 ? 11 : 10) : (indexed ? 12 : 11);
    const std::uint64_t arrays = rgb ? 2ull * (bits / 8) : 8ull * height;
    const std::uint64_t directoryStart = writer.TiffNextIfdOffset + arrays;
    // Layout example for a first 8-bit palette page of 100 rows: the arrays take 800 bytes, so the
    // directory starts at 808. The colour map is at 808 + 2 + 144 + 4 = 958, followed by 1536 map
    // bytes, and the pixels start at 2494.
    const std::uint64_t colorMapOffset = directoryStart + 2 + 12 * entries + 4;
    const std::uint64_t colorMapBytes = indexed ? 6ull << bits : 0;
    const std::uint64_t firstRow = colorMapOffset + colorMapBytes;
    const std::uint64_t end = firstRow + rowBytes * height;
    // Offsets are 32-bit: a page that would end beyond 4 GiB cannot be written.
    if (end > 0xFFFFFFFFull)
        return writer.FailPage(kTiffBodyWriteMessage);
    switch (writer.WriteTiffDirectory(width, height, bits, 1, static_cast<std::uint32_t>(firstRow),
                                      indexed ? static_cast<std::uint32_t>(colorMapOffset) : 0)) {
        case 0:
            break;
        case 6:
            return writer.FailPage(kImageSizeMessage);
        default:
            return writer.FailPage(kTiffHeaderWriteMessage);
    }

    const bool little = writer.m_littleEndian != 0;
    if (indexed) {
        // All reds, then all greens, then all blues, each 8-bit value in the high byte; entries
        // beyond the table are black.
        const std::size_t entriesPerTable = std::size_t(1) << bits;
        // The map holds 2^bits entries per channel, so it takes 6 << bits bytes: 1536 for 8 bits.
        std::vector<std::uint8_t> map(colorMapBytes, 0);
        const auto value = [](std::uint8_t component) {
            // A component goes into the high byte, so 0xFF becomes 0xFF00.
            return static_cast<std::uint16_t>(component << 8);
        };
        for (int i = 0; i < m_colorCount && static_cast<std::size_t>(i) < entriesPerTable; ++i) {
            const RGBQUAD& q = m_colorTable[i];
            PutWord(&map[2 * i], value(q.rgbRed), little);
            PutWord(&map[2 * (entriesPerTable + i)], value(q.rgbGreen), little);
            PutWord(&map[2 * (2 * entriesPerTable + i)], value(q.rgbBlue), little);
        }
        // Flushed here, so a failure is told as the colour map's.
        if (std::fwrite(map.data(), 1, map.size(), stream) != map.size() ||
            std::fflush(stream) != 0)
            return writer.FailPage(kTiffPaletteWriteMessage);
    }

    bool ok = true;
    const std::size_t rows = static_cast<std::size_t>(height);
    const std::size_t rowSize = static_cast<std::size_t>(rowBytes);
    // Palette rows, and 16-bit samples already in file byte order, are written straight from
    // memory.
    if (indexed || (bits == 16 && little == kHostLittleEndian)) {
        // The rows as they are in memory, gathered by the kernel in a few calls.
        ok = imageio::WriteRows(stream, rows, rowSize, [&](std::size_t r) {
            return indexed ? RowPtr(static_cast<int>(r))
                           : reinterpret_cast<const std::uint8_t*>(Row16(static_cast<int>(r)));
        });
    } else {
        // Rows converted into a buffer of about a megabyte, written in one call each.
        const std::size_t perChunk = std::max<std::size_t>(1, (std::size_t(1) << 20) / rowSize);
        // Example: a 3000-byte row gives 1048576 / 3000 = 349 rows per chunk. For small images the
        // buffer shrinks to the number of rows.
        std::vector<std::uint8_t> out(std::min(perChunk, rows) * rowSize);
        // The step follows the image's own bit count, 3 or 4 bytes per pixel, not the page's bits.
        const int inStep = GetBitCount() / 8;
        for (std::size_t first = 0; ok && first < rows; first += perChunk) {
            const std::size_t count = std::min(perChunk, rows - first);
            for (std::size_t i = 0; i < count; ++i) {
                const int r = static_cast<int>(first + i);
                std::uint8_t* o = out.data() + i * rowSize;
                if (bits == 16) {
                    const std::uint16_t* in = Row16(r);
                    for (int c = 0; c < width; ++c, o += 2)
                        PutWord(o, in[c], little);
                } else {
                    const std::uint8_t* in = RowPtr(r);
                    // Memory holds blue first, and the file gets red first.
                    for (int c = 0; c < width; ++c, in += inStep) {
                        *o++ = in[2];
                        *o++ = in[1];
                        *o++ = in[0];
                        if (bits == 32)
                            *o++ = 255;  // opaque, for readers that take the fourth sample as alpha
                    }
                }
            }
            ok = std::fwrite(out.data(), 1, count * rowSize, stream) == count * rowSize;
        }
        ok = ok && std::fflush(stream) == 0;  // a failure is told as the pixels'
    }
    if (!ok || std::ferror(stream))
        return writer.FailPage(kTiffBodyWriteMessage);
    // The page is complete: only now link it into the chain.
    if (std::fseek(stream, static_cast<long>(writer.TiffLinkOffset), SEEK_SET) != 0)
        return writer.FailPage(kTiffHeaderWriteMessage);
    // Because the link is written after the pixels, a failure before this point leaves the chain
    // of earlier pages untouched.
    writer.TiffWriteDword(static_cast<std::uint32_t>(directoryStart));
    if (std::fseek(stream, static_cast<long>(end), SEEK_SET) != 0 || std::ferror(stream))
        return writer.FailPage(kTiffHeaderWriteMessage);
    // The next page links through this page's next-directory field.
    writer.TiffLinkOffset = writer.m_directoryNextField;
    // m_completeEnd marks how far truncation keeps this page. An odd end such as 2495 makes the
    // next page start at 2496.
    writer.m_completeEnd = static_cast<long long>(end);
    // The next page's directory starts on a word boundary, as TIFF asks.
    writer.TiffNextIfdOffset = static_cast<long long>(end + (end & 1));
    ++writer.m_pages;
    return 1;
}

namespace {

// A single save ends any multi-page output in progress.
void EndMultiPageOutput()
{
    // The shared writer is closed, committing its pages, before any single save.
    theTiffWriter.Close();
    if (g_singleSaveHook)
        g_singleSaveHook();
}

}  // namespace

// Writes onto the caller's stream from its start. With no file of its own, the writer keeps no
// pages when a page fails.
int WriteTiffStream(const CDib& image, std::FILE* stream, int byteOrder)
{
    EndMultiPageOutput();
    CTiffWriter writer;
    if (!writer.Begin(stream, byteOrder))
        return 0;
    return image.WriteTiffBody(writer) ? 1 : 0;
}

int CDib::WriteTiff(const std::filesystem::path& path, int byteOrder) const
{
    EndMultiPageOutput();
    CTiffWriter writer;
    if (!writer.Open(path, byteOrder))
        return 0;
    if (!WriteTiffBody(writer))
        return 0;  // the writer has dropped the file
    // The file takes the target's place only at Close, so a failed commit is reported as a write
    // failure.
    if (!writer.Close()) {
        ShowError(kTiffBodyWriteMessage);
        return 0;
    }
    return 1;
}
