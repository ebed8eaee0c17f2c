// The batch runner's loops: conversion through the image view's sequence step (outputs checked
// with the outside tools, inputs unchanged), refusals before the first file, abort between files,
// the calculation loop's result files and the analysis loop's columns.

#include "browser/BatchCalc.h"
#include "browser/BatchConvert.h"
#include "browser/BatchRunner.h"
#include "browser/BatchSequence.h"
#include "browser/ConvSettings.h"
#include "calc/CalcV.h"
#include "document/DocumentDialogs.h"
#include "document/PointFile.h"
#include "document/ZorvelDoc.h"
#include "image/AviWriter.h"
#include "image/Dib.h"
#include "image/RGBquad.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "platform/Ui.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::ToolResult;

namespace {

// Installs a RecordingUi as the platform UI handler for the guard's lifetime and puts the previous
// handler back on destruction, so tests can read every message the runner reported through
// guard.ui.messages.
class UiGuard {
public:
    UiGuard() { m_previous = platform::SetUiHandler(&ui); }
    ~UiGuard() { platform::SetUiHandler(m_previous); }
    platform::RecordingUi ui;

private:
    // The handler SetUiHandler returned when the guard was made; restoring it in the destructor
    // lets guards nest as long as they are destroyed in reverse order.
    platform::UiHandler* m_previous;
};

// Records each call the runner makes on its progress window, in order, so tests can check what was
// shown and that the window was closed again.
class RecordingProgress : public IBatchProgress {
public:
    void Open(const std::string& caption) override
    {
        captions.push_back(caption);
        ++open;
    }
    void ShowInput(const std::string& name) override { inputs.push_back(name); }
    void ShowOutput(const std::string& name) override { outputs.push_back(name); }
    void ShowPercent(double percent) override { percents.push_back(percent); }
    void Close() override { --open; }

    // Open increments and Close decrements, so zero after a run means every Open was matched by a
    // Close; captions keeps one entry per Open, so an empty list means the window was never
    // opened.
    int open = 0;
    std::vector<std::string> captions, inputs, outputs;
    std::vector<double> percents;
};

// Dialogs that accept the AVI codec as it is.
class AcceptingDialogs : public CDocumentDialogs {
public:
    // Swaps this object in as the document dialog handler until destruction. Row and confirm
    // prompts answer 0, the colour chooser returns nothing, and both AVI dialogs accept the
    // settings unchanged, so an AVI output can be written without any interaction.
    AcceptingDialogs() { m_previous = SetDocumentDialogs(this); }
    ~AcceptingDialogs() override { SetDocumentDialogs(m_previous); }
    int RegisterRows(const std::string&, int&) override { return 0; }
    int RegisterConfirm(const std::string&, int&) override { return 0; }
    std::optional<COLORREF> ChooseColor(COLORREF, CustomColors&) override { return {}; }
    bool ChooseAviCodec(CAviGraphWriter&) override { return true; }
    bool ChooseAviCompression(AviCompressOptions&) override { return true; }

private:
    CDocumentDialogs* m_previous;
};

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder)
{
    // Only regular files directly in the folder are read, keyed by file name; subfolders are
    // ignored. Comparing a snapshot taken before a run with one taken after shows whether the run
    // wrote into, or changed, that folder.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

// The conversion options and the global switches a conversion hands to the image view, put
// back after each test.
class OptionsGuard {
public:
    // Saves the conversion options, the three colour-table switches, the image output settings,
    // the AVI settings and the playback rate. It then sets a fixed existing-file policy,
    // uncompressed AVI with RGB conversion and a rate of 10, so each test starts from the same
    // state whatever earlier tests left behind.
    OptionsGuard()
        : m_saved(theConversionOptions),
          m_showOriginal(theRGBquad.m_showOriginal),
          m_inverted(theRGBquad.m_inverted),
          m_mono(theRGBquad.m_rgbToMonoOnLoad),
          m_output(theImageOutput),
          m_avi(theAviSettings),
          m_rate(AviPlaybackRate)
    {
        theConversionOptions.ExistPolicy = 0;
        theAviSettings.codecChoice = kAviUncompressed;
        theAviSettings.convertToRgb = 1;
        AviPlaybackRate = 10.0;
    }
    // Puts every saved value back. theSequenceRun is reset to a default-constructed value rather
    // than restored, so whatever a sequence run left there does not carry into the next test.
    ~OptionsGuard()
    {
        theConversionOptions = m_saved;
        theRGBquad.m_showOriginal = m_showOriginal;
        theRGBquad.m_inverted = m_inverted;
        theRGBquad.m_rgbToMonoOnLoad = m_mono;
        theImageOutput = m_output;
        theAviSettings = m_avi;
        AviPlaybackRate = m_rate;
        theSequenceRun = {};
    }

private:
    CConversionOptions m_saved;
    int m_showOriginal, m_inverted, m_mono;
    CImageOutputSettings m_output;
    AviSettings m_avi;
    double m_rate;
};

// A document with its image view (the receiver of the sequence step) and the runner's link to
// it.
struct ViewedDocument {
    // Members are built in declaration order, so doc exists before view and step take references
    // to it; doc must stay declared first. The view is attached to the host before OnInitialUpdate
    // runs, and the destructor detaches it before the members go away.
    ViewedDocument()
    {
        view.SetHost(&host);
        view.OnInitialUpdate();
    }
    ~ViewedDocument() { view.SetHost(nullptr); }
    CZorvelDoc doc;
    CZoomViewHost host;
    CCiliaViewLogic view{doc};
    CBatchSequenceLink step{doc};
};

// Images made by ImageMagick: a colour gradient per frame, varying with the frame number.
std::vector<std::string> MakeInputs(const fs::path& dir, const std::string& ext, int count,
                                    const std::string& type = "TrueColor")
{
    // Frame i runs from rgb(10i,40,200) to rgb(250,20+5i,0); for example, frame 2 runs from
    // rgb(20,40,200) to rgb(250,30,0). Each frame is 40x30 at 8 bits in the given type, so no two
    // inputs are identical. A failing tool only records an EXPECT failure, and its name is still
    // returned.
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string name = "in" + std::to_string(i) + ext;
        const ToolResult r = RunTool({"convert", "-size", "40x30",
                                      "gradient:rgb(" + std::to_string(10 * i) +
                                          ",40,200)-rgb(250," + std::to_string(20 + 5 * i) + ",0)",
                                      "-type", type, "-depth", "8", (dir / name).string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        names.push_back(name);
    }
    return names;
}

}  // namespace

// Colour and grey inputs converted to grey (monochrome conversion on) into every output kind.
TEST(BatchConversion, EveryOutputKindOpensInTheOutsideTools)
{
    // Needs ImageMagick's convert and identify, libtiff's tiffinfo and ffmpeg's ffprobe to make
    // the inputs and to check each output.
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("identify");
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("ffprobe");
    UiGuard guard;
    OptionsGuard options;
    AcceptingDialogs dialogs;
    TempDir in, out;
    // Three colour BMPs, two grey TIFFs and two colour JPEGs make seven inputs, which is where
    // each count of 7 below comes from.
    std::vector<std::string> names = MakeInputs(in.Path(), ".bmp", 3);
    const std::vector<std::string> tif = MakeInputs(in.Path(), ".tif", 2, "Grayscale");
    const std::vector<std::string> jpg = MakeInputs(in.Path(), ".jpg", 2);
    names.insert(names.end(), tif.begin(), tif.end());
    names.insert(names.end(), jpg.begin(), jpg.end());
    const auto before = Snapshot(in.Path());
    const std::string inDir = in.Path().string() + "/";
    const std::string outDir = out.Path().string() + "/";
    // Switches on monochrome conversion at load, so the colour inputs must come out grey as well.
    theRGBquad.m_rgbToMonoOnLoad = 1;

    // single = 1 collects every input into one output (a multi-page TIFF or an AVI). single = 0
    // writes one output file per input.
    struct Kind {
        const char* ext;
        int single;
    } kinds[] = {{".bmp", 0}, {".jpg", 0}, {".tif", 0}, {".tif", 1}, {".avi", 1}};
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(std::string(kind.ext) + (kind.single ? " single" : ""));
        // A fresh document, runner and progress recorder for each kind, so nothing written or
        // counted by one kind leaks into the next.
        ViewedDocument viewed;
        CBatchRunner runner;
        RecordingProgress progress;
        runner.m_pProgress = &progress;
        runner.m_pStep = &viewed.step;
        runner.SetUpConversion(inDir, names, static_cast<int>(names.size()), 1, 0, outDir,
                               kind.single ? "all" : "out", "", kind.ext, 0, 0, 0);
        runner.m_bSingleOutput = kind.single;
        // Only the single-file TIFF case turns on stacking, and only the AVI case sets an output
        // count of 7; every other kind leaves both off.
        viewed.step.m_bStack = kind.single && std::string(kind.ext) == ".tif";
        viewed.step.m_nOutputCount = std::string(kind.ext) == ".avi" ? 7 : 0;
        theConversionOptions.OutputType = OutputTypeOfName(kind.ext).type;
        runner.RunToEnd();
        EXPECT_EQ(progress.open, 0);
        EXPECT_EQ(progress.captions, std::vector<std::string>{"Conv image"});
        // Seven writes for every kind: one per input, whether each goes to its own file or becomes
        // a page or frame of a single file.
        EXPECT_EQ(viewed.step.m_nWritten, 7);
        for (const std::string& path : runner.PlannedOutputs()) {
            ASSERT_TRUE(fs::exists(path)) << path;
            if (std::string(kind.ext) == ".avi") {
                const ToolResult probe =
                    RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                             "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
                EXPECT_EQ(probe.exitCode, 0) << probe.err;
                // ffprobe counts the decoded frames of the first video stream and prints the
                // number, so its first character must be the frame count of 7.
                EXPECT_EQ(probe.out.substr(0, 1), "7") << probe.out;
                continue;
            }
            const ToolResult id = RunTool({"identify", path});
            EXPECT_EQ(id.exitCode, 0) << path << id.err;
            // identify prints one line per image in a file. The multi-page TIFF must list all
            // seven pages, and each separate output must list exactly one.
            EXPECT_EQ(std::count(id.out.begin(), id.out.end(), '\n'), kind.single ? 7 : 1);
            // Monochrome conversion: no pixel of any page has a saturation.
            const ToolResult hsl = RunTool(
                {"convert", path, "-colorspace", "HSL", "-format", "%[fx:maxima.g]", "info:"});
            EXPECT_EQ(hsl.out, std::string(kind.single ? 7 : 1, '0')) << path;
            if (std::string(kind.ext) == ".tif") {
                // tiffinfo -D reads the image data too. Any warning it prints to stderr about the
                // file's structure fails the check.
                const ToolResult info = RunTool({"tiffinfo", "-D", path});
                EXPECT_EQ(info.exitCode, 0) << info.err;
                EXPECT_EQ(info.err, "") << path;
            }
        }
    }
    // The streamed message is evaluated only when the expectation fails, that is when messages is
    // not empty, so indexing [0] there stays in range.
    EXPECT_TRUE(guard.ui.messages.empty()) << guard.ui.messages[0].text;
    // The inputs folder must hold exactly the same files and bytes as before all five conversions.
    EXPECT_EQ(Snapshot(in.Path()), before);
}

// The image view's verdict on each file goes into the frame-run flag: movie playback is not
// switched on by a run (its Stop command would stay lit and the row keys would stop stepping).
TEST(BatchConversion, TheViewsVerdictLeavesMoviePlaybackOff)
{
    REQUIRE_TOOL("convert");
    UiGuard guard;
    OptionsGuard options;
    TempDir in, out;
    const std::vector<std::string> names = MakeInputs(in.Path(), ".bmp", 2);
    ViewedDocument viewed;
    CBatchRunner runner;
    runner.m_pStep = &viewed.step;
    runner.SetUpConversion(in.Path().string() + "/", names, 2, 1, 0, out.Path().string() + "/",
                           "out", "", ".bmp", 0, 0, 0);
    theConversionOptions.OutputType = OutputTypeOfName(".bmp").type;
    // Begin starts the run, and each Step converts one file. Step returns true while files remain,
    // so with two inputs the second Step returns false.
    ASSERT_TRUE(runner.Begin());
    EXPECT_TRUE(runner.Step());
    // After a file the view's verdict shows up in the frame-run flag (1), while the document's
    // running flag stays 0.
    EXPECT_EQ(viewed.doc.m_bRunning, 0);
    EXPECT_EQ(viewed.doc.m_bFrameRunFlag, 1);
    EXPECT_FALSE(runner.Step());
    EXPECT_EQ(viewed.step.m_nWritten, 2);
    EXPECT_EQ(viewed.doc.m_bRunning, 0);
    EXPECT_TRUE(guard.ui.messages.empty()) << guard.ui.messages[0].text;
}

// Inversion and brightness conversion reach the outputs: inverted grey frames equal
// ImageMagick's negation; the tone curve maps every pixel through the view's display table.
TEST(BatchConversion, ProcessingOptionsReachThePixels)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("compare");
    UiGuard guard;
    OptionsGuard options;
    TempDir in, out;
    const std::vector<std::string> names = MakeInputs(in.Path(), ".tif", 2, "Grayscale");
    // Inversion is on only for the first run below; it is switched off again before the tone-curve
    // run.
    theRGBquad.m_inverted = 1;
    {
        ViewedDocument viewed;
        CBatchRunner runner;
        runner.m_pStep = &viewed.step;
        runner.SetUpConversion(in.Path().string() + "/", names, 2, 1, 0, out.Path().string() + "/",
                               "neg", "", ".bmp", 0, 0, 0);
        runner.RunToEnd();
        // Asserted inside the block, so the count is read before the viewed document is destroyed.
        ASSERT_EQ(viewed.step.m_nWritten, 2);
    }
    for (int i = 0; i < 2; ++i) {
        const std::string expected =
            (out.Path() / ("expected" + std::to_string(i) + ".png")).string();
        ASSERT_EQ(
            RunTool({"convert", (in.Path() / names[i]).string(), "-negate", expected}).exitCode, 0);
        const ToolResult cmp = RunTool(
            {"compare", "-metric", "AE",
             (out.Path() / ("neg" + std::to_string(i) + ".bmp")).string(), expected, "null:"});
        // compare with the AE metric prints the count of differing pixels on stderr, so "0" means
        // the BMP output is pixel-for-pixel the negated input.
        EXPECT_EQ(cmp.err, "0") << i;
    }
    // A steep tone curve: the output is the display table applied to the input.
    theRGBquad.m_inverted = 0;
    theRGBquad.m_showOriginal = 0;
    // The tone-curve settings are saved by hand because OptionsGuard does not cover them. They are
    // put back at the end of the test.
    const int saved[5] = {theRGBquad.m_centreIn, theRGBquad.m_centreOut, theRGBquad.m_upperSpan,
                          theRGBquad.m_lowerSpan, 0};
    const double savedGamma = theRGBquad.m_gamma, savedGain = theRGBquad.m_gain;
    // Following the restore call's argument order, this sets centre in 100, centre out 128, gamma
    // 0.5, upper and lower spans 20 and gain 1.
    theRGBquad.SetToneCurve(100, 128, 0.5, 20, 20, 1);
    {
        ViewedDocument viewed;
        CBatchRunner runner;
        runner.m_pStep = &viewed.step;
        // A count of 1 converts only the first input, so only tone0.bmp is written.
        runner.SetUpConversion(in.Path().string() + "/", names, 1, 1, 0, out.Path().string() + "/",
                               "tone", "", ".bmp", 0, 0, 0);
        runner.RunToEnd();
        ASSERT_EQ(viewed.step.m_nWritten, 1);
    }
    CDib input, output;
    ASSERT_EQ(input.ReadTiff((in.Path() / names[0]).string()), 1);
    ASSERT_EQ(output.ReadBmpFile((out.Path() / "tone0.bmp").string()), 1);
    // The run leaves the colour table's switches as it found them.
    EXPECT_EQ(theRGBquad.m_showOriginal, 0);
    EXPECT_EQ(theRGBquad.m_inverted, 0);
    // Both images are 8-bit grey, so each pixel is one byte. Every output byte must equal the
    // display table's entry for the input byte at the same row and column.
    const ByteTable& table = theRGBquad.DisplayTable();
    ASSERT_EQ(output.GetWidth(), input.GetWidth());
    int differ = 0;
    for (int r = 0; r < input.GetHeight(); ++r)
        for (int c = 0; c < input.GetWidth(); ++c)
            differ += output.RowPtr(r)[c] != table[input.RowPtr(r)[c]];
    EXPECT_EQ(differ, 0);
    theRGBquad.SetToneCurve(saved[0], saved[1], savedGamma, saved[2], saved[3], savedGain);
}

TEST(BatchConversion, AnOutputThatIsAnInputIsRefusedBeforeTheFirstFile)
{
    REQUIRE_TOOL("convert");
    UiGuard guard;
    OptionsGuard options;
    TempDir in;
    const std::vector<std::string> names = MakeInputs(in.Path(), ".bmp", 3);
    const auto before = Snapshot(in.Path());
    ViewedDocument viewed;
    CBatchRunner runner;
    RecordingProgress progress;
    runner.m_pProgress = &progress;
    runner.m_pStep = &viewed.step;
    // "in" + number: the second output would be in1.bmp, an input (reached through "./").
    runner.SetUpConversion(in.Path().string() + "/", names, 3, 1, 0, in.Path().string() + "/./",
                           "in", "0", ".bmp", 0, 0, 0);
    runner.RunToEnd();
    EXPECT_EQ(viewed.step.m_nWritten, 0);
    EXPECT_TRUE(progress.captions.empty());
    ASSERT_EQ(guard.ui.messages.size(), 1u);
    EXPECT_NE(guard.ui.messages[0].text.find("in0.bmp"), std::string::npos);
    EXPECT_EQ(Snapshot(in.Path()), before);
}

TEST(BatchConversion, InvalidOffsetRunsNothing)
{
    UiGuard guard;
    CBatchRunner runner;
    RecordingProgress progress;
    runner.m_pProgress = &progress;
    runner.SetUpConversion("/in/", {"a.bmp"}, 1, 1, 5, "/out/", "x", "", ".bmp", 0, 0, 0);
    // Widens the range past the start so that the run has something to attempt; the bad offset
    // must still stop it.
    runner.m_nEnd = runner.m_nStart + 2;  // an offset beyond the list
    runner.RunToEnd();
    ASSERT_EQ(guard.ui.messages.size(), 1u);
    // The message must be exactly kInvalidOffsetMessage, and the progress window must never have
    // opened.
    EXPECT_EQ(guard.ui.messages[0].text, kInvalidOffsetMessage);
    EXPECT_EQ(progress.open, 0);
    EXPECT_TRUE(progress.captions.empty());
}

namespace {

// Stands in for the image view's sequence step. It keeps each file it is handed, calls onFile when
// one is set, and returns verdict, so setting verdict to false ends a run after its first file.
class CountingStep : public IBatchSequenceStep {
public:
    bool RunFile(const CBatchFile& file) override
    {
        files.push_back(file);
        if (onFile)
            onFile(file);
        return verdict;
    }
    void EndRun() override { ++ends; }
    // records points at the runner's course list only between BeginAnalysis and EndAnalysis, so
    // onFile may push records only during an analysis run.
    void BeginAnalysis(CourseList& list) override { records = &list; }
    void EndAnalysis() override { records = nullptr; }

    std::vector<CBatchFile> files;
    std::function<void(const CBatchFile&)> onFile;
    bool verdict = true;
    int ends = 0;
    CourseList* records = nullptr;
};

}  // namespace

TEST(BatchRunnerLoops, AbortFinishesTheFileInHandAndClosesTheOutputs)
{
    UiGuard guard;
    CBatchRunner runner;
    RecordingProgress progress;
    CountingStep step;
    runner.m_pProgress = &progress;
    runner.m_pStep = &step;
    runner.SetUpConversion("/in/", std::vector<std::string>(10, "a.bmp"), 10, 1, 0, "/out/", "x",
                           "", ".avi", 0, 0, 0);
    runner.m_bSingleOutput = 1;
    ASSERT_TRUE(runner.Begin());
    EXPECT_TRUE(runner.Step());
    EXPECT_TRUE(runner.Step());
    // The abort is applied only between steps, so the two files already stepped count as done.
    runner.OnAbort();
    EXPECT_FALSE(runner.Step());
    EXPECT_EQ(step.files.size(), 2u);
    EXPECT_EQ(step.ends, 1);
    EXPECT_EQ(progress.open, 0);
    EXPECT_EQ(theConversionOptions.BatchRunning, 0);
    // The verdict of the image view ends a run too.
    CountingStep failing;
    failing.verdict = false;
    runner.m_pStep = &failing;
    // The same runner is set up again after the aborted run, with a new step whose verdict is
    // false.
    runner.SetUpConversion("/in/", std::vector<std::string>(4, "a.bmp"), 4, 1, 0, "/out/", "x", "",
                           ".bmp", 0, 0, 0);
    runner.RunToEnd();
    EXPECT_EQ(failing.files.size(), 1u);
    EXPECT_EQ(failing.ends, 1);
}

TEST(BatchRunnerLoops, FieldSeparationStepAndDivision)
{
    CBatchRunner runner;
    CountingStep step;
    runner.m_pStep = &step;
    runner.SetUpConversion("/in/", DoubleNames({"a.bmp", "b.bmp", "c.bmp"}), 3, 2, 1, "/out/", "x",
                           "", ".bmp", 1, 2, 1);
    runner.m_bFieldSeparation = 1;
    FieldCodes(1, 1, 0, runner.m_nFieldCodes);
    runner.RunToEnd();
    ASSERT_EQ(step.files.size(), 3u);
    EXPECT_EQ(step.files[0].input, "/in/a.bmp");
    EXPECT_EQ(step.files[0].position, 1);
    EXPECT_EQ(step.files[0].fieldCode, 1);  // odd position, order (2, 1)
    EXPECT_EQ(step.files[1].position, 3);
    EXPECT_EQ(step.files[1].input, "/in/b.bmp");
    EXPECT_EQ(step.files[1].output, "/out/x3.bmp");
    EXPECT_EQ(step.files[0].newGroup + step.files[1].newGroup + step.files[2].newGroup, 1);
    EXPECT_EQ(step.files[1].newGroup, 1);
}

namespace {

// A pane whose calculation is a column of the parameters read from each file.
class ScalePane : public CCalcV {
public:
    int Calculate(CalcColumnList& columns) override
    {
        ++calculations;
        if (m_params.scale <= 0.5)
            return 0;  // nothing to write for this file
        columns.emplace_back("scale", std::vector<double>{m_params.scale, m_params.nspan * 1.0});
        return 1;
    }
    int calculations = 0;
};

// Point files are "scale nspan" pairs; a file named bad* cannot be read, empty* has no rows.
class FakeCalcDoc : public IBatchCalcDocument {
public:
    void ParkRows() override { ++parks; }
    bool ReadPointFileRows(const std::string& path, CParamRecord& record,
                           const ParamKey* keys) override
    {
        // A read fails for an empty file or for a path containing "bad". Otherwise the first two
        // numbers are scanned, and only the keys named in the null-terminated key list are copied
        // into the record.
        const std::string text = ReadFile(path);
        if (text.empty() || path.find("bad") != std::string::npos)
            return false;
        double scale = 0;
        int nspan = 0;
        std::sscanf(text.c_str(), "%lf %d", &scale, &nspan);
        for (const ParamKey* k = keys; k && k->name; ++k) {
            if (std::string(k->name) == "scale")
                record.scale = scale;
            if (std::string(k->name) == "nspan")
                record.nspan = nspan;
        }
        // A path containing "empty" reads successfully but reports zero rows. empty.zvh holds "9
        // 9", so only its name makes it empty.
        rows = path.find("empty") != std::string::npos ? 0 : 1;
        return true;
    }
    int CollectRows(int, int) override { return rows; }
    void RestoreRows() override { ++restores; }
    int parks = 0, restores = 0, rows = 0;
};

}  // namespace

TEST(BatchRunnerLoops, CalculationWritesEachFileOrOneCommonFileMadeAnew)
{
    UiGuard guard;
    TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    std::vector<std::string> names;
    // std::to_string of a double prints six decimals, so p0 holds "1.500000 3" and p19 holds
    // "20.500000 22".
    for (int i = 0; i < 20; ++i) {
        const std::string name = "p" + std::to_string(i) + ".zvh";
        testsupport::WriteFile(dir / name, std::to_string(1.5 + i) + " " + std::to_string(3 + i));
        names.push_back(name);
    }
    testsupport::WriteFile(dir / "bad.zvh", "9 9");
    testsupport::WriteFile(dir / "empty.zvh", "9 9");
    testsupport::WriteFile(dir / "small.zvh", "0.25 3");  // the pane gives nothing
    // 23 names in all. small.zvh goes first, bad.zvh goes to index 5, and empty.zvh goes to index
    // 7 (counted after the earlier inserts).
    names.insert(names.begin(), "small.zvh");
    names.insert(names.begin() + 5, "bad.zvh");
    names.insert(names.begin() + 7, "empty.zvh");
    CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
    table.Set("scale");
    table.Set("nspan");
    // Only scale and nspan are requested, so the fake document fills in just those two fields of
    // each record.
    const std::vector<ParamKey> keys = table.KeyList();
    const auto before = Snapshot(dir.Path());

    // Per-file results equal the single-file calculation of each file.
    {
        CBatchRunner runner;
        ScalePane pane;
        FakeCalcDoc doc;
        RecordingProgress progress;
        runner.m_pProgress = &progress;
        runner.m_pPane = &pane;
        runner.m_pCalcDoc = &doc;
        runner.m_pKeys = keys.data();
        runner.m_nResultKind = 0;
        // Results go to the input folder with suffix "_bend" and type txt, so p3.zvh gives
        // p3_bend.txt.
        runner.SetUp(folder, names, static_cast<int>(names.size()), folder, "_bend", "txt");
        runner.RunToEnd();
        // The document's rows are parked once before the run and restored once after it, not once
        // per file.
        EXPECT_EQ(doc.parks, 1);
        EXPECT_EQ(doc.restores, 1);
        EXPECT_EQ(progress.open, 0);
        // Only 20 writes from 23 names: small gives nothing, bad cannot be read, and empty has no
        // rows.
        EXPECT_EQ(runner.m_nWrites, 20);
        for (int i = 0; i < 20; ++i) {
            ScalePane single;
            FakeCalcDoc singleDoc;
            ASSERT_TRUE(singleDoc.ReadPointFileRows(folder + "p" + std::to_string(i) + ".zvh",
                                                    single.m_params, keys.data()));
            CalcColumnList columns;
            ASSERT_EQ(single.Calculate(columns), 1);
            const std::string expected = (dir / "single.txt").string();
            // The reference result is the pane's own write of the same columns, so the batch file
            // must match a one-file calculation byte for byte.
            ASSERT_EQ(single.WriteResults(expected, "txt", columns, 0, 1, 0), 1);
            EXPECT_EQ(ReadFile(dir / ("p" + std::to_string(i) + "_bend.txt")), ReadFile(expected))
                << i;
            fs::remove(expected);
        }
        EXPECT_FALSE(fs::exists(dir / "small_bend.txt"));
        EXPECT_FALSE(fs::exists(dir / "bad_bend.txt"));
    }
    // One common file: an old file of that name is replaced by the run's first write, even
    // though the first file gives nothing.
    testsupport::WriteFile(dir / "all.txt", "old contents\r\n");
    {
        CBatchRunner runner;
        ScalePane pane;
        FakeCalcDoc doc;
        runner.m_pPane = &pane;
        runner.m_pCalcDoc = &doc;
        runner.m_pKeys = keys.data();
        runner.SetUp(folder, names, static_cast<int>(names.size()), folder, "", "txt");
        // One common file, all.txt, in place of the per-file names; each file's columns go into it
        // in list order.
        runner.m_bOneFile = 1;
        runner.m_strCommonName = "all";
        runner.RunToEnd();
        const std::string all = ReadFile(dir / "all.txt");
        EXPECT_EQ(all.find("old contents"), std::string::npos);
        // "1.5" comes from p0 and "20.5" from p19, so both the first and the last readable files
        // reached the common file.
        EXPECT_NE(all.find("1.5"), std::string::npos);
        EXPECT_NE(all.find("20.5"), std::string::npos);
    }
    auto after = Snapshot(dir.Path());
    // Only the files present before the runs are compared, so the new result files are allowed
    // while every input stays unchanged.
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(after[name], bytes) << name;
}

namespace {

// A pane measuring three rows of each file in its frames, one per step; each row's value is
// the file's scale plus the row. Its window records the list progress dialog.
class FramePane : public CCalcV, public CCalcPaneUi {
public:
    explicit FramePane(CZorvelDoc& doc)
    {
        AttachDocument(doc);
        SetUi(this);
    }
    bool BeginFrameRun() override
    {
        m_pDoc->m_bFrameRunFlag = 1;
        values.clear();
        return true;
    }
    bool StepRun() override
    {
        // Once the flag is cleared by anyone, or three rows exist, a step adds nothing and returns
        // false.
        if (!m_pDoc->m_bFrameRunFlag || values.size() >= 3)
            return false;
        values.push_back(m_params.scale + static_cast<double>(values.size()));
        // Returns false on the step that adds the third row, which tells the runner the file's
        // rows are complete.
        return values.size() < 3;
    }
    int FinishFrameRun(CalcColumnList& columns) override
    {
        m_pDoc->m_bFrameRunFlag = 0;
        if (values.empty())
            return 0;
        columns.emplace_back("I", values);
        return 1;
    }
    void ShowRunProgress(bool shown) override { events.push_back(shown ? "show" : "hide"); }
    void SetFileLine(const std::string& name) override { events.push_back("File: " + name); }

    std::vector<double> values;
    std::vector<std::string> events;
};

// The point-file name the document takes when a batch reads a file.
class NamingCalcDoc : public FakeCalcDoc {
public:
    // Sets the document's point-file name to the bare file name before each read; the pane's file
    // line is expected to show that name, as in "File: p0.zvh".
    explicit NamingCalcDoc(CZorvelDoc& doc) : m_doc(doc) {}
    bool ReadPointFileRows(const std::string& path, CParamRecord& record,
                           const ParamKey* keys) override
    {
        m_doc.m_strPointName = fs::path(path).filename().string();
        return FakeCalcDoc::ReadPointFileRows(path, record, keys);
    }

private:
    CZorvelDoc& m_doc;
};

}  // namespace

// With frames, a file's rows are measured one per step under the list progress dialog, which
// names the file. The batch's abort lets the file in hand finish and write all its rows, then
// the run ends; the list progress dialog's own abort ends the file's rows (those measured so far
// are written) and the batch goes on with the next file.
TEST(BatchRunnerLoops, CalculationWithFramesStepsRowsAndAbortFinishesTheFileInHand)
{
    UiGuard guard;
    TempDir dir;
    const std::string folder = dir.Path().string() + "/";
    testsupport::WriteFile(dir / "p0.zvh", "10 5");
    testsupport::WriteFile(dir / "p1.zvh", "20 5");
    testsupport::WriteFile(dir / "p2.zvh", "30 5");
    testsupport::WriteFile(dir / "p3.zvh", "40 5");
    CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchFigure);
    table.Set("scale");
    // Only scale is requested here; each file's 5 for nspan is never copied into the record.
    const std::vector<ParamKey> keys = table.KeyList();
    CZorvelDoc doc;
    FramePane pane(doc);
    pane.m_bComment = 0;
    pane.m_bColumnHeader = 0;
    NamingCalcDoc calcDoc(doc);
    CBatchRunner runner;
    runner.m_pPane = &pane;
    runner.m_pCalcDoc = &calcDoc;
    runner.m_pKeys = keys.data();
    // With frames on, each Step does at most one row. A file needs one step to begin plus one per
    // row, so p0 takes four steps.
    runner.m_nResultKind = kBatchFigure;
    runner.m_bWithFrames = 1;
    runner.SetUp(folder, {"p0.zvh", "p1.zvh", "p2.zvh", "p3.zvh"}, 4, folder, "_br", "txt");
    ASSERT_TRUE(runner.Begin());
    // p0: its three rows, one per step, then its file.
    EXPECT_TRUE(runner.Step());
    EXPECT_TRUE(runner.InFrameRun());
    EXPECT_EQ(pane.events, (std::vector<std::string>{"show", "File: p0.zvh"}));
    EXPECT_TRUE(pane.values.empty());
    EXPECT_TRUE(runner.Step());
    EXPECT_TRUE(runner.Step());
    EXPECT_EQ(pane.values.size(), 2u);
    // The fourth step adds row 12, StepRun returns false, and the file is finished and written.
    // The dialog is hidden, and the write count becomes 1.
    EXPECT_TRUE(runner.Step());  // the third row ends the file's run: written
    EXPECT_FALSE(runner.InFrameRun());
    EXPECT_EQ(pane.events.back(), "hide");
    EXPECT_EQ(runner.m_nWrites, 1);
    // p1: one row, then the list progress dialog's abort: its row is written, p2 follows.
    EXPECT_TRUE(runner.Step());
    EXPECT_EQ(pane.events.back(), "File: p1.zvh");
    EXPECT_TRUE(runner.Step());
    EXPECT_EQ(pane.values, (std::vector<double>{20.0}));
    // The list dialog's abort ends p1's rows after one row. The next step writes only 20, so 21
    // never appears in p1's file, and the run goes on to p2.
    pane.AbortFrameRun();
    EXPECT_TRUE(runner.Step());
    EXPECT_FALSE(runner.InFrameRun());
    EXPECT_EQ(runner.m_nWrites, 2);
    // p2: two rows, then the batch's abort: the file's third row is still measured and the
    // whole file written; p3 is not begun.
    EXPECT_TRUE(runner.Step());
    EXPECT_EQ(pane.events.back(), "File: p2.zvh");
    EXPECT_TRUE(runner.Step());
    EXPECT_TRUE(runner.Step());
    EXPECT_EQ(pane.values, (std::vector<double>{30.0, 31.0}));
    // Abort with two of p2's rows measured. The next step still measures 32 and writes p2, then
    // returns false, and p3 is never begun.
    runner.OnAbort();
    EXPECT_FALSE(runner.Step());
    EXPECT_EQ(pane.values, (std::vector<double>{30.0, 31.0, 32.0}));
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(pane.events.back(), "hide");
    EXPECT_EQ(runner.m_nWrites, 3);
    // The frame-run flag is cleared, because FinishFrameRun ran for the file in hand.
    EXPECT_EQ(doc.m_bFrameRunFlag, 0);
    const std::string p0 = ReadFile(dir / "p0_br.txt");
    const std::string p1 = ReadFile(dir / "p1_br.txt");
    const std::string p2 = ReadFile(dir / "p2_br.txt");
    for (const char* v : {"10", "11", "12"})
        EXPECT_NE(p0.find(v), std::string::npos) << v << "\n" << p0;
    EXPECT_NE(p1.find("20"), std::string::npos) << p1;
    EXPECT_EQ(p1.find("21"), std::string::npos) << p1;
    for (const char* v : {"30", "31", "32"})
        EXPECT_NE(p2.find(v), std::string::npos) << v << "\n" << p2;
    EXPECT_FALSE(fs::exists(dir / "p3_br.txt"));
}

TEST(BatchRunnerLoops, CalculationOfNothingNeverOpensTheWindow)
{
    CBatchRunner runner;
    RecordingProgress progress;
    FakeCalcDoc doc;
    runner.m_pProgress = &progress;
    runner.m_pCalcDoc = &doc;
    runner.SetUp("/in/", {}, 0, "/out/", "", "txt");
    runner.RunToEnd();
    EXPECT_TRUE(progress.captions.empty());
    EXPECT_EQ(doc.parks, 0);
    EXPECT_EQ(doc.restores, 0);
}

TEST(BatchRunnerLoops, CalculationResultOverAnInputIsRefused)
{
    UiGuard guard;
    TempDir dir;
    testsupport::WriteFile(dir / "a.zvh", "2 3");
    testsupport::WriteFile(dir / "b.zvh", "2 3");
    CBatchRunner runner;
    FakeCalcDoc doc;
    ScalePane pane;
    runner.m_pCalcDoc = &doc;
    runner.m_pPane = &pane;
    const std::string folder = dir.Path().string() + "/";
    runner.SetUp(folder, {"a.zvh", "b.zvh"}, 2, folder, "", "zvh");
    runner.m_bOneFile = 1;
    runner.m_strCommonName = "b";
    runner.RunToEnd();
    EXPECT_EQ(pane.calculations, 0);
    EXPECT_EQ(ReadFile(dir / "b.zvh"), "2 3");
    EXPECT_EQ(guard.ui.messages.size(), 1u);
}

TEST(BatchRunnerLoops, AnalysisSmoothsTheRecordsAndWritesOneResult)
{
    UiGuard guard;
    TempDir dir;
    CBatchRunner runner;
    CountingStep step;
    CCalcV pane;
    RecordingProgress progress;
    runner.m_pProgress = &progress;
    runner.m_pStep = &step;
    runner.m_pPane = &pane;
    step.onFile = [&](const CBatchFile& file) {
        CCourseRecord record;
        for (int k = 0; k < 12; ++k)
            record.m_points.push_back(Vec2(k, (k % 2) * 10.0 + file.position));
        record.m_nNumber = file.position;
        step.records->push_back(record);
    };
    const std::string folder = dir.Path().string() + "/";
    // Six names with count 3, step 2 and offset 0 give positions 0, 2 and 4. All the records go
    // into a single result file, m_1.dat.
    runner.SetUpAnalysis("/in/", std::vector<std::string>(6, "m.avi"), 3, 2, 0, folder, "m_1",
                         "dat");
    runner.m_nMeasuredItem = -1;
    runner.m_nSmoothing = 1;
    runner.RunToEnd();
    // Three files stepped, the third at position 4. There is one "Analyzing images..." window
    // whose first output is m_1.dat, one EndRun, and exactly one write.
    ASSERT_EQ(step.files.size(), 3u);
    EXPECT_EQ(step.files[2].position, 4);
    EXPECT_EQ(progress.captions, std::vector<std::string>{"Analyzing images..."});
    EXPECT_EQ(progress.outputs.at(0), "m_1.dat");
    EXPECT_EQ(step.ends, 1);
    EXPECT_EQ(progress.open, 0);
    const std::string result = ReadFile(dir / "m_1.dat");
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(runner.m_nWrites, 1);
}
