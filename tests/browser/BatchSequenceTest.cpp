// The batch runner through the image view's sequence step: image measurement records per frame,
// an output folder that vanishes in the middle of a run, unreadable inputs, and a document
// without an image view.

#include "../imageview/ImageViewTestSupport.h"

#include "browser/BatchConvert.h"
#include "browser/BatchRunner.h"
#include "browser/BatchSequence.h"
#include "browser/ConvSettings.h"
#include "document/ZorvelDoc.h"
#include "figure/BoxSelect.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "image/RGBquad.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/FrameHooks.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testsupport::RunTool;

namespace {

// Fixture for the sequence step tests. The member initializers copy the global conversion options
// and colour table switches before the constructor body changes anything. The destructor puts
// those values back and clears the run globals, so each test starts from the same state.
struct SequenceBatch : ::testing::Test {
    SequenceBatch()
    {
        // The host is attached before OnInitialUpdate, so the view's first update already has a
        // host to report to.
        view.SetHost(&host);
        view.OnInitialUpdate();
        // This is the same value the read-only output test sets for its overwrite-all case. It is
        // changed only after the member initializer has saved the caller's options.
        theConversionOptions.ExistPolicy = 0;
    }
    ~SequenceBatch() override
    {
        // The view is detached from the host before the members are destroyed in reverse order, so
        // the view never holds a pointer to a host that is going away.
        view.SetHost(nullptr);
        theConversionOptions = saved;
        theRGBquad.m_showOriginal = showOriginal;
        theRGBquad.m_inverted = inverted;
        theRGBquad.m_rgbToMonoOnLoad = mono;
        // The sequence run, image output and measurement globals are reset so that settings left
        // by one test cannot reach the next test's run.
        theSequenceRun = {};
        theImageOutput = {};
        g_nMeasureFigures = 0;
        g_nMeasureItem = 0;
    }
    // Grey frames of one value each, written by our TIFF writer.
    std::vector<std::string> Frames(const std::vector<int>& values)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < values.size(); ++i) {
            auto image = GreyImage(24, 16, values[i]);
            const std::string name = "f" + std::to_string(i) + ".tif";
            EXPECT_EQ(image->WriteTiff(in / name, 1), 1);
            names.push_back(name);
        }
        return names;
    }
    // No source stays open after a movie that gave nothing: the step reads files again.
    int PositionSourceAfterClose() { return step.PositionSource(0); }
    // Maps each top-level file in the input folder to its contents. Tests compare a snapshot taken
    // before the run with one taken after it to show the run left every input unchanged.
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(in))
            files[entry.path().filename().string()] = testsupport::ReadFile(entry.path());
        return files;
    }

    // These initializers run before the constructor body, so they hold the values from before the
    // fixture's own ExistPolicy change.
    CConversionOptions saved = theConversionOptions;
    int showOriginal = theRGBquad.m_showOriginal;
    int inverted = theRGBquad.m_inverted;
    int mono = theRGBquad.m_rgbToMonoOnLoad;
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    // Relies on dir being declared above this member, so the temporary directory exists when the
    // lambda creates the input folder.
    fs::path in = [this] {
        fs::create_directories(dir.Path() / "in");
        return dir.Path() / "in";
    }();
    CZorvelDoc doc;
    RecordingZoomHost host;
    // The view and the step are bound to doc, which is declared earlier and so is constructed
    // before them.
    CCiliaViewLogic view{doc};
    CBatchSequenceLink step{doc};
};

// A progress window that runs something when a given file is shown.
struct HookedProgress : IBatchProgress {
    void Open(const std::string&) override {}
    void ShowInput(const std::string& name) override
    {
        if (onInput)
            onInput(name);
    }
    void ShowOutput(const std::string&) override {}
    void ShowPercent(double) override {}
    void Close() override { ++closed; }
    std::function<void(const std::string&)> onInput;
    int closed = 0;
};

}  // namespace

TEST_F(SequenceBatch, MeasurementRecordsEveryFrameThroughTheViewsHook)
{
    // Four uniform frames. Any figure placed inside a frame reads that frame's grey value, so the
    // expected values below are just these four numbers.
    const std::vector<std::string> names = Frames({10, 60, 200, 90});
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CDot>(3.0, 4.0, 0, 1), 0, 0));
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CDot>(8.0, 9.0, 0, 1), 0, 0));
    // Measure settings are set to zero before BeginAnalysis, so the analysis starts from those
    // settings.
    step.m_nMeasureFigures = 0;
    step.m_nMeasureItem = 0;
    CourseList records;
    step.BeginAnalysis(records);
    for (std::size_t i = 0; i < names.size(); ++i) {
        CBatchFile file;
        file.input = (in / names[i]).string();
        // Every frame is given the same output path. The check at the end shows that measuring
        // writes nothing there.
        file.output = (dir.Path() / "result.dat").string();
        // The position given here comes back as each record's m_nNumber.
        file.position = static_cast<int>(i);
        ASSERT_TRUE(step.RunFile(file)) << i;
    }
    step.EndAnalysis();
    step.EndRun();
    ASSERT_EQ(records.size(), 4u);
    const int values[] = {10, 60, 200, 90};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].m_nNumber, static_cast<int>(i));
        ASSERT_EQ(records[i].Count(), 2);
        // For uniform frames, each dot's imaginary part holds the grey level. The third frame, for
        // example, gives 200 at both (3,4) and (8,9).
        EXPECT_DOUBLE_EQ(records[i].m_points[0].imag(), values[i]);
        EXPECT_DOUBLE_EQ(records[i].m_points[1].imag(), values[i]);
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "result.dat"));  // frames are measured, not written
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SequenceBatch, AVanishingOutputFolderEndsTheRunWithWholeOutputs)
{
    REQUIRE_TOOL("identify");
    // Five inputs named f0.tif to f4.tif. Prefix "g" and start "0" name the outputs g0.bmp, g1.bmp
    // and so on.
    const std::vector<std::string> names = Frames({10, 20, 30, 40, 50});
    const auto before = Snapshot();
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    // Moved away (not deleted) once the third file is shown: the outputs so far go with it.
    const fs::path moved = dir.Path() / "moved";
    HookedProgress progress;
    progress.onInput = [&](const std::string& name) {
        // names[2] is f2.tif. By the time it is shown, g0.bmp and g1.bmp are already in out, so
        // the rename carries exactly those two files away.
        if (name == names[2])
            fs::rename(out, moved);
    };
    CBatchRunner runner;
    runner.m_pProgress = &progress;
    runner.m_pStep = &step;
    runner.SetUpConversion(in.string() + "/", names, 5, 1, 0, out.string() + "/", "g", "0", ".bmp",
                           0, 0, 0);
    runner.RunToEnd();
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(progress.closed, 1);
    // Two files are written, the run stops at the third, and the user gets a single message that
    // the folder does not exist.
    EXPECT_EQ(step.m_nWritten, 2);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("does not exist"), std::string::npos);
    EXPECT_FALSE(fs::exists(out));
    for (const char* name : {"g0.bmp", "g1.bmp"}) {
        // identify must accept each moved output, which shows the files were written whole before
        // the folder left.
        const auto id = RunTool({"identify", (moved / name).string()});
        EXPECT_EQ(id.exitCode, 0) << name << id.err;
    }
    EXPECT_FALSE(fs::exists(moved / "g2.bmp"));
    // The inputs are unchanged by the failed run.
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(SequenceBatch, AnUnreadableInputEndsTheRunAndKeepsTheStackWrittenSoFar)
{
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("identify");
    std::vector<std::string> names = Frames({10, 20});
    testsupport::WriteFile(in / "broken.tif", "II*\0garbage");
    testsupport::WriteFile(in / "zero.tif", "");
    // The run order is f0.tif, broken.tif, f1.tif, zero.tif. The first unreadable file comes
    // second, so only one page comes before the failure.
    names.insert(names.begin() + 1, "broken.tif");
    names.push_back("zero.tif");
    const auto before = Snapshot();
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    // One multi-page TIFF: the run stops at the broken file and the stack keeps the page before.
    step.m_bStack = 1;
    CBatchRunner runner;
    runner.m_pStep = &step;
    runner.SetUpConversion(in.string() + "/", names, 4, 1, 0, out.string() + "/", "stack", "",
                           ".tif", 0, 0, 0);
    // Set after SetUpConversion, so it applies to this run on top of what the setup chose.
    runner.m_bSingleOutput = 1;
    runner.RunToEnd();
    EXPECT_EQ(step.m_nWritten, 1);
    EXPECT_FALSE(ui.messages.empty());
    const fs::path stack = out / "stack.tif";
    ASSERT_TRUE(fs::exists(stack));
    const auto info = RunTool({"tiffinfo", stack.string()});
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_EQ(info.err, "");
    const auto pages =
        RunTool({"identify", "-format", "%wx%h %[fx:round(255*mean)]\n", stack.string()});
    ASSERT_EQ(pages.exitCode, 0) << pages.err;
    EXPECT_EQ(pages.out, "24x16 10\n");
    std::size_t files = 0;
    // Only the stack should exist in out: no stray output or partial file from the failed inputs.
    for (const auto& entry : fs::directory_iterator(out)) {
        EXPECT_EQ(entry.path().filename(), "stack.tif");
        ++files;
    }
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(Snapshot(), before);
}

// A conversion under "すべて上書き" whose second output is a read-only file: that file keeps its
// bytes and mode, the user is told it was not saved, and the run ends there as any step that
// writes nothing ends it.
TEST_F(SequenceBatch, AReadOnlyOutputUnderOverwriteAllIsKeptAndEndsTheRun)
{
    REQUIRE_TOOL("identify");
    const std::vector<std::string> names = Frames({10, 20, 30});
    // With prefix "a_" and start "001", the three outputs are a_001.bmp, a_002.bmp and a_003.bmp.
    // The second one is made read-only before the run.
    const fs::path out = dir.Path() / "out", readOnly = out / "a_002.bmp";
    fs::create_directories(out);
    testsupport::WriteFile(readOnly, "old picture");
    // Mode 0444 gives read-only for owner, group and others.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    theConversionOptions.ExistPolicy = 0;
    HookedProgress progress;
    CBatchRunner runner;
    runner.m_pProgress = &progress;
    runner.m_pStep = &step;
    runner.SetUpConversion(in.string() + "/", names, 3, 1, 0, out.string() + "/", "a_", "001",
                           ".bmp", 0, 0, 0);
    runner.RunToEnd();
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(step.m_nWritten, 1);
    EXPECT_EQ(RunTool({"identify", (out / "a_001.bmp").string()}).exitCode, 0);
    EXPECT_EQ(testsupport::ReadFile(readOnly), "old picture");
    struct stat st {};
    ASSERT_EQ(::stat(readOnly.c_str(), &st), 0);
    // Masking with 07777 keeps only the permission bits, so the file type bits in st_mode do not
    // affect the comparison.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_FALSE(fs::exists(out / "a_003.bmp"));
    ASSERT_EQ(ui.messages.size(), 1u);
    // The message is the fixed save-failure text, a newline, and then the full path of the file
    // that was kept.
    EXPECT_EQ(ui.messages[0].text, "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。\n" + readOnly.string());
}

// A run takes brightness conversion, inversion and monochrome conversion from the colour
// table's switches as the view shows them, and leaves them so whether it ends or fails: the
// tone pane and the image view show afterwards what the conversion dialog stored.
TEST_F(SequenceBatch, TheRunKeepsTheColourTableSwitchesItWasGiven)
{
    std::vector<std::string> names = Frames({10, 20});
    testsupport::WriteFile(in / "broken.tif", "II*\0garbage");
    const fs::path out = dir.Path() / "out";
    fs::create_directories(out);
    // The same run is made twice, once clean and once with a broken second input. The switches are
    // set to 1 before each pass and checked while the files are shown and again after the run.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        theRGBquad.m_showOriginal = 1;
        theRGBquad.m_inverted = 1;
        theRGBquad.m_rgbToMonoOnLoad = 1;
        // On the failing pass the order is f0.tif, broken.tif, f1.tif. That pass uses prefix "b"
        // so its outputs stay apart from the clean pass's outputs in the shared folder.
        std::vector<std::string> run = names;
        if (fails)
            run.insert(run.begin() + 1, "broken.tif");
        int during[3] = {-1, -1, -1};
        HookedProgress progress;
        // Records the switches as each input is shown, so the check covers their state during the
        // run and not only after it.
        progress.onInput = [&](const std::string&) {
            during[0] = theRGBquad.m_showOriginal;
            during[1] = theRGBquad.m_inverted;
            during[2] = theRGBquad.m_rgbToMonoOnLoad;
        };
        CBatchRunner runner;
        runner.m_pProgress = &progress;
        runner.m_pStep = &step;
        runner.SetUpConversion(in.string() + "/", run, static_cast<int>(run.size()), 1, 0,
                               out.string() + "/", fails ? "b" : "a", "", ".bmp", 0, 0, 0);
        runner.RunToEnd();
        EXPECT_FALSE(runner.Running());
        EXPECT_EQ(during[0], 1);
        EXPECT_EQ(during[1], 1);
        EXPECT_EQ(during[2], 1);
        EXPECT_EQ(theRGBquad.m_showOriginal, 1);
        EXPECT_EQ(theRGBquad.m_inverted, 1);
        EXPECT_EQ(theRGBquad.m_rgbToMonoOnLoad, 1);
    }
    // The first frame written inverted: 10 became 245.
    CDib written;
    ASSERT_EQ(written.ReadBmpFile((out / "a0.bmp").string()), 1);
    // Every pixel of the frame has the same value, so any pixel will do. 255 - 10 = 245 shows the
    // inversion was applied when the frame was written.
    EXPECT_EQ(written.RowPtr(3)[4], 245);
    EXPECT_TRUE(fs::exists(out / "a1.bmp"));
    // The failing pass stops at broken.tif, so no output for its third position is written.
    EXPECT_FALSE(fs::exists(out / "b2.bmp"));
}

// A measurement takes colour frames through the monochrome conversion with the run's mono type.
TEST_F(SequenceBatch, ColourFramesAreMeasuredThroughTheMonoType)
{
    auto image = std::make_unique<CDib>(24, 16, 24);
    image->CreateSection();
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 24; ++c) {
            std::uint8_t* bgr = image->RowPtr(r) + 3 * c;
            // Every pixel is B 30, G 100, R 200. With three distinct channels, each mono type
            // picks out a level no other type could give.
            bgr[0] = 30;   // B
            bgr[1] = 100;  // G
            bgr[2] = 200;  // R
        }
    ASSERT_EQ(image->WriteTiff(in / "colour.tif", 1), 1);
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CDot>(5.0, 6.0, 0, 1), 0, 0));
    const int savedMonoType = theRGBquad.m_monoMode;
    theRGBquad.m_rgbToMonoOnLoad = 1;
    struct Case {
        int monoType;
        double level;
    };
    // Mono type 0 gives the red level of 200, type 1 the green level of 100, and type 2 the blue
    // level of 30. Each case starts a fresh analysis with its own records.
    for (const Case c : {Case{0, 200}, Case{1, 100}, Case{2, 30}}) {
        SCOPED_TRACE(c.monoType);
        theRGBquad.m_monoMode = c.monoType;
        step.m_nMeasureFigures = 0;
        step.m_nMeasureItem = 0;
        CourseList records;
        step.BeginAnalysis(records);
        CBatchFile file;
        file.input = (in / "colour.tif").string();
        file.output = (dir.Path() / "result.dat").string();
        ASSERT_TRUE(step.RunFile(file));
        step.EndAnalysis();
        step.EndRun();
        ASSERT_EQ(records.size(), 1u);
        ASSERT_EQ(records[0].Count(), 1);
        EXPECT_DOUBLE_EQ(records[0].m_points[0].imag(), c.level);
    }
    theRGBquad.m_monoMode = savedMonoType;
}

TEST(SequenceBatchNoView, WithoutAnImageViewTheRunSaysSoAndEnds)
{
    // No fixture is used here, so no view is attached to the document. The inputs are never
    // created, and the run still ends with exactly one message and no outputs.
    platform::ScopedRecordingUi ui;
    testsupport::TempDir dir;
    CZorvelDoc doc;
    CBatchSequenceLink step(doc);
    CBatchRunner runner;
    runner.m_pStep = &step;
    runner.SetUpConversion(dir.Path().string() + "/", {"a.bmp", "b.bmp"}, 2, 1, 0,
                           dir.Path().string() + "/out/", "x", "", ".bmp", 0, 0, 0);
    runner.RunToEnd();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kNoImageViewMessage);
    EXPECT_EQ(step.m_nWritten, 0);
}

TEST(BitmapArrangement, PatternOptionsReachTheSequenceRun)
{
    CPatternSettings pattern;
    CDividerResult divider;
    CSequenceRun run;
    // With default settings and a 40-frame run, no pattern is made: no strips and no gap.
    ApplyPatternSettings(pattern, divider, 40, run);
    EXPECT_EQ(run.stripCount, 0);  // no pattern: plain cut-outs
    EXPECT_EQ(run.gapWidth, 0);
    pattern.createPattern = 1;
    pattern.direction = 1;
    divider.width = 3;
    divider.color = RGB(200, 200, 200);
    // Turning the pattern on uses every frame as a strip, 40 strips. The divider's width and
    // colour become the gap width and gap colour.
    ApplyPatternSettings(pattern, divider, 40, run);
    EXPECT_EQ(run.stripCount, 40);
    EXPECT_EQ(run.sideBySide, 1);
    EXPECT_EQ(run.gapWidth, 3);
    EXPECT_EQ(run.gapColour, RGB(200, 200, 200));
    EXPECT_EQ(run.colourStrips, 0);
    pattern.blockTime = 1;
    // The block length is limited by the frame count.
    pattern.blockFrames = 2048;  // more than the run has: one block of all 40 frames
    ApplyPatternSettings(pattern, divider, 40, run);
    EXPECT_EQ(run.stripCount, 40);
    EXPECT_EQ(run.blockTime, 1);
    // A block length of 1 is raised to two frames. isRgb on the divider then turns on colour
    // strips.
    pattern.blockFrames = 1;  // below the least block: two frames
    divider.isRgb = 1;
    ApplyPatternSettings(pattern, divider, 40, run);
    EXPECT_EQ(run.stripCount, 2);
    EXPECT_EQ(run.blockTime, 1);
    EXPECT_EQ(run.colourStrips, 1);
    // After Cancel, the same call gives back the no-pattern result, with both the strip count and
    // block time at zero.
    CBitmapArrangeRules::Cancel(pattern);
    ApplyPatternSettings(pattern, divider, 40, run);
    EXPECT_EQ(run.stripCount, 0);
    EXPECT_EQ(run.blockTime, 0);
}

// Spatio-temporal patterns in blocks: each output is numbered by its block, and a run shorter
// than one block still writes its one pattern.
TEST_F(SequenceBatch, BlockedPatternsAreNumberedByTheirBlock)
{
    const std::vector<int> values = {10, 20, 30, 40, 50, 60};
    const std::vector<std::string> names = Frames(values);
    doc.SetActiveLayer(LAYER_REF);
    ASSERT_TRUE(doc.RegisterFigure(std::make_unique<CBoxSelect>(2.0, 3.0, 6.0, 12.0, 0, 1), 0, 0));
    // The rows of the box's grid give the height of one frame's strip, which the checks below use
    // to find each strip.
    const GridSize grid = doc.GetFigureList(ID_FIG_BOXSELECT, LAYER_REF)->front()->GetGridSize(0);
    ASSERT_GT(grid.rows, 0);
    theConversionOptions.BoxCutOut = 1;
    struct Case {
        int frames, blockFrames;
        std::vector<std::vector<int>> patterns;  // the frames in each output, in order
    };
    // Six frames in blocks of two give three outputs. Five frames give two outputs, because the
    // fifth frame's block is never complete. Three frames with a block of 2048 give one output of
    // all three frames.
    const Case cases[] = {
        {6, 2, {{10, 20}, {30, 40}, {50, 60}}},
        {5, 2, {{10, 20}, {30, 40}}},  // the fifth frame starts a block that never ends
        {3, 2048, {{10, 20, 30}}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockFrames);
        const fs::path out = dir.Path() / ("out" + std::to_string(run++));
        fs::create_directories(out);
        // The step is reused across cases, so its pattern is reset each time and no setting from
        // an earlier case is carried over.
        step.m_pattern = CPatternSettings{};
        step.m_pattern.createPattern = 1;
        step.m_pattern.blockTime = 1;
        step.m_pattern.blockFrames = c.blockFrames;
        step.m_nFrames = c.frames;
        CBatchRunner runner;
        runner.m_pStep = &step;
        runner.SetUpConversion(in.string() + "/",
                               std::vector<std::string>(names.begin(), names.begin() + c.frames),
                               c.frames, 1, 0, out.string() + "/", "cell_", "000", ".bmp", 0, 0, 0);
        runner.RunToEnd();
        // Any message the user would see counts as a test failure here.
        for (const auto& m : ui.messages)
            ADD_FAILURE() << m.text;
        std::set<std::string> written;
        for (const auto& entry : fs::directory_iterator(out))
            written.insert(entry.path().filename().string());
        std::set<std::string> expected;
        for (std::size_t k = 0; k < c.patterns.size(); ++k)
            expected.insert(platform::Format("cell_%03d.bmp", static_cast<int>(k)));
        EXPECT_EQ(written, expected);
        for (std::size_t k = 0; k < c.patterns.size(); ++k) {
            CDib pattern;
            ASSERT_TRUE(pattern.ReadBmpFile(out / platform::Format("cell_%03d.bmp", int(k))));
            const auto& strips = c.patterns[k];
            // The pattern's height is one grid height per frame in its block. For example, two
            // frames give 2 * grid.rows.
            ASSERT_EQ(pattern.GetHeight(), grid.rows * static_cast<int>(strips.size()));
            for (std::size_t j = 0; j < strips.size(); ++j) {
                // Top to bottom: the first frame's strip is at the top.
                const int row = static_cast<int>(j) * grid.rows;
                EXPECT_EQ(pattern.RowPtr(row)[0], strips[j]) << k << " " << j;
            }
        }
    }
}

// What the drivers do first with a movie input: a zero-byte movie gives no frames and a message,
// and the file stays as it was.
TEST_F(SequenceBatch, AZeroByteMovieGivesNoFramesToConvert)
{
    testsupport::WriteFile(in / "empty.avi", "");
    testsupport::WriteFile(in / "empty.mp4", "");
    const auto before = Snapshot();
    // The input folder is set on the document before any movie is opened by name.
    doc.m_strInputDir = in.string() + "/";
    for (const char* name : {"empty.avi", "empty.mp4"}) {
        SCOPED_TRACE(name);
        ui.messages.clear();
        // The name alone classifies the file as a movie, even though it has no content.
        EXPECT_EQ(ClassifyInput(name), InputKind::Movie);
        EXPECT_TRUE(doc.OpenMovieSource(name).empty());
        EXPECT_FALSE(ui.messages.empty());
        // After the failed open, no movie source is left open to position.
        EXPECT_EQ(PositionSourceAfterClose(), -1);
    }
    EXPECT_EQ(Snapshot(), before);
}
