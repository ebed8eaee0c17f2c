// Image measurement over frames: figures of each kind rebuilt from the rows, stills, TIFF pages
// and movie frames, the brightness forms and layouts, missing files, runs that end early and
// the drawn-figure pane's brightness items.

#include "calc/CalcSettings.h"
#include "calc/FigurePane.h"
#include "calc/FrameMeasure.h"
#include "calc/PaneTestSupport.h"
#include "calc/ParamFields.h"
#include "image/Dib.h"
#include "image/RGBquad.h"
#include "imageview/CiliaViewLogic.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace calctest;

namespace {

struct FrameMeasureTest : ::testing::Test, PaneOnDocument<CFigurePane> {
    void SetUp() override
    {
        fs::create_directories(dir / "images");
        folder = (dir / "images").string() + "/";
        doc->m_strInputDir = folder;
        doc->m_bFrameRunFlag = 1;
        pane.m_params.scale = 0.001;
        theCalcSettings.m_nBrightnessForm = 0;
        theCalcSettings.m_bRatiometry = 0;
        theProcessParams.smothing_t = 0;
    }
    void TearDown() override
    {
        theCalcSettings.m_nBrightnessForm = 0;
        theCalcSettings.m_bRatiometry = 0;
        theProcessParams.smothing_t = 0;
    }
    // A 64 x 48 8-bit grey TIFF, left half `left`, right half `right` (columns 32 ..).
    void Image(const std::string& name, int left, int right)
    {
        const auto r = testsupport::RunTool(
            {"convert", "-size", "32x48", "xc:gray(" + std::to_string(left) + ")", "-size", "32x48",
             "xc:gray(" + std::to_string(right) + ")", "+append", "-type", "Grayscale", "-depth",
             "8", "-compress", "none", (dir / "images" / name).string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    CRowRecord& Frame(int number, const std::string& name)
    {
        CRowRecord& row = AddRow(number, true, name);
        row.m_dots = {Vec2(10000, 10000), Vec2(10000, 50000)};
        return row;
    }
    int Measure(int kind, int profile, int number = 0)
    {
        out.clear();
        std::vector<CRowRecord*> rows;
        for (const auto& row : doc->m_rowList)
            if (rowList.ticked.count(row.get()))
                rows.push_back(row.get());
        return pane.MeasureImageFrames(out, rows, folder, kind, profile, number);
    }
    std::string folder;
    CalcColumnList out;
    // The image view whose sequence step loads and measures every frame.
    CCiliaViewLogic view{*doc};
};

}  // namespace

TEST_F(FrameMeasureTest, DotsInStillsPerDrawingTableAndList)
{
    REQUIRE_TOOL("convert");
    Image("a.tif", 40, 200);
    Image("b.tif", 60, 90);
    Frame(1, "a.tif");
    Frame(2, "b.tif");
    ASSERT_EQ(Measure(MEASURE_DOTS, PROFILE_PER_DRAWING, 5), 1);
    ASSERT_EQ(Names(out), (std::vector<std::string>{"Frame No.", "I_5", "Frame No.", "I_6"}));
    EXPECT_EQ(out[1].m_values, (std::vector<double>{40, 60}));
    EXPECT_EQ(out[3].m_values, (std::vector<double>{200, 90}));

    ASSERT_EQ(Measure(MEASURE_DOTS, PROFILE_TABLE), 1);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"Frame No.", "Drawing No.", "Density"}));
    EXPECT_EQ(out[2].m_values, (std::vector<double>{40, 200, 60, 90}));

    ASSERT_EQ(Measure(MEASURE_DOTS, PROFILE_LIST), 1);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"dens_1", "dens_2"}));
    EXPECT_EQ(doc->m_rowList[0]->m_dots.size(), 2u);
}

TEST_F(FrameMeasureTest, LinesBoxesCirclesAndTheReferenceLine)
{
    REQUIRE_TOOL("convert");
    Image("a.tif", 40, 200);
    CRowRecord& row = AddRow(1, true, "a.tif");
    // A line, a box and a circle inside the left half, and a reference line in the right.
    row.m_lines = {CPointRun{{Vec2(10000, 5000), Vec2(30000, 5000)}}};
    row.m_boxes = {CPointRun{{Vec2(20000, 10000), Vec2(23000, 10000), Vec2(23000, 14000)}}};
    row.m_ellipses = {CPointRun{{Vec2(20000, 20000), Vec2(24000, 20000), Vec2(24000, 24000)}}};
    row.m_refPoints = {Vec2(10000, 50000), Vec2(30000, 50000)};
    struct Case {
        int kind, form;
        double value;
    } cases[] = {
        {MEASURE_LINES, 0, 40},      {MEASURE_BOXES, 0, 40}, {MEASURE_CIRCLES, 0, 40},
        {MEASURE_REFERENCE, 0, 200}, {MEASURE_LINES, 2, -1},
    };
    for (const Case& c : cases) {
        theCalcSettings.m_nBrightnessForm = c.form;
        ASSERT_EQ(Measure(c.kind, PROFILE_LIST), 1) << c.kind;
        ASSERT_EQ(out.size(), 1u) << c.kind;
        ASSERT_EQ(out[0].Count(), 1);
        if (c.value >= 0)
            EXPECT_NEAR(out[0].m_values[0], c.value, 1e-9) << c.kind;
        else
            EXPECT_GT(out[0].m_values[0], 40.0 * 5);  // a total over several samples
    }
    // Profiles along the line: one course of its samples, all 40.
    theCalcSettings.m_nBrightnessForm = 1;
    ASSERT_EQ(Measure(MEASURE_LINES, PROFILE_TABLE), 1);
    ASSERT_EQ(Names(out), (std::vector<std::string>{"Frame No.", "Drawing No.", "Density"}));
    EXPECT_GE(out[2].Count(), 20);
    for (double v : out[2].m_values)
        EXPECT_NEAR(v, 40.0, 1e-9);
}

TEST_F(FrameMeasureTest, NothingToMeasureGivesNoColumns)
{
    REQUIRE_TOOL("convert");
    Image("a.tif", 40, 200);
    EXPECT_EQ(Measure(MEASURE_DOTS, PROFILE_PER_DRAWING), 0);  // no rows
    Frame(1, "a.tif");
    for (int kind : {4, 5, 7, -1}) {
        EXPECT_EQ(Measure(kind, PROFILE_PER_DRAWING), 0) << kind;
        EXPECT_TRUE(out.empty());
    }
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(FrameMeasureTest, ARowWithoutFiguresEndsTheWalkAndSaysHowManyWereLeft)
{
    REQUIRE_TOOL("convert");
    Image("a.tif", 40, 200);
    Frame(1, "a.tif");
    AddRow(2, true, "a.tif");  // no dots
    Frame(3, "a.tif");
    Frame(4, "a.tif");
    ASSERT_EQ(Measure(MEASURE_DOTS, PROFILE_PER_DRAWING), 1);
    EXPECT_EQ(out[0].m_values, (std::vector<double>{1}));
    EXPECT_TRUE(prompts.Saw("Number: 2 に測定する図形がありません。"));
    EXPECT_TRUE(prompts.Saw("測定されなかった項目: 3"));
}

TEST_F(FrameMeasureTest, MissingFilesAreLookedForInAnotherFolder)
{
    REQUIRE_TOOL("convert");
    Frame(1, "a.tif");
    Frame(2, "b.tif");
    // No: nothing.
    prompts.answers = {platform::Answer::No};
    EXPECT_EQ(Measure(MEASURE_DOTS, PROFILE_PER_DRAWING), 0);
    EXPECT_TRUE(prompts.Saw("\ta.tif\nがディレクトリ：\n\t" + folder));
    // A file chosen in another folder: it serves the later rows too.
    fs::create_directories(dir / "moved");
    Image("a.tif", 10, 11);
    Image("b.tif", 20, 21);
    fs::rename(dir / "images" / "a.tif", dir / "moved" / "a.tif");
    fs::rename(dir / "images" / "b.tif", dir / "moved" / "b.tif");
    prompts.answers = {platform::Answer::Yes};
    prompts.imageFiles = {(dir / "moved" / "a.tif").string()};
    ASSERT_EQ(Measure(MEASURE_DOTS, PROFILE_PER_DRAWING), 1);
    EXPECT_EQ(out[1].m_values, (std::vector<double>{10, 20}));
    EXPECT_EQ(folder, (dir / "moved").string() + "/");
    EXPECT_EQ(doc->m_strInputDir, folder);
    EXPECT_EQ(prompts.imageRequests.size(), 1u);
}

TEST_F(FrameMeasureTest, StackPagesAndAFrameOutsideTheSource)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("tiffcp");
    std::vector<std::string> pages;
    for (int v : {30, 60, 90}) {
        const std::string page = (dir / ("p" + std::to_string(v) + ".tif")).string();
        auto r =
            testsupport::RunTool({"convert", "-size", "64x48", "xc:gray(" + std::to_string(v) + ")",
                                  "-depth", "8", "-type", "Grayscale", "-compress", "none", page});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        pages.push_back(page);
    }
    std::vector<std::string> args = {"tiffcp"};
    args.insert(args.end(), pages.begin(), pages.end());
    args.push_back((dir / "images" / "s.tif").string());
    ASSERT_EQ(testsupport::RunTool(args).exitCode, 0);
    Frame(2, "s.tif");
    Frame(0, "s.tif");
    Frame(7, "s.tif");  // past the last page: the run ends here
    Frame(1, "s.tif");
    ASSERT_EQ(Measure(MEASURE_DOTS, PROFILE_PER_DRAWING), 1);
    EXPECT_EQ(out[0].m_values, (std::vector<double>{2, 0}));
    EXPECT_EQ(out[1].m_values, (std::vector<double>{90, 30}));
}

TEST_F(FrameMeasureTest, AbortBetweenRowsAndSmoothing)
{
    REQUIRE_TOOL("convert");
    for (int k = 0; k < 8; ++k) {
        Image("f" + std::to_string(k) + ".tif", 10 * k, 0);
        Frame(k, "f" + std::to_string(k) + ".tif");
    }
    std::vector<CMeasureRow> rows;
    for (const auto& row : doc->m_rowList)
        rows.push_back(MeasureRowOf(*row, MEASURE_DOTS));
    CFrameMeasureRun run(pane, rows, folder, MEASURE_DOTS, PROFILE_PER_DRAWING, 0);
    EXPECT_TRUE(run.Step());
    EXPECT_TRUE(run.Step());
    doc->m_bFrameRunFlag = 0;  // "中止"
    EXPECT_FALSE(run.Step());
    ASSERT_EQ(run.Finish(out), 1);
    EXPECT_EQ(out[1].m_values, (std::vector<double>{0, 10}));
    ASSERT_EQ(window.progress.size(), 2u);
    EXPECT_EQ(window.progress[1].first, 100.0 / 8.0);

    // Smoothing over 5 points keeps a straight course straight.
    doc->m_bFrameRunFlag = 1;
    theProcessParams.smothing_t = 1;
    theCalcSettings.m_nBrightnessForm = 1;
    doc->m_rowList[0]->m_lines = {CPointRun{{Vec2(5000, 1000), Vec2(5000, 30000)}}};
    for (auto& row : doc->m_rowList)
        if (row.get() != doc->m_rowList[0].get())
            rowList.ticked.erase(row.get());
    ASSERT_EQ(Measure(MEASURE_LINES, PROFILE_TABLE), 1);
    for (double v : out[2].m_values)
        EXPECT_NEAR(v, 0.0, 1e-9);
}

// Each row begins with an empty status text: the texts of the previous row's loading go.
TEST_F(FrameMeasureTest, EachRowClearsTheStatusText)
{
    REQUIRE_TOOL("convert");
    for (int k = 0; k < 3; ++k) {
        Image("s" + std::to_string(k) + ".tif", 10 * k, 0);
        Frame(k, "s" + std::to_string(k) + ".tif");
    }
    std::vector<CMeasureRow> rows;
    for (const auto& row : doc->m_rowList)
        rows.push_back(MeasureRowOf(*row, MEASURE_DOTS));
    CFrameMeasureRun run(pane, rows, folder, MEASURE_DOTS, PROFILE_PER_DRAWING, 0);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ui.statusTexts.clear();
        run.Step();
        ASSERT_FALSE(ui.statusTexts.empty());
        EXPECT_EQ(ui.statusTexts.front(), (std::pair<int, std::string>{0, ""}));
    }
    EXPECT_EQ(run.RowsDone(), 3u);
}

TEST_F(FrameMeasureTest, TheDrawnFigurePanesBrightnessItemsMeasureTheFrames)
{
    REQUIRE_TOOL("convert");
    Image("a.tif", 40, 200);
    Frame(1, "a.tif");
    Frame(2, "a.tif");
    FigureKind(pane.m_params) = 0;
    FigureItem(pane.m_params) = FIG_BRIGHTNESS_MEAN;
    pane.m_params.output_stack = 0;
    ASSERT_TRUE(Press(&CFigurePane::OnCalculate, "fig.dat"));
    const std::string text = testsupport::ReadFile(dir / "fig.dat");
    EXPECT_NE(text.find("I_0"), std::string::npos);
    EXPECT_NE(text.find("I_1"), std::string::npos);
    EXPECT_EQ(doc->m_rowList[0]->m_dots.size(), 2u);
}

// A field row is measured on its field, made into a frame as the image view makes it: an
// interlaced movie (lossless) whose frame k holds 100 + 3k in its first field (rows 0, 2, ...
// from the top) and 106 + 3k in its second; dots on row 10 (first field) and row 11 (second).
TEST_F(FrameMeasureTest, FieldRowsAreMeasuredOnTheirField)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_PYTHON_MODULE("numpy");
    const auto made = testsupport::RunPython(R"(
import sys, numpy as np
k, r, c = np.meshgrid(np.arange(4), np.arange(48), np.arange(64), indexing='ij')
(100 + 3 * k + 6 * (r % 2)).astype(np.uint8).tofile(sys.argv[1])
)",
                                             {(dir / "fields.raw").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto encoded = testsupport::RunTool(
        {"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "gray", "-s", "64x48", "-r",
         "25", "-i", (dir / "fields.raw").string(), "-c:v", "ffv1", "-pix_fmt", "gray",
         (dir / "images" / "m.avi").string()});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    const int savedAdjust = theProcessParams.tone_adjust;
    struct Case {
        int field;
        int toneAdjust;
        int first, second;  // the dots' levels in frame 0
    } cases[] = {
        {0, 16, 100, 106},  // the whole frame
        {1, 16, 100, 100},  // the first field, the second rebuilt from it
        {2, 16, 106, 106},  // the second field
        // Adjusted fields: the difference of the field sums over the frame's pixels is 3; below
        // the tone adjustment the darker field is raised by it, else rebuilt from the other.
        {3, 16, 103, 106},
        {3, 3, 106, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        theProcessParams.tone_adjust = c.toneAdjust;
        doc->m_rowList.clear();
        rowList.ticked.clear();
        for (int k = 0; k < 4; ++k) {
            CRowRecord& row = AddRow(k, true, "m.avi");
            row.m_dots = {Vec2(10000, 20000), Vec2(11000, 20000)};
            row.m_field.Set(c.field);
        }
        ASSERT_EQ(Measure(MEASURE_DOTS, PROFILE_PER_DRAWING), 1);
        ASSERT_EQ(out.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(out[1].m_values[k], c.first + 3 * k) << k;
            EXPECT_EQ(out[3].m_values[k], c.second + 3 * k) << k;
        }
    }
    theProcessParams.tone_adjust = savedAdjust;
}

// "「輝度」計算に Original を使う" on: a 16-bit TIFF's original samples (all 16 bits); an 8-bit
// frame has no others and is measured as the display shows it (through the tone table), as the
// view's sequence step makes it. Off: the samples as the display shows them (shifted to 8 bits,
// through the tone table).
TEST_F(FrameMeasureTest, TheOriginalSwitchChoosesOriginalOrDisplayedSamples)
{
    REQUIRE_TOOL("convert");
    REQUIRE_PYTHON_MODULE("numpy");
    Image("a.tif", 40, 200);
    // A 16-bit grey TIFF: 1000 on the left, 3000 on the right (columns 32 ..).
    const auto made = testsupport::RunPython(R"(
import sys, numpy as np
a = np.full((48, 64), 1000, dtype='<u2')
a[:, 32:] = 3000
a.tofile(sys.argv[1])
)",
                                             {(dir / "wide.raw").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto converted =
        testsupport::RunTool({"convert", "-size", "64x48", "-depth", "16", "-endian", "LSB",
                              "gray:" + (dir / "wide.raw").string(), "-compress", "none",
                              (dir / "images" / "w.tif").string()});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    Frame(1, "a.tif");
    Frame(2, "w.tif");

    const bool savedSwitch = theDisplaySettings.useOriginalIntensity;
    const int savedShift = theDisplaySettings.displayShift;
    const int savedShowOriginal = theRGBquad.m_showOriginal;
    const int savedInverted = theRGBquad.m_inverted;
    const ByteTable savedTone = theRGBquad.m_toneLut;
    theDisplaySettings.displayShift = 4;  // 1000 is shown as 62, 3000 as 187
    theRGBquad.m_toneLut[40] = 77;
    theRGBquad.m_toneLut[200] = 10;
    theRGBquad.m_toneLut[62] = 5;
    theRGBquad.m_toneLut[187] = 250;
    struct Case {
        bool original;
        int showOriginal, inverted;
        std::vector<double> left, right;
    } cases[] = {
        {true, 0, 0, {77, 1000}, {10, 3000}}, {true, 1, 1, {215, 1000}, {55, 3000}},
        {false, 1, 0, {40, 62}, {200, 187}},  {false, 0, 0, {77, 5}, {10, 250}},
        {false, 1, 1, {215, 193}, {55, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.original << c.showOriginal << c.inverted);
        theDisplaySettings.useOriginalIntensity = c.original;
        theRGBquad.m_showOriginal = c.showOriginal;
        theRGBquad.m_inverted = c.inverted;
        ASSERT_EQ(Measure(MEASURE_DOTS, PROFILE_PER_DRAWING), 1);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[1].m_values, c.left);
        EXPECT_EQ(out[3].m_values, c.right);
    }
    theDisplaySettings.useOriginalIntensity = savedSwitch;
    theDisplaySettings.displayShift = savedShift;
    theRGBquad.m_showOriginal = savedShowOriginal;
    theRGBquad.m_inverted = savedInverted;
    theRGBquad.m_toneLut = savedTone;
}
