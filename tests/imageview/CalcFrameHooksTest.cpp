// The calculation panes' frame runs with an image view present: every frame goes through the
// view's sequence step, whose brightness hook measures it, and the numbers agree with the
// pixels of the frames.

#include "calc/BendingPane.h"
#include "calc/CalcSettings.h"
#include "calc/FigurePane.h"
#include "calc/FrameMeasure.h"
#include "calc/PaneTestSupport.h"
#include "calc/ParamFields.h"
#include "document/ParamRecord.h"
#include "document/UpdateHints.h"
#include "image/RGBquad.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/SequenceStep.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

using namespace calctest;
namespace fs = std::filesystem;

namespace {

// Counts the sequence steps sent with the brightness hook and a result list to fill, writing
// nothing.
struct BrightnessHookWatch : CDocObserver {
    explicit BrightnessHookWatch(CZorvelDoc& d) : doc(d) { doc.AddObserver(this); }
    ~BrightnessHookWatch() override { doc.RemoveObserver(this); }
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        if (hint != HINT_RUN_IMAGE_SEQUENCE || !HintAs<SequenceStepParams*>(payload))
            return;
        const CSequenceRun& run = theSequenceRun;
        if (run.hookFlags[1] && !run.hookFlags[0] && run.hookResults && !run.frameReady)
            ++brightnessSteps;
        else
            ++otherSteps;
    }
    CZorvelDoc& doc;
    int brightnessSteps = 0;
    int otherSteps = 0;
};

// Counts the sequence steps sent with the profiles hook and a result list to fill.
struct ProfileHookCount : CDocObserver {
    explicit ProfileHookCount(CZorvelDoc& d) : doc(d) { doc.AddObserver(this); }
    ~ProfileHookCount() override { doc.RemoveObserver(this); }
    void OnUpdate(CDocObserver*, int hint, const HintPayload& payload) override
    {
        const CSequenceRun& run = theSequenceRun;
        if (hint == HINT_RUN_IMAGE_SEQUENCE && HintAs<SequenceStepParams*>(payload) &&
            run.hookFlags[2] && run.hookResults && !run.frameReady)
            ++steps;
    }
    CZorvelDoc& doc;
    int steps = 0;
};

// Three frames of vertical bands of random levels (columns 5 + 10 j .. 14 + 10 j), one
// multi-page TIFF; printed per frame: the band levels.
constexpr const char* kWriteBands = R"(
import subprocess, sys
import numpy as np
folder = sys.argv[1]
rng = np.random.default_rng(120)
pgms = []
for k in range(3):
    levels = rng.integers(10, 250, size=5)
    a = np.full((48, 64), 128, dtype=np.uint8)
    for j, v in enumerate(levels):
        a[:, 5 + 10 * j:15 + 10 * j] = v
    pgms.append('%s/f%d.pgm' % (folder, k))
    open(pgms[-1], 'wb').write(b'P5 64 48 255\n' + a.tobytes())
    # what the figures read: the level at each chain point and along the head's line
    print(' '.join(str(int(a[10, 10 + 10 * j])) for j in range(5)), a[30, 16:24].mean())
subprocess.run(['convert'] + pgms + ['-type', 'Grayscale', '-depth', '8', '-compress', 'none',
                                    '%s/bands.tif' % folder], check=True)
)";

struct CalcFrameHooksTest : ::testing::Test, PaneOnDocument<CBendingPane> {
    void SetUp() override
    {
        theProcessParams.smothing_c_and_a = 0;
        pane.m_params = doc->m_params;
        pane.m_params.scale = 0.001;  // pixels
        pane.m_params.nspan = 1;
        pane.m_params.trace_equidivision = 0;
        BendingItem(pane.m_params) = BEND_BRIGHTNESS;
        BendingForm(pane.m_params) = 2;
        pane.m_params.trimming = 4;
        doc->m_strInputDir = (dir / "images").string() + "/";
        fs::create_directories(dir / "images");
    }
    void TearDown() override { theProcessParams.average_along_flagellum = 1; }
    std::vector<std::string> WrittenLines()
    {
        std::vector<std::string> lines;
        const std::string text = testsupport::ReadFile(dir / "r.csv");
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos;
             start = end + 2)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }
    static std::vector<double> Numbers(const std::string& line)
    {
        std::vector<double> v;
        std::istringstream in(line);
        for (std::string cell; std::getline(in, cell, ',');)
            v.push_back(std::stod(cell));
        return v;
    }
};

}  // namespace

TEST_F(CalcFrameHooksTest, BendingBrightnessOverStackPagesGoesThroughTheViewsBrightnessHook)
{
    REQUIRE_TOOL("convert");
    REQUIRE_PYTHON_MODULE("numpy");
    const auto made = testsupport::RunPython(kWriteBands, {(dir / "images").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<std::vector<double>> levels;  // per frame: five point levels, the head's mean
    {
        std::istringstream lines(made.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream in(line);
            levels.emplace_back();
            for (double v; in >> v;)
                levels.back().push_back(v);
        }
    }
    ASSERT_EQ(levels.size(), 3u) << made.out;

    CCiliaViewLogic view(*doc);
    BrightnessHookWatch watch(*doc);
    // Rows on pages 1 and 2: the chain points in the middle of the bands.
    for (int page : {1, 2}) {
        CRowRecord& row = AddRow(page, true, "bands.tif");
        SetChain(row, {{10, 10}, {10, 20}, {10, 30}, {10, 40}, {10, 50}});
        SetReference(row, {30, 16}, {30, 23});
    }

    // Listed along the flagellum: I(s) of each frame is the level at each point.
    theProcessParams.average_along_flagellum = 0;
    ASSERT_TRUE(Press(&CBendingPane::OnCalculate, "r.csv"));
    EXPECT_EQ(watch.brightnessSteps, 2);
    EXPECT_EQ(watch.otherSteps, 0);
    std::vector<std::string> lines = WrittenLines();
    const auto header = std::find(lines.begin(), lines.end(), "s(t=1),I(t=1),s(t=2),I(t=2)");
    ASSERT_NE(header, lines.end());
    // The course is laid out in steps of one pixel of arc: the points sit at s = 0, 10 .. 40.
    int seen = 0;
    for (auto line = header + 1; line != lines.end(); ++line) {
        const std::vector<double> v = Numbers(*line);
        ASSERT_EQ(v.size(), 4u) << *line;
        const double j = v[0] / 10.0;
        if (j != std::floor(j) || j > 4)
            continue;
        ++seen;
        EXPECT_EQ(v[1], levels[1][std::size_t(j)]) << *line;
        EXPECT_EQ(v[3], levels[2][std::size_t(j)]) << *line;
    }
    EXPECT_EQ(seen, 5);

    // Averaged: the flagellum's mean and the head's line mean per frame.
    fs::remove(dir / "r.csv");
    theProcessParams.average_along_flagellum = 1;
    ASSERT_TRUE(Press(&CBendingPane::OnCalculate, "r.csv"));
    EXPECT_EQ(watch.brightnessSteps, 4);
    lines = WrittenLines();
    const std::size_t at = lines.size() - 3;
    ASSERT_EQ(lines.at(at), "frame no.,flagellum,head");
    for (int page : {1, 2}) {
        const std::vector<double> v = Numbers(lines.at(at + std::size_t(page)));
        ASSERT_EQ(v.size(), 3u);
        const std::vector<double>& l = levels[std::size_t(page)];
        EXPECT_EQ(v[0], page);
        EXPECT_NEAR(v[1], (l[0] + l[1] + l[2] + l[3] + l[4]) / 5.0, 1e-9);
        EXPECT_NEAR(v[2], l[5], 1e-9);
    }
    for (const auto& m : ui.messages)
        ADD_FAILURE() << m.text;
}

namespace {

struct DrawnFigureHooksTest : ::testing::Test, PaneOnDocument<CFigurePane> {
    void TearDown() override
    {
        theCalcSettings.m_nBrightnessForm = 0;
        theCalcSettings.m_bRatiometry = 0;
        theCalcSettings.m_bXRealSize = 0;
        g_ratioOffset = Vec2(0.0, 0.0);
    }
};

}  // namespace

// Profiles of a line on two stack pages, each against its copy moved into the other half of
// the frame, x in real length: the profiles hook measures every page, with the pane's own
// scale (not the document's) for the x values.
TEST_F(DrawnFigureHooksTest, RatioProfilesOverStackPagesGoThroughTheViewsProfilesHook)
{
    REQUIRE_TOOL("convert");
    REQUIRE_PYTHON_MODULE("numpy");
    fs::create_directories(dir / "images");
    // Pages of a left and a right half of random levels; printed: the ratio right / left.
    const auto made = testsupport::RunPython(R"(
import subprocess, sys
import numpy as np
folder = sys.argv[1]
rng = np.random.default_rng(8)
pgms = []
for k in range(3):
    a = np.empty((48, 64), dtype=np.uint8)
    left, right = rng.integers(20, 250, size=2)
    a[:, :32], a[:, 32:] = left, right
    pgms.append('%s/f%d.pgm' % (folder, k))
    open(pgms[-1], 'wb').write(b'P5 64 48 255\n' + a.tobytes())
    print('%.17g' % (a[24, 40] / a[24, 10]))
subprocess.run(['convert'] + pgms + ['-type', 'Grayscale', '-depth', '8', '-compress', 'none',
                                    '%s/s.tif' % folder], check=True)
)",
                                             {(dir / "images").string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<double> ratios;
    {
        std::istringstream in(made.out);
        for (double v; in >> v;)
            ratios.push_back(v);
    }
    ASSERT_EQ(ratios.size(), 3u);

    CCiliaViewLogic view(*doc);
    ProfileHookCount watch(*doc);
    for (int page : {2, 1}) {
        CRowRecord& row = AddRow(page, true, "s.tif");
        row.m_lines = {CPointRun{{Vec2(10000, 5000), Vec2(30000, 5000)}}};
    }
    doc->m_params.scale = 0.001;
    pane.m_params.scale = 0.002;
    theCalcSettings.m_nBrightnessForm = 1;
    theCalcSettings.m_bRatiometry = 1;
    theCalcSettings.m_bXRealSize = 1;
    g_ratioOffset = Vec2(0.0, 32000.0);  // 32 pixels along the line's second coordinate
    std::string folder = (dir / "images").string() + "/";
    doc->m_bFrameRunFlag = 1;
    CalcColumnList out;
    std::vector<CRowRecord*> rows;
    for (const auto& row : doc->m_rowList)
        rows.push_back(row.get());
    ASSERT_EQ(pane.MeasureImageFrames(out, rows, folder, MEASURE_LINES, PROFILE_LIST, 0), 1);
    EXPECT_EQ(watch.steps, 2);
    EXPECT_EQ(doc->m_params.scale, 0.001);
    // An x column and a profile column per page, in the order of the rows.
    ASSERT_EQ(out.size(), 4u) << testing::PrintToString(Names(out));
    for (std::size_t r = 0; r < 2; ++r) {
        const CCalcColumn& x = out[2 * r];
        const CCalcColumn& y = out[2 * r + 1];
        ASSERT_GE(y.Count(), 20);
        ASSERT_EQ(x.Count(), y.Count());
        for (int k = 0; k < y.Count(); ++k) {
            EXPECT_NEAR(x.m_values[k], 2.0 * k, 1e-9) << k;
            EXPECT_NEAR(y.m_values[k], ratios[r == 0 ? 2 : 1], 1e-9) << k;
        }
    }
    for (const auto& m : ui.messages)
        ADD_FAILURE() << m.text;
}
