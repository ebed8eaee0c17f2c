/*
 * Tests CDib's JPEG reading and writing against libjpeg's cjpeg/djpeg and against ImageMagick.
 * Files from cjpeg must decode to exactly djpeg's pixels. Files the program writes must decode
 * with djpeg close to the source and at quality 100. Broken, missing or unwritable files must give
 * 0 and leave the image empty or the target unchanged. djpeg's PGM/PPM output is parsed into Pnm
 * and compared with flat strings from Grey8Of or ToRgb.
 */
#include "ImageFileUtil.h"
#include "image/Dib.h"
#include "image/JpegImage.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <sstream>

using imagefile::MakeImage;
using imagefile::Picture;
using imagefile::ToRgb;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// channels is 1 for "P5", 3 for "P6" and 0 for anything else. pixels holds the raw bytes after the
// header.
struct Pnm {
    int channels = 0;
    int width = 0;
    int height = 0;
    std::string pixels;
};

// A binary PGM or PPM as djpeg writes it.
Pnm ParsePnm(const std::string& bytes)
{
    Pnm p;
    std::istringstream in(bytes);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    // Skips the single whitespace byte after the maximum value, so that tellg points at the first
    // pixel byte.
    in.get();
    p.channels = magic == "P5" ? 1 : magic == "P6" ? 3 : 0;
    p.pixels = bytes.substr(static_cast<std::size_t>(in.tellg()));
    return p;
}

Pnm Djpeg(const std::filesystem::path& file)
{
    // With `-pnm`, djpeg writes a PGM for grey files and a PPM for colour ones.
    auto r = RunTool({"djpeg", "-pnm", file.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return ParsePnm(r.out);
}

std::string MakePnm(int channels, int width, int height, const std::string& pixels)
{
    // A maximum value of 255 declares 8-bit samples, the form cjpeg reads.
    return (channels == 1 ? "P5\n" : "P6\n") + std::to_string(width) + " " +
           std::to_string(height) + "\n255\n" + pixels;
}

// The image's 8-bit samples, top row first, without row padding.
std::string Grey8Of(const CDib& dib)
{
    std::string out;
    for (int r = 0; r < dib.GetHeight(); ++r)
        out.append(reinterpret_cast<const char*>(dib.RowPtr(r)), dib.GetWidth());
    return out;
}

int MaxDifference(const std::string& a, const std::string& b)
{
    // Differing sizes report 1000. That is above any byte difference (at most 255), so every
    // tolerance check in these tests fails.
    if (a.size() != b.size())
        return 1000;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        most = std::max(
            most, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
    return most;
}

}  // namespace

TEST(Jpeg, FilesFromCjpegReadWithDjpegsPixels)
{
    REQUIRE_TOOL("cjpeg");
    REQUIRE_TOOL("djpeg");
    TempDir dir;
    const int w = 45, h = 29;
    const std::string rgb = Picture(w, h, 3);
    WriteFile(dir / "in.ppm", MakePnm(3, w, h, rgb));
    struct Case {
        const char* name;
        std::vector<std::string> options;
        int bits;
    };
    const Case cases[] = {
        {"grey", {"-grayscale"}, 8},
        {"colour", {}, 24},
        {"progressive", {"-progressive"}, 24},
        {"progressive grey", {"-progressive", "-grayscale"}, 8},
        {"no subsampling", {"-sample", "1x1", "-quality", "95"}, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same output file.
        const auto file = dir / "c.jpg";
        std::vector<std::string> args{"cjpeg"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"-outfile", file.string(), (dir / "in.ppm").string()});
        auto r = RunTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CDib dib;
        ASSERT_EQ(dib.ReadJpeg(file), 1);
        EXPECT_EQ(dib.GetBitCount(), c.bits);
        EXPECT_EQ(dib.GetWidth(), w);
        EXPECT_EQ(dib.GetHeight(), h);
        const Pnm expect = Djpeg(file);
        if (c.bits == 8) {
            EXPECT_TRUE(dib.IsGrey());
            // Exact equality: the reader must decode bit for bit as djpeg does.
            EXPECT_EQ(Grey8Of(dib), expect.pixels);
        } else {
            EXPECT_EQ(ToRgb(dib), expect.pixels);
        }
        // the adapter's whole-picture buffer gives the same image
        CJpegImage jpeg;
        ASSERT_EQ(jpeg.Read(file), 1);
        // The whole-picture buffer has no row padding: 45*29*3 = 3915 bytes in colour, 1305 in
        // grey.
        EXPECT_EQ(jpeg.m_size, static_cast<std::size_t>(w * h * (c.bits / 8)));
        CDib viaBuffer;
        // Both routes, direct reading and filling from the buffer, must give the same pixels.
        ASSERT_EQ(c.bits == 8 ? viaBuffer.SetGreyFromJpeg(jpeg) : viaBuffer.SetRgbFromJpeg(jpeg),
                  1);
        EXPECT_EQ(ToRgb(viaBuffer), ToRgb(dib));
    }
}

TEST(Jpeg, OurFilesDecodeWithDjpegAtQuality100)
{
    REQUIRE_TOOL("djpeg");
    REQUIRE_TOOL("identify");
    TempDir dir;
    // smooth pictures: at quality 100 the decoded pixels stay close to ours
    CDib grey;
    // MakeImage's random pixels are replaced by a smooth ramp, r*8 + c*3. Its largest value is
    // 16*8 + 32*3 = 224, which fits in a byte.
    MakeImage(grey, 33, 17, 8, 1);
    for (int r = 0; r < 17; ++r)
        for (int c = 0; c < 33; ++c)
            grey.RowPtr(r)[c] = static_cast<std::uint8_t>(r * 8 + c * 3);
    CDib colour;
    MakeImage(colour, 33, 17, 24, 1);
    const std::string picture = Picture(33, 17, 0);
    for (int r = 0; r < 17; ++r)
        for (int c = 0; c < 33; ++c) {
            std::uint8_t* p = colour.RowPtr(r) + 3 * c;
            // Red and green come from Picture's horizontal and vertical ramps. Blue is the
            // diagonal (r+c)*4, at most 48*4 = 192.
            p[2] = static_cast<std::uint8_t>(picture[3 * (r * 33 + c)]);
            p[1] = static_cast<std::uint8_t>(picture[3 * (r * 33 + c) + 1]);
            p[0] = static_cast<std::uint8_t>((r + c) * 4);
        }
    struct Case {
        const char* name;
        CDib* dib;
        int components;
        int channels;
        std::string expect;
    };
    std::string colourRgb = ToRgb(colour);
    // "grey as colour" writes the grey image with 3 components, so djpeg should return R = G = B
    // for each sample.
    const Case cases[] = {
        {"grey", &grey, 1, 1, Grey8Of(grey)},
        {"colour", &colour, 3, 3, colourRgb},
        {"grey as colour", &grey, 3, 3, ToRgb(grey)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "ours.jpg";
        ASSERT_EQ(c.dib->SaveByType(file, c.components, 2, 1), 1);
        const Pnm decoded = Djpeg(file);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.width, 33);
        // Lossy tolerance: 2 levels for a grey file, 24 for a colour one.
        EXPECT_LE(MaxDifference(decoded.pixels, c.expect), c.channels == 1 ? 2 : 24);
        auto id = RunTool({"identify", "-verbose", file.string()});
        ASSERT_EQ(id.exitCode, 0) << id.err;
        // identify's verbose output reports the file's estimated quality, which must be 100.
        EXPECT_NE(id.out.find("Quality: 100"), std::string::npos);
        // our reader gets what djpeg gets
        CDib back;
        ASSERT_EQ(back.ReadJpeg(file), 1);
        // Unlike djpeg against the source, our reader against djpeg must match exactly.
        EXPECT_EQ(c.channels == 1 ? Grey8Of(back) : ToRgb(back), decoded.pixels);
    }
}

TEST(Jpeg, FewBitAndPaletteImagesGoThroughTheirTable)
{
    REQUIRE_TOOL("djpeg");
    TempDir dir;
    // 1-bit stripes of 8 columns: the table's 0 and 255, not the packed bytes
    CDib mono(32, 8, 1);
    mono.SetColorTable(nullptr, 0);
    ASSERT_EQ(mono.CreateSection(), 1);
    for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 4; ++b)
            mono.RowPtr(r)[b] = b % 2 ? 0xFF : 0x00;
    ASSERT_EQ(mono.WriteJpeg(dir / "mono.jpg", 1), 1);
    Pnm p = Djpeg(dir / "mono.jpg");
    ASSERT_EQ(p.channels, 1);
    ASSERT_EQ(p.pixels.size(), 256u);
    EXPECT_LE(std::abs(static_cast<unsigned char>(p.pixels[2]) - 0), 8);
    EXPECT_LE(std::abs(static_cast<unsigned char>(p.pixels[12]) - 255), 8);

    // 4 bits with the 16-entry grey table: index 15 is white
    CDib four(16, 8, 4);
    four.SetColorTable(nullptr, 0);
    ASSERT_EQ(four.CreateSection(), 1);
    // 0xFF sets both nibbles of every byte to index 15. The expected grey output is 16*8 = 128
    // bytes.
    std::memset(four.GetBits(), 0xFF, four.GetImageBytes());
    ASSERT_EQ(four.WriteJpeg(dir / "four.jpg", 1), 1);
    p = Djpeg(dir / "four.jpg");
    EXPECT_LE(MaxDifference(p.pixels, std::string(128, '\xFF')), 1);

    // an 8-bit colour palette writes the colours, as RGB
    CDib pal(16, 16, 8);
    pal.SetColorTable(nullptr, 0);
    ASSERT_EQ(pal.CreateSection(), 1);
    // RGBQUAD's field order is blue, green, red, reserved, so only the third field is set.
    pal.GetColorTable()[7] = RGBQUAD{0, 0, 255, 0};  // red
    std::memset(pal.GetBits(), 7, pal.GetImageBytes());
    pal.ApplyGreyTest();
    ASSERT_EQ(pal.WriteJpeg(dir / "pal.jpg", 1), 1);
    p = Djpeg(dir / "pal.jpg");
    // Because the table holds a colour, the file must have three channels rather than one grey
    // channel.
    ASSERT_EQ(p.channels, 3);
    std::string red;
    for (int i = 0; i < 256; ++i)
        red += std::string("\xFF\x00\x00", 3);
    EXPECT_LE(MaxDifference(p.pixels, red), 4);

    // 16-bit 5-5-5 pixels and 32-bit pixels
    CDib sixteen(8, 8, 16);
    ASSERT_EQ(sixteen.CreateSection(), 1);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            // The 16-bit pixel is stored low byte first, hence 0xE0 before 0x03.
            sixteen.RowPtr(r)[2 * c] = 0xE0;  // green 31 of 0x03E0
            sixteen.RowPtr(r)[2 * c + 1] = 0x03;
        }
    ASSERT_EQ(sixteen.WriteJpeg(dir / "16.jpg", 3), 1);
    p = Djpeg(dir / "16.jpg");
    std::string green;
    for (int i = 0; i < 64; ++i)
        green += std::string("\x00\xFF\x00", 3);
    EXPECT_LE(MaxDifference(p.pixels, green), 4);

    CDib wide(8, 8, 32);
    ASSERT_EQ(wide.CreateSection(), 1);
    // In each 4-byte pixel the first byte is blue.
    for (std::size_t i = 0; i < wide.GetImageBytes(); i += 4)
        wide.GetBits()[i] = 255;  // blue
    ASSERT_EQ(wide.WriteJpeg(dir / "32.jpg", 3), 1);
    p = Djpeg(dir / "32.jpg");
    std::string blue;
    for (int i = 0; i < 64; ++i)
        blue += std::string("\x00\x00\xFF", 3);
    EXPECT_LE(MaxDifference(p.pixels, blue), 4);
}

TEST(Jpeg, CmykPixels)
{
    CJpegImage cmyk(2, 1, 4);
    ASSERT_NE(cmyk.GetBuffer(), nullptr);
    // Two 4-byte CMYK pixels. All four at 255 must give white; C, M and Y at 255 with K at 0 must
    // give black.
    const std::uint8_t values[8] = {255, 255, 255, 255, 255, 255, 255, 0};
    std::memcpy(cmyk.GetBuffer(), values, 8);
    CDib dib;
    ASSERT_EQ(dib.SetRgbFromCmyk(cmyk), 1);
    EXPECT_EQ(ToRgb(dib), std::string("\xFF\xFF\xFF\x00\x00\x00", 6));

    // Placed after the in-memory check, which needs no outside tool.
    REQUIRE_TOOL("convert");
    TempDir dir;
    WriteFile(dir / "in.rgb", Picture(12, 10, 2));
    ASSERT_EQ(
        RunTool({"convert", "-size", "12x10", "-depth", "8", "rgb:" + (dir / "in.rgb").string(),
                 "-colorspace", "CMYK", (dir / "cmyk.jpg").string()})
            .exitCode,
        0);
    CDib read;
    ASSERT_EQ(read.ReadJpeg(dir / "cmyk.jpg"), 1);
    // A CMYK file is read as a 24-bit colour image.
    EXPECT_EQ(read.GetBitCount(), 24);
}

TEST(Jpeg, BrokenFilesReturnZeroAndLeaveTheImageEmpty)
{
    REQUIRE_TOOL("cjpeg");
    TempDir dir;
    WriteFile(dir / "in.ppm", MakePnm(3, 64, 64, Picture(64, 64, 5)));
    ASSERT_EQ(RunTool({"cjpeg", "-outfile", (dir / "ok.jpg").string(), (dir / "in.ppm").string()})
                  .exitCode,
              0);
    const std::string good = ReadFile(dir / "ok.jpg");
    std::string corrupt = good;
    // Overwrites 40 bytes from the middle of a valid file with 0xFF.
    for (std::size_t i = good.size() / 2; i < good.size() / 2 + 40; ++i)
        corrupt[i] = static_cast<char>(0xFF);  // markers in the middle of the data
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 200)},
        {"corrupt data", corrupt},
        {"not a jpeg", "GIF89a not a jpeg at all"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir / "bad.jpg", c.bytes);
        CDib dib;
        // Starts from an image that has pixels, so the test shows that a failed read clears it.
        MakeImage(dib, 3, 3, 8, 1);
        platform::ScopedRecordingUi ui;
        EXPECT_EQ(dib.ReadJpeg(dir / "bad.jpg"), 0);
        EXPECT_TRUE(dib.IsEmpty());
        // Broken data shows no message. A file that cannot be opened, as below, shows exactly one.
        EXPECT_TRUE(ui.messages.empty());
    }
    platform::ScopedRecordingUi ui;
    CDib dib;
    EXPECT_EQ(dib.ReadJpeg(dir / "missing.jpg"), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, (dir / "missing.jpg").string() + " cannot be opend!\n");
}

TEST(Jpeg, FailedWritesLeaveTheTarget)
{
    TempDir dir;
    const auto file = dir / "keep.jpg";
    WriteFile(file, "old");
    // An image without a pixel section and a compressed image must both fail, and neither may
    // touch the existing file.
    CDib empty(4, 4, 8);  // no pixels
    EXPECT_EQ(empty.WriteJpeg(file, 1), 0);
    CDib rle;
    MakeImage(rle, 8, 2, 8, 1);
    ASSERT_EQ(rle.Compress(1), 1);
    EXPECT_EQ(rle.WriteJpeg(file, 1), 0);
    EXPECT_EQ(ReadFile(file), "old");

    CDib grey;
    MakeImage(grey, 3, 2, 8, 1);
    platform::ScopedRecordingUi ui;
    // The parent folder does not exist, so opening fails and one message is shown.
    const auto bad = dir / "no" / "folder.jpg";
    EXPECT_EQ(grey.WriteJpeg(bad, 1), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, bad.string() + " cannot be opend!\n");

    // a 3 x 2 grey image is a 6-byte buffer and a grey file
    ASSERT_EQ(grey.WriteJpeg(file, 1), 1);
    CJpegImage back;
    ASSERT_EQ(back.Read(file), 1);
    // 3*2 pixels at one byte each gives the 6-byte buffer.
    EXPECT_EQ(back.m_size, 6u);
    EXPECT_EQ(back.m_components, 1);
    EXPECT_EQ(back.m_colorSpace, CJpegImage::kGrayscale);
}

// A small file whose header announces a picture of 16000 x 16000: it cannot hold the blocks
// of such a picture (a bit each at least), and is refused before the library makes a buffer
// for it (a progressive file's would be half a gigabyte, cleared). The read runs in a child
// process whose memory is limited.
TEST(Jpeg, HeadersAnnouncingMoreThanTheFileHoldsAreRefusedBeforeAllocating)
{
    REQUIRE_TOOL("convert");
    TempDir dir;
    // "None" gives a baseline file with an SOF0 header; "JPEG" gives a progressive file with an
    // SOF2 header.
    for (const char* interlace : {"None", "JPEG"}) {
        SCOPED_TRACE(interlace);
        const auto file = dir / "small.jpg";
        ASSERT_EQ(RunTool({"convert", "-size", "16x16", "gradient:", "-colorspace", "Gray",
                           "-interlace", interlace, file.string()})
                      .exitCode,
                  0);
        std::string bytes = ReadFile(file);
        // The frame header (SOF0 or SOF2): marker, length, precision, height, width.
        const std::size_t sof =
            bytes.find(interlace == std::string("None") ? "\xFF\xC0" : "\xFF\xC2");
        ASSERT_NE(sof, std::string::npos);
        // The 2-byte marker, 2-byte length and 1-byte precision put the height at offset 5 and the
        // width at offset 7, each big-endian. 16000 is written as 16000>>8 followed by 16000&0xFF.
        for (std::size_t at : {sof + 5, sof + 7}) {
            bytes[at] = static_cast<char>(16000 >> 8);
            bytes[at + 1] = static_cast<char>(16000 & 0xFF);
        }
        WriteFile(dir / "huge.jpg", bytes);
        const imagefile::ChildRead read = imagefile::ReadInChild("jpeg", dir / "huge.jpg");
        EXPECT_EQ(read.exitCode, 2) << "2: refused (the JPEG reader shows no message)";
        // The child's peak must stay below 64*1024 kilobytes.
        EXPECT_LT(read.peakKilobytes, 64 * 1024);
        // The picture itself still reads.
        CDib dib;
        // The unmodified file still decodes, so the refusal comes from the edited size alone.
        EXPECT_EQ(dib.ReadJpeg(file), 1);
        EXPECT_EQ(dib.GetWidth(), 16);
    }
}
