/*
 * Checks the path calculations against hand-worked values and independent numpy recomputations:
 * per-track velocities in cartesian and polar form, velocities along each track's own local
 * direction with the beat periods found in them, net velocity, mean speeds, box half sizes and
 * drag. Each fixture test builds a CCalcV that answers its questions through scripted prompts, and
 * a CPathNumerics on it at 500 frames per second, so one frame is 2 ms. Results come back as named
 * columns looked up with Find. The numpy scripts read the same points written with 17 significant
 * digits, so most comparisons hold to 1e-12.
 */
#include "calc/PathNumerics.h"
#include "CalcTestSupport.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using calctest::Find;
using calctest::Names;
using platform::Answer;
using Strings = std::vector<std::string>;
using Values = std::vector<double>;

namespace {

// Gives each test a fresh calculator, path object and output list, with no shared state apart from
// the global process parameters.
class PathNumericsTest : public ::testing::Test {
protected:
    // m_path is built from m_calc, so m_calc must be declared first. Declaration order, not this
    // list, decides construction order.
    PathNumericsTest() : m_calc(nullptr, &m_prompts), m_path(m_calc, 500.0) {}
    // add_frame_number is a global that FrameColumnsGoBeforeTheirTrack turns on; resetting it here
    // keeps later tests from getting frame columns.
    ~PathNumericsTest() override { theProcessParams.add_frame_number = 0; }

    // Steps repeating along x: positions 0, s0, s0 + s1, ...
    static CCurveRecord Stepped(const std::vector<double>& pattern, int steps, int number)
    {
        // Pattern {-2, 2, 2} over 4 steps gives x positions 0, -2, 0, 2, 0: the pattern wraps with
        // i % size, and y stays 0.
        std::vector<Vec2> p{{0, 0}};
        for (int i = 0; i < steps; ++i)
            p.push_back(p.back() + Vec2(pattern[i % pattern.size()], 0));
        return CCurveRecord(p, number);
    }

    calctest::ScriptedPrompts m_prompts;
    CCalcV m_calc;
    CPathNumerics m_path;
    CalcColumnList m_out;
};

}  // namespace

TEST(PathHelpers, MeanSdAndDragFactor)
{
    double mean = 0, sd = 0;
    // An empty list returns a count of 0 and leaves mean at 0. One value gives sd 0. For 1..4 the
    // squared deviations from 2.5 sum to 5 and are divided by n - 1 = 3.
    EXPECT_EQ(ListMeanSD({}, mean, sd), 0);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(ListMeanSD({4}, mean, sd), 1);
    EXPECT_EQ(mean, 4);
    EXPECT_EQ(sd, 0);
    ListMeanSD({1, 2, 3, 4}, mean, sd);
    EXPECT_DOUBLE_EQ(sd, std::sqrt(5.0 / 3));
    // Equal sizes give exactly 1 (a sphere); a zero second size gives the fixed 0.84882639; an
    // infinite size gives the largest double instead of overflowing.
    EXPECT_EQ(SpheroidDragFactor(2, 2), 1.0);
    EXPECT_EQ(SpheroidDragFactor(2, 0), 0.84882639);
    EXPECT_EQ(SpheroidDragFactor(HUGE_VAL, 1), 1.7976931348623157e308);
    // the two shapes lie on either side of the sphere, and both branches meet it
    EXPECT_GT(SpheroidDragFactor(1, 3), 1.0);
    EXPECT_LT(SpheroidDragFactor(3, 1), 1.0);
    // Both near-equal orders land on the sphere's value, so the two branches join without a jump
    // at ratio 1.
    EXPECT_NEAR(SpheroidDragFactor(1, 1.0001), 1.0, 1e-4);
    EXPECT_NEAR(SpheroidDragFactor(1.0001, 1), 1.0, 1e-4);
}

TEST_F(PathNumericsTest, AStraightTrackMovesAlongItsOwnDirection)
{
    std::vector<Vec2> p;
    const Vec2 dir = std::polar(1.0, 0.7);
    for (int i = 0; i < 40; ++i)
        p.push_back(Vec2(3, 4) + 0.8 * i * dir);  // 0.8 um per frame at 500 fps: 0.4 um/ms
    CurveList tracks{CCurveRecord(p, 9)};
    m_path.AddLocalVelocityColumns(tracks, m_out, 1, 20, 0);
    // The forward speed never changes sign, so the beat columns appear only under their
    // placeholder names.
    EXPECT_EQ(Names(m_out), (Strings{"Time(ms)", "Vx9", "Vy9", "N (dummy)9", "T (none)9",
                                     "N (dummy)9", "T (none)9"}));
    for (double v : Find(m_out, "Vx9")->m_values)
        EXPECT_NEAR(v, 0.4, 1e-12);
    for (double v : Find(m_out, "Vy9")->m_values)
        EXPECT_NEAR(v, 0.0, 1e-12);
    // The time column steps by 2 ms per sample, so sample 2 is at 4 ms.
    EXPECT_EQ(Find(m_out, "Time(ms)")->m_values[2], 4.0);
}

TEST_F(PathNumericsTest, BeatsOfARepeatingForwardComponent)
{
    // forward components -1, 1, 1 (um/ms) at 2 ms per frame: steps of -2, 2, 2 um
    CurveList tracks{Stepped({-2, 2, 2}, 30, 1), Stepped({-2, 2, 2, 2, 2, 2, 2}, 7, 2),
                     Stepped({2}, 10, 3)};
    m_path.AddLocalVelocityColumns(tracks, m_out, 1, 3, 0);
    const CCalcColumn* periods = Find(m_out, "T1");
    ASSERT_TRUE(periods);
    for (double t : periods->m_values)
        EXPECT_NEAR(t, 6.0, 1e-12);
    for (double v : Find(m_out, "V(+)1")->m_values)
        EXPECT_NEAR(v, 1.0, 1e-12);
    for (double v : Find(m_out, "V(-)1")->m_values)
        EXPECT_EQ(v, 0.0);
    // the third track never crosses: empty columns, and no row in the summary
    EXPECT_TRUE(Find(m_out, "T (none)3"));
    // Only track 1 has whole periods, so the summary holds one cell. Its periods are all 6 ms, so
    // their sd is 0.
    EXPECT_EQ(Find(m_out, "Cell No.")->m_values, (Values{1}));
    EXPECT_EQ(Find(m_out, "N beats")->m_values, (Values{double(periods->m_values.size())}));
    EXPECT_EQ(Find(m_out, "T_sd (ms)")->m_values[0], 0.0);
    EXPECT_NEAR(Find(m_out, "Freq (Hz)")->m_values[0], 1000.0 / 6, 1e-9);
    EXPECT_NEAR(Find(m_out, "Mean of Freq (Hz)")->m_values[0], 1000.0 / 6, 1e-9);
    EXPECT_EQ(Find(m_out, "V(+)_mean ")->m_values.size(), 1u);

    // periodic only: the per-track columns are left out, the summary stays
    CalcColumnList periodic;
    // Last argument 1 asks for the periodic summary only.
    m_path.AddLocalVelocityColumns(tracks, periodic, 1, 3, 1);
    EXPECT_EQ(periodic.front().m_strName, "Cell No.");
    EXPECT_FALSE(Find(periodic, "Vx1"));
}

TEST_F(PathNumericsTest, ADirectionStepBeyondTheTrackKeepsTheStartChord)
{
    CurveList tracks{CCurveRecord({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, 1)};
    // S = 100 exceeds the 5-point track. With m = 4 samples, no local chord fits, so every sample
    // uses the start chord P0 -> P3, since k = min(S, m - 1) = 3.
    m_path.AddLocalVelocityColumns(tracks, m_out, 1, 100, 0);
    // every sample against the chord P0 -> P3 = (3, 1)
    const Vec2 e = Vec2(3, 1) / std::abs(Vec2(3, 1));
    const Vec2 d(1, 1);
    // Sample 0 moves (1, 1) per frame, which is (0.5, 0.5) um/ms. Dividing by the unit chord e
    // rotates it into the chord's frame: real part forward, imaginary part sideways.
    EXPECT_NEAR(Find(m_out, "Vx1")->m_values[0], (d / e).real() * 0.5, 1e-12);
    EXPECT_NEAR(Find(m_out, "Vy1")->m_values[0], (d / e).imag() * 0.5, 1e-12);
}

TEST_F(PathNumericsTest, ShortTracksAreSkippedAndAskedAbout)
{
    CurveList tracks{CCurveRecord({{0, 0}, {1, 0}}, 4), CCurveRecord({{0, 0}, {1, 0}, {2, 0}}, 5),
                     CCurveRecord({{0, 0}}, 6), CCurveRecord({{0, 0}, {0, 1}}, 7)};
    // With step 2, a track needs more points than the step. Track 4 (2 points) asks, and No means
    // track 6 (1 point) asks as well. Yes then skips track 7 silently, so exactly two texts are
    // shown.
    m_prompts.answers = {Answer::No, Answer::Yes};
    m_path.AddVelocityColumns(tracks, m_out, 2, 0);
    EXPECT_EQ(Names(m_out), (Strings{"Time(ms)", "Vx5", "Vy5"}));
    EXPECT_EQ(m_prompts.texts.size(), 2u);  // No asks again, Yes silences the rest
    EXPECT_EQ(m_prompts.texts[0],
              "Number:\t\t4 \nポイント数:\t2 \n齣間隔:\t\t2 \nこの項目は計算しません。\n\nポイン"
              "ト数 > 齣間隔　となるようにしてください。\n\n以降，メッセージなしにスキップしますけ"
              "どいいですか？\n");
    // Track 5 has 3 points and one sample: (2 - 0) * 500 / (1000 * 2) = 0.5.
    EXPECT_EQ(Find(m_out, "Vx5")->m_values, (Values{0.5}));
}

// The net velocity keeps one row per track, in track order, as its columns carry no track
// number: a one-point track divides by a zero interval and gets R_v = 0/0, with no message.
TEST_F(PathNumericsTest, NetVelocityGivesEveryTrackItsRow)
{
    REQUIRE_PYTHON_MODULE("numpy");
    CurveList tracks;
    for (int n : {10, 1, 5}) {
        std::vector<Vec2> p;
        for (int i = 0; i < n; ++i)
            p.emplace_back(3.0 + 1.7 * i - 0.05 * i * i, -2.0 + 0.9 * i);
        // The quadratic term bends the tracks, so the net chord differs from the path length.
        // Track numbers are 30, 21 and 25.
        tracks.emplace_back(p, 20 + n);
    }
    m_path.AddNetVelocityColumns(tracks, m_out);
    EXPECT_TRUE(m_prompts.texts.empty());
    ASSERT_EQ(Names(m_out), (Strings{"Interval", "R_v", "Theta_v"}));

    std::string text;
    for (const CCurveRecord& t : tracks) {
        for (Vec2 p : t.m_points)
            text += platform::Format("%.17g %.17g ", p.real(), p.imag());
        text += "\n";
    }
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "tracks.txt", text);
    // Interval = n - 1, R_v = |P(n-1) - P0| f 0.001 / (n - 1), Theta_v = atan2 of that chord.
    auto r = testsupport::RunPython(R"(
import sys, numpy as np
f = np.float64(500.0)
with np.errstate(divide='ignore', invalid='ignore'):
    for line in open(sys.argv[1]):
        a = np.array(line.split(), dtype=float)
        P = a[0::2] + 1j * a[1::2]
        d = P[-1] - P[0]
        n = np.float64(len(P))
        print(repr(float(n - 1)), repr(float(abs(d) * (f * 0.001) / (n - 1))),
              repr(float(np.arctan2(d.imag, d.real))))
)",
                                    {(dir / "tracks.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Nine values: Interval, R_v and Theta_v for each track, in track order.
    const Values v = calctest::ParseValues(r.out);
    ASSERT_EQ(v.size(), 9u);
    for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t q = 0; q < 3; ++q) {
            ASSERT_EQ(m_out[q].Count(), 3);
            const double got = m_out[q].m_values[k], want = v[3 * k + q];
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << m_out[q].m_strName << " " << k << " " << got;
            else
                EXPECT_NEAR(got, want, 1e-12) << m_out[q].m_strName << " " << k;
        }
    // Track 21 has a single point, so Interval is 0 and R_v is 0 / 0.
    EXPECT_TRUE(std::isnan(m_out[1].m_values[1]));
}

TEST_F(PathNumericsTest, FrameColumnsGoBeforeTheirTrack)
{
    // The global switch makes AddVelocityColumns consume m_frameColumns, one column per track in
    // track order.
    theProcessParams.add_frame_number = 1;
    CurveList tracks{CCurveRecord({{0, 0}}, 1), CCurveRecord({{0, 0}, {1, 0}, {2, 0}}, 2)};
    m_calc.m_frameColumns.emplace_back("Frame No.", Values{5});
    m_calc.m_frameColumns.emplace_back("Frame No.", Values{7, 8});
    // Yes skips track 1 (one point, step 1) and silences later questions. Its frame column {5} is
    // dropped with it, so only {7, 8} is placed before V_r2.
    m_prompts.answers = {Answer::Yes};
    m_path.AddVelocityColumns(tracks, m_out, 1, 1);
    EXPECT_EQ(Names(m_out), (Strings{"Time(ms)", "Frame No.", "V_r2", "V_a2"}));
    EXPECT_EQ(m_out[1].m_values, (Values{7, 8}));
    // The frame columns are used up, whether their track was measured or skipped.
    EXPECT_TRUE(m_calc.m_frameColumns.empty());
}

TEST_F(PathNumericsTest, MeanSpeedsAndTheNegativeCurvilinearSpeed)
{
    CalcColumnList scratch;
    scratch.emplace_back("Time(ms)", Values{0, 2});
    scratch.emplace_back("V_r12", Values{1, 3});
    scratch.emplace_back("V_a12", Values{0, 0});
    scratch.emplace_back("Vx13", Values{-1, -3});
    // Mode 1 averages each V_r column: (1 + 3) / 2 = 2 for track 12. The number is read from the
    // column name, and a success returns 1.
    EXPECT_EQ(m_path.AddMeanSpeedColumns(scratch, m_out, 1, 20), 1);
    EXPECT_EQ(Names(m_out), (Strings{"No.", "V_inst"}));
    EXPECT_EQ(m_out[0].m_values, (Values{12}));
    EXPECT_EQ(m_out[1].m_values, (Values{2}));
    m_out.clear();
    // Mode 0 reads the Vx columns instead. Track 13's mean is -2, so the call prompts, returns 0
    // and adds no columns.
    EXPECT_EQ(m_path.AddMeanSpeedColumns(scratch, m_out, 0, 20), 0);
    EXPECT_TRUE(m_out.empty());
    EXPECT_EQ(m_prompts.texts.back(),
              "Number: 13 曲線速度が負になります。\n方向歩幅を現在の値（20）より小さくし，再計算す"
              "ることをすすめます。\nあるいは，Number: 13 を削除するか、\nこれ以外の項目をチェッ"
              "クしてください。\n");
}

// Half sizes from the box's anchor and corner, and the drag coefficient K(w, h) w 6 pi with the
// shape factor's five cases computed in numpy from their formulas: a box without width has
// K = 4 / (0 inf), not a number, and so has its drag coefficient; a box without either size
// has K = 0.84882639 and no drag.
TEST_F(PathNumericsTest, BoxSizesAndDrag)
{
    REQUIRE_PYTHON_MODULE("numpy");
    // Each box is anchor (10, 10), a zero point, the anchor plus a corner, and a zero point.
    // Corner (3, 3) is a square; (0, 2) and (5, 0) each have a zero size; (0, 0) has neither size;
    // (2, 2.0000001) differs from a square by less than the script's ratio tolerance.
    const std::vector<Vec2> corners = {{3, 3},   {0, 2},   {5, 0},        {0, 0},
                                       {1.5, 4}, {6, 2.5}, {2, 2.0000001}};
    CurveList boxes;
    for (std::size_t i = 0; i < corners.size(); ++i)
        boxes.emplace_back(std::vector<Vec2>{{10, 10}, {0, 0}, Vec2(10, 10) + corners[i], {0, 0}},
                           static_cast<int>(i + 1));
    m_path.AddBoxSizeColumns(boxes, m_out);
    ASSERT_EQ(Names(m_out), (Strings{"half width", "half height", "Drag coef"}));

    std::string args;
    for (Vec2 c : corners)
        args += platform::Format("%.17g %.17g ", std::fabs(c.imag()), std::fabs(c.real()));
    auto r = testsupport::RunPython(R"(
import sys, numpy as np
v = np.array(sys.argv[1].split(), dtype=float).reshape(-1, 2)
def K(w, h):
    if not (w < np.finfo(float).max) or not (h < np.finfo(float).max):
        return np.finfo(float).max
    if h == 0:
        return 0.84882639
    r = w / h
    if abs(1 - r) <= 1.1920928955078125e-7:
        return 1.0
    if r > 1:
        a = 1 / np.sqrt(r * r - 1)
        return 4 / (3 * np.sqrt(a * a + 1) * (a - (a * a - 1) * np.arctan(1 / a)))
    a = 1 / np.sqrt(1 - r * r)
    return 4 / (3 * np.sqrt(a * a - 1) * ((a * a + 1) / 2 * np.log((a + 1) / (a - 1)) - a))
with np.errstate(divide='ignore', invalid='ignore'):
    for w, h in v:
        w, h = np.float64(w), np.float64(h)
        print(repr(float(w)), repr(float(h)), repr(float(K(w, h) * w * 18.84955592153876)))
)",
                                    {args});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Values v = calctest::ParseValues(r.out);
    ASSERT_EQ(v.size(), 3 * corners.size());
    for (std::size_t k = 0; k < corners.size(); ++k)
        for (std::size_t q = 0; q < 3; ++q) {
            ASSERT_EQ(m_out[q].Count(), static_cast<int>(corners.size()));
            const double got = m_out[q].m_values[k], want = v[3 * k + q];
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << m_out[q].m_strName << " " << k << " " << got;
            else
                EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::fabs(want)))
                    << m_out[q].m_strName << " " << k;
        }
    const Values drag = Find(m_out, "Drag coef")->m_values;
    // For the square, K = 1 and w = 3, so the drag is 6 pi * 3.
    EXPECT_DOUBLE_EQ(drag[0], 6 * std::numbers::pi * 3);
    // For corner (0, 2), w = 2 and h = 0, so K takes the fixed 0.84882639.
    EXPECT_DOUBLE_EQ(drag[1], 0.84882639 * 2 * 18.84955592153876);
    // For corner (5, 0), w = 0 makes the ratio 0. The log of (a + 1) / (a - 1) is then infinite,
    // and it is multiplied by sqrt(a * a - 1) = 0, which gives NaN.
    EXPECT_TRUE(std::isnan(drag[2]));
    EXPECT_EQ(drag[3], 0.0);
    // With the drag switch off, only the two half-size columns are written.
    m_calc.m_bDragForce = 0;
    m_out.clear();
    m_path.AddBoxSizeColumns(boxes, m_out);
    EXPECT_EQ(m_out.size(), 2u);
}

TEST_F(PathNumericsTest, VelocitiesAndSpeedsAgreeWithNumpy)
{
    REQUIRE_PYTHON_MODULE("numpy");
    // straight, circular and sinusoidal swimming, with a gap in frame count between tracks
    CurveList tracks;
    std::vector<Vec2> straight, circle, wave;
    for (int i = 0; i < 120; ++i) {
        straight.emplace_back(0.5 * i, 0.2 * i);
        circle.push_back(std::polar(40.0, 0.03 * i));
        wave.emplace_back(0.6 * i, 3.0 * std::sin(0.4 * i));
    }
    // Cutting the wave to 97 points gives the tracks different lengths, so each has its own sample
    // count m.
    wave.resize(97);
    tracks.emplace_back(straight, 1);
    tracks.emplace_back(circle, 2);
    tracks.emplace_back(wave, 3);
    const int step = 2, S = 12;
    CalcColumnList cart, polar, local, net, inst, curv;
    m_path.AddVelocityColumns(tracks, cart, step, 0);
    m_path.AddVelocityColumns(tracks, polar, step, 1);
    m_path.AddLocalVelocityColumns(tracks, local, step, S, 0);
    m_path.AddNetVelocityColumns(tracks, net);
    // Mode 1 on the polar columns gives V_inst; mode 0 on the local columns gives V_curv. Both
    // must succeed, so no forward mean is negative here.
    ASSERT_EQ(m_path.AddMeanSpeedColumns(polar, inst, 1, S), 1);
    ASSERT_EQ(m_path.AddMeanSpeedColumns(local, curv, 0, S), 1);

    testsupport::TempDir dir;
    std::string text;
    for (const CCurveRecord& t : tracks) {
        for (Vec2 p : t.m_points)
            text += platform::Format("%.17g %.17g ", p.real(), p.imag());
        text += "\n";
    }
    testsupport::WriteFile(dir / "tracks.txt", text);
    auto r = testsupport::RunPython(
        R"(
import sys, numpy as np
f, step, S = 500.0, int(sys.argv[2]), int(sys.argv[3])
for line in open(sys.argv[1]):
    a = np.array(line.split(), dtype=float)
    P = a[0::2] + 1j * a[1::2]
    v = (P[step:] - P[:-step]) * f / (1000 * step)
    m = len(P) - step
    # local direction: chords S long from j = i + S//2, carried forward where they do not fit
    j = np.arange(m) + S // 2
    ok = (j > 0) & (j + S < m)
    chords = np.where(ok, P[np.minimum(j + S, len(P) - 1)] - P[np.minimum(j, len(P) - 1)], 0)
    ok &= np.abs(chords) > 0
    k = min(S, m - 1)
    start = (P[k] - P[0]) / abs(P[k] - P[0])
    idx = np.maximum.accumulate(np.where(ok, np.arange(m), -1))
    unit = np.where(ok, chords / np.where(ok, np.abs(chords), 1), 0)
    e = np.where(idx >= 0, unit[np.maximum(idx, 0)], start)
    fwd = (v / e).real
    side = (v / e).imag
    d = P[-1] - P[0]
    out = [v.real, v.imag, np.abs(v), np.angle(v), fwd, side,
           [len(P) - 1, abs(d) * f * 0.001 / (len(P) - 1), np.angle(d)],
           [np.abs(v).mean(), fwd.mean()]]
    print(' '.join(repr(float(x)) for part in out for x in part))
)",
        {(dir / "tracks.txt").string(), std::to_string(step), std::to_string(S)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    for (const CCurveRecord& t : tracks) {
        ASSERT_TRUE(std::getline(lines, line));
        const Values v = calctest::ParseValues(line);
        const std::size_t m = t.m_points.size() - step;
        // Per track: six arrays of m samples, then Interval, R_v and Theta_v, then the two mean
        // speeds, giving 6m + 5 values.
        ASSERT_EQ(v.size(), 6 * m + 5);
        const std::string n = std::to_string(t.m_nNumber);
        const Values* got[] = {&Find(cart, "Vx" + n)->m_values,   &Find(cart, "Vy" + n)->m_values,
                               &Find(polar, "V_r" + n)->m_values, &Find(polar, "V_a" + n)->m_values,
                               &Find(local, "Vx" + n)->m_values,  &Find(local, "Vy" + n)->m_values};
        for (int q = 0; q < 6; ++q) {
            ASSERT_EQ(got[q]->size(), m);
            for (std::size_t i = 0; i < m; ++i)
                EXPECT_NEAR((*got[q])[i], v[q * m + i], 1e-12)
                    << n << " quantity " << q << " " << i;
        }
        // Tracks are numbered 1..3 in list order, so a track's summary row is its number minus 1.
        const std::size_t k = static_cast<std::size_t>(t.m_nNumber - 1);
        // Interval is a point count minus 1, so it must match exactly.
        EXPECT_NEAR(Find(net, "Interval")->m_values[k], v[6 * m], 0);
        EXPECT_NEAR(Find(net, "R_v")->m_values[k], v[6 * m + 1], 1e-12);
        EXPECT_NEAR(Find(net, "Theta_v")->m_values[k], v[6 * m + 2], 1e-12);
        EXPECT_NEAR(Find(inst, "V_inst")->m_values[k], v[6 * m + 3], 1e-12);
        EXPECT_NEAR(Find(curv, "V_curv")->m_values[k], v[6 * m + 4], 1e-12);
    }
}
