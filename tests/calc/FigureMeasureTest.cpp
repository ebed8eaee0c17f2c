/*
 * Checks CFigureMeasure's measurement operations on rows built in memory. Each test adds rows to a
 * RowSet and fills their figure runs. It then calls one Measure or Count operation with a
 * CRefAxis, the reference settings, a layout such as STACK_ALL or SPREAD_FRAMES, and a figure
 * code. It compares the names and values of the columns placed in m_out, the return value, and any
 * message recorded by ScriptedPrompts. m_out is cleared before each checked call, so only that
 * call's columns are seen.
 */
#include "calc/FigureMeasure.h"
#include "calc/RefAxis.h"
#include "CalcTestSupport.h"

#include <cfloat>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using calctest::Find;
using calctest::Names;
using Strings = std::vector<std::string>;
using Values = std::vector<double>;

namespace {

class FigureMeasureTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so m_prompts and m_rows exist before m_calc takes
    // their addresses, and m_calc exists before m_measure is built on it; reordering the fields
    // would hand over objects not yet constructed.
    FigureMeasureTest() : m_calc(&m_rows.source, &m_prompts), m_measure(m_calc) {}

    static CPointRun Run(std::vector<Vec2> points) { return CPointRun{std::move(points)}; }

    calctest::ScriptedPrompts m_prompts;
    calctest::RowSet m_rows;
    CCalcV m_calc;
    CFigureMeasure m_measure;
    CRefAxis m_axis;
    CalcColumnList m_out;
};

}  // namespace

TEST_F(FigureMeasureTest, BoxAndEllipseExtents)
{
    // Row 5 carries the same three points as a box, an ellipse and an H-shape, so only the figure
    // code changes the result.
    CRowRecord& row = m_rows.Add(5);
    row.m_boxes.push_back(Run({{0, 0}, {9, 9}, {3, -2}}));
    row.m_ellipses.push_back(Run({{0, 0}, {9, 9}, {3, -2}}));
    row.m_hshapes.push_back(Run({{0, 0}, {9, 9}, {3, -2}}));
    struct Case {
        int code, item;
        Values values;
    };
    // The expected values fit a 6 by 4 box: area 24, width 6, height 4, ratio 6 / 4 = 1.5, and
    // both sizes for item 7. The ellipse gives π · 3 · 2. The H-shape's item 6 gives 2 for the
    // same points.
    const std::vector<Case> cases = {
        {ROWFIG_BOXES, 4, {24}},
        {ROWFIG_BOXES, 5, {6}},
        {ROWFIG_BOXES, 6, {4}},
        {ROWFIG_BOXES, 8, {1.5}},
        {ROWFIG_ELLIPSES, 4, {6 * std::numbers::pi}},
        {ROWFIG_HSHAPES, 6, {2}},
        {ROWFIG_BOXES, 7, {6, 4}},
    };
    for (const Case& c : cases) {
        m_out.clear();
        ASSERT_EQ(m_measure.MeasureBoxExtents(m_axis, 3, 9, STACK_ALL, c.code, c.item, m_out), 0);
        // Under STACK_ALL the value columns follow two leading columns, so item 7 yields four
        // columns and every other case three.
        ASSERT_EQ(m_out.size(), 2 + c.values.size());
        for (std::size_t v = 0; v < c.values.size(); ++v)
            EXPECT_NEAR(m_out[2 + v].m_values[0], c.values[v], 1e-12) << c.code << " " << c.item;
    }
    // a flat box has the largest ratio
    row.m_boxes[0].m_points[2] = {3, 0};
    m_out.clear();
    // SPREAD_FRAMES drops the leading columns and suffixes the name with row number 5; the zero
    // height of the point (3, 0) yields DBL_MAX as the ratio.
    m_measure.MeasureBoxExtents(m_axis, 3, 9, SPREAD_FRAMES, ROWFIG_BOXES, 8, m_out);
    EXPECT_EQ(Names(m_out), Strings{"Ratio_5"});
    EXPECT_EQ(m_out[0].m_values[0], DBL_MAX);
}

TEST_F(FigureMeasureTest, LayoutsOfSegmentLengths)
{
    // Line k runs from the origin to (k + 1, 0), so row 20 has lengths 1 and 2, row 21 only 1, and
    // row 22 lengths 1, 2 and 3.
    const int counts[] = {2, 1, 3};
    for (int r = 0; r < 3; ++r) {
        CRowRecord& row = m_rows.Add(20 + r);
        for (int k = 0; k < counts[r]; ++k)
            row.m_lines.push_back(Run({{0, 0}, {double(k + 1), 0}}));
    }
    // STACK_FRAMES with item 2 gives one Frame No. and L_k pair per drawing index k: L_0 lists all
    // three rows, L_1 only rows 20 and 22, and L_2 only row 22, with length 3.
    m_measure.MeasureSegmentVectors(m_axis, 3, 9, STACK_FRAMES, ROWFIG_LINES, 2, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "L_0", "Frame No.", "L_1", "Frame No.", "L_2"}));
    EXPECT_EQ(m_out[0].m_values, (Values{20, 21, 22}));
    EXPECT_EQ(m_out[2].m_values, (Values{20, 22}));
    EXPECT_EQ(m_out[4].m_values, (Values{22}));
    EXPECT_EQ(m_out[5].m_values, (Values{3}));
    m_out.clear();
    // Drawing numbers restart at 1 in each row: 1, 2 for row 20, 1 for row 21, and 1, 2, 3 for row
    // 22.
    m_measure.MeasureSegmentVectors(m_axis, 3, 9, STACK_ALL, ROWFIG_LINES, 1, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "Drawing No.", "Length", "Theta(rad)"}));
    EXPECT_EQ(m_out[1].m_values, (Values{1, 2, 1, 1, 2, 3}));
    m_out.clear();
    // SPREAD_FRAMES with item 3 puts each row's angles in a column named after the row number.
    m_measure.MeasureSegmentVectors(m_axis, 3, 9, SPREAD_FRAMES, ROWFIG_LINES, 3, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Theta_20", "Theta_21", "Theta_22"}));
    // the axis "left to right" (0, 1): a line from (0, 0) to (0, 5) has angle 0
    m_out.clear();
    m_axis.RotateToDirection({0, 1});
    m_rows.Add(30).m_lines.push_back(Run({{0, 0}, {0, 5}}));
    // Erasing pointers from m_workRows only unlinks rows from the source; RowSet still owns them,
    // so only row 30 is measured.
    m_rows.source.m_workRows.erase(m_rows.source.m_workRows.begin(),
                                   m_rows.source.m_workRows.begin() + 3);
    m_measure.MeasureSegmentVectors(m_axis, 3, 9, STACK_ALL, ROWFIG_LINES, 1, m_out);
    // m_out[2] is Length and m_out[3] is Theta(rad), the same stacked layout as above.
    EXPECT_NEAR(m_out[2].m_values[0], 5, 1e-12);
    EXPECT_NEAR(m_out[3].m_values[0], 0, 1e-12);
}

TEST_F(FigureMeasureTest, AWalkThatStopsSaysHowManyRowsItLeftOut)
{
    // Row 2 has no line, so the walk stops there after measuring row 1.
    m_rows.Add(1).m_lines.push_back(Run({{0, 0}, {1, 0}}));
    m_rows.Add(2);
    m_rows.Add(3).m_lines.push_back(Run({{0, 0}, {2, 0}}));
    m_rows.Add(4).m_lines.push_back(Run({{0, 0}, {3, 0}}));
    // The operation still returns 0 and keeps row 1's length; the message counts 3 rows: row 2
    // itself plus rows 3 and 4.
    EXPECT_EQ(m_measure.MeasureSegmentVectors(m_axis, 3, 9, STACK_ALL, ROWFIG_LINES, 2, m_out), 0);
    EXPECT_EQ(Find(m_out, "Length")->m_values, Values{1});
    ASSERT_EQ(m_prompts.texts.size(), 1u);
    EXPECT_EQ(m_prompts.texts[0],
              "Number: 2 に計算する図形がありません。\nこの項目から後の 3 "
              "項目は計算に含めませんでした。\n");
    // %N walks on over empty rows
    m_out.clear();
    m_prompts.texts.clear();
    // CountPercent walks past row 2, and even row 2, which has no figures at all, gets 100.
    m_measure.CountPercent(STACK_ALL, ROWFIG_LINES, m_out);
    EXPECT_EQ(Find(m_out, "Frame No.")->m_values, (Values{1, 2, 3, 4}));
    EXPECT_EQ(Find(m_out, "%N")->m_values, (Values{100, 100, 100, 100}));
    EXPECT_TRUE(m_prompts.texts.empty());
}

TEST_F(FigureMeasureTest, PerRowReferencesAndTheirFaults)
{
    CRowRecord& a = m_rows.Add(1);
    a.m_refPoints = {{0, 0}, {0, 2}};
    a.m_lines.push_back(Run({{0, 0}, {0, 3}}));
    CRowRecord& b = m_rows.Add(2);
    b.m_lines.push_back(Run({{0, 0}, {0, 3}}));
    // direction per row: row 1 turns (0, 1) onto x, row 2 has no reference and stops
    EXPECT_EQ(m_measure.MeasureSegmentVectors(m_axis, 0, 9, STACK_ALL, ROWFIG_LINES, 3, m_out), 1);
    // Only row 2 is reported, in a single message naming Number: 2 and the per-row setting that
    // requires it.
    ASSERT_EQ(m_prompts.texts.size(), 1u);
    EXPECT_EQ(m_prompts.texts[0],
              "原点基準　設定エラー！！\nNumber: 2 の基準が設定されていません。\n計算を中止しま"
              "す。\nこの項目の基準を設定するか、\n原点基準を「個別に設定」以外にして下さい。\n");
    // a reference line without length stops the same way instead of mapping everything to 0
    b.m_refPoints = {{4, 4}, {4, 4}};
    m_out.clear();
    // m_prompts.texts is not cleared, so the zero-length reference's own message brings the count
    // to 2.
    EXPECT_EQ(m_measure.MeasureSegmentVectors(m_axis, 0, 9, STACK_ALL, ROWFIG_LINES, 3, m_out), 1);
    EXPECT_EQ(m_prompts.texts.size(), 2u);
    // with usable references the angle is taken against each row's own axis
    b.m_refPoints = {{0, 0}, {-1, 0}};
    m_out.clear();
    m_rows.source.m_nReferenceDirection = 1;  // from point 2 to point 1
    // Row 1's direction from (0, 2) to (0, 0) is (0, -2), opposite to its line towards (0, 3),
    // hence π. Row 2's direction is (1, 0), perpendicular to its vertical line, hence π / 2 up to
    // a sign.
    EXPECT_EQ(m_measure.MeasureSegmentVectors(m_axis, 0, 9, STACK_ALL, ROWFIG_LINES, 3, m_out), 0);
    EXPECT_NEAR(m_out[2].m_values[0], std::numbers::pi, 1e-12);  // against (0, -2)
    EXPECT_NEAR(std::fabs(m_out[2].m_values[1]), std::numbers::pi / 2, 1e-12);
    // origin at reference point 2 of each row
    m_out.clear();
    m_axis = CRefAxis();
    m_rows.source.m_nReferenceDirection = 0;
    a.m_dots = {{1, 1}};
    b.m_dots = {{1, 1}};
    // With reference_direction back at 0 and origin 2, each dot at (1, 1) is taken from its row's
    // second reference point: (1, 1) - (0, 2) = (1, -1) for row 1 and (1, 1) - (-1, 0) = (2, 1)
    // for row 2.
    m_measure.MeasureStartPoints(m_axis, 3, 2, STACK_ALL, ROWFIG_POINTS, m_out);
    EXPECT_EQ(Find(m_out, "X")->m_values, (Values{1, 2}));
    EXPECT_EQ(Find(m_out, "Y")->m_values, (Values{-1, 1}));
}

TEST_F(FigureMeasureTest, ChainsAndTriangles)
{
    CRowRecord& row = m_rows.Add(3);
    // The two chains visit the same 3-4-5 triangle in opposite orders, so their signed areas are 6
    // and -6.
    row.m_chains.push_back(Run({{0, 0}, {4, 0}, {4, 3}}));
    row.m_chains.push_back(Run({{0, 0}, {4, 3}, {4, 0}}));
    m_measure.MeasureChainAreas(m_axis, 3, 9, STACK_ALL, m_out);
    EXPECT_EQ(Find(m_out, "Area")->m_values, (Values{6, -6}));
    m_out.clear();
    m_axis.m_bMirror = 1;
    // Mirroring flips the sign of each area.
    m_measure.MeasureChainAreas(m_axis, 3, 9, SPREAD_FRAMES, m_out);
    EXPECT_EQ(Find(m_out, "Area_3")->m_values, (Values{-6, 6}));
    m_out.clear();
    m_axis.RotateToDirection({0, 1});
    // A chain's length is its open path 4 + 3 = 7, without the closing side; the names Length_1
    // and Length_2 follow drawing numbers counted from 1.
    m_measure.MeasureChainLengths(m_axis, 3, 9, STACK_FRAMES, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "Length_1", "Frame No.", "Length_2"}));
    EXPECT_NEAR(m_out[1].m_values[0], 7, 1e-12);

    m_out.clear();
    // L1, L2 and L3 are the sides from point 1 to 2, 2 to 3 and 3 to 1, so L3 = 5 closes (4, 3)
    // back to the origin.
    m_measure.MeasureTriangleSides(m_axis, 3, 9, STACK_ALL, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "Drawing No.", "L1", "L2", "L3"}));
    EXPECT_NEAR(Find(m_out, "L3")->m_values[0], 5, 1e-12);
    m_out.clear();
    // Angles take no axis. A1 is the right angle at (4, 0). A2, at (4, 3), has cosine 9 / (5 · 3)
    // = 0.6, which is 53.13 degrees rounded to hundredths. A3 is 180 minus the other two.
    m_measure.MeasureTriangleAngles(STACK_ALL, m_out);
    EXPECT_DOUBLE_EQ(Find(m_out, "A1")->m_values[0], 90);      // at point 1
    EXPECT_NEAR(Find(m_out, "A2")->m_values[0], 53.13, 1e-9);  // at point 2, to 0.01 degree
    EXPECT_NEAR(Find(m_out, "A3")->m_values[0], 180 - 90 - 53.13, 1e-9);

    // a degenerate triangle is skipped; with nothing left the operation stops silently
    row.m_chains = {Run({{0, 0}, {1, 1}, {1, 1}}), Run({{0, 0}, {1, 1}})};
    m_out.clear();
    // The first chain repeats a point and the second has only two points, so both are skipped, and
    // neither operation adds columns or shows a message.
    EXPECT_EQ(m_measure.MeasureTriangleSides(m_axis, 3, 9, STACK_ALL, m_out), 1);
    EXPECT_EQ(m_measure.MeasureTriangleAngles(STACK_ALL, m_out), 1);
    EXPECT_TRUE(m_out.empty());
    EXPECT_TRUE(m_prompts.texts.empty());
    // a flat triangle: the rounded angles leave nothing (never less) for the third
    row.m_chains = {Run({{0, 0}, {1, 1e-9}, {2, 0}})};
    // Lifting the middle point by 1e-9 makes A1 round to 180, and A3 is clamped so rounding cannot
    // push it below 0.
    m_measure.MeasureTriangleAngles(STACK_ALL, m_out);
    EXPECT_DOUBLE_EQ(Find(m_out, "A1")->m_values[0], 180);
    EXPECT_GE(Find(m_out, "A3")->m_values[0], 0);
    EXPECT_NEAR(Find(m_out, "A3")->m_values[0], 0, 1e-9);
}

TEST_F(FigureMeasureTest, AsymmetryCountsAndPercent)
{
    CRowRecord& row = m_rows.Add(1);
    // A along x from 0 to 4; B from (1, 1) to (2, -1): midpoint at 1.5 of 4
    row.m_lines = {Run({{0, 0}, {4, 0}}), Run({{1, 1}, {2, -1}})};
    m_measure.MeasureAsymmetry(m_axis, 3, 9, STACK_ALL, ROWFIG_LINES, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "Object No.", "AsymIndex"}));
    EXPECT_DOUBLE_EQ(m_out[2].m_values[0], 1.5 / 4);
    row.m_lines.push_back(Run({{0, 0}, {1, 1}}));
    m_out.clear();
    // A third line makes the count odd, and the operation returns 1 without any message.
    EXPECT_EQ(m_measure.MeasureAsymmetry(m_axis, 3, 9, STACK_ALL, ROWFIG_LINES, m_out), 1);
    EXPECT_TRUE(m_prompts.texts.empty());
    row.m_lines = {Run({{2, 2}, {2, 2}}), Run({{1, 1}, {2, -1}})};
    m_out.clear();
    // When the first line has zero length, the index comes out as 1.0.
    m_measure.MeasureAsymmetry(m_axis, 3, 9, SPREAD_FRAMES, ROWFIG_LINES, m_out);
    EXPECT_EQ(m_out[0].m_values[0], 1.0);

    // %N of a row with 2 boxes, 3 points and 1 chain, measured for boxes
    CRowRecord& p = m_rows.Add(2);
    // Row 1's pointer is dropped so that only row 2 is counted.
    m_rows.source.m_workRows.erase(m_rows.source.m_workRows.begin());
    p.m_boxes = {Run({{0, 0}}), Run({{0, 0}})};
    p.m_dots = {{1, 1}, {2, 2}, {3, 3}};
    p.m_chains = {Run({{0, 0}})};
    m_out.clear();
    // The percentage of boxes among all figures is 2 of 2 + 3 + 1 = 6, so 100 * 2 / 6.
    m_measure.CountPercent(SPREAD_FRAMES, ROWFIG_BOXES, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"N_2", "N_all_2", "%N_2"}));
    EXPECT_EQ(m_out[0].m_values[0], 2);
    EXPECT_EQ(m_out[1].m_values[0], 6);
    EXPECT_DOUBLE_EQ(m_out[2].m_values[0], 100.0 / 3);
    m_out.clear();
    // CountRowPoints names its column after row 2, and CountRowFigures counts row 2's two boxes.
    m_measure.CountRowPoints(SPREAD_FRAMES, m_out);
    EXPECT_EQ(Names(m_out), Strings{"Number_2"});
    m_out.clear();
    m_measure.CountRowFigures(STACK_ALL, ROWFIG_BOXES, m_out);
    EXPECT_EQ(Find(m_out, "Number")->m_values, Values{2});
}

TEST_F(FigureMeasureTest, BeatPeriodsTakeSignChangesOfConsecutiveFrames)
{
    // At 500 frames per second each frame lasts 2 ms, which turns frame differences into the
    // expected times.
    m_calc.m_params.framing_rate = 500;  // 2 ms per frame
    // angles of the last line of each row; frames 10, 11, 13, 14
    const std::vector<std::pair<int, double>> rows = {{10, 0.5},  {11, -0.5}, {13, 0.3},
                                                      {14, -0.1}, {15, 0.2},  {16, 0.3}};
    // std::polar places each line's end on the unit circle at the given angle, so the sign of the
    // angle is the sign whose changes are tracked.
    for (auto [number, angle] : rows)
        m_rows.Add(number).m_lines.push_back(Run({{0, 0}, std::polar(1.0, angle)}));
    ASSERT_EQ(m_measure.MeasureBeatPeriods(m_axis, 3, 9, m_out), 0);
    // crossings 10.5 and 13.75 (11 -> 13 is no pair); 14 -> 15 gives 14.333, too close
    EXPECT_EQ(Names(m_out), (Strings{"Beat No.", "Period", "Lapse"}));
    ASSERT_EQ(m_out[1].m_values.size(), 1u);
    // Linear interpolation puts the crossings at 10 + 0.5 / 1.0 = 10.5 and 13 + 0.3 / 0.4 = 13.75,
    // one period of 2 * 3.25 = 6.5 ms; the crossing at 14 + 0.1 / 0.3 is not kept.
    EXPECT_NEAR(m_out[1].m_values[0], 2 * 3.25, 1e-9);
    // Lapse is the first crossing's frame, 10.5, times 2 ms.
    EXPECT_NEAR(m_out[2].m_values[0], 2 * 10.5, 1e-9);

    // a series that never changes sign gives no crossing (and so no beats)
    for (CRowRecord* row : m_rows.source.m_workRows)
        row->m_lines.back().m_points[1] = std::polar(1.0, 0.2 + 0.01 * row->m_nNumber);
    m_out.clear();
    EXPECT_EQ(m_measure.MeasureBeatPeriods(m_axis, 3, 9, m_out), 1);
    // fewer than four rows
    m_rows.source.m_workRows.resize(3);
    EXPECT_EQ(m_measure.MeasureBeatPeriods(m_axis, 3, 9, m_out), 1);
    // Neither stop leaves any column in m_out.
    EXPECT_TRUE(m_out.empty());
}

TEST_F(FigureMeasureTest, StartPointsAndTheReferenceLine)
{
    CRowRecord& a = m_rows.Add(1);
    a.m_refPoints = {{1, 1}, {1, 4}};
    a.m_boxes = {Run({{2, 2}, {0, 0}, {5, 5}}), Run({{3, 3}})};
    CRowRecord& b = m_rows.Add(2);
    b.m_refPoints = {{0, 0}, {4, 3}};
    b.m_boxes = {Run({{7, 7}})};
    // A start point is the first point of each run: (2, 2) and (3, 3) for row 1, and (7, 7) for
    // row 2.
    m_measure.MeasureStartPoints(m_axis, 3, 9, SPREAD_FRAMES, ROWFIG_BOXES, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"X_1", "Y_1", "X_2", "Y_2"}));
    EXPECT_EQ(m_out[0].m_values, (Values{2, 3}));
    m_out.clear();
    // The reference figure gives a single X_0 and Y_0 pair after the frame column.
    m_measure.MeasureStartPoints(m_axis, 3, 9, STACK_FRAMES, ROWFIG_REFERENCE, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "X_0", "Y_0"}));
    m_out.clear();
    // The reference lengths are |(1, 4) - (1, 1)| = 3 and |(4, 3) - (0, 0)| = 5.
    m_measure.MeasureReferenceLine(m_axis, 3, 9, STACK_ALL, 2, m_out);
    EXPECT_EQ(Find(m_out, "Length")->m_values, (Values{3, 5}));
}
