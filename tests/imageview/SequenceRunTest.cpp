// The image-sequence step through the real image view core: results written as image files,
// multi-page TIFF stacks and AVI movies that outside tools read back, the refusals that keep a
// run from destroying files, field-1 replacement, box cut-outs and the per-frame hooks.

#include "ImageViewTestSupport.h"

#include "../image/ImageFileUtil.h"
#include "document/DocumentDialogs.h"
#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/BoxSelect.h"
#include "figure/Dot.h"
#include "figure/FigureGlobals.h"
#include "figure/Line.h"
#include "figure/ToolTable.h"
#include "graph/FftSpectrum.h"
#include "image/AviWriter.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "image/Tiff.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/FrameHooks.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>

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
    // The placement dialog: the preset is kept, the answer (when set) given back.
    int placementAsked = 0;
    CResizePlaceValues placementPreset;
    std::function<bool(CResizePlaceValues&)> placement;
    bool AskPlacement(CResizePlaceValues& values) override
    {
        ++placementAsked;
        placementPreset = values;
        return placement && placement(values);
    }
};

struct AcceptCodec : CDocumentDialogs {
    int RegisterRows(const std::string&, int&) override { return kDialogCancel; }
    int RegisterConfirm(const std::string&, int&) override { return kDialogCancel; }
    std::optional<COLORREF> ChooseColor(COLORREF, CustomColors&) override { return {}; }
    bool ChooseAviCodec(CAviGraphWriter&) override { return true; }
    bool ChooseAviCompression(AviCompressOptions&) override { return true; }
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
        view.OnUpdate(nullptr, HINT_DROP_TRACK_IMAGE, {});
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
        // The verdict is the frame-run flag's; movie playback stays off.
        EXPECT_EQ(doc.m_bFrameRunFlag, p.result);
        EXPECT_EQ(doc.m_bRunning, 0);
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

    // What a run did in a child process whose files may not grow beyond `limit` bytes (a disk
    // that fills up): each step's result and the messages shown.
    struct LimitedRun {
        std::vector<int> results;
        std::vector<std::string> messages;
    };
    LimitedRun RunWithFileSizeLimit(const std::vector<std::string>& inputs, const std::string& out,
                                    rlim_t limit, int type = kImageTiff)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return {};
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit r{limit, limit};
            setrlimit(RLIMIT_FSIZE, &r);
            ui.messages.clear();
            std::string report;
            for (const int result : Run(inputs, out, type))
                report += std::to_string(result) + ' ';
            report += '\n';
            for (const auto& m : ui.messages)
                report += m.text + '\0';
            for (std::size_t at = 0; at < report.size();) {
                const ssize_t n = write(fds[1], report.data() + at, report.size() - at);
                if (n <= 0)
                    _exit(2);
                at += std::size_t(n);
            }
            _exit(0);
        }
        close(fds[1]);
        std::string report;
        char buffer[4096];
        for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, std::size_t(n));
        close(fds[0]);
        int status = -1;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        LimitedRun run;
        const std::size_t line = report.find('\n');
        std::istringstream results(report.substr(0, line));
        for (int result; results >> result;)
            run.results.push_back(result);
        for (std::size_t at = line + 1; line != std::string::npos && at < report.size();) {
            const std::size_t end = report.find('\0', at);
            run.messages.push_back(report.substr(at, end - at));
            at = end + 1;
        }
        return run;
    }

    // Every writer of the sequence step's results, and the displayed image's save, each writing
    // `input` (the view's image for the save) over whatever stands at the output with "すべて
    // 上書き"; `name` is a file name of its type.
    struct Writer {
        const char* what;
        const char* name;
        std::function<int(const std::string& out)> save;
        bool stack = false;  // the multi-page stack, which tells its failure in words of its own
    };
    std::vector<Writer> Writers(const std::string& input)
    {
        return {
            {"a BMP file of the sequence step", "ro.bmp",
             [=, this](const std::string& out) {
                 return Step(input, out, kImageBmp, kOverwriteAll);
             }},
            {"a JPEG file of the sequence step", "ro.jpg",
             [=, this](const std::string& out) {
                 return Step(input, out, kImageJpeg, kOverwriteAll);
             }},
            {"a TIFF file of the sequence step", "ro.tif",
             [=, this](const std::string& out) {
                 return Step(input, out, kImageTiff, kOverwriteAll);
             }},
            {"a multi-page stack", "stack.tif",
             [=, this](const std::string& out) {
                 theImageOutput.pageMode = 2;
                 return Step(input, out, kImageTiff, kOverwriteAll);
             },
             true},
            {"an AVI movie", "movie.avi",
             [=, this](const std::string& out) {
                 doc.m_aviOut.m_nAviOutTotal = 2;
                 return Step(input, out, kImageBmp, kOverwriteAll);
             }},
            {"the displayed image's save", "shown.bmp",
             [this](const std::string& out) {
                 return SaveImage(view, out, 3, 1, kImageBmp, kOverwriteAll);
             }},
        };
    }

    void ExpectNoTemporaryFiles()
    {
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().filename().string().front(), '.')
                << "temporary " << entry.path();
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

// The pixels of every image (every page) of the files, one after the other, in one call.
std::string DumpAll(const std::vector<std::string>& files, const std::string& format)
{
    std::vector<std::string> args = {"convert"};
    args.insert(args.end(), files.begin(), files.end());
    args.insert(args.end(), {"-depth", "8", format + ":-"});
    const auto r = RunTool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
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

// An MJPEG AVI of smooth frames (the OpenDML writer's codec): ffprobe counts them at the rate,
// and what ffmpeg decodes stays within a small error of the inputs.
TEST_F(SequenceFixture, MjpegAviFramesStayCloseToTheInputs)
{
    REQUIRE_TOOL("ffprobe");
    REQUIRE_TOOL("ffmpeg");
    const int w = 48, h = 32, n = 3;
    std::vector<std::string> inputs;
    for (int i = 0; i < n; ++i) {
        CDib frame(w, h, 24);
        ASSERT_TRUE(frame.CreateSection());
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) {
                std::uint8_t* p = frame.RowPtr(r) + c * 3;
                p[0] = std::uint8_t(40 + 3 * c + 10 * i);
                p[1] = std::uint8_t(60 + 4 * r);
                p[2] = std::uint8_t(200 - 2 * c - r);
            }
        inputs.push_back((dir / ("smooth" + std::to_string(i) + ".tif")).string());
        ASSERT_TRUE(frame.WriteTiff(inputs.back(), 1));
    }
    theAviSettings.method = 1;
    theAviSettings.codecChoice = kAviMjpeg;
    doc.m_aviOut.m_nAviOutTotal = n;
    const fs::path out = dir / "mjpeg.avi";
    EXPECT_EQ(Run(inputs, out.string(), 1), std::vector<int>(n, 1));
    const auto probe = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                "-show_entries", "stream=codec_name,nb_read_frames,r_frame_rate",
                                "-of", "csv=p=0", out.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.out.substr(0, probe.out.find_first_of("\r\n")),
              "mjpeg,10/1," + std::to_string(n));
    const auto decoded = RunTool(
        {"ffmpeg", "-v", "error", "-i", out.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    std::string want;
    for (const auto& in : inputs)
        want += Rgb(in);
    ASSERT_EQ(decoded.out.size(), want.size());
    double error = 0;
    for (std::size_t k = 0; k < want.size(); ++k)
        error += std::abs(int(std::uint8_t(decoded.out[k])) - int(std::uint8_t(want[k])));
    EXPECT_LT(error / double(want.size()), 4.0);
}

// A frame of another size stops an AVI run with a beep and the message (a movie has one frame
// size); the AVI is closed with the frames written before it, which ffprobe counts and ffmpeg
// decodes to the inputs' pixels.
TEST_F(SequenceFixture, FrameOfAnotherSizeClosesTheAviWithTheFramesBefore)
{
    REQUIRE_TOOL("ffprobe");
    REQUIRE_TOOL("ffmpeg");
    auto inputs = WriteFrames(2, 20, 10, 8, 11);
    inputs.push_back(WriteFrames(1, 21, 10, 8, 13).front());
    const fs::path out = dir / "sizes.avi";
    testsupport::WriteFile(out, "old");
    doc.m_aviOut.m_nAviOutTotal = 3;
    EXPECT_EQ(Run(inputs, out.string()), (std::vector<int>{1, 1, 0}));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().text.find("ビットマップのフォーマットが変化しました。"),
              std::string::npos);
    EXPECT_NE(ui.messages.back().text.find("AVI file"), std::string::npos);
    EXPECT_EQ(ui.beeps.size(), 1u);
    EXPECT_FALSE(doc.m_aviOut.IsOpen());
    const auto probe = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                "-show_entries", "stream=width,height,nb_read_frames", "-of",
                                "csv=p=0", out.string()});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.out.substr(0, probe.out.find_first_of("\r\n")), "20,10,2");
    const auto decoded = RunTool(
        {"ffmpeg", "-v", "error", "-i", out.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out, Rgb(inputs[0]) + Rgb(inputs[1]));
    ExpectNoTemporaryFiles();
}

// A run that stops at an input it cannot read keeps the multi-page TIFF of the frames before it:
// tiffinfo reads it without a complaint and ImageMagick gives back each page's input.
TEST_F(SequenceFixture, RunStoppedByABadInputKeepsTheStackWrittenSoFar)
{
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("identify");
    auto inputs = WriteFrames(2, 20, 10, 8, 17);
    const fs::path bad = dir / "bad.tif";
    testsupport::WriteFile(bad, "II*\0not a tiff at all");
    inputs.push_back(bad.string());
    theImageOutput.pageMode = 2;
    const fs::path out = dir / "partial.tif";
    EXPECT_EQ(Run(inputs, out.string()), (std::vector<int>{1, 1, 0}));
    ASSERT_TRUE(fs::exists(out));
    const auto info = RunTool({"tiffinfo", out.string()});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.err, "");
    const auto pages = RunTool({"identify", "-format", "%wx%h\n", out.string()});
    ASSERT_EQ(pages.exitCode, 0) << pages.err;
    EXPECT_EQ(pages.out, "20x10\n20x10\n");
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(Gray(out.string() + "[" + std::to_string(k) + "]"), Gray(inputs[k])) << k;
    ExpectNoTemporaryFiles();
}

// A stack takes frames of other sizes and formats: each page has its own, tiffinfo reads every
// directory without a complaint and ImageMagick gives back each input's pixels.
TEST_F(SequenceFixture, StackPagesKeepTheirOwnSizes)
{
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("identify");
    REQUIRE_TOOL("convert");
    auto inputs = WriteFrames(2, 20, 10, 8, 11);
    inputs.push_back(WriteFrames(1, 21, 13, 8, 13).front());
    inputs.push_back(WriteFrames(1, 17, 9, 24, 15).front());
    inputs.push_back(WriteFrames(1, 640, 1, 8, 19).front());
    const std::vector<std::string> formats = {"gray", "gray", "gray", "rgb", "gray"};
    theDisplaySettings.useOriginalIntensity = 0;
    for (const int order : {1, 0}) {
        SCOPED_TRACE(order == 1 ? "II" : "MM");
        BeginSequenceRun(doc);
        ui.messages.clear();
        theImageOutput.pageMode = 2;
        theImageOutput.tiffByteOrder = order;
        const fs::path out = dir / (order == 1 ? "sizes_ii.tif" : "sizes_mm.tif");
        EXPECT_EQ(Run(inputs, out.string()), std::vector<int>(inputs.size(), 1));
        EXPECT_TRUE(ui.messages.empty());
        const auto info = RunTool({"tiffinfo", out.string()});
        EXPECT_EQ(info.exitCode, 0);
        EXPECT_EQ(info.err, "");
        for (const char* size :
             {"Image Width: 20 Image Length: 10", "Image Width: 21 Image Length: 13",
              "Image Width: 17 Image Length: 9", "Image Width: 640 Image Length: 1"})
            EXPECT_NE(info.out.find(size), std::string::npos) << size;
        const auto pages = RunTool({"identify", "-format", "%wx%h\n", out.string()});
        ASSERT_EQ(pages.exitCode, 0) << pages.err;
        std::vector<std::string> sizes;
        std::istringstream lines(pages.out);
        for (std::string line; std::getline(lines, line);)
            sizes.push_back(line);
        EXPECT_EQ(sizes, (std::vector<std::string>{"20x10", "20x10", "21x13", "17x9", "640x1"}));
        for (std::size_t k = 0; k < inputs.size(); ++k)
            EXPECT_EQ(
                imagefile::MagickDump(out.string() + "[" + std::to_string(k) + "]", formats[k], 8),
                imagefile::MagickDump(inputs[k], formats[k], 8))
                << "page " << k;
    }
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
    // A link to an input is that input.
    const fs::path link = dir / "link.tif";
    fs::create_symlink(inputs[1], link);
    EXPECT_EQ(Step(inputs[0], link.string(), kImageTiff), 0);
    EXPECT_EQ(testsupport::ReadFile(inputs[1]), before);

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

// A disk that fills up before a file, a stack or an AVI holds a single picture, page or frame:
// the first step fails, the write failure is said once (the JPEG encoder, which has no words of
// its own, by the document's report naming the file), nothing can be kept, and the older file
// of the name stays byte for byte with no temporary file beside it.
TEST_F(SequenceFixture, FullDiskLeavesTheOldOutputWhole)
{
    const auto inputs = WriteFrames(4, 200, 200, 8, 31);
    const std::string old = std::string("II*\0old output\0\xff", 17);
    const struct {
        const char* name;
        int type;
        bool stack, avi;
        std::string told;
        bool named;  // the file's path follows the message
    } cases[] = {
        {"full.bmp", kImageBmp, false, false, "write error", false},
        {"full.jpg", kImageJpeg, false, false, "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。\n", true},
        {"full.tif", kImageTiff, false, false, std::string(kTiffBodyWriteMessage), false},
        {"stack.tif", kImageTiff, true, false, std::string(kTiffBodyWriteMessage), false},
        {"full.avi", kImageBmp, false, true, "Movie Error: cannot write the AVI file!\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BeginSequenceRun(doc);
        const fs::path out = dir / c.name;
        testsupport::WriteFile(out, old);
        if (c.avi)
            doc.m_aviOut.m_nAviOutTotal = int(inputs.size());
        if (c.stack)
            theImageOutput.pageMode = 2;
        const LimitedRun run = RunWithFileSizeLimit(inputs, out.string(), 20000, c.type);
        EXPECT_EQ(run.results, std::vector<int>{0});
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0], c.named ? c.told + out.string() : c.told);
        EXPECT_EQ(testsupport::ReadFile(out), old);
        theImageOutput.pageMode = 1;
        doc.m_aviOut.m_nAviOutTotal = 0;
    }
    ExpectNoTemporaryFiles();
}

// A disk that fills up while a stack is written, wherever page 5 fails (its strip arrays, its
// directory, its colour map or its rows): the stack is closed with the four pages before it in
// place of the older file of the name, cut back to their end; tiffinfo reads it without a
// complaint, ImageMagick gives back each input's pixels and the message says what was kept.
TEST_F(SequenceFixture, FullDiskClosesTheStackWithThePagesWritten)
{
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("identify");
    const int w = 40, h = 30, n = 6, kept = 4;
    enum Where { kArrays, kDirectory, kColourMap, kRows };
    struct Case {
        int bits;
        int order;
        Where where;
        std::string_view message;
    };
    const Case cases[] = {
        {8, 1, kArrays, kTiffHeaderWriteMessage},     {8, 0, kDirectory, kTiffHeaderWriteMessage},
        {8, 1, kColourMap, kTiffPaletteWriteMessage}, {8, 1, kRows, kTiffBodyWriteMessage},
        {24, 0, kRows, kTiffBodyWriteMessage},
    };
    theDisplaySettings.useOriginalIntensity = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.bits << " bits, order " << c.order << ", part " << c.where);
        const auto inputs = WriteFrames(n, w, h, c.bits, 61 + unsigned(c.where));
        // Where page 5 lies in the whole stack.
        BeginSequenceRun(doc);
        theImageOutput.pageMode = 2;
        theImageOutput.tiffByteOrder = c.order;
        const fs::path whole = dir / "whole.tif";
        ASSERT_EQ(Run(inputs, whole.string()), std::vector<int>(n, 1));
        std::FILE* f = std::fopen(whole.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int little = 0;
        const auto directories = ListTiffPages(f, little);
        std::fclose(f);
        ASSERT_EQ(directories.size(), std::size_t(n));
        const long long directory = directories[kept];
        const long long arrays = c.bits == 24 ? 6 : 8 * h;
        const long long directoryBytes = c.bits == 24 ? 2 + 12 * 10 + 4 : 2 + 12 * 12 + 4;
        const long long colourMap = c.bits == 24 ? 0 : 6 * 256;
        const long long pageStart = directory - arrays;
        const long long limit = c.where == kArrays      ? pageStart + arrays / 2
                                : c.where == kDirectory ? directory + directoryBytes / 2
                                : c.where == kColourMap ? directory + directoryBytes + colourMap / 2
                                                        : directory + directoryBytes + colourMap +
                                                              w * h * (c.bits / 8) / 2;

        BeginSequenceRun(doc);
        const fs::path out = dir / "stack.tif";
        testsupport::WriteFile(out, "older file");
        const LimitedRun run = RunWithFileSizeLimit(inputs, out.string(), rlim_t(limit));
        EXPECT_EQ(run.results, (std::vector<int>{1, 1, 1, 1, 0}));
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0],
                  std::string(c.message) +
                      platform::Format(kTiffPagesKeptMessage.data(), out.c_str(), kept));
        EXPECT_EQ(fs::file_size(out), std::uintmax_t(pageStart));
        const auto info = RunTool({"tiffinfo", out.string()});
        EXPECT_EQ(info.exitCode, 0);
        EXPECT_EQ(info.err, "");
        const auto pages = RunTool({"identify", "-format", "%wx%h\n", out.string()});
        ASSERT_EQ(pages.exitCode, 0) << pages.err;
        EXPECT_EQ(pages.out, "40x30\n40x30\n40x30\n40x30\n");
        const std::string format = c.bits == 24 ? "rgb" : "gray";
        EXPECT_TRUE(DumpAll({out.string()}, format) ==
                    DumpAll({inputs.begin(), inputs.begin() + kept}, format));
        ExpectNoTemporaryFiles();
    }
}

// A disk that fills up while an AVI is written, in frame 9's pixels, in frame 12's chunk header
// or at closing in the index: the step of the frame that could not be written fails (at closing
// none does), the movie is closed with the frames written before (without its index in the last
// case) in place of the older file of the name; ffprobe counts them, ffmpeg decodes the inputs'
// pixels and the message says how many the file kept.
TEST_F(SequenceFixture, FullDiskClosesTheAviWithTheFramesWritten)
{
    REQUIRE_TOOL("ffprobe");
    REQUIRE_TOOL("ffmpeg");
    const int w = 32, h = 24, n = 14;
    const auto inputs = WriteFrames(n, w, h, 24, 71);
    // Where the frames lie in the whole movie: one chunk each, one after the other.
    doc.m_aviOut.m_nAviOutTotal = n;
    const fs::path whole = dir / "whole.avi";
    ASSERT_EQ(Run(inputs, whole.string()), std::vector<int>(n, 1));
    const std::string bytes = testsupport::ReadFile(whole);
    const std::size_t movi = bytes.find("movi");
    ASSERT_NE(movi, std::string::npos);
    const auto chunk = [&](int k) { return (long long)movi + 4 + k * (8 + w * h * 3); };
    ASSERT_EQ(bytes.substr(std::size_t(chunk(n)), 4), "idx1");
    const std::string pixels = DumpAll(inputs, "rgb");

    struct Case {
        const char* name;
        long long limit;
        int kept;
    };
    const Case cases[] = {
        {"frame 9", chunk(8) + 8 + w * h, 8},
        {"frame 12", chunk(11) + 3, 11},
        {"closing", chunk(n) + 20, n},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeginSequenceRun(doc);
        doc.m_aviOut.m_nAviOutTotal = n;
        const fs::path out = dir / "movie.avi";
        testsupport::WriteFile(out, "older file");
        const LimitedRun run = RunWithFileSizeLimit(inputs, out.string(), rlim_t(c.limit));
        std::vector<int> results(std::size_t(c.kept), 1);
        if (c.kept < n)
            results.push_back(0);
        EXPECT_EQ(run.results, results);
        ASSERT_EQ(run.messages.size(), 1u);
        EXPECT_EQ(run.messages[0], "Movie Error: cannot write the AVI file!\n" + out.string() +
                                       "\nThe file was closed with the " + std::to_string(c.kept) +
                                       " frames written before the error.");
        const auto probe = RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams",
                                    "v:0", "-show_entries", "stream=width,height,nb_read_frames",
                                    "-of", "csv=p=0", out.string()});
        ASSERT_EQ(probe.exitCode, 0) << probe.err;
        EXPECT_EQ(probe.err, "");
        EXPECT_EQ(probe.out.substr(0, probe.out.find_first_of("\r\n")),
                  "32,24," + std::to_string(c.kept));
        const auto decoded = RunTool({"ffmpeg", "-v", "error", "-i", out.string(), "-f", "rawvideo",
                                      "-pix_fmt", "rgb24", "-"});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_TRUE(decoded.out == pixels.substr(0, std::size_t(c.kept) * w * h * 3))
            << decoded.out.size() << " bytes decoded";
        ExpectNoTemporaryFiles();
    }
}

// "その時点でお伺い" answered with Cancel for an existing stack or AVI: the run stops at its first
// frame and the old file stays as it was.
TEST_F(SequenceFixture, CancelledQuestionLeavesTheOldOutput)
{
    const auto inputs = WriteFrames(2, 16, 8, 8, 33);
    for (const bool avi : {false, true}) {
        SCOPED_TRACE(avi ? "AVI" : "stack");
        BeginSequenceRun(doc);
        const fs::path out = dir / (avi ? "asked.avi" : "asked.tif");
        testsupport::WriteFile(out, "keep me");
        if (avi)
            doc.m_aviOut.m_nAviOutTotal = 2;
        else
            theImageOutput.pageMode = 2;
        files.overwrite = false;
        files.overwriteAsked = 0;
        EXPECT_EQ(Step(inputs[0], out.string(), kImageTiff, kOverwriteAsk), 0);
        EXPECT_EQ(files.overwriteAsked, 1);
        EndSequenceRun(doc, true);
        EXPECT_EQ(testsupport::ReadFile(out), "keep me");
        theImageOutput.pageMode = 1;
        doc.m_aviOut.m_nAviOutTotal = 0;
    }
}

// "すべて上書き" removes the old file before writing, and a read-only file refuses that: every
// writer of the file-exists choice (an image file of each type from the sequence step, a
// multi-page stack, an AVI movie, the displayed image's save) leaves a read-only file's bytes
// and mode, says that nothing was saved, and writes nothing; the run's step ends with 0.
TEST_F(SequenceFixture, OverwriteAllLeavesAReadOnlyFileAndSaysSo)
{
    const auto inputs = WriteFrames(2, 16, 8, 8, 35);
    ASSERT_EQ(view.LoadImage(&inputs[0], 1), 1);
    for (const Writer& w : Writers(inputs[1])) {
        SCOPED_TRACE(w.what);
        BeginSequenceRun(doc);
        const fs::path out = dir / w.name;
        testsupport::WriteFile(out, "old picture");
        ASSERT_EQ(::chmod(out.c_str(), 0444), 0);
        ui.messages.clear();
        EXPECT_EQ(w.save(out.string()), 0);
        EndSequenceRun(doc, true);
        theImageOutput.pageMode = 1;
        doc.m_aviOut.m_nAviOutTotal = 0;
        EXPECT_EQ(testsupport::ReadFile(out), "old picture");
        struct stat st {};
        ASSERT_EQ(::stat(out.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。\n" + out.string());
        EXPECT_EQ(ui.messages[0].icon, platform::Icon::Warning);
    }
    ExpectNoTemporaryFiles();
}

// Every writer of the sequence step and the displayed image's save, onto a file of another
// user's in that user's folder, run as a user without root's rights: the file can be neither
// replaced nor written in place, so the one message names it (the document's report of a file
// that could not be opened; the stack's own words for the stack), and it stays as it was.
TEST_F(SequenceFixture, AFileTheUserMayNotReplaceIsToldByItsName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give the file to a user other than the one saving";
    const auto inputs = WriteFrames(2, 16, 8, 8, 36);
    ASSERT_EQ(view.LoadImage(&inputs[0], 1), 1);
    const fs::path theirs = dir / "theirs";
    fs::create_directory(theirs);
    for (const fs::path& folder : {dir.Path(), theirs})
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    for (const std::string& input : inputs)
        ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
    const std::vector<Writer> writers = Writers(inputs[1]);
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const fs::path out = theirs / w.name;
        testsupport::WriteFile(out, "their picture");
        ASSERT_EQ(::chmod(out.c_str(), 0644), 0);
        const std::string expected = w.stack
                                         ? platform::Format(kTiffOpenMessage.data(), out.c_str())
                                         : "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。\n" + out.string();
        // 0 refused with that message alone, 1 written, 2 refused in other words
        const int result = testsupport::RunUnprivileged([&] {
            BeginSequenceRun(doc);
            ui.messages.clear();
            const int written = w.save(out.string());
            EndSequenceRun(doc, true);
            if (written)
                return 1;
            if (ui.messages.size() == 1 && ui.messages[0].text == expected)
                return 0;
            for (const auto& m : ui.messages)
                std::fprintf(stderr, "told: %s\n", m.text.c_str());
            return 2;
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(testsupport::ReadFile(out), "their picture");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(theirs), fs::directory_iterator()),
              std::ssize(writers));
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
// comes back as a switch (a stored 2 as 1), and a mode that finds nothing is said once per run.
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
    EXPECT_EQ(theRGBquad.m_rgbToMonoOnLoad, 1);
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
    // Dots of a kind hidden in the figure-kind bar are not measured.
    ToolEntry* dots = doc.FindToolEntry(ID_FIG_DOT, LAYER_REF);
    ASSERT_NE(dots, nullptr);
    ASSERT_EQ(doc.GetFigureList(ID_FIG_DOT, LAYER_REF)->size(), 2u);
    dots->shown = 0;
    Step(inputs[0], (dir / "unused.bmp").string());
    dots->shown = 1;
    EXPECT_TRUE(results.empty());
    Step(inputs[0], (dir / "unused.bmp").string());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->PointCount(), 2);
}

// The loader's RGB-to-mono setting after a step: a hook forces it on for the load and gives it
// back as a switch; without a hook it is not touched.
TEST_F(SequenceFixture, TheMonoSettingComesBackAsASwitchAfterAHook)
{
    const auto inputs = WriteFrames(1, 8, 8, 24, 5);
    FrameSampleList results;
    theSequenceRun.hookResults = &results;
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CDot>(3.0, 4.0, 0, 1), 0, 0));
    g_nMeasureFigures = 0;
    g_nMeasureItem = 0;
    const struct {
        bool hook;
        int stored, after;
    } cases[] = {{true, 0, 0}, {true, 1, 1}, {true, 2, 1}, {true, 7, 1}, {false, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hook) + " " + std::to_string(c.stored));
        theSequenceRun.hookFlags[1] = c.hook ? 1 : 0;
        theRGBquad.m_rgbToMonoOnLoad = c.stored;
        Step(inputs[0], (dir / (c.hook ? "unused.bmp" : "out.bmp")).string(), kImageBmp);
        EXPECT_EQ(theRGBquad.m_rgbToMonoOnLoad, c.after);
    }
    theRGBquad.m_rgbToMonoOnLoad = 0;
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

namespace {

// The process settings a test changes, put back afterwards.
struct ProcessSettingsGuard {
    CProcessSettings saved = theProcessSettings;
    ~ProcessSettingsGuard() { theProcessSettings = saved; }
};

// A 30 x 20 grey frame of levels 60 .. 150 whose brightest pixel, 250, lies in the top right
// corner, outside the test box (5, 4) - (20, 14).
std::string WriteCornerFrame(const fs::path& path)
{
    CDib dib;
    imagefile::MakeImage(dib, 30, 20, 8, 1);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 30; ++c)
            dib.RowPtr(r)[c] = static_cast<std::uint8_t>(60 + (r * 7 + c * 3) % 91);
    dib.RowPtr(0)[29] = 250;
    EXPECT_EQ(dib.WriteTiff(path, 1), 1);
    return path.string();
}

}  // namespace

// A start mark on a cut-out box: its threshold comes from the whole frame (250 at 50 % gives
// 125), and the mark is cut out through the same box: only the box's pixels at 125 or above
// turn white.
TEST_F(SequenceFixture, CutOutMarksTakeTheirThresholdFromTheWholeFrame)
{
    REQUIRE_TOOL("convert");
    ProcessSettingsGuard guard;
    const std::string input = WriteCornerFrame(dir / "corner.tif");
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CBoxSelect>(5.0, 4.0, 20.0, 14.0, 0, 1), 0, 0));
    theSequenceRun.boxCutOut = 1;
    const fs::path plain = dir / "plain.bmp";
    EXPECT_EQ(Run({input}, plain.string(), kImageBmp), std::vector<int>{1});

    BeginSequenceRun(doc);
    theSequenceRun.brightTrajectory = 1;
    theProcessSettings.MarkStart = 1;
    theProcessSettings.MarkStartColor = MARK_WHITE;
    theProcessSettings.MarkThreshold = 50.0;
    theProcessSettings.SubtractBase = 0;
    const fs::path marked = dir / "marked.bmp";
    EXPECT_EQ(Run({input}, marked.string(), kImageBmp), std::vector<int>{1});
    std::string want = Gray(plain.string());
    ASSERT_FALSE(want.empty());
    int white = 0;
    for (char& v : want)
        if (std::uint8_t(v) >= 125) {
            v = char(255);
            ++white;
        }
    EXPECT_GT(white, 0);
    EXPECT_LT(white, int(want.size()));
    EXPECT_EQ(Gray(marked.string()), want);
    ASSERT_TRUE(doc.m_pStartMarkImage);
    CDib cut;
    ASSERT_TRUE(cut.ReadBmpFile(plain));
    EXPECT_EQ(doc.m_pStartMarkImage->GetWidth(), cut.GetWidth());
    EXPECT_EQ(doc.m_pStartMarkImage->GetHeight(), cut.GetHeight());
}

// Kymograph strips are the cut-out boxes as merged, before the output channel: with channel R
// the pattern stays the grey 8-bit pattern of the plain run.
TEST_F(SequenceFixture, KymographStripsComeBeforeTheOutputChannel)
{
    REQUIRE_TOOL("identify");
    ProcessSettingsGuard guard;
    const auto inputs = WriteFrames(2, 30, 20, 8, 75);
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CBoxSelect>(2.0, 3.0, 8.0, 13.0, 0, 1), 0, 0));
    const fs::path plain = dir / "plain_kymo.bmp";
    const fs::path red = dir / "red_kymo.bmp";
    for (const auto& [out, channel] : {std::pair{plain, 0}, std::pair{red, 2}}) {
        BeginSequenceRun(doc);
        theSequenceRun.boxCutOut = 1;
        theSequenceRun.stripCount = 2;
        theProcessSettings.OutputChannel = channel;
        EXPECT_EQ(Run(inputs, out.string(), kImageBmp), std::vector<int>(2, 1));
    }
    CDib pattern;
    ASSERT_TRUE(pattern.ReadBmpFile(red));
    EXPECT_EQ(pattern.GetBitCount(), 8);
    EXPECT_TRUE(pattern.IsGrey());
    EXPECT_EQ(Rgb(red.string()), Rgb(plain.string()));
    const auto type = RunTool({"identify", "-format", "%[type]", red.string()});
    EXPECT_EQ(type.out, "Grayscale");
}

// RGB colour coding makes a grey frame a 24-bit one also without a trajectory; tiffinfo sees
// three samples per pixel, each the grey level.
TEST_F(SequenceFixture, ColourCodingWithoutATrajectoryWritesColourFrames)
{
    REQUIRE_TOOL("tiffinfo");
    ProcessSettingsGuard guard;
    const auto inputs = WriteFrames(1, 12, 9, 8, 77);
    theProcessSettings.ColorCoding = 1;
    const fs::path out = dir / "coded.tif";
    EXPECT_EQ(Run(inputs, out.string()), std::vector<int>{1});
    const auto info = RunTool({"tiffinfo", out.string()});
    EXPECT_NE(info.out.find("Samples/Pixel: 3"), std::string::npos) << info.out;
    std::string grey;
    for (char v : Gray(inputs[0]))
        grey.append(3, v);
    EXPECT_EQ(Rgb(out.string()), grey);
}

// A one-frame run with both marks due: the start mark wins, so only its colour shows and no end
// mark is kept.
TEST_F(SequenceFixture, ADueStartMarkWinsOverTheEndMark)
{
    ProcessSettingsGuard guard;
    const std::string input = WriteCornerFrame(dir / "corner.tif");
    theSequenceRun.brightTrajectory = 1;
    theProcessSettings.MarkStart = 1;
    theProcessSettings.MarkStartColor = MARK_RED;
    theProcessSettings.MarkEnd = 1;
    theProcessSettings.MarkEndColor = MARK_GREEN;
    theProcessSettings.MarkThreshold = 50.0;
    theProcessSettings.SubtractBase = 0;
    const fs::path out = dir / "marks.bmp";
    EXPECT_EQ(Run({input}, out.string(), kImageBmp), std::vector<int>{1});
    EXPECT_TRUE(doc.m_pStartMarkImage);
    EXPECT_FALSE(doc.m_pEndMarkImage);
    const std::string rgb = Rgb(out.string());
    const std::string grey = Gray(input);
    ASSERT_EQ(rgb.size(), 3 * grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const bool bright = std::uint8_t(grey[i]) >= 125;
        EXPECT_EQ(rgb.substr(3 * i, 3),
                  bright ? std::string("\xFF\0\0", 3) : std::string(3, grey[i]))
            << i;
    }
}

namespace {

// What the placement gives: a canvas of the fill colour (blue, green, red bytes) with the grey
// frame copied from (sx, sy) to (dx, dy), clipped to both; RGB bytes, top row first.
std::string PlacedRgb(const CDib& frame, int width, int height, COLORREF fill, int dx, int dy,
                      int sx, int sy)
{
    std::string rgb;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const int fr = r - dy + sy, fc = c - dx + sx;
            if (r >= dy && c >= dx && frame.Contains(fr, fc)) {
                rgb.append(3, char(frame.RowPtr(fr)[fc]));
            } else {
                rgb += char(GetRValue(fill));
                rgb += char(GetGValue(fill));
                rgb += char(GetBValue(fill));
            }
        }
    return rgb;
}

}  // namespace

// Trimming and placement: the dialog opens once, at the run's first frame, with the frame's
// size and the loader's choices; every frame lands on the filled canvas at the margins
// (negative margins trim it), made grey when chosen; ImageMagick reads what was written.
TEST_F(SequenceFixture, PlacementPutsEveryFrameOnTheCanvasAtTheMargins)
{
    REQUIRE_TOOL("convert");
    const int w = 12, h = 9, outW = 30, outH = 20;
    const auto inputs = WriteFrames(2, w, h, 8, 81);
    struct Case {
        const char* name;
        int left, top, mono;
    };
    const COLORREF fill = RGB(0, 128, 255);
    for (const Case& c :
         {Case{"inside", 5, 4, 0}, Case{"trimmed", -3, -2, 0}, Case{"grey", 20, 13, 1}}) {
        SCOPED_TRACE(c.name);
        view.OnUpdate(nullptr, HINT_DROP_TRACK_IMAGE, {});
        BeginSequenceRun(doc);
        theSequenceRun.trimPlace = 1;
        files.placementAsked = 0;
        files.placement = [&](CResizePlaceValues& v) {
            v.outputWidth = outW;
            v.outputHeight = outH;
            v.left = c.left;
            v.top = c.top;
            v.backgroundSource = 1;
            v.fillColor = c.mono ? RGB(40, 40, 40) : fill;
            v.mono = c.mono;
            return true;
        };
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            const fs::path out = dir / (std::string(c.name) + std::to_string(i) + ".bmp");
            ASSERT_EQ(Step(inputs[i], out.string(), kImageBmp), 1);
            CDib frame;
            ASSERT_TRUE(frame.ReadTiff(inputs[i]));
            const std::string want =
                PlacedRgb(frame, outW, outH, c.mono ? RGB(40, 40, 40) : fill, std::max(c.left, 0),
                          std::max(c.top, 0), std::max(-c.left, 0), std::max(-c.top, 0));
            if (c.mono) {
                std::string grey;
                for (std::size_t k = 0; k < want.size(); k += 3)
                    grey += want[k];
                EXPECT_EQ(Gray(out.string()), grey);
                CDib written;
                ASSERT_TRUE(written.ReadBmpFile(out));
                EXPECT_EQ(written.GetBitCount(), 8);
            } else {
                EXPECT_EQ(Rgb(out.string()), want);
            }
        }
        EXPECT_EQ(files.placementAsked, 1);
        // every run's dialog opens at its defaults, whatever the run before chose
        const CResizePlaceValues& preset = files.placementPreset;
        EXPECT_EQ(preset.inputWidth, w);
        EXPECT_EQ(preset.inputHeight, h);
        EXPECT_EQ(preset.outputWidth, 640);
        EXPECT_EQ(preset.outputHeight, 480);
        EXPECT_EQ(preset.left, 0);
        EXPECT_EQ(preset.bottom, 0);
        EXPECT_EQ(preset.right, 640 - w);
        EXPECT_EQ(preset.top, 480 - h);
        EXPECT_EQ(preset.backgroundSource, 1);
        EXPECT_EQ(preset.fillColor, RGB(0, 128, 255));
        EXPECT_EQ(preset.mono, 0);
        EXPECT_EQ(preset.dvToPc, 0);
        EXPECT_EQ(preset.pcToDv, 0);
    }
    // "モノクロ化" and the DV conversion come from the loader's settings: a DV frame the loader
    // has made 640 wide opens the dialog with the conversion checked
    const auto dv = WriteFrames(1, 720, 4, 8, 83);
    const int savedMono = theRGBquad.m_rgbToMonoOnLoad;
    const int savedWidth = theRGBquad.m_widthResampling;
    theRGBquad.m_rgbToMonoOnLoad = 1;
    theRGBquad.m_widthResampling = 1;
    view.OnUpdate(nullptr, HINT_DROP_TRACK_IMAGE, {});
    BeginSequenceRun(doc);
    theSequenceRun.trimPlace = 1;
    files.placement = nullptr;
    EXPECT_EQ(Step(dv[0], (dir / "asked.bmp").string(), kImageBmp), 0);
    theRGBquad.m_rgbToMonoOnLoad = savedMono;
    theRGBquad.m_widthResampling = savedWidth;
    EXPECT_EQ(files.placementPreset.inputWidth, 640);
    EXPECT_EQ(files.placementPreset.mono, 1);
    EXPECT_EQ(files.placementPreset.dvToPc, 1);
    EXPECT_EQ(files.placementPreset.effectiveWidth, 640);
    EXPECT_EQ(files.placementPreset.outputWidth, 640);
    EXPECT_EQ(files.placementPreset.right, 0);
}

// Placement-list entries put each frame's alignment point (here its centre) on the entry, one
// entry per frame; frames past the list's end go to the margins. PC-to-DV stretches the output
// to 720 x 480.
TEST_F(SequenceFixture, PlacementListAndDvStretch)
{
    const int w = 12, h = 9, outW = 30, outH = 20;
    const auto inputs = WriteFrames(3, w, h, 8, 91);
    theSequenceRun.trimPlace = 1;
    theSequenceRun.placeAlignH = 1;
    theSequenceRun.placeAlignV = 1;
    doc.m_placements = {Vec2(10.0, 8.0), Vec2(3.0, 2.0)};
    doc.m_nPlacementIndex = 0;
    const COLORREF fill = RGB(9, 8, 7);
    files.placement = [&](CResizePlaceValues& v) {
        v.outputWidth = outW;
        v.outputHeight = outH;
        v.left = 1;
        v.top = 1;
        v.fillColor = fill;
        v.mono = 0;
        return true;
    };
    // (dx, dy, sx, sy): centre on (10, 8); centre on (3, 2), trimmed; the margins.
    const int at[3][4] = {{4, 4, 0, 0}, {0, 0, 3, 2}, {1, 1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        const fs::path out = dir / ("list" + std::to_string(i) + ".bmp");
        ASSERT_EQ(Step(inputs[std::size_t(i)], out.string(), kImageBmp), 1);
        CDib frame, written;
        ASSERT_TRUE(frame.ReadTiff(inputs[std::size_t(i)]));
        ASSERT_TRUE(written.ReadBmpFile(out));
        EXPECT_EQ(imagefile::ToRgb(written),
                  PlacedRgb(frame, outW, outH, fill, at[i][0], at[i][1], at[i][2], at[i][3]))
            << "frame " << i;
    }
    EXPECT_EQ(doc.m_nPlacementIndex, 2);
    doc.m_placements.clear();

    // 640 x 480 output stretched to 720 x 480: every eighth column comes twice.
    view.OnUpdate(nullptr, HINT_DROP_TRACK_IMAGE, {});
    BeginSequenceRun(doc);
    theSequenceRun.trimPlace = 1;
    files.placement = [&](CResizePlaceValues& v) {
        v.outputWidth = 640;
        v.outputHeight = 480;
        v.left = 0;
        v.top = 0;
        v.pcToDv = 1;
        v.fillColor = fill;
        return true;
    };
    const fs::path dv = dir / "dv.bmp";
    ASSERT_EQ(Step(inputs[0], dv.string(), kImageBmp), 1);
    CDib frame, written;
    ASSERT_TRUE(frame.ReadTiff(inputs[0]));
    ASSERT_TRUE(written.ReadBmpFile(dv));
    EXPECT_EQ(written.GetWidth(), 720);
    EXPECT_EQ(written.GetHeight(), 480);
    for (int c = 0; c < w * 9 / 8; ++c)
        EXPECT_EQ(written.RowPtr(3)[c * 3], frame.RowPtr(3)[c * 640 / 720]) << c;
}

// Cancelling the placement dialog or the background file dialog stops the run with nothing
// written; a background read from a file is the canvas; a 720-wide frame is converted to 640
// when the dialog asks for it, and later frames are converted on load.
TEST_F(SequenceFixture, PlacementCancelBackgroundFileAndDvToPc)
{
    const auto inputs = WriteFrames(1, 12, 9, 8, 101);
    theSequenceRun.trimPlace = 1;
    const fs::path out = dir / "cancel.bmp";
    files.placement = nullptr;
    EXPECT_EQ(Step(inputs[0], out.string(), kImageBmp), 0);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(view.m_pPlacementCanvas);

    // The background from a file: its size is the output's.
    const auto background = WriteFrames(1, 25, 15, 24, 103);
    files.placement = [](CResizePlaceValues& v) {
        v.backgroundSource = 0;
        v.left = 2;
        v.top = 3;
        return true;
    };
    files.readPath.reset();
    EXPECT_EQ(Step(inputs[0], out.string(), kImageBmp), 0);
    EXPECT_FALSE(fs::exists(out));
    files.readPath = background[0];
    ASSERT_EQ(Step(inputs[0], out.string(), kImageBmp), 1);
    EXPECT_EQ(files.readTitle, kBackgroundDialogTitle);
    CDib bg, frame, written;
    ASSERT_TRUE(bg.ReadTiff(background[0]));
    ASSERT_TRUE(frame.ReadTiff(inputs[0]));
    ASSERT_TRUE(written.ReadBmpFile(out));
    std::string want = imagefile::ToRgb(bg);
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 12; ++c)
            want.replace(std::size_t((r + 3) * 25 + c + 2) * 3, 3, 3, char(frame.RowPtr(r)[c]));
    EXPECT_EQ(imagefile::ToRgb(written), want);

    // A DV frame converted to 640 at the first frame.
    view.OnUpdate(nullptr, HINT_DROP_TRACK_IMAGE, {});
    BeginSequenceRun(doc);
    theSequenceRun.trimPlace = 1;
    const auto dvFrames = WriteFrames(1, 720, 4, 8, 105);
    files.placement = [](CResizePlaceValues& v) {
        v.dvToPc = 1;
        v.outputWidth = 640;
        v.outputHeight = 4;
        v.left = 0;
        v.top = 0;
        v.backgroundSource = 1;
        return true;
    };
    const int savedWidthChoice = theRGBquad.m_widthResampling;
    theRGBquad.m_widthResampling = 0;
    ASSERT_EQ(Step(dvFrames[0], out.string(), kImageBmp), 1);
    EXPECT_EQ(theRGBquad.m_widthResampling, 1);
    theRGBquad.m_widthResampling = savedWidthChoice;
    CDib dvFrame, resized(640, 4, 8);
    ASSERT_TRUE(dvFrame.ReadTiff(dvFrames[0]));
    ASSERT_TRUE(resized.Resize720To640Grey(&dvFrame));
    ASSERT_TRUE(written.ReadBmpFile(out));
    EXPECT_EQ(imagefile::ToRgb(written), PlacedRgb(resized, 640, 4, 0, 0, 0, 0, 0));
}

// The sampling figures' mean is measured again on every frame of a run and the tone curve
// centred on it: two frames of different brightness come out at the same level.
TEST_F(SequenceFixture, ToneCurveFollowsTheSamplingMeanOfEachFrame)
{
    const int savedShow = theRGBquad.m_showOriginal;
    theRGBquad.m_showOriginal = 0;
    CFigureList* list = doc.GetFigureList(ID_FIG_SAMPLING, LAYER_REF);
    ASSERT_NE(list, nullptr);
    list->Append(std::make_unique<CBox>(20.0, 20.0, 30.0, 30.0, 0, 1));
    doc.m_bSamplingActive = 1;
    std::vector<std::string> inputs;
    for (const int level : {60, 140}) {
        auto frame = GreyImage(64, 64, level);
        inputs.push_back((dir / ("level" + std::to_string(level) + ".tif")).string());
        ASSERT_TRUE(frame->WriteTiff(inputs.back(), 1));
    }
    std::vector<int> out;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const fs::path path = dir / ("tone" + std::to_string(i) + ".bmp");
        ASSERT_EQ(Step(inputs[i], path.string(), kImageBmp), 1);
        EXPECT_DOUBLE_EQ(doc.m_dSampledMean, i == 0 ? 60.0 : 140.0);
        CDib written;
        ASSERT_TRUE(written.ReadBmpFile(path));
        out.push_back(written.RowPtr(5)[5]);
    }
    EXPECT_EQ(out[0], out[1]);
    EXPECT_EQ(doc.m_strSamplingText, "--- / 140");
    list->Clear();
    doc.ResetSampling();
    theRGBquad.m_showOriginal = savedShow;
}

// The FFT region modes: the region (following the track) is transformed as the auxiliary pane
// does it; the record is the centre row of the amplitudes over the band, as numpy computes it.
TEST_F(SequenceFixture, SpectrumHookTransformsTheRegionAlongTheTrack)
{
    REQUIRE_PYTHON_MODULE("numpy");
    const int n = 32, size = 64;
    auto frame = GreyImage(size, size);
    for (int r = 0; r < size; ++r)
        for (int c = 0; c < size; ++c)
            frame->RowPtr(r)[c] =
                std::uint8_t(128 + 100 * std::sin(c * 0.9 + r * 0.3) + ((r * 13 + c * 7) % 11));
    auto& t = theMeasureTargets;
    t.spectrumFft = CFFT2d::Create(5, 0);
    ASSERT_TRUE(t.spectrumFft && t.spectrumFft->IsReady());
    t.spectrumFft->FillFactors();
    t.spectrumFft->m_bandFrom = 1;
    t.spectrumFft->m_bandTo = 16;
    t.spectrumFft->m_regionTop = 10;
    t.spectrumFft->m_regionLeft = 10;
    t.trackOffsets = {{2.4, -1.6}, {0.5, 0.5}};
    t.trackOffsetsValid = 1;
    const int savedMove = g_bFftMoveRegion, savedLimit = g_nProfileLimit,
              savedReal = g_bFftRealLength;
    g_bFftMoveRegion = 1;
    g_nProfileLimit = 1;
    g_bFftRealLength = 0;
    g_nMeasureFigures = 6;
    g_nMeasureItem = -1;
    FrameSampleList results;
    const int expectTop[2] = {12, 13}, expectLeft[2] = {8, 9};
    for (int i = 0; i < 2; ++i) {
        t.trackOffsetIndex = i;
        g_nRunFrame = 20 + i;
        view.ProcessFrameSpectrum(frame.get(), &results);
        EXPECT_EQ(t.spectrumFft->m_regionTop, expectTop[i]);
        EXPECT_EQ(t.spectrumFft->m_regionLeft, expectLeft[i]);
    }
    ASSERT_EQ(results.size(), 2u);
    const fs::path raw = dir / "frame.raw";
    std::string bytes;
    for (int r = 0; r < size; ++r)
        bytes.append(reinterpret_cast<const char*>(frame->RowPtr(r)), size);
    testsupport::WriteFile(raw, bytes);
    for (int i = 0; i < 2; ++i) {
        const CFrameSamples& rec = *results[std::size_t(i)];
        EXPECT_EQ(rec.frame, 20 + i);
        ASSERT_EQ(rec.PointCount(), 15);
        const auto py = testsupport::RunPython(
            "import sys, numpy as np\n"
            "n, t, l = 32, int(sys.argv[2]), int(sys.argv[3])\n"
            "a = np.fromfile(sys.argv[1], np.uint8).reshape(64, 64).astype(float)\n"
            "f = np.abs(np.fft.fftshift(np.fft.fft2(a[t:t+n, l:l+n]))) / n\n"
            "print(' '.join('%.12g' % v for v in f[n//2, n//2+1:n//2+16]))\n",
            {raw.string(), std::to_string(expectTop[i]), std::to_string(expectLeft[i])});
        ASSERT_EQ(py.exitCode, 0) << py.err;
        std::istringstream want(py.out);
        for (int k = 0; k < 15; ++k) {
            double v = 0;
            want >> v;
            EXPECT_EQ(rec.points[std::size_t(k)].first, k + 1.0);
            EXPECT_NEAR(rec.points[std::size_t(k)].second, v, 1e-9 * (1 + std::abs(v))) << k;
        }
    }

    // Real length: x = k / (N UnitScale scale). The mean item gives a record with no points.
    results.clear();
    g_bFftMoveRegion = 0;
    g_bFftRealLength = 1;
    doc.GetParamRecord().scale = 0.5;
    view.ProcessFrameSpectrum(frame.get(), &results);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_DOUBLE_EQ(results[0]->points[0].first, 1.0 / (n * UnitScale * 0.5));
    g_nMeasureItem = 0;
    view.ProcessFrameSpectrum(frame.get(), &results);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1]->PointCount(), 0);

    // Without a transform set up the mode gives nothing, said once.
    results.clear();
    ui.messages.clear();
    t.spectrumFft.reset();
    g_nMeasureItem = -1;
    view.ProcessFrameSpectrum(frame.get(), &results);
    view.ProcessFrameSpectrum(frame.get(), &results);
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ui.messages.size(), 1u);

    g_bFftMoveRegion = savedMove;
    g_nProfileLimit = savedLimit;
    g_bFftRealLength = savedReal;
    g_nMeasureFigures = 0;
    g_nMeasureItem = 0;
    theMeasureTargets = {};
}
