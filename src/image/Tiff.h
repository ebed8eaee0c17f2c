#pragma once
// TIFF files: the header, directory and page-walk readers, and the one TIFF writer.
//
// Reading: uncompressed 1/4/8/12/16-bit grey or palette and 24/32-bit RGB pages, strips where
// their offsets say (CDib::ReadTiff). Writing: one page per call, appended to the file the
// writer holds, so a caller can build a multi-page file page by page (CDib::WriteTiffBody);
// CDib::WriteTiff saves a single-page file.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

class CDib;
namespace platform {
class AtomicFile;
}

// 16-bit grey output for images that have a 16-bit sample plane (dialog 275); 1 at start, not
// kept in the profile.
extern int Tiff16BitOption;

// The texts the TIFF code shows (caption "error!").
inline constexpr std::string_view kTiffOpenMessage = "エラー: %s が開きません。\n";
inline constexpr std::string_view kTiffBadDirectoryMessage =
    "Invalid Image File Directory in %s \n";
inline constexpr std::string_view kTiffReadMessage = "読込に失敗しました。\n";
inline constexpr std::string_view kTiffColorCountMessage = "色数が異常です。\n";
inline constexpr std::string_view kTiffCmykMessage = "未対応カラーモード[CMYK]です。\n";
inline constexpr std::string_view kTiffYCbCrMessage = "未対応カラーモード[YCbCr]です。\n";
inline constexpr std::string_view kTiffLabMessage = "未対応カラーモード[CIELab]です。\n";
inline constexpr std::string_view kTiffLayoutMessage =
    "イメージデータ部のファイル形式が異なります。\n";
inline constexpr std::string_view kTiffHeaderWriteMessage = "書出に失敗しました。ヘッダー\n";
inline constexpr std::string_view kTiffPaletteWriteMessage = "書出に失敗しました。パレット\n";
inline constexpr std::string_view kTiffBodyWriteMessage = "書出に失敗しました。イメージ本体\n";
// Follows a page's write failure when the file was closed with the pages before it.
inline constexpr std::string_view kTiffPagesKeptMessage =
    "%s は書出済みの %d ページで閉じました。\n";

// ----- reading -------------------------------------------------------------------------------

std::uint16_t ReadWordLE(std::FILE* stream);
std::uint32_t ReadDwordLE(std::FILE* stream);
std::uint16_t ReadWordBE(std::FILE* stream);
std::uint32_t ReadDwordBE(std::FILE* stream);

// The offset of the first directory, or 0 when the stream is null, marked bad, empty, does not
// begin with "II" or "MM" or names no directory. `littleEndian` becomes 1 for "II", 0 for "MM".
std::uint32_t ReadTiffHeader(std::FILE* stream, int& littleEndian);

// What the reader takes from one image file directory.
struct TiffDirectory {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bits = 0;         // BitsPerSample, summed over the samples
    int compression = 0;  // 0 uncompressed (1 or 32771 in the file), else the file's value
    int photometric = 3;  // 3 when absent
    std::uint32_t stripOffset = 0;  // the first strip
    std::uint32_t colorMapOffset = 0;
    std::uint32_t colorMapCount = 0;
    // Layout details the reader checks so it never reads a page wrongly.
    int samplesPerPixel = 0;         // 0 when absent
    int sampleBits[8] = {};          // BitsPerSample of each sample (the first 8)
    int sampleCount = 0;             // BitsPerSample values given
    std::uint32_t rowsPerStrip = 0;  // rows of each strip (the last may have fewer)
    int planar = 1;
    int fillOrder = 1;
    int orientation = 1;
    int sampleFormat = 1;
    int extraSamples = 0;  // count of ExtraSamples values
    bool tiled = false;
    int fileCompression = 1;  // as stored
    std::vector<std::uint32_t> stripOffsets;
    std::vector<std::uint32_t> stripByteCounts;  // empty when absent
};

// Result codes of ReadTiffDirectory.
enum {
    kTiffDirectoryOk = 0,
    kTiffDirectoryUnreadable = 1,
    kTiffDirectoryBadSize = 6,
    kTiffDirectoryBadBits = 7,
    kTiffDirectoryCmyk = 8,
    kTiffDirectoryYCbCr = 9,
    kTiffDirectoryLab = 10,
};

// Reads the directory at `offset`. The strip arrays are read in full only as far as the page
// needs them.
int ReadTiffDirectory(std::FILE* stream, std::uint32_t offset, int littleEndian,
                      TiffDirectory& directory);

// The directory offsets of every page, in order (the document's page table). The walk stops at
// a directory that does not lie wholly in the file, at a next offset of 0, and at a directory
// that shares bytes with one seen before (a cyclic chain among them). Empty when the header is
// not a TIFF header.
std::vector<std::uint32_t> ListTiffPages(std::FILE* stream, int& littleEndian);

// ----- writing -------------------------------------------------------------------------------

void WriteWordLE(std::FILE* stream, std::uint16_t value);
void WriteDwordLE(std::FILE* stream, std::uint32_t value);
void WriteWordBE(std::FILE* stream, std::uint16_t value);
void WriteDwordBE(std::FILE* stream, std::uint32_t value);

// One TIFF file being written, page by page. Pages are appended at TiffNextIfdOffset; each is
// linked into the directory chain (the field at TiffLinkOffset) only once it is completely
// written. A page that fails ends the file: one made by Open is cut back to the pages before it
// and renamed over its target (without a page, or when even that fails, it is dropped and the
// target stays as it was); a caller's stream is only forgotten.
class CTiffWriter {
public:
    CTiffWriter();
    ~CTiffWriter();
    CTiffWriter(const CTiffWriter&) = delete;
    CTiffWriter& operator=(const CTiffWriter&) = delete;

    // Creates the file (through a temporary file that Close renames over `path`) and writes
    // the header. 0 after the open message.
    int Open(const std::filesystem::path& path, int byteOrder);
    // Writes the header on a stream the caller owns, at its position 0. byteOrder 1 = "II".
    int Begin(std::FILE* stream, int byteOrder);
    // Ends the file: a file made by Open is renamed over its target (1) or, when that fails,
    // dropped (0); a caller's stream is only forgotten.
    int Close();
    // Drops a file made by Open without touching its target.
    void Abandon();
    bool IsOpen() const { return m_stream != nullptr; }
    std::FILE* Stream() const { return m_stream; }
    int PageCount() const { return m_pages; }

    // 16- and 32-bit values and directory entries in the file's byte order.
    void TiffWriteWord(std::uint16_t value);
    void TiffWriteDword(std::uint32_t value);
    void TiffWriteEntry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                        std::uint32_t value, int& counter);

    // The value arrays and the directory of one page at TiffNextIfdOffset: 0, 6 when width or
    // height is not positive, 2 when there is no stream or it failed.
    int WriteTiffDirectory(int width, int height, int bits, int compression,
                           std::uint32_t stripOffset, std::uint32_t colorMapOffset);

    int m_littleEndian = 1;
    // Position of the 32-bit field that receives the next directory's offset.
    long long TiffLinkOffset = 4;
    // Where the next page begins.
    long long TiffNextIfdOffset = 8;

private:
    friend class CDib;
    // After a page that failed: ends the file as the class comment says and shows the message,
    // adding the pages kept. 0.
    int FailPage(std::string_view message);
    int CloseWithCompletePages();

    // Offset of the directory WriteTiffDirectory wrote last.
    long long m_directoryStart = 0;
    long long m_directoryNextField = 0;
    // End of the last complete page (of the header before the first).
    long long m_completeEnd = 8;
    std::FILE* m_stream = nullptr;
    std::unique_ptr<platform::AtomicFile> m_file;
    int m_pages = 0;
};

// The process-wide writer of multi-page output (the document's TIFF stack). A single-page save
// closes it first.
extern CTiffWriter theTiffWriter;

// Called by every single-page TIFF save (after it closed the multi-page output), so the
// document can set its pages-per-file count back to 1.
using TiffSingleSaveHook = void (*)();
void SetTiffSingleSaveHook(TiffSingleSaveHook hook);
