/*
 * Tests CDib's BMP writing and reading, mostly by round trip against ImageMagick. Images are
 * written to a TempDir, either by CDib's savers or by the convert tool. They are read back through
 * ReadBmpFile, through ReadBmp on an open FILE*, or through AttachBmpFile, and the pixels from
 * ToRgb are compared with MagickDump's decoding of the same file. Tests that run convert or
 * identify first call REQUIRE_TOOL, and several edit header bytes in place at fixed BMP offsets (2
 * file size, 10 pixel offset, 14 header size, 18 width, 22 height, 28 bit count, 30 compression,
 * 46 colours used). ScopedRecordingUi captures the messages the loaders show so their text can be
 * checked.
 */
#include "ImageFileUtil.h"
#include "image/Dib.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <cstring>
#include <random>

using imagefile::FillPattern;
using imagefile::Picture;
using imagefile::ToRgb;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// ImageMagick's decoding of the file as packed RGB, top row first; it is the reference that ToRgb
// of a loaded CDib must equal byte for byte.
std::string MagickRgb(const std::filesystem::path& file)
{
    return imagefile::MagickDump(file);
}

// Uses EXPECT rather than ASSERT, so a failed read is reported but the object is still returned
// and the caller's later checks run against it.
std::unique_ptr<CDib> ReadBmpOrFail(const std::filesystem::path& file)
{
    auto dib = std::make_unique<CDib>();
    EXPECT_EQ(dib->ReadBmpFile(file), 1) << file;
    return dib;
}

}  // namespace

TEST(Bmp, WrittenSizesAndOffsets)
{
    TempDir dir;
    // At 640 x 480 and 8 bits the pixels start at 14 + 40 + 256 * 4 = 1078, and 640-byte rows need
    // no padding, so the file is 1078 + 307200 = 308278 bytes; the same figure must be stored as
    // the file size at byte 2.
    CDib grey(640, 480, 8);
    ASSERT_EQ(grey.MakeGreySection(), 1);
    ASSERT_EQ(grey.SaveByType(dir / "g.bmp", 1, 1, 1), 1);
    std::string bytes = ReadFile(dir / "g.bmp");
    ASSERT_EQ(bytes.size(), 308278u);
    std::uint32_t off, size;
    std::memcpy(&size, bytes.data() + 2, 4);
    std::memcpy(&off, bytes.data() + 10, 4);
    EXPECT_EQ(size, 308278u);
    EXPECT_EQ(off, 1078u);

    // Five 24-bit pixels take 15 bytes, padded to a 16-byte row; with no table the pixels start at
    // 54, and two rows add 32 bytes.
    CDib colour(5, 2, 24);
    ASSERT_EQ(colour.CreateSection(), 1);
    ASSERT_EQ(colour.SaveByType(dir / "c.bmp", 3, 1, 1), 1);
    bytes = ReadFile(dir / "c.bmp");
    std::memcpy(&off, bytes.data() + 10, 4);
    EXPECT_EQ(off, 54u);
    EXPECT_EQ(bytes.size(), 54u + 32u);

    // A save with a type of 4 for this image returns 0 and must leave no file behind.
    EXPECT_EQ(colour.SaveByType(dir / "x.bmp", 3, 4, 1), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "x.bmp"));
}

TEST(Bmp, FilesFromImageMagickReadWithItsPixels)
{
    REQUIRE_TOOL("convert");
    TempDir dir;
    const int w = 37, h = 23;
    // The odd size makes every depth need row padding: 37 pixels take 112 bytes at 24 bits, 40 at
    // 8, 20 at 4 and 8 at 1.
    WriteFile(dir / "in.rgb", Picture(w, h, 1));
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int bits;
        bool grey;
    };
    const Case cases[] = {
        // ImageMagick run-length encodes palette files unless told not to; the loader reads
        // plain rows only.
        {"palette", {"-colors", "200", "-type", "Palette", "-compress", "None"}, 8, false},
        {"grey", {"-colorspace", "Gray", "-type", "Palette", "-compress", "None"}, 8, true},
        {"true", {"-type", "TrueColor"}, 24, false},
        {"mono", {"-monochrome"}, 1, true},
        {"sixteen", {"-colors", "16", "-type", "Palette", "-compress", "None"}, 4, false},
    };
    for (const auto& c : cases) {
        // Each case is written once with BMP3's 40-byte header and once with ImageMagick's default
        // BMP header; only "BMP3:" has '3' at index 3, which picks the file suffix.
        for (const char* prefix : {"BMP3:", "BMP:"}) {
            SCOPED_TRACE(std::string(c.name) + " " + prefix);
            auto file = dir / (std::string(c.name) + (prefix[3] == '3' ? "-v3" : "-v5") + ".bmp");
            std::vector<std::string> args{"convert", "-size", size,
                                          "-depth",  "8",     "rgb:" + (dir / "in.rgb").string()};
            args.insert(args.end(), c.options.begin(), c.options.end());
            args.push_back(prefix + file.string());
            auto r = RunTool(args);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            auto dib = ReadBmpOrFail(file);
            // ImageMagick may store a palette image with fewer bits than asked for, so only the
            // upper bound is checked; true-colour cases check no depth.
            if (c.bits <= 8) {
                EXPECT_LE(dib->GetBitCount(), 8);
            }
            EXPECT_EQ(dib->GetWidth(), w);
            EXPECT_EQ(dib->GetHeight(), h);
            // The grey flag is expected only when a grey case actually loaded at a palette depth.
            EXPECT_EQ(dib->IsGrey(), c.grey && dib->GetBitCount() <= 8);
            EXPECT_EQ(ToRgb(*dib), MagickRgb(file));
        }
    }
}

TEST(Bmp, TopDownFileReadsRightWayUp)
{
    REQUIRE_TOOL("convert");
    TempDir dir;
    WriteFile(dir / "in.rgb", Picture(9, 7, 2));
    ASSERT_EQ(RunTool({"convert", "-size", "9x7", "-depth", "8", "rgb:" + (dir / "in.rgb").string(),
                       "-type", "TrueColor", "BMP3:" + (dir / "up.bmp").string()})
                  .exitCode,
              0);
    // Turn the bottom-up file into a top-down one: rows reversed, height negated.
    std::string bytes = ReadFile(dir / "up.bmp");
    std::uint32_t off;
    std::memcpy(&off, bytes.data() + 10, 4);
    const std::size_t stride = 28;  // 9 * 3 rounded up to 4
    std::string flipped = bytes.substr(0, off);
    // Rows are copied last first, so the row the file held at the bottom now comes first, as a
    // top-down file stores it.
    for (int r = 6; r >= 0; --r)
        flipped += bytes.substr(off + r * stride, stride);
    std::int32_t height = -7;
    // Offset 22 is the info header's height; negating it marks the rows as top-down, while
    // GetHeight must still report 7.
    std::memcpy(flipped.data() + 22, &height, 4);
    WriteFile(dir / "down.bmp", flipped);
    auto dib = ReadBmpOrFail(dir / "down.bmp");
    EXPECT_EQ(dib->GetHeight(), 7);
    // The result is compared with the untouched bottom-up file, so both row orders must decode to
    // the same picture.
    EXPECT_EQ(ToRgb(*dib), MagickRgb(dir / "up.bmp"));
}

TEST(Bmp, OurFilesPassImageMagickWithTheSamePixels)
{
    REQUIRE_TOOL("identify");
    TempDir dir;
    for (int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        CDib dib(13, 6, bits);
        if (bits <= 8)
            dib.SetColorTable(nullptr, 0);
        ASSERT_EQ(dib.CreateSection(), 1);
        FillPattern(dib, static_cast<unsigned>(bits));
        auto file = dir / ("ours" + std::to_string(bits) + ".bmp");
        // Each depth is saved with the image's own m_pixelKind and checked three ways: identify
        // must see 13x6, ImageMagick must decode the same pixels, and ReadBmpFile must give them
        // back.
        ASSERT_EQ(dib.SaveByType(file, dib.m_pixelKind, 1, 1), 1);
        auto id = RunTool({"identify", file.string()});
        ASSERT_EQ(id.exitCode, 0) << id.err;
        EXPECT_NE(id.out.find("13x6"), std::string::npos) << id.out;
        EXPECT_EQ(MagickRgb(file), ToRgb(dib));
        auto back = ReadBmpOrFail(file);
        EXPECT_EQ(ToRgb(*back), ToRgb(dib));
    }
}

TEST(Bmp, RunLengthEncodingBothWays)
{
    REQUIRE_TOOL("convert");
    TempDir dir;
    for (int bits : {4, 8}) {
        SCOPED_TRACE(bits);
        CDib dib(41, 9, bits);
        dib.SetColorTable(nullptr, 0);
        ASSERT_EQ(dib.CreateSection(), 1);
        // runs, literals and single pixels mixed
        std::mt19937 rng(bits);
        // The generator is seeded with the bit count, so each depth gets the same bytes on every
        // run. The first 10 bytes of each row are 0x33, forming a run; after that about one byte
        // in three is 0x77 and the rest random, giving literal stretches and short repeats.
        for (int r = 0; r < 9; ++r)
            for (std::size_t b = 0; b < dib.GetStride(); ++b)
                dib.RowPtr(r)[b] =
                    static_cast<std::uint8_t>(b < 10 ? 0x33 : (rng() % 3 ? rng() : 0x77));
        // The uncompressed pixels are captured before Compress(1), so both the written file and
        // the later decode can be checked against them.
        const std::string plain = ToRgb(dib);
        ASSERT_EQ(dib.Compress(1), 1);
        EXPECT_TRUE(dib.IsCompressed());
        auto file = dir / ("rle" + std::to_string(bits) + ".bmp");
        ASSERT_EQ(dib.SaveByType(file, 1, 1, 1), 1);
        EXPECT_EQ(MagickRgb(file), plain);

        CDib section;
        EXPECT_EQ(section.ReadBmpFile(file), 0);  // the loader refuses RLE files
        CDib kept;
        std::FILE* f = std::fopen(file.c_str(), "rb");
        // ReadBmp on an open file accepts the RLE file and keeps it compressed; Compress(0) then
        // expands it in place to the same pixels.
        ASSERT_EQ(kept.ReadBmp(f), 1);
        std::fclose(f);
        EXPECT_TRUE(kept.IsCompressed());
        ASSERT_EQ(kept.Compress(0), 1);
        EXPECT_EQ(ToRgb(kept), plain);
    }
    // An RLE8 file written by ImageMagick decodes to its pixels.
    WriteFile(dir / "in.rgb", Picture(30, 10, 3));
    // A palette image written with RLE by ImageMagick checks the decoder on runs that the test's
    // own encoder did not produce.
    ASSERT_EQ(RunTool({"convert", "-size", "30x10", "-depth", "8",
                       "rgb:" + (dir / "in.rgb").string(), "-colors", "50", "-type", "Palette",
                       "-compress", "RLE", "BMP3:" + (dir / "im.bmp").string()})
                  .exitCode,
              0);
    CDib im;
    std::FILE* f = std::fopen((dir / "im.bmp").c_str(), "rb");
    ASSERT_EQ(im.ReadBmp(f), 1);
    std::fclose(f);
    ASSERT_EQ(im.Compress(0), 1);
    EXPECT_EQ(ToRgb(im), MagickRgb(dir / "im.bmp"));
}

TEST(Bmp, HeaderVariants)
{
    TempDir dir;
    // An 8-bit file whose colours-used is 16: a 16-entry table and 104 header bytes.
    CDib small(4, 2, 8);
    small.GetHeader()->biClrUsed = 16;
    small.SetColorCount(8, 16);
    CDib sixteen;
    {
        // The buffer holds the 40-byte info header, a 16-entry table of 4 bytes each, and 8 pixel
        // bytes: 4 pixels at 8 bits fill a 4-byte row, times 2 rows.
        std::vector<std::uint8_t> packed(40 + 64 + 8);
        BITMAPINFOHEADER h;
        h.biWidth = 4;
        h.biHeight = 2;
        h.biBitCount = 8;
        h.biClrUsed = 16;
        h.biSizeImage = 12345;  // recomputed on reading
        std::memcpy(packed.data(), &h, 40);
        std::string file = "BM";
        // The file size is 14 + 112 = 126 and the pixel offset is 14 + 40 + 64 = 118; the offset
        // follows biClrUsed, not the 256 entries an 8-bit depth would allow.
        std::uint32_t size = 14 + packed.size(), zero = 0, off = 14 + 104;
        file.append(reinterpret_cast<char*>(&size), 4);
        file.append(reinterpret_cast<char*>(&zero), 4);
        file.append(reinterpret_cast<char*>(&off), 4);
        file.append(reinterpret_cast<char*>(packed.data()), packed.size());
        WriteFile(dir / "c16.bmp", file);
    }
    ASSERT_EQ(sixteen.ReadBmpFile(dir / "c16.bmp"), 1);
    EXPECT_EQ(sixteen.GetColorCount(), 16);
    // The image size comes from stride 4 times height 2, not from the 12345 in the header.
    EXPECT_EQ(sixteen.GetImageBytes(), 8u);
    EXPECT_EQ(sixteen.GetStride(), 4u);
}

TEST(Bmp, SixteenBitBitFieldsKeepTheirMasks)
{
    REQUIRE_TOOL("convert");
    TempDir dir;
    WriteFile(dir / "in.rgb", Picture(11, 5, 4));
    ASSERT_EQ(
        RunTool({"convert", "-size", "11x5", "-depth", "8", "rgb:" + (dir / "in.rgb").string(),
                 "-define", "bmp:subtype=RGB565", "BMP:" + (dir / "565.bmp").string()})
            .exitCode,
        0);
    // An RGB565 file uses 16-bit pixels with bit-field masks. After reading, the pixel kind and
    // colour flag must both be 1, and saving it again must give the same pixels under ImageMagick.
    auto dib = ReadBmpOrFail(dir / "565.bmp");
    ASSERT_EQ(dib->GetBitCount(), 16);
    EXPECT_EQ(dib->m_pixelKind, 1);
    EXPECT_EQ(dib->m_colorFlag, 1);
    ASSERT_EQ(dib->SaveByType(dir / "back.bmp", 1, 1, 1), 1);
    EXPECT_EQ(MagickRgb(dir / "back.bmp"), MagickRgb(dir / "565.bmp"));
}

TEST(Bmp, AttachedFileIsNeverWritten)
{
    TempDir dir;
    CDib dib(8, 8, 8);
    dib.MakeGreySection();
    FillPattern(dib, 5);
    // The image is written with SaveAsMappedBmp and then attached; a pixel changed through the
    // attachment, followed by Reset, must leave the bytes on disk as they were.
    ASSERT_EQ(dib.SaveAsMappedBmp(dir / "a.bmp"), 1);
    const std::string before = ReadFile(dir / "a.bmp");
    CDib attached;
    ASSERT_EQ(attached.AttachBmpFile(dir / "a.bmp"), 1);
    attached.SetValue(0, 0, 99);
    attached.Reset();
    EXPECT_EQ(ReadFile(dir / "a.bmp"), before);

    platform::ScopedRecordingUi ui;
    WriteFile(dir / "empty.bmp", "");
    WriteFile(dir / "bad.bmp", "XXnot a bitmap at all");
    // An empty file and a missing one both report "Empty bitmap file", and a file with the wrong
    // magic reports "Invalid bitmap file"; after these refusals the object is empty.
    EXPECT_EQ(attached.AttachBmpFile(dir / "empty.bmp"), 0);
    EXPECT_EQ(attached.AttachBmpFile(dir / "missing.bmp"), 0);
    EXPECT_EQ(attached.AttachBmpFile(dir / "bad.bmp"), 0);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "Empty bitmap file");
    EXPECT_EQ(ui.messages[1].text, "Empty bitmap file");
    EXPECT_EQ(ui.messages[2].text, "Invalid bitmap file");
    EXPECT_TRUE(attached.IsEmpty());
}

// Pixel data that stops short: the loader's reader keeps what the file holds, rows from the
// bottom as a BMP stores them, the cut row up to its last byte, and the rest black; the reader
// into memory and the file attachment still refuse the file.
TEST(Bmp, ShortPixelDataIsReadAsFarAsItGoes)
{
    REQUIRE_TOOL("convert");
    TempDir dir;
    for (const bool topDown : {false, true})
        for (const int bits : {8, 24}) {
            SCOPED_TRACE(std::to_string(bits) + (topDown ? " top-down" : " bottom-up"));
            const int w = 7, h = 5;
            const std::string picture = Picture(w, h, 4);
            const auto whole = dir / "whole.bmp";
            if (bits == 8) {  // grey ramp: index 0 is black
                CDib grey(w, h, 8);
                ASSERT_EQ(grey.MakeGreySection(), 1);
                FillPattern(grey, 4);
                ASSERT_EQ(grey.SaveByType(whole, 1, 1, 1), 1);
            } else {
                WriteFile(dir / "in.rgb", picture);
                ASSERT_EQ(RunTool({"convert", "-size", std::to_string(w) + "x" + std::to_string(h),
                                   "-depth", "8", "rgb:" + (dir / "in.rgb").string(),
                                   "BMP3:" + whole.string()})
                              .exitCode,
                          0);
            }
            std::string bytes = ReadFile(whole);
            std::uint32_t offBits = 0;
            std::memcpy(&offBits, bytes.data() + 10, 4);
            if (topDown) {  // the same rows stored top row first
                // Rows are padded to 4 bytes: 7 pixels take 8 bytes at 8 bits and 24 at 24 bits.
                const std::size_t stride = (std::size_t(w) * bits / 8 + 3) & ~std::size_t(3);
                std::string flipped = bytes.substr(0, offBits);
                for (int r = h - 1; r >= 0; --r)
                    flipped += bytes.substr(offBits + r * stride, stride);
                const std::int32_t negative = -h;
                std::memcpy(flipped.data() + 22, &negative, 4);
                bytes = flipped;
            }
            const std::string shown = imagefile::MagickDump(whole);  // top row first
            const std::size_t stride = (std::size_t(w) * bits / 8 + 3) & ~std::size_t(3);
            // Three cut points are tried: no pixel bytes at all, two whole rows plus 4 bytes of
            // the third, and all but the final byte. At 24 bits the 52-byte cut keeps rows 0 and
            // 1, the first pixel of the third row whole and one byte of its second. At both depths
            // the last cut drops only the final row's padding.
            for (const std::size_t kept : {std::size_t(0), stride * 2 + 4, stride * h - 1}) {
                SCOPED_TRACE(kept);
                const auto file = dir / "short.bmp";
                WriteFile(file, bytes.substr(0, offBits + kept));
                platform::ScopedRecordingUi ui;
                CDib dib;
                ASSERT_EQ(dib.ReadBmpFile(file), 1);
                // ReadBmpFile takes the short file without showing any message.
                EXPECT_TRUE(ui.messages.empty());
                ASSERT_EQ(dib.GetWidth(), w);
                ASSERT_EQ(dib.GetHeight(), h);
                const std::string rgb = ToRgb(dib);
                // file row k is image row h - 1 - k (bottom-up) or k (top-down); a pixel the
                // file holds whole shows its colour, one it holds nothing of is black
                const std::size_t px = bits / 8;
                for (int k = 0; k < h; ++k) {
                    const int r = topDown ? k : h - 1 - k;
                    for (int c = 0; c < w; ++c) {
                        const std::size_t start = k * stride + c * px;
                        const std::size_t at = (std::size_t(r) * w + c) * 3;
                        // A pixel that the cut splits falls in neither branch and is not checked.
                        if (start + px <= kept) {
                            EXPECT_EQ(rgb.substr(at, 3), shown.substr(at, 3)) << r << "," << c;
                        } else if (start >= kept) {
                            EXPECT_EQ(rgb.substr(at, 3), std::string(3, '\0')) << r << "," << c;
                        }
                    }
                }
                // The other two loaders refuse the same file: ReadBmp shows "Read error", then
                // AttachBmpFile shows "Invalid bitmap file".
                std::FILE* f = std::fopen(file.c_str(), "rb");
                EXPECT_EQ(dib.ReadBmp(f), 0);
                std::fclose(f);
                EXPECT_EQ(dib.AttachBmpFile(file), 0);
                ASSERT_EQ(ui.messages.size(), 2u);
                EXPECT_EQ(ui.messages[0].text, "Read error");
                EXPECT_EQ(ui.messages[1].text, "Invalid bitmap file");
            }
        }
}

TEST(Bmp, BrokenFilesAreRefused)
{
    TempDir dir;
    CDib good(6, 4, 8);
    good.MakeGreySection();
    // A 6 x 4 image at 8 bits with a 256-entry table has its pixels at 1078 and makes a 1078 + 8 *
    // 4 = 1110 byte file, so the 300-byte cut below ends inside the table.
    ASSERT_EQ(good.SaveByType(dir / "good.bmp", 1, 1, 1), 1);
    const std::string bytes = ReadFile(dir / "good.bmp");
    // Returns a copy of the good file with a 4-byte value written at the given offset, in host
    // byte order.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string b = bytes;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    struct Case {
        const char* name;
        std::string data;
    };
    // The 4 bytes at 28 cover the 2-byte bit count and the first half of the compression field at
    // 30, so the bad bit count case changes both.
    const Case cases[] = {
        {"empty", ""},
        {"short file header", bytes.substr(0, 10)},
        {"wrong magic", "XY" + bytes.substr(2)},
        {"truncated table", bytes.substr(0, 300)},
        {"zero width", patched(18, 0)},
        {"negative width", patched(18, 0xFFFFFFF0u)},
        {"huge size", patched(18, 0x7FFFFFFF)},
        {"offset past end", patched(10, 0x7FFFFFFF)},
        {"offset inside header", patched(10, 20)},
        {"too many colours", patched(46, 1000)},
        {"header size too small", patched(14, 12)},
        {"bad bit count", patched(28, 0x00010007)},
        {"bit fields on 8 bits", patched(30, BI_BITFIELDS)},
    };
    platform::ScopedRecordingUi ui;
    // Each broken file must fail twice. ReadBmpFile must leave no pixels; then, after the recorder
    // is cleared, ReadBmp must end with a "Read error" message and leave the object empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir / "broken.bmp";
        WriteFile(file, c.data);
        CDib dib;
        EXPECT_EQ(dib.ReadBmpFile(file), 0);
        EXPECT_FALSE(dib.HasPixels());
        std::FILE* f = std::fopen(file.c_str(), "rb");
        ui.Clear();
        EXPECT_EQ(dib.ReadBmp(f), 0);
        std::fclose(f);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, "Read error");
        EXPECT_TRUE(dib.IsEmpty());
    }
}
