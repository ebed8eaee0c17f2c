/*
 * Checks the CCalcV column builders on small hand-made series lists, then the scale setters and
 * the CRefAxis transform. Each builder test makes one call into the fixture's m_out and compares
 * column names and values. Some tests switch on frame numbering or sign inversion, which are
 * process-wide globals, so the fixture destructor puts both back to 0. ThreeSeries gives series
 * with ids 1, 2 and 3, the middle one empty, so the expected names show which builders skip an
 * empty series.
 */
#include "calc/CalcSettings.h"
#include "calc/RefAxis.h"
#include "figure/FigureGlobals.h"
#include "CalcTestSupport.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

using calctest::Column;
using calctest::Find;
using calctest::Names;
using Strings = std::vector<std::string>;
using Values = std::vector<double>;

namespace {

class BuildersTest : public ::testing::Test {
protected:
    // Runs after every test, so a global switched on by one test never carries into the next.
    ~BuildersTest() override
    {
        theProcessParams.add_frame_number = 0;
        g_bInvertSign = 0;
    }
    CCalcV m_calc;
    CalcColumnList m_out;
};

CurveList ThreeSeries()
{
    CurveList in;
    in.emplace_back(std::vector<Vec2>{{1, 2}, {3, 4}, {5, 6}}, 1);
    // Series 2 has no points, so builders that skip empty series name their columns only _1 and
    // _3.
    in.emplace_back(std::vector<Vec2>{}, 2);
    in.emplace_back(std::vector<Vec2>{{7, 8}, {9, 10}}, 3);
    return in;
}

}  // namespace

TEST_F(BuildersTest, StartPointsPairWithPreparedFrameColumnsOnlyWhenCountsAgree)
{
    // Three prepared frame columns match three input series, so each nonempty series gets the
    // frame column at its own index in front of its X and Y; the column belonging to empty series
    // 2 is dropped and all prepared columns are used up.
    theProcessParams.add_frame_number = 1;
    for (int i = 1; i <= 3; ++i)
        m_calc.m_frameColumns.push_back(Column("Frame No.", {double(i)}));
    m_calc.AddStartPointColumns(ThreeSeries(), m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "X_1", "Y_1", "Frame No.", "X_3", "Y_3"}));
    EXPECT_EQ(m_out[3].m_values, Values{3});  // the second prepared column was dropped
    EXPECT_EQ(m_out[1].m_values, (Values{1, 3, 5}));
    EXPECT_TRUE(m_calc.m_frameColumns.empty());

    // Two prepared columns against three series: the counts differ, so no frame column is written
    // at all.
    m_out.clear();
    m_calc.m_frameColumns.push_back(Column("Frame No.", {1}));
    m_calc.m_frameColumns.push_back(Column("Frame No.", {2}));
    m_calc.AddStartPointColumns(ThreeSeries(), m_out);
    EXPECT_EQ(Names(m_out), (Strings{"X_1", "Y_1", "X_3", "Y_3"}));
    EXPECT_EQ(m_calc.m_frameColumns.size(), 2u);  // left for the pane
}

TEST_F(BuildersTest, CellCurvatureMeanCurvatureAndDensity)
{
    // The inversion shows in the c columns, where Y values 2, 4 and 6 come out negated.
    g_bInvertSign = 1;
    CourseList in = ThreeSeries();
    m_calc.AddCellCurvatureColumns(in, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"n(cell_1)", "c(cell_1)", "n(cell_3)", "c(cell_3)"}));
    EXPECT_EQ(m_out[0].m_values, (Values{1, 3, 5}));
    EXPECT_EQ(m_out[1].m_values, (Values{-2, -4, -6}));

    m_out.clear();
    // One row per nonempty series: Cell# carries ids 1 and 3, and Curv is the plain mean of Y,
    // (2+4+6)/3 = 4 and (8+10)/2 = 9, not negated by the inversion.
    m_calc.AddMeanCurvatureColumns(in, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"No.", "Cell#", "Curv"}));
    EXPECT_EQ(m_out[0].m_values, (Values{1, 2}));
    EXPECT_EQ(m_out[1].m_values, (Values{1, 3}));
    EXPECT_EQ(m_out[2].m_values, (Values{4, 9}));
    m_out.clear();
    // An empty list gives no columns, not even headers.
    m_calc.AddMeanCurvatureColumns({}, m_out);
    EXPECT_TRUE(m_out.empty());

    m_calc.AddDensityColumns(in, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"dens_1", "dens_3"}));
}

TEST_F(BuildersTest, StackedAndPerDrawingTables)
{
    CurveList in;
    in.emplace_back(std::vector<Vec2>{{1, 1}, {2, 2}, {3, 3}}, 10);
    in.emplace_back(std::vector<Vec2>{{4, 4}}, 11);
    in.emplace_back(std::vector<Vec2>{{5, 5}, {6, 6}}, 12);
    m_calc.AddStackedProfileColumns(in, m_out, 5);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "Wave N", "Amplitude"}));
    EXPECT_EQ(m_out[0].m_values, (Values{10, 10, 10, 11, 12, 12}));
    EXPECT_EQ(m_out[1].m_values, (Values{1, 2, 3, 1, 1, 2}));
    m_out.clear();
    m_calc.AddDensityTableColumns(in, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "Drawing No.", "Density"}));
    m_out.clear();
    m_calc.AddDrawingTableColumns(in, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "Drawing No.", "X", "Y"}));

    // series of 3, 1 and 2 pairs: index 0 has three rows, 1 two, 2 one
    m_out.clear();
    m_calc.AddDrawingXYColumns(in, m_out, 0);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "X_0", "Y_0", "Frame No.", "X_1", "Y_1",
                                     "Frame No.", "X_2", "Y_2"}));
    // Column X_1 takes the second pair of each series that has one: series 10 gives X 2 and series
    // 12 gives X 6, while series 11, with one pair, is absent.
    EXPECT_EQ(m_out[3].m_values, (Values{10, 12}));
    EXPECT_EQ(m_out[4].m_values, (Values{2, 6}));
    EXPECT_EQ(m_out[6].m_values, (Values{10}));
    m_out.clear();
    // With 1 as the last argument the columns are numbered I_1 to I_3, where the call above with 0
    // started at _0.
    m_calc.AddDensityPerDrawingColumns(in, m_out, 1);
    EXPECT_EQ(Names(m_out), (Strings{"Frame No.", "I_1", "Frame No.", "I_2", "Frame No.", "I_3"}));
}

TEST_F(BuildersTest, HeadAndFlagellumLeaveOutWhatWasNotMeasured)
{
    CourseList in;
    // The first pair of each series is read as the flagellum and the second as the head; because
    // series 2 starts with (-1, -1), the flagellum column is left out while head keeps the Y
    // values 50 and 60.
    in.emplace_back(std::vector<Vec2>{{1, 100}, {0, 50}}, 1);
    in.emplace_back(std::vector<Vec2>{{-1, -1}, {0, 60}}, 2);
    m_calc.AddHeadFlagellumColumns(in, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"frame no.", "head"}));
    EXPECT_EQ(m_out[1].m_values, (Values{50, 60}));
    m_out.clear();
    in[1].m_points[0] = {1, 70};
    // Now the flagellum pairs are all measured but series 1 lacks a head, so the head column is
    // the one left out.
    in[0].m_points.pop_back();  // no head pair
    m_calc.AddHeadFlagellumColumns(in, m_out);
    EXPECT_EQ(Names(m_out), (Strings{"frame no.", "flagellum"}));
}

TEST_F(BuildersTest, StereoSidesAndDepth)
{
    CurveList in;
    in.emplace_back(std::vector<Vec2>{{1, 2}, {3, 4}}, 7);
    in.emplace_back(std::vector<Vec2>{{0.5, 2}, {1, 4}}, 0);
    in.emplace_back(std::vector<Vec2>{{1, 0}}, 8);
    in.emplace_back(std::vector<Vec2>{{2, 0}}, 1);
    // Series come in pairs, a named side and a partner whose id never appears in the names. As the
    // expected values show, depth is 2.0 times (0.5 times own x minus partner x), negated for the
    // right side: for the first left point 2*(0.5*1-0.5) = 0.
    m_calc.AddStereoColumns(in, m_out, 2.0, 0.5);
    EXPECT_EQ(Names(m_out), (Strings{"xL_7", "yL_7", "zL_7", "xR_8", "yR_8", "zR_8"}));
    EXPECT_EQ(m_out[2].m_values, (Values{2 * (0.5 * 1 - 0.5), 2 * (0.5 * 3 - 1)}));
    EXPECT_EQ(m_out[5].m_values, (Values{-2 * (0.5 * 1 - 2)}));
}

TEST_F(BuildersTest, ScaleFromTheCalibrationAndLengthDialogs)
{
    m_calc.m_params.scale = 1.0;
    // The scale is the mean over widths of length times UnitScaleInverse divided by width: 10/100
    // and 10/200 average to 0.075 times UnitScaleInverse.
    EXPECT_TRUE(m_calc.SetScaleFromWidths({100, 200}, 10.0));
    EXPECT_DOUBLE_EQ(m_calc.m_params.scale,
                     (10.0 * UnitScaleInverse / 100 + 10.0 * UnitScaleInverse / 200) / 2);
    // An empty list or any zero width returns false.
    EXPECT_FALSE(m_calc.SetScaleFromWidths({}, 10.0));
    EXPECT_FALSE(m_calc.SetScaleFromWidths({100, 0}, 10.0));
    m_calc.m_params.scale = 3.0;
    // LengthToScaleFactor(2, 4) is 0.5, so a scale of 3 becomes 1.5.
    EXPECT_TRUE(m_calc.MultiplyScale(LengthToScaleFactor(2.0, 4.0)));
    EXPECT_EQ(m_calc.m_params.scale, 1.5);
    EXPECT_TRUE(m_calc.MultiplyScale(2.0));
    EXPECT_EQ(m_calc.m_params.scale, 3.0);
    // at or beyond the limits of scale nothing changes
    EXPECT_FALSE(m_calc.MultiplyScale(1e308));
    EXPECT_FALSE(m_calc.MultiplyScale(0.0));
    // A mean length of 0 gives a factor that is refused like the others.
    EXPECT_FALSE(m_calc.MultiplyScale(LengthToScaleFactor(2.0, 0.0)));
    EXPECT_FALSE(m_calc.MultiplyScale(std::nan("")));
    EXPECT_EQ(m_calc.m_params.scale, 3.0);
}

TEST(RefAxis, MapsIntoTheAxisFrame)
{
    CRefAxis axis;
    // An axis from (0,0) toward (0,1) points along +y, so the point (0,1) lands at (1,0) in the
    // axis frame.
    axis.RotateToAxis({0, 0}, {0, 1});
    Vec2 q = axis.TransformPoint({0, 1});
    EXPECT_NEAR(q.real(), 1, 1e-15);
    EXPECT_NEAR(q.imag(), 0, 1e-15);
    // mirror about the x axis
    CRefAxis mirror;
    mirror.m_bMirror = 1;
    // Direction (1,0) means no rotation, so only the mirror acts and (1,1) becomes (1,-1).
    mirror.RotateToDirection({1, 0});
    EXPECT_EQ(mirror.TransformPoint({1, 1}), Vec2(1, -1));
    // scale, origin and angle correction
    CRefAxis turned;
    turned.m_scale = 2;
    turned.m_origin = {2, 2};
    turned.SetAngleCorrection(std::numbers::pi / 2);
    q = turned.TransformPoint({2, 1});  // 2p - origin = (2, 0), turned by -90 degrees
    EXPECT_NEAR(q.real(), 0, 1e-12);
    EXPECT_NEAR(q.imag(), -2, 1e-12);
    // a reference line without length gives no axis and maps everything to 0
    CRefAxis none;
    none.RotateToAxis({3, 3}, {3, 3});
    EXPECT_FALSE(none.HasAxis());
    EXPECT_EQ(none.TransformPoint({5, 7}), Vec2(0, 0));
    // A NaN end point is refused the same way as a zero-length line.
    none.RotateToAxis({std::nan(""), 0}, {1, 1});
    EXPECT_FALSE(none.HasAxis());
}
