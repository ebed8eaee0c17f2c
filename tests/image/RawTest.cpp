/*
 * Tests reading raw image data into CDib. Bayer frames are accepted by a trailing signature and
 * their byte count, then rebuilt through KVRBayer_Green's fit, which runs in passes. Raw planes
 * are read with CImgcb layouts looked up by file size and extension. The user-defined layout list
 * is value-checked, saved to and loaded from a profile, and edited with cut, paste and undo.
 * Helpers write bytes to a temporary file and record UI messages, so each test checks both the
 * return code and the exact text shown.
 */
#include "image/Dib.h"
#include "image/Imgcb.h"
#include "ImageFileUtil.h"
#include "image/KVRBayer.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <random>

using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// ReadBayer must turn exactly kW × kH sample bytes, followed by a signature, into a kW by kH
// image.
constexpr int kW = 512, kH = 384;

// The samples come first and the tail after them, so the signature sits at the end of the file.
std::string BayerFile(const std::vector<std::uint8_t>& samples, std::string_view tail)
{
    std::string bytes(reinterpret_cast<const char*>(samples.data()), samples.size());
    return bytes + std::string(tail);
}

struct Outcome {
    int ok;
    std::vector<std::string> messages;
};

// Returns ReadBayer's result together with the text of every message the read raised, in order.
Outcome ReadBayerBytes(CDib& dib, const std::string& bytes)
{
    TempDir dir;
    WriteFile(dir / "frame.bay", bytes);
    platform::ScopedRecordingUi ui;
    Outcome o{dib.ReadBayer(dir / "frame.bay"), {}};
    for (const auto& m : ui.messages)
        o.messages.push_back(m.text);
    return o;
}

// Restores the user format list of the process after a test.
class FormatListGuard {
public:
    // Swapping with the empty m_saved starts each guarded test with an empty user list, which is
    // why a test can index its first pushed record as [0]. The destructor's second swap puts the
    // saved list back and takes the test's records out.
    FormatListGuard() { std::swap(m_saved, UserImageFormats()); }
    ~FormatListGuard() { std::swap(m_saved, UserImageFormats()); }

private:
    ImageFormatList m_saved;
};

}  // namespace

// ----- Bayer ---------------------------------------------------------------------------------

TEST(Bayer, SignatureAndSize)
{
    const std::vector<std::uint8_t> samples(kW * kH, 90);
    struct Case {
        const char* name;
        std::string bytes;
        std::string_view message;  // empty: accepted
    };
    // "EK B" alone is refused while "EK BA-whatever" passes, so the tail must run past those four
    // bytes. "RO BAY 2" also passes, but another two-letter prefix does not. Dropping one sample
    // byte gives the size message instead.
    const Case cases[] = {
        {"four signature bytes", BayerFile(samples, "EK B"), kBayerSignatureMessage},
        {"EK, anything after", BayerFile(samples, "EK BA-whatever"), {}},
        {"RO BAY 2", BayerFile(samples, "RO BAY 2"), {}},
        {"other signature", BayerFile(samples, "XX BAY 2"), kBayerSignatureMessage},
        {"short samples", BayerFile(samples, "").substr(0, kW * kH - 1), kImageSizeMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDib dib;
        const Outcome o = ReadBayerBytes(dib, c.bytes);
        // An accepted frame is a kW × kH grey image with no message. A refused one leaves the CDib
        // empty and raises exactly one message.
        if (c.message.empty()) {
            EXPECT_EQ(o.ok, 1);
            EXPECT_TRUE(o.messages.empty());
            EXPECT_EQ(dib.GetWidth(), kW);
            EXPECT_EQ(dib.GetHeight(), kH);
            EXPECT_TRUE(dib.IsGrey());
        } else {
            EXPECT_EQ(o.ok, 0);
            ASSERT_EQ(o.messages.size(), 1u);
            EXPECT_EQ(o.messages[0], c.message);
            EXPECT_TRUE(dib.IsEmpty());
        }
    }
    CDib dib;
    platform::ScopedRecordingUi ui;
    // A path that cannot be opened returns 0 with one error message naming the path.
    EXPECT_EQ(dib.ReadBayer(std::filesystem::path("/nonexistent/frame.bay")), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "エラー: /nonexistent/frame.bay が開きません。\n");
}

TEST(Bayer, FlatFieldsComeBackAsTheyWere)
{
    for (int v : {0, 37, 128, 200, 255}) {
        SCOPED_TRACE(v);
        const std::vector<std::uint8_t> samples(kW * kH, static_cast<std::uint8_t>(v));
        // The constructor runs the fit at once, so IsValid and the pass and residual members can
        // be read straight after it.
        KVRBayer_Green green(samples.data(), kW, kH, 0);
        ASSERT_TRUE(green.IsValid());
        EXPECT_EQ(green.m_passes, 4);  // the misfit is 0 at the first pass that measures it
        EXPECT_EQ(green.m_residual, 0.0);
        // Green samples are signed and centred on 128 with a scale of 128: v = 37 gives (37 − 128)
        // × 128 = −11648.
        const std::int16_t expect = static_cast<std::int16_t>((v - 128) * 128);
        for (int j : {0, 1, 200, kH - 1})
            for (int k : {0, 1, 300, kW - 1})
                ASSERT_EQ(green.Sample(j, k), expect) << j << "," << k;

        // Read through the file, every output pixel of a flat frame equals the input value, the
        // edges included.
        CDib dib;
        ASSERT_EQ(ReadBayerBytes(dib, BayerFile(samples, "EK BAY 2")).ok, 1);
        for (int r = 0; r < kH; ++r)
            for (int c = 0; c < kW; ++c)
                ASSERT_EQ(dib.RowPtr(r)[c], v) << r << "," << c;
    }
}

TEST(Bayer, TwoPassesWithToleranceMinusOne)
{
    // The fixed seed keeps the noise, and so the pass counts, the same on every run.
    std::mt19937 rng(4);
    std::vector<std::uint8_t> samples(kW * kH);
    for (auto& s : samples)
        s = static_cast<std::uint8_t>(rng());
    // Tolerance −1 gives exactly two passes and a stored tolerance of 0.1. Tolerance 0 on the same
    // noise takes between 4 and 20 passes.
    KVRBayer_Green quick(samples.data(), kW, kH, -1);
    EXPECT_EQ(quick.m_passes, 2);
    EXPECT_FLOAT_EQ(quick.m_tolerance, 0.1f);
    KVRBayer_Green full(samples.data(), kW, kH, 0);
    EXPECT_GE(full.m_passes, 4);
    EXPECT_LE(full.m_passes, 20);
}

TEST(Bayer, GreenSamplesOfASmoothSceneAreReproduced)
{
    // a grey scene: every site sees the same smooth surface
    std::vector<std::uint8_t> samples(kW * kH);
    // Brightness rises by one every four columns and every eight rows, from 40 up to 40 + 127 + 47
    // = 214, so every value fits in a byte.
    for (int j = 0; j < kH; ++j)
        for (int k = 0; k < kW; ++k)
            samples[j * kW + k] = static_cast<std::uint8_t>(40 + k / 4 + j / 8);
    CDib dib;
    ASSERT_EQ(ReadBayerBytes(dib, BayerFile(samples, "EK BAY 2")).ok, 1);
    int worst = 0;
    // The two pixels nearest each border are left out. Inside, each pixel may differ from its
    // sample by at most 1.
    for (int j = 2; j < kH - 2; ++j)
        for (int k = 2; k < kW - 2; ++k)
            worst = std::max(worst, std::abs(dib.RowPtr(j)[k] - samples[j * kW + k]));
    EXPECT_LE(worst, 1);
}

TEST(Bayer, ValueIsTheMeanOfTheBilinearSurface)
{
    // A plane 4 samples wide and 3 high; the test writes its samples directly, row by row, with g
    // as the row.
    KVRBayer plane(4, 3, 0);
    ASSERT_TRUE(plane.IsValid());
    // S(g, i) = 100 i - 300: a ramp across, with negative values
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < 4; ++i)
            plane.m_samples[g * 4 + i] = static_cast<std::int16_t>(100 * i - 300);
    // pixel (column c) covers c - 0.5 .. c + 0.5 of the samples: its mean is the sample
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(plane.Value(static_cast<float>(c), 1, static_cast<float>(c + 1), 2),
                  100 * c - 300);
    // half a pixel: mean of x over 0.5 .. 1.0 is 0.75 -> -225; truncated toward zero
    EXPECT_EQ(plane.Value(1.0f, 0, 1.5f, 1), -225);
    // Over 1.0 to 1.3 the pixel spans samples 0.5 to 0.8, so the value is 100 × 0.65 − 300 = −235.
    EXPECT_EQ(plane.Value(1.0f, 0, 1.3f, 1), -235);  // mean x 0.65
    std::int16_t row[4];
    plane.SampleRow(row, 0, 0, 4, 1, 4);
    // The ends of the row are the first and last samples: −300 and 100 × 3 − 300 = 0.
    EXPECT_EQ(row[0], -300);
    EXPECT_EQ(row[3], 0);
}

// ----- raw formats ---------------------------------------------------------------------------

TEST(RawFormat, FoundBySizeAndExtension)
{
    FormatListGuard guard;
    // A file of 196608 bytes holds one byte for each of 512 × 384 pixels.
    const CImgcb* pln = FindRawFormat(196608, ".PLN");
    ASSERT_NE(pln, nullptr);
    EXPECT_EQ(pln->m_width, 512);
    EXPECT_EQ(pln->m_height, 384);
    EXPECT_EQ(FindRawFormat(196608, ".XYZ"), pln);  // by size alone
    EXPECT_EQ(FindRawFormat(196609, ".PLN"), nullptr);
    // 245760 bytes also match a built-in record, whatever the extension.
    EXPECT_EQ(FindRawFormat(245760, ".ANY")->m_width, 512);
    // A size with bit 32 set must not be cut to its low 32 bits, which would equal 196608 and
    // match.
    EXPECT_EQ(FindRawFormat(std::uint64_t(1) << 32 | 196608, ".PLN"), nullptr);  // no wrap

    // User records are searched before built-in ones, so a user .XYZ of the same size wins over
    // the size-only built-in match.
    UserImageFormats().push_back(std::make_unique<CImgcb>(196608, 256, 768, 1, 0, ".XYZ"));
    UserImageFormats().push_back(std::make_unique<CImgcb>(1000, 10, 100, 0, 0, ".ABC"));
    EXPECT_EQ(FindRawFormat(196608, ".XYZ"), UserImageFormats()[0].get());
    EXPECT_EQ(FindRawFormat(196608, ".xyz"), pln);  // exact, case-sensitive
    EXPECT_EQ(FindRawFormat(196608, ".PLN"), pln);
    EXPECT_EQ(FindRawFormat(1000, ".DEF"), nullptr);  // user records never by size alone
    EXPECT_EQ(FindRawFormat(1000, ".ABC"), UserImageFormats()[1].get());
}

TEST(RawFormat, ReadPlaneHonoursHeaderAndDirection)
{
    TempDir dir;
    // The file below is built to that size: "HEAD", then 512 rows of 640 bytes, each filled with
    // its row index modulo 256.
    const CImgcb* i2g = FindRawFormat(327684, ".I2G");
    ASSERT_NE(i2g, nullptr);
    std::string bytes = "HEAD";
    for (int r = 0; r < 512; ++r)
        bytes += std::string(640, static_cast<char>(r & 0xFF));
    WriteFile(dir / "a.i2g", bytes);
    // Direction 0 keeps file order. Direction 1 reverses the rows, so image row 0 holds file row
    // 511 (511 & 0xFF = 255) and row 3 holds file row 508 (252).
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        CImgcb format = *i2g;
        format.m_direction = direction;
        // The image is sized from the format's create dimensions before the read, because
        // ReadRawPlane writes into an existing CDib.
        CDib dib(format.m_createWidth, format.m_createHeight, 8);
        std::FILE* f = std::fopen((dir / "a.i2g").c_str(), "rb");
        ASSERT_EQ(dib.ReadRawPlane(f, format), 1);
        std::fclose(f);
        EXPECT_TRUE(dib.IsGrey());
        EXPECT_EQ(dib.RowPtr(0)[0], direction == 0 ? 0 : 511 & 0xFF);
        EXPECT_EQ(dib.RowPtr(3)[639], direction == 0 ? 3 : (508 & 0xFF));
    }
}

TEST(RawFormat, ShortFilesAndMismatchedImagesFail)
{
    TempDir dir;
    WriteFile(dir / "short.raw", std::string(99, 'x'));
    // 10 × 10 one-byte pixels with no header need 100 bytes, and the file holds only 99.
    CImgcb format(100, 10, 10, 0, 0, ".RAW");
    CDib dib(10, 10, 8);
    std::FILE* f = std::fopen((dir / "short.raw").c_str(), "rb");
    {
        platform::ScopedRecordingUi ui;
        EXPECT_EQ(dib.ReadRawPlane(f, format), 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "ReadPlaneSection error");
        EXPECT_EQ(ui.messages[0].caption, platform::kAppCaption);
    }
    // an image of another size than the format is not written into
    CDib other(5, 5, 8);
    EXPECT_EQ(other.ReadRawPlane(f, format), 0);
    CDib colour(10, 10, 24);
    // Bit depth must match as well: a 10 × 10 image of 24 bits is refused.
    EXPECT_EQ(colour.ReadRawPlane(f, format), 0);
    std::fclose(f);
}

TEST(RawFormat, DialogValueChecks)
{
    // 30 × 30 = 900 pixel bytes plus a 101-byte header exceed 1000, so the values are invalid. A
    // 100-byte header fits exactly and returns an empty string.
    EXPECT_EQ(CheckRawImageValues(1000, 30, 30, 101), kRawInvalidValuesMessage);
    EXPECT_EQ(CheckRawImageValues(1000, 30, 30, 100), "");
    // The pixel count is limited on its own terms. 20000 × 30000 = 600,000,000 is refused although
    // 2^40 bytes would hold it, while 429,496,729 pixels pass.
    EXPECT_EQ(CheckRawImageValues(1ull << 40, 20000, 30000, 0), kRawTooLargeMessage);
    EXPECT_EQ(CheckRawImageValues(1ull << 40, 65536, 65536, 0), kRawTooLargeMessage);
    EXPECT_EQ(CheckRawImageValues(5000000000ull, 2147483647, 2, 0), kRawTooLargeMessage);
    EXPECT_EQ(CheckRawImageValues(429496729, 429496729, 1, 0), "");
}

TEST(RawFormat, ProfileKeysAndRoundTrip)
{
    std::string name;
    // Key layout is file size, header, width, height and direction, then the extension.
    CImgcb(196608, 512, 384, 0, 0, ".XYZ").GetRegistryKeyName(name);
    EXPECT_EQ(name, "196608_0_512_384_0.XYZ");
    // A record whose size fields are all zero is keyed as DirectShow plus its extension.
    CImgcb(0, 0, 0, 0, 0, ".MTS").GetRegistryKeyName(name);
    EXPECT_EQ(name, "DirectShow.MTS");
    CImgcb(10, 1, 10, 1, 0, ".A/B\\C%").GetRegistryKeyName(name);
    // Slash, backslash and percent in the extension are escaped as %2F, %5C and %25, so the key
    // cannot split the section path.
    EXPECT_EQ(name, "10_0_1_10_1.A%2FB%5CC%25");

    platform::MemoryProfile profile;
    profile.WriteString("UserDef\\stale", "Width", "1");  // the tree is rewritten whole
    ImageFormatList list;
    list.push_back(std::make_unique<CImgcb>(10, 1, 10, 1, 0, ".A/B\\C%"));
    list.push_back(std::make_unique<CImgcb>(0, 0, 0, 0, 0, ".MTS"));
    list.push_back(std::make_unique<CImgcb>(-5, 7, 8, 0, 3, ".NEG"));
    list.push_back(std::make_unique<CImgcb>(0, 0, 0, 0, 0, ".MTS"));  // same key: one subkey
    SaveUserImageFormats(profile, list);
    // The stale subsection is gone and both .MTS records share one key, so four records save as
    // three subsections.
    EXPECT_EQ(profile.SubSections("UserDef").size(), 3u);

    ImageFormatList back;
    // The escaped extension loads back unescaped, with its size, dimensions and direction intact.
    LoadUserImageFormats(profile, back);
    ASSERT_EQ(back.size(), 3u);
    bool sawSlashes = false;
    for (const auto& r : back) {
        if (r->m_extension == ".A/B\\C%") {
            sawSlashes = true;
            EXPECT_EQ(r->m_fileSize, 10);
            EXPECT_EQ(r->m_height, 10);
            EXPECT_EQ(r->m_createHeight, 10);
            EXPECT_EQ(r->m_direction, 1);
        }
        if (r->m_extension == ".NEG") {
            // A negative file size and a nonzero header also survive the round trip.
            EXPECT_EQ(r->m_fileSize, -5);
            EXPECT_EQ(r->m_headerSize, 3);
        }
    }
    EXPECT_TRUE(sawSlashes);

    // incomplete, unreadable or too long: skipped without a word
    platform::MemoryProfile broken;
    for (const char* key : {"Header", "Height", "Width", "FileSize"})
        broken.WriteInt("UserDef\\noStream", key, 1);
    broken.WriteString("UserDef\\noStream", "FileExt", ".X");
    for (const char* key : {"Header", "Height", "Width", "Stream"})
        broken.WriteInt("UserDef\\badSize", key, 1);
    broken.WriteString("UserDef\\badSize", "FileSize", "lots");
    broken.WriteString("UserDef\\badSize", "FileExt", ".Y");
    for (const char* key : {"Header", "Height", "Width", "Stream", "FileSize"})
        broken.WriteInt("UserDef\\long", key, 1);
    broken.WriteString("UserDef\\long", "FileExt", "." + std::string(300, 'L'));
    ImageFormatList none;
    LoadUserImageFormats(broken, none);
    EXPECT_TRUE(none.empty());
}

// Raw layouts from the settings file pass the checks of the dialog that defines them: one that
// describes a gigabyte for a 16-byte file, or sizes out of the dialog's ranges, is skipped.
TEST(RawFormat, SettingsFormatsAreCheckedAsTheDialogChecks)
{
    struct Case {
        const char* ext;
        long long fileSize, width, height, header;
        bool kept;
    } cases[] = {
        {".OK", 1000, 30, 30, 100, true},
        {".FULL", 901, 30, 30, 1, true},
        {".MOV", 0, 0, 0, 0, true},             // a movie-reader extension
        {".HUGE", 16, 32768, 32767, 0, false},  // a gigabyte for 16 bytes
        {".BIG", 2147483647, 65536, 65536, 0, false},
        {".SHORT", 1000, 30, 30, 101, false},  // 900 + 101 > 1000
        {".W0", 1000, 0, 30, 0, false},
        {".HNEG", 1000, 30, -1, 0, false},
        {".HDRNEG", 1000, 30, 30, -1, false},
    };
    // Every field is written as text, so LoadUserImageFormats must parse it before the dialog's
    // checks apply. .FULL fits exactly, with 900 pixel bytes and a 1-byte header in 901.
    platform::MemoryProfile profile;
    for (const Case& c : cases) {
        const std::string section = std::string("UserDef\\") + c.ext;
        profile.WriteString(section, "FileSize", std::to_string(c.fileSize));
        profile.WriteString(section, "Width", std::to_string(c.width));
        profile.WriteString(section, "Height", std::to_string(c.height));
        profile.WriteString(section, "Header", std::to_string(c.header));
        profile.WriteString(section, "Stream", "0");
        profile.WriteString(section, "FileExt", c.ext);
    }
    ImageFormatList list;
    LoadUserImageFormats(profile, list);
    for (const Case& c : cases) {
        const bool found = std::any_of(list.begin(), list.end(),
                                       [&](const auto& r) { return r->m_extension == c.ext; });
        EXPECT_EQ(found, c.kept) << c.ext;
    }
}

// A file too short for its format is refused before the image's pixels are allocated: the
// format of a gigabyte read from a 16-byte file, in a process whose allocations are limited (an
// allocation of the gigabyte would end it), against a read of a file that fits its format.
TEST(RawFormat, ShortFileIsRefusedBeforeThePixelsAreAllocated)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "fits.raw", std::string(3 * 2 + 4, 'y'));
    // The fitting file is exactly 3 × 2 pixel bytes plus a 4-byte header.
    const imagefile::ChildRead fits = imagefile::ReadInChild("raw:3x2+4", dir / "fits.raw");
    EXPECT_EQ(fits.exitCode, 1);  // read

    testsupport::WriteFile(dir / "tiny.raw", std::string(16, 'x'));
    const imagefile::ChildRead read = imagefile::ReadInChild("raw:32768x32767+0", dir / "tiny.raw");
    EXPECT_EQ(read.exitCode, 0);  // refused with a message
    EXPECT_EQ(read.messages, "ReadPlaneSection error\n");
    // Peak memory of the refused read must stay within 32 MiB of the fitting read's. That is far
    // below the 32768 × 32767 bytes, about a gigabyte, that allocating the image would take.
    EXPECT_LT(read.peakKilobytes, fits.peakKilobytes + 32 * 1024);
}

TEST(RawFormat, EditorCutPasteUndo)
{
    ImageFormatList list;
    for (int i = 0; i < 5; ++i)
        list.push_back(std::make_unique<CImgcb>(100 + i, 10, 10, 0, 0, "." + std::to_string(i)));
    // Original pointers are kept to check that Fix moves the same objects instead of making new
    // ones.
    std::vector<const CImgcb*> original;
    for (const auto& r : list)
        original.push_back(r.get());
    CRawFormatEditor editor(list);
    auto order = [&] {
        std::string s;
        for (int i = 0; i < editor.RowCount(); ++i)
            s += editor.RowRecord(i)->m_extension.substr(1);
        return s;
    };
    EXPECT_TRUE(editor.CanCut());
    EXPECT_FALSE(editor.CanPaste());
    EXPECT_FALSE(editor.CanUndo());

    // Cut takes row indices in any order and returns the row to select next: cutting 2 and 3 from
    // 01234 leaves 014, with 4 now at index 2.
    EXPECT_EQ(editor.Cut({3, 2}), 2);  // the row now at index 2
    EXPECT_EQ(order(), "014");
    EXPECT_TRUE(editor.CanPaste());
    // Paste inserts the cut rows before the given index in their list order, 2 then 3, although
    // they were cut as {3, 2}.
    ASSERT_TRUE(editor.Paste(0));
    EXPECT_EQ(order(), "23014");
    EXPECT_FALSE(editor.CanPaste());
    // Undo steps back one action at a time. Undoing the paste makes the rows pasteable again, and
    // undoing the cut restores them and leaves nothing to paste.
    ASSERT_TRUE(editor.Undo());  // the paste
    EXPECT_EQ(order(), "014");
    EXPECT_TRUE(editor.CanPaste());
    ASSERT_TRUE(editor.Undo());  // the cut
    EXPECT_EQ(order(), "01234");
    EXPECT_FALSE(editor.CanPaste());
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_FALSE(editor.Undo());

    // cutting the last rows leaves nothing to select; Fix drops what stayed cut
    EXPECT_EQ(editor.Cut({4}), -1);
    // After 4 was cut, a new cut of 0 replaces what Paste will insert, so 4 is left out of the
    // rows.
    EXPECT_EQ(editor.Cut({0}), 0);
    ASSERT_TRUE(editor.Paste(2));  // "0" back before "3"
    EXPECT_EQ(order(), "1203");
    // Fix writes the editor's order back into the list it was given, keeping the moved objects, so
    // list[0] is the original .1 record.
    editor.Fix();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].get(), original[1]);
    EXPECT_EQ(list[2].get(), original[0]);
    EXPECT_EQ(list[3]->m_extension, ".3");
}
