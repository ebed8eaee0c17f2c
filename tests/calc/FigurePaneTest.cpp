// The drawn-figure pane without its window: the kind table and its enabling, the Calculate
// and 描画 flows, the head references, and results against numpy.

#include "calc/CalcSettings.h"
#include "calc/FigureMeasure.h"
#include "calc/FigurePane.h"
#include "calc/PaneTestSupport.h"
#include "calc/ParamFields.h"
#include "calc/RefAxis.h"
#include "figure/Filter.h"
#include "figure/ToolTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;
using namespace calctest;

namespace {

// Runs CFigurePane against the document that PaneOnDocument sets up; the tests use its pane, doc,
// prompts, rowList, dir, AddRow, SetReference and Press directly.
struct FigurePaneTest : ::testing::Test, PaneOnDocument<CFigurePane> {
    void SetUp() override
    {
        // The document's parameters are copied first and only these are overridden, so every test
        // starts from the same reference settings and the STACK_ALL layout.
        pane.m_params = doc->m_params;
        pane.m_params.scale = 0.001;  // pixels
        pane.m_params.reference_option = 3;
        pane.m_params.reference_origin = 9;
        pane.m_params.output_stack = STACK_ALL;
    }
    void Choose(int kind, int item)
    {
        FigureKind(pane.m_params) = kind;
        FigureItem(pane.m_params) = item;
        // UpdateControls may replace an item the kind does not offer, and it sets m_nToolId, as
        // the first test checks.
        pane.UpdateControls();
    }
    static CPointRun Run(std::initializer_list<Vec2> pixels)
    {
        CPointRun run;
        for (Vec2 p : pixels)
            run.m_points.push_back(p * 1000.0);
        return run;
    }
    bool Calculate(const std::string& file = "f.csv")
    {
        // Press runs the handler with the given result file name; the tests expect false wherever
        // the flow stops or is cancelled.
        return Press(&CFigurePane::OnCalculate, file);
    }
};

}  // namespace

TEST_F(FigurePaneTest, KindsOfferTheirItemsAndFallBack)
{
    // Each case gives a kind, an item it may not offer, the tool the kind selects and the item
    // left after UpdateControls.
    const struct {
        int kind;
        int item;
        int tool;
        int itemAfter;
    } cases[] = {
        {8, FIG_AREA, ID_FIG_CHAIN, FIG_LENGTH},         // triangle: area -> length
        {0, FIG_PERIOD, ID_FIG_DOT, FIG_START_POINT},    // point: period -> start point
        {7, FIG_HEIGHT, ID_FIG_CHAIN, FIG_LENGTH},       // chain: fallback 2
        {2, FIG_RATIO, ID_FIG_BOX, FIG_RATIO},           // box keeps the ratio
        {3, FIG_BRIGHTNESS_PROFILE, ID_FIG_ELLIPSE, 0},  // ellipse: no profile
        {6, FIG_COUNT, ID_FIG_LREF, FIG_START_POINT},    // reference line: no count
        {5, FIG_WIDTH, ID_FIG_HSHAPE, FIG_WIDTH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Choose(c.kind, c.item);
        EXPECT_EQ(pane.m_nToolId, c.tool);
        EXPECT_EQ(FigureItem(pane.m_params), c.itemAfter);
    }
    // Kind 6 disables the count and %N items but keeps the brightness total; kind 1 enables %N but
    // not area.
    Choose(6, 0);
    EXPECT_FALSE(pane.IsEnabled(FigureItemControl(FIG_COUNT)));
    EXPECT_FALSE(pane.IsEnabled(IDC_FIG_ITEM_PERCENT));
    EXPECT_TRUE(pane.IsEnabled(FigureItemControl(FIG_BRIGHTNESS_TOTAL)));
    Choose(1, 0);
    EXPECT_TRUE(pane.IsEnabled(IDC_FIG_ITEM_PERCENT));
    EXPECT_FALSE(pane.IsEnabled(FigureItemControl(FIG_AREA)));
}

TEST_F(FigurePaneTest, BrightnessControlsFollowTheItem)
{
    // theFilter is global, so this test sets it here and restores it at the end.
    theFilter.m_enabled = 0;
    // With the filter off, a brightness item enables the filter check and the line width but not
    // the weight; smoothing is enabled only for the profile item.
    Choose(1, FIG_BRIGHTNESS_MEAN);
    EXPECT_TRUE(pane.IsEnabled(IDC_FILTER_ON));
    EXPECT_FALSE(pane.IsEnabled(IDC_FILTER_WEIGHT));
    EXPECT_FALSE(pane.IsEnabled(IDC_SMOOTHING));
    EXPECT_TRUE(pane.IsEnabled(IDC_FIG_LINE_WIDTH));
    theFilter.m_enabled = 1;
    pane.OnFilterCheck();
    EXPECT_TRUE(pane.IsEnabled(IDC_FILTER_WEIGHT));
    Choose(1, FIG_BRIGHTNESS_PROFILE);
    EXPECT_TRUE(pane.IsEnabled(IDC_SMOOTHING));
    Choose(1, FIG_LENGTH);
    for (int id : {int(IDC_FILTER_ON), int(IDC_FILTER_WEIGHT), int(IDC_SMOOTHING),
                   int(IDC_FIG_LINE_WIDTH)})
        EXPECT_FALSE(pane.IsEnabled(id)) << id;
    // OnFilterWeight hands 0.5 to the filter, so tap 0 gets it and the sum becomes TapCount() *
    // 0.5 + 1.0.
    pane.m_dFilterWeight = 0.5;
    pane.OnFilterWeight();
    EXPECT_DOUBLE_EQ(theFilter.TapWeight(0), 0.5);
    EXPECT_DOUBLE_EQ(theFilter.WeightSum(), theFilter.TapCount() * 0.5 + 1.0);
    // Putting back weight 1.0 and the disabled filter keeps this global state out of later tests.
    theFilter.SetWeight(1.0);
    theFilter.m_enabled = 0;
}

TEST_F(FigurePaneTest, CalculateCollectsTheKindsRowsAndStopsWithoutThem)
{
    Choose(2, FIG_AREA);
    // With no rows the flow stops at the message after a single row request, which has pane kind 6
    // and the box selector.
    EXPECT_FALSE(Calculate());
    EXPECT_TRUE(prompts.Saw("計算対象図形項目がチェックできませんでした。\n"));
    ASSERT_EQ(rowList.requests.size(), 1u);
    EXPECT_EQ(rowList.requests[0].paneKind, 6);
    EXPECT_EQ(rowList.requests[0].selector, ROWFIG_BOXES);

    // %N asks for ROWFIG_ALL, since its N_all counts every figure of a row.
    Choose(2, FIG_PERCENT);
    Calculate();
    EXPECT_EQ(rowList.requests.back().selector, ROWFIG_ALL);

    // Cancel at the confirmation: no calculation, nothing written.
    AddRow(1).m_boxes.push_back(Run({{0, 0}, {1, 1}, {3, 2}}));
    Choose(2, FIG_AREA);
    // The queued Cancel answers the confirmation that names the checked rows and the head item, so
    // no result file is asked for.
    prompts.answers.push_back(platform::Answer::Cancel);
    EXPECT_FALSE(Calculate());
    EXPECT_TRUE(prompts.Saw("1 items checked.\nHead item: 1\n"));
    EXPECT_TRUE(prompts.resultRequests.empty());
    // With the queue empty, the default answer lets the same calculation finish.
    EXPECT_TRUE(Calculate());
}

TEST_F(FigurePaneTest, DrawStoredAsksTheRowListToDrawTheKind)
{
    // Without rows nothing is drawn, and the message is the same one Calculate shows.
    Choose(2, FIG_AREA);
    pane.OnDrawStored();
    EXPECT_TRUE(prompts.Saw("計算対象図形項目がチェックできませんでした。\n"));
    EXPECT_TRUE(rowList.drawnTools.empty());
    AddRow(1).m_boxes.push_back(Run({{0, 0}, {1, 1}, {3, 2}}));
    pane.OnDrawStored();
    Choose(3, FIG_PERCENT);  // the kind's own code, also for %N
    pane.OnDrawStored();
    // One tool is drawn per call that passed the confirmation: first the box, then the ellipse for
    // %N.
    EXPECT_EQ(rowList.drawnTools, (std::vector<int>{ID_FIG_BOX, ID_FIG_ELLIPSE}));
    EXPECT_EQ(rowList.requests.back().selector, ROWFIG_ELLIPSES);
    // Cancel at the confirmation draws nothing more.
    prompts.answers.push_back(platform::Answer::Cancel);
    pane.OnDrawStored();
    EXPECT_EQ(rowList.drawnTools.size(), 2u);
}

TEST_F(FigurePaneTest, AxisChoicesAndTheAngleCorrection)
{
    CRowRecord& row = AddRow(1);
    row.m_lines.push_back(Run({{0, 0}, {0, 5}}));
    Choose(1, FIG_VECTOR);
    // CollectWorkRows gathers the rows that the direct pane.Calculate calls measure, because those
    // calls skip OnCalculate.
    pane.CollectWorkRows();
    CalcColumnList columns;
    // Each call sets the axis option, the correction and the degree flag, then measures again; the
    // angle column keeps the name Theta(rad) even when degrees are chosen.
    auto angle = [&](int option, double correction, int degrees) {
        pane.m_params.reference_option = option;
        pane.m_params.angle_correction = correction;
        pane.m_params.radian_or_degree = degrees;
        columns.clear();
        EXPECT_EQ(pane.Calculate(columns), 1);
        return Find(columns, "Theta(rad)")->m_values.at(0);
    };
    // Option 3 measures the vertical line at π / 2 from x.
    EXPECT_NEAR(angle(3, 0, 0), 3.14159265358979 / 2, 1e-12);
    EXPECT_NEAR(angle(5, 0, 0), 0.0, 1e-12);   // "絶対(左から右)": the axis (0, 1)
    EXPECT_NEAR(angle(3, 90, 1), 0.0, 1e-12);  // measured from an axis turned by +90 degrees
    EXPECT_NEAR(Find(columns, "Length")->m_values.at(0), 5.0, 1e-12);
}

TEST_F(FigurePaneTest, HeadReferencesStopBeforeAnyRowIsMeasured)
{
    // Row 4 heads the list without a reference, while row 5, the row with the line, gets one from
    // (0, 0) to (1, 0).
    AddRow(4, false);  // the list head: no reference
    CRowRecord& row = AddRow(5);
    row.m_lines.push_back(Run({{0, 0}, {3, 4}}));
    SetReference(row, {0, 0}, {1, 0});
    pane.m_params.reference_origin = 5;  // "ﾘｽﾄ基準２"
    Choose(1, FIG_START_POINT);
    // The stop comes from row 4 as list head, even though only row 5 has a figure.
    EXPECT_FALSE(Calculate());
    EXPECT_TRUE(
        prompts.Saw("原点基準　設定エラー！！\n選択範囲/リスト先頭項目 Number: 4 の基準が設定"));
    // The origin choice has no effect on other items.
    Choose(1, FIG_LENGTH);
    EXPECT_TRUE(Calculate());

    fs::remove(dir / "f.csv");
    pane.m_params.reference_option = 1;  // "ﾘｽﾄ先頭行"
    Choose(1, FIG_ANGLE);
    EXPECT_FALSE(Calculate());
    EXPECT_TRUE(prompts.Saw("リスト先頭項目 Number: 4 の基準が設定されていません。"));
    pane.m_params.reference_option = 2;  // "選択範囲先頭行": row 5 has one
    EXPECT_TRUE(Calculate());

    // The head direction of Ratiometry.
    Vec2 direction;
    prompts.texts.clear();
    // Option 3 is refused with a message asking for a head reference, and option 1 is refused
    // because of row 4.
    EXPECT_EQ(pane.GetHeadDirection(direction, 3), 1);
    EXPECT_TRUE(prompts.Saw("[リスト先頭]または[選択範囲先頭]に基準を設定し，"));
    EXPECT_EQ(pane.GetHeadDirection(direction, 1), 1);
    EXPECT_TRUE(
        prompts.Saw("リスト先頭項目 Number: 4 の基準が設定されていません。\n計算を中止"
                    "します。\nこの項目の基準を設定して下さい。\n"));
    // Option 2 takes row 5's reference (1, 0) in stored units of 1000 per pixel, unaffected by the
    // scale; reference_direction 1 reverses it.
    EXPECT_EQ(pane.GetHeadDirection(direction, 2), 0);
    EXPECT_EQ(direction, Vec2(1000.0, 0.0));
    doc->m_docParams.reference_direction = 1;
    pane.GetHeadDirection(direction, 2);
    EXPECT_EQ(direction, Vec2(-1000.0, 0.0));
}

TEST_F(FigurePaneTest, StopsOfTheMeasurementsWriteNothing)
{
    CRowRecord& row = AddRow(1);
    for (int i = 0; i < 3; ++i)
        row.m_lines.push_back(Run({{0, 0}, {1.0 + i, 1}}));
    Choose(1, FIG_ASYMMETRY);  // an odd number of lines stops silently
    EXPECT_FALSE(Calculate());
    // No result file is requested, so nothing is written.
    EXPECT_TRUE(prompts.resultRequests.empty());
    Choose(1, FIG_PERIOD);  // fewer than four rows
    EXPECT_FALSE(Calculate());

    // The brightness items are measured in the frames only: the figure kind's operation is not
    // run, and the form is set.
    Choose(1, FIG_BRIGHTNESS_TOTAL);
    // Calculate fails, yet it sets the brightness form to 2 and writes nothing into dir.
    EXPECT_FALSE(Calculate());
    EXPECT_EQ(theCalcSettings.m_nBrightnessForm, 2);
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    pane.CollectWorkRows();
    CalcColumnList columns;
    // Called directly, Calculate leaves columns empty for a brightness item.
    EXPECT_EQ(pane.Calculate(columns), 1);
    EXPECT_TRUE(columns.empty());
}

TEST_F(FigurePaneTest, MeasurementsAgreeWithNumpy)
{
    REQUIRE_PYTHON_MODULE("numpy");
    // A fixed seed gives the same figures on every run, and rounding keeps the coordinates whole
    // so that %g writes them exactly into figures.txt.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 500.0);
    auto point = [&] {
        return Vec2(std::round(coordinate(random)), std::round(coordinate(random)));
    };
    std::string figures;
    for (int number = 1; number <= 4; ++number) {
        // Rows 10 to 40 each get three lines and three triangle chains sharing the points a and b,
        // plus one four-point chain, for 16 chains in all.
        CRowRecord& row = AddRow(number * 10);
        for (int k = 0; k < 3; ++k) {
            const Vec2 a = point(), b = point(), c = point();
            row.m_lines.push_back(Run({a, b}));
            row.m_chains.push_back(Run({a, b, c}));
            figures += platform::Format("L %d %g %g %g %g\n", number * 10, a.real(), a.imag(),
                                        b.real(), b.imag());
            figures += platform::Format("T %d %g %g %g %g %g %g\n", number * 10, a.real(), a.imag(),
                                        b.real(), b.imag(), c.real(), c.imag());
        }
        // A polygon for the area.
        const Vec2 o = point();
        // The quadrilateral has the same shape for any corner o, so only its position varies
        // between rows.
        const Vec2 q[4] = {o, o + Vec2(40, 0), o + Vec2(50, 30), o + Vec2(10, 45)};
        row.m_chains.push_back(Run({q[0], q[1], q[2], q[3]}));
        figures += platform::Format("P %d", number * 10);
        for (Vec2 v : q)
            figures += platform::Format(" %g %g", v.real(), v.imag());
        figures += "\n";
    }
    testsupport::WriteFile(dir / "figures.txt", figures);
    // With Run's factor of 1000, a scale of 0.0005 gives 0.5 per pixel, which is the s = 0.5 of
    // the script.
    pane.m_params.scale = 0.0005;  // half a pixel
    pane.m_bComment = 0;
    // Each run picks a kind and an item and writes one CSV: kind 1 for the lines, 8 for the
    // triangles and 7 for the chains.
    auto run = [&](int kind, int item, const char* file) {
        Choose(kind, item);
        ASSERT_TRUE(Calculate(file)) << file;
    };
    run(1, FIG_LENGTH, "length.csv");
    run(1, FIG_ANGLE, "angle.csv");
    run(8, FIG_LENGTH, "sides.csv");
    run(8, FIG_ANGLE, "angles.csv");
    run(7, FIG_AREA, "area.csv");
    // The script reads each CSV as cp932, taking the first row as the header and the rest as
    // numbers. It recomputes lengths, angles, triangle sides and angles, and shoelace areas with
    // numpy from figures.txt. Triangles use the first three points of every chain, the
    // quadrilateral included. Angles may differ by 0.006 degrees because of rounding to
    // hundredths, and A3 must equal max(180 - A1 - A2, 0).
    const testsupport::ToolResult r = testsupport::RunPython(R"(
import csv, sys
import numpy as np
d = sys.argv[1]
def table(name):
    with open(d + '/' + name, newline='', encoding='cp932') as f:
        rows = list(csv.reader(f))
    return rows[0], np.array([[float(x) for x in r] for r in rows[1:]])
lines, chains = [], []
for line in open(d + '/figures.txt'):
    v = line.split()
    values = [float(x) for x in v[1:]]
    if v[0] == 'L':
        lines.append(values)
        continue
    chains.append((values[0], np.array(values[1:]).reshape(-1, 2)))
lines = np.array(lines)
s = 0.5
names, t = table('length.csv')
assert names == ['Frame No.', 'Drawing No.', 'Length'], names
p0, p1 = lines[:, 1:3], lines[:, 3:5]
assert np.allclose(t[:, 0], lines[:, 0])
assert np.allclose(t[:, 2], s * np.hypot(*(p1 - p0).T), rtol=1e-5), (t[:, 2], s * np.hypot(*(p1 - p0).T))
names, t = table('angle.csv')
assert names[2] == 'Theta(rad)', names
assert np.allclose(t[:, 2], np.arctan2((p1 - p0)[:, 1], (p1 - p0)[:, 0]), atol=1e-5)
# Triangles are measured on the first three points of every chain.
first3 = np.array([p[:3] for _, p in chains])
a, b, c = first3[:, 0], first3[:, 1], first3[:, 2]
names, t = table('sides.csv')
assert names == ['Frame No.', 'Drawing No.', 'L1', 'L2', 'L3'], names
for k, (u, v) in enumerate([(a, b), (b, c), (c, a)]):
    assert np.allclose(t[:, 2 + k], s * np.linalg.norm(v - u, axis=1), rtol=1e-5)
names, t = table('angles.csv')
def angle(at, u, v):
    x, y = u - at, v - at
    return np.degrees(np.arccos(np.sum(x * y, axis=1) / np.linalg.norm(x, axis=1) / np.linalg.norm(y, axis=1)))
a1, a2 = angle(b, a, c), angle(c, a, b)
assert np.allclose(t[:, 2], a1, atol=0.006), (t[:, 2], a1)
assert np.allclose(t[:, 3], a2, atol=0.006)
assert np.allclose(t[:, 4], np.maximum(180 - t[:, 2] - t[:, 3], 0), atol=1e-9)
assert np.allclose(t[:, 2] + t[:, 3] + t[:, 4], 180, atol=0.02)
names, t = table('area.csv')
assert names == ['Frame No.', 'Drawing No.', 'Area'], names
expected = []
for number, p in chains:
    q = s * p
    x, y = q[:, 0], q[:, 1]
    expected.append(0.5 * np.sum(x * np.roll(y, -1) - np.roll(x, -1) * y))
assert np.allclose(t[:, 0], [n for n, _ in chains])
assert np.allclose(t[:, 2], expected, rtol=1e-5), (t[:, 2], expected)
print('ok', len(t))
)",
                                                             {dir.Path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.err << r.out;
    // The 16 is 4 rows times 4 chains in area.csv.
    EXPECT_EQ(r.out, "ok 16\n");
}
