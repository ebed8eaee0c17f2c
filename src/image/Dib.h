#pragma once
// CDib, the one image type of the program: a device-independent bitmap in memory (a 40-byte
// header, a colour table of 0, 2, 16 or 256 entries and the pixel rows), optionally with a 16-bit
// sample plane that keeps the full samples of 12- and 16-bit sources.
//
// Rows are numbered from the top in every interface, and they are stored top row first, each
// GetStride() bytes (a multiple of 4), so the ui can wrap the pixels without copying. Bottom-up
// data (BMP files, packed DIBs) is turned over when it is read or written.

#include "image/RGBquad.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

class CImgcb;
class CJpegImage;
class CTiffWriter;

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPINFOHEADER) == 40);

inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_RLE8 = 1;
inline constexpr std::uint32_t BI_RLE4 = 2;
inline constexpr std::uint32_t BI_BITFIELDS = 3;

// A colour as the old platform packed it: red in the low byte, then green, then blue.
using COLORREF = std::uint32_t;
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The captions and texts the image code shows.
inline constexpr std::string_view kImageErrorCaption = "error!";
inline constexpr std::string_view kImageSizeMessage = "画像サイズが異常です。\n";

// Labels of the width-resampling choices, indexed by theRGBquad.m_widthResampling.
extern const char* const kWidthResamplingLabels[6];

class CDib {
public:
    // The largest pixel data one image may hold; larger images are refused.
    static constexpr std::uint64_t kMaxImageBytes = std::uint64_t(1) << 30;

    CDib() = default;
    // A header and a zeroed colour table but no pixels; CreateSection adds them. A size over
    // the limit leaves the image empty (IsEmpty()).
    CDib(int width, int height, int bitCount);
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // The sizing constructor's work on an image that was reset. 0 when the size is refused
    // (with the size message) or invalid.
    int Recreate(int width, int height, int bitCount);
    virtual int Init();
    virtual void Free();
    void Reset();

    // Size and table rules
    void SetColorCount(int bitCount, int colorsUsed);
    void ComputeMetrics();
    int GetWidth() const { return m_header ? m_header->biWidth : 0; }
    int GetHeight() const { return m_header ? m_header->biHeight : 0; }
    int GetBitCount() const { return m_header ? m_header->biBitCount : 0; }
    int DiffersInFormat(const BITMAPINFOHEADER& other) const;

    // Pixel memory (zeroed) for an image that has a header and no pixels. 0 when there is no
    // header, the pixels exist already, or the image is compressed.
    int CreateSection();
    // The same for readers that fill every row: only the padding at the row ends is zeroed.
    int CreateUnclearedSection();
    // A 256-entry image gets the grey ramp and its pixels.
    virtual int MakeGreySection();
    // Fills the colour table from a source image's table or a ramp of theRGBquad; returns the
    // number of entries copied.
    int SetColorTable(const CDib* source, int useDisplayRamp);
    // Copies a 256-entry ramp into the table by the sampling rule (2: entries 0 and 255,
    // 16: every 17th, else one to one).
    int FillColorTable(const RGBQUAD* ramp);
    // Sets the colour flag by the grey test (every entry red = green = blue).
    void ApplyGreyTest();

    // Copies a packed DIB (40-byte header, table, bottom-up rows). `size` bounds the read. A
    // compressed DIB is refused before anything changes.
    int CreateFromPackedDib(const void* packedDib, std::size_t size);
    // The same for a packed DIB that a caller already holds; a failure shows "AttachMemory
    // error".
    int AttachMemory(const void* packedDib, std::size_t size);

    // Pixel access (rows from the top)
    // The colour of a pixel, whatever the format: the table's entry of an indexed pixel (black
    // past the table's end), the masked channels of a 16-bit pixel scaled to 0..255, the blue,
    // green and red bytes of a 24- or 32-bit pixel. The image must be addressable and the pixel
    // inside it.
    RGBQUAD PixelColor(int row, int column) const;
    // The pixel's colour as doubles; all three 0 outside the image or on an image that is not
    // addressable.
    virtual void GetRGB(int row, int column, double& blue, double& green, double& red) const;
    // The grey value of a pixel as the view shows it: the byte of an 8-bit image, the grey of
    // any other pixel's colour by the mono mode (image/MonoGrey.h), as the view converts colour
    // images. The checked read gives 0 and sets `outside` for a pixel outside the image.
    virtual double GetValueChecked(int row, int column, int& outside) const;
    virtual double GetValue(int row, int column) const;
    virtual int SetValue(int row, int column, double value);
    // A double as a stored sample: truncated toward zero (NaN as 0), limited to the int range.
    static int TruncateValue(double value);

    // Accumulation hooks, overridden by CDibProc.
    virtual int IsAccumulator() const { return 0; }
    virtual std::uint32_t* GetSums() { return nullptr; }
    virtual void FreeSums() {}
    virtual int BeginAccumulate() { return 0; }
    virtual void Accumulate(CDib* image) {}

    // Pixel operations. They refuse (0, or nothing done) images of a format they cannot treat
    // (see PixelBytes and Is8Bit), and pairs of images whose sizes or formats differ.
    virtual int FillGreenBlue(int green, int blue);
    virtual int FillRedBlue(int red, int blue);
    virtual int FillRedGreen(int red, int green);
    virtual int FillRed(int red);
    virtual int FillGreen(int green);
    virtual int FillBlue(int blue);
    virtual int PasteGrey(const CDib* source, int sourceRow, int sourceColumn, int row, int column);
    virtual int PasteGreyRotated(const CDib* source, int sourceRow, int sourceColumn, int row,
                                 int column);
    virtual int PasteRgb(const CDib* source, int sourceRow, int sourceColumn, int row, int column);
    virtual int PasteRgbRotated(const CDib* source, int sourceRow, int sourceColumn, int row,
                                int column);
    virtual int PasteGreyToRgb(const CDib* source, int sourceRow, int sourceColumn, int row,
                               int column);
    virtual int PasteGreyToRgbRotated(const CDib* source, int sourceRow, int sourceColumn, int row,
                                      int column);
    // Enlarges source rows firstRow .. endRow - 1 and columns firstColumn .. endColumn - 1 by
    // whole pixels into this colour image from its top-left corner; what falls outside either
    // image is left out.
    int MagnifyRegion(const CDib* source, int firstColumn, int firstRow, int endColumn,
                      int endRow, int zoom);
    int GetMeanLevel() const;
    void MarkBelowThreshold(int threshold, int threshold16, int colorIndex);
    void MarkAboveThreshold(int threshold, int threshold16, int colorIndex);
    void OverlayFrom(const CDib* source);
    // Interlaced fields of an 8-bit image: `firstRow` is a row index from the top, the field's
    // rows follow every second row downwards. A rebuilt top or bottom row copies its only
    // neighbour.
    void AddToField(int firstRow, int value);
    void InterpolateField(int firstRow);
    int ConvertToGrey(const CDib* source);
    int Resize720To640Grey(const CDib* source);
    int Resize720To640Rgb(const CDib* source);
    int Resize512To640Grey(const CDib* source);
    int Resize512To640Rgb(const CDib* source);
    int Resize1440To1920Grey(const CDib* source);
    int Resize1440To1920Rgb(const CDib* source);
    int Resize720To512Grey(const CDib* source);
    int Resize720To512Rgb(const CDib* source);
    int Resize352To320Grey(const CDib* source);
    int Resize352To320Rgb(const CDib* source);
    // The grey or colour resizer of a width-resampling choice (1..5); 0 for other choices or
    // refusals.
    int ResizeByChoice(int choice, const CDib* source, bool colour);
    void MaxMerge(const CDib* source);
    void MinMerge(const CDib* source);
    void MaxMergeChannel(const CDib* source, int channel);
    // A grey image takes the rounded luminance (30 R + 59 G + 11 B) / 100 of the colour.
    int FillColor(COLORREF color);
    int SetGreyFromDoubles(const double* values);
    int SetRgbFromDoubles(const double* values);
    int SetGreyMeanRows(const double* values);
    int SetRgbMeanRows(const double* values);
    int CreateRgbFromGrey(const CDib* source);
    int CopyGreyMapped(const CDib* source, int map);
    int CopyFrom(const CDib* source);
    int CopyPixelsFrom(const CDib* source);

    // 16-bit sample plane
    int Render16To8();
    // The same for `rows` rows from `firstRow` only (clipped to the image).
    int Render16To8(int firstRow, int rows);
    // A zeroed plane of GetImageBytes() samples on a complete 8-bit image; 0 when refused.
    int AllocateSamples16();
    // The same for readers that fill every row: only the samples past each row's width are zeroed.
    int AllocateUnclearedSamples16();
    void FreeSamples16() { m_samples16.reset(); }

    // BMP files. The readers reset the image first.
    int ReadBmpSection(std::FILE* file);
    int ReadBmp(std::FILE* file);
    int ReadBmpFile(const std::filesystem::path& path);
    // Reads a .bmp file into the image's own memory; the file is only read, never written.
    int AttachBmpFile(const std::filesystem::path& path);
    int WriteBmp(std::FILE* file) const;
    // Writes a BMP file through a temporary file and a rename.
    int SaveAsMappedBmp(const std::filesystem::path& path) const;
    // Re-encodes a 4- or 8-bit image as RLE4/RLE8 (compress 1) or back to plain rows (0).
    int Compress(int compress);
    // type 1 BMP, 2 JPEG, 3 TIFF (byte order 1 = "II"); other types: 0.
    int SaveByType(const std::filesystem::path& path, int components, int type,
                   int tiffByteOrder) const;

    // TIFF files (image/Tiff.h). The readers reset the image first; a page they cannot read
    // right is refused with a message. ReadTiff(path) reads the first page; the stream form
    // reads the page whose directory is at `directoryOffset` of a stream the caller keeps.
    int ReadTiff(const std::filesystem::path& path);
    int ReadTiff(std::FILE* stream, int littleEndian, std::uint32_t directoryOffset);
    // A single-page file (byte order 1 = "II", else "MM"), saved through a temporary file.
    int WriteTiff(const std::filesystem::path& path, int byteOrder) const;
    // Appends this image as one page to the file the writer holds.
    int WriteTiffBody(CTiffWriter& writer) const;

    // JPEG files (image/JpegImage.h): grey files read as 8-bit grey images, colour and CMYK
    // files as 24-bit images. No message of their own.
    int ReadJpeg(const std::filesystem::path& path);
    int ReadJpeg(std::FILE* stream);
    int SetGreyFromJpeg(const CJpegImage& jpeg);
    int SetRgbFromJpeg(const CJpegImage& jpeg);
    int SetRgbFromCmyk(const CJpegImage& jpeg);
    // The buffer of a grey file: 8-bit samples as they are, 1- and 4-bit through the table.
    void GreyToJpegBuffer(CJpegImage& jpeg) const;
    // The buffer of an RGB file from any pixel format (palettes through their table).
    void RgbToJpegBuffer(CJpegImage& jpeg) const;
    // Quality 100, saved through a temporary file. Images with a grey table give grey files
    // unless `components` is 3; all others RGB files.
    int WriteJpeg(const std::filesystem::path& path, int components) const;

    // Raw files (image/KVRBayer.h, image/Imgcb.h). A Bayer frame (512 x 384 samples and a
    // signature) becomes an 8-bit grey image of its green plane.
    int ReadBayer(const std::filesystem::path& path);
    int ReadBayer(std::FILE* stream);
    // The same for a frame of width x height samples (2 .. 512 x 2 .. 384) and its signature.
    int ReadBayerFrame(std::FILE* stream, int width, int height);
    // Reads a raw 8-bit file into this image, made beforehand as the format's width x height x
    // 8 bits; "ReadPlaneSection error" when the file is too short.
    int ReadRawPlane(std::FILE* file, const CImgcb& format);

    // Queries
    bool IsEmpty() const { return m_header == nullptr; }
    bool HasPixels() const { return m_bits != nullptr; }
    // Run-length encoded: drawable after decoding, not addressable by pixel.
    bool IsCompressed() const
    {
        return m_header &&
               (m_header->biCompression == BI_RLE8 || m_header->biCompression == BI_RLE4);
    }
    bool IsGrey() const { return m_pixelKind == 1 && m_colorFlag == 0; }
    bool IsColour() const { return m_pixelKind == 3 && m_colorFlag == 1; }
    // Grey or colour: what most pixel operations accept.
    bool IsGreyOrColour() const { return IsGrey() || IsColour(); }
    // Header and pixels present, uncompressed, and every row of the stride lies in the pixels.
    bool IsAddressable() const;
    // Bytes per pixel as the pixel operations treat the image: 1 for an 8-bit grey image, 3 or
    // 4 for a 24- or 32-bit colour image (blue, green, red first), 0 for anything else, which
    // those operations refuse.
    int PixelBytes() const;
    // An addressable 8-bit image (grey or indexed): one byte per sample.
    bool Is8Bit() const { return GetBitCount() == 8 && IsAddressable(); }
    // Whether an operation also works on the 16-bit plane: the use-original-intensity switch is
    // on and this is a grey image that has one.
    bool Uses16() const;
    std::size_t GetStride() const { return m_stride; }
    std::size_t GetImageBytes() const { return m_imageBytes; }
    int GetColorCount() const { return m_colorCount; }
    const BITMAPINFOHEADER* GetHeader() const { return m_header; }
    BITMAPINFOHEADER* GetHeader() { return m_header; }
    RGBQUAD* GetColorTable() { return m_colorTable; }
    const RGBQUAD* GetColorTable() const { return m_colorTable; }
    std::uint8_t* GetBits() { return m_bits; }
    const std::uint8_t* GetBits() const { return m_bits; }
    std::uint8_t* RowPtr(int row) { return m_bits + static_cast<std::size_t>(row) * m_stride; }
    const std::uint8_t* RowPtr(int row) const
    {
        return m_bits + static_cast<std::size_t>(row) * m_stride;
    }
    std::uint16_t* GetSamples16() { return m_samples16.get(); }
    const std::uint16_t* GetSamples16() const { return m_samples16.get(); }
    std::uint16_t* Row16(int row)
    {
        return m_samples16.get() + static_cast<std::size_t>(row) * m_stride;
    }
    const std::uint16_t* Row16(int row) const
    {
        return m_samples16.get() + static_cast<std::size_t>(row) * m_stride;
    }
    bool Contains(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < GetHeight() && column < GetWidth();
    }

    // Stride of a row of `width` pixels of `bitCount` bits; 0 when negative or too large.
    static std::uint64_t StrideFor(std::int64_t width, int bitCount);

    // Fields, as the rest of the program reads them.
    int m_pixelKind = 3;  // 1 indexed (has a colour table), 3 direct colour
    int m_colorFlag = 1;  // 1 colour, 0 grey table
    const RGBQUAD* m_colorSource = nullptr;  // ramp the table was last filled from; not owned

protected:
    // Replaces header and table with a fresh owned block of 40 + 4 * colours bytes.
    bool NewHeader(int width, int height, int bitCount, int colorsUsed);
    // Grey and colour targets of the creating operations: an 8-bit image with a 256-entry
    // table (given the grey ramp, or the current display ramp) or a 24-bit image without one,
    // both still without pixels, which are then created.
    int PrepareGreyTarget(int useDisplayRamp = 0);
    int PrepareColourTarget();
    // Takes over pixel memory of m_imageBytes bytes.
    void AdoptPixels(std::unique_ptr<std::uint8_t[]> pixels);

    std::unique_ptr<std::uint8_t[]> m_headerBlock;
    BITMAPINFOHEADER* m_header = nullptr;
    RGBQUAD* m_colorTable = nullptr;
    int m_colorCount = 0;
    std::unique_ptr<std::uint8_t[]> m_pixels;
    std::uint8_t* m_bits = nullptr;
    std::size_t m_imageBytes = 0;
    std::size_t m_stride = 0;
    std::unique_ptr<std::uint16_t[]> m_samples16;

private:
    class JpegSink;
    int ReadBmpCommon(std::FILE* file, bool keepCompressed, bool& shortHeader,
                      bool shortPixelsAllowed = false);
    // Turns an image read with the file's rows and columns as they are the way a TIFF
    // orientation (274) says; 0 when the turned image cannot be made.
    int TurnAsTagged(int orientation);
    int AllocatePlane(bool clear);
};
