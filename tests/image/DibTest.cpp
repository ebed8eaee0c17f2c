/*
 * Tests CDib's sizes, strides and colour-table rules on header-only images, and its pixel access
 * on a made grey section. It also covers loading from packed DIBs and how each file reader refuses
 * a path that is not a regular file. User messages are checked through
 * platform::ScopedRecordingUi, whose messages list records text and caption.
 */
#include "image/Dib.h"
#include "image/JpegImage.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

TEST(Dib, StrideFollowsBitCountAndWidth)
{
    struct Case {
        int width, bits;
        std::size_t stride;
    };
    // Rows round up to whole 4-byte words: 33 one-bit pixels need 5 bytes, stored in 8; 641 bytes
    // go in 644, 15 in 16, and 12 bits in 4 bytes.
    const Case cases[] = {{33, 1, 8}, {641, 8, 644}, {5, 24, 16}, {3, 4, 4}, {1, 32, 4}, {7, 16, 16}};
    for (const auto& c : cases) {
        CDib dib(c.width, 2, c.bits);
        EXPECT_EQ(dib.GetStride(), c.stride) << c.width << "x" << c.bits;
        // Image bytes are stride times height, here 2.
        EXPECT_EQ(dib.GetImageBytes(), 2 * c.stride);
        EXPECT_FALSE(dib.HasPixels());
    }
}

TEST(Dib, SizingConstructorAndCounts)
{
    CDib grey(10, 4, 8);
    // 8 bits give a 256-entry table and pixel kind 1, while 24 bits give none and kind 3.
    EXPECT_EQ(grey.GetColorCount(), 256);
    EXPECT_EQ(grey.m_pixelKind, 1);
    CDib colour(10, 4, 24);
    EXPECT_EQ(colour.GetColorCount(), 0);
    EXPECT_EQ(colour.m_pixelKind, 3);

    // colours-used in the header wins over the bit count
    grey.GetHeader()->biClrUsed = 100;
    grey.SetColorCount(8, 0);
    EXPECT_EQ(grey.GetColorCount(), 100);
    EXPECT_EQ(grey.m_pixelKind, 1);
}

TEST(Dib, OversizedImagesAreRefusedWithMessage)
{
    platform::ScopedRecordingUi ui;
    // 100000 x 100000 at 24 bits needs 30 000 000 000 bytes, so the constructor refuses, stays
    // empty and shows one message.
    CDib huge(100000, 100000, 24);
    EXPECT_TRUE(huge.IsEmpty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kImageSizeMessage);
    EXPECT_EQ(ui.messages[0].caption, "error!");
    EXPECT_EQ(huge.CreateSection(), 0);
    // StrideFor works in 64 bits, so INT32_MAX pixels of 32 bits give about 8.6 GB without
    // wrapping.
    EXPECT_EQ(CDib::StrideFor(INT32_MAX, 32), (std::uint64_t(INT32_MAX) * 32 + 31) / 32 * 4);
}

TEST(Dib, ColorTableSamplingRule)
{
    CDib four(4, 4, 4);
    // A null table builds a grey ramp: for 4 bits, 16 entries 17 apart, so entry 15 is 255; for 1
    // bit, two entries, 0 and 255.
    EXPECT_EQ(four.SetColorTable(nullptr, 0), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(four.GetColorTable()[i].rgbRed, 17 * i);
    EXPECT_EQ(four.m_colorFlag, 0);
    CDib one(4, 4, 1);
    EXPECT_EQ(one.SetColorTable(nullptr, 0), 2);
    EXPECT_EQ(one.GetColorTable()[0].rgbGreen, 0);
    EXPECT_EQ(one.GetColorTable()[1].rgbGreen, 255);

    // With the global inversion on, a display table starts at white; the setting is reset at the
    // end of the test.
    theRGBquad.m_inverted = 1;
    CDib grey(2, 2, 8);
    grey.SetColorTable(nullptr, 1);
    EXPECT_EQ(grey.GetColorTable()[0].rgbBlue, 255);
    theRGBquad.m_inverted = 0;
}

TEST(Dib, PixelAccessFromTheTop)
{
    CDib dib(3, 2, 8);
    ASSERT_EQ(dib.MakeGreySection(), 1);
    EXPECT_EQ(dib.CreateSection(), 0);  // pixels exist already
    // Arguments are row, then column. The double is truncated to 300 and returned, and the byte
    // keeps 300 & 0xFF.
    EXPECT_EQ(dib.SetValue(0, 2, 300.7), 300);
    EXPECT_EQ(dib.GetValue(0, 2), 300 & 0xFF);
    EXPECT_EQ(dib.GetBits()[2], 300 & 0xFF);  // row 0 is stored first
    int outside = 0;
    dib.GetValueChecked(1, 1, outside);
    EXPECT_EQ(outside, 0);
    // An out-of-range position returns 0 and sets the flag.
    EXPECT_EQ(dib.GetValueChecked(-1, 0, outside), 0);
    EXPECT_EQ(outside, 1);
    dib.GetValueChecked(0, 0, outside);
    EXPECT_EQ(outside, 1);  // the flag is never cleared
}

TEST(Dib, PackedDibIsTurnedTopRowFirst)
{
    // 2x2 8-bit bottom-up packed DIB: rows "bottom" then "top".
    std::vector<std::uint8_t> packed(40 + 1024 + 8);
    BITMAPINFOHEADER h;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biBitCount = 8;
    std::memcpy(packed.data(), &h, 40);
    // A grey table whose entry i holds i in blue, green and red.
    for (int i = 0; i < 256; ++i)
        std::memset(&packed[40 + 4 * i], i, 3);
    // Pixels start after the 40-byte header and the 1024-byte table. Each two-pixel row is padded
    // to 4 bytes, so the bottom row, stored first, is at 1064 and the top row at 1068.
    packed[1064] = 10;  // bottom row
    packed[1068] = 20;  // top row
    CDib dib;
    ASSERT_EQ(dib.CreateFromPackedDib(packed.data(), packed.size()), 1);
    // Once loaded, row 0 is the top row.
    EXPECT_EQ(dib.GetValue(0, 0), 20);
    EXPECT_EQ(dib.GetValue(1, 0), 10);
    EXPECT_TRUE(dib.IsGrey());

    // A run-length-encoded frame is refused and leaves the image as it was.
    h.biCompression = BI_RLE8;
    std::memcpy(packed.data(), &h, 40);
    EXPECT_EQ(dib.CreateFromPackedDib(packed.data(), packed.size()), 0);
    EXPECT_EQ(dib.GetValue(0, 0), 20);
    // A short buffer is refused too.
    h.biCompression = BI_RGB;
    std::memcpy(packed.data(), &h, 40);
    // 1000 bytes cannot hold the 1072 the header asks for.
    EXPECT_EQ(dib.CreateFromPackedDib(packed.data(), 1000), 0);
    platform::ScopedRecordingUi ui;
    EXPECT_EQ(dib.AttachMemory(packed.data(), 1000), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "AttachMemory error");
}

TEST(Dib, NegativeSizesInHeaderBecomePositive)
{
    // A negative height is taken as its magnitude: 4 by 3 at 8 bits is 12 bytes.
    CDib dib(4, -3, 8);
    EXPECT_EQ(dib.GetHeight(), 3);
    EXPECT_EQ(dib.GetImageBytes(), 12u);
}

// A folder, a fifo without a writer and a device given as an image: each reader refuses at once,
// with the message it gives for a file that does not open (the BMP section reader has none),
// and leaves an empty image.
TEST(Dib, ReadersRefuseWhatIsNoRegularFile)
{
    testsupport::TempDir dir;
    // Opening a fifo that has no writer blocks, so each reader must turn it down before reading.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directories(dir / "folder.tif");
    for (const std::filesystem::path& path :
         {dir / "folder.tif", dir / "fifo", std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(path);
        struct Reader {
            const char* name;
            std::function<int(CDib&)> read;
            bool message;
        };
        // It reads into its own object, not into the CDib, so only this reader may leave the image
        // as made.
        CJpegImage jpeg;
        const Reader readers[] = {
            {"tiff", [&](CDib& d) { return d.ReadTiff(path); }, true},
            {"bmp", [&](CDib& d) { return d.ReadBmpFile(path); }, false},
            {"attach", [&](CDib& d) { return d.AttachBmpFile(path); }, true},
            {"jpeg", [&](CDib& d) { return d.ReadJpeg(path); }, true},
            {"jpeg buffer", [&](CDib&) { return jpeg.Read(path); }, true},
            {"bayer", [&](CDib& d) { return d.ReadBayer(path); }, true},
        };
        for (const Reader& r : readers) {
            platform::ScopedRecordingUi ui;
            // The image starts with a header, so IsEmpty afterwards shows the reader cleared it.
            CDib image(4, 4, 8);
            EXPECT_EQ(r.read(image), 0) << r.name;
            EXPECT_TRUE(image.IsEmpty() || r.name == std::string("jpeg buffer")) << r.name;
            EXPECT_EQ(ui.messages.size(), r.message ? 1u : 0u) << r.name;
        }
    }
}
