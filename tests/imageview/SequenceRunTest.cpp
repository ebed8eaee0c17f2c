// The image-sequence step through the real image view core: results written as image files,
// multi-page TIFF stacks and AVI movies that outside tools read back, the refusals that keep a
// run from destroying files, field-1 replacement, box cut-outs and the per-frame hooks.

#include "ImageViewTestSupport.h"

#include "../image/ImageFileUtil.h"
#include "document/DocumentDialogs.h"
#include "document/ZorvelDoc.h"
#include "figure/BoxSelect.h"
#include "figure/Dot.h"
#include "figure/Line.h"
#include "figure/ToolTable.h"
#include "image/AviWriter.h"
#include "image/RGBquad.h"
#include "image/Tiff.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/FrameHooks.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

using testsupport::RunTool;
namespace fs = std::filesystem;

namespace {

struct ScriptedFileDialogs : CImageFileDialogs {
    int overwriteAsked = 0;
    bool overwrite = false;
    std::optional<std::string> readPath;
    std::string readTitle;
    std::optional<ImageSaveChoice> saveAnswer;
    ImageSaveChoice savePreset;
    bool AskOverwrite(const std::string&, const std::string&) override
    {
        ++overwriteAsked;
        return overwrite;
    }
    std::optional<std::string> ChooseImageToRead(const std::string& title) override
    {
        readTitle = title;
        return readPath;
    }
    bool ChooseImageToSave(ImageSaveChoice& choice) override
    {
        savePreset = choice;
        if (!saveAnswer)
            return false;
        choice = *saveAnswer;
        return true;
    }
    bool AskTiffOptions(int&, int&) override { return true; }
};

struct AcceptCodec : CDocumentDialogs {
    int RegisterRows(const std::string&, int&) override { return kDialogCancel; }
    int RegisterConfirm(const std::string&, int&) override { return kDialogCancel; }
    std::optional<COLORREF> ChooseColor(COLORREF, CustomColors&) override { return {}; }
    bool ChooseAviCodec(CAviGraphWriter&) override { return true; }
};

struct SequenceFixture : ::testing::Test {
    SequenceFixture()
    {
        view.SetHost(&host);
        previousFiles = SetImageFileDialogs(&files);
        previousDocDialogs = SetDocumentDialogs(&codec);
        view.OnInitialUpdate();
        theSequenceRun = {};
        theImageOutput = {};
        savedAvi = theAviSettings;
        theAviSettings.codecChoice = kAviUncompressed;
        theAviSettings.convertToRgb = 1;
        savedRate = AviPlaybackRate;
        AviPlaybackRate = 10.0;
        BeginSequenceRun(doc);
    }
    ~SequenceFixture() override
    {
        EndSequenceRun(doc, true);
        theSequenceRun = {};
        theImageOutput = {};
        theAviSettings = savedAvi;
        AviPlaybackRate = savedRate;
        Tiff16BitOption = 1;
        SetImageFileDialogs(previousFiles);
        SetDocumentDialogs(previousDocDialogs);
        view.SetHost(nullptr);
    }

    // Input frames as TIFF files of our own writer: random 8-bit grey or 24-bit pixels.
    std::vector<std::string> WriteFrames(int count, int width, int height, int bits,
                                         unsigned seed = 1)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            CDib dib;
            imagefile::MakeImage(dib, width, height, bits, seed + unsigned(i) * 17);
            const fs::path p =
                dir / ("in" + std::to_string(seed) + "_" + std::to_string(i) + ".tif");
            EXPECT_EQ(dib.WriteTiff(p, 1), 1);
            paths.push_back(p.string());
        }
        return paths;
    }

    int Step(const std::string& in, const std::string& out, int type = kImageTiff, int policy = 0)
    {
        SequenceStepParams p{in, out, type, policy};
        doc.UpdateAllViews(nullptr, HINT_RUN_IMAGE_SEQUENCE, &p);
        EXPECT_EQ(doc.m_bRunning, p.result);
        return p.result;
    }

    // Runs every input into one output; the results of the steps.
    std::vector<int> Run(const std::vector<std::string>& inputs, const std::string& out,
                         int type = kImageTiff)
    {
        theSequenceRun.inputs = inputs;
        std::vector<int> results;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            theSequenceRun.lastFrame = i + 1 == inputs.size();
            results.push_back(Step(inputs[i], out, type));
            if (!results.back())
                break;
        }
        EndSequenceRun(doc, results.back() == 0);
        return results;
    }

    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    CZorvelDoc doc;
    RecordingZoomHost host;
    CCiliaViewLogic view{doc};
    ScriptedFileDialogs files;
    AcceptCodec codec;
    CImageFileDialogs* previousFiles = nullptr;
    CDocumentDialogs* previousDocDialogs = nullptr;
    AviSettings savedAvi;
    double savedRate = 30.0;
};

std::string Gray(const std::string& file, int depth = 8)
{
    return imagefile::MagickDump(file, "gray", depth);
}

std::string Rgb(const std::string& file)
{
    return imagefile::MagickDump(file, "rgb", 8);
}

std::string Join(const std::vector<std::string>& parts)
{
    std::string all;
    for (const auto& p : parts)
        all += p;
    return all;
}

}  // namespace

// A MAX or MIN trajectory into one multi-page TIFF: tiffinfo finds nothing wrong, identify counts
// the pages, and every page is the running maximum (minimum) numpy computes from the inputs.
TEST_F(SequenceFixture, TrajectoryStackPagesAreTheRunningExtremes)
{
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("identify");
    REQUIRE_PYTHON_MODULE("numpy");
    const int w = 23, h = 17, n = 5;
    const auto inputs = WriteFrames(n, w, h, 8);
    std::vector<std::string> raw;
    for (const auto& in : inputs)
        raw.push_back(Gray(in));
    const fs::path rawAll = dir / "frames.raw";
    testsupport::WriteFile(rawAll, Join(raw));
    for (const bool bright : {true, false}) {
        SCOPED_TRACE(bright ? "MAX" : "MIN");
        BeginSequenceRun(doc);
        theImageOutput.pageMode = 2;
        theImageOutput.tiffByteOrder = bright ? 1 : 0;
        theSequenceRun.brightTrajectory = bright;
        theSequenceRun.darkTrajectory = !bright;
        const fs::path out = dir / (bright ? "max.tif" : "min.tif");
        EXPECT_EQ(Run(inputs, out.string()), std::vector<int>(n, 1));
        const auto info = RunTool({"tiffinfo", "-D", out.string()});
        EXPECT_EQ(info.exitCode, 0);
        EXPECT_EQ(info.err, "");
        const auto pages = RunTool({"identify", "-format", "%p\n", out.string()});
        EXPECT_EQ(std::count(pages.out.begin(), pages.out.end(), '\n'), n);
        const fs::path expected = dir / "expected.raw";
        const auto py = testsupport::RunPython(
            "import sys, numpy as np\n"
            "a = np.fromfile(sys.argv[1], np.uint8).reshape(int(sys.argv[3]), -1)\n"
            "f = np.maximum if sys.argv[4] == '1' else np.minimum\n"
            "f.accumulate(a, axis=0).tofile(sys.argv[2])\n",
            {rawAll.string(), expected.string(), std::to_string(n), bright ? "1" : "0"});
        ASSERT_EQ(py.exitCode, 0) << py.err;
        const std::string want = testsupport::ReadFile(expected);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(Gray(out.string() + "[" + std::to_string(k) + "]"),
                      want.substr(std::size_t(k) * w * h, std::size_t(w) * h))
                << "page " << k;
    }
}

// Plain stacks keep every input as it is: 8-bit grey, 16-bit grey (with the 16-bit option) and
// 24-bit RGB pages.
TEST_F(SequenceFixture, StacksOfGreySixteenBitAndRgbFramesKeepThePixels)
{
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("convert");
    const int w = 19, h = 11, n = 3;
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        std::string format;
        int depth;
    };
    std::vector<std::string> sixteen;
    for (int i = 0; i < n; ++i) {
        std::string bytes(std::size_t(w) * h * 2, '\0');
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = char((k * 37 + i * 101 + (k >> 3)) & 255);
        const fs::path raw = dir / ("s" + std::to_string(i) + ".raw");
        testsupport::WriteFile(raw, bytes);
        const fs::path tif = dir / ("s" + std::to_string(i) + ".tif");
        const auto r =
            RunTool({"convert", "-size", std::to_string(w) + "x" + std::to_string(h), "-depth",
                     "16", "-endian", "LSB", "gray:" + raw.string(), tif.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        sixteen.push_back(tif.string());
    }
    const std::vector<Case> cases = {
        {"grey8.tif", WriteFrames(n, w, h, 8, 3), "gray", 8},
        {"grey16.tif", sixteen, "gray", 16},
        {"rgb.tif", WriteFrames(n, w, h, 24, 5), "rgb", 8},
    };
    theDisplaySettings.useOriginalIntensity = 0;
    Tiff16BitOption = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginSequenceRun(doc);
        theImageOutput.pageMode = 2;
        const fs::path out = dir / c.name;
        EXPECT_EQ(Run(c.inputs, out.string()), std::vector<int>(n, 1));
        const auto info = RunTool({"tiffinfo", "-D", out.string()});
        EXPECT_EQ(info.err, "");
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(imagefile::MagickDump(out.string() + "[" + std::to_string(k) + "]", c.format,
                                            c.depth),
                      imagefile::MagickDump(c.inputs[std::size_t(k)], c.format, c.depth))
                << "page " << k;
    }
}

// An uncompressed AVI: ffprobe counts the frames at the set rate and ffmpeg decodes the inputs.
TEST_F(SequenceFixture, AviOutputHoldsEveryFrameAtTheRate)
{
    REQUIRE_TOOL("ffprobe");
    REQUIRE_TOOL("ffmpeg");
    const int w = 32, h = 24, n = 4;
    const auto inputs = WriteFrames(n, w, h, 24, 9);
    doc.m_aviOut.m_nAviOutTotal = n;
    const fs::path out = dir / "out.avi";
    EXPECT_EQ(Run(inputs, out.string(), 1), std::vector<int>(n, 1));
    const auto probe = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                "-show_entries", "stream=nb_read_frames,r_frame_rate", "-of",
                                "csv=p=0", out.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.out.substr(0, probe.out.find_first_of("\r\n")), "10/1," + std::to_string(n));
    const auto decoded = RunTool(
        {"ffmpeg", "-v", "error", "-i", out.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    std::string want;
    for (const auto& in : inputs)
        want += Rgb(in);
    EXPECT_EQ(decoded.out, want);
}

// A frame of another size stops the run with the message, and nothing is left under the
// target name (an older file there stays whole).
TEST_F(SequenceFixture, FrameOfAnotherSizeStopsTheRunAndLeavesNoOutput)
{
    auto inputs = WriteFrames(2, 20, 10, 8, 11);
    inputs.push_back(WriteFrames(1, 21, 10, 8, 13).front());
    for (const bool avi : {false, true}) {
        SCOPED_TRACE(avi ? "AVI" : "stack");
        BeginSequenceRun(doc);
        ui.messages.clear();
        const fs::path out = dir / (avi ? "sizes.avi" : "sizes.tif");
        testsupport::WriteFile(out, "old");
        if (avi)
            doc.m_aviOut.m_nAviOutTotal = 3;
        else
            theImageOutput.pageMode = 2;
        EXPECT_EQ(Run(inputs, out.string()), (std::vector<int>{1, 1, 0}));
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_NE(ui.messages.back().text.find("ビットマップのフォーマットが変化しました。"),
                  std::string::npos);
        EXPECT_EQ(testsupport::ReadFile(out), "old");
        theImageOutput.pageMode = 1;
    }
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// No output replaces one of the run's inputs; the overwrite policies ask, refuse or replace; a
// vanished folder is said and nothing is written.
TEST_F(SequenceFixture, OutputsNeverReplaceInputsAndFollowThePolicy)
{
    const auto inputs = WriteFrames(2, 12, 9, 8, 21);
    theSequenceRun.inputs = inputs;
    const std::string before = testsupport::ReadFile(inputs[1]);
    EXPECT_EQ(Step(inputs[0], inputs[1], kImageTiff), 0);
    EXPECT_EQ(testsupport::ReadFile(inputs[1]), before);
    EXPECT_EQ(Step(inputs[0], inputs[0], kImageTiff), 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("入力ファイルと同じ"), std::string::npos);
    EXPECT_FALSE(CheckOutputsAgainstInputs(
        inputs, {dir.Path().string() + "/./" + fs::path(inputs[0]).filename().string()}));

    const fs::path out = dir / "out.bmp";
    testsupport::WriteFile(out, "old");
    EXPECT_EQ(Step(inputs[0], out.string(), kImageBmp, kOverwriteStop), 0);
    EXPECT_EQ(testsupport::ReadFile(out), "old");
    files.overwrite = false;
    EXPECT_EQ(Step(inputs[0], out.string(), kImageBmp, kOverwriteAsk), 0);
    EXPECT_EQ(files.overwriteAsked, 1);
    EXPECT_EQ(testsupport::ReadFile(out), "old");
    EXPECT_EQ(Step(inputs[0], out.string(), kImageBmp, kOverwriteAll), 1);
    EXPECT_NE(testsupport::ReadFile(out), "old");
    // "中止する" still writes a new file.
    EXPECT_EQ(Step(inputs[0], (dir / "new.bmp").string(), kImageBmp, kOverwriteStop), 1);
    EXPECT_TRUE(fs::exists(dir / "new.bmp"));

    ui.messages.clear();
    EXPECT_EQ(Step(inputs[0], (dir / "gone" / "x.bmp").string(), kImageBmp), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("does not exist"), std::string::npos);
}

// A stack whose file outgrows the allowed file size (a full disk): the run stops with the
// page's message and the old file under the name stays whole.
TEST_F(SequenceFixture, FullDiskLeavesTheOldStackWhole)
{
    const auto inputs = WriteFrames(4, 200, 200, 8, 31);
    const fs::path out = dir / "full.tif";
    testsupport::WriteFile(out, "old stack");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{60000, 60000};
        setrlimit(RLIMIT_FSIZE, &limit);
        theImageOutput.pageMode = 2;
        theSequenceRun.inputs = inputs;
        int result = 1;
        for (const auto& in : inputs) {
            SequenceStepParams p{in, out.string(), kImageTiff, 0};
            if (!(result = view.ProcessImageSequence(&p, kImageTiff, 0)))
                break;
        }
        EndSequenceRun(doc, result == 0);
        _exit(result == 0 && !ui.messages.empty() ? 7 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    EXPECT_EQ(testsupport::ReadFile(out), "old stack");
}

// Field-1 replacement writes n - 1 frames; the first call holds its image and returns 1. Each
// written frame has the first field (rows 0, 2, 4 ...) of the next image.
TEST_F(SequenceFixture, FieldOneReplacementWritesOneFrameLess)
{
    const int w = 8, h = 6;
    const auto inputs = WriteFrames(3, w, h, 8, 41);
    theSequenceRun.field1Replace = 1;
    theImageOutput.pageMode = 2;
    const fs::path out = dir / "fields.tif";
    EXPECT_EQ(Run(inputs, out.string()), std::vector<int>(3, 1));
    CDib first, second, page;
    ASSERT_TRUE(first.ReadTiff(inputs[0]));
    ASSERT_TRUE(second.ReadTiff(inputs[1]));
    std::FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    int little = 0;
    const auto pages = ListTiffPages(f, little);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_TRUE(page.ReadTiff(f, little, pages[0]));
    std::fclose(f);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c)
            EXPECT_EQ(page.RowPtr(r)[c], (r % 2 == 0 ? second : first).RowPtr(r)[c]);
}

// A box cut-out needs a Box-Select: without one the run stops with a message; with one each
// frame becomes the box's sample grid.
TEST_F(SequenceFixture, BoxCutOutNeedsABoxSelect)
{
    const auto inputs = WriteFrames(1, 30, 20, 8, 51);
    theSequenceRun.boxCutOut = 1;
    const fs::path out = dir / "box.bmp";
    EXPECT_EQ(Step(inputs[0], out.string(), kImageBmp), 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("Box-Select"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));

    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CBoxSelect>(4.0, 5.0, 6.0, 10.0, 0, 1), 0, 0));
    EXPECT_EQ(Step(inputs[0], out.string(), kImageBmp), 1);
    CDib cut;
    ASSERT_TRUE(cut.ReadBmpFile(out));
    CElement* box = doc.GetFigureList(ID_FIG_BOXSELECT, LAYER_REF)->front();
    const GridSize grid = box->GetGridSize(0);
    EXPECT_EQ(cut.GetWidth(), grid.columns);
    EXPECT_EQ(cut.GetHeight(), grid.rows);
}

// The hooks: one runs per frame (spectrum before brightness), the loader's RGB-to-mono setting
// comes back exactly, and a mode that finds nothing is said once per run.
TEST_F(SequenceFixture, HooksMeasureEachFrameAndSayOnceWhenNothingIsThere)
{
    const auto inputs = WriteFrames(3, 16, 12, 24, 61);
    FrameSampleList results;
    theSequenceRun.hookResults = &results;
    theSequenceRun.hookFlags[0] = theSequenceRun.hookFlags[1] = 1;
    theSequenceRun.frameReady = 0;
    theRGBquad.m_rgbToMonoOnLoad = 2;
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CDot>(3.0, 4.0, 0, 1), 0, 0));
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CDot>(8.0, 9.0, 0, 1), 0, 0));
    g_nMeasureFigures = 0;
    g_nMeasureItem = 0;
    for (int i = 0; i < 3; ++i) {
        g_nRunFrame = 10 + i;
        EXPECT_EQ(Step(inputs[std::size_t(i)], (dir / "unused.bmp").string()), 1);
    }
    EXPECT_EQ(theRGBquad.m_rgbToMonoOnLoad, 2);
    theRGBquad.m_rgbToMonoOnLoad = 0;
    EXPECT_FALSE(fs::exists(dir / "unused.bmp"));
    ASSERT_EQ(results.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(results[std::size_t(i)]->frame, 10 + i);
        EXPECT_EQ(results[std::size_t(i)]->PointCount(), 2);
    }
    // Mode 4 with Dots but no Boxes or Ellipses: nothing, said once.
    results.clear();
    ui.messages.clear();
    g_nMeasureFigures = 4;
    for (const auto& in : inputs)
        Step(in, (dir / "unused.bmp").string());
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ui.messages.size(), 1u);
    g_nMeasureFigures = 0;
}

TEST_F(SequenceFixture, BrightnessHookAveragesDotsAlongTheFlagellum)
{
    auto frame = GreyImage(20, 20, 0);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 10; ++c)
            frame->RowPtr(r)[c] = 10;
    for (int r = 0; r < 20; ++r)
        for (int c = 10; c < 20; ++c)
            frame->RowPtr(r)[c] = 20;
    CDot left(10.0, 4.0, 0, 1), right(10.0, 15.0, 0, 1);
    const int saved = theProcessParams.average_along_flagellum;
    theMeasureTargets.figures = {&left, &right};
    theMeasureTargets.frame = 7;
    FrameSampleList results;
    theProcessParams.average_along_flagellum = 1;
    view.ProcessFrameBrightness(frame.get(), &results);
    theProcessParams.average_along_flagellum = 0;
    theMeasureTargets.x = {0.5, 1.5};
    view.ProcessFrameBrightness(frame.get(), &results);
    theProcessParams.average_along_flagellum = saved;
    theMeasureTargets = {};
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]->frame, 7);
    using P = std::vector<std::pair<double, double>>;
    EXPECT_EQ(results[0]->points, (P{{1.0, 15.0}, {-1.0, -1.0}}));
    EXPECT_EQ(results[1]->points, (P{{0.5, 10.0}, {1.5, 20.0}}));
}

// A profile band far wider than the image along a Line at its edge reads nothing past the
// image (the sanitizer run would catch it) and still gives the Line's profile.
TEST_F(SequenceFixture, ProfileBandsWiderThanTheImageStayInside)
{
    auto frame = GreyImage(30, 12);
    CLine edge(0.0, 2.0, 0.0, 25.0, 0, 1);
    theMeasureTargets.figures = {&edge};
    theMeasureTargets.frame = 3;
    g_nMeasureFigures = 1;
    g_nProfileItem = 1;
    g_nBrightnessLineWidth = 1024;
    FrameSampleList results;
    view.ProcessFrameProfiles(frame.get(), &results);
    g_nMeasureFigures = 0;
    g_nProfileItem = 0;
    g_nBrightnessLineWidth = 1;
    theMeasureTargets = {};
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->frame, 3);
    EXPECT_GE(results[0]->PointCount(), 20);
    for (const auto& [x, y] : results[0]->points) {
        EXPECT_GE(y, 0.0);
        EXPECT_LE(y, 255.0);
    }
}

// Box strips laid into a kymograph: nothing is written until the last strip, then the whole
// pattern once.
TEST_F(SequenceFixture, KymographIsWrittenWhenItsLastStripIsIn)
{
    const auto inputs = WriteFrames(3, 30, 20, 8, 71);
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CBoxSelect>(2.0, 3.0, 8.0, 13.0, 0, 1), 0, 0));
    theSequenceRun.boxCutOut = 1;
    theSequenceRun.stripCount = 3;
    const fs::path out = dir / "kymo.bmp";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Step(inputs[std::size_t(i)], out.string(), kImageBmp), 1);
        EXPECT_EQ(fs::exists(out), i == 2) << i;
    }
    CDib pattern;
    ASSERT_TRUE(pattern.ReadBmpFile(out));
    const GridSize grid = doc.GetFigureList(ID_FIG_BOXSELECT, LAYER_REF)->front()->GetGridSize(0);
    EXPECT_EQ(pattern.GetWidth(), grid.columns);
    EXPECT_EQ(pattern.GetHeight(), 3 * grid.rows);
}
