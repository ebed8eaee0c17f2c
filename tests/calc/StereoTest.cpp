/*
 * Tests the stereo-pair routines directly, without a pane: SplitStereoRow cuts one row of points
 * into two tracks, and CalculateStereo rebuilds x, y and depth from those tracks at the pair
 * angle. The fixture gives the calculator a scripted row set and a prompt recorder, so the tests
 * can read its output columns and messages.
 */
#include "calc/StereoCalc.h"
#include "CalcTestSupport.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

using calctest::Find;
using calctest::Names;
using Strings = std::vector<std::string>;

namespace {

class StereoTest : public ::testing::Test {
protected:
    // m_prompts and m_rows are declared above m_calc, so they are constructed before the
    // calculator that is given their addresses.
    StereoTest() : m_calc(&m_rows.source, &m_prompts) {}
    calctest::ScriptedPrompts m_prompts;
    calctest::RowSet m_rows;
    CCalcV m_calc;
    CalcColumnList m_out;
};

}  // namespace

// Each half becomes a track relative to its own first point, with (row, column) turned into
// (column, -row). For example, {10,20} to {11,22} gives (2,-1). The second track's number holds an
// order flag, not the row number.
TEST_F(StereoTest, RowsSplitIntoTwoTracksInTheirOrder)
{
    CurveList tracks;
    const std::vector<Vec2> row = {{10, 20}, {11, 22}, {10, 80}, {12, 83}};
    ASSERT_TRUE(SplitStereoRow(row, 4, 1.0, tracks));
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].m_points, (std::vector<Vec2>{{0, 0}, {2, -1}}));
    EXPECT_EQ(tracks[1].m_points, (std::vector<Vec2>{{0, 0}, {3, -2}}));
    EXPECT_EQ(tracks[0].m_nNumber, 4);
    EXPECT_EQ(tracks[1].m_nNumber, 0);
    // halves exchanged: the same tracks, order flag 1
    CurveList swapped;
    ASSERT_TRUE(SplitStereoRow({row[2], row[3], row[0], row[1]}, 4, 1.0, swapped));
    EXPECT_EQ(swapped[0].m_points, tracks[0].m_points);
    EXPECT_EQ(swapped[1].m_points, tracks[1].m_points);
    EXPECT_EQ(swapped[1].m_nNumber, 1);
    // With an odd point count the split fails and leaves the list from the earlier call as it was.
    EXPECT_FALSE(SplitStereoRow({row[0], row[1], row[2]}, 5, 1.0, swapped));
    EXPECT_EQ(swapped.size(), 2u);
}

TEST_F(StereoTest, PointsProjectedAtAKnownTiltComeBack)
{
    const double tilt = 25.0 * 0.017453292519943295, scale = 0.25;
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(-20.0, 20.0);
    std::vector<std::array<double, 3>> truth(12);
    for (auto& p : truth)
        p = {u(gen), u(gen), u(gen)};
    // image rows grow downwards, columns rightwards; the second view is turned about the
    // vertical axis and sits to the right
    std::vector<Vec2> left, right;
    // The left view sees x and y directly. The right view shows x rotated by the tilt, with z
    // mixed in, and the same row.
    for (const auto& [x, y, z] : truth) {
        left.emplace_back(300 - y / scale, 200 + x / scale);
        const double x2 = x * std::cos(tilt) - z * std::sin(tilt);
        right.emplace_back(300 - y / scale, 900 + x2 / scale);
    }
    std::vector<Vec2> points = left;
    points.insert(points.end(), right.begin(), right.end());
    m_rows.Add(8).m_chainPoints = points;
    std::vector<Vec2> swapped = right;
    swapped.insert(swapped.end(), left.begin(), left.end());
    m_rows.Add(9).m_chainPoints = swapped;
    m_calc.m_params.scale = scale;
    m_calc.m_params.angle_pair = 25.0;
    ASSERT_EQ(CalculateStereo(m_calc, m_out), 1);
    // Row 9's halves are exchanged, so its columns carry the R tag.
    EXPECT_EQ(Names(m_out), (Strings{"xL_8", "yL_8", "zL_8", "xR_9", "yR_9", "zR_9"}));
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const auto& [x, y, z] = truth[i];
        const auto& [x0, y0, z0] = truth[0];
        // The tolerance scales 1e-9 by the ±20 µm spread of the points.
        const double scaleOf = 1e-9 * 40;
        EXPECT_NEAR(m_out[0].m_values[i], x - x0, scaleOf);
        EXPECT_NEAR(m_out[1].m_values[i], y - y0, scaleOf);
        EXPECT_NEAR(m_out[2].m_values[i], z - z0, scaleOf);
        // the exchanged row gives the same x and y and the opposite depth
        EXPECT_NEAR(m_out[3].m_values[i], x - x0, scaleOf);
        EXPECT_NEAR(m_out[5].m_values[i], -(z - z0), scaleOf);
    }
}

TEST_F(StereoTest, OddRowsAreLeftOutAndShortRowsOrAFlatAngleStop)
{
    m_rows.Add(1).m_chainPoints = {{0, 0}, {1, 1}, {2, 2}};
    m_rows.Add(2).m_chainPoints = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    m_rows.Add(3).m_chainPoints = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    ASSERT_EQ(CalculateStereo(m_calc, m_out), 1);
    EXPECT_EQ(Names(m_out), (Strings{"xL_2", "yL_2", "zL_2"}));
    EXPECT_TRUE(m_prompts.texts.empty());

    m_calc.m_params.angle_pair = 0;
    m_out.clear();
    EXPECT_EQ(CalculateStereo(m_calc, m_out), 0);
    EXPECT_EQ(m_prompts.texts.back(), "パラメータが不適切です。\nAngle = 0 度\n");
    EXPECT_TRUE(m_out.empty());

    // A one-point row has zero points in each half. It stops the run instead of being dropped for
    // its odd count, and here the angle is still 0.
    m_rows.Add(4).m_chainPoints = {{5, 5}};
    EXPECT_EQ(CalculateStereo(m_calc, m_out), 0);
    EXPECT_EQ(m_prompts.texts.back(),
              "Number: 4 のポイント数が０です。\n計算を中止します。\nNumber: 4 を削除するか、\nこ"
              "れ以外の項目をチェックしてください。\n");
}
