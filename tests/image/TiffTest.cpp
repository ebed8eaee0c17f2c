/*
 * Tests CDib's TIFF writer and reader against files built by hand, against files made by
 * ImageMagick's convert and libtiff's tiffcp, and against those tools' own reading of what we
 * write. Hand-made files come from BuildTiff, which lays out the header, the pixel blobs and one
 * directory. A callback builds the directory's entries from the blobs' offsets, and GreyFields
 * supplies the usual entries. Reads run under a ScopedRecordingUi so each test can check the
 * messages shown as well as the return value, and refused reads must leave the image empty.
 */
#include "ImageFileUtil.h"
#include "image/Dib.h"
#include "image/Tiff.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

using imagefile::MagickDump;
using imagefile::MakeImage;
using imagefile::Plane16;
using imagefile::ToRgb;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// ----- a small TIFF builder for hand-made files ------------------------------------------------

struct Field {
    // TIFF tag number, written as the entry's first two bytes.
    std::uint16_t tag;
    // BuildTiff gives type 3 two bytes per value and any other type four.
    std::uint16_t type;  // 3 SHORT, 4 LONG
    // The entry's count is values.size(); values that fit in four bytes go into the entry itself,
    // larger ones out of line after the directory.
    std::vector<std::uint32_t> values;
};

// Writes the low size bytes of v at offset at, least significant first when little, else most
// significant first, and grows out with zero bytes when at + size passes its end. For example v =
// 42, size 2 gives 2A 00 when little and 00 2A when big; bits above size bytes are dropped, since
// each char keeps only the low 8 bits of its shift.
void Put(std::string& out, std::size_t at, std::uint32_t v, int size, bool little)
{
    if (out.size() < at + size)
        out.resize(at + size);
    for (int i = 0; i < size; ++i)
        out[at + i] = static_cast<char>(v >> (little ? 8 * i : 8 * (size - 1 - i)));
}

// Header, then the blobs (their offsets go to `fields`), then one directory whose long value
// arrays follow it. `next` is written as the next-directory offset.
std::string BuildTiff(
    bool little, const std::vector<std::string>& blobs,
    const std::function<std::vector<Field>(const std::vector<std::uint32_t>&)>& fields,
    std::uint32_t next = 0, std::uint32_t* directoryAt = nullptr)
{
    std::string out = little ? "II" : "MM";
    // Magic 42 after the byte-order mark; bytes 4 to 7, the first directory's offset, are filled
    // in once the directory's place is known.
    Put(out, 2, 42, 2, little);
    std::vector<std::uint32_t> offsets;
    // The blobs start at offset 8, right after the header.
    out.resize(8);
    for (const auto& b : blobs) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out += b;
        // Each blob is padded to an even length so the next blob and the directory start on a word
        // boundary; a 3-byte row takes 4 bytes.
        if (out.size() & 1)
            out += '\0';
    }
    // The callback gets the blobs' offsets in order and runs before the directory is placed, so it
    // can point strip offsets at them.
    auto list = fields(offsets);
    const std::size_t dir = out.size();
    Put(out, 4, static_cast<std::uint32_t>(dir), 4, little);
    if (directoryAt)
        *directoryAt = static_cast<std::uint32_t>(dir);
    Put(out, dir, static_cast<std::uint32_t>(list.size()), 2, little);
    // Out-of-line values start after the 2-byte count, the 12-byte entries and the 4-byte next
    // offset; with GreyFields' 7 entries that is dir + 90.
    std::size_t extra = dir + 2 + 12 * list.size() + 4;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Field& f = list[i];
        const std::size_t at = dir + 2 + 12 * i;
        const int size = f.type == 3 ? 2 : 4;
        Put(out, at, f.tag, 2, little);
        Put(out, at + 2, f.type, 2, little);
        Put(out, at + 4, static_cast<std::uint32_t>(f.values.size()), 4, little);
        // Up to four bytes fit left-justified in the entry's value field: one LONG, or one or two
        // SHORTs.
        if (f.values.size() * size <= 4) {
            for (std::size_t k = 0; k < f.values.size(); ++k)
                Put(out, at + 8 + k * size, f.values[k], size, little);
        } else {
            // Otherwise the field holds the values' offset, and each such array follows the
            // previous one without padding.
            Put(out, at + 8, static_cast<std::uint32_t>(extra), 4, little);
            for (std::size_t k = 0; k < f.values.size(); ++k)
                Put(out, extra + k * size, f.values[k], size, little);
            extra += f.values.size() * size;
        }
    }
    // The next-directory offset closes the directory; 0 ends the chain.
    Put(out, dir + 2 + 12 * list.size(), next, 4, little);
    return out;
}

// Entries of an uncompressed one-sample page in ascending tag order: width, height, bits per
// sample, compression 1, photometric (1 by default), strip offsets and rows per strip. Tests
// depend on this order: index 3 is compression, the last entry is rows per strip, and with every
// value inline the next offset sits at dir + 2 + 12 x 7.
std::vector<Field> GreyFields(std::uint32_t w, std::uint32_t h, std::uint32_t bits,
                              std::vector<std::uint32_t> strips, std::uint32_t rowsPerStrip,
                              int photometric = 1)
{
    return {{256, 4, {w}},
            {257, 4, {h}},
            {258, 3, {bits}},
            {259, 3, {1}},
            {262, 3, {static_cast<std::uint32_t>(photometric)}},
            {273, 4, strips},
            {278, 4, {rowsPerStrip}}};
}

// Outcome of ReadFileTiff: ReadTiff's return value and the texts of the messages shown during the
// read.
struct Read {
    int ok = 0;
    std::vector<std::string> messages;
};

// Reads while a ScopedRecordingUi is alive, then copies the texts of the messages it recorded, in
// the order they were recorded.
Read ReadFileTiff(CDib& dib, const std::filesystem::path& file)
{
    platform::ScopedRecordingUi ui;
    Read r;
    r.ok = dib.ReadTiff(file);
    for (const auto& m : ui.messages)
        r.messages.push_back(m.text);
    return r;
}

// Joins the first GetWidth() bytes of every row, top row first, leaving out any row padding; this
// is one byte per pixel for 8-bit images.
std::string Grey8Of(const CDib& dib)
{
    std::string out;
    for (int r = 0; r < dib.GetHeight(); ++r)
        out.append(reinterpret_cast<const char*>(dib.RowPtr(r)), dib.GetWidth());
    return out;
}

// Reads in the host's byte order; it is used only on files written with order 1 ("II"), whose
// values are little-endian, so they agree on a little-endian host.
std::uint32_t Le32(const std::string& b, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

std::uint16_t Le16(const std::string& b, std::size_t at)
{
    std::uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// An 8-bit image with a 16-bit sample plane of random samples.
void Make16(CDib& dib, int w, int h, unsigned seed)
{
    MakeImage(dib, w, h, 8, seed);
    // ASSERT_EQ in a void helper returns only from the helper, so a test calling Make16 goes on
    // after a failure here.
    ASSERT_EQ(dib.AllocateSamples16(), 1);
    // Each mt19937 output is cut to its low 16 bits, so the same seed always gives the same plane.
    std::mt19937 rng(seed);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            dib.Row16(r)[c] = static_cast<std::uint16_t>(rng());
}

// Where two long byte strings first differ (the shorter one's end when one begins the other),
// -1 when they are equal: a mismatch in megabytes of pixels is told by its place.
long long FirstDifference(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<long long>(i);
    // For "abc" and "ab" this gives 2; for equal strings, -1.
    return a.size() == b.size() ? -1 : static_cast<long long>(n);
}

// Puts the global Tiff16BitOption back to 1 when a test ends, even when an ASSERT leaves the test
// early, so the tests after it write 16-bit pages again.
class TiffOptionReset {
public:
    ~TiffOptionReset() { Tiff16BitOption = 1; }
};

}  // namespace

// ----- writing -------------------------------------------------------------------------------

TEST(TiffWrite, PageLayoutOfAnEightBitImage)
{
    TempDir dir;
    CDib dib;
    MakeImage(dib, 640, 480, 8, 1);
    ASSERT_EQ(dib.WriteTiff(dir / "a.tif", 1), 1);
    const std::string b = ReadFile(dir / "a.tif");
    // 5534 = 8 header + 3840 for the 480 strip offsets and 480 byte counts (4 bytes each) + 150
    // for the directory (2 + 12 x 12 + 4) + 1536 for the colour map (3 x 256 SHORTs); then one
    // 640-byte strip per row.
    ASSERT_EQ(b.size(), 5534u + 640 * 480);
    EXPECT_EQ(b.substr(0, 2), "II");
    EXPECT_EQ(Le16(b, 2), 42);
    const std::uint32_t ifd = Le32(b, 4);
    // The directory follows the two strip arrays, which lie at 8 and at 8 + 1920.
    EXPECT_EQ(ifd, 8u + 3840);
    EXPECT_EQ(Le16(b, ifd), 12);   // entries
    EXPECT_EQ(Le32(b, 8), 5534u);  // first strip offset
    EXPECT_EQ(Le32(b, 8 + 4 * 479), 5534u + 479 * 640);
    // The byte counts start at 8 + 4 x 480 = 1928, right after the offsets.
    EXPECT_EQ(Le32(b, 8 + 4 * 480), 640u);      // first byte count
    EXPECT_EQ(Le32(b, ifd + 2 + 12 * 12), 0u);  // no next page
    // colour map: each component shifted into the high byte, so grey 255 is 65280
    const std::size_t map = ifd + 2 + 144 + 4;
    // The map starts right after the 150-byte directory.
    EXPECT_EQ(Le16(b, map + 2 * 255), 65280);
    // Grey 1 gives 1 x 256 = 256, showing the factor is 256 and not 257.
    EXPECT_EQ(Le16(b, map + 2 * 1), 256);
    // The first strip is row 0, unpadded.
    EXPECT_EQ(b.substr(5534, 640), std::string(reinterpret_cast<const char*>(dib.RowPtr(0)), 640));
}

// A 16-bit page of megabytes leaves the writer in pieces, each sent on to the disk before the
// next is written; the file still holds exactly the layout's bytes: header, strip offsets and
// byte counts (a row each), directory, then the rows in the file's byte order.
TEST(TiffWrite, ALargeSixteenBitPageHoldsExactlyItsBytes)
{
    TempDir dir;
    const std::uint32_t w = 1001, h = 700;  // odd rows, so the pages of the file split them
    CDib dib;
    Make16(dib, static_cast<int>(w), static_cast<int>(h), 11);
    // 1 writes "II", little-endian, and 0 writes "MM", as the expected header shows.
    for (int order : {1, 0}) {
        SCOPED_TRACE(order ? "II" : "MM");
        const bool little = order == 1;
        const auto file = dir / "big16.tif";
        ASSERT_EQ(dib.WriteTiff(file, order), 1);
        std::string expect = little ? "II" : "MM";
        auto put = [&](std::uint32_t v, int size) { Put(expect, expect.size(), v, size, little); };
        // With h = 700: ifd = 8 + 5600 = 5608, the 11-entry directory takes 2 + 132 + 4 = 138
        // bytes, so the first row starts at 5746 and each later row 2002 bytes after the one
        // before.
        const std::uint32_t rowBytes = 2 * w, ifd = 8 + 8 * h, first = ifd + 2 + 12 * 11 + 4;
        put(42, 2);
        put(ifd, 4);
        for (std::uint32_t i = 0; i < h; ++i)
            put(first + i * rowBytes, 4);
        for (std::uint32_t i = 0; i < h; ++i)
            put(rowBytes, 4);
        // the strip arrays (273, 279) are the blocks at 8 and 8 + 4h
        const Field entries[] = {
            {256, 4, {w}}, {257, 4, {h}},         {258, 3, {16}}, {259, 3, {1}},
            {262, 3, {1}}, {273, 4, {8}},         {274, 3, {1}},  {277, 4, {1}},
            {278, 4, {1}}, {279, 4, {8 + 4 * h}}, {284, 3, {1}},
        };
        // Entry count.
        put(11, 2);
        for (const Field& e : entries) {
            const bool array = e.tag == 273 || e.tag == 279;
            put(e.tag, 2);
            put(e.type, 2);
            // Only the two strip arrays have h values, kept out of line at the offsets listed in
            // entries; every other entry has one value.
            put(array ? h : 1, 4);
            put(e.values[0], e.type == 3 ? 2 : 4);
            // A SHORT sits left-justified in the 4-byte value field, so two zero bytes follow it.
            if (e.type == 3)
                put(0, 2);
        }
        put(0, 4);  // no next page
        // Samples follow in the file's byte order, row after row, with no padding; the file must
        // end exactly where expect ends.
        for (std::uint32_t r = 0; r < h; ++r)
            for (std::uint32_t c = 0; c < w; ++c)
                put(dib.Row16(static_cast<int>(r))[c], 2);
        EXPECT_EQ(FirstDifference(ReadFile(file), expect), -1);
    }
}

TEST(TiffWrite, EveryKindPassesLibtiffAndImageMagickWithItsPixels)
{
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("convert");
    TempDir dir;
    // Every palette depth, an 8-bit image with a 16-bit sample plane, and both RGB depths, each in
    // both byte orders; the plane case is compared by its samples, the rest by their RGB pixels.
    for (int bits : {1, 4, 8, 16, 24, 32})
        for (int order : {1, 0}) {
            SCOPED_TRACE(std::to_string(bits) + (order ? " II" : " MM"));
            CDib dib;
            if (bits == 16)
                Make16(dib, 37, 23, 5);
            else
                MakeImage(dib, 37, 23, bits, static_cast<unsigned>(bits));
            if (bits == 8) {  // a colour palette, not only the grey ramp
                for (int i = 0; i < 256; ++i)
                    dib.GetColorTable()[i] =
                        RGBQUAD{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                static_cast<std::uint8_t>(i * 7), 0};
            }
            const auto file = dir / ("w" + std::to_string(bits) + std::to_string(order) + ".tif");
            ASSERT_EQ(dib.SaveByType(file, dib.m_pixelKind, 3, order), 1);
            // tiffinfo -D reads the pixel data too; any warning would go to stderr, which must
            // stay empty.
            auto info = RunTool({"tiffinfo", "-D", file.string()});
            EXPECT_EQ(info.exitCode, 0);
            EXPECT_EQ(info.err, "");
            if (bits == 16) {
                EXPECT_EQ(MagickDump(file, "gray", 16), Plane16(dib));
            } else {
                EXPECT_EQ(MagickDump(file), ToRgb(dib));
            }
            if (bits <= 8) {
                // ImageMagick's own reading of the colour map: it scales each 16-bit value by
                // 255 / 65535, and the map holds each 8-bit component x 256, so every component
                // comes out as written or 1 below.
                const auto magick = RunTool({"convert", file.string(), "-depth", "8", "rgb:-"});
                ASSERT_EQ(magick.exitCode, 0) << magick.err;
                const std::string written = ToRgb(dib);
                ASSERT_EQ(magick.out.size(), written.size());
                int off = 0;
                for (std::size_t i = 0; i < written.size(); ++i) {
                    // A component of 255 is written as 65280, and 65280 x 255 / 65535 = 254.0, so
                    // d = 1 is allowed; any d below 0 or above 1 counts as a miss.
                    const int d = std::uint8_t(written[i]) - std::uint8_t(magick.out[i]);
                    off += d < 0 || d > 1;
                }
                EXPECT_EQ(off, 0);
            }
            if (bits == 32) {  // opaque for readers that take the fourth sample as alpha
                const std::string rgba = MagickDump(file, "rgba");
                ASSERT_EQ(rgba.size(), 37u * 23 * 4);
                for (std::size_t i = 3; i < rgba.size(); i += 4)
                    ASSERT_EQ(static_cast<unsigned char>(rgba[i]), 255u);
            }
            // and our reader gets the same back
            CDib back;
            // Our own reader must give back the same pixels, or for the plane case the same
            // samples, in either byte order.
            ASSERT_EQ(back.ReadTiff(file), 1);
            if (bits == 16) {
                EXPECT_EQ(Plane16(back), Plane16(dib));
            } else {
                EXPECT_EQ(ToRgb(back), ToRgb(dib));
            }
        }
}

// A palette page's colour map holds each 8-bit component in the high byte (x 256, not x 257),
// as libtiff's tiffinfo lists it, in both byte orders and for every palette depth; our reader
// takes the same table back.
TEST(TiffWrite, ColourMapHoldsEachComponentInItsHighByte)
{
    REQUIRE_TOOL("tiffinfo");
    TempDir dir;
    for (int bits : {1, 4, 8})
        for (int order : {1, 0}) {
            SCOPED_TRACE(std::to_string(bits) + (order ? " II" : " MM"));
            CDib dib;
            MakeImage(dib, 6, 3, bits, 2);
            // 2, 16 or 256 entries, all of which tiffinfo -c must list.
            const int entries = 1 << bits;
            // Each channel gets its own formula so a swap of channels would show; the casts wrap
            // values above 255.
            for (int i = 0; i < entries; ++i)
                dib.GetColorTable()[i] = RGBQUAD{static_cast<std::uint8_t>(255 - i),    // blue
                                                 static_cast<std::uint8_t>(i * 3 + 1),  // green
                                                 static_cast<std::uint8_t>(i), 0};      // red
            const auto file = dir / ("map" + std::to_string(bits) + std::to_string(order) + ".tif");
            ASSERT_EQ(dib.WriteTiff(file, order), 1);
            const auto info = RunTool({"tiffinfo", "-c", file.string()});
            ASSERT_EQ(info.exitCode, 0) << info.err;
            // tiffinfo's lines "entry: red green blue" after "Color Map:".
            const auto at = info.out.find("Color Map:");
            ASSERT_NE(at, std::string::npos) << info.out;
            // 10 is the length of "Color Map:", so parsing starts right after it.
            std::istringstream lines(info.out.substr(at + 10));
            int listed = 0;
            // Parsing stops once entries lines have been read, so what tiffinfo prints after the
            // map is never parsed.
            for (std::string line; std::getline(lines, line) && listed < entries;) {
                std::istringstream fields(line);
                int index = -1;
                char colon = 0;
                unsigned red = 0, green = 0, blue = 0;
                // Lines that don't read as "index: red green blue" are skipped.
                if (!(fields >> index >> colon >> red >> green >> blue))
                    continue;
                // Entries must appear in order, starting from 0.
                ASSERT_EQ(index, listed);
                const RGBQUAD& q = dib.GetColorTable()[index];
                EXPECT_EQ(red, q.rgbRed * 256u) << index;
                EXPECT_EQ(green, q.rgbGreen * 256u) << index;
                EXPECT_EQ(blue, q.rgbBlue * 256u) << index;
                ++listed;
            }
            // Fewer parsed lines than entries means the map was not listed in full.
            EXPECT_EQ(listed, entries);
            CDib back;
            ASSERT_EQ(back.ReadTiff(file), 1);
            EXPECT_EQ(ToRgb(back), ToRgb(dib));
        }
}

// Colour maps as other programs write them, each 8-bit component x 256 or x 257: both read as
// the same table.
TEST(TiffRead, ColourMapsScaledBy256Or257GiveTheSameTable)
{
    TempDir dir;
    for (std::uint32_t scale : {256u, 257u}) {
        SCOPED_TRACE(scale);
        std::vector<std::uint32_t> map(3 * 256, 0);
        for (std::uint32_t i = 0; i < 256; ++i) {
            // With scale 257 a component i is i x 256 + i, for example 200 x 257 = 51400 = 0xC8C8,
            // whose high byte is 200 as with scale 256; both scales must give the same table.
            map[i] = i * scale;                      // red
            map[256 + i] = (255 - i) * scale;        // green
            map[512 + i] = ((i * 7) % 256) * scale;  // blue
        }
        WriteFile(dir / "pal.tif",
                  BuildTiff(true, {std::string("\x00\x01\xFE\xFF", 4)}, [&](const auto& o) {
                      // One 4-pixel row in one strip, photometric 3 for a palette page.
                      auto f = GreyFields(4, 1, 8, {o[0]}, 1, 3);
                      // The colour map: 768 SHORTs, all reds then greens then blues, stored out of
                      // line.
                      f.push_back({320, 3, map});
                      return f;
                  }));
        CDib pal;
        ASSERT_EQ(pal.ReadTiff(dir / "pal.tif"), 1);
        for (int i = 0; i < 256; ++i) {
            const RGBQUAD& q = pal.GetColorTable()[i];
            ASSERT_EQ(q.rgbRed, i) << i;
            ASSERT_EQ(q.rgbGreen, 255 - i) << i;
            ASSERT_EQ(q.rgbBlue, (i * 7) % 256) << i;
        }
    }
}

TEST(TiffWrite, SixteenBitOptionOffWritesThePaletteImage)
{
    // Declared before the option is changed, so it restores the option on every way out of the
    // test.
    TiffOptionReset reset;
    TempDir dir;
    CDib dib;
    Make16(dib, 9, 4, 3);
    // With the option at 0 the writer saves the 8-bit image, not the samples; the page read back
    // has no plane, and its pixels equal the original's 8-bit view.
    Tiff16BitOption = 0;
    ASSERT_EQ(dib.WriteTiff(dir / "p.tif", 1), 1);
    CDib back;
    ASSERT_EQ(back.ReadTiff(dir / "p.tif"), 1);
    EXPECT_EQ(back.GetBitCount(), 8);
    EXPECT_EQ(back.GetSamples16(), nullptr);
    EXPECT_EQ(Grey8Of(back), Grey8Of(dib));
}

TEST(TiffWrite, PagesAppendAndLink)
{
    REQUIRE_TOOL("identify");
    TempDir dir;
    const auto file = dir / "stack.tif";
    CDib a, b, c;
    MakeImage(a, 5, 3, 8, 1);  // odd sizes: pages still start on word boundaries
    Make16(b, 7, 5, 2);
    MakeImage(c, 640, 1, 24, 3);  // one row: offset and count stand in the entries
    for (int order : {1, 0}) {
        SCOPED_TRACE(order);
        // The pages are checked only after Close has returned 1.
        ASSERT_EQ(theTiffWriter.Open(file, order), 1);
        for (CDib* page : {&a, &b, &c})
            ASSERT_EQ(page->WriteTiffBody(theTiffWriter), 1);
        EXPECT_EQ(theTiffWriter.PageCount(), 3);
        ASSERT_EQ(theTiffWriter.Close(), 1);

        auto id = RunTool({"identify", file.string()});
        ASSERT_EQ(id.exitCode, 0) << id.err;
        // identify prints one line per page, so three newlines mean three pages.
        EXPECT_EQ(std::count(id.out.begin(), id.out.end(), '\n'), 3) << id.out;
        auto info = RunTool({"tiffinfo", "-D", file.string()});
        EXPECT_EQ(info.err, "");

        std::FILE* f = std::fopen(file.c_str(), "rb");
        int little = -1;
        // Reports the byte order it found through little and returns each directory's offset in
        // chain order.
        auto pages = ListTiffPages(f, little);
        EXPECT_EQ(little, order);
        ASSERT_EQ(pages.size(), 3u);
        for (auto p : pages)
            EXPECT_EQ(p % 2, 0u);
        CDib back;
        // This overload reads the one page at the given offset of an open file, in the given byte
        // order.
        ASSERT_EQ(back.ReadTiff(f, little, pages[0]), 1);
        EXPECT_EQ(ToRgb(back), ToRgb(a));
        ASSERT_EQ(back.ReadTiff(f, little, pages[1]), 1);
        EXPECT_EQ(Plane16(back), Plane16(b));
        ASSERT_EQ(back.ReadTiff(f, little, pages[2]), 1);
        EXPECT_EQ(ToRgb(back), ToRgb(c));
        std::fclose(f);
    }
}

TEST(TiffWrite, AFailedPageLeavesTheFileBeforeIt)
{
    // A stream with room for the header, one small page and the next page's directory and
    // colour map, but not its rows.
    std::vector<char> buffer(4200, 'x');
    // A 4200-byte stream; writes past its end fail.
    std::FILE* f = fmemopen(buffer.data(), buffer.size(), "w+");
    ASSERT_NE(f, nullptr);
    // Unbuffered, so each write reaches the buffer at once and the failing write is seen inside
    // WriteTiffBody rather than later, at fflush or fclose.
    std::setvbuf(f, nullptr, _IONBF, 0);
    CTiffWriter writer;
    ASSERT_EQ(writer.Begin(f, 1), 1);
    CDib small, large;
    MakeImage(small, 4, 2, 8, 1);
    // 64 x 64 = 4096 bytes of rows cannot fit in what is left of 4200 after the first page.
    MakeImage(large, 64, 64, 8, 2);
    ASSERT_EQ(small.WriteTiffBody(writer), 1);
    // Where the test expects the first page's next-directory offset to be stored.
    const long long link = writer.TiffLinkOffset;
    {
        platform::ScopedRecordingUi ui;
        EXPECT_EQ(large.WriteTiffBody(writer), 0);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text, kTiffBodyWriteMessage);
    }
    std::fflush(f);
    std::uint32_t next;
    // Host-order copy of a value that order 1 wrote little-endian.
    std::memcpy(&next, buffer.data() + link, 4);
    EXPECT_EQ(next, 0u);  // the chain still ends at the first page
    writer.Close();
    std::fclose(f);
}

TEST(TiffWrite, RefusedImagesLeaveTheOldFile)
{
    TempDir dir;
    const auto file = dir / "keep.tif";
    WriteFile(file, "old contents");
    struct Case {
        int width, height, bits;
        bool pixels;
        std::string_view message;
    };
    // 16-bit bit-field pixels without a sample plane, no pixels at all
    const Case cases[] = {{3, 3, 16, true, kTiffBodyWriteMessage},
                          {3, 3, 8, false, kTiffBodyWriteMessage}};
    for (const auto& c : cases) {
        CDib dib(c.width, c.height, c.bits);
        // Only the first case gets pixels; the second has none at all.
        if (c.pixels)
            dib.CreateSection();
        platform::ScopedRecordingUi ui;
        EXPECT_EQ(dib.WriteTiff(file, 1), 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].caption, "error!");
        // A refused write must neither replace nor truncate the existing file.
        EXPECT_EQ(ReadFile(file), "old contents");
    }
    CDib dib;
    MakeImage(dib, 2, 2, 8, 1);
    platform::ScopedRecordingUi ui;
    // Folders that don't exist make the open fail, and the one message names the full path.
    EXPECT_EQ(dib.WriteTiff(dir / "no" / "such" / "folder.tif", 1), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "エラー: " + (dir / "no" / "such" / "folder.tif").string() + " が開きません。\n");
}

namespace {
// Counts the calls to the single-save hook in SingleSaveClosesMultiPageOutput.
int g_singleSaves = 0;
void CountSingleSave()
{
    ++g_singleSaves;
}
}  // namespace

TEST(TiffWrite, SingleSaveClosesMultiPageOutput)
{
    TempDir dir;
    CDib dib;
    MakeImage(dib, 3, 3, 8, 1);
    ASSERT_EQ(theTiffWriter.Open(dir / "stack.tif", 1), 1);
    ASSERT_EQ(dib.WriteTiffBody(theTiffWriter), 1);
    // The hook is in place only around the single WriteTiff and is taken away right after, so
    // other tests run without it.
    SetTiffSingleSaveHook(CountSingleSave);
    g_singleSaves = 0;
    // A single-page save while the multi-page writer is open must call the hook once and leave
    // theTiffWriter closed; order 0 writes "MM".
    ASSERT_EQ(dib.WriteTiff(dir / "single.tif", 0), 1);
    SetTiffSingleSaveHook(nullptr);
    EXPECT_EQ(g_singleSaves, 1);
    EXPECT_FALSE(theTiffWriter.IsOpen());
    CDib back;
    EXPECT_EQ(back.ReadTiff(dir / "stack.tif"), 1);  // the stack was closed with its page
    EXPECT_EQ(ReadFile(dir / "single.tif").substr(0, 2), "MM");
}

// ----- reading -------------------------------------------------------------------------------

TEST(TiffRead, FilesFromTiffcpReadWithTheirPixels)
{
    REQUIRE_TOOL("tiffcp");
    REQUIRE_TOOL("convert");
    TempDir dir;
    const int w = 37, h = 23;
    WriteFile(dir / "in.rgb", imagefile::Picture(w, h, 4));
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const auto grey = dir / "grey.tif", rgb = dir / "rgb.tif", deep = dir / "deep.tif";
    // Three uncompressed sources from one picture: 8-bit grey, 8-bit RGB and 16-bit grey.
    ASSERT_EQ(RunTool({"convert", "-size", size, "-depth", "8", "rgb:" + (dir / "in.rgb").string(),
                       "-colorspace", "Gray", "-compress", "none", grey.string()})
                  .exitCode,
              0);
    ASSERT_EQ(RunTool({"convert", "-size", size, "-depth", "8", "rgb:" + (dir / "in.rgb").string(),
                       "-compress", "none", rgb.string()})
                  .exitCode,
              0);
    ASSERT_EQ(RunTool({"convert", "-size", size, "-depth", "8", "rgb:" + (dir / "in.rgb").string(),
                       "-colorspace", "Gray", "-depth", "16", "-compress", "none", deep.string()})
                  .exitCode,
              0);
    // Each source rewritten by tiffcp big-endian (-B) and little-endian (-L), with one row or 16
    // rows per strip, uncompressed.
    for (const char* order : {"-B", "-L"})
        for (const char* rows : {"1", "16"})
            for (const auto& source : {grey, rgb, deep}) {
                SCOPED_TRACE(std::string(order) + " -r " + rows + " " + source.filename().string());
                const auto file = dir / "cp.tif";
                auto r = RunTool(
                    {"tiffcp", "-c", "none", order, "-r", rows, source.string(), file.string()});
                ASSERT_EQ(r.exitCode, 0) << r.err;
                CDib dib;
                auto read = ReadFileTiff(dib, file);
                ASSERT_EQ(read.ok, 1) << (read.messages.empty() ? "" : read.messages[0]);
                // A good file must read without any message.
                EXPECT_TRUE(read.messages.empty());
                // The 16-bit source is compared by its sample plane with ImageMagick's 16-bit grey
                // dump, the others by their RGB pixels.
                if (source == deep)
                    EXPECT_EQ(Plane16(dib), MagickDump(file, "gray", 16));
                else
                    EXPECT_EQ(ToRgb(dib), MagickDump(file));
            }
    // several files into one multi-page file
    const auto stack = dir / "stack.tif";
    // Given several inputs, tiffcp writes them as pages of one file, here big-endian, so
    // ListTiffPages must report little == 0 and three pages in input order.
    ASSERT_EQ(RunTool({"tiffcp", "-c", "none", "-B", grey.string(), rgb.string(), deep.string(),
                       stack.string()})
                  .exitCode,
              0);
    std::FILE* f = std::fopen(stack.c_str(), "rb");
    int little = -1;
    auto pages = ListTiffPages(f, little);
    EXPECT_EQ(little, 0);
    ASSERT_EQ(pages.size(), 3u);
    CDib dib;
    ASSERT_EQ(dib.ReadTiff(f, little, pages[0]), 1);
    EXPECT_EQ(ToRgb(dib), MagickDump(grey));
    ASSERT_EQ(dib.ReadTiff(f, little, pages[1]), 1);
    EXPECT_EQ(ToRgb(dib), MagickDump(rgb));
    ASSERT_EQ(dib.ReadTiff(f, little, pages[2]), 1);
    EXPECT_EQ(Plane16(dib), MagickDump(deep, "gray", 16));
    std::fclose(f);
}

TEST(TiffRead, FilesFromImageMagickReadWithTheirPixels)
{
    REQUIRE_TOOL("convert");
    TempDir dir;
    const int w = 37, h = 23;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    // 12-bit values stretched to 16 bits, so that ImageMagick's 12-bit file holds them exactly
    std::mt19937 rng(9);
    std::vector<std::uint16_t> twelve(w * h);
    std::string wide;
    for (auto& v : twelve) {
        v = static_cast<std::uint16_t>(rng() % 4096);
        // Rounds v x 65535 / 4095 to the nearest value: v = 1 gives (65535 + 2047) / 4095 = 16,
        // and v = 4095 gives 65535.
        const auto s = static_cast<std::uint16_t>((v * 65535 + 2047) / 4095);
        // Low byte first, matching the "-endian LSB" given for this input in the cases.
        wide += static_cast<char>(s & 0xFF);
        wide += static_cast<char>(s >> 8);
    }
    WriteFile(dir / "in.gray16", wide);
    WriteFile(dir / "in.rgb", imagefile::Picture(w, h, 6));
    const std::string grey16 = "gray:" + (dir / "in.gray16").string();
    const std::string rgb = "rgb:" + (dir / "in.rgb").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int bits;  // of the image read
        bool plane;
    };
    // "twelve" rewrites the 16-bit input at -depth 12 and "sixteen-mm" writes it big-endian; the
    // other cases start from the RGB picture. bits is the depth of the image read, and plane says
    // whether a 16-bit sample plane must come with it.
    const Case cases[] = {
        {"twelve",
         {"-size", size, "-depth", "16", "-endian", "LSB", grey16, "-depth", "12"},
         8,
         true},
        {"sixteen", {"-size", size, "-depth", "16", "-endian", "LSB", grey16}, 8, true},
        {"sixteen-mm",
         {"-size", size, "-depth", "16", "-endian", "LSB", grey16, "-endian", "MSB"},
         8,
         true},
        {"palette",
         {"-size", size, "-depth", "8", rgb, "-colors", "100", "-type", "palette"},
         8,
         false},
        {"min-is-white",
         {"-size", size, "-depth", "8", rgb, "-colorspace", "Gray", "-define",
          "quantum:polarity=min-is-white"},
         8,
         false},
        {"one-bit",
         {"-size", size, "-depth", "8", rgb, "-colorspace", "Gray", "-depth", "1", "-type",
          "bilevel"},
         1,
         false},
        {"one-bit-white",
         {"-size", size, "-depth", "8", rgb, "-colorspace", "Gray", "-depth", "1", "-type",
          "bilevel", "-define", "quantum:polarity=min-is-white"},
         1,
         false},
        {"four-bit",
         {"-size", size, "-depth", "8", rgb, "-colorspace", "Gray", "-depth", "4"},
         4,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (std::string(c.name) + ".tif");
        std::vector<std::string> args{"convert"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"-compress", "none", file.string()});
        auto r = RunTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CDib dib;
        auto read = ReadFileTiff(dib, file);
        ASSERT_EQ(read.ok, 1) << (read.messages.empty() ? "" : read.messages[0]);
        EXPECT_EQ(dib.GetBitCount(), c.bits);
        if (c.plane) {
            ASSERT_NE(dib.GetSamples16(), nullptr);
            // the 8-bit image is the samples rendered at the display shift
            const std::uint8_t* shown = theRGBquad.ShiftTable(theDisplaySettings.displayShift);
            for (int i = 0; i < w * h; ++i)
                ASSERT_EQ(dib.RowPtr(i / w)[i % w], shown[dib.Row16(i / w)[i % w]]) << i;
            if (std::string(c.name) == "twelve") {
                // ImageMagick shows a 12-bit sample v as v * 65535 / 4095 at 16 bits
                const std::string shown = MagickDump(file, "gray", 16);
                ASSERT_EQ(shown.size(), 2u * w * h);
                for (int i = 0; i < w * h; ++i) {
                    const unsigned v = dib.Row16(i / w)[i % w];
                    const unsigned s = static_cast<unsigned char>(shown[2 * i]) |
                                       static_cast<unsigned char>(shown[2 * i + 1]) << 8;
                    // The plane keeps the file's 12-bit values, up to 4095, so scaling each one as
                    // ImageMagick does must give its 16-bit dump.
                    ASSERT_EQ((v * 65535 + 2047) / 4095, s) << i;
                }
            } else {
                // The 16-bit files give back the exact little-endian input.
                EXPECT_EQ(Plane16(dib), wide);
            }
        } else {
            EXPECT_EQ(dib.GetSamples16(), nullptr);
            // colour maps hold 16-bit values and the table keeps their high bytes
            const std::string wide16 = MagickDump(file, "rgb", 16);
            std::string high;
            // Keeps the odd-indexed bytes, which the comparison takes as the high byte of each
            // 16-bit component.
            for (std::size_t i = 1; i < wide16.size(); i += 2)
                high += wide16[i];
            EXPECT_EQ(ToRgb(dib), high);
        }
    }
}

// Layouts the reader cannot read are refused and leave an empty image: compressed pages without
// a word (the loader goes on to the movie reader with them), the others with the layout message.
TEST(TiffRead, LayoutsWeCannotReadAreRefusedCompressedOnesSilently)
{
    REQUIRE_TOOL("tiffcp");
    REQUIRE_TOOL("convert");
    TempDir dir;
    WriteFile(dir / "in.rgb", imagefile::Picture(20, 10, 7));
    const auto rgb = dir / "rgb.tif";
    ASSERT_EQ(RunTool({"convert", "-size", "20x10", "-depth", "8",
                       "rgb:" + (dir / "in.rgb").string(), "-compress", "none", rgb.string()})
                  .exitCode,
              0);
    struct Variant {
        std::vector<std::string> tool;
        std::size_t messages;
    };
    // "-p separate" keeps each colour in its own plane, "-t" writes tiles, "-alpha on" adds a
    // second sample to the grey, and "-depth 16" on RGB gives 48 bits; the second number is how
    // many messages the refusal must show.
    const std::vector<Variant> variants = {
        {{"tiffcp", "-c", "lzw", rgb.string()}, 0},
        {{"tiffcp", "-c", "packbits", rgb.string()}, 0},
        {{"tiffcp", "-c", "zip", rgb.string()}, 0},
        {{"convert", rgb.string(), "-colorspace", "Gray", "-compress", "LZW"}, 0},
        {{"tiffcp", "-p", "separate", rgb.string()}, 1},
        {{"tiffcp", "-c", "none", "-t", rgb.string()}, 1},  // tiles
        {{"convert", rgb.string(), "-colorspace", "Gray", "-alpha", "on", "-compress", "none"}, 1},
        {{"convert", rgb.string(), "-depth", "16", "-compress", "none"}, 1},  // 48-bit RGB
    };
    for (const auto& v : variants) {
        // The tool's command line names the variant in a failure's trace.
        std::string name;
        for (const auto& a : v.tool)
            name += a + " ";
        SCOPED_TRACE(name);
        const auto file = dir / "out.tif";
        std::vector<std::string> args = v.tool;
        args.push_back(file.string());
        auto r = RunTool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CDib dib;
        MakeImage(dib, 2, 2, 8, 1);  // whatever was there goes
        auto read = ReadFileTiff(dib, file);
        // Each variant is refused with 0, must show exactly its expected number of messages, and
        // must clear the image made above.
        EXPECT_EQ(read.ok, 0);
        EXPECT_EQ(read.messages.size(), v.messages);
        EXPECT_TRUE(dib.IsEmpty());
    }
}

// Every orientation the tag can give is read, turned the way the tag says: the pixels are those
// ImageMagick shows after -auto-orient, for packed, 8-bit, 16-bit and RGB pages.
TEST(TiffRead, EveryOrientationIsTurnedTheWayItsTagSays)
{
    REQUIRE_TOOL("convert");
    TempDir dir;
    const int w = 13, h = 6;  // odd widths, so packed rows end inside a byte
    WriteFile(dir / "in.rgb", imagefile::Picture(w, h, 3));
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const std::string source = "rgb:" + (dir / "in.rgb").string();
    struct Kind {
        const char* name;
        std::vector<std::string> args;
        std::string dump;  // format of the comparison
        int depth;
    };
    const Kind kinds[] = {
        {"rgb", {}, "rgb", 8},
        {"grey", {"-colorspace", "Gray"}, "gray", 8},
        {"grey16", {"-colorspace", "Gray", "-depth", "16"}, "gray", 16},
        {"four-bit", {"-colorspace", "Gray", "-depth", "4"}, "gray", 8},
        {"one-bit", {"-colorspace", "Gray", "-threshold", "50%", "-type", "bilevel"}, "gray", 8},
    };
    // Names of orientations 1 to 8 as -orient takes them, indexed by o - 1.
    const char* orientations[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
                                  "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
    for (const Kind& k : kinds)
        for (int o = 1; o <= 8; ++o) {
            SCOPED_TRACE(std::string(k.name) + " orientation " + std::to_string(o));
            const auto file = dir / "o.tif";
            std::vector<std::string> args = {"convert", "-size", size, "-depth", "8", source};
            args.insert(args.end(), k.args.begin(), k.args.end());
            args.insert(args.end(),
                        {"-orient", orientations[o - 1], "-compress", "none", file.string()});
            auto made = RunTool(args);
            ASSERT_EQ(made.exitCode, 0) << made.err;
            // -auto-orient applies the tag, so this dump holds the pixels the way the tag means
            // them to be shown, little-endian at the kind's depth.
            auto shown = RunTool({"convert", file.string(), "-auto-orient", "-depth",
                                  std::to_string(k.depth), "-endian", "LSB", k.dump + ":-"});
            ASSERT_EQ(shown.exitCode, 0) << shown.err;
            CDib dib;
            auto read = ReadFileTiff(dib, file);
            ASSERT_EQ(read.ok, 1) << (read.messages.empty() ? "" : read.messages[0]);
            // Orientations 5 to 8 swap rows and columns, so the 13 x 6 picture reads as 6 x 13.
            EXPECT_EQ(dib.GetWidth(), o >= 5 ? h : w);
            EXPECT_EQ(dib.GetHeight(), o >= 5 ? w : h);
            std::string ours;
            if (k.depth == 16) {
                ours = Plane16(dib);
            } else {
                ours = ToRgb(dib);
                // The grey dumps have one byte per pixel, so only the first byte of each of our
                // RGB triples is kept.
                if (k.dump == "gray") {
                    std::string grey;
                    for (std::size_t i = 0; i < ours.size(); i += 3)
                        grey += ours[i];
                    ours = grey;
                }
            }
            EXPECT_EQ(ours, shown.out);
        }
}

TEST(TiffRead, MalformedFilesGiveTheirMessageAndAnEmptyImage)
{
    TempDir dir;
    // 12 bytes, enough rows only for the 4 x 3 8-bit page.
    const std::string pixels(12, '\x40');
    // A little-endian one-sample page whose rows all lie in one strip over those 12 bytes.
    auto grey = [&](std::uint32_t w, std::uint32_t h, std::uint32_t bits, int photometric = 1) {
        return BuildTiff(true, {pixels}, [=](const auto& o) {
            return GreyFields(w, h, bits, {o[0]}, h, photometric);
        });
    };
    std::string firstIfdZero = grey(4, 3, 8);
    // A first-directory offset of 0.
    Put(firstIfdZero, 4, 0, 4, true);
    std::string pastEnd = grey(4, 3, 8);
    // The first directory 1 MiB in, past the end of the small file.
    Put(pastEnd, 4, 1 << 20, 4, true);
    const std::string bad = "Invalid Image File Directory in ";
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // prefix of the message
    };
    // "huge" is 2^30 x 2^30 pixels; "rows past the end" declares 40 x 30 = 1200 bytes of rows over
    // a 12-byte strip; "truncated" keeps 30 bytes, and with the directory at 20 (8 header + 12
    // pixels) that is its count and only 8 bytes of its first entry. Photometric 5, 6 and 8 each
    // have their own message.
    const Case cases[] = {
        {"empty", "", bad},
        {"IM", "IM*\0\x08\0\0\0", bad},
        {"first directory 0", firstIfdZero, bad},
        {"directory past the end", pastEnd, std::string(kTiffReadMessage)},
        {"zero width", grey(0, 3, 8), std::string(kImageSizeMessage)},
        {"huge", grey(1u << 30, 1u << 30, 8), std::string(kImageSizeMessage)},
        {"two bits", grey(4, 3, 2), std::string(kTiffColorCountMessage)},
        {"cmyk", grey(4, 3, 8, 5), std::string(kTiffCmykMessage)},
        {"ycbcr", grey(4, 3, 8, 6), std::string(kTiffYCbCrMessage)},
        {"lab", grey(4, 3, 8, 8), std::string(kTiffLabMessage)},
        {"rows past the end", grey(40, 30, 8), std::string(kTiffLayoutMessage)},
        {"truncated", grey(4, 3, 8).substr(0, 30), std::string(kTiffReadMessage)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "bad.tif";
        WriteFile(file, c.bytes);
        CDib dib;
        MakeImage(dib, 2, 2, 8, 1);  // whatever was there goes
        auto read = ReadFileTiff(dib, file);
        EXPECT_EQ(read.ok, 0);
        ASSERT_EQ(read.messages.size(), 1u);
        // Only the message's start is compared, so any text after it is allowed.
        EXPECT_EQ(read.messages[0].substr(0, c.message.size()), c.message);
        EXPECT_TRUE(dib.IsEmpty());
    }
    CDib dib;
    // A missing file gives one message, naming the path.
    auto read = ReadFileTiff(dib, dir / "missing.tif");
    ASSERT_EQ(read.messages.size(), 1u);
    EXPECT_EQ(read.messages[0], "エラー: " + (dir / "missing.tif").string() + " が開きません。\n");
}

TEST(TiffRead, StripsAreReadAtTheirOwnOffsets)
{
    // Four one-row strips stored in reverse order, each with its byte count.
    std::vector<std::string> rows = {"\x01\x02\x03", "\x11\x12\x13", "\x21\x22\x23",
                                     "\x31\x32\x33"};
    for (bool little : {true, false}) {
        // Blob i holds rows[3 - i], so o[3] is where rows[0] lies; the offsets o[3], o[2], o[1],
        // o[0] name rows 0 to 3 while the bytes are stored in reverse.
        const std::string bytes =
            BuildTiff(little, {rows[3], rows[2], rows[1], rows[0]}, [](const auto& o) {
                auto f = GreyFields(3, 4, 8, {o[3], o[2], o[1], o[0]}, 1);
                // Byte counts of 3, though each blob takes 4 bytes with its padding.
                f.push_back({279, 4, {3, 3, 3, 3}});
                return f;
            });
        TempDir dir;
        WriteFile(dir / "s.tif", bytes);
        CDib dib;
        ASSERT_EQ(dib.ReadTiff(dir / "s.tif"), 1);
        EXPECT_EQ(Grey8Of(dib), rows[0] + rows[1] + rows[2] + rows[3]);
        EXPECT_TRUE(dib.IsGrey());
    }
    // without RowsPerStrip, four offsets for four rows still mean a row each
    const std::string bytes =
        BuildTiff(true, {rows[3], rows[2], rows[1], rows[0]}, [](const auto& o) {
            auto f = GreyFields(3, 4, 8, {o[3], o[2], o[1], o[0]}, 1);
            // Drops GreyFields' last entry, rows per strip; there are no byte counts either.
            f.pop_back();
            return f;
        });
    TempDir dir;
    WriteFile(dir / "s.tif", bytes);
    CDib dib;
    ASSERT_EQ(dib.ReadTiff(dir / "s.tif"), 1);
    EXPECT_EQ(Grey8Of(dib), rows[0] + rows[1] + rows[2] + rows[3]);
}

// Pages of megabytes are read a chunk of rows at a time and each chunk is finished (byte order,
// white-is-zero, the 8-bit view of 16-bit samples) as it comes. Every chunk must land on its own
// rows whatever the order of the strips in the file, the padding of odd rows, the byte order or
// the turn of the page.
TEST(TiffRead, PagesOfManyChunksReadWithTheirPixels)
{
    const std::uint32_t w = 1001, h = 700;  // 16-bit: 1.4 MB; the plane's rows have padding
    struct Case {
        const char* name;
        bool little;
        int bits;         // 8 or 16
        int photometric;  // 1, or 0 for white-is-zero
        int compression;  // 1, or 32771: odd rows padded to an even length
        std::uint32_t rowsPerStrip;
        bool lastStripFirst;  // strips stored in reverse order
        int orientation;      // 1, or 3: turned by half a circle
    };
    const Case cases[] = {
        {"16-bit II in one strip", true, 16, 1, 1, h, false, 1},
        {"16-bit MM", false, 16, 1, 1, h, false, 1},
        {"16-bit white is zero", true, 16, 0, 1, h, false, 1},
        {"16-bit strips last first", true, 16, 1, 1, 300, true, 1},
        {"16-bit MM turned", false, 16, 1, 1, 300, false, 3},
        {"8-bit padded rows, white is zero", true, 8, 0, 32771, h, false, 1},
    };
    // A value from row and column, so a row or strip read at the wrong place shows; cut to 8 or 16
    // bits.
    auto sample = [](std::uint32_t r, std::uint32_t c, int bits) {
        const std::uint32_t v = r * 7919u + c * 104729u + r * c;
        return static_cast<std::uint16_t>(bits == 8 ? v & 0xFF : v & 0xFFFF);
    };
    TempDir dir;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // 1001 bytes at 8 bits, odd and so padded under 32771, or 2002 bytes at 16 bits.
        const std::uint32_t rowBytes = w * static_cast<std::uint32_t>(k.bits) / 8;
        const bool padded = k.compression == 32771 && (rowBytes & 1);
        const bool turned = k.orientation == 3;
        std::vector<std::string> strips;
        // With 300 rows per strip that is 3 strips of 300, 300 and 100 rows; with h rows per
        // strip, one strip.
        for (std::uint32_t first = 0; first < h; first += k.rowsPerStrip) {
            std::string strip;
            for (std::uint32_t f = first; f < std::min(h, first + k.rowsPerStrip); ++f) {
                for (std::uint32_t c = 0; c < w; ++c) {
                    // A turned page stores sample(h-1-f, w-1-c) at (f, c), so after the reader's
                    // half turn every place (r, c) holds sample(r, c).
                    std::uint16_t v =
                        sample(turned ? h - 1 - f : f, turned ? w - 1 - c : c, k.bits);
                    // White-is-zero stores the complement within the depth.
                    if (k.photometric == 0)
                        v = static_cast<std::uint16_t>(~v & (k.bits == 8 ? 0xFF : 0xFFFF));
                    if (k.bits == 8)
                        strip += static_cast<char>(v);
                    else
                        Put(strip, strip.size(), v, 2, k.little);
                }
                if (padded)
                    strip += '\0';
            }
            strips.push_back(strip);
        }
        const std::size_t n = strips.size();
        std::vector<std::string> stored(strips);
        if (k.lastStripFirst)
            std::reverse(stored.begin(), stored.end());
        const std::string bytes = BuildTiff(k.little, stored, [&](const auto& o) {
            std::vector<std::uint32_t> offsets(n), counts(n);
            for (std::size_t i = 0; i < n; ++i) {
                // offsets[i] names logical strip i wherever it is stored; reversed storage puts it
                // in blob n - 1 - i.
                offsets[i] = o[k.lastStripFirst ? n - 1 - i : i];
                // The counts come from the unreversed strips and include each odd row's pad byte.
                counts[i] = static_cast<std::uint32_t>(strips[i].size());
            }
            auto f = GreyFields(w, h, static_cast<std::uint32_t>(k.bits), offsets, k.rowsPerStrip,
                                k.photometric);
            // f[3] is GreyFields' compression entry.
            f[3].values = {static_cast<std::uint32_t>(k.compression)};
            f.push_back({279, 4, counts});
            if (k.orientation != 1)
                f.push_back({274, 3, {static_cast<std::uint32_t>(k.orientation)}});
            return f;
        });
        const auto file = dir / "chunks.tif";
        WriteFile(file, bytes);
        CDib dib;
        auto read = ReadFileTiff(dib, file);
        ASSERT_EQ(read.ok, 1) << (read.messages.empty() ? "" : read.messages[0]);
        ASSERT_EQ(dib.GetWidth(), static_cast<int>(w));
        ASSERT_EQ(dib.GetHeight(), static_cast<int>(h));
        std::string samples, shown;
        const std::uint8_t* table = theRGBquad.ShiftTable(theDisplaySettings.displayShift);
        for (std::uint32_t r = 0; r < h; ++r)
            for (std::uint32_t c = 0; c < w; ++c) {
                const std::uint16_t v = sample(r, c, k.bits);
                // The expected plane, little-endian like Plane16's result.
                Put(samples, samples.size(), v, 2, true);
                // The expected 8-bit view: the sample itself on 8-bit pages, the display-shift
                // table's value on 16-bit ones.
                shown += static_cast<char>(k.bits == 8 ? v : table[v]);
            }
        EXPECT_EQ(FirstDifference(Grey8Of(dib), shown), -1);
        if (k.bits == 8) {
            EXPECT_EQ(dib.GetSamples16(), nullptr);
            continue;
        }
        ASSERT_NE(dib.GetSamples16(), nullptr);
        EXPECT_EQ(FirstDifference(Plane16(dib), samples), -1);
        // the samples past each row's width are 0, as in a cleared plane
        const std::ptrdiff_t stride = dib.Row16(1) - dib.Row16(0);
        for (std::uint32_t r = 0; r < h; ++r)
            for (std::ptrdiff_t c = w; c < stride; ++c)
                ASSERT_EQ(dib.Row16(static_cast<int>(r))[c], 0) << r << "," << c;
    }
}

TEST(TiffRead, SampleLayouts)
{
    TempDir dir;
    // 12 bits, width 5: rows of 8 bytes; samples 0x123 0x456 0x789 0xABC 0xDEF, then 0x001 ...
    const std::string twelve = std::string("\x12\x34\x56\x78\x9A\xBC\xDE\xF0", 8) +
                               std::string("\x00\x10\x02\x00\x30\x04\x00\x00", 8);
    // Big-endian, two rows of five 12-bit samples; 60 bits round up to 8 bytes per row.
    WriteFile(dir / "12.tif", BuildTiff(false, {twelve}, [](const auto& o) {
                  return GreyFields(5, 2, 12, {o[0]}, 2);
              }));
    CDib dib;
    ASSERT_EQ(dib.ReadTiff(dir / "12.tif"), 1);
    ASSERT_NE(dib.GetSamples16(), nullptr);
    const std::uint16_t expect[2][5] = {{0x123, 0x456, 0x789, 0xABC, 0xDEF},
                                        {0x001, 0x002, 0x003, 0x004, 0x000}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(dib.Row16(r)[c], expect[r][c]) << r << "," << c;

    // the same WhiteIsZero: 4095 - sample
    WriteFile(dir / "12w.tif", BuildTiff(false, {twelve}, [](const auto& o) {
                  return GreyFields(5, 2, 12, {o[0]}, 2, 0);
              }));
    ASSERT_EQ(dib.ReadTiff(dir / "12w.tif"), 1);
    // 4095 - 0x123 = 3804.
    EXPECT_EQ(dib.Row16(0)[0], 4095 - 0x123);

    // 1-bit WhiteIsZero: bytes complemented against the 2-entry grey table
    WriteFile(dir / "1w.tif", BuildTiff(true, {std::string("\xF0\x0F", 2)}, [](const auto& o) {
                  return GreyFields(8, 2, 1, {o[0]}, 2, 0);
              }));
    ASSERT_EQ(dib.ReadTiff(dir / "1w.tif"), 1);
    EXPECT_EQ(dib.GetColorCount(), 2);
    EXPECT_EQ(dib.GetColorTable()[1].rgbRed, 255);
    EXPECT_EQ(dib.RowPtr(0)[0], 0x0F);
    EXPECT_EQ(dib.RowPtr(1)[0], 0xF0);

    // 12- and 16-bit palette pages: the low byte of each sample indexes the map's first 256
    for (int bits : {12, 16}) {
        SCOPED_TRACE(bits);
        // 4096 or 65536 entries, so the map holds 12288 or 196608 SHORTs, all out of line.
        const std::uint32_t entries = 1u << bits;
        std::vector<std::uint32_t> map(3 * entries, 0);
        map[5] = 0xFF00;                                                      // red of entry 5
        map[entries + 7] = 0x8000;                                            // green of entry 7
        map[2 * entries + 5] = 0x1200;                                        // blue of entry 5
        const std::string data = bits == 12 ? std::string("\x00\x50\x07", 3)  // 0x005, 0x007
                                            : std::string("\x05\x01\x07\x00", 4);  // 0x0105, 0x0007
        WriteFile(dir / "pal.tif", BuildTiff(true, {data}, [&](const auto& o) {
                      auto f = GreyFields(2, 1, bits, {o[0]}, 1, 3);
                      f.push_back({320, 3, map});
                      return f;
                  }));
        CDib pal;
        ASSERT_EQ(pal.ReadTiff(dir / "pal.tif"), 1);
        EXPECT_EQ(pal.GetSamples16(), nullptr);
        // 0x0105 reads as index 5: only the sample's low byte counts.
        EXPECT_EQ(pal.RowPtr(0)[0], 5);
        EXPECT_EQ(pal.RowPtr(0)[1], 7);
        EXPECT_EQ(pal.GetColorTable()[5].rgbRed, 0xFF);
        EXPECT_EQ(pal.GetColorTable()[5].rgbBlue, 0x12);
        EXPECT_EQ(pal.GetColorTable()[7].rgbGreen, 0x80);
        EXPECT_TRUE(pal.IsColour() || pal.m_colorFlag == 1);
    }

    // RGB with BitsPerSample a single 8 is refused; 8,8,8 reads as 24 bits
    const std::string rgb("\x10\x20\x30\x40\x50\x60", 6);
    // A 2 x 1 RGB page (photometric 2, 3 samples per pixel) whose bits-per-sample entry is the
    // given list; a list of three SHORTs is 6 bytes and goes out of line.
    auto rgbFields = [](std::vector<std::uint32_t> bits) {
        return [bits](const auto& o) {
            return std::vector<Field>{{256, 4, {2}}, {257, 4, {1}}, {258, 3, bits},
                                      {259, 3, {1}}, {262, 3, {2}}, {273, 4, {o[0]}},
                                      {277, 3, {3}}};
        };
    };
    WriteFile(dir / "rgb1.tif", BuildTiff(false, {rgb}, rgbFields({8})));
    auto read = ReadFileTiff(dib, dir / "rgb1.tif");
    // Refused without a message.
    EXPECT_EQ(read.ok, 0);
    EXPECT_TRUE(read.messages.empty());
    WriteFile(dir / "rgb3.tif", BuildTiff(false, {rgb}, rgbFields({8, 8, 8})));
    ASSERT_EQ(dib.ReadTiff(dir / "rgb3.tif"), 1);
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_EQ(ToRgb(dib), rgb);
    // 5,6,5 sums to 16 but is no grey image
    WriteFile(dir / "rgb565.tif", BuildTiff(false, {rgb}, rgbFields({5, 6, 5})));
    EXPECT_EQ(ReadFileTiff(dib, dir / "rgb565.tif").ok, 0);

    // samples that are no unsigned integers
    for (std::uint32_t format : {2u, 3u}) {
        WriteFile(dir / "fmt.tif",
                  BuildTiff(true, {std::string(8, '\x01')}, [format](const auto& o) {
                      // 16 bits for format 2 and 32 for format 3 over 8 bytes, each with a
                      // sample-format entry; both are refused with the layout message.
                      auto f = GreyFields(2, 1, format == 3 ? 32 : 16, {o[0]}, 1);
                      f.push_back({339, 3, {format}});
                      return f;
                  }));
        read = ReadFileTiff(dib, dir / "fmt.tif");
        EXPECT_EQ(read.ok, 0) << format;
        ASSERT_EQ(read.messages.size(), 1u);
        EXPECT_EQ(read.messages[0], kTiffLayoutMessage);
    }

    // bottom-up orientation reads the right way up
    WriteFile(dir / "up.tif",
              BuildTiff(true, {std::string("\x01\x02\x03\x04", 4)}, [](const auto& o) {
                  auto f = GreyFields(2, 2, 8, {o[0]}, 2);
                  // Orientation 4 puts the rows in reverse order, so 01 02 / 03 04 reads as 03 04
                  // / 01 02.
                  f.push_back({274, 3, {4}});
                  return f;
              }));
    ASSERT_EQ(dib.ReadTiff(dir / "up.tif"), 1);
    EXPECT_EQ(Grey8Of(dib), std::string("\x03\x04\x01\x02", 4));
    // an orientation the tag does not define reads as stored
    WriteFile(dir / "nine.tif",
              BuildTiff(true, {std::string("\x01\x02\x03\x04", 4)}, [](const auto& o) {
                  auto f = GreyFields(2, 2, 8, {o[0]}, 2);
                  // 9 is outside 1 to 8.
                  f.push_back({274, 3, {9}});
                  return f;
              }));
    ASSERT_EQ(dib.ReadTiff(dir / "nine.tif"), 1);
    EXPECT_EQ(Grey8Of(dib), std::string("\x01\x02\x03\x04", 4));
}

TEST(TiffRead, RgbByteOrdersRoundTrip)
{
    REQUIRE_TOOL("convert");
    TempDir dir;
    WriteFile(dir / "in.rgb", imagefile::Picture(11, 7, 8));
    const auto mm = dir / "mm.tif";
    ASSERT_EQ(
        RunTool({"convert", "-size", "11x7", "-depth", "8", "rgb:" + (dir / "in.rgb").string(),
                 "-endian", "MSB", "-compress", "none", mm.string()})
            .exitCode,
        0);
    CDib dib;
    // A big-endian RGB file must give the input bytes back.
    ASSERT_EQ(dib.ReadTiff(mm), 1);
    EXPECT_EQ(ToRgb(dib), ReadFile(dir / "in.rgb"));
    // Written back little-endian, then read again, it must give the same bytes.
    ASSERT_EQ(dib.WriteTiff(dir / "ii.tif", 1), 1);
    CDib back;
    ASSERT_EQ(back.ReadTiff(dir / "ii.tif"), 1);
    EXPECT_EQ(ToRgb(back), ReadFile(dir / "in.rgb"));
}

TEST(TiffRead, PageWalksAreBounded)
{
    TempDir dir;
    const std::string pixels(4, '\x10');
    // Receives the first directory's offset, 12 for these files: 8 header bytes + 4 pixel bytes.
    std::uint32_t first = 0;
    // the first directory's next offset points back at itself
    std::string cyclic = BuildTiff(
        true, {pixels}, [](const auto& o) { return GreyFields(2, 2, 8, {o[0]}, 2); }, 0, &first);
    // The next offset follows the 7 inline entries, at first + 2 + 84.
    Put(cyclic, first + 2 + 12 * 7, first, 4, true);
    // the next directory lies beyond the end of the file
    std::string beyond = BuildTiff(
        true, {pixels}, [](const auto& o) { return GreyFields(2, 2, 8, {o[0]}, 2); }, 1 << 20);
    // a next directory whose entries run past the end
    std::string cut = beyond;
    Put(cut, first + 2 + 12 * 7, static_cast<std::uint32_t>(cut.size() - 4), 4, true);
    Put(cut, cut.size() - 4, 500, 2, true);
    // a second directory inside the first one (at its first entry's type): directories never
    // share bytes, so the file's size bounds how many a walk can find
    std::string inside("II*\0\x08\0\0\0\x01\0", 10);
    inside.append(12, '\0');
    // At 22 = 8 + 2 + 12, just after the single zero entry at 10, lies the next offset; it is set
    // to 12.
    Put(inside, 22, 12, 4, true);
    // Every walk must stop: one page for each damaged chain, none for a file that is not TIFF.
    for (const auto& [name, bytes, pages] :
         {std::tuple{"cyclic", cyclic, 1u}, std::tuple{"beyond", beyond, 1u},
          std::tuple{"cut", cut, 1u}, std::tuple{"inside", inside, 1u},
          std::tuple{"not tiff", std::string("IM\0\0", 4), 0u}}) {
        SCOPED_TRACE(name);
        WriteFile(dir / "p.tif", bytes);
        std::FILE* f = std::fopen((dir / "p.tif").c_str(), "rb");
        int little = -1;
        EXPECT_EQ(ListTiffPages(f, little).size(), pages);
        std::fclose(f);
    }
}

// A 50-byte file that declares 2^31 - 1 rows of one strip each and as many strip offsets: the
// reader must see that the file cannot hold them before it allocates anything for them. It runs
// in a child process whose memory is limited; its peak stays at a few megabytes.
TEST(TiffRead, CountsTheFileCannotHoldAreRefusedBeforeAllocating)
{
    TempDir dir;
    // 50 bytes: 8 header, a count of 3 at 8, three 12-byte entries from 10, and a next offset of 0
    // at 46.
    std::string tiff = "II*";
    tiff.push_back('\0');
    Put(tiff, 4, 8, 4, true);
    Put(tiff, 8, 3, 2, true);
    const std::uint32_t huge = 0x7FFFFFFF;
    // Each row is tag, type, count and value: a width of 1 as a SHORT, a height of 2^31 - 1, and
    // 2^31 - 1 strip offsets that would start at 8, needing about 8 GB at 4 bytes each in a
    // 50-byte file.
    const std::uint32_t entries[3][4] = {{256, 3, 1, 1}, {257, 4, 1, huge}, {273, 4, huge, 8}};
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = 10 + 12 * i;
        Put(tiff, at, entries[i][0], 2, true);
        Put(tiff, at + 2, entries[i][1], 2, true);
        Put(tiff, at + 4, entries[i][2], 4, true);
        Put(tiff, at + 8, entries[i][3], 4, true);
    }
    Put(tiff, 46, 0, 4, true);
    ASSERT_EQ(tiff.size(), 50u);
    WriteFile(dir / "huge.tif", tiff);

    // Read in a child with limited memory, so an allocation sized by the declared counts ends the
    // child, not the test run.
    const imagefile::ChildRead read = imagefile::ReadInChild("tiff", dir / "huge.tif");
    EXPECT_EQ(read.exitCode, 0) << "0: refused with a message";
    // The refusal's one message is the read message, and the peak below shows nothing was
    // allocated for the counts.
    EXPECT_EQ(read.messages, std::string(kTiffReadMessage) + "\n");
    // ru_maxrss is in kilobytes; the sanitizers' own shadow memory counts too.
    EXPECT_LT(read.peakKilobytes, 64 * 1024);
}

// A palette page of 32 bits per sample: refused (its colour map could not have 3 x 2^32
// entries), and no shift by 32 on the way.
TEST(TiffRead, APalettePageOfThirtyTwoBitsIsRefused)
{
    TempDir dir;
    const std::string tiff = BuildTiff(true, {std::string(16, '\x10')}, [](const auto& o) {
        std::vector<Field> fields = GreyFields(2, 2, 32, {o[0]}, 2, 3);
        // A colour map of 3 values, far fewer than a 32-bit palette would need.
        fields.push_back({320, 3, {0, 0, 0}});
        return fields;
    });
    WriteFile(dir / "palette.tif", tiff);
    CDib dib;
    auto read = ReadFileTiff(dib, dir / "palette.tif");
    EXPECT_EQ(read.ok, 0);
    ASSERT_EQ(read.messages.size(), 1u);
    // Exactly one message, the layout message.
    EXPECT_EQ(read.messages[0], std::string(kTiffLayoutMessage));
}
