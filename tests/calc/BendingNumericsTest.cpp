/*
 * Checks the curve numerics helpers and the CCalcV calculator that turns point chains into
 * courses, resampled traces, result columns and the length dialog. Each course entry pairs an arc
 * length (real part) with a value such as curvature or angle (imaginary part), which is what the
 * index checks below read. The fixture wires the calculator to a scripted prompt recorder and
 * starts a calculation, so the nspan message can appear once and its texts and answers can be
 * inspected. Some tests compare against numpy through a Python script instead of hand-made
 * numbers.
 */
#include "calc/CurveNumerics.h"
#include "CalcTestSupport.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using calctest::Find;
using calctest::Names;
using platform::Answer;

namespace {

// n points on a circle of radius r from angle a0 to a1 (counter-clockwise when a1 > a0).
std::vector<Vec2> Arc(double r, double a0, double a1, int n, Vec2 centre = {0, 0})
{
    std::vector<Vec2> p;
    for (int k = 0; k < n; ++k) {
        // k / (n − 1) puts the first point exactly at a0 and the last exactly at a1, so an arc
        // from 0.3 to 2.3 is 2 radians and 2r long.
        const double a = a0 + (a1 - a0) * k / (n - 1);
        // std::polar gives r·(cos a, sin a); adding the centre shows that the results do not
        // depend on where the circle lies.
        p.push_back(centre + std::polar(r, a));
    }
    return p;
}

class BendingNumericsTest : public ::testing::Test {
protected:
    // m_prompts and m_rows are declared before m_calc, so they are already constructed when their
    // addresses are handed over. BeginCalculation opens a calculation, so the first nspan message
    // of a test is shown.
    BendingNumericsTest() : m_calc(&m_rows.source, &m_prompts) { m_calc.BeginCalculation(); }
    calctest::ScriptedPrompts m_prompts;
    calctest::RowSet m_rows;
    CCalcV m_calc;
    // Scratch arrays that the free functions fill with arc length and curvature for each point;
    // they are resized before each use.
    std::vector<double> m_s, m_c;
};

// Looks at both coordinates of every course entry, so a NaN or infinity from a degenerate chain
// anywhere in any course fails the check.
bool AllFinite(const CourseList& courses)
{
    for (const CCourseRecord& c : courses)
        for (Vec2 p : c.m_points)
            if (!std::isfinite(p.real()) || !std::isfinite(p.imag()))
                return false;
    return true;
}

}  // namespace

TEST(CurveNumerics, ArcAndChordHelpers)
{
    // With curvature 1 the diameter is 2, so a chord of 3 cannot be spanned; the arc is capped at
    // the half circle, π.
    EXPECT_DOUBLE_EQ(ArcFromChord(1.0, 3.0), std::numbers::pi);  // longer than the diameter
    // Zero curvature means a straight line, so arc and chord are equal both ways.
    EXPECT_EQ(ArcFromChord(0.0, 2.5), 2.5);
    EXPECT_EQ(ChordFromArc(0.0, 2.5), 2.5);
    // The round trip holds for clockwise, nearly straight and strongly bent curvatures alike.
    for (double k : {-0.7, 0.01, 0.3})
        EXPECT_NEAR(ArcFromChord(k, ChordFromArc(k, 2.0)), 2.0, 1e-12);
    // An input whose ratio would leave the arcsine range is clamped to a right angle, not turned
    // into NaN.
    EXPECT_DOUBLE_EQ(HalfCentralAngle(10.0, 1.0), std::numbers::pi / 2);  // clamped
    EXPECT_EQ(LinearInterpolate(1.0, 5.0, 2.0, 2.0, 7.0), 1.0);
    // −3.0 is more than π away from 3.2, so 2π is added, giving about 3.28, close to 3.2; 0.5 is
    // already within π of 0.4 and stays as it is.
    EXPECT_DOUBLE_EQ(UnwrapAngle(-3.0, 3.2), -3.0 + 2 * std::numbers::pi);
    EXPECT_EQ(UnwrapAngle(0.5, 0.4), 0.5);
    // 10 / 0.5 = 20 steps plus the starting point gives 21 points; a zero step gives 0 points, a
    // count beyond the int range gives −1, and a NaN end gives 0.
    EXPECT_EQ(CountSteps(0.0, 0.5, 10.0), 21);
    EXPECT_EQ(CountSteps(0.0, 0.0, 10.0), 0);
    EXPECT_EQ(CountSteps(0.0, 1e-9, 1e300), -1);
    EXPECT_EQ(CountSteps(0.0, 1.0, std::nan("")), 0);
}

TEST_F(BendingNumericsTest, PointsOnACircleHaveCurvatureOneOverRAndTheirTrueArcLength)
{
    // 3, 4 and 5 points force the span down from 7; 41 points leave room for it.
    for (int n : {3, 4, 5, 41}) {
        for (double r : {2.0, 150.0}) {
            const std::vector<Vec2> ccw = Arc(r, 0.3, 2.3, n, {5, -7});
            int nspan = 7;
            m_s.assign(n, 0);
            m_c.assign(n, 0);
            // Returns the total arc length, fills s and c for each point and may lower nspan,
            // which is passed by reference.
            const double length =
                ArcLengthAndCurvature(ccw.data(), m_s.data(), m_c.data(), n, nspan);
            EXPECT_NEAR(length, 2.0 * r, 1e-9 * r) << n;
            for (int k = 0; k < n; ++k) {
                EXPECT_NEAR(m_c[k], 1.0 / r, 1e-9 / r) << n << " " << k;
                // Equal angle steps make the arc lengths exact: s_k = 2r·k / (n − 1).
                EXPECT_NEAR(m_s[k], 2.0 * r * k / (n - 1), 1e-9 * r);
            }
            // 3 or 4 points leave span 0, 5 points leave span 1, and 41 points keep 7.
            EXPECT_EQ(nspan, n <= 4 ? 0 : n == 5 ? 1 : 7);
            // clockwise turns are negative
            const std::vector<Vec2> cw = Arc(r, 2.3, 0.3, n);
            // The previous call may have lowered nspan, so it is set back before the clockwise
            // run.
            nspan = 7;
            ArcLengthAndCurvature(cw.data(), m_s.data(), m_c.data(), n, nspan);
            // Only the middle point is checked, so that the sign of a clockwise turn is tested
            // away from the ends.
            EXPECT_NEAR(m_c[n / 2], -1.0 / r, 1e-9 / r);
        }
    }
}

TEST_F(BendingNumericsTest, ShortItemsAndTheNspanMessageOncePerCalculation)
{
    // a straight chain of 2 points: length = chord, curvature 0, span 0 with the message
    CurveList items;
    // A 3-4-5 chain, 5 long, with only two points, too few for any span.
    items.emplace_back(std::vector<Vec2>{{0, 0}, {3, 4}}, 11);
    double minL = 0, maxL = 0;
    CourseList courses;
    EXPECT_DOUBLE_EQ(m_calc.CurvatureCourses(items, courses, minL, maxL), 2.5);
    ASSERT_EQ(courses.size(), 1u);
    // Course entries are (s, curvature): straight, so every value is 0.
    EXPECT_EQ(courses[0].m_points, (std::vector<Vec2>{{0, 0}, {2.5, 0}, {5, 0}}));
    // Exactly one message, naming number 11, its 2 points and the span 0 used instead of 7.
    ASSERT_EQ(m_prompts.texts.size(), 1u);
    EXPECT_EQ(
        m_prompts.texts[0],
        "Number: 11 \n\tn_points: 2\n\tnspan = 7 の設定が不適切です。\n\tn_points > "
        "2*nspan + 1 \n\tnspan を一時的に適切な値、この場合\n\tnspan = 0 "
        "に変更して計算を続行します。\n以後このメッセージを出さずに終わりまで計算を試みます。\n");

    // chains of 6 points with nspan 7: the span falls to 1, and no second message
    items.clear();
    items.emplace_back(Arc(10, 0, 1, 6), 1);
    items.emplace_back(Arc(10, 0, 1, 6), 2);
    // Six points bring the span down to 1, but the message was already shown in this calculation,
    // so none follows.
    m_calc.ShearAngleCourses(items, courses, minL, maxL);
    EXPECT_EQ(m_prompts.texts.size(), 1u);
    // Shear courses hold one entry per point plus one per span step: 6 + 1 here, 301 + 5 in the
    // numpy test.
    EXPECT_EQ(courses[0].Count(), 6 + 1);
    // A new calculation makes the message possible again, so the next reduction is reported.
    m_calc.BeginCalculation();
    m_calc.PointCurvatureCourses(items, courses);
    ASSERT_EQ(m_prompts.texts.size(), 2u);
    EXPECT_NE(m_prompts.texts[1].find("nspan = 1 に変更"), std::string::npos);
    // too short for curvature and shear: skipped, and nothing at all gives -1
    items.assign(1, CCurveRecord({{1, 1}}, 3));
    // A single point is skipped; when no item is left the result is −1 and the course list is
    // empty, as it is for an empty item list.
    EXPECT_EQ(m_calc.CurvatureCourses(items, courses, minL, maxL), -1.0);
    EXPECT_TRUE(courses.empty());
    EXPECT_EQ(m_calc.ShearAngleCourses({}, courses, minL, maxL), -1.0);
}

TEST_F(BendingNumericsTest, ZeroLengthSegmentsSpreadNoNaN)
{
    CurveList items;
    std::vector<Vec2> p = Arc(20, 0, 1.5, 30);
    // Two copies at index 10 and one at the base make zero-length segments in the middle and at
    // the start.
    p.insert(p.begin() + 10, p[10]);  // repeated points
    p.insert(p.begin() + 10, p[10]);
    p.insert(p.begin(), p[0]);
    items.emplace_back(p, 1);
    // Eight copies of one point: a chain with no length at all.
    items.emplace_back(std::vector<Vec2>(8, Vec2(3, 3)), 2);  // no length at all
    items.emplace_back(std::vector<Vec2>{{0, 0}, {0, 0}, {1, 0}}, 3);
    // Each step turns back on itself, so the chord directions flip by π.
    items.emplace_back(std::vector<Vec2>{{0, 0}, {1, 0}, {0, 0}, {1, 0}, {0, 0}}, 4);  // cusps
    double minL = 0, maxL = 0;
    CourseList courses;
    // The circle still has length, so the calculation returns a positive result despite the other
    // items.
    EXPECT_GT(m_calc.CurvatureCourses(items, courses, minL, maxL), 0.0);
    EXPECT_TRUE(AllFinite(courses));
    // Away from the repeats the circle keeps its curvature of 1/20.
    EXPECT_NEAR(courses[0].m_points[20].imag(), 1.0 / 20, 1e-9);
    m_calc.ShearAngleCourses(items, courses, minL, maxL);
    EXPECT_TRUE(AllFinite(courses));
    m_calc.PointCurvatureCourses(items, courses);
    EXPECT_TRUE(AllFinite(courses));
}

TEST_F(BendingNumericsTest, ShearAnglesAgreeWithNumpyUnwrap)
{
    REQUIRE_PYTHON_MODULE("numpy");
    // one and a half turns of a circle: the course must stay continuous
    const std::vector<Vec2> p = Arc(30, -std::numbers::pi / 2, 2.5 * std::numbers::pi, 301);
    CurveList items;
    items.emplace_back(p, 1);
    // Span 5 matches w = 5 in the script, so both take the chord from point k to point k + 5.
    m_calc.m_params.nspan = 5;
    m_calc.m_params.angel_minusdelta = 0;
    CourseList courses;
    double minL = 0, maxL = 0;
    m_calc.ShearAngleCourses(items, courses, minL, maxL);
    // 301 points plus 5 span entries; entries 0 to 4 belong to the ends, and entry k + 5 matches
    // numpy's chord k.
    ASSERT_EQ(courses[0].Count(), 301 + 5);
    testsupport::TempDir dir;
    std::vector<double> xy;
    for (Vec2 v : p) {
        xy.push_back(v.real());
        xy.push_back(v.imag());
    }
    calctest::WriteValues(dir / "p.txt", xy);
    auto r = testsupport::RunPython(R"(
import sys, numpy as np
p = np.loadtxt(sys.argv[1]).reshape(-1, 2)
z = p[:, 0] + 1j * p[:, 1]
w = 5
raw = np.angle(z[w:] - z[:-w])
print(' '.join(repr(v) for v in np.unwrap(raw)))
)",
                                    {(dir / "p.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<double> expected = calctest::ParseValues(r.out);
    // 301 points give 301 − 5 chords of five steps.
    ASSERT_EQ(expected.size(), 301u - 5);
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(courses[0].m_points[k + 5].imag(), expected[k], 1e-12) << k;
    // the course ends three pi further on than it starts
    EXPECT_NEAR(courses[0].m_points.back().imag() - courses[0].m_points.front().imag(),
                3 * std::numbers::pi, 0.05);

    // the angle correction is added back when asked
    m_calc.m_params.angel_minusdelta = 1;
    // With angel_minusdelta set to 1, m_dAngleRad is added back to every angle, so entry 7 moves
    // by exactly 0.25.
    m_calc.m_dAngleRad = 0.25;
    CourseList shifted;
    m_calc.ShearAngleCourses(items, shifted, minL, maxL);
    EXPECT_NEAR(shifted[0].m_points[7].imag(), courses[0].m_points[7].imag() + 0.25, 1e-12);
}

TEST_F(BendingNumericsTest, EqualArcResamplingAgreesWithNumpyInterp)
{
    REQUIRE_PYTHON_MODULE("numpy");
    std::vector<Vec2> p;
    // 2001 points over one period of a sine wave, dense enough for linear interpolation to be
    // compared at 2e-6.
    for (int k = 0; k <= 2000; ++k) {
        const double x = 2 * std::numbers::pi * k / 2000;
        p.emplace_back(x, std::sin(x));
    }
    CCurveRecord item(p, 1);
    // Fills m_s with the cumulative arc length at each point and returns the total length; m_c is
    // passed on to the resampler with it.
    const double length = m_calc.ItemArc(item, m_s, m_c);
    const double ds = 0.05;
    // Points at 0, 0.05, 0.10, … up to the length, counted as in the CountSteps checks.
    const int m = CountSteps(0.0, ds, length);
    std::vector<Vec2> out(m);
    const int got = ResampleAlongArc(p.data(), m_s.data(), m_c.data(), 2001, ds, out.data(), m);
    ASSERT_EQ(got, m);
    testsupport::TempDir dir;
    std::vector<double> rows;
    for (int k = 0; k <= 2000; ++k) {
        rows.push_back(p[k].real());
        rows.push_back(p[k].imag());
        rows.push_back(m_s[k]);
    }
    calctest::WriteValues(dir / "p.txt", rows);
    auto r = testsupport::RunPython(R"(
import sys, numpy as np
x, y, s = np.loadtxt(sys.argv[1]).reshape(-1, 3).T
t = np.arange(int(sys.argv[2])) * float(sys.argv[3])
print(' '.join(repr(v) for v in np.interp(t, s, x)))
print(' '.join(repr(v) for v in np.interp(t, s, y)))
)",
                                    {(dir / "p.txt").string(), std::to_string(m - 1), "0.05"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<double> v = calctest::ParseValues(r.out);
    ASSERT_EQ(v.size(), 2u * (m - 1));
    for (int k = 0; k < m - 1; ++k) {
        EXPECT_NEAR(out[k].real(), v[k], 2e-6) << k;
        EXPECT_NEAR(out[k].imag(), v[m - 1 + k], 2e-6) << k;
    }
}

TEST_F(BendingNumericsTest, EquallySpacedTracesAndTrimming)
{
    // a straight item of length 10 at ds 0.5: 21 points, the last at the end
    CurveList items;
    // Length 10 at step 0.5: 20 steps plus the base gives 21 points, with point 7 at 7 × 0.5 =
    // 3.5.
    items.emplace_back(std::vector<Vec2>{{0, 0}, {2.5, 0}, {5, 0}, {7.5, 0}, {10, 0}}, 1);
    // Length 6 at step 0.5 gives 13 points.
    items.emplace_back(std::vector<Vec2>{{0, 0}, {0, 3}, {0, 6}}, 2);
    // 0.25 is not longer than the step, so the item is dropped and only two are counted.
    items.emplace_back(std::vector<Vec2>{{0, 0}, {0, 0.25}}, 3);  // not longer than ds: dropped
    m_calc.m_params.dstrace = 0.5;
    // Trimming 4 keeps each item at its own length.
    m_calc.m_params.trimming = 4;
    EXPECT_EQ(m_calc.ResampleTraces(items), 2);
    ASSERT_EQ(items[0].Count(), 21);
    EXPECT_NEAR(std::abs(items[0].m_points[20] - Vec2(10, 0)), 0.0, 1e-9);
    EXPECT_NEAR(std::abs(items[0].m_points[7] - Vec2(3.5, 0)), 0.0, 1e-9);
    EXPECT_EQ(items[1].Count(), 13);

    CurveList again;
    again.emplace_back(std::vector<Vec2>{{0, 0}, {10, 0}}, 1);
    again.emplace_back(std::vector<Vec2>{{0, 0}, {0, 6}}, 2);
    // Trimming 2 cuts both to the shortest length, 6, so each gets 13 points.
    m_calc.m_params.trimming = 2;  // to the shortest
    m_calc.ResampleTraces(again);
    EXPECT_EQ(again[0].Count(), 13);
    EXPECT_EQ(again[1].Count(), 13);
    again.assign(1, CCurveRecord({{0, 0}, {10, 0}}, 1));
    m_calc.m_params.trimming = 3;
    // Trimming 3 stops each item at s_from_base_end_trace: 2 / 0.5 + 1 = 5 points.
    m_calc.m_params.s_from_base_end_trace = 2.0;
    m_calc.ResampleTraces(again);
    EXPECT_EQ(again[0].Count(), 5);
}

TEST_F(BendingNumericsTest, CommonGridAndTheSizeQuestion)
{
    CourseList courses;
    // Course entries are (s, value): s runs 0 to 3 with value 10·s.
    courses.emplace_back(std::vector<Vec2>{{0, 0}, {1, 10}, {2, 20}, {3, 30}}, 1);
    courses.emplace_back(std::vector<Vec2>{{0, 5}, {2, 5}}, 2);
    courses.emplace_back(std::vector<Vec2>{{0, 1}, {0.2, 1}}, 3);  // not longer than the step
    m_calc.m_params.trimming = 4;
    int minCount = 0, maxCount = 0;
    // At step 0.5 the course of length 2 gets 5 points and the one of length 3 gets 7; the course
    // of length 0.2 is dropped.
    EXPECT_EQ(m_calc.ResampleCourses(courses, 0.0, 20, 0.5, minCount, maxCount), 2);
    EXPECT_EQ(minCount, 5);
    EXPECT_EQ(maxCount, 7);
    ASSERT_EQ(courses.size(), 2u);
    EXPECT_EQ(courses[0].Count(), 7);
    // s = 3 × 0.5 = 1.5 lies between the entries at 1 and 2, so the value interpolates to 15.
    EXPECT_DOUBLE_EQ(courses[0].m_points[3].imag(), 15.0);
    EXPECT_DOUBLE_EQ(courses[0].m_points[3].real(), 1.5);

    // more than 10000 grid points: asked once; Yes leaves the list as it was
    CourseList big;
    // At step 1 these lengths give 20001 and 30001 grid points, past the threshold that brings up
    // the question.
    big.emplace_back(std::vector<Vec2>{{0, 0}, {20000, 1}}, 1);
    big.emplace_back(std::vector<Vec2>{{0, 0}, {30000, 1}}, 2);
    const CourseList before = big;
    m_prompts.answers.push_back(Answer::Yes);
    // Answering Yes returns 0 and leaves every course untouched.
    EXPECT_EQ(m_calc.ResampleCourses(big, 0.0, 20, 1.0, minCount, maxCount), 0);
    EXPECT_EQ(big.size(), before.size());
    EXPECT_EQ(big[1].m_points, before[1].m_points);
    ASSERT_EQ(m_prompts.texts.size(), 1u);
    EXPECT_EQ(m_prompts.icons[0], platform::Icon::Question);
    m_prompts.answers.push_back(Answer::No);
    m_calc.m_params.trimming = 2;
    // Answering No goes on; trimming 2 cuts both to the shorter length, 20000, which gives 20001
    // points.
    EXPECT_EQ(m_calc.ResampleCourses(big, 0.0, 20, 1.0, minCount, maxCount), 2);
    EXPECT_EQ(m_prompts.texts.size(), 2u);  // once per call
    EXPECT_EQ(big[1].Count(), 20001);       // trimmed to the shortest
}

TEST_F(BendingNumericsTest, ColumnLayoutsOfTheCourses)
{
    CourseList courses;
    courses.emplace_back(std::vector<Vec2>{{0, 1}, {1, 2}, {2, 3}}, 10);
    courses.emplace_back(std::vector<Vec2>{{0, 4}, {1, 5}}, 11);
    // Its only entry is at s = 0.5, so it has no value at s0 = 1.5.
    courses.emplace_back(std::vector<Vec2>{{0.5, 7}}, 12);  // all below s0 = 1.5
    CalcColumnList out;
    // Course 10 is interpolated between (1, 2) and (2, 3) to 2.5 at s = 1.5; courses 11 and 12 end
    // before 1.5 and get no row. Kind 1 names the column "c", kind 2 names it "a".
    m_calc.AddCourseAtS0Columns(courses, out, 1.5, 1);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"No.(time)", "c(s=1.50 )"}));
    EXPECT_EQ(out[0].m_values, (std::vector<double>{10}));
    EXPECT_EQ(out[1].m_values, (std::vector<double>{2.5}));
    out.clear();
    m_calc.AddCourseAtS0Columns(courses, out, 0.0, 2);
    // At s0 = 0 every course has a value, so all three rows appear.
    EXPECT_EQ(out[1].m_values, (std::vector<double>{1, 4, 7}));
    EXPECT_EQ(out[1].m_strName, "a(s=0.00 )");

    out.clear();
    // A pair of time and value columns is made for each s on the grid; at s = 1 only courses 10
    // and 11 still reach.
    m_calc.AddTimeCourseColumns(courses, out, 5, 4);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"No.(time)", "I(s=0.00 )", "No.(time)",
                                                    "I(s=1.00 )", "No.(time)", "I(s=2.00 )"}));
    EXPECT_EQ(out[2].m_values, (std::vector<double>{10, 11}));

    out.clear();
    courses.pop_back();
    m_calc.AddTimeCourseMatrixColumns(courses, out, 2, 0, 1);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"No.(time)", "c(s=0.00 )", "c(s=1.00 )"}));
    out.clear();
    m_calc.AddTimeCourseMatrixColumns(courses, out, 2, 1, 1);
    EXPECT_EQ(out.size(), 2u);

    out.clear();
    // The per-frame letters depend on the kind: 5 gives N and A, 3 gives D in the value column.
    m_calc.AddCurveColumnsPerTime(courses, out, 5);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"N(t=10)", "A(t=10)", "N(t=11)", "A(t=11)"}));
    out.clear();
    m_calc.AddCurveColumnsPerTime(courses, out, 3);
    EXPECT_EQ(out[1].m_strName, "D(t=10)");
    out.clear();
    courses[0].m_points.pop_back();
    // Course 10 is cut to two entries, so both courses share s = 0, 1 and one s column serves them
    // all.
    m_calc.AddCurveColumnsCommonAxis(courses, out, 3, 0);
    EXPECT_EQ(Names(out), (std::vector<std::string>{"s", "d(t=10)", "d(t=11)"}));
    EXPECT_EQ(out[2].m_values, (std::vector<double>{4, 5}));
}

TEST_F(BendingNumericsTest, LengthColumnsAndTheLengthDialog)
{
    CurveList items;
    // The 3-4-5 chain is 5 long; a single item shows only its length and n in the dialog text.
    items.emplace_back(std::vector<Vec2>{{0, 0}, {3, 4}}, 5);
    CalcColumnList out;
    EXPECT_EQ(m_calc.AddLengthColumns(items, out), 1);
    EXPECT_EQ(m_prompts.lengthText, "Length: 5 (n = 1)\n");
    EXPECT_EQ(m_prompts.lengthMean, 5);
    items.emplace_back(std::vector<Vec2>{{0, 0}, {0, 1}}, 6);
    items.emplace_back(std::vector<Vec2>{{0, 0}, {0, 5}}, 7);
    out.clear();
    // With the dialog declined the count is 0, but the columns are still filled, as the Find check
    // shows.
    m_prompts.lengthAnswer = false;
    EXPECT_EQ(m_calc.AddLengthColumns(items, out), 0);
    // Lengths 5, 1 and 5: mean 11/3 ≈ 3.66667; squared deviations sum to 10.667, divided by n − 1
    // = 2 and rooted gives 2.3094. The tied maximum is reported at the first number, 5.
    EXPECT_EQ(m_prompts.lengthText,
              "Length\n   mean: 3.66667 (n = 3)\n   sd:   2.3094\n   max:  5   at no. 5\n"
              "   min:  1   at no. 6\n");
    EXPECT_EQ(Find(out, "Length")->m_values, (std::vector<double>{5, 1, 5}));
    // An empty item list counts 0.
    EXPECT_EQ(m_calc.AddLengthColumns({}, out), 0);
}

TEST_F(BendingNumericsTest, FramePointCountsByTrimming)
{
    CurveList items;
    items.emplace_back(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1);
    items.emplace_back(std::vector<Vec2>{{0, 0}, {1, 0}, {2, 0}}, 2);
    std::vector<int> counts;
    // Trimming 2 gives every frame the point count of the shortest item, 3.
    m_calc.m_params.trimming = 2;
    m_calc.GetFramePointCounts(items, counts);
    EXPECT_EQ(counts, (std::vector<int>{3, 3}));
    m_calc.m_params.trimming = 3;
    // Trimming 3 with an end at s = 0.5 keeps only the base point of chains spaced 1 apart.
    m_calc.m_params.s_from_base_end_trace = 0.5;
    m_calc.GetFramePointCounts(items, counts);
    EXPECT_EQ(counts, (std::vector<int>{1, 1}));
    // Trimming 4 keeps each item's own count.
    m_calc.m_params.trimming = 4;
    m_calc.GetFramePointCounts(items, counts);
    EXPECT_EQ(counts, (std::vector<int>{4, 3}));
}

TEST_F(BendingNumericsTest, HugeAndBrokenChainsNeitherCrashNorHang)
{
    // 10^5 points
    CurveList items;
    // 10^5 points on a large arc; the entry in the middle must still give 1/5000.
    items.emplace_back(Arc(5000, 0, 3, 100000), 1);
    double minL = 0, maxL = 0;
    CourseList courses;
    EXPECT_GT(m_calc.CurvatureCourses(items, courses, minL, maxL), 0.0);
    EXPECT_NEAR(courses[0].m_points[50000].imag(), 1.0 / 5000, 1e-6);
    // 1e300 coordinates: far too long to resample at ds, dropped with a note
    items.assign(1, CCurveRecord({{0, 0}, {1e300, 0}, {2e300, 1e300}}, 2));
    EXPECT_EQ(m_calc.ResampleTraces(items), 0);
    EXPECT_TRUE(m_prompts.Saw("長すぎる"));
    // NaN points
    items.assign(1, CCurveRecord({{0, 0}, {std::nan(""), 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, 3));
    m_calc.CurvatureCourses(items, courses, minL, maxL);
    m_calc.ResampleTraces(items);
}
