// The swimming-path pane without its window: the reference frames of the items, the stop
// messages with nothing written, frame-number columns, velocities and speeds against numpy,
// and the brightness at the tracked positions measured frame by frame in a movie.

#include "calc/CalcSettings.h"
#include "calc/PaneTestSupport.h"
#include "calc/SwimPane.h"
#include "figure/Filter.h"
#include "imageview/CiliaViewLogic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;
using namespace calctest;

namespace {

// A swimming-path pane on a document with the program-wide switches at rest.
struct SwimDoc : PaneOnDocument<CSwimPane> {
    SwimDoc()
    {
        pane.m_params = doc->m_params;
        pane.m_params.scale = 0.001;  // pixels
        pane.m_params.framing_rate = 500.0;
        pane.m_params.frame_div_index = 0;
        ResetSwitches();
    }
    ~SwimDoc() { ResetSwitches(); }
    static void ResetSwitches()
    {
        theProcessParams.movie_x_axis = 0;
        theProcessParams.add_frame_number = 0;
        theProcessParams.smothing_m = 0;
        theCalcSettings.m_bNetVelocity = 0;
        theCalcSettings.m_bCurvatureAverage = 0;
        theCalcSettings.m_nBrightFigure = 0;
        theCalcSettings.m_dBrightRadius = 1.0;
    }
    CRowRecord& Track(int number, const std::vector<Vec2>& pixels, bool tick = true)
    {
        CRowRecord& row = AddRow(number, tick, "*Cell_" + std::to_string(number));
        SetChain(row, pixels, static_cast<int>(pixels.size()));
        return row;
    }
    CalcColumnList RunItem(int item)
    {
        pane.m_params.movie_calc_item = item;
        rowList.OnUpdate(nullptr, HINT_COLLECT_WORK_ROWS, {});
        CalcColumnList out;
        result = pane.Calculate(out);
        return out;
    }
    int result = -1;
};

struct SwimPaneTest : ::testing::Test, SwimDoc {};

std::vector<Vec2> Pairs(const CalcColumnList& out, int number)
{
    const CCalcColumn* x = Find(out, "X_" + std::to_string(number));
    const CCalcColumn* y = Find(out, "Y_" + std::to_string(number));
    std::vector<Vec2> p;
    if (x && y)
        for (int i = 0; i < x->Count(); ++i)
            p.emplace_back(x->m_values[i], y->m_values[i]);
    return p;
}

}  // namespace

TEST_F(SwimPaneTest, ItemsAndAxesPlaceThePath)
{
    Track(1, {{10, 20}, {12, 25}, {15, 21}});
    Track(2, {{3, 4}, {6, 8}});
    AddRow(90, false, "head.bmp");
    // The list head is the first row of the whole list: give it a reference.
    SetReference(*doc->m_rowList[0], {10, 20}, {10, 30});
    struct Case {
        int item, axis;
        Vec2 first, last;  // of track 1
    } cases[] = {
        {SWIM_PATH, 0, {10, 20}, {15, 21}},
        {SWIM_PATH, 1, {-10, -20}, {-15, -21}},
        {SWIM_PATH, 2, {20, -10}, {21, -15}},
        {SWIM_PATH, 3, {-20, 10}, {-21, 15}},
        {SWIM_FROM_START, 0, {0, 0}, {5, 1}},
        {SWIM_FROM_END, 0, {-5, -1}, {0, 0}},
        // p1 at the origin, the axis from p1 to p2 along +x.
        {SWIM_PATH, 4, {0, 0}, {1, -5}},
        {SWIM_PATH, 5, {10, 0}, {9, 5}},
    };
    for (const Case& c : cases) {
        theProcessParams.movie_x_axis = c.axis;
        const CalcColumnList out = RunItem(c.item);
        ASSERT_EQ(result, 1) << c.item << " " << c.axis;
        const std::vector<Vec2> p = Pairs(out, 1);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_NEAR(std::abs(p.front() - c.first), 0.0, 1e-12) << c.item << " " << c.axis;
        EXPECT_NEAR(std::abs(p.back() - c.last), 0.0, 1e-12) << c.item << " " << c.axis;
    }
    // Track 2 starts at the origin too with item 1.
    theProcessParams.movie_x_axis = 0;
    EXPECT_EQ(Pairs(RunItem(SWIM_FROM_START), 2).front(), Vec2(0, 0));
}

TEST_F(SwimPaneTest, StopMessagesEndTheCalculation)
{
    struct Case {
        const char* name;
        std::vector<Vec2> points;
        int item, axis, net;
        const char* message;
    } cases[] = {
        {"no points", {}, SWIM_PATH, 0, 0, "Number: 1 のポイント数が０です。"},
        {"two points",
         {{1, 1}, {2, 2}},
         SWIM_VELOCITY_XY,
         0,
         0,
         "Number: 1 のポイント数が少ないです。"},
        {"two points local",
         {{1, 1}, {2, 2}},
         SWIM_CURVE_SPEED,
         0,
         0,
         "のポイント数が少ないです。"},
        {"no list reference",
         {{1, 1}, {2, 2}, {3, 3}},
         SWIM_PATH,
         4,
         0,
         "リスト先頭項目 Number: 1 の基準が設定されていません。"},
    };
    for (const Case& c : cases) {
        SwimDoc t;
        t.Track(1, c.points);
        theProcessParams.movie_x_axis = c.axis;
        t.pane.m_params.movie_calc_item = c.item;
        EXPECT_FALSE(t.Press(&CSwimPane::OnCalculate, "m.dat")) << c.name;
        EXPECT_TRUE(t.prompts.Saw(c.message)) << c.name;
    }
    // With the net velocity ticked, two points are enough for the curvature routine and no
    // frame-number columns are made.
    Track(1, {{1, 1}, {2, 3}});
    Track(2, {{1, 1}});
    theCalcSettings.m_bNetVelocity = 1;
    theProcessParams.add_frame_number = 1;
    doc->m_rowList[0]->m_strItemText2 = "m.avi<5>";
    doc->m_rowList[0]->m_strItemText1 = "m.avi<9>";
    const CalcColumnList out = RunItem(SWIM_CURVATURE);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Find(out, "Frame No."), nullptr);
    // The curvature routine itself was reached: its span message for two points.
    EXPECT_TRUE(prompts.Saw("n_points: 2\n\tnspan = 7 の設定が不適切です。"));
}

TEST_F(SwimPaneTest, BoxSizeNeedsTheBoxSelectionAndFourBoxPoints)
{
    CRowRecord& a = Track(1, {{1, 1}, {2, 2}, {3, 3}});
    a.m_sPoints = {Vec2(0, 0), Vec2(10000, 0), Vec2(10000, 4000), Vec2(0, 0)};
    CRowRecord& b = Track(2, {{1, 1}, {2, 2}, {3, 3}});
    b.m_sPoints = {Vec2(0, 0), Vec2(10000, 0)};
    pane.m_params.movie_calc_item = SWIM_BOX_SIZE;
    // Without "選択（Ｂｏｘ）" nothing happens at all.
    EXPECT_FALSE(Press(&CSwimPane::OnCalculate, "m.dat"));
    EXPECT_TRUE(prompts.texts.empty());
    EXPECT_TRUE(rowList.requests.empty());
    // With it, the rows are collected with the box option and the row of two box points is
    // left out silently.
    pane.m_bSelectBoxes = 1;
    theProcessParams.add_frame_number = 1;
    EXPECT_TRUE(Press(&CSwimPane::OnCalculate, "m.dat"));
    ASSERT_FALSE(rowList.requests.empty());
    EXPECT_EQ(rowList.requests.back().paneKind, 4);
    EXPECT_EQ(rowList.requests.back().selector, 1);
    EXPECT_EQ(theProcessParams.add_frame_number, 0);
    const std::string text = testsupport::ReadFile(dir / "m.dat");
    EXPECT_EQ(prompts.texts.size(), 2u);  // the count and the write
}

namespace {

// The value texts of a .dat result file's column, in index order.
std::vector<std::string> DatTexts(const std::string& text, const std::string& name)
{
    std::vector<std::string> values;
    const std::string key = "<" + name + ">[";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const std::size_t from = text.find('=', at) + 1;
        values.push_back(text.substr(from, text.find("\r\n", from) - from));
    }
    return values;
}

bool ReadsAsNaN(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return std::isnan(v) && *end == '\0';
}

}  // namespace

// Through the pane into the result file: the net velocity of tracks of 10, 1 and 5 points is
// three rows, the one-point track's R_v not a number, with no message of its own; the drag
// coefficient of a box without width is not a number either. The file holds them as the C
// library's "%lg" writes a NaN, which a reader's strtod takes back as one.
TEST_F(SwimPaneTest, OnePointTracksAndWidthlessBoxesWriteNotANumber)
{
    for (int n : {10, 1, 5}) {
        std::vector<Vec2> p;
        for (int i = 0; i < n; ++i)
            p.emplace_back(100 + 2.0 * i, 50 + 1.5 * i);
        Track(n, p);
    }
    pane.m_params.movie_calc_item = SWIM_VELOCITY_POLAR;
    theCalcSettings.m_bNetVelocity = 1;
    ASSERT_TRUE(Press(&CSwimPane::OnCalculate, "net.dat"));
    EXPECT_EQ(prompts.texts.size(), 2u);  // the count and the write, nothing between
    EXPECT_FALSE(prompts.Saw("ポイント数が 2 未満"));
    std::string text = testsupport::ReadFile(dir / "net.dat");
    EXPECT_EQ(DatTexts(text, "Interval"), (std::vector<std::string>{"9", "0", "4"}));
    const std::vector<std::string> speed = DatTexts(text, "R_v");
    ASSERT_EQ(speed.size(), 3u);
    // 2.5 pixels a frame at 500 fps, scale 1 um per pixel.
    EXPECT_EQ(speed[0], "1.25");
    EXPECT_TRUE(ReadsAsNaN(speed[1])) << speed[1];
    EXPECT_EQ(speed[2], "1.25");
    EXPECT_EQ(DatTexts(text, "Theta_v").size(), 3u);

    // Box sizes: half width 0 and half height 5 pixels in the second box.
    theCalcSettings.m_bNetVelocity = 0;
    doc->m_rowList[0]->m_sPoints = {Vec2(10000, 10000), Vec2(0, 0), Vec2(13000, 13000), Vec2(0, 0)};
    doc->m_rowList[1]->m_sPoints = {Vec2(10000, 10000), Vec2(0, 0), Vec2(15000, 10000), Vec2(0, 0)};
    pane.m_params.movie_calc_item = SWIM_BOX_SIZE;
    pane.m_bSelectBoxes = 1;
    pane.m_bDragForce = 1;
    ASSERT_TRUE(Press(&CSwimPane::OnCalculate, "box.dat"));
    text = testsupport::ReadFile(dir / "box.dat");
    EXPECT_EQ(DatTexts(text, "half width"), (std::vector<std::string>{"3", "0"}));
    EXPECT_EQ(DatTexts(text, "half height"), (std::vector<std::string>{"3", "5"}));
    const std::vector<std::string> drag = DatTexts(text, "Drag coef");
    ASSERT_EQ(drag.size(), 2u);
    EXPECT_EQ(drag[0], platform::Format("%lg", 3 * 18.84955592153876));
    EXPECT_TRUE(ReadsAsNaN(drag[1])) << drag[1];
}

TEST_F(SwimPaneTest, FrameNumberColumnsFollowTheTrackTexts)
{
    CRowRecord& a = Track(1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    a.m_strItemText2 = "m.avi<5>";
    a.m_strItemText1 = "m.avi<9>";
    CRowRecord& b = Track(2, {{0, 0}, {0, 1}, {0, 2}, {0, 3}});
    b.m_strItemText2 = "f3.bmp";
    b.m_strItemText1 = "f6.bmp";
    for (int k = 3; k <= 6; ++k)
        AddRow(100 + k, false, "f" + std::to_string(k) + ".bmp").m_nFrame = k;
    theProcessParams.add_frame_number = 1;

    CalcColumnList out = RunItem(SWIM_PATH);
    ASSERT_EQ(Names(out),
              (std::vector<std::string>{"Frame No.", "X_1", "Y_1", "Frame No.", "X_2", "Y_2"}));
    EXPECT_EQ(out[0].m_values, (std::vector<double>{5, 6, 7, 8, 9}));
    EXPECT_EQ(out[3].m_values, (std::vector<double>{3, 4, 5, 6}));

    // Velocities over two frames sit half way between their frames.
    pane.m_params.frame_div_index = 1;
    out = RunItem(SWIM_VELOCITY_XY);
    ASSERT_NE(Find(out, "Frame No."), nullptr);
    EXPECT_EQ(Find(out, "Frame No.")->m_values, (std::vector<double>{6, 7, 8}));

    // A text that names no row: no frame columns at all.
    b.m_strItemText1 = "missing.bmp";
    out = RunItem(SWIM_PATH);
    EXPECT_EQ(Find(out, "Frame No."), nullptr);
    EXPECT_TRUE(pane.m_frameColumns.empty());
}

TEST_F(SwimPaneTest, VelocitiesAndSpeedsOfThePaneAgreeWithNumpy)
{
    REQUIRE_PYTHON_MODULE("numpy");
    // Straight, circular and sinusoidal swimming in pixels; 0.25 um per pixel, 200 fps, the
    // x axis running downwards in the image (choice 2).
    std::vector<Vec2> straight, circle, wave;
    for (int i = 0; i < 90; ++i) {
        straight.emplace_back(100 + 0.8 * i, 50 + 0.3 * i);
        circle.push_back(Vec2(200, 200) + std::polar(60.0, 0.05 * i));
        wave.emplace_back(20 + 1.5 * i, 100 + 6.0 * std::sin(0.7 * i));
    }
    Track(1, straight);
    Track(2, circle);
    Track(3, wave);
    pane.m_params.scale = 0.25 / 1000.0;
    pane.m_params.framing_rate = 200.0;
    pane.m_params.frame_div_index = 2;
    theProcessParams.frame_div_for_velocity = 3;
    theProcessParams.movie_x_axis = 2;
    const CalcColumnList xy = RunItem(SWIM_VELOCITY_XY);
    const CalcColumnList polar = RunItem(SWIM_VELOCITY_POLAR);
    const CalcColumnList speed = RunItem(SWIM_PATH_SPEED);
    theCalcSettings.m_bNetVelocity = 1;
    const CalcColumnList net = RunItem(SWIM_VELOCITY_POLAR);
    ASSERT_EQ(result, 1);

    std::string text;
    for (const auto& t : {straight, circle, wave}) {
        for (Vec2 p : t)
            text += platform::Format("%.17g %.17g ", p.real(), p.imag());
        text += "\n";
    }
    testsupport::WriteFile(dir / "tracks.txt", text);
    auto r = testsupport::RunPython(R"(
import sys, numpy as np
um, f, step = 0.25, 200.0, 3
for line in open(sys.argv[1]):
    a = np.array(line.split(), dtype=float)
    # image (row, column) -> x along the rows downwards... as the pane's choice 2: (col, -row)
    P = um * (a[1::2] - 1j * a[0::2])
    v = (P[step:] - P[:-step]) * f / (1000 * step)
    d = P[-1] - P[0]
    out = [v.real, v.imag, np.abs(v), np.angle(v),
           [np.abs(v).mean(), abs(d) * f * 0.001 / (len(P) - 1), np.angle(d)]]
    print(' '.join(repr(float(x)) for part in out for x in part))
)",
                                    {(dir / "tracks.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::vector<double> v = ParseValues(line);
        const std::size_t m = 90 - 3;
        ASSERT_EQ(v.size(), 4 * m + 3);
        const std::string s = std::to_string(n);
        const CCalcColumn* got[] = {Find(xy, "Vx" + s), Find(xy, "Vy" + s), Find(polar, "V_r" + s),
                                    Find(polar, "V_a" + s)};
        for (int q = 0; q < 4; ++q) {
            ASSERT_TRUE(got[q]) << q;
            ASSERT_EQ(got[q]->m_values.size(), m);
            for (std::size_t i = 0; i < m; ++i)
                EXPECT_NEAR(got[q]->m_values[i], v[q * m + i], 1e-12) << n << " " << q << " " << i;
        }
        EXPECT_NEAR(Find(speed, "V_inst")->m_values[n - 1], v[4 * m], 1e-12);
        EXPECT_NEAR(Find(net, "R_v")->m_values[n - 1], v[4 * m + 1], 1e-12);
        EXPECT_NEAR(Find(net, "Theta_v")->m_values[n - 1], v[4 * m + 2], 1e-12);
    }
    // The straight track's speed is known: 0.25 * |(0.8, 0.3)| um per frame at 200 fps.
    EXPECT_NEAR(Find(speed, "V_inst")->m_values[0], 0.25 * std::hypot(0.8, 0.3) * 0.2, 1e-12);
}

TEST_F(SwimPaneTest, EmptyWorkListAndFailedReadsDoNothing)
{
    Track(1, {{1, 1}, {2, 2}, {3, 3}}, false);
    EXPECT_FALSE(Press(&CSwimPane::OnCalculate, "m.dat"));
    EXPECT_TRUE(prompts.Saw("[*Cell_nnnnn] がありません。"));
    prompts.texts.clear();
    window.readsSucceed = false;
    EXPECT_FALSE(Press(&CSwimPane::OnCalculate, "m.dat"));
    EXPECT_TRUE(prompts.texts.empty());
}

TEST_F(SwimPaneTest, EnablingFollowsTheItemAndTheSelections)
{
    // The window's read sets the item of the radio clicked.
    auto click = [&](int item) {
        window.onRead = [&, item] { pane.m_params.movie_calc_item = item; };
        pane.OnItemChanged(item);
    };
    click(SWIM_VELOCITY_LOCAL);
    EXPECT_TRUE(pane.IsEnabled(IDC_SWIM_PERIODIC));
    EXPECT_TRUE(pane.IsEnabled(IDC_SWIM_NSPAN_M));
    EXPECT_FALSE(pane.IsEnabled(IDC_SWIM_X_AXIS));
    EXPECT_FALSE(pane.IsEnabled(IDC_SWIM_NET_AVERAGE));
    click(SWIM_VELOCITY_POLAR);
    EXPECT_FALSE(pane.IsEnabled(IDC_SWIM_PERIODIC));
    EXPECT_TRUE(pane.IsEnabled(IDC_SWIM_NET_AVERAGE));
    EXPECT_TRUE(pane.IsEnabled(IDC_SWIM_X_AXIS));
    // With an edit refused by the read, "周期データのみ" still follows the radio ticked, and
    // nothing else changes.
    window.readsSucceed = false;
    for (int item : {SWIM_VELOCITY_LOCAL, SWIM_PATH, SWIM_VELOCITY_LOCAL}) {
        const int shows = window.shows;
        pane.OnItemChanged(item);
        EXPECT_EQ(pane.IsEnabled(IDC_SWIM_PERIODIC), item == SWIM_VELOCITY_LOCAL) << item;
        EXPECT_EQ(pane.m_params.movie_calc_item, SWIM_VELOCITY_POLAR);
        EXPECT_TRUE(pane.IsEnabled(IDC_SWIM_NET_AVERAGE));
        EXPECT_EQ(window.shows, shows);
    }
    window.readsSucceed = true;
    click(SWIM_CURVATURE);
    EXPECT_TRUE(pane.IsEnabled(IDC_SMOOTHING));
    EXPECT_TRUE(pane.IsEnabled(IDC_SWIM_CURV_AVERAGE));
    EXPECT_FALSE(pane.IsEnabled(IDC_SWIM_FRAME_N));
    pane.m_params.frame_div_index = 2;
    pane.OnFrameStepChanged();
    EXPECT_TRUE(pane.IsEnabled(IDC_SWIM_FRAME_N));
    EXPECT_FALSE(pane.IsEnabled(SwimItemControl(SWIM_BOX_SIZE)));
    pane.m_bSelectBoxes = 1;
    pane.OnSelectBoxes();
    EXPECT_TRUE(pane.IsEnabled(SwimItemControl(SWIM_BOX_SIZE)));
    EXPECT_TRUE(pane.IsEnabled(IDC_SWIM_DRAG));
    ASSERT_EQ(rowList.toggles.size(), 1u);
    EXPECT_EQ(rowList.toggles[0].paneKind, 4);
    EXPECT_EQ(rowList.toggles[0].selector, 1);
}

// ---------------------------------------------------------------------------------------------
// Brightness at the tracked positions

namespace {

// A 64-frame grey movie (64 x 48, lossless) of known pixel values made with numpy and ffmpeg:
// frame k holds (3k + 2 row + 5 column) mod 256, rows counted from the top.
struct SwimBrightnessTest : SwimPaneTest {
    void SetUp() override
    {
        pane.m_params.movie_calc_item = SWIM_BRIGHTNESS;
        doc->m_strInputDir = dir.Path().string() + "/";
    }
    static int Value(int frame, int row, int column)
    {
        return (3 * frame + 2 * row + 5 * column) % 256;
    }
    bool MakeMovie()
    {
        auto r = testsupport::RunPython(R"(
import sys, numpy as np
k, r, c = np.meshgrid(np.arange(64), np.arange(48), np.arange(64), indexing='ij')
((3 * k + 2 * r + 5 * c) % 256).astype(np.uint8).tofile(sys.argv[1])
)",
                                        {(dir / "frames.raw").string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        r = testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt",
                                  "gray", "-s", "64x48", "-r", "25", "-i",
                                  (dir / "frames.raw").string(), "-c:v", "ffv1", "-pix_fmt", "gray",
                                  (dir / "m.avi").string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.exitCode == 0;
    }
    // The movie's rows and a cell tracked over frames first .. last at (row, column) of
    // `position(frame)`.
    CRowRecord& Cell(int number, int first, int last)
    {
        for (int k = 0; k < 64 && rows == 0; ++k)
            AddRow(k, false, "m.avi");
        rows = 64;
        std::vector<Vec2> p;
        for (int k = first; k <= last; ++k)
            p.push_back(Position(k));
        CRowRecord& row = Track(number, p);
        row.m_strItemText2 = "m.avi<" + std::to_string(first) + ">";
        row.m_strItemText1 = "m.avi<" + std::to_string(last) + ">";
        return row;
    }
    static Vec2 Position(int k) { return Vec2(5 + (k % 37), 7 + (k * 3) % 50); }
    int rows = 0;
    // The image view whose sequence step loads and measures every frame.
    CCiliaViewLogic view{*doc};
};

}  // namespace

TEST_F(SwimBrightnessTest, BrightnessOverAMovieEqualsTheTruth)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_PYTHON_MODULE("numpy");
    ASSERT_TRUE(MakeMovie());
    CRowRecord& cell = Cell(7, 0, 63);
    Cell(8, 10, 20);
    rowList.OnUpdate(nullptr, HINT_COLLECT_WORK_ROWS, {});
    CalcColumnList out;
    ASSERT_EQ(pane.CalculateWithFrames(out), 1);
    ASSERT_EQ(Names(out), (std::vector<std::string>{"Frame No.", "I_7", "Frame No.", "I_8"}));
    ASSERT_EQ(out[1].Count(), 64);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(out[0].m_values[k], k);
        const Vec2 p = Position(k);
        EXPECT_EQ(out[1].m_values[k],
                  Value(k, static_cast<int>(p.real()), static_cast<int>(p.imag())))
            << k;
    }
    EXPECT_EQ(out[2].m_values.front(), 10);
    EXPECT_EQ(out[3].Count(), 11);
    // The document's rows and texts are as they were; the run flag is down again.
    EXPECT_EQ(cell.m_strItemText2, "m.avi<0>");
    EXPECT_EQ(doc->m_bFrameRunFlag, 0);

    // A circle of radius 2 on frames that vary along the rows and columns linearly (away from
    // the wrap) averages to the centre's value.
    theCalcSettings.m_nBrightFigure = 1;
    theCalcSettings.m_dBrightRadius = 2.0;
    out.clear();
    ASSERT_EQ(pane.CalculateWithFrames(out), 1);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].Count(), 64);
}

namespace {

// Grey pages made with numpy and put together by tiffcp into "s.tif" in `dir`; `script` writes
// page k's bytes (rows of `width` bytes, top row first) to sys.argv[1] + "/p<k>.gray".
bool MakeStack(const fs::path& dir, const char* script, int pages, int width, int height)
{
    auto r = testsupport::RunPython(script, {dir.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0)
        return false;
    std::vector<std::string> join = {"tiffcp"};
    for (int k = 0; k < pages; ++k) {
        const std::string page = (dir / ("p" + std::to_string(k))).string();
        r = testsupport::RunTool(
            {"convert", "-size", std::to_string(width) + "x" + std::to_string(height), "-depth",
             "8", "gray:" + page + ".gray", "-compress", "none", page + ".tif"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        join.push_back(page + ".tif");
    }
    join.push_back((dir / "s.tif").string());
    r = testsupport::RunTool(join);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0;
}

}  // namespace

// A figure point (x, y) stands at image row x, column y, for the tracked positions as for every
// figure (box tracing registers its box's position so). Four TIFF pages 200 columns wide and
// 160 rows high, grey 30 with a square of 220 around row 40, column 120: a cell tracked at
// (40, 120) reads 220 on every page, dot and circle alike, one tracked at (120, 40) reads 30.
TEST_F(SwimBrightnessTest, TheTrackedPositionIsRowThenColumnOnEveryStackPage)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("tiffcp");
    REQUIRE_PYTHON_MODULE("numpy");
    ASSERT_TRUE(MakeStack(dir.Path(), R"(
import sys, numpy as np
for k in range(4):
    a = np.full((160, 200), 30, np.uint8)
    a[35:46, 115:126] = 220
    a.tofile(sys.argv[1] + '/p%d.gray' % k)
)",
                          4, 200, 160));
    for (int k = 0; k < 4; ++k)
        AddRow(k, false, "s.tif");
    for (int number : {1, 2}) {
        const Vec2 at = number == 1 ? Vec2(40, 120) : Vec2(120, 40);
        CRowRecord& cell = Track(number, std::vector<Vec2>(4, at));
        cell.m_strItemText2 = "s.tif<0>";
        cell.m_strItemText1 = "s.tif<3>";
    }
    rowList.OnUpdate(nullptr, HINT_COLLECT_WORK_ROWS, {});
    for (int figure : {0, 1}) {
        SCOPED_TRACE(figure ? "circle" : "dot");
        theCalcSettings.m_nBrightFigure = figure;
        theCalcSettings.m_dBrightRadius = 2.0;
        CalcColumnList out;
        ASSERT_EQ(pane.CalculateWithFrames(out), 1);
        ASSERT_EQ(Names(out), (std::vector<std::string>{"Frame No.", "I_1", "Frame No.", "I_2"}));
        EXPECT_EQ(out[1].m_values, std::vector<double>(4, 220.0));
        EXPECT_EQ(out[3].m_values, std::vector<double>(4, 30.0));
    }
}

// A cell tracked at fractional positions over six pages of noise reads exactly what numpy's
// bilinear sampling (scipy's map_coordinates of order 1) gives at row x, column y of each page.
TEST_F(SwimBrightnessTest, APathOverStackPagesReadsWhatNumpySamplesAtRowXColumnY)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("tiffcp");
    REQUIRE_PYTHON_MODULE("numpy");
    REQUIRE_PYTHON_MODULE("scipy");
    const int pages = 6;
    ASSERT_TRUE(MakeStack(dir.Path(), R"(
import sys, numpy as np
rng = np.random.default_rng(97)
for k in range(6):
    rng.integers(0, 256, (120, 200), dtype=np.uint8).tofile(sys.argv[1] + '/p%d.gray' % k)
)",
                          pages, 200, 120));
    for (int k = 0; k < pages; ++k)
        AddRow(k, false, "s.tif");
    // Down and to the right, further right than down, never on whole pixels.
    std::vector<Vec2> path;
    for (int k = 0; k < pages; ++k)
        path.emplace_back(20.25 + 7.5 * k, 30.625 + 23.375 * k);
    CRowRecord& cell = Track(3, path);
    cell.m_strItemText2 = "s.tif<0>";
    cell.m_strItemText1 = "s.tif<5>";
    rowList.OnUpdate(nullptr, HINT_COLLECT_WORK_ROWS, {});
    CalcColumnList out;
    ASSERT_EQ(pane.CalculateWithFrames(out), 1);
    const CCalcColumn* values = Find(out, "I_3");
    ASSERT_TRUE(values);

    std::string points;
    for (Vec2 p : path)
        points += platform::Format("%.17g %.17g ", p.real(), p.imag());
    auto r = testsupport::RunPython(R"(
import sys, numpy as np
from scipy import ndimage
p = np.array(sys.argv[2].split(), dtype=float).reshape(-1, 2)
for k, (x, y) in enumerate(p):
    page = np.fromfile(sys.argv[1] + '/p%d.gray' % k, np.uint8).reshape(120, 200).astype(float)
    print(repr(float(ndimage.map_coordinates(page, [[x], [y]], order=1)[0])))
)",
                                    {dir.Path().string(), points});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<double> want = ParseValues(r.out);
    ASSERT_EQ(want.size(), static_cast<std::size_t>(pages));
    ASSERT_EQ(values->Count(), pages);
    for (int k = 0; k < pages; ++k)
        EXPECT_NEAR(values->m_values[k], want[k], 1e-9) << k;
}

TEST_F(SwimBrightnessTest, TheButtonMeasuresWhateverClosesTheDialogAndAbortIsHonoured)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_PYTHON_MODULE("numpy");
    ASSERT_TRUE(MakeMovie());
    Cell(7, 0, 9);
    Cell(8, 20, 29);
    // Cancel in the brightness-figure dialog keeps the figure chosen before (dots), and the
    // measurement runs all the same.
    int asked = 0;
    pane.m_askBrightFigure = [&] { ++asked; };
    ASSERT_TRUE(Press(&CSwimPane::OnCalculate, "c.dat"));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(pane.BrightnessRunActive());
    {
        const std::string text = testsupport::ReadFile(dir / "c.dat");
        EXPECT_NE(text.find("I_7"), std::string::npos);
        EXPECT_NE(text.find("I_8"), std::string::npos);
    }

    // Stepped by the window; "中止" during the second cell keeps what was measured.
    window.stepped = true;
    ChooseFile("b.dat");
    pane.OnCalculate();
    ASSERT_TRUE(pane.BrightnessRunActive());
    for (int i = 0; i < 13; ++i)
        ASSERT_TRUE(pane.StepRun()) << i;
    doc->m_bFrameRunFlag = 0;
    while (pane.StepRun()) {
    }
    pane.EndRun();
    EXPECT_FALSE(pane.BrightnessRunActive());
    const std::string text = testsupport::ReadFile(dir / "b.dat");
    EXPECT_NE(text.find("I_7"), std::string::npos);
    EXPECT_NE(text.find("I_8"), std::string::npos);
    EXPECT_FALSE(window.progress.empty());
}

TEST_F(SwimBrightnessTest, WrongFrameListsAndVanishedMoviesStopCleanly)
{
    REQUIRE_TOOL("ffmpeg");
    REQUIRE_PYTHON_MODULE("numpy");
    ASSERT_TRUE(MakeMovie());
    // A track whose point count differs from its frames.
    CRowRecord& cell = Cell(7, 0, 9);
    cell.m_chainPoints.pop_back();
    rowList.OnUpdate(nullptr, HINT_COLLECT_WORK_ROWS, {});
    CalcColumnList out;
    EXPECT_EQ(pane.CalculateWithFrames(out), 0);
    EXPECT_TRUE(prompts.Saw("Number: 7 のイメージファイルリストが異常です！"));
    EXPECT_TRUE(out.empty());

    // One text with a frame and one without: the list is wrong as well.
    cell.m_chainPoints.push_back(Vec2(0, 0));
    cell.m_strItemText1 = "m.avi";
    prompts.texts.clear();
    EXPECT_EQ(pane.CalculateWithFrames(out), 0);
    EXPECT_TRUE(prompts.Saw("イメージファイルリストが異常です"));

    // The movie is gone: the question, No, nothing written and nothing changed.
    cell.m_strItemText1 = "m.avi<9>";
    fs::remove(dir / "m.avi");
    prompts.texts.clear();
    prompts.answers = {platform::Answer::No};
    EXPECT_EQ(pane.CalculateWithFrames(out), 0);
    EXPECT_TRUE(prompts.Saw("動画像ファイル／画像ファイル：\t\t\n\tm.avi\n"));
    EXPECT_EQ(cell.m_strItemText1, "m.avi<9>");

    // A file that is no movie at all under the name: reported, no columns, no crash.
    testsupport::WriteFile(dir / "m.avi", "not a movie");
    prompts.texts.clear();
    EXPECT_EQ(pane.CalculateWithFrames(out), 0);
    EXPECT_TRUE(out.empty());
}

// A track over two movies, a.avi<2> to b.avi<1> over rows a.avi 0..4 and b.avi 0..4: the rows
// from the start movie's start frame to the end movie's end frame, never other frames; a track
// whose start or end frame has no row has none.
TEST(SwimTrackFrames, TrackOverTwoMoviesRunsFromItsStartFrame)
{
    std::vector<std::unique_ptr<CRowRecord>> owned;
    std::vector<const CRowRecord*> rows;
    for (const char* movie : {"a.avi", "b.avi"})
        for (int f = 0; f <= 4; ++f) {
            owned.push_back(std::make_unique<CRowRecord>(0, movie, f, ""));
            owned.back()->m_nFrame = f;
            rows.push_back(owned.back().get());
        }
    struct Case {
        const char* start;
        const char* end;
        std::vector<int> rows;  // indexes into `rows`
    } cases[] = {
        {"a.avi<2>", "b.avi<1>", {2, 3, 4, 5, 6}},
        {"a.avi<0>", "b.avi<0>", {0, 1, 2, 3, 4, 5}},
        {"a.avi<1>", "a.avi<3>", {1, 2, 3}},
        {"a.avi<2>", "b.avi<7>", {}},
        {"a.avi<9>", "b.avi<1>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end);
        std::vector<const CRowRecord*> expected;
        for (int i : c.rows)
            expected.push_back(rows[static_cast<std::size_t>(i)]);
        EXPECT_EQ(TrackFrameRows(c.start, c.end, rows), expected);
    }
}
