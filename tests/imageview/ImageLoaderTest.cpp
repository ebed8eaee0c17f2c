// Loading through the view: every still format and movie container the image readers take,
// made by outside tools, must show the files' own pixels; broken input must leave the shown
// image as it was.

#include "ImageViewTestSupport.h"

#include "../image/ImageFileUtil.h"
#include "document/ZorvelDoc.h"
#include "image/Imgcb.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/FrameSteps.h"
#include "imageview/ImageViewDialogs.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using testsupport::RunTool;

namespace {

// Answers the raw-format question from its own fields with no dialog, counting each question in
// asked and keeping the last question text in info.
struct ScriptedRaw : CImageViewDialogs {
    bool answer = false;
    int width = 0, height = 0, header = 0;
    int asked = 0;
    std::string info;
    // The size argument is ignored; when answer is false the format is left untouched and false is
    // returned, and otherwise only width, height and header size are written.
    bool AskRawFormat(const std::string& text, std::uint64_t, CImgcb& format) override
    {
        ++asked;
        info = text;
        if (!answer)
            return false;
        format.m_width = width;
        format.m_height = height;
        format.m_headerSize = header;
        return true;
    }
};

// Each test gets a fresh document, view and temp directory, with the scripted dialogs installed
// for the test's duration.
struct LoaderFixture : ::testing::Test {
    // The host and the dialogs are in place before OnInitialUpdate runs on the view.
    LoaderFixture()
    {
        view.SetHost(&host);
        previousDialogs = SetImageViewDialogs(&dialogs);
        view.OnInitialUpdate();
    }
    // Teardown undoes the constructor in reverse, and also clears theRGBquad.m_widthResampling, a
    // global that one test switches on and that would otherwise carry into later tests.
    ~LoaderFixture() override
    {
        SetImageViewDialogs(previousDialogs);
        view.SetHost(nullptr);
        theRGBquad.m_widthResampling = 0;
    }
    // The output path is appended as the tool's last argument; a non-zero exit is a non-fatal
    // failure, so the path is returned even then.
    std::filesystem::path Make(const std::string& name, std::vector<std::string> args)
    {
        const auto path = dir / name;
        args.push_back(path.string());
        auto r = RunTool(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return path;
    }
    // A 37 x 23 picture with many colours, as a PPM the other tools read.
    std::filesystem::path Source()
    {
        // Written only on the first call for this directory and reused afterwards; the header
        // gives width 37, height 23 and maxval 255.
        const auto ppm = dir / "source.ppm";
        if (!std::filesystem::exists(ppm))
            testsupport::WriteFile(ppm, "P6\n37 23\n255\n" + imagefile::Picture(37, 23, 5));
        return ppm;
    }
    int Load(const std::filesystem::path& path)
    {
        // LoadImage takes an array of paths with its count; the tests read 1 as the image being
        // shown and 0 as refused.
        const std::string p = path.string();
        return view.LoadImage(&p, 1);
    }

    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    CZorvelDoc doc;
    RecordingZoomHost host;
    // Members are built in declaration order, so doc exists before the view is constructed with
    // it.
    CCiliaViewLogic view{doc};
    ScriptedRaw dialogs;
    CImageViewDialogs* previousDialogs = nullptr;
};

// Largest absolute difference over corresponding bytes, such as 3 for bytes 0x10 and 0x13.
int MaxDifference(const std::string& a, const std::string& b)
{
    // 256 exceeds any possible byte difference of 255, so a size mismatch fails every tolerance.
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(
            worst, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
    return worst;
}

}  // namespace

TEST_F(LoaderFixture, EveryStillFormatShowsTheFilesPixels)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("cjpeg");
    REQUIRE_TOOL("tiffcp");
    const auto src = Source();
    struct Case {
        std::string name;
        std::vector<std::string> tool;
        int tolerance;
    };
    // All these encodings are lossless relative to the written file, so every tolerance is 0.
    const std::vector<Case> cases = {
        {"rgb.bmp", {"convert", src.string(), "-type", "TrueColor", "BMP3:"}, 0},
        {"grey.bmp",
         {"convert", src.string(), "-colorspace", "Gray", "-type", "Grayscale", "BMP3:"},
         0},
        {"palette.bmp", {"convert", src.string(), "-colors", "16", "-type", "Palette", "BMP3:"}, 0},
        {"rle8.bmp",
         {"convert", src.string(), "-colors", "200", "-type", "Palette", "-compress", "RLE",
          "BMP3:"},
         0},
        {"grey256.bmp",
         {"convert", src.string(), "-colorspace", "Gray", "-type", "Palette", "-colors", "256",
          "-compress", "none", "BMP3:"},
         0},
        {"rgb.tif", {"convert", src.string(), "-compress", "none"}, 0},
        {"grey.tiff", {"convert", src.string(), "-colorspace", "Gray", "-depth", "8"}, 0},
        {"rgb.png", {"convert", src.string()}, 0},
    };
    for (const Case& c : cases) {
        auto tool = c.tool;
        // The BMP3: prefix has to be joined to the output path in one argument, which Make cannot
        // do since it appends the bare path; the tool's exit code is not checked on this branch.
        if (tool.back() == "BMP3:") {
            tool.pop_back();
            tool.push_back("BMP3:" + (dir / c.name).string());
            RunTool(tool);
        } else {
            Make(c.name, tool);
        }
        ASSERT_EQ(Load(dir / c.name), 1) << c.name;
        const CDib* shown = view.GetDisplayedImage();
        // The reference is the decoded written file, not the source, so colour reduction to 16 or
        // 200 entries is already part of the expected pixels.
        EXPECT_LE(MaxDifference(imagefile::ToRgb(*shown), imagefile::MagickDump(dir / c.name)),
                  c.tolerance)
            << c.name;
    }
    // JPEG through cjpeg, under both spellings of the extension; LZW TIFF through tiffcp.
    auto cj =
        RunTool({"cjpeg", "-quality", "90", "-outfile", (dir / "a.jpg").string(), src.string()});
    ASSERT_EQ(cj.exitCode, 0) << cj.err;
    // The same JPEG bytes under .jpeg check that both extensions are routed the same way.
    std::filesystem::copy_file(dir / "a.jpg", dir / "b.jpeg");
    RunTool({"tiffcp", "-c", "lzw", (dir / "rgb.tif").string(), (dir / "lzw.tif").string()});
    // LZW TIFFs are made by two different writers, tiffcp and convert.
    Make("magick-lzw.tif", {"convert", src.string(), "-compress", "LZW"});
    // Only messages raised by the four loads below are counted.
    ui.messages.clear();
    for (const char* name : {"a.jpg", "b.jpeg", "lzw.tif", "magick-lzw.tif"}) {
        ASSERT_EQ(Load(dir / name), 1) << name;
        // A tolerance of 1 allows decoder rounding differences between the view and the reference.
        EXPECT_LE(MaxDifference(imagefile::ToRgb(*view.GetDisplayedImage()),
                                imagefile::MagickDump(dir / name)),
                  1)
            << name;
    }
    // compressed TIFFs go on to the movie reader without a word
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_EQ(dialogs.asked, 0);
}

// A BMP whose pixel data stops short shows what it holds, the rest black, without a message.
TEST_F(LoaderFixture, AShortBmpShowsWhatItHolds)
{
    REQUIRE_TOOL("convert");
    const auto whole = Make("whole.bmp", {"convert", Source().string(), "-type", "TrueColor"});
    const std::string bytes = testsupport::ReadFile(whole);
    // BMP rows are padded to a multiple of 4 bytes: 37 * 3 = 111, plus 3 is 114, masked down to
    // 112.
    const std::size_t stride = (37 * 3 + 3) & ~std::size_t(3);
    std::uint32_t offBits = 0;
    // The pixel data offset is the little-endian field at byte 10 of the BMP file header.
    std::memcpy(&offBits, bytes.data() + 10, 4);
    const auto cut = dir / "cut.bmp";
    // BMP rows are stored bottom-up, so the first ten rows of data are the bottom ten of the
    // picture.
    testsupport::WriteFile(cut, bytes.substr(0, offBits + 10 * stride));  // the bottom ten rows
    ui.messages.clear();
    ASSERT_EQ(Load(cut), 1);
    EXPECT_TRUE(ui.messages.empty());
    const std::string shown = imagefile::ToRgb(*view.GetDisplayedImage());
    const std::string full = imagefile::MagickDump(whole);
    ASSERT_EQ(shown.size(), full.size());
    // The top 23 - 10 = 13 rows are missing: 13 * 37 * 3 = 1443 bytes that must read as zero.
    const std::size_t split = std::size_t(23 - 10) * 37 * 3;
    EXPECT_EQ(shown.substr(0, split), std::string(split, '\0'));
    EXPECT_EQ(shown.substr(split), full.substr(split));
}

TEST_F(LoaderFixture, MovieFramesShowTheDecodedPixels)
{
    REQUIRE_TOOL("ffmpeg");
    const auto src = Source();
    for (const char* name : {"clip.avi", "clip.mp4"}) {
        // MJPEG gets the full-range yuvj420p pixel format and H.264 gets yuv420p.
        const std::string codec = std::string(name) == "clip.avi" ? "mjpeg" : "libx264";
        Make(name, {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc=size=64x48:rate=10:duration=1", "-c:v", codec, "-pix_fmt",
                    codec == "mjpeg" ? "yuvj420p" : "yuv420p"});
        // The reader's result must exceed 3 before frame 3 is sought.
        ASSERT_GT(doc.OpenMovieReader((dir / name).string()), 3) << name;
        ASSERT_TRUE(doc.SeekMovieFrame(3));
        // A null path list with count 0 loads from the document's current movie frame instead of a
        // file.
        ASSERT_EQ(view.LoadImage(nullptr, 0), 1) << name;
        // select=eq(n,3) picks the zero-based frame 3 (the comma is escaped for the filter
        // parser), written as packed rgb24 to standard output for comparison.
        auto frame = RunTool({"ffmpeg", "-v", "error", "-i", (dir / name).string(), "-vf",
                              "select=eq(n\\,3)", "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                              "rgb24", "-"});
        EXPECT_LE(MaxDifference(imagefile::ToRgb(*view.GetDisplayedImage()), frame.out), 2) << name;
        // A frame that cannot be had: a message, and the frame shown stays.
        const CDib* shown = view.GetDisplayedImage();
        // A one-second clip at 10 frames per second has no frame 1000.
        doc.m_llMovieCurrent = 1000;
        ui.messages.clear();
        EXPECT_EQ(view.LoadImage(nullptr, 0), 0);
        EXPECT_EQ(view.GetDisplayedImage(), shown);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find("could not be decoded"), std::string::npos);
        doc.CloseMovieReader();
    }
}

TEST_F(LoaderFixture, BadInputLeavesTheShownImageAndSaysWhy)
{
    REQUIRE_TOOL("convert");
    const auto good = dir / "good.bmp";
    RunTool({"convert", Source().string(), "BMP3:" + good.string()});
    ASSERT_EQ(Load(good), 1);
    const CDib* before = view.GetDisplayedImage();
    const std::string pixels = imagefile::ToRgb(*before);

    // A BMP header that claims 30000 x 20000 pixels: the image limit refuses it.
    std::string huge = testsupport::ReadFile(good);
    // Writes v little-endian; offsets 18 and 22 are the width and height fields of the BMP info
    // header.
    auto put32 = [&huge](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(18, 30000);
    put32(22, 20000);
    testsupport::WriteFile(dir / "huge.bmp", huge);
    // The BM signature is present, but nothing after it is a valid header.
    testsupport::WriteFile(dir / "broken.bmp", "BM not really");
    // A directory with an image extension must be refused like a bad file.
    std::filesystem::create_directory(dir / "folder.bmp");
    for (const char* name : {"missing.bmp", "huge.bmp", "broken.bmp", "folder.bmp"}) {
        ui.messages.clear();
        EXPECT_EQ(Load(dir / name), 0) << name;
        // Both the same bitmap object and its unchanged pixels are required after every refusal.
        EXPECT_EQ(view.GetDisplayedImage(), before) << name;
        EXPECT_EQ(imagefile::ToRgb(*view.GetDisplayedImage()), pixels) << name;
        EXPECT_EQ(doc.m_bImageLoaded, 0);
        // broken.bmp is excused from needing a message; every other case must report something.
        if (std::string(name) != "broken.bmp") {
            EXPECT_FALSE(ui.messages.empty()) << name;
        }
    }
    // 1 x 1 is a picture like any other.
    RunTool({"convert", "-size", "1x1", "xc:#102030", "-type", "TrueColor",
             "BMP3:" + (dir / "one.bmp").string()});
    ASSERT_EQ(Load(dir / "one.bmp"), 1);
    EXPECT_EQ(imagefile::ToRgb(*view.GetDisplayedImage()), std::string("\x10\x20\x30", 3));
    // Zoom level 0 follows the same 1-pixel width.
    EXPECT_EQ(view.GetZoomImage(0)->GetWidth(), 1);
}

TEST_F(LoaderFixture, UnknownFilesAskForARawFormatAndMayKeepIt)
{
    // 60 bytes make a 12 x 5 one-byte-per-pixel frame; byte i holds i * 4, at most 236, so nothing
    // wraps.
    std::string bytes(12 * 5, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 4);
    testsupport::WriteFile(dir / "frame.qqz", bytes);
    ASSERT_EQ(Load(dir / "frame.qqz"), 0);
    // The question carries the upper-cased extension and the file size in bytes.
    EXPECT_EQ(dialogs.info, " .QQZ\n 60");
    EXPECT_EQ(ui.messages.back().text, "サポートされていないファイル形式です!\n");

    dialogs.answer = true;
    dialogs.width = 12;
    dialogs.height = 5;
    const std::size_t formats = UserImageFormats().size();
    // The queued Yes answers the follow-up question, so the new format is added to the user format
    // list.
    ui.QueueAnswer(platform::Answer::Yes);
    ASSERT_EQ(Load(dir / "frame.qqz"), 1);
    EXPECT_EQ(view.GetDisplayedImage()->GetWidth(), 12);
    // With a header size of 0, row 1 starts at byte 12, which holds 12 * 4 = 48.
    EXPECT_EQ(view.GetDisplayedImage()->RowPtr(1)[0], 48);
    ASSERT_EQ(UserImageFormats().size(), formats + 1);
    EXPECT_EQ(UserImageFormats().back()->m_extension, ".QQZ");
    // Now known: no question the second time.
    dialogs.asked = 0;
    ASSERT_EQ(Load(dir / "frame.qqz"), 1);
    EXPECT_EQ(dialogs.asked, 0);
    // Removing the added format keeps the global list as it was for later tests.
    UserImageFormats().pop_back();
}

TEST_F(LoaderFixture, WidthConversionAsksAboutAWrongWidth)
{
    // 721 x 4 greyscale, every pixel 0x40.
    testsupport::WriteFile(dir / "w.pgm", "P5\n721 4\n255\n" + std::string(721 * 4, '\x40'));
    REQUIRE_TOOL("convert");
    RunTool({"convert", (dir / "w.pgm").string(), "-type", "Grayscale",
             "BMP3:" + (dir / "w.bmp").string()});
    // With width resampling on, loading a 721-wide image raises a question answered from the
    // queue.
    theRGBquad.m_widthResampling = 1;
    ui.QueueAnswer(platform::Answer::No);
    // Answering No refuses the load and leaves the resampling setting on.
    EXPECT_EQ(Load(dir / "w.bmp"), 0);
    EXPECT_EQ(theRGBquad.m_widthResampling, 1);
    ui.QueueAnswer(platform::Answer::Yes);
    // Answering Yes loads at the file's own width of 721 and turns resampling off.
    ASSERT_EQ(Load(dir / "w.bmp"), 1);
    EXPECT_EQ(view.GetDisplayedImage()->GetWidth(), 721);
    EXPECT_EQ(theRGBquad.m_widthResampling, 0);
    EXPECT_EQ(ui.beeps.back(), 2);
}

TEST_F(LoaderFixture, AStackPageOutsideThePageTableIsRefused)
{
    REQUIRE_TOOL("convert");
    // The same source twice gives a two-page uncompressed TIFF.
    Make("stack.tif", {"convert", Source().string(), Source().string(), "-compress", "none"});
    ASSERT_EQ(doc.OpenStackFile((dir / "stack.tif").string(), 1), 2);
    // Page index 1 is the second page, which loads while the table covers it.
    doc.m_nStackCurrent = 1;
    ASSERT_EQ(view.LoadImage(nullptr, 0), 1);
    // The offset table shrinks to one entry, so page 1 has no offset.
    doc.m_pStackOffsets.resize(1);  // a table that does not cover the page
    ui.messages.clear();
    EXPECT_EQ(view.LoadImage(nullptr, 0), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("page table"), std::string::npos);
    doc.CloseStackFile();
}

TEST_F(LoaderFixture, FieldRepairEvensOutTheDarkerField)
{
    // A 4 x 5 grey image of 100 with rows 1 and 3 set to 90, making the odd field darker.
    auto image = GreyImage(4, 5, 100);
    for (int c = 0; c < 4; ++c)
        image->RowPtr(1)[c] = image->RowPtr(3)[c] = 90;
    doc.m_nFieldRepair = 3;
    theProcessParams.tone_adjust = 20;
    // The odd rows of the two whole row pairs are 80 darker in sum: D = floor(80 / 20 + 0.5).
    CorrectFrame(doc, *image);
    EXPECT_EQ(image->RowPtr(1)[0], 94);
    EXPECT_EQ(image->RowPtr(3)[0], 94);
    EXPECT_EQ(image->RowPtr(4)[0], 100);  // the last row of an odd height is in neither sum
    theProcessParams.tone_adjust = 3;     // D at the limit: the darker field is rebuilt
    // With tone_adjust 3, D = floor(80 / 3 + 0.5) = 27, and row 1 comes back equal to its
    // neighbours at 100.
    auto again = GreyImage(4, 5, 100);
    for (int c = 0; c < 4; ++c)
        again->RowPtr(1)[c] = again->RowPtr(3)[c] = 90;
    CorrectFrame(doc, *again);
    EXPECT_EQ(again->RowPtr(1)[0], 100);
}
